// The side panel's layout: the panes one above the other with the splitter
// handle between them, the splitter and the inner edge dragged with the
// mouse, the pointer over the panel and the drag icon of a drag that
// passes over it (nothing can be dropped here).

#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/Step.h"

#include "common/controls/zcToolbar.h"
#include "common/vb/Units.h"
#include "editor/design/DesignCursors.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/StructureControl.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTreeWidget>

#include <exception>

namespace {

// The panes take whole pixels towards zero (vb::twipsToPixels rounds to
// the nearest), so a squeezed split never grows a pane past its room.
QRect truncatedPixels(const QRect& twips)
{
    return QRect(twips.left() / vb::TwipsPerPixel, twips.top() / vb::TwipsPerPixel, twips.width() / vb::TwipsPerPixel,
                 twips.height() / vb::TwipsPerPixel);
}

using sidepanel::step;

// The running drag of a source in this program, if any.
QDrag* runningDrag(QObject* source)
{
    if (!source)
        return nullptr;
    const QList<QDrag*> drags = source->findChildren<QDrag*>(QString(), Qt::FindDirectChildrenOnly);
    return drags.isEmpty() ? nullptr : drags.last();
}

} // namespace

void SidePanel::SetMainWindowHooks(std::function<void(bool)> showPanel, std::function<void()> refreshPanelLayout)
{
    m_showPanel = std::move(showPanel);
    m_refreshPanelLayout = std::move(refreshPanelLayout);
}

void SidePanel::SetPanelLayout(int bits)
{
    m_panelLayout = bits;
    m_picTop->setVisible(bits & 1);
    m_picBottom->setVisible(bits & 2);
}

void SidePanel::SetPanelSplit(int twips)
{
    m_panelSplit = twips;
    RefreshPanelLayout();
}

PanelGeometry::Input SidePanel::GeometryInput() const
{
    PanelGeometry::Input in;
    in.Width = width() * vb::TwipsPerPixel;
    in.Height = height() * vb::TwipsPerPixel;
    in.TopVisible = !m_picTop->isHidden();
    in.BottomVisible = !m_picBottom->isHidden();
    in.PanelSplit = m_panelSplit;
    in.SplitterDragging = m_splitterDragging;
    in.DraggedTopHeight = m_picTop->height() * vb::TwipsPerPixel;
    in.TabHeightProps = m_tbsProps->sizeHint().height() * vb::TwipsPerPixel;
    in.TabHeightObjects = m_tbsObjects->sizeHint().height() * vb::TwipsPerPixel;
    // The caption column begins after the hidden first column and the
    // category pictures (300 twips).
    in.GridCaptionLeft = 300;
    in.LabObjectsHeight = m_labObjects->sizeHint().height() * vb::TwipsPerPixel;
    in.ToolbarHeight = m_tlbObjects->sizeHint().height() * vb::TwipsPerPixel;
    return in;
}

void SidePanel::RefreshPanelLayout()
{
    applyGeometry(PanelGeometry::Compute(GeometryInput()));
}

void SidePanel::applyGeometry(const PanelGeometry::Result& g)
{
    // The grid is not drawn while its frame moves, so it never shows half
    // laid out; hiding it would take the focus from an open in-place editor.
    step([&] { m_fraImages->setVisible(g.fraImagesVisible); });
    step([&] { m_fraImages->lower(); });
    step([&] { m_picTop->setGeometry(truncatedPixels(g.picTop)); });
    step([&] {
        const QLine h = g.linPropsHorz;
        m_linPropsHorz->setGeometry(h.x1() / vb::TwipsPerPixel, h.y1() / vb::TwipsPerPixel,
                                    (h.x2() - h.x1()) / vb::TwipsPerPixel + 1, 1);
        const QLine v = g.linPropsVert;
        m_linPropsVert->setGeometry(v.x1() / vb::TwipsPerPixel, v.y1() / vb::TwipsPerPixel, 1,
                                    (v.y2() - v.y1()) / vb::TwipsPerPixel);
    });
    if (!m_picTop->isHidden()) {
        step([&] { m_fraAll->setUpdatesEnabled(false); });
        step([&] { m_labProps->setGeometry(0, 0, m_picTop->width(), m_labProps->height()); });
        step([&] { m_tbsProps->setGeometry(truncatedPixels(g.tbsProps)); });
        step([&] { m_fraAll->setGeometry(truncatedPixels(g.fraAll)); });
        step([&] { m_fraProps->setGeometry(truncatedPixels(g.fraProps)); });
        if (m_splitterDragging)
            m_panelSplit = g.PanelSplit;
        step([&] {
            m_fraAll->setUpdatesEnabled(true);
            m_fraAll->show();
        });
    }
    step([&] { m_picBottom->setGeometry(truncatedPixels(g.picBottom)); });
    step([&] { m_fraImages->move(g.fraImages.left() / vb::TwipsPerPixel, g.fraImages.top() / vb::TwipsPerPixel); });
    step([&] { m_labObjects->resize(m_picBottom->width(), m_labObjects->height()); });
    step([&] { m_tbsObjects->setGeometry(truncatedPixels(g.tbsObjects)); });
    step([&] { m_shpProps->setGeometry(truncatedPixels(g.shpProps)); });
    step([&] {
        m_lvwFieldList->setGeometry(truncatedPixels(g.lvwFieldList));
        m_lvwFieldList->update();
    });
    step([&] { m_tlbObjects->setGeometry(truncatedPixels(g.tlbObjects)); });
    step([&] { m_tlbGroups->setGeometry(truncatedPixels(g.tlbGroups)); });
    step([&] {
        m_tvwObjectList->setGeometry(truncatedPixels(g.tvwObjectList));
        m_tvwObjectList->update();
    });
    step([&] { m_lvwGroups->setGeometry(truncatedPixels(g.lvwGroups)); });
    step([&] { m_stcControls->setGeometry(truncatedPixels(g.stcControls)); });
    step([&] { m_fraImages->raise(); });
}

void SidePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RefreshPanelLayout();
}

bool SidePanel::InInnerEdge(int x) const
{
    const int left = m_picTop->x();
    const int right = m_picTop->x() + m_picTop->width();
    return m_align == 4 ? x < left : x > right;
}

void SidePanel::ResetPointer()
{
    if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
}

void SidePanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::Edge) {
        const int dx = int(event->globalPosition().x()) - m_dragStart.x();
        emit EdgeDragged(std::max(1, m_align == 4 ? m_dragStartSize - dx : m_dragStartSize + dx));
        return;
    }
    if (event->buttons() != Qt::NoButton)
        return;
    step([&] {
        if (InInnerEdge(int(event->position().x())))
            setCursor(Qt::SizeHorCursor);
        else
            ResetPointer();
    });
}

void SidePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !InInnerEdge(int(event->position().x())))
        return;
    // The edge follows the pointer until the button is released; every
    // step lays the panel out again.
    m_drag = Drag::Edge;
    m_dragStart = event->globalPosition().toPoint();
    m_dragStartSize = width();
    grabMouse();
}

void SidePanel::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    endDrag();
}

void SidePanel::endDrag()
{
    if (m_drag == Drag::None)
        return;
    m_drag = Drag::None;
    m_splitterDragging = false;
    releaseMouse();
    m_fraImages->releaseMouse();
}

bool SidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fraImages) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The handle drags the bottom edge of the properties pane.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_drag = Drag::Splitter;
            m_splitterDragging = true;
            m_dragStart = mouse->globalPosition().toPoint();
            m_dragStartSize = m_picTop->height();
            m_fraImages->grabMouse();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_drag == Drag::Splitter) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int height = m_dragStartSize + int(mouse->globalPosition().y()) - m_dragStart.y();
            m_picTop->resize(m_picTop->width(), std::max(0, height));
            RefreshPanelLayout();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_drag == Drag::Splitter) {
            endDrag();
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && m_drag == Drag::None) {
        ResetPointer();
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_lvwFieldList->viewport() && FieldDragStarts(mouse->buttons(), mouse->modifiers())) {
            if (!m_lvwFieldList->selectedItems().isEmpty()) {
                interaction::StartSidePanelDrag(m_lvwFieldList);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidePanel::dragEnterEvent(QDragEnterEvent* event)
{
    // The moves come here, and each refuses the drop.
    event->acceptProposedAction();
}

void SidePanel::dragMoveEvent(QDragMoveEvent* event)
{
    // A field or an object dragged over the panel: the arrow with the
    // no-entry sign, set again at every move.
    if (QDrag* drag = runningDrag(event->source()))
        if (const std::optional<QImage> icon = DesignCursors::CursorImage(DesignCursors::DragRefuse))
            drag->setDragCursor(QPixmap::fromImage(*icon), Qt::IgnoreAction);
    event->ignore();
}

void SidePanel::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
}
