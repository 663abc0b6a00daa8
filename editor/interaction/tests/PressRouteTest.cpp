// The way of a press: the window asks the controls under the pointer once,
// ends an open grid edit once, and hands the press to the active tool,
// which follows the toolbox's choice as it is announced.

#include "DesignerFixture.h"

#include "editor/design/DesignControlLayer.h"
#include "editor/design/TablControlTypes.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"

#include <gtest/gtest.h>

namespace {

using namespace TablControlTypes;
using Tool = interaction::GestureController::Tool;

struct Route : DesignerFixture {
    int label = add(12, ControlTypeLabel, 600, 300, 1500, 600);
    int other = add(12, ControlTypeLabel, 3000, 300, 1500, 600);
    QPoint middle(int index) { return on(index, 750, 300); }
    DesignControlLayer* layer() const { return DesignControlLayer::existing(control(label)->Container()); }
    interaction::GestureController& gestures() const { return editor->Tools().Gestures(); }
};

// One press on a control with the pointer: the controls under the pointer
// are asked once, an open grid edit ends once, the toolbox is not asked,
// and the control is selected.
TEST(PressRoute, APressOnAControlAsksOnceAndEndsTheGridEditOnce)
{
    Route f;
    ASSERT_TRUE(f.layer());
    ASSERT_EQ(f.gestures().ActiveTool(), Tool::Pointer);
    for (const int index : {f.label, f.other}) {
        SCOPED_TRACE(index);
        f.move(f.middle(index));
        const quint64 hitTests = f.layer()->hitTests();
        const int commits = f.host.commits;
        const int asks = f.host.toolboxAsks;
        f.press(f.middle(index));
        EXPECT_EQ(f.layer()->hitTests() - hitTests, 1u) << "one hit test";
        EXPECT_EQ(f.host.commits - commits, 1) << "one end of the grid edit";
        EXPECT_EQ(f.host.toolboxAsks - asks, 0) << "the toolbox is not asked";
        f.release(f.middle(index));
        EXPECT_EQ(f.selected(), QList<int>{index});
        EXPECT_EQ(f.host.commits - commits, 1) << "the release ends nothing";
    }
}

// A tool chosen in the toolbox is the active tool from the next press on:
// a press on a control then draws instead of selecting; back at the
// pointer, the next press selects again. The window never asks the
// toolbox.
TEST(PressRoute, AToolChosenInTheToolboxIsTheActiveToolOfTheNextPress)
{
    Route f;
    const int asks = f.host.toolboxAsks;
    f.host.insertControlType = 6;
    EXPECT_EQ(f.gestures().ActiveTool(), Tool::Insert);
    EXPECT_EQ(f.gestures().ActiveToolboxIndex(), 6);
    f.move(f.middle(f.label));
    f.press(f.middle(f.label));
    EXPECT_TRUE(f.editor->picResizeRect()->isVisible()) << "the press draws";
    EXPECT_TRUE(f.selected().isEmpty()) << "the press selects nothing";
    f.release(f.middle(f.label));
    EXPECT_EQ(f.host.insertControlType, 0) << "the toolbox is back at the pointer";
    EXPECT_EQ(f.gestures().ActiveTool(), Tool::Pointer);

    f.host.insertControlType = 1;
    f.host.insertControlType = 0;
    EXPECT_EQ(f.gestures().ActiveTool(), Tool::Pointer);
    f.click(f.middle(f.other));
    EXPECT_FALSE(f.editor->picResizeRect()->isVisible());
    EXPECT_EQ(f.selected(), QList<int>{f.other});
    EXPECT_EQ(f.host.toolboxAsks, asks) << "the toolbox is followed, never asked";
}

} // namespace
