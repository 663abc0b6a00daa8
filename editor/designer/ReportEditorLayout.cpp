// The layout pass, the two views and their surfaces, the pointer of the
// surfaces, the caption, and the position hit tests.

#include "editor/designer/frmReportEditor.h"

#include "common/controls/zcResize.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityFiles.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignCursors.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/movControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/SelectionTool.h"

#include <QCursor>
#include <QPixmap>

#include <cmath>

namespace {

// The smallest width and height the window keeps, in twips (1440 per inch): 480 twips is a third
// of an inch, 32 pixels at 96 dpi.
constexpr double MinFormTwips = 480;
// Marks a pointer set from an icon; SetMousePointer leaves the surfaces' cursor alone for it.
constexpr int CustomPointer = 99;

} // namespace

DesignSurface* frmReportEditor::outerSurface() const
{
    return m_layoutView ? m_picPageForm : m_picForm;
}

DesignSurface* frmReportEditor::innerSurface() const
{
    return m_layoutView ? m_picPage : m_picReport;
}

zcResize* frmReportEditor::currentResizer() const
{
    return m_layoutView ? m_zcPageResize : m_zcResize;
}

void frmReportEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, so the layout pass reads the new width() and height().
    RelayoutEditor();
}

void frmReportEditor::ApplyEditorOptions()
{
    const EditorOptions& options = m_host->Options();
    const qint32 rulerSize = options.RulerSize;
    // A positive ruler size shows the rulers and shifts both outer surfaces by that many twips;
    // zero or less hides them and moves the surfaces to the origin.
    if (rulerSize > 0) {
        for (Ruler* ruler : m_rulers) {
            if (!ruler)
                continue;
            ruler->SetBackColor(options.RulerBackColor);
            ruler->SetForeColor(options.RulerForeColor);
        }
        m_rlrReport->SetBackColor(options.RulerBackColor);
        m_rlrReport->SetForeColor(options.RulerForeColor);
        m_rlrReport->show();
        // The ruler strip starts one ruler width in from the left edge and spans the form's pixel
        // width.
        m_rlrReport->setGeometry(vb::twipsToPixels(rulerSize), 0, m_picForm->width(), vb::twipsToPixels(rulerSize));
        m_rlrReport->update();
        m_picForm->Move(rulerSize, rulerSize, m_picForm->Width(), m_picForm->Height());
        m_picPageForm->Move(rulerSize, rulerSize, m_picPageForm->Width(), m_picPageForm->Height());
        // The relayout comes after the move, because it sizes the form from its new Left and Top.
        RelayoutEditor();
        PlaceSectionRulers();
    } else {
        m_rlrReport->hide();
        for (Ruler* ruler : m_rulers)
            if (ruler)
                ruler->hide();
        m_picForm->Move(0, 0, m_picForm->Width(), m_picForm->Height());
        m_picPageForm->Move(0, 0, m_picPageForm->Width(), m_picPageForm->Height());
        RelayoutEditor();
    }
    // Grid settings are applied in both branches.
    ApplyGridSettings();
}

void frmReportEditor::RelayoutEditor()
{
    // Setting the size below re-enters through resizeEvent; one pass at a time.
    if (m_inLayoutPass || isMinimized())
        return;
    // Set before the resize calls below, which re-enter through resizeEvent.
    m_inLayoutPass = true;
    const double minPixels = vb::twipsToFractionalPixels(MinFormTwips);
    if (width() < minPixels)
        resize(int(minPixels), height());
    if (height() < minPixels)
        resize(width(), int(minPixels));
    const double formWidth = vb::pixelsToTwips(width());
    const double formHeight = vb::pixelsToTwips(height());
    // The form fills the window from its own offset: a window 9000 twips wide with the form's Left
    // at 300 makes the form 8700 wide.
    m_picForm->Move(m_picForm->Left(), m_picForm->Top(), formWidth - m_picForm->Left(), formHeight - m_picForm->Top());
    // The page form takes the report form's geometry, so switching views keeps the same frame.
    m_picPageForm->Move(m_picForm->Left(), m_picForm->Top(), m_picForm->Width(), m_picForm->Height());
    // Also before the window is first shown: a size given then must reach the ruler.
    if (!m_rlrReport->isHidden())
        m_rlrReport->resize(m_picForm->width(), m_rlrReport->height());
    // Each inner surface is kept at least twice its frame's height; it is only grown here, never
    // shrunk.
    if (m_picForm->Height() * 2 > m_picReport->Height())
        m_picReport->SetHeight(m_picForm->Height() * 2);
    if (m_picPageForm->Height() * 2 > m_picPage->Height())
        m_picPage->SetHeight(m_picPageForm->Height() * 2);
    // Whole millimetres, halves to even.
    m_zcResize->SetMaxHorz(
        qint32(std::nearbyint(vb::twipsToMillimetres(m_picReport->Width() - m_picForm->Width()))));
    m_zcResize->SetMaxVert(
        qint32(std::nearbyint(vb::twipsToMillimetres(m_picReport->Height() - m_picForm->Height()))));
    // The page view's resizer uses the same limits as the report view's.
    m_zcPageResize->SetMaxHorz(m_zcResize->MaxHorz());
    m_zcPageResize->SetMaxVert(m_zcResize->MaxVert());
    // The preview is resized only when a report is open and the window is shown.
    if (m_document.Report() && isVisible())
        m_document.Report()->ResizePreview();
    m_inLayoutPass = false;
}

void frmReportEditor::SetDrawingVisible(bool Inner, bool Visible)
{
    DesignSurface* surface = Inner ? innerSurface() : outerSurface();
    surface->setVisible(Visible);
    if (Visible)
        ResetSectionRulers();
}

void frmReportEditor::ResetSectionRulers()
{
    for (Ruler* ruler : m_rulers)
        if (ruler)
            ruler->ClearRuler();
    PlaceSectionRulers();
}

bool frmReportEditor::IsDrawingVisible(bool Inner) const
{
    const DesignSurface* surface = Inner ? innerSurface() : outerSurface();
    // isHidden reads the surface's own flag, so the answer does not depend on whether the window
    // itself is shown yet.
    return !surface->isHidden();
}

void frmReportEditor::ToggleLayoutView()
{
    // The flag flips first, so innerSurface and outerSurface answer for the new view.
    m_layoutView = !m_layoutView;
    // A pending grid edit is committed and the selection cleared before the surfaces swap.
    m_host->Views().Grid.CommitPropertyEdit();
    m_tools->Selection().SelectControls(false, -1);
    QWidget* target = m_layoutView ? static_cast<QWidget*>(m_picPage) : m_picReport;
    m_picPageForm->setVisible(m_layoutView);
    m_picForm->setVisible(!m_layoutView);
    QWidget* const txtInput = m_tools->InPlace().txtInput();
    // These widgets move to the new view's inner surface; setParent hides a widget, so each one's
    // earlier visibility is restored.
    for (QWidget* shared : {m_picResizeRect, txtInput, static_cast<QWidget*>(m_movCtrl), m_shpHighlight}) {
        const bool shown = !shared->isHidden();
        shared->setParent(target);
        shared->setVisible(shown);
    }
    // In layout view the layout band is selected; otherwise no band is selected (-1).
    m_tools->Selection().SelectSectionBand(false, m_layoutView ? LayoutBand : -1);
    m_host->SetToolbarButtonValue(QStringLiteral("LAYOUT"), m_layoutView ? 1 : 0);
    m_host->SetMenuChecked(QStringLiteral("VIEW|LAYOUT"), m_layoutView);
    PlaceSectionRulers();
}

void frmReportEditor::SetMousePointer(int MousePointer)
{
    m_mousePointer = MousePointer;
    for (QWidget* surface : {static_cast<QWidget*>(m_picForm), static_cast<QWidget*>(m_picPageForm)}) {
        // 0 restores the inherited cursor, CustomPointer keeps the icon already set, and any other
        // value shows a crosshair.
        if (MousePointer == 0)
            surface->unsetCursor();
        else if (MousePointer != CustomPointer)
            surface->setCursor(Qt::CrossCursor);
    }
}

void frmReportEditor::SetMouseIcon(int ResourceId)
{
    m_mousePointer = CustomPointer;
    const QPixmap icon(QStringLiteral(":/cursors/%1.png").arg(ResourceId));
    const auto drawn = DesignCursors::LoadCursor(ResourceId);
    // A pixmap resource is preferred, then the drawn cursor, and a crosshair if neither exists.
    const QCursor cursor = !icon.isNull() ? QCursor(icon) : drawn ? *drawn : QCursor(Qt::CrossCursor);
    for (QWidget* surface : {static_cast<QWidget*>(m_picForm), static_cast<QWidget*>(m_picPageForm)})
        surface->setCursor(cursor);
}

void frmReportEditor::UpdateCaption()
{
    if (!m_document.Report())
        return;
    QString caption;
    UtilityGlobal::PathParts parts;
    // The caption is the file's base name; an unnamed file falls back to the "Description"
    // property, and a vb::Error there leaves the caption empty.
    if (UtilityGlobal::SplitPath(m_document.Report()->FileName(), parts))
        caption = parts.BaseName;
    if (caption.isEmpty()) {
        try {
            caption = vb::CStr(m_document.Report()->GetProperty(QStringLiteral("Description")));
        } catch (const vb::Error&) {
        }
    }
    setWindowTitle(caption);
}

QString frmReportEditor::ControlAtPoint(qint32 X, qint32 Y, qint32 SectionType) const
{
    // The hidden template (element 0) is never a report control.
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* control = m_tablCtl[i];
        if (!control)
            continue;
        // SectionType -1 accepts controls of any section.
        if (SectionType != -1 && SectionType != control->SectionType())
            continue;
        const double left = control->ControlLeft();
        const double top = control->ControlTop();
        // The bounds are inclusive, so a point on an edge hits, and the first matching slot in
        // index order wins.
        if (left <= X && X <= left + control->ControlWidth() && top <= Y && Y <= top + control->ControlHeight())
            return control->Tag();
    }
    return {};
}

qint16 frmReportEditor::SectionAtPosition(qint32 Y) const
{
    auto matches = [Y](const SectionControl* band) {
        if (!band || !band->IsVisible())
            return false;
        const double top = band->Top();
        const double areaTop = band->ExternalTopOfSection();
        // A band matches a Y in either span: from Top to ExternalTopOfSection, or from
        // ExternalTopOfSection to Bottom.
        return (areaTop <= Y && Y <= band->Bottom()) || (top <= Y && Y <= areaTop);
    };
    if (m_layoutView) {
        if (matches(m_bands[LayoutBand]))
            return LayoutBand;
    } else {
        // Band 25 lives on the page surface, not in this view.
        for (int i = 0; i < LayoutBand; ++i)
            if (matches(m_bands[size_t(i)]))
                return qint16(i);
    }
    // When no band matches, a positive Y gives 24 and zero or less gives -1.
    return Y > 0 ? 24 : -1;
}
