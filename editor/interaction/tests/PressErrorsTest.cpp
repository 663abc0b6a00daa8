// A press in which steps fail shows at most one error box, and the press
// goes on; the free-area press and the steps inside the selection
// operations report nothing.

#include "DesignerFixture.h"

#include "editor/design/TablControlTypes.h"

#include "editor/design/SectionControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/SelectionTool.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace TablControlTypes;

// Two labels of the same size in band 12, side by side: a spans x 600..2100 and b spans x
// 3000..4500, so a point can be on one without touching the other. middle gives the point 750
// twips right of and 300 twips below a control's origin, the centre of a 1500 by 600 label.
struct Press : DesignerFixture {
    int a = add(12, ControlTypeLabel, 600, 300, 1500, 600);
    int b = add(12, ControlTypeLabel, 3000, 300, 1500, 600);
    QPoint middle(int index) { return on(index, 750, 300); }
    int boxes() const { return int(dialogs.callsOf(QStringLiteral("ShowMessage")).size()); }
};

TEST(PressErrors, AtMostOneBoxPerPressAndThePressGoesOn)
{
    // failing names host members that are made to fail before the gesture runs, boxes is the
    // number of message boxes the gesture may show, and check holds the case's own expectations
    // about the state afterwards.
    struct Case {
        const char* name;
        QStringList failing;
        std::function<void(Press&)> gesture;
        int boxes;
        std::function<void(Press&)> check;
    };
    const Case cases[] = {
        {"a right press whose commit and menu fail",
         {"FinishPropertyEdit", "PopupEditMenu"},
         [](Press& f) {
             f.move(f.middle(f.a));
             f.press(f.middle(f.a), Qt::NoModifier, Qt::RightButton);
             f.release(f.middle(f.a), Qt::NoModifier, Qt::RightButton);
         },
         1,
         [](Press& f) {
             // The menu is still asked for once although the commit before it failed, and a right
             // press selects nothing.
             EXPECT_EQ(f.host.count("PopupEditMenu"), 1);
             EXPECT_TRUE(f.selected().isEmpty());
         }},
        {"a press on a control whose commit fails", {"FinishPropertyEdit"},
         [](Press& f) { f.click(f.middle(f.a)); }, 1,
         [](Press& f) { EXPECT_EQ(f.selected(), QList<int>{f.a}); }},
        {"a press on a control whose commit and toolbox fail", {"FinishPropertyEdit", "InsertControlType"},
         [](Press& f) { f.click(f.middle(f.a)); }, 1,
         [](Press& f) {
             EXPECT_EQ(f.selected(), QList<int>{f.a});
             EXPECT_EQ(f.editor->LastSelectedControl(), f.a);
             EXPECT_EQ(f.editor->SelectedSection(), 12);
         }},
        {"a press on the empty band whose commit and toolbox fail", {"FinishPropertyEdit", "InsertControlType"},
         [](Press& f) {
             // b is selected first, so the check can see that a press on the empty band empties
             // the selection.
             f.editor->Tools().Selection().SelectControls(false, f.b);
             f.move(f.at(12, 6000, 1000));
             f.press(f.at(12, 6000, 1000));
             // This is checked in the middle of the gesture, because the release ends the rubber
             // band.
             EXPECT_TRUE(f.editor->Tools().Gestures().RubberBandActive()) << "a rubber band starts";
             f.release(f.at(12, 6000, 1000));
         },
         1,
         [](Press& f) {
             EXPECT_TRUE(f.selected().isEmpty());
             EXPECT_EQ(f.editor->SelectedSection(), 12);
         }},
        {"a Shift press on a control whose commit and toolbox fail", {"FinishPropertyEdit", "InsertControlType"},
         [](Press& f) {
             // With b already selected, Shift adds a, and a becomes the reference control.
             f.editor->Tools().Selection().SelectControls(false, f.b);
             f.click(f.middle(f.a), Qt::ShiftModifier);
         },
         1,
         [](Press& f) {
             EXPECT_EQ(f.selected(), (QList<int>{f.a, f.b}));
             EXPECT_EQ(f.editor->LastSelectedControl(), f.a);
         }},
        {"two presses, each with a failure", {"FinishPropertyEdit"},
         [](Press& f) {
             // Each click is its own press, so each failure gets its own box, which makes 2 in
             // all.
             f.click(f.middle(f.a));
             f.click(f.middle(f.b));
         },
         2, [](Press& f) { EXPECT_EQ(f.selected(), QList<int>{f.b}); }},
        {"a press in which nothing fails", {}, [](Press& f) { f.click(f.middle(f.a)); }, 0,
         [](Press& f) { EXPECT_EQ(f.selected(), QList<int>{f.a}); }},
        {"failures inside the selection operations are not shown", {"GetPanelPages"},
         [](Press& f) { f.click(f.middle(f.a)); }, 0,
         [](Press& f) { EXPECT_EQ(f.selected(), QList<int>{f.a}); }},
        {"a press on the free area reports nothing", {"FinishPropertyEdit", "RefreshProperties"},
         [](Press& f) {
             // a is selected first, so the check shows that the press on the free area of band 24
             // still empties the selection while its failing steps report nothing.
             f.editor->Tools().Selection().SelectControls(false, f.a);
             f.click(f.at(24, 6000, 2500));
         },
         0, [](Press& f) { EXPECT_TRUE(f.selected().isEmpty()); }},
    };
    // Each case gets a new fixture, so selections, recorded calls and box counts never carry over
    // from one case to the next.
    for (const Case& c : cases) {
        Press f;
        for (const QString& member : c.failing)
            f.host.failing.insert(member);
        c.gesture(f);
        // The box count is checked before the case's check, and both messages name the case.
        EXPECT_EQ(f.boxes(), c.boxes) << c.name;
        {
            SCOPED_TRACE(c.name);
            c.check(f);
        }
        // Whatever failed, every case must leave the left button released in the gesture
        // controller.
        EXPECT_FALSE(f.editor->Tools().Gestures().LeftButtonDown()) << c.name;
        // Cleared while the fixture still lives, so no member fails during the rest of its life,
        // its teardown included.
        f.host.failing.clear();
    }
}

} // namespace

// A step of a move with the button down that fails shows no box but is
// logged, under the move; the drag goes on with the next move.
TEST(PressErrors, AFailingMoveIsLoggedWithoutABoxAndTheDragGoesOn)
{
    Press f;
    QStringList logged;
    // setErrorSink returns the sink it replaces, and that sink is put back before the checks. Each
    // report is logged as "number source: description".
    const vb::ErrorSink previous = vb::setErrorSink([&logged](int number, const QString& description, const QString& source) {
        logged << QStringLiteral("%1 %2: %3").arg(number).arg(source, description);
    });
    // A rectangle drawn with the toolbox: each move shows the drawn size.
    f.host.insertControlType = 6;
    const int before = f.editor->TablCtlUBound();
    f.move(f.at(12, 5000, 200));
    f.press(f.at(12, 5000, 200));
    // The rest of the test needs a drawing in progress, so it stops here if the press did not
    // start one.
    ASSERT_TRUE(f.editor->picResizeRect()->isVisible());
    // Only the first move with the button down fails.
    f.host.failing = {QStringLiteral("SetPositionReadout")};
    f.move(f.at(12, 5500, 500));
    f.host.failing.clear();
    f.move(f.at(12, 7000, 1200));
    // The width is read before the release, which ends the drawing.
    const int drawnWidth = f.editor->picResizeRect()->width();
    f.release(f.at(12, 7000, 1200));
    vb::setErrorSink(previous);
    EXPECT_EQ(logged, QStringList{QStringLiteral("5 ReportEditor.MouseMove: SetPositionReadout failed")});
    EXPECT_EQ(f.boxes(), 0);
    // The press is at x 5000 and the last move at x 7000, which gives 2000 twips. Stopping at the
    // failing move at x 5500 would give only 500, so 1900 still leaves room for rounding into
    // pixels.
    EXPECT_GE(drawnWidth, vb::twipsToPixels(1900)) << "the rectangle followed the moves after the failing one";
    EXPECT_EQ(f.editor->TablCtlUBound(), before + 1) << "the drag still draws its control";
}
