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

#include "editor/document/frmReportEditor.h"

#include "common/engine/EngineTypes.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignInput.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/DesignSurface.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/interaction/PlaceSectionRulers.h"
#include "editor/shell/EditorOptions.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr double TwipsPerMillimetre = 1440.0 / 25.4;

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
QPoint firstMetCorner(const std::vector<TablControl*>& controls, bool layoutView, const TablRect& strip, bool fromTop,
                      QPoint fallback)
{
    const int first = layoutView ? engine::SectionPageLayout : 0;
    const int last = layoutView ? engine::SectionPageLayout : engine::SectionReportFooter;
    std::optional<QPoint> best;
    for (size_t i = 1; i < controls.size(); ++i) {
        const TablControl* control = controls[i];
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

void frmReportEditor::wireRulers()
{
    if (!m_rlrReport->property("wired").toBool()) {
        m_rlrReport->setProperty("wired", true);
        connect(m_rlrReport, &Ruler::MouseDown, this, &frmReportEditor::rlrReport_MouseDown);
        connect(m_rlrReport, &Ruler::MouseMove, this, &frmReportEditor::rlrReport_MouseMove);
        connect(m_rlrReport, &Ruler::MouseUp, this, &frmReportEditor::rlrReport_MouseUp);
    }
    for (int index = 0; index < BandCount; ++index) {
        Ruler* ruler = m_rulers[size_t(index)];
        if (!ruler || ruler->property("wired").toBool())
            continue;
        ruler->setProperty("wired", true);
        connect(ruler, &Ruler::MouseDown, this, [this, index](int b, int s, float x, float y) { rlrSection_MouseDown(index, b, s, x, y); });
        connect(ruler, &Ruler::MouseMove, this, [this, index](int b, int s, float x, float y) { rlrSection_MouseMove(index, b, s, x, y); });
        connect(ruler, &Ruler::MouseUp, this, [this, index](int b, int s, float x, float y) { rlrSection_MouseUp(index, b, s, x, y); });
    }
}

qint32 frmReportEditor::rulerSurfaceX(float X) const
{
    return vb::CLng((double(X) - m_rlrReport->MovePos()) * TwipsPerMillimetre);
}

qint32 frmReportEditor::rulerSurfaceY(int Index, float Y) const
{
    const SectionControl* band = TablSectionCtrl(Index);
    return vb::CLng((band ? double(band->ExternalTopOfSection()) : 0.0) + double(Y) * TwipsPerMillimetre);
}

// --- The horizontal ruler --------------------------------------------------------

void frmReportEditor::rlrReport_MouseDown(int Button, int Shift, float X, float)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrReport_MouseDown"));
    goOn([&] {
        const qint32 x = rulerSurfaceX(X);
        const bool layout = IsLayoutView();
        m_rulerSelectionRect = TablRect{x, 0, x, vb::CLng(layout ? m_picPage->Height() : m_picReport->Height())};
        for (int i : layout ? std::array{2, 3} : std::array{0, 1}) {
            QWidget* bar = m_picResizeVert[size_t(i)];
            bar->move(vb::twipsToPixels(x), bar->y());
            showBar(bar);
        }
    });
}

void frmReportEditor::rlrReport_MouseMove(int Button, int Shift, float X, float)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrReport_MouseMove"));
    goOn([&] {
        const int x = vb::twipsToPixels(rulerSurfaceX(X));
        for (int i : {1, 3})
            m_picResizeVert[size_t(i)]->move(x, m_picResizeVert[size_t(i)]->y());
    });
}

void frmReportEditor::rlrReport_MouseUp(int Button, int Shift, float X, float)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrReport_MouseUp"));
    const qint32 x = rulerSurfaceX(X);
    for (QWidget* bar : m_picResizeVert)
        bar->hide();
    SelectControls(false, -1);
    m_rulerSelectionRect.Right = x;
    closeStrip(m_rulerSelectionRect.Left, m_rulerSelectionRect.Right);
    const QPoint reference = firstMetCorner(m_tablCtl, IsLayoutView(), m_rulerSelectionRect, true, QPoint(x, 0));
    SelectInRectangle(m_rulerSelectionRect, reference.x(), reference.y(), true);
}

// --- The band rulers ---------------------------------------------------------------

void frmReportEditor::rlrSection_MouseDown(int Index, int Button, int Shift, float, float Y)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrSection_MouseDown"));
    goOn([&] {
        const qint32 y = rulerSurfaceY(Index, Y);
        const bool layout = IsLayoutView();
        m_rulerSelectionRect = TablRect{0, y, vb::CLng(layout ? m_picPage->Width() : m_picReport->Width()), y};
        // The layout view's bars lie on the page surface itself.
        for (int i : layout ? std::array{2, 3} : std::array{0, 1}) {
            QWidget* bar = m_picResizeHorz[size_t(i)];
            bar->move(bar->x(), vb::twipsToPixels(y));
            showBar(bar);
        }
    });
}

void frmReportEditor::rlrSection_MouseMove(int Index, int Button, int Shift, float, float Y)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrSection_MouseMove"));
    goOn([&] {
        QWidget* bar = m_picResizeHorz[IsLayoutView() ? 3 : 1];
        bar->move(bar->x(), vb::twipsToPixels(rulerSurfaceY(Index, Y)));
    });
}

void frmReportEditor::rlrSection_MouseUp(int Index, int Button, int Shift, float, float Y)
{
    if (!isStripButton(Button, Shift))
        return;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.rlrSection_MouseUp"));
    const qint32 y = rulerSurfaceY(Index, Y);
    for (QWidget* bar : m_picResizeHorz)
        bar->hide();
    SelectControls(false, -1);
    m_rulerSelectionRect.Bottom = y;
    closeStrip(m_rulerSelectionRect.Top, m_rulerSelectionRect.Bottom);
    const QPoint reference = firstMetCorner(m_tablCtl, IsLayoutView(), m_rulerSelectionRect, false, QPoint(0, y));
    SelectInRectangle(m_rulerSelectionRect, reference.x(), reference.y(), true);
}

// --- Marks and places -----------------------------------------------------------------

void frmReportEditor::ClearRulers()
{
    m_rlrReport->ClearRuler();
    for (Ruler* ruler : m_rulers)
        if (ruler)
            ruler->ClearRuler();
}

void frmReportEditor::MarkSelectionOnRulers(qint32 DeltaX, qint32 DeltaY)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MarkSelectionOnRulers"));
    constexpr qint32 none = std::numeric_limits<qint32>::max();
    qint32 left = none, right = std::numeric_limits<qint32>::min();
    struct Extent {
        qint32 top = none, bottom = std::numeric_limits<qint32>::min();
        bool used = false;
    };
    std::array<Extent, BandCount> bands{};
    bool any = false;
    const auto pixels = [](double twips) { return vb::CLng(twips / vb::TwipsPerPixel); };
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* control = m_tablCtl[i];
        if (!control || !control->Selected())
            continue;
        goOn([&] {
            const int b = control->SectionType();
            const SectionControl* band = TablSectionCtrl(b);
            const double top = control->ControlTop() - (band ? band->ExternalTopOfSection() : 0) + DeltaY;
            left = std::min(left, pixels(control->ControlLeft() + DeltaX));
            right = std::max(right, pixels(control->ControlLeft() + DeltaX + control->ControlWidth()));
            any = true;
            if (b < 0 || b >= BandCount)
                return;
            Extent& e = bands[size_t(b)];
            e.top = std::min(e.top, pixels(top));
            e.bottom = std::max(e.bottom, pixels(top + control->ControlHeight()));
            e.used = true;
        });
    }
    if (!any)
        return;
    // The horizontal ruler's scale scrolls with the surface: so does the mark.
    const qint32 offset = Ruler::MillimetresToPixels(m_rlrReport->MovePos());
    m_rlrReport->MarkRuler(left + offset, 0, right + offset, m_rlrReport->height() * vb::TwipsPerPixel);
    for (int b = 0; b < BandCount; ++b) {
        const Extent& e = bands[size_t(b)];
        if (e.used && m_rulers[size_t(b)])
            m_rulers[size_t(b)]->MarkRuler(0, e.top, m_rulers[size_t(b)]->width() * vb::TwipsPerPixel, e.bottom);
    }
}

void frmReportEditor::PlaceSectionRulers()
{
    interaction::PlaceSectionRulers(m_host->Options().RulerSize, m_bands, m_rulers);
}
