// The side panel's geometry, its splitter and inner edge, the tabs built
// from the language texts and the page rules with what they save.

#include "common/utility/UtilityRegistry.h"
#include "common/vb/Units.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/sidepanel/PanelGeometry.h"
#include "editor/sidepanel/SidePanel.h"

#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// One screen pixel, in twips.
constexpr int Px = vb::TwipsPerPixel;

// Builds the input for a 4400 by 9000 twip panel. Bit 1 of layout shows the top pane and bit 2 the
// bottom one, so layout 3 shows both and layout 2 hides the top. The split and all band heights
// are in twips.
PanelGeometry::Input panelOf(int layout, int split = 3000)
{
    PanelGeometry::Input in;
    in.Width = 4400;
    in.Height = 9000;
    in.TopVisible = layout & 1;
    in.BottomVisible = layout & 2;
    in.PanelSplit = split;
    in.TabHeightProps = 300;
    in.TabHeightObjects = 300;
    in.GridCaptionLeft = 300;
    in.LabObjectsHeight = 195;
    in.ToolbarHeight = 330;
    return in;
}

TEST(PanelGeometryTest, PanesForEachLayout)
{
    struct Case {
        int layout;
        QRect top, bottom;
        bool handle;
    };
    // The panes start 60 twips in from the left, and the expected width leaves 120 twips of the
    // panel outside them.
    const int w = 4400 - 120;
    const Case cases[] = {
        // One pane reaches down to 3 pixels above the panel's bottom.
        {1, QRect(60, 45, w, 9000 - 45 - 3 * Px), QRect(60, 45, w, 9000 - 45 - 3 * Px), false},
        {2, QRect(60, 45, w, 9000 - 45 - 3 * Px), QRect(60, 45, w, 9000 - 45 - 3 * Px), false},
        // Both: the split, 8 pixels of gap, the rest.
        {3, QRect(60, 45, w, 3000), QRect(60, 45 + 3000 + 8 * Px, w, 9000 - (45 + 3000 + 8 * Px) - 3 * Px), true},
    };
    for (const Case& c : cases) {
        const PanelGeometry::Result r = PanelGeometry::Compute(panelOf(c.layout));
        // For a one-pane layout both rectangles in the table are the same, but only the visible
        // pane's rectangle is compared. The hidden pane's result is not checked.
        if (c.layout & 1) {
            EXPECT_EQ(r.picTop, c.top) << c.layout;
        }
        if (c.layout & 2) {
            EXPECT_EQ(r.picBottom, c.bottom) << c.layout;
        }
        // The splitter handle shows only when both panes do: it is false for layouts 1 and 2 and
        // true for 3.
        EXPECT_EQ(r.fraImagesVisible, c.handle) << c.layout;
    }
    // Layout 3 with the default split of 3000 is the basis for the detailed rectangles below.
    const PanelGeometry::Result both = PanelGeometry::Compute(panelOf(3));
    // The handle starts a pixel above the properties pane's bottom, at the
    // middle of the panel; the edge lines lie at the right and bottom.
    EXPECT_EQ(both.fraImages, QRect(2200, 45 + 3000 - Px, 315, 120));
    // The bottom edge line stops one pixel short of the right edge, where the vertical line runs
    // the full height.
    EXPECT_EQ(both.linPropsHorz, QLine(0, 9000 - Px, 4400 - Px, 9000 - Px));
    EXPECT_EQ(both.linPropsVert, QLine(4400 - Px, 0, 4400 - Px, 9000));
    // The structure tree and the field list fill the tab page; the lists
    // with a toolbar start below it and end with the field list.
    const QRect client = PanelGeometry::TabClient(w, both.picBottom.height(), 300);
    // The structure frame overhangs the tab client by 4 pixels on the left and 2 on top. Its added
    // width and height also reach 2 pixels past the right and bottom.
    EXPECT_EQ(both.stcControls, QRect(client.left() - 4 * Px, client.top() - 2 * Px, client.width() + 6 * Px, client.height() + 4 * Px));
    // The object tree starts one toolbar height (330 twips) below the field list's top and ends at
    // the same bottom.
    EXPECT_EQ(both.tvwObjectList.top(), both.lvwFieldList.top() + 330);
    EXPECT_EQ(both.tvwObjectList.bottom(), both.lvwFieldList.bottom());
    EXPECT_EQ(both.lvwGroups, both.tvwObjectList);
    EXPECT_EQ(both.tlbGroups, both.tlbObjects);
    // The properties shape starts a pixel below the 195-twip label and is one pixel narrower than
    // the 300-twip grid caption. It is as tall as the bottom pane.
    EXPECT_EQ(both.shpProps, QRect(0, 195 + Px, 300 - Px, both.picBottom.height()));
}

// While the splitter is being dragged, the dragged height of 4200 replaces the stored split of
// 3000. The result then reports 4200 as its split.
TEST(PanelGeometryTest, DraggedSplitLeadsWhileDragging)
{
    PanelGeometry::Input in = panelOf(3);
    in.SplitterDragging = true;
    in.DraggedTopHeight = 4200;
    const PanelGeometry::Result r = PanelGeometry::Compute(in);
    EXPECT_EQ(r.PanelSplit, 4200);
    EXPECT_EQ(r.picTop.height(), 4200);
    // The bottom pane follows the dragged top: 45 + 4200 plus the 8-pixel gap.
    EXPECT_EQ(r.picBottom.top(), 45 + 4200 + 8 * Px);
}

// The fixture is a 300 by 600 pixel panel showing both panes, with the split set in twips before
// the layout.
class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(300, 600);
        panel.SetPanelSplit(3000);
        panel.SetPanelLayout(3);
        panel.show();
        // The layout is refreshed after show() so the child panes have their final geometry before
        // a test reads them.
        panel.RefreshPanelLayout();
    }
    SidePanel panel;
};

TEST_F(Panel, SplitterDragMovesBothPanesAndKeepsTheSplit)
{
    QWidget* handle = panel.fraImages();
    ASSERT_TRUE(handle->isVisible());
    const int before = panel.picTop()->height();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(panel.SplitterDragging());
    // The move is built by hand so that it carries the held left button. It goes 40 pixels below
    // the press point.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 42), handle->mapToGlobal(QPointF(2, 42)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 42));
    EXPECT_FALSE(panel.SplitterDragging());
    EXPECT_EQ(panel.picTop()->height(), before + 40);
    // The widget moves in pixels while the stored split is in twips. A 40-pixel drag therefore
    // becomes (before + 40) * Px.
    EXPECT_EQ(panel.PanelSplit(), (before + 40) * Px);
    EXPECT_EQ(panel.picBottom()->y(), panel.picTop()->y() + panel.picTop()->height() + 8);

    // One pane and both again: the dragged split comes back.
    panel.SetPanelLayout(1);
    panel.RefreshPanelLayout();
    // With only the top pane, it grows past the split. The split itself must survive, as the next
    // check shows.
    EXPECT_GT(panel.picTop()->height(), before + 40);
    panel.SetPanelLayout(3);
    panel.RefreshPanelLayout();
    EXPECT_EQ(panel.picTop()->height(), before + 40);
}

TEST_F(Panel, InnerEdgeZoneFollowsTheSide)
{
    const int left = panel.picTop()->x();
    const int right = left + panel.picTop()->width();
    // With align 3 the inner edge zone lies right of the panes; with align 4 it lies left of them.
    panel.SetPanelAlign(3);
    EXPECT_TRUE(panel.InInnerEdge(right + 1));
    EXPECT_FALSE(panel.InInnerEdge(left - 1));
    panel.SetPanelAlign(4);
    EXPECT_TRUE(panel.InInnerEdge(left - 1));
    EXPECT_FALSE(panel.InInnerEdge(right + 1));

    // Dragging the edge asks for a new width with every move.
    QList<int> widths;
    QObject::connect(&panel, &SidePanel::EdgeDragged, [&](int w) { widths << w; });
    // The press at x = 1 lands in the left edge zone set up by align 4.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(1, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(11, 100), panel.mapToGlobal(QPointF(11, 100)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(11, 100));
    // Moving the left edge 10 pixels right asks for a width of 290. Exactly one width is expected,
    // from the single move; the release adds none.
    EXPECT_EQ(widths, QList<int>{300 - 10});
}

TEST(PanelTabs, BuiltFromTheTextsAndRenamedInPlace)
{
    SidePanel panel;
    const auto keys = [](QTabBar* strip) {
        QStringList list;
        for (int i = 0; i < strip->count(); ++i)
            list << strip->tabData(i).toString() + "=" + strip->tabText(i);
        return list;
    };
    // Before any texts are loaded, the properties strip holds one default tab.
    EXPECT_EQ(keys(panel.tbsProps()), QStringList{"X=Eigenschaften"});
    pugi::xml_document first;
    first.load_string(R"(<resources>
  <item name="idPropWindow" number="1" text="Programm" tooltip="P"/>
  <item name="idPropWindow" number="2" text="Eigenschaften" tooltip="E"/>
  <item name="idPropWindow" number="9" text="Beides" tooltip="B"/>
  <item name="idPropWindow" number="64" text="Nichts"/>
  <item name="idOther" number="4" text="Fremd"/>
</resources>)");
    // Items 1 and 2 become properties tabs and item 9 an objects tab, each keyed T plus its
    // number. Item 64 and the item with another name produce no tab.
    panel.LoadPanelTabs(first);
    EXPECT_EQ(keys(panel.tbsProps()), (QStringList{"T1=Programm", "T2=Eigenschaften"}));
    EXPECT_EQ(keys(panel.tbsObjects()), QStringList{"T9=Beides"});
    pugi::xml_document second;
    second.load_string(R"(<resources>
  <item name="idPropWindow" number="2" text="Properties" tooltip="Of the selection"/>
  <item name="idPropWindow" number="1" text="Program" tooltip="Settings"/>
  <item name="idPropWindow" number="8" text="Objects" tooltip="Library"/>
</resources>)");
    panel.LoadPanelTabs(second);
    // The second document lists 2 before 1, yet the tabs keep their order. Existing tabs are
    // renamed rather than rebuilt.
    EXPECT_EQ(keys(panel.tbsProps()), (QStringList{"T1=Program", "T2=Properties"}));
    EXPECT_EQ(panel.tbsProps()->tabToolTip(0), "Settings");
    // T9, which is absent from the second document, is dropped, and T8 takes its place on the
    // objects strip.
    EXPECT_EQ(keys(panel.tbsObjects()), QStringList{"T8=Objects"});
    // Without items nothing changes.
    pugi::xml_document none;
    panel.LoadPanelTabs(none);
    EXPECT_EQ(keys(panel.tbsObjects()), QStringList{"T8=Objects"});
}

TEST(PanelPageRules, MergeApplyAndSave)
{
    // The test reads and writes the saved pages under the product's OpenAuto key, as the value
    // Properties. A reading of -1 means nothing was written.
    const QString key = foundation::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto");
    const auto saved = [&] {
        return UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Properties"), -1);
    };
    const auto unsave = [&] {
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Properties"), qint32(-1));
    };
    bool reportActive = false;
    SidePanel panel;
    panel.SetReportWindowActive([&] { return reportActive; });
    int applied = 0;
    panel.SetMainWindowHooks([&](bool) { ++applied; }, [] {});
    struct Case {
        const char* what;
        bool report;
        int bits;
        bool add, force;
        int pages;  // after the call
        int saved;  // -1: nothing written
        bool apply; // the panel was shown again
    };
    const Case cases[] = {
        {"first start", false, 9, true, false, 9, 9, true},
        {"T2 without a report forces page 1", false, 2, true, false, 9, -1, true},
        {"T16 with 9", false, 16, true, false, 17, 17, true},
        {"removing 16 from 17", false, 16, false, false, 9, 9, true},
        {"unchanged bits", false, 9, true, false, 9, -1, false},
        {"selection page with a report", true, 2, true, false, 10, 10, true},
        {"the same again", true, 2, true, false, 10, -1, false},
        {"forced", true, 2, true, true, 10, 10, true},
    };
    for (const Case& c : cases) {
        // Each case first writes -1, so a later -1 means that call saved nothing.
        unsave();
        reportActive = c.report;
        applied = 0;
        bool add = c.add, force = c.force, replace = false;
        // Worked case: with a report active, adding bit 2 to 9 gives 10, not 11. Bit 1 leaves as
        // bit 2 joins. Without a report, the same call keeps 9 and saves nothing but still
        // reapplies.
        panel.SetPanelPages(c.bits, add, force, replace);
        EXPECT_EQ(panel.GetPanelPages(), c.pages) << c.what;
        EXPECT_EQ(saved(), c.saved) << c.what;
        // When the bits are unchanged, neither a save nor a reapply happens. Passing force saves
        // and reapplies anyway.
        EXPECT_EQ(applied > 0, c.apply) << c.what;
    }
}

TEST(PanelPageRules, GuardIsReleasedAfterAFailure)
{
    SidePanel panel;
    int shown = 0;
    bool fail = true;
    panel.SetMainWindowHooks(
        [&](bool) {
            ++shown;
            if (fail)
                throw std::runtime_error("no panel");
        },
        [] {});
    // The first reapply throws from the show hook.
    EXPECT_THROW(panel.ApplyPanelPages(), std::runtime_error);
    fail = false;
    panel.ApplyPanelPages();
    // The second call still reaches the hook, so the exception left no guard set that would block
    // it.
    EXPECT_EQ(shown, 2);
}

} // namespace
