/*
 * Tests the designer's vertical scrolling, hit testing and window layout. Scroll positions are
 * kept in millimetres snapped down to multiples of five, and picReport is moved to minus that many
 * millimetres in twips, so a value of 20 puts its top at -1134. The resizer's bar, the mouse
 * wheel, ScrollToTop and EnsureVisible are each checked to land on this snapped value. Further
 * tests check which band or control a point hits, how a DesignSurface paints system and RGB
 * colours, the form's minimum size, the layout view toggle and the window caption.
 */
#include "DesignerTestSupport.h"

#include "common/controls/zcResize.h"
#include "common/engine/Report.h"
#include "common/vb/Colors.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/document/ScrollMath.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/shell/Application.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using namespace document;

// Rounds toward minus infinity to a multiple of five: 12 gives 10, -1 gives -5 and -17.6 gives
// -20.
TEST(Scrolling, ResizerValuesSnapDownToFiveMillimetres)
{
    const struct {
        double in;
        qint32 out;
    } cases[] = {{12, 10}, {9, 5}, {0, 0}, {5, 5}, {-1, -5}, {-17.6, -20}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapScrollValue(c.in), c.out) << c.in;
}

// A wParam of 120 steps up by ten and -120 steps down by ten, clamped to 0 and max. A result of -1
// means no move, as for a zero wParam or an upward step already at 0, while a downward step at max
// still returns max.
TEST(Scrolling, WheelSteps)
{
    const struct {
        qint64 wParam;
        qint32 value, max, target;
    } cases[] = {
        {120, 5, 100, 0}, {120, 0, 100, -1}, {120, 30, 100, 20},
        {-120, 95, 100, 100}, {-120, 10, 100, 20}, {-120, 100, 100, 100}, {0, 50, 100, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WheelTarget(c.wParam, c.value, c.max), c.target) << c.wParam << " " << c.value;
}

TEST(Scrolling, ScrollToTopSnapsAndSetsTheFrame)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    qint32 top = 300;
    // A positive top is clamped to 0 and written back through the reference.
    e.ScrollToTop(top);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(e.picReport()->Top(), 0);
    // -1000 twips is about -17.6 mm, which snaps down to -20 mm; 20 mm is 1134 twips, and the bar
    // shows 20.
    top = -1000;
    e.ScrollToTop(top);
    EXPECT_EQ(top, -1134);
    EXPECT_EQ(e.picReport()->Top(), -1134);
    EXPECT_EQ(e.Resizer()->ValueVert(), 20);
}

TEST(Scrolling, ResizerEventsAndTheWheelMoveTheInnerSurface)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    ASSERT_GT(e.Resizer()->MaxVert(), 30);
    // setValue(12) snaps to 10 and moves the surface with it, as a drag on the bar does.
    e.Resizer()->VerticalBar()->setValue(12); // the user drags the bar
    EXPECT_EQ(e.Resizer()->ValueVert(), 10);
    EXPECT_EQ(e.picReport()->Top(), -ScrollMmToTwips(10));
    // From 10 the upward step reaches 0; a second step at 0 leaves the value there.
    e.MouseWheel(120);
    EXPECT_EQ(e.Resizer()->ValueVert(), 0);
    e.MouseWheel(120);
    EXPECT_EQ(e.Resizer()->ValueVert(), 0);
    const qint32 max = e.Resizer()->MaxVert();
    qint32 v = max - 5;
    // Five below max, a downward step of ten clamps to max.
    e.OnVerticalScroll(v);
    e.MouseWheel(-120);
    EXPECT_EQ(e.Resizer()->ValueVert(), max);
    // With the preview shown, the wheel leaves the design surface in place and sets the report's
    // PreviewMessage instead.
    e.SetPreviewVisible(true);
    const double before = e.picReport()->Top();
    e.MouseWheel(120);
    EXPECT_EQ(e.picReport()->Top(), before);
    EXPECT_EQ(e.Document().Report()->GetProperty("PreviewMessage").toInt(), 522);
    e.SetPreviewVisible(false);
}

TEST(Scrolling, EnsureVisibleBringsABandBelowTheRuler)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    // The expected values below rest on a ruler of 227 twips.
    ASSERT_EQ(TheApplication().Options().RulerSize, 227);
    e.resize(800, 300);
    e.RelayoutEditor();
    SectionControl* band = e.TablSectionCtrl(24);
    band->SetTop(5010); // whole pixels: 334 * 15
    qint32 zero = 0;
    e.ScrollToTop(zero);
    // The band top less the ruler, 4783 twips or 84.4 mm, snaps to 85 mm, and 85 mm is 4819 twips.
    e.EnsureVisible(band);
    // 5010 - 227 = 4783 twips = 84.4 mm -> 85 mm
    EXPECT_EQ(e.Resizer()->ValueVert(), 85);
    EXPECT_EQ(e.picReport()->Top(), -4819);
    e.EnsureVisible(band); // partly visible now: nothing moves
    EXPECT_EQ(e.Resizer()->ValueVert(), 85);
}

TEST(HitTests, SectionAtPositionEdges)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    const SectionControl* header = e.TablSectionCtrl(0);
    const SectionControl* footer = e.TablSectionCtrl(24);
    EXPECT_EQ(e.SectionAtPosition(qint32(header->Top())), 0);                    // caption bar
    EXPECT_EQ(e.SectionAtPosition(qint32(header->ExternalTopOfSection())), 0);  // area's top
    EXPECT_EQ(e.SectionAtPosition(qint32(footer->Bottom())), 24);
    EXPECT_EQ(e.SectionAtPosition(qint32(footer->Bottom()) + 5000), 24);       // below all bands
    // A position above the first band hits nothing and gives -1.
    EXPECT_EQ(e.SectionAtPosition(-10), -1);
}

TEST(HitTests, ControlAtPointIncludesEdgesAndNeverTheTemplate)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    const TablControl* c = e.TablCtl(1);
    ASSERT_NE(c, nullptr);
    const qint32 right = qint32(c->ControlLeft() + c->ControlWidth());
    const qint32 bottom = qint32(c->ControlTop() + c->ControlHeight());
    // The right and bottom edges still count as inside, and -1 as the section lets any band match.
    EXPECT_EQ(e.ControlAtPoint(right, bottom, -1), c->Tag());
    EXPECT_EQ(e.ControlAtPoint(qint32(c->ControlLeft()), qint32(c->ControlTop()), c->SectionType()), c->Tag());
    // Naming another band excludes the control and gives an empty tag.
    EXPECT_EQ(e.ControlAtPoint(right, bottom, c->SectionType() == 0 ? 1 : 0), QString());
    TablControl* tmpl = e.TablCtl(0);
    // TablCtl(0), stretched over the whole surface, must still never be returned.
    tmpl->Move(0, 0, 100000, 100000);
    EXPECT_NE(e.ControlAtPoint(29000, 29000, -1), tmpl->Tag());
}

// A surface filled with a system colour fills with the role of the
// application's palette it stands for and keeps the palette it inherits:
// the scroll bars on it draw with the application's palette, which the
// style caches under one key for every window, where a palette of the
// surface's own gave them new keys in each window. An RGB colour still
// fills through a palette of the surface's own, and a system colour after
// it gives that palette up.
TEST(Layout, ASurfaceFillsWithItsColourAndKeepsSystemColoursInTheApplicationsPalette)
{
    DesignSurface surface(QStringLiteral("picForm"));
    surface.resize(60, 40);
    auto* bar = new QScrollBar(Qt::Horizontal, &surface);
    bar->setGeometry(0, 30, 60, 10);
    // The order RGB, system, RGB, system, system covers both switches and a system colour
    // following another.
    const qint32 colours[] = {0x0000FF, qint32(vb::vbApplicationWorkspace), 0x00FF00, qint32(vb::vbButtonFace),
                              qint32(vb::vbApplicationWorkspace)};
    for (const qint32 colour : colours) {
        SCOPED_TRACE(colour);
        surface.SetBackColor(colour);
        // Pixel (30, 10) lies above the scroll bar, so it samples the surface's own fill.
        EXPECT_EQ(surface.grab().toImage().pixel(30, 10), vb::oleToColor(colour).rgb());
        const bool system = vb::isSystemColor(colour);
        EXPECT_EQ(surface.testAttribute(Qt::WA_SetPalette), !system);
        // Equal cache keys mean that the bar draws with the application's palette.
        EXPECT_EQ(bar->palette().cacheKey() == QApplication::palette(bar).cacheKey(), system);
    }
}

TEST(Layout, TheFormNeverGetsSmallerThan480TwipsAndTheSurfaceNeverShrinks)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    e.resize(1000, 2000);
    e.RelayoutEditor();
    const double tall = e.picReport()->Height();
    EXPECT_GE(tall, 2 * e.picForm()->Height());
    // A 10 by 10 request ends at 32 pixels each way, which is 480 twips at 15 twips a pixel, and
    // picReport keeps the height it had while the window was tall.
    e.resize(10, 10);
    e.RelayoutEditor();
    EXPECT_EQ(e.width(), 32);
    EXPECT_EQ(e.height(), 32);
    EXPECT_EQ(e.picReport()->Height(), tall);
}

TEST(Layout, ToggleTwiceReturnsToTheReportViewWithNothingSelected)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    frmReportEditor& e = *f.editor;
    // A control is selected before toggling, so the second toggle can be seen to clear it.
    e.Tools().Selection().SelectControls(false, 1);
    e.ToggleLayoutView();
    EXPECT_TRUE(e.IsLayoutView());
    // In layout view, band 25 is the selected section.
    EXPECT_EQ(e.SelectedSection(), 25);
    EXPECT_TRUE(e.picPageForm()->isVisibleTo(&e));
    e.ToggleLayoutView();
    EXPECT_FALSE(e.IsLayoutView());
    EXPECT_EQ(e.SelectedSection(), -1);
    EXPECT_EQ(e.SelCount(), 0);
}

TEST(Layout, ACaptionFromTheFileNameElseTheDescription)
{
    EditorFixture f;
    ASSERT_NE(f.openSample(), nullptr);
    EXPECT_EQ(f.editor->windowTitle(), "sample");
    // A new report on the same host has no file name to take the caption from, so the caption
    // comes from Description.
    frmReportEditor fresh(&f.host);
    fresh.NewReport();
    fresh.Document().Report()->SetProperty("Description", "Invoices");
    fresh.UpdateCaption();
    EXPECT_EQ(fresh.windowTitle(), "Invoices");
    fresh.CloseReport(false);
}

} // namespace
