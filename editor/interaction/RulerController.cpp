// The rulers: a drag along a ruler selects every design control that
// crosses the dragged strip (two guide bars show the strip meanwhile), the
// selection's extent is marked on the rulers, and the band rulers stand
// beside their bands.
//
// After a ruler drag the reference control is the first control the strip
// meets, counted from the ruler's start: on the horizontal ruler the
// topmost (then leftmost) one, on a band ruler the leftmost (then topmost)
// one. A fixed point on the strip would leave a strip whose controls do not
// cover that point without a reference, and the align and size commands
// would then do nothing.

#include "editor/interaction/RulerController.h"

#include "common/engine/EngineTypes.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignInput.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerServices.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/PlaceSectionRulers.h"
#include "editor/interaction/WindowSteps.h"
#include "editor/foundation/EditorOptions.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace interaction {

namespace {

// Only the left button without a modifier drags a strip.
bool isStripButton(int Button, int Shift)
{
    return Button == DesignInput::vbLeftButton && Shift == 0;
}

void showBar(QWidget* bar)
{
    bar->show();
    bar->raise();
}

// The strip from the press to the release, never empty.
void closeStrip(qint32& from, qint32& to)
{
    if (to < from)
        std::swap(from, to);
    if (to == from)
        to = from + 1;
}

// The top left corner of the first control of the shown view that the
// strip meets: from the top for a strip across the surface's height, else
// from the left. Its corner lies in it, so it makes it the reference
// control. fallback when the strip meets none.
QPoint firstMetCorner(const DesignerWindow& window, bool layoutView, const TablRect& strip, bool fromTop, QPoint fallback)
{
    const int first = layoutView ? engine::SectionPageLayout : 0;
    const int last = layoutView ? engine::SectionPageLayout : engine::SectionReportFooter;
    std::optional<QPoint> best;
    for (int i = 1; i <= window.TablCtlUBound(); ++i) {
        const TablControl* control = window.TablCtl(i);
        if (!control || control->SectionType() < first || control->SectionType() > last)
            continue;
        const TablRect r = control->GetControlRect();
        const bool meets = std::max(r.Left, strip.Left) < std::min(r.Right, strip.Right) &&
                           std::max(r.Top, strip.Top) < std::min(r.Bottom, strip.Bottom);
        if (!meets)
            continue;
        const QPoint corner(r.Left, r.Top);
        const auto key = [fromTop](QPoint p) { return fromTop ? std::pair(p.y(), p.x()) : std::pair(p.x(), p.y()); };
        if (!best || key(corner) < key(*best))
            best = corner;
    }
    return best.value_or(fallback);
}

} // namespace

void RulerController::wireRulers()
{
    Ruler* rlrReport = m_window.rlrReport();
    if (!rlrReport->property("wired").toBool()) {
        rlrReport->setProperty("wired", true);
        QObject* context = m_tools.Context();
        QObject::connect(rlrReport, &Ruler::MouseDown, context, [this](int b, int s, float x, float y) { rlrReport_MouseDown(b, s, x, y); });
        QObject::connect(rlrReport, &Ruler::MouseMove, context, [this](int b, int s, float x, float y) { rlrReport_MouseMove(b, s, x, y); });
        QObject::connect(rlrReport, &Ruler::MouseUp, context, [this](int b, int s, float x, float y) { rlrReport_MouseUp(b, s, x, y); });
    }
    for (int index = 0; index < engine::SectionCount; ++index) {
        Ruler* ruler = m_window.rlrSection(index);
        if (!ruler || ruler->property("wired").toBool())
            continue;
        ruler->setProperty("wired", true);
        QObject::connect(ruler, &Ruler::MouseDown, m_tools.Context(), [this, index](int b, int s, float x, float y) { rlrSection_MouseDown(index, b, s, x, y); });
        QObject::connect(ruler, &Ruler::MouseMove, m_tools.Context(), [this, index](int b, int s, float x, float y) { rlrSection_MouseMove(index, b, s, x, y); });
        QObject::connect(ruler, &Ruler::MouseUp, m_tools.Context(), [this, index](int b, int s, float x, float y) { rlrSection_MouseUp(index, b, s, x, y); });
    }
}

qint32 RulerController::rulerSurfaceX(float X) const
{
    return vb::CLng(vb::millimetresToTwips(double(X) - m_window.rlrReport()->MovePos()));
}

qint32 RulerController::rulerSurfaceY(int Index, float Y) const
{
    const SectionControl* band = m_window.TablSectionCtrl(Index);
    return vb::CLng((band ? double(band->ExternalTopOfSection()) : 0.0) + vb::millimetresToTwips(Y));
}

// --- The horizontal ruler --------------------------------------------------------

void RulerController::rlrReport_MouseDown(int Button, int Shift, float X, float)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrReport_MouseDown"));
    goOn([&] {
        const qint32 x = rulerSurfaceX(X);
        const bool layout = m_window.IsLayoutView();
        m_rulerSelectionRect = TablRect{x, 0, x, vb::CLng(m_window.SurfaceTwips(layout).height())};
        for (int i : layout ? std::array{2, 3} : std::array{0, 1}) {
            QWidget* bar = m_window.picResizeVert(i);
            bar->move(vb::twipsToPixels(x), bar->y());
            showBar(bar);
        }
        m_stripOpen = true;
    });
}

void RulerController::rlrReport_MouseMove(int Button, int Shift, float X, float)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrReport_MouseMove"));
    goOn([&] {
        const int x = vb::twipsToPixels(rulerSurfaceX(X));
        for (int i : {1, 3})
            m_window.picResizeVert(i)->move(x, m_window.picResizeVert(i)->y());
    });
}

void RulerController::rlrReport_MouseUp(int Button, int Shift, float X, float)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrReport_MouseUp"));
    m_stripOpen = false;
    const qint32 x = rulerSurfaceX(X);
    for (int i = 0; i < 4; ++i)
        m_window.picResizeVert(i)->hide();
    m_tools.Selection().SelectControls(false, -1);
    m_rulerSelectionRect.Right = x;
    closeStrip(m_rulerSelectionRect.Left, m_rulerSelectionRect.Right);
    const QPoint reference = firstMetCorner(m_window, m_window.IsLayoutView(), m_rulerSelectionRect, true, QPoint(x, 0));
    m_tools.Selection().SelectInRectangle(m_rulerSelectionRect, reference.x(), reference.y(), true);
}

// --- The band rulers ---------------------------------------------------------------

void RulerController::rlrSection_MouseDown(int Index, int Button, int Shift, float, float Y)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrSection_MouseDown"));
    goOn([&] {
        const qint32 y = rulerSurfaceY(Index, Y);
        const bool layout = m_window.IsLayoutView();
        m_rulerSelectionRect = TablRect{0, y, vb::CLng(m_window.SurfaceTwips(layout).width()), y};
        // The layout view's bars lie on the page surface itself.
        for (int i : layout ? std::array{2, 3} : std::array{0, 1}) {
            QWidget* bar = m_window.picResizeHorz(i);
            bar->move(bar->x(), vb::twipsToPixels(y));
            showBar(bar);
        }
        m_stripOpen = true;
    });
}

void RulerController::rlrSection_MouseMove(int Index, int Button, int Shift, float, float Y)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrSection_MouseMove"));
    goOn([&] {
        QWidget* bar = m_window.picResizeHorz(m_window.IsLayoutView() ? 3 : 1);
        bar->move(bar->x(), vb::twipsToPixels(rulerSurfaceY(Index, Y)));
    });
}

void RulerController::rlrSection_MouseUp(int Index, int Button, int Shift, float, float Y)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrSection_MouseUp"));
    m_stripOpen = false;
    const qint32 y = rulerSurfaceY(Index, Y);
    for (int i = 0; i < 4; ++i)
        m_window.picResizeHorz(i)->hide();
    m_tools.Selection().SelectControls(false, -1);
    m_rulerSelectionRect.Bottom = y;
    closeStrip(m_rulerSelectionRect.Top, m_rulerSelectionRect.Bottom);
    const QPoint reference = firstMetCorner(m_window, m_window.IsLayoutView(), m_rulerSelectionRect, false, QPoint(0, y));
    m_tools.Selection().SelectInRectangle(m_rulerSelectionRect, reference.x(), reference.y(), true);
}

void RulerController::EndOpenStrip()
{
    if (!std::exchange(m_stripOpen, false))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.EndOpenStrip"));
    for (int i = 0; i < 4; ++i) {
        goOn([&] { m_window.picResizeVert(i)->hide(); });
        goOn([&] { m_window.picResizeHorz(i)->hide(); });
    }
}

// --- Marks and places -----------------------------------------------------------------

void RulerController::ClearRulers()
{
    interaction::ClearRulers(m_window);
}

void RulerController::MarkSelectionOnRulers(qint32 DeltaX, qint32 DeltaY)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MarkSelectionOnRulers"));
    constexpr qint32 none = std::numeric_limits<qint32>::max();
    qint32 left = none, right = std::numeric_limits<qint32>::min();
    struct Extent {
        qint32 top = none, bottom = std::numeric_limits<qint32>::min();
        bool used = false;
    };
    std::array<Extent, engine::SectionCount> bands{};
    bool any = false;
    for (int i = 1; i <= m_window.TablCtlUBound(); ++i) {
        const TablControl* control = m_window.TablCtl(i);
        if (!control || !control->Selected())
            continue;
        goOn([&] {
            const int b = control->SectionType();
            const SectionControl* band = m_window.TablSectionCtrl(b);
            const double top = control->ControlTop() - (band ? band->ExternalTopOfSection() : 0) + DeltaY;
            left = std::min(left, vb::twipsToPixels(control->ControlLeft() + DeltaX));
            right = std::max(right, vb::twipsToPixels(control->ControlLeft() + DeltaX + control->ControlWidth()));
            any = true;
            if (b < 0 || b >= engine::SectionCount)
                return;
            Extent& e = bands[size_t(b)];
            e.top = std::min(e.top, vb::twipsToPixels(top));
            e.bottom = std::max(e.bottom, vb::twipsToPixels(top + control->ControlHeight()));
            e.used = true;
        });
    }
    if (!any)
        return;
    // The horizontal ruler's scale scrolls with the surface: so does the mark.
    const qint32 offset = vb::twipsToPixels(vb::millimetresToTwips(m_window.rlrReport()->MovePos()));
    m_window.rlrReport()->MarkRuler(left + offset, 0, right + offset, m_window.rlrReport()->height() * vb::TwipsPerPixel);
    for (int b = 0; b < engine::SectionCount; ++b) {
        const Extent& e = bands[size_t(b)];
        if (Ruler* ruler = m_window.rlrSection(b); e.used && ruler)
            ruler->MarkRuler(0, e.top, ruler->width() * vb::TwipsPerPixel, e.bottom);
    }
}

void RulerController::PlaceSectionRulers()
{
    interaction::PlaceSectionRulers(m_window);
}

} // namespace interaction
