// The rulers as a user meets them: strips dragged along the horizontal
// ruler and the band rulers select what crosses them, guide bars show the
// strip, the selection's extent is marked, and the band rulers stand
// beside their bands.

#include "DesignerFixture.h"

#include "editor/design/TablControlTypes.h"

#include "common/vb/Units.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace TablControlTypes;

// Controls in the report header, the detail band, the report footer and
// on the page (band 25, the layout view's).
struct Rulers : DesignerFixture {
    int header = add(0, ControlTypeLabel, 600, 300, 1500, 600);    // x 600..2100
    // upper and lower share no x: 1500..3000 and 4000..5500. A click at x 4500 therefore meets
    // only lower, and one at x 1800 meets upper and header but not lower.
    int upper = add(12, ControlTypeLabel, 1500, 150, 1500, 400);   // x 1500..3000, y 150..550
    int lower = add(12, ControlTypeLabel, 4000, 900, 1500, 400);   // x 4000..5500, y 900..1300
    int footer = add(24, ControlTypeLabel, 2500, 600, 1000, 300);  // x 2500..3500
    // Band 25 is shown only in the layout view, so page can be met only after ToggleLayoutView.
    int page = add(25, ControlTypeLabel, 1800, 300, 1000, 300);    // x 1800..2800

    // Every point helper maps through this widget, so the points follow the current view and any
    // scroll.
    QWidget* surface() const { return editor->IsLayoutView() ? static_cast<QWidget*>(editor->picPage()) : editor->picReport(); }
    // The global point of a surface point in twips.
    QPoint global(double x, double y) const { return surface()->mapToGlobal(QPoint(vb::twipsToPixels(x), vb::twipsToPixels(y))); }
    // Where on the horizontal ruler the surface's x (twips) lies.
    QPoint onTop(double x) const { return QPoint(editor->rlrReport()->mapFromGlobal(global(x, 0)).x(), 5); }
    // Where on band ruler `ruler` a point of band `band` at y (twips) lies.
    QPoint onSide(int ruler, int band, double y) const
    {
        // The band's top on the surface, in twips, so y counts from the band's top. x 5 lies
        // inside the band ruler.
        const double top = editor->TablSectionCtrl(band)->ExternalTopOfSection();
        return QPoint(5, editor->rlrSection(ruler)->mapFromGlobal(global(0, top + y)).y());
    }
    void rulerDrag(Ruler* ruler, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A click is just a press and a release at the same point. A drag adds one move halfway,
        // and its release at to ends the strip.
        QTest::mousePress(ruler, button, modifiers, from);
        if (to != from)
            QTest::mouseMove(ruler, (from + to) / 2);
        QTest::mouseRelease(ruler, button, modifiers, to);
    }
    // isHidden tests each bar's own hidden flag, so a bar counts as shown even while the window
    // itself is not visible.
    QList<QWidget*> visibleBars() const
    {
        QList<QWidget*> shown;
        // Indices 0..3 of both kinds of bar. The report view uses bars 0 and 1, and the layout
        // view bars 2 and 3.
        for (int i = 0; i < 4; ++i)
            for (QWidget* bar : {editor->picResizeVert(i), editor->picResizeHorz(i)})
                if (!bar->isHidden())
                    shown << bar;
        return shown;
    }
};

TEST(RulerStrips, ClicksAndDragsSelectWhatCrossesThem)
{
    // Each case is a click or drag on one ruler and the controls it must select. For example, the
    // click at x 1800 on the horizontal ruler lies in header (600..2100) and upper (1500..3000)
    // but not in footer (2500..3500), and header is the topmost, so it is the reference.
    struct Case {
        const char* name;
        bool layout;
        int ruler;      // -1 the horizontal ruler, else a band ruler
        int fromBand;   // band of the points (band rulers)
        double from, to; // twips along the ruler
        int toBand;
        QList<const char*> selected; // in collection order
        // The reference control: the first one the strip meets from the
        // ruler's start (the topmost on the horizontal ruler, the leftmost
        // on a band ruler), so that align and size act.
        const char* reference;
    } cases[] = {
        {"a click crosses the report header and the detail band", false, -1, 0, 1800, 1800, 0, {"header", "upper"}, "header"},
        {"a click crosses the detail band and the report footer", false, -1, 0, 2700, 2700, 0, {"upper", "footer"}, "upper"},
        {"a click on the detail band's second control", false, -1, 0, 4500, 4500, 0, {"lower"}, "lower"},
        {"a click that crosses nothing", false, -1, 0, 7000, 7000, 0, {}, nullptr},
        {"a rightwards drag", false, -1, 0, 1000, 3200, 0, {"header", "upper", "footer"}, "header"},
        {"the same strip leftwards", false, -1, 0, 3200, 1000, 0, {"header", "upper", "footer"}, "header"},
        {"a click in the layout view crosses the page only", true, -1, 0, 2000, 2000, 0, {"page"}, "page"},
        {"a click on a band ruler spans the surface's width", false, 12, 12, 1000, 1000, 12, {"lower"}, "lower"},
        {"a band ruler's strip reaches down into the report footer", false, 12, 12, 1000, 700, 24, {"lower", "footer"}, "footer"},
        {"the same strip upwards", false, 12, 24, 700, 1000, 12, {"lower", "footer"}, "footer"},
        {"a band ruler's strip reaches up into the report header", false, 12, 12, 300, 500, 0, {"header", "upper"}, "header"},
        {"a click on the page's ruler", true, 25, 25, 400, 400, 25, {"page"}, "page"},
    };
    for (const Case& c : cases) {
        Rulers f;
        frmReportEditor& e = *f.editor;
        if (c.layout)
            e.ToggleLayoutView();
        // A control is selected beforehand, so "a click that crosses nothing" shows that the strip
        // replaces the old selection rather than adding to it.
        e.Tools().Selection().SelectControls(false, c.layout ? f.page : f.footer);
        const std::map<QString, int> names{
            {"header", f.header}, {"upper", f.upper}, {"lower", f.lower}, {"footer", f.footer}, {"page", f.page}};
        QList<int> expected;
        for (const char* name : c.selected)
            expected << names.at(QString::fromLatin1(name));
        // Sorted, since f.selected() is compared in collection order and the names in a case are
        // given in that order.
        std::sort(expected.begin(), expected.end());
        if (c.ruler < 0) {
            f.rulerDrag(e.rlrReport(), f.onTop(c.from), f.onTop(c.to));
        } else {
            // Only the rulers of shown bands can be pressed.
            ASSERT_FALSE(e.rlrSection(c.ruler)->isHidden()) << c.name;
            f.rulerDrag(e.rlrSection(c.ruler), f.onSide(c.ruler, c.fromBand, c.from), f.onSide(c.ruler, c.toBand, c.to));
        }
        EXPECT_EQ(f.selected(), expected) << c.name;
        EXPECT_TRUE(f.visibleBars().isEmpty()) << c.name << ": the guide bars hide at the release";
        // Even a click, or a strip dragged leftwards or upwards, must leave a strip with Left
        // below Right and Top below Bottom.
        const TablRect strip = e.Tools().Rulers().RulerSelectionRect();
        EXPECT_LT(strip.Left, strip.Right) << c.name;
        EXPECT_LT(strip.Top, strip.Bottom) << c.name;
        // With nothing selected the reference is -1.
        EXPECT_EQ(e.LastSelectedControl(), c.reference ? names.at(QString::fromLatin1(c.reference)) : -1) << c.name;
        // Aligned on their left edges, the strip's controls line up with it.
        if (expected.size() > 1 && c.reference) {
            // AlignControls(0) aligns on the left edges. Afterwards every control of the strip
            // must share the reference's left.
            e.Tools().Arrange().AlignControls(0);
            for (int i : expected)
                EXPECT_EQ(f.control(i)->ControlLeft(), f.control(e.LastSelectedControl())->ControlLeft()) << c.name;
        }
    }
}

TEST(RulerStrips, OtherButtonsAndModifiersDoNothing)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"right button", Qt::RightButton, Qt::NoModifier},
        {"Shift", Qt::LeftButton, Qt::ShiftModifier},
        {"Ctrl", Qt::LeftButton, Qt::ControlModifier},
        {"Alt", Qt::LeftButton, Qt::AltModifier},
    };
    for (const Case& c : cases) {
        // -1 stands for the horizontal ruler and 12 for the detail band's ruler, as in the cases
        // above.
        for (int ruler : {-1, 12}) {
            Rulers f;
            frmReportEditor& e = *f.editor;
            e.Tools().Selection().SelectControls(false, f.footer);
            // The strip held before the press. It is compared field by field after the release and
            // must not have changed.
            const TablRect before = e.Tools().Rulers().RulerSelectionRect();
            Ruler* target = ruler < 0 ? e.rlrReport() : e.rlrSection(ruler);
            const QPoint from = ruler < 0 ? f.onTop(1000) : f.onSide(12, 12, 100);
            const QPoint to = ruler < 0 ? f.onTop(5000) : f.onSide(12, 12, 1400);
            QTest::mousePress(target, c.button, c.modifiers, from);
            // Checked already at the press, since a press by another button or with a modifier
            // must not start a strip at all.
            EXPECT_TRUE(f.visibleBars().isEmpty()) << c.name << " " << ruler << ": no guide bar at the press";
            QTest::mouseMove(target, to);
            EXPECT_TRUE(f.visibleBars().isEmpty()) << c.name << " " << ruler;
            QTest::mouseRelease(target, c.button, c.modifiers, to);
            EXPECT_EQ(f.selected(), QList<int>{f.footer}) << c.name << " " << ruler << ": the selection stays";
            const TablRect after = e.Tools().Rulers().RulerSelectionRect();
            // The strip rectangle is compared field by field.
            EXPECT_TRUE(after.Left == before.Left && after.Top == before.Top && after.Right == before.Right &&
                        after.Bottom == before.Bottom)
                << c.name << " " << ruler;
        }
    }
}

// The guide bars stand where the pointer is on the surface the user sees,
// also when the surface is scrolled.
TEST(RulerStrips, GuideBarsInBothViews)
{
    for (const bool layout : {false, true}) {
        // Each view is tried unscrolled and then scrolled by 10.
        for (const qint32 scroll : {0, 10}) {
            Rulers f;
            frmReportEditor& e = *f.editor;
            const int band = layout ? 25 : 12;
            if (layout)
                e.ToggleLayoutView();
            // The scroll calls take value as a non-const lvalue, so it is set again before the
            // second call.
            qint32 value = scroll;
            e.OnVerticalScroll(value);
            value = scroll;
            e.OnHorizontalScroll(value);
            const std::string name = std::string(layout ? "layout view" : "report view") + (scroll ? ", scrolled" : "");
            // Bars 0 and 1 belong to the report view, and bars 2 and 3 to the layout view.
            const int first = layout ? 2 : 0, second = first + 1;
            const double top = e.TablSectionCtrl(band)->ExternalTopOfSection();

            Ruler* ruler = e.rlrReport();
            QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, f.onTop(3000));
            // After the press at x 3000 and the move to x 4500, the first bar marks the press
            // point and the second one the pointer.
            QTest::mouseMove(ruler, f.onTop(4500));
            for (int i : {first, second}) {
                const QWidget* bar = e.picResizeVert(i);
                ASSERT_TRUE(bar->isVisible()) << name << " " << i;
                // Compared in global coordinates, so a scrolled surface has to move the bar with
                // it.
                EXPECT_EQ(bar->mapToGlobal(QPoint(0, 0)).x(), f.global(i == first ? 3000 : 4500, 0).x()) << name << " " << i;
                // Each vertical bar starts at or above the surface's top and, as the next check
                // asks, reaches at least to its bottom.
                EXPECT_LE(bar->mapToGlobal(QPoint(0, 0)).y(), f.surface()->mapToGlobal(QPoint(0, 0)).y()) << name;
                EXPECT_GE(bar->mapToGlobal(QPoint(0, bar->height())).y(), f.surface()->mapToGlobal(QPoint(0, f.surface()->height())).y())
                    << name << ": as long as the surface";
            }
            QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, f.onTop(4500));

            ruler = e.rlrSection(band);
            QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, f.onSide(band, band, 300));
            QTest::mouseMove(ruler, f.onSide(band, band, 900));
            for (int i : {first, second}) {
                const QWidget* bar = e.picResizeHorz(i);
                ASSERT_TRUE(bar->isVisible()) << name << " " << i;
                // The horizontal bars stand at the band's top plus 300 and plus 900 twips, the
                // press and the move.
                EXPECT_EQ(bar->mapToGlobal(QPoint(0, 0)).y(), f.global(0, top + (i == first ? 300 : 900)).y()) << name << " " << i;
                EXPECT_LE(bar->mapToGlobal(QPoint(0, 0)).x(), f.surface()->mapToGlobal(QPoint(0, 0)).x()) << name;
            }
            QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, f.onSide(band, band, 900));
            // The releases hide every bar again, whichever ruler made them.
            EXPECT_TRUE(f.visibleBars().isEmpty()) << name;
        }
    }
}

// A box that opens inside a ruler's press takes its release: the next press
// in the window ends that strip, which selects nothing, and no guide bar
// stays behind.
TEST(RulerStrips, AStripWhoseReleaseNeverCameEndsAtTheNextPress)
{
    for (const bool top : {true, false}) {
        Rulers f;
        frmReportEditor& e = *f.editor;
        const std::string name = top ? "the top ruler" : "a band ruler";
        e.Tools().Selection().SelectControls(false, f.footer);
        Ruler* ruler = top ? e.rlrReport() : e.rlrSection(12);
        // The press is never followed by a release on the ruler, which leaves the strip open.
        QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, top ? f.onTop(3000) : f.onSide(12, 12, 300));
        // The open strip must be showing its bars, or the rest proves nothing.
        ASSERT_FALSE(f.visibleBars().isEmpty()) << name;
        // The release went to the box; the user presses on the footer's control.
        f.click(f.on(f.footer, 500, 150));
        // No bar from the open strip is still shown, and the strip selected nothing: only the
        // clicked control is selected.
        EXPECT_TRUE(f.visibleBars().isEmpty()) << name;
        EXPECT_EQ(f.selected(), QList<int>{f.footer}) << name;
    }
}

// --- Marks ---------------------------------------------------------------------------------

TEST(RulerMarks, EachBandRulerShowsItsOwnControls)
{
    Rulers f;
    frmReportEditor& e = *f.editor;
    for (int i : {f.header, f.upper, f.lower, f.footer, f.page})
        f.control(i)->setSelected(true);
    // The expected pixels fit 15 twips a pixel, with the vertical extent taken from each band's
    // top. Band 12 holds upper (150..550) and lower (900..1300), which gives 10 and 87. header
    // (300..900) gives 20..60, footer (600..900) gives 40..60, and page (300..600) gives 20..40.
    e.Tools().Rulers().MarkSelectionOnRulers(0, 0);
    struct Mark {
        int band;
        int top, bottom; // pixels of the band ruler
    } marks[] = {{0, 20, 60}, {12, 10, 87}, {24, 40, 60}, {25, 20, 40}};
    for (const Mark& m : marks) {
        const Ruler* ruler = e.rlrSection(m.band);
        ASSERT_TRUE(ruler->Marked()) << m.band;
        EXPECT_EQ(ruler->MarkRect().top, m.top) << m.band;
        EXPECT_EQ(ruler->MarkRect().bottom, m.bottom) << m.band;
        EXPECT_EQ(ruler->MarkRect().left, 0) << m.band;
        EXPECT_GE(ruler->MarkRect().right, ruler->width()) << m.band << ": across the whole ruler";
    }
    // These bands hold no selected control, so their rulers show no mark.
    for (int band : {1, 2, 13, 23})
        EXPECT_FALSE(e.rlrSection(band)->Marked()) << band;
    // The horizontal extent of all of them, across the ruler's depth.
    EXPECT_EQ(e.rlrReport()->MarkRect().left, 40);
    // The horizontal extent runs from header's left at 600 twips (40 pixels) to lower's right at
    // 5500 (about 367).
    EXPECT_EQ(e.rlrReport()->MarkRect().right, 367);
    EXPECT_GE(e.rlrReport()->MarkRect().bottom, e.rlrReport()->height());
    // A band ruler's mark lies beside its controls as the user sees them.
    const Ruler* detail = e.rlrSection(12);
    // The mark's top, mapped to global coordinates, lies level with upper's top on the surface.
    EXPECT_EQ(detail->mapToGlobal(QPoint(0, detail->MarkRect().top)).y(),
              f.global(0, f.control(f.upper)->ControlTop()).y());

    // Nothing selected: every mark stays.
    for (int i : {f.header, f.upper, f.lower, f.footer, f.page})
        f.control(i)->setSelected(false);
    // The mark of band 0 with nothing selected, which must survive the next call unchanged.
    const Ruler::MarkRectangle before = e.rlrSection(0)->MarkRect();
    e.Tools().Rulers().MarkSelectionOnRulers(0, 0);
    EXPECT_TRUE(e.rlrSection(0)->Marked());
    EXPECT_EQ(e.rlrSection(0)->MarkRect(), before);

    // One band's controls: the others' rulers keep their marks until cleared.
    f.control(f.lower)->setSelected(true);
    e.Tools().Rulers().MarkSelectionOnRulers(150, -300);
    // With lower alone and a vertical shift of -300, lower's 900..1300 becomes 600..1000, which
    // gives 40 and 67 pixels.
    EXPECT_EQ(e.rlrSection(12)->MarkRect().top, 40);
    EXPECT_EQ(e.rlrSection(12)->MarkRect().bottom, 67);
    // Band 0 has no selected control now, yet it keeps the mark from the earlier call.
    EXPECT_EQ(e.rlrSection(0)->MarkRect(), before);
    // lower's left of 4000 twips plus the horizontal shift of 150 gives 4150, about 277 pixels.
    EXPECT_EQ(e.rlrReport()->MarkRect().left, 277);
    e.Tools().Rulers().ClearRulers();
    EXPECT_FALSE(e.rlrReport()->Marked());
    // ClearRulers removes the marks of all 26 band rulers, 0 to 25, and of the horizontal ruler.
    for (int band = 0; band < 26; ++band)
        EXPECT_FALSE(e.rlrSection(band)->Marked()) << band;
}

TEST(RulerMarks, TheHorizontalMarkFollowsTheScrolledSurface)
{
    Rulers f;
    frmReportEditor& e = *f.editor;
    qint32 value = 20; // millimetres
    e.OnHorizontalScroll(value);
    e.Tools().Selection().SelectControls(false, f.lower);
    e.Tools().Rulers().MarkSelectionOnRulers(0, 0);
    const Ruler* ruler = e.rlrReport();
    // Both ends of the mark lie at lower's edges, 4000 and 5500 twips, as the scrolled surface
    // shows them.
    EXPECT_EQ(ruler->mapToGlobal(QPoint(ruler->MarkRect().left, 0)).x(), f.global(4000, 0).x());
    EXPECT_EQ(ruler->mapToGlobal(QPoint(ruler->MarkRect().right, 0)).x(), f.global(5500, 0).x());
}

// The fixture's window is sized before it is first shown.
TEST(RulerLayout, TheHorizontalRulerSpansTheSurfaceOfAWindowSizedBeforeShown)
{
    Rulers f;
    frmReportEditor& e = *f.editor;
    const Ruler* ruler = e.rlrReport();
    // The ruler starts 15 pixels in from the window's left, is 15 pixels deep and reaches the
    // window's right edge.
    EXPECT_EQ(ruler->geometry(), QRect(15, 0, e.width() - 15, 15));
    // The ruler's right end meets the right end of picForm.
    EXPECT_EQ(ruler->mapToGlobal(QPoint(ruler->width(), 0)).x(), e.picForm()->mapToGlobal(QPoint(e.picForm()->width(), 0)).x());
}

// --- Band rulers -----------------------------------------------------------------------------

TEST(BandRulers, StandBesideTheirBandsInBothViews)
{
    for (const bool layout : {false, true}) {
        Rulers f;
        frmReportEditor& e = *f.editor;
        if (layout)
            e.ToggleLayoutView();
        qint32 value = 5;
        e.OnVerticalScroll(value);
        // The expected width of every band ruler comes from the RulerSize option.
        const int width = vb::twipsToPixels(f.options.RulerSize);
        for (int band = 0; band < 26; ++band) {
            const SectionControl* section = e.TablSectionCtrl(band);
            const Ruler* ruler = e.rlrSection(band);
            // A band without a section control, or whose section is not visible, must have a
            // hidden ruler.
            const bool shown = section && section->isVisible();
            EXPECT_EQ(!ruler->isHidden(), shown) << layout << " " << band;
            if (!shown)
                continue;
            // From the section's top to the bottom of its area.
            const QWidget* area = section->SectionArea();
            // The band's top in window coordinates, computed through the surface so that the
            // scroll of 5 is taken into account.
            const int top = f.surface()->mapTo(&e, QPoint(0, vb::twipsToPixels(section->ExternalTopOfSection()))).y();
            EXPECT_EQ(ruler->mapTo(&e, QPoint(0, 0)), QPoint(0, top)) << layout << " " << band;
            // The ruler is as high as the distance from the section's top to the bottom of its
            // SectionArea.
            EXPECT_EQ(ruler->size(), QSize(width, area->mapTo(&e, QPoint(0, area->height())).y() - top)) << layout << " " << band;
        }
        // Band 25's ruler is shown only in the layout view, and band 12's only in the report view.
        EXPECT_EQ(e.rlrSection(25)->isHidden(), !layout);
        EXPECT_EQ(e.rlrSection(12)->isHidden(), layout);
    }
}

TEST(BandRulers, NoRulerSizeShowsNoBandRuler)
{
    Rulers f;
    frmReportEditor& e = *f.editor;
    // With a ruler size of 0, once the options are applied, no band ruler and no horizontal ruler
    // is shown.
    f.options.RulerSize = 0;
    e.ApplyEditorOptions();
    const auto anyShown = [&] {
        for (int band = 0; band < 26; ++band)
            if (!e.rlrSection(band)->isHidden())
                return true;
        return false;
    };
    EXPECT_FALSE(anyShown());
    EXPECT_TRUE(e.rlrReport()->isHidden());
    // With no ruler taking room, picForm moves up to the window's origin.
    EXPECT_EQ(e.picForm()->pos(), QPoint(0, 0));
    // Each of these calls places rulers or changes the view, and none of them may show a ruler.
    e.PlaceSectionRulers();
    qint32 value = 5;
    e.OnVerticalScroll(value);
    e.ToggleLayoutView();
    e.SetDrawingVisible(false, true);
    e.ToggleLayoutView();
    EXPECT_FALSE(anyShown()) << "never placed nor shown";
}

} // namespace
