/*
 * Pointer moves over stacked design controls build hit lists, and the tests check which control
 * wins among them. They also check what the SelectionTool's operations select: the selected
 * controls, the reference control (LastSelectedControl), the selected band and the current view.
 * HighLighted is mirrored into the engine, reference and other selected controls get different
 * mark point colours, and the tests check which main-window calls follow. Each test builds its own
 * DesignerFixture, adds controls by band and twip geometry, and drives the tool through pointer
 * moves or direct calls.
 */
#include "DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControlTypes.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/SelectionTool.h"
#include "common/engine/EngineTypes.h"

#include <gtest/gtest.h>

namespace {

// The control type the tests use for their transparent controls, beside engine::ControlTypeLabel
// for opaque ones.
constexpr int Rectangle = 101;
// Back styles passed to add. A case's Opaque entry also makes the control a label.
constexpr int Opaque = 1;
constexpr int Transparent = 0;

// --- Hit-test lists, through the design controls' own hit tests ---------------

struct Stacked {
    int backStyle;
    int left, top;
};

// recorded and winner are positions in controls, mapped to the indices add returns, because those
// indices are what the lists hold.
struct HitCase {
    const char* name;
    QList<Stacked> controls; // back to front
    QPoint point;            // band 12 twips
    QList<int> recorded;     // positions in `controls`, in recorded order
    int winner;              // position in `controls`, -1 for none
};

TEST(HitList, OverlappingControlsUnderThePointer)
{
    // Both controls are 3000 by 900: the back one covers x 600..3600 and y 150..1050, and the
    // front one x 900..3900 and y 300..1200. The point (1800, 700) lies in both, so both are
    // recorded, front first. An opaque control wins over a transparent one in front of it, two
    // opaque ones give the first recorded, and all transparent ones give the last recorded.
    const HitCase cases[] = {
        {"transparent upper over opaque lower: the lower", {{Opaque, 600, 150}, {Transparent, 900, 300}}, {1800, 700}, {1, 0}, 0},
        {"two hits: the first recorded", {{Opaque, 600, 150}, {Opaque, 900, 300}}, {1800, 700}, {1, 0}, 1},
        {"all transparent: the last recorded", {{Transparent, 600, 150}, {Transparent, 900, 300}}, {1800, 700}, {1, 0}, 0},
        {"the same point under two controls records both", {{Opaque, 600, 150}, {Opaque, 600, 150}}, {1800, 700}, {1, 0}, 1},
        {"nothing under the pointer", {{Opaque, 600, 150}}, {6000, 1200}, {}, -1},
    };
    for (const HitCase& c : cases) {
        DesignerFixture f;
        QList<int> indices;
        for (const Stacked& s : c.controls)
            indices << f.add(12, s.backStyle == Opaque ? engine::ControlTypeLabel : Rectangle, s.left, s.top, 3000, 900, s.backStyle);
        f.move(f.at(12, c.point.x(), c.point.y()));
        QList<qint16> expected;
        for (int position : c.recorded)
            expected << qint16(indices[position]);
        // With nothing under the pointer the hit list holds a single 0, and the hit control is 0.
        if (expected.isEmpty())
            expected << 0;
        EXPECT_EQ(f.editor->Tools().Selection().GetHitList(), expected) << c.name;
        EXPECT_EQ(f.editor->Tools().Selection().GetHitControl(), c.winner < 0 ? 0 : indices[c.winner]) << c.name;
        // The gesture controller reports the same winner as the selection tool.
        EXPECT_EQ(f.editor->Tools().Gestures().ControlUnderMouse(), c.winner < 0 ? 0 : indices[c.winner]) << c.name;
    }
}

TEST(HitList, RepeatsNewPositionsAndMovesWithoutHits)
{
    DesignerFixture f;
    const int lower = f.add(12, engine::ControlTypeLabel, 600, 150, 3000, 900, Opaque);
    const int upper = f.add(12, Rectangle, 900, 300, 3000, 900, Transparent);
    const int apart = f.add(12, engine::ControlTypeLabel, 6000, 150, 1000, 500, Opaque);
    // A point inside both lower and upper but outside apart.
    const QPoint p = f.at(12, 1800, 705);
    f.move(p);
    ASSERT_EQ(f.editor->Tools().Selection().GetHitList(), (QList<qint16>{qint16(upper), qint16(lower)}));

    // A repeat at the same pointer position keeps its place; its result changes.
    f.editor->Tools().Selection().AddHitResult(qint16(upper), TablControlTypes::HitEdge);
    EXPECT_EQ(f.editor->Tools().Selection().GetHitList(), (QList<qint16>{qint16(upper), qint16(lower)}));
    EXPECT_EQ(f.editor->Tools().Selection().GetHitControl(), upper);

    // Another control recorded at the same pointer position is added ...
    f.editor->Tools().Selection().AddHitResult(qint16(apart), TablControlTypes::HitControl);
    // apart is not under the pointer, yet it is added, because it is recorded at the same
    // position.
    EXPECT_EQ(f.editor->Tools().Selection().GetHitList().size(), 3);
    // ... and a pointer moved by one pixel starts new lists.
    f.move(p + QPoint(1, 0));
    // The move builds the lists again from the controls' own hit tests, so apart drops out and
    // lower wins again.
    EXPECT_EQ(f.editor->Tools().Selection().GetHitList(), (QList<qint16>{qint16(upper), qint16(lower)}));
    EXPECT_EQ(f.editor->Tools().Selection().GetHitControl(), lower);

    // A move on which no control reports empties them.
    f.move(f.at(12, 4500, 1300));
    EXPECT_EQ(f.editor->Tools().Selection().GetHitList(), QList<qint16>{0});
    EXPECT_EQ(f.editor->Tools().Selection().GetHitControl(), 0);
}

// A move over a stack of many controls records each of them once, each
// found in the lists at once: looking through all recorded so far for each
// made a move over thousands of stacked controls take a visible while.
TEST(HitList, AMoveOverAStackRecordsEachControlAtOnce)
{
    DesignerFixture f;
    // 200 labels with the same geometry, so every one of them is under the pointer.
    constexpr int stacked = 200;
    for (int i = 0; i < stacked; ++i)
        f.add(12, engine::ControlTypeLabel, 600, 150, 3000, 900, Opaque);
    const interaction::SelectionTool& selection = f.editor->Tools().Selection();
    // The second point is a new position, so the move builds the lists from scratch a second time.
    for (const QPoint p : {f.at(12, 1800, 705), f.at(12, 1815, 705)}) {
        const quint64 before = selection.HitEntriesLookedAt();
        f.move(p);
        EXPECT_EQ(selection.GetHitList().size(), stacked);
        // HitEntriesLookedAt counts the list entries examined. At most two for each control means
        // a move costs in proportion to the stack, not to its square.
        EXPECT_LE(selection.HitEntriesLookedAt() - before, quint64(2 * stacked)) << "a look or two for each control";
    }
}

// --- Selection -------------------------------------------------------------------------

bool highlighted(const DesignerFixture& f, int index)
{
    return f.engineControl(index)->GetProperty("HighLighted").toBool();
}

bool bandHighlighted(const DesignerFixture& f, int band)
{
    // Reads the band's HighLighted property with false as the default.
    return f.editor->Document().Report()->Sections()->Item(band)->GetProperty("HighLighted", false).toBool();
}

TEST(Selection, CallsAgainstFlagsReferenceMirrorAndMainWindow)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    interaction::SelectionTool& sel = e.Tools().Selection();
    const int a = f.add(12, engine::ControlTypeLabel, 600, 150, 1500, 400);
    const int b = f.add(12, engine::ControlTypeLabel, 3000, 600, 1500, 400);
    // page lies in band 25, shown only in the layout view, and header lies in band 0.
    const int page = f.add(25, engine::ControlTypeLabel, 600, 150, 1500, 400);
    const int header = f.add(0, engine::ControlTypeLabel, 4000, 150, 1500, 400);
    // calls lists the recorded main-window calls in order, among UpdateEditMenu, RefreshProperties
    // and SetPanelPages, with repeats removed.
    struct Case {
        const char* name;
        std::function<void()> call;
        bool layoutView;
        QList<int> selected;
        int reference;
        int band;
        QStringList calls; // in order, among the recorded ones
    };
    // For example, "all but one" selects every control of the report view except b, which leaves a
    // and header, with a as the reference. page is left out because band 25 is not in that view.
    const Case cases[] = {
        {"a control of the other view selects nothing", [&] { sel.SelectControls(false, page); }, false, {}, -1, -1,
         {"UpdateEditMenu"}},
        {"one control alone", [&] { sel.SelectControls(false, b); }, false, {b}, b, -1, {"SetPanelPages 2", "UpdateEditMenu"}},
        {"all but one", [&] { sel.SelectControls(true, b); }, false, {a, header}, a, -1, {"SetPanelPages 2", "UpdateEditMenu"}},
        {"band 25 in the report view switches the view", [&] { sel.SelectSectionBand(false, 25); }, true, {}, -1, 25,
         {"UpdateEditMenu"}},
        {"all in the layout view: only band 25's", [&] { sel.SelectControls(true, -1); }, true, {page}, page, 25,
         {"SetPanelPages 2", "UpdateEditMenu"}},
        {"a hidden band in the layout view switches back, selects none", [&] { sel.SelectSectionBand(false, 3); }, false, {}, -1, -1,
         {"UpdateEditMenu"}},
        {"rectangle with the point in a control", [&] { sel.SelectInRectangle(TablRect{0, 0, 9000, 8000}, 3500, int(f.control(b)->ControlTop()) + 100, true); },
         false, {a, b, header}, b, -1, {"SetPanelPages 2", "UpdateEditMenu"}},
        {"rectangle with the point in no control", [&] { sel.SelectControls(false, -1); f.host.calls.clear(); sel.SelectInRectangle(TablRect{0, 0, 9000, 8000}, 3500, 1, true); },
         false, {a, b, header}, b, -1, {"SetPanelPages 2", "UpdateEditMenu"}},
        {"rectangle that touches nothing", [&] { sel.SelectControls(false, -1); f.host.calls.clear(); sel.SelectInRectangle(TablRect{8000, 0, 8500, 50}, 8100, 10, true); },
         false, {}, -1, -1, {"UpdateEditMenu"}},
    };
    // The cases share one fixture and run in order, so each starts from the view and selection the
    // one before left. The layout view entered by selecting band 25 holds for the next case until
    // band 3 switches back.
    for (const Case& c : cases) {
        // Only the calls made by this case are compared.
        f.host.calls.clear();
        c.call();
        EXPECT_EQ(e.IsLayoutView(), c.layoutView) << c.name;
        EXPECT_EQ(f.selected(), c.selected) << c.name;
        EXPECT_EQ(e.LastSelectedControl(), c.reference) << c.name;
        EXPECT_EQ(e.SelectedSection(), c.band) << c.name;
        for (int i : {a, b, page, header})
            EXPECT_EQ(highlighted(f, i), c.selected.contains(i)) << c.name << " control " << i;
        if (c.band >= 0) {
            // A selected band keeps its highlight only while none of its controls is selected.
            EXPECT_EQ(bandHighlighted(f, c.band), c.selected.isEmpty()) << c.name << ": a selected control takes the band's highlight";
        }
        QStringList recorded;
        for (const QString& call : f.host.calls)
            if (call == "UpdateEditMenu" || call == "RefreshProperties" || call.startsWith("SetPanelPages"))
                recorded << call;
        // removeDuplicates keeps the first of each call, so the order of first appearances is what
        // gets compared.
        recorded.removeDuplicates();
        EXPECT_EQ(recorded, c.calls) << c.name;
    }
}

TEST(Selection, ControlsAndBandsMirrorIntoTheEngine)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    const int a = f.add(12, engine::ControlTypeLabel, 600, 150, 1500, 400);
    e.Tools().Selection().SelectSectionBand(false, 12);
    EXPECT_TRUE(bandHighlighted(f, 12));
    e.Tools().Selection().SelectControls(false, a);
    EXPECT_TRUE(highlighted(f, a));
    // The highlight moves from the band to the selected control.
    EXPECT_FALSE(bandHighlighted(f, 12)) << "selecting a control takes the highlight off its band";
    EXPECT_TRUE(e.TablSectionCtrl(12)->Selected()) << "though the band stays selected in the design view";
    e.Tools().Selection().SelectControls(false, -1);
    // Selecting with -1 and false clears the selection, and with it the control's highlight.
    EXPECT_FALSE(highlighted(f, a));
}

TEST(Selection, ReferenceHandlesAreFilledInTheOptionColour)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    const int a = f.add(12, engine::ControlTypeLabel, 600, 150, 1500, 400);
    const int b = f.add(12, engine::ControlTypeLabel, 3000, 150, 1500, 400);
    const int c = f.add(12, engine::ControlTypeLabel, 6000, 150, 1500, 400);
    // c gets its own mark point colour before the selection, to show that an unselected control
    // keeps it.
    f.control(c)->setMarkPointBack(7);
    // Selecting all but c leaves a and b. a becomes the reference and is filled with the option
    // colour, while b only gets a border in that colour.
    e.Tools().Selection().SelectControls(true, c);
    EXPECT_EQ(e.LastSelectedControl(), a);
    EXPECT_EQ(f.control(a)->MarkPointBack(), f.options.ControlSelectionColor);
    EXPECT_EQ(f.control(a)->MarkPointBorder(), 0);
    EXPECT_EQ(f.control(b)->MarkPointBack(), 0);
    EXPECT_EQ(f.control(b)->MarkPointBorder(), f.options.ControlSelectionColor);
    EXPECT_EQ(f.control(c)->MarkPointBack(), 7) << "unselected controls keep their colours";
}

TEST(Selection, ByNameBandAndShowAndTheFormClick)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    const int a = f.add(12, engine::ControlTypeLabel, 600, 150, 1500, 400);
    const int page = f.add(25, engine::ControlTypeLabel, 600, 150, 1500, 400);
    e.Tools().Selection().SelectControls(false, a);
    // The lookup by the upper-cased tag finds page, switches to the layout view that shows band
    // 25, and makes page the reference.
    e.Tools().Selection().SelectControlByName(f.control(page)->Tag().toUpper());
    EXPECT_TRUE(e.IsLayoutView());
    EXPECT_EQ(f.selected(), QList<int>{page});
    EXPECT_EQ(e.LastSelectedControl(), page);
    // The switch back to the report view keeps band 12 as the selected section.
    e.Tools().Selection().SelectSectionAndShow(12);
    EXPECT_FALSE(e.IsLayoutView());
    EXPECT_EQ(e.SelectedSection(), 12) << "the view switch does not take the band back";
    e.Tools().Selection().SelectControls(false, a);
    // FormClick clears the selected controls and the selected section, and takes the mark off the
    // horizontal ruler.
    e.Tools().Selection().FormClick();
    EXPECT_TRUE(f.selected().isEmpty());
    EXPECT_EQ(e.SelectedSection(), -1);
    EXPECT_FALSE(e.rlrReport()->Marked());
}

TEST(Selection, GroupsSelectTogetherAndGroupZeroSelectsNothing)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    const int a = f.add(12, engine::ControlTypeLabel, 600, 150, 1500, 400);
    const int b = f.add(0, engine::ControlTypeLabel, 600, 150, 1500, 400);
    const int c = f.add(12, engine::ControlTypeLabel, 3000, 150, 1500, 400);
    // a and b share group 4 although they lie in different bands, 12 and 0, while c gets no group.
    f.engineControl(a)->SetProperty("Group", 4);
    f.engineControl(b)->SetProperty("Group", 4);
    // Group 0 selects nothing.
    e.Tools().Selection().SelectControlGroup(0);
    EXPECT_TRUE(f.selected().isEmpty());
    e.Tools().Selection().SelectControls(false, a); // a was the reference once
    e.Tools().Selection().SelectControls(false, c);
    // Group 4 adds a and b to c's selection, and c stays the reference, although a was the
    // reference once before.
    e.Tools().Selection().SelectControlGroup(4);
    EXPECT_EQ(f.selected(), (QList<int>{a, b, c}));
    EXPECT_EQ(e.LastSelectedControl(), c);
    // The controls that joined show that they are not the reference.
    for (int i : {a, b}) {
        EXPECT_EQ(f.control(i)->MarkPointBack(), 0) << i;
        EXPECT_EQ(f.control(i)->MarkPointBorder(), f.options.ControlSelectionColor) << i;
    }
    EXPECT_EQ(f.control(c)->MarkPointBack(), f.options.ControlSelectionColor);
}

} // namespace
