// Scrolling the design surface: the two scroll frames, scrolling by
// program, the mouse wheel and scrolling an object into view.

#include "editor/designer/frmReportEditor.h"

#include "common/controls/zcResize.h"
#include "common/engine/Report.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/document/ScrollMath.h"
#include "editor/foundation/EditorOptions.h"

#include <QApplication>
#include <QStyle>

using namespace document;

namespace {
constexpr qint32 WheelMessage = 522;
}

void frmReportEditor::resizerScrolled(bool horizontal, qint32& Value)
{
    Value = SnapScrollValue(Value);
    if (horizontal)
        OnHorizontalScroll(Value);
    else
        OnVerticalScroll(Value);
}

void frmReportEditor::OnHorizontalScroll(qint32& Value)
{
    innerSurface()->SetLeft(-ScrollMmToTwips(Value));
    if (currentResizer()->ValueHorz() != Value)
        currentResizer()->SetValueHorz(Value);
    m_rlrReport->MoveRuler(float(Value));
}

void frmReportEditor::OnVerticalScroll(qint32& Value)
{
    innerSurface()->SetTop(-ScrollMmToTwips(Value));
    if (currentResizer()->ValueVert() != Value)
        currentResizer()->SetValueVert(Value);
    PlaceSectionRulers();
}

void frmReportEditor::ScrollToLeft(qint32& Left)
{
    Left = SnapSurfacePosition(Left);
    innerSurface()->SetLeft(Left);
    currentResizer()->SetValueHorz(-TwipsToScrollMm(Left));
}

void frmReportEditor::ScrollToTop(qint32& Top)
{
    Top = SnapSurfacePosition(Top);
    innerSurface()->SetTop(Top);
    currentResizer()->SetValueVert(-TwipsToScrollMm(Top));
}

void frmReportEditor::MouseWheel(qint64 wParam)
{
    try {
        if (PreviewVisible()) {
            if (m_document.Report()) {
                const qint32 v = wParam > 0 ? WheelMessage : (wParam < 0 ? -WheelMessage : 0);
                m_document.Report()->SetProperty(QStringLiteral("PreviewMessage"), v);
            }
            return;
        }
        zcResize* frame = currentResizer();
        qint32 target = WheelTarget(wParam, frame->ValueVert(), frame->MaxVert());
        if (target >= 0)
            OnVerticalScroll(target);
    } catch (const vb::Error&) {
        vb::ResumeNext(QStringLiteral("ReportEditor.MouseWheel")).handleCaught();
    }
}

void frmReportEditor::ensureVisibleSpan(double top, double bottom)
{
    const EditorOptions& options = m_host->Options();
    const double rulerHeight = m_rlrReport->isHidden() ? 0.0 : double(options.RulerSize);
    const qint32 h = qint32(m_picForm->Height() -
                            (QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4) * vb::TwipsPerPixel);
    const double o = innerSurface()->Top();
    top -= rulerHeight;
    bottom -= rulerHeight;
    // Some part of the object shows: nothing to do.
    if (top <= h - o && bottom >= -o)
        return;
    qint32 target = vb::CLng(-top);
    ScrollToTop(target);
    // A scroll by program leaves the band rulers where they were.
    PlaceSectionRulers();
}

void frmReportEditor::ensureVisibleAcross(double left, double right)
{
    const qint32 w = qint32(m_picForm->Width() -
                            (QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4) * vb::TwipsPerPixel);
    const double o = innerSurface()->Left();
    // Some part of the object shows sideways: the user keeps the view.
    if (left <= w - o && right >= -o)
        return;
    // Snapping moves up to 5 mm further right: keep that much room so the
    // object's left edge shows.
    qint32 target = vb::CLng(-(left - ScrollMmToTwips(5)));
    // No further than the scroll bar reaches, or the view shows past the surface.
    const qint32 farthest = -ScrollMmToTwips(currentResizer()->MaxHorz() / 5 * 5);
    if (target < farthest)
        target = farthest;
    ScrollToLeft(target);
    m_rlrReport->MoveRuler(float(-TwipsToScrollMm(target)));
}

void frmReportEditor::EnsureVisible(TablControl* control)
{
    if (!control)
        return;
    ensureVisibleSpan(control->ControlTop(), control->ControlTop() + control->ControlHeight());
    ensureVisibleAcross(control->ControlLeft(), control->ControlLeft() + control->ControlWidth());
}

void frmReportEditor::EnsureVisible(SectionControl* band)
{
    if (band)
        ensureVisibleSpan(band->Top(), double(band->Top()) + band->Height());
}
