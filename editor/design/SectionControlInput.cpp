// The band's input: routing of presses, moves, keys and drops to the
// host, the resize zone at the lower edge with its pointer, and flashing.

#include "editor/design/SectionControl.h"
#include "editor/design/DesignColours.h"
#include "common/engine/EngineTypes.h"
#include "common/vb/Colors.h"

#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignCursors.h"
#include "editor/design/DesignHost.h"
#include "editor/design/DesignInput.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/GridControl.h"
#include "editor/design/SectionControlParts.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kFlashFirstInterval = 10;
constexpr int kFlashInterval = 80;
constexpr int kFlashTicks = 8;
constexpr int kResizeZonePixels = 5;
using DesignColours::kButtonFace;

// Tells the drag source the effect the host's handler left.
void answerDrag(QDropEvent* event, int effect)
{
    const Qt::DropAction action = DesignInput::DropActionOf(effect);
    if (action == Qt::IgnoreAction) {
        event->ignore();
    } else {
        event->setDropAction(action);
        event->accept();
    }
}

} // namespace

QPointF SectionControl::areaTwips(QPointF bandPixels) const
{
    return (bandPixels - QPointF(m_area->pos())) * double(vb::TwipsPerPixel);
}

void SectionControl::routeMouse(Surface surface, MouseAction action, QMouseEvent* event, QPointF bandPixels)
{
    const QPointF at = areaTwips(bandPixels);
    const float x = float(at.x()), y = float(at.y());
    const int shift = DesignInput::ShiftCode(event->modifiers());
    const bool noButton = event->buttons() == Qt::NoButton;
    // Presses and releases name the button that changed, moves the held ones.
    const int button = DesignInput::ButtonCode(action == MouseAction::Move ? event->buttons() : event->button());

    switch (action) {
    case MouseAction::Down:
        emit MouseDown(button, shift, x, y);
        return;
    case MouseAction::Up:
        emit MouseUp(button, shift, x, y);
        return;
    case MouseAction::Move:
        break;
    }

    switch (surface) {
    case Surface::Header:
        // In the zone (a band area lower than the zone) the move is the
        // zone's, not the caption bar's.
        if (noButton && m_moveable && UpdateResizeCursor(Surface::Header, x, y))
            return;
        emit MouseMove(button, shift, x, y);
        return;
    case Surface::Area:
        emit MouseMove(button, shift, x, y);
        if (noButton && m_moveable)
            UpdateResizeCursor(Surface::Area, x, y);
        return;
    case Surface::Band:
        if (noButton)
            UpdateResizeCursor(Surface::Band, x, y);
        emit MouseMove(button, shift, x, y);
        return;
    }
}

void SectionControl::mousePressEvent(QMouseEvent* event)
{
    routeMouse(Surface::Band, MouseAction::Down, event, event->position());
}

void SectionControl::mouseMoveEvent(QMouseEvent* event)
{
    routeMouse(Surface::Band, MouseAction::Move, event, event->position());
}

void SectionControl::mouseReleaseEvent(QMouseEvent* event)
{
    routeMouse(Surface::Band, MouseAction::Up, event, event->position());
}

bool SectionControl::UpdateResizeCursor(Surface target, double, double y)
{
    m_resizeMode = 0;
    const double threshold = vb::roundHalfEven(double(m_areaHeight - kResizeZonePixels) * vb::TwipsPerPixel);
    if (y >= threshold)
        m_resizeMode = kResizeBottom;
    const int id = m_resizeMode == kResizeBottom ? int(DesignCursors::SizeVertical) : 0;

    // A part showing its pointer puts the band's own back to the default.
    if (target != Surface::Band)
        m_bandCursor.custom = false;
    CursorState& state = target == Surface::Band ? m_bandCursor
        : target == Surface::Header                ? m_headerCursor
                                                   : m_areaCursor;
    if (id != 0 && id != state.id && DesignCursors::LoadCursor(id))
        state.id = id;
    else if (id == 0)
        state.id = 0;
    state.custom = state.id != 0;
    applyCursors();
    return m_resizeMode != 0;
}

void SectionControl::ForgetResizeZone()
{
    if (m_resizeMode == 0)
        return;
    m_resizeMode = 0;
    for (CursorState* state : {&m_bandCursor, &m_headerCursor, &m_areaCursor}) {
        state->id = 0;
        state->custom = false;
    }
    applyCursors();
}

int SectionControl::ShownCursorId(Surface surface) const
{
    const CursorState& state = surface == Surface::Band ? m_bandCursor
        : surface == Surface::Header                     ? m_headerCursor
                                                         : m_areaCursor;
    return state.custom ? state.id : 0;
}

void SectionControl::applyCursors()
{
    // Each surface shows its own pointer; over the grid the band area
    // stands for the band's own surface, because the grid takes no input.
    const auto show = [](QWidget* widget, const CursorState& state) {
        const auto custom = state.custom ? DesignCursors::LoadCursor(state.id) : std::nullopt;
        const QCursor wanted = custom ? *custom : QCursor(Qt::ArrowCursor);
        const QCursor current = widget->cursor();
        if (current.shape() != wanted.shape() || current.hotSpot() != wanted.hotSpot()
            || current.pixmap().cacheKey() != wanted.pixmap().cacheKey())
            widget->setCursor(wanted);
    };
    show(this, m_bandCursor);
    show(m_header, m_headerCursor);
    show(m_area, m_grid->isHidden() ? m_areaCursor : m_bandCursor);
}

void SectionControl::keyPressEvent(QKeyEvent* event)
{
    emit KeyDown(DesignInput::KeyCode(event->key()), DesignInput::ShiftCode(event->modifiers()));
}

void SectionControl::keyReleaseEvent(QKeyEvent* event)
{
    emit KeyUp(DesignInput::KeyCode(event->key()), DesignInput::ShiftCode(event->modifiers()));
}

void SectionControl::dragOver(QDragMoveEvent* event, QPointF bandPixels, int state)
{
    const QPointF host = QPointF(mapToParent(bandPixels.toPoint())) * double(vb::TwipsPerPixel);
    m_lastDragPos = host;
    int effect = DesignInput::EffectCode(event->proposedAction());
    emit OLEDragOver(event->mimeData(), effect, DesignInput::ButtonCode(event->buttons()),
                     DesignInput::ShiftCode(event->modifiers()), float(host.x()), float(host.y()), state);
    answerDrag(event, effect);
}

void SectionControl::drop(QDropEvent* event, QPointF bandPixels)
{
    const QPointF host = QPointF(mapToParent(bandPixels.toPoint())) * double(vb::TwipsPerPixel);
    int effect = DesignInput::EffectCode(event->proposedAction());
    emit OLEDragDrop(event->mimeData(), effect, DesignInput::ButtonCode(event->buttons()),
                     DesignInput::ShiftCode(event->modifiers()), float(host.x()), float(host.y()));
    answerDrag(event, effect);
}

void SectionControl::dragLeft()
{
    int effect = vbDropEffectNone;
    emit OLEDragOver(nullptr, effect, 0, 0, float(m_lastDragPos.x()), float(m_lastDragPos.y()), vbLeave);
}

// The caption bar takes no drops: a drag over it reaches the band (its
// parent) in Qt, and is refused there.
void SectionControl::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_header->geometry().contains(event->position().toPoint())) {
        event->accept(); // keep receiving the moves that may reach the band's surface
        event->setDropAction(Qt::IgnoreAction);
        // Not yet over the band: what a drag before this one offered is
        // forgotten, so the moves that reach the band read this one's data.
        dragLeft();
        return;
    }
    dragOver(event, event->position(), vbEnter);
}

void SectionControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_header->geometry().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    dragOver(event, event->position(), vbOver);
}

void SectionControl::dragLeaveEvent(QDragLeaveEvent*) { dragLeft(); }

void SectionControl::dropEvent(QDropEvent* event)
{
    if (m_header->geometry().contains(event->position().toPoint())) {
        event->ignore();
        dragLeft(); // the drag ends here
        return;
    }
    drop(event, event->position());
}

SectionControl* SectionControl::partner() const
{
    // The footer of a header band and back; the detail band is its own.
    const int index = engine::pairedSection(m_index);
    if (!m_host || index < 0)
        return nullptr;
    return m_host->TablSectionCtrl(index);
}

void SectionControl::Flash()
{
    // A band without a partner (the page layout band) has nothing to flash
    // along with: the flash does not start.
    if (!partner())
        return;
    m_flashCount = 0;
    m_flashTimer->SetInterval(kFlashFirstInterval);
    m_flashTimer->Start();
}

void SectionControl::FlashTick()
{
    m_flashTimer->SetInterval(kFlashInterval);
    ++m_flashCount;
    m_barColor = (m_flashCount % 2) ? m_selectedBarColor : kButtonFace;
    update();
    const SectionControl* other = partner();
    if (!other || !other->Selected() || m_flashCount >= kFlashTicks) {
        m_flashTimer->Stop();
        Refresh();
    }
}
