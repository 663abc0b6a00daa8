/*
 * Tests that the arrange tools space the selected controls evenly and give or take a group number,
 * with each command written to the report as one undo step. The fixture adds three labels and
 * selects by index. Results are read back from the engine controls' Left, Top and Group
 * properties, and from the records of the current undo group.
 */
#include "DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "common/engine/EngineTypes.h"

#include <gtest/gtest.h>

namespace {


// Three labels in band 12: Left 0, 1000 and 3000, Top 100, 500 and 900, each 500 wide and 300
// high. The members initialise in order, so a, b and c are the indices in the order they were
// added.
struct Spacing : DesignerFixture {
    int a = add(12, engine::ControlTypeLabel, 0, 100, 500, 300);
    int b = add(12, engine::ControlTypeLabel, 1000, 500, 500, 300);
    int c = add(12, engine::ControlTypeLabel, 3000, 900, 500, 300);
    int left(int index) { return engineControl(index)->GetProperty("Left").toInt(); }
    int top(int index) { return engineControl(index)->GetProperty("Top").toInt(); }
    void select(std::initializer_list<int> indices)
    {
        // Clearing first means only the listed indices end up selected.
        editor->Tools().Selection().SelectControls(false, -1);
        for (int i : indices)
            control(i)->setSelected(true);
    }
    // The property writes of the latest command, so a test can count them.
    const std::vector<UndoRecord>& records()
    {
        return editor->Document().Undo().Records(editor->Document().Undo().CurrentGroup());
    }
};

TEST(Spacing, EqualGapsInOneUndoGroup)
{
    Spacing f;
    f.select({f.a, f.b, f.c});
    // Worked: a ends at 500 and c starts at 3000, leaving 2500. Take away b's width of 500 and
    // 2000 is left for two gaps of 1000, so b moves to 1500.
    f.editor->Tools().Arrange().SetSpacing(true, 1);
    EXPECT_EQ(f.left(f.b), 1500);
    EXPECT_EQ(f.control(f.b)->ControlLeft(), 1500) << "the design control follows";
    EXPECT_EQ(f.left(f.a), 0);
    EXPECT_EQ(f.left(f.c), 3000);
    ASSERT_EQ(f.records().size(), 1u) << "the first is never written, the last keeps its place";
    EXPECT_EQ(f.records()[0].PropertyName, "Left");
    // Vertical type 2 keeps a's top and is expected to step the tops by 457.
    f.editor->Tools().Arrange().SetSpacing(false, 2);
    EXPECT_EQ(f.top(f.a), 100);
    EXPECT_EQ(f.top(f.b), 557);
    EXPECT_EQ(f.top(f.c), 1014);
    // The first undo takes back only the vertical step; the second takes back the horizontal one.
    f.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ((std::vector<int>{f.top(f.a), f.top(f.b), f.top(f.c)}), (std::vector<int>{100, 500, 900}))
        << "one undo restores all";
    f.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(f.left(f.b), 1000);
}

TEST(Spacing, NoneOrOneSelectedChangesNothing)
{
    // Both counts select fewer than two controls, so nothing can be spaced.
    for (int count : {0, 1}) {
        Spacing f;
        if (count == 1)
            f.select({f.b});
        // A command that changes nothing must not open a new undo group.
        const qint16 group = f.editor->Document().Undo().CurrentGroup();
        for (int type = 1; type <= 4; ++type) {
            f.editor->Tools().Arrange().SetSpacing(true, type);
            f.editor->Tools().Arrange().SetSpacing(false, type);
        }
        EXPECT_EQ((std::vector<int>{f.left(f.a), f.left(f.b), f.left(f.c)}), (std::vector<int>{0, 1000, 3000})) << count;
        EXPECT_EQ((std::vector<int>{f.top(f.a), f.top(f.b), f.top(f.c)}), (std::vector<int>{100, 500, 900})) << count;
        EXPECT_EQ(f.editor->Document().Undo().CurrentGroup(), group) << count;
    }
}

TEST(Spacing, GroupAndUngroupThroughNewGroup)
{
    Spacing f;
    // With c already in group 4, the selection is expected to get 5.
    f.engineControl(f.c)->SetProperty("Group", 4);
    f.select({f.a, f.b});
    f.editor->Tools().Arrange().SetControlGroup(false);
    EXPECT_EQ(f.engineControl(f.a)->GetProperty("Group").toInt(), 5) << "one new number for the selection";
    EXPECT_EQ(f.engineControl(f.b)->GetProperty("Group").toInt(), 5);
    // The group is kept in the file: one undo step takes it back, and gives it again.
    ASSERT_TRUE(f.editor->Document().CanUndo());
    f.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(f.engineControl(f.a)->GetProperty("Group").toInt(), 0);
    EXPECT_EQ(f.engineControl(f.b)->GetProperty("Group").toInt(), 0);
    EXPECT_EQ(f.engineControl(f.c)->GetProperty("Group").toInt(), 4);
    f.editor->Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(f.engineControl(f.a)->GetProperty("Group").toInt(), 5);
    EXPECT_EQ(f.engineControl(f.b)->GetProperty("Group").toInt(), 5);
    f.editor->Tools().Selection().SelectControls(false, -1);
    f.editor->Tools().Selection().SelectControlGroup(5);
    EXPECT_EQ(f.selected(), (QList<int>{f.a, f.b}));
    f.select({f.b});
    // Only the selected b leaves its group; a keeps 5.
    f.editor->Tools().Arrange().SetControlGroup(true);
    EXPECT_EQ(f.engineControl(f.b)->GetProperty("Group").toInt(), 0);
    EXPECT_EQ(f.engineControl(f.a)->GetProperty("Group").toInt(), 5);
    f.editor->Tools().Selection().SelectControls(false, -1);
    f.editor->Tools().Selection().SelectControlGroup(0);
    EXPECT_TRUE(f.selected().isEmpty()) << "group 0 selects nothing, though ungrouped controls carry 0";
}

} // namespace
