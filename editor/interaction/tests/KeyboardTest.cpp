/*
 * Tests the designer's keyboard handling by sending key events to whichever widget inside the
 * editor holds focus, as the window system would. Arrow keys move the selected controls in steps
 * of 57 twips, or 15 with Alt, and Shift makes them size instead. While keys are held only the
 * design controls change; the release, or another event that ends the move, writes the changed
 * properties to the report as one undo step. Other cases cover Delete and Ctrl+C against the
 * host's shortcut filter, F5 and Ctrl+F5 in and out of the preview, typed characters passed to the
 * property grid, Page keys on the resizer, and keys ignored while the in-place text box is open.
 */
#include "DesignerFixture.h"

#include "common/controls/zcResize.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "editor/designer/DesignSurface.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/SelectionTool.h"
#include "common/engine/EngineTypes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWhatsThis>

#include <gtest/gtest.h>
#include <map>

namespace {

// A double-click's first press lies this far (ms of the test clock) after
// the last press, so that the two never make a double-click of their own.
constexpr int NoDoubleClickWithTheLastPress = 1000;


// Two labels in the detail band; keys go where the window system sends
// them: to the focus widget of the window.
struct Keys : DesignerFixture {
    // Both labels are added while the fixture is built, before the constructor body gives the
    // design surface focus.
    int a = add(12, engine::ControlTypeLabel, 600, 300, 1500, 600);
    int b = add(12, engine::ControlTypeLabel, 3000, 300, 1500, 600);
    Keys()
    {
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor);
        // Events queued by the activation are handled first; the focus then goes to the design
        // surface so the first key lands there.
        QCoreApplication::processEvents();
        editor->picForm()->setFocus();
    }
    QWidget* target() const
    {
        QWidget* focus = QApplication::focusWidget();
        // Falls back to the editor when focus is nowhere or in another window, so every key is
        // delivered inside the editor.
        return focus && (focus == editor || editor->isAncestorOf(focus)) ? focus : editor;
    }
    void down(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false)
    {
        // The repeat flag marks an auto-repeated press, as a held key sends it.
        QKeyEvent event(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(target(), &event);
    }
    void up(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target(), &event);
    }
    void tap(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        down(key, mods);
        up(key, mods);
    }
    void select(std::initializer_list<int> indices)
    {
        // Clearing first makes the listed controls the whole selection.
        editor->Tools().Selection().SelectControls(false, -1);
        for (int i : indices)
            control(i)->setSelected(true);
    }
    std::vector<int> place(int i) const
    {
        const TablControl* c = control(i);
        // Read from the design control, not the report, so the effect of a press shows before the
        // release writes it.
        return {int(c->ControlLeft()), int(c->RelativeTop()), int(c->ControlWidth()), int(c->ControlHeight())};
    }
    int engine(int i, const char* name) { return engineControl(i)->GetProperty(name).toInt(); }
    const std::vector<UndoRecord>& records()
    {
        // The undo records of the current group, where the last key move lands.
        return editor->Document().Undo().Records(editor->Document().Undo().CurrentGroup());
    }
};

TEST(Keyboard, ArrowStepsAndTheirGuardOverTheWholeSelection)
{
    // Plain steps are 57 twips. A step is refused for the whole selection when any control would
    // go left of 0, above the band's top or below width 0. It is also refused when b's right edge
    // would pass the report width, 9000 here: 7443 + 57 + 1500 = 9000 passes, and 7444 gives 9001,
    // which is refused.
    const struct {
        const char* name;
        int left, top, width; // of control b; a stays at 600, 300, 1500 x 600
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<int> expectedB; // left, top, width, height after one press
    } cases[] = {
        {"a control at Left 50 stops Left for all", 50, 300, 1500, Qt::Key_Left, {}, {50, 300, 1500, 600}},
        {"exactly 0 is allowed", 57, 300, 1500, Qt::Key_Left, {}, {0, 300, 1500, 600}},
        {"right edge exactly at the report width", 7443, 300, 1500, Qt::Key_Right, {}, {7500, 300, 1500, 600}},
        {"one twip further is refused", 7444, 300, 1500, Qt::Key_Right, {}, {7444, 300, 1500, 600}},
        {"Down is never refused", 3000, 1200, 1500, Qt::Key_Down, {}, {3000, 1257, 1500, 600}},
        {"Up above the band is refused", 3000, 56, 1500, Qt::Key_Up, {}, {3000, 56, 1500, 600}},
        {"Shift+Left to width 0", 3000, 300, 57, Qt::Key_Left, Qt::ShiftModifier, {3000, 300, 0, 600}},
        {"one twip narrower is refused", 3000, 300, 56, Qt::Key_Left, Qt::ShiftModifier, {3000, 300, 56, 600}},
        {"Ctrl changes nothing", 3000, 300, 1500, Qt::Key_Left, Qt::ControlModifier, {2943, 300, 1500, 600}},
        {"Alt moves one pixel", 3000, 300, 1500, Qt::Key_Right, Qt::AltModifier, {3015, 300, 1500, 600}},
        {"Shift+Alt sizes by one pixel", 3000, 300, 1500, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier,
         {3000, 300, 1500, 615}},
    };
    for (const auto& c : cases) {
        Keys f;
        // Replaces b with a control of the case's geometry; the label built with the fixture stays
        // but is not selected.
        f.b = f.add(12, engine::ControlTypeLabel, c.left, c.top, c.width, 600);
        f.select({f.a, f.b});
        const std::vector<int> a = f.place(f.a);
        f.down(c.key, c.mods);
        EXPECT_EQ(f.place(f.b), c.expectedB) << c.name;
        // A refused step leaves b as it was, and a must then not move either.
        const bool moved = f.place(f.b) != std::vector<int>{c.left, c.top, c.width, 600};
        EXPECT_EQ(f.place(f.a) != a, moved) << c.name << ": the selection moves as one";
        // Before the release the report still holds the old Left.
        EXPECT_EQ(f.engine(f.b, "Left"), c.left) << c.name << ": presses write nothing to the report";
        // The release writes the stepped values to the report.
        f.up(c.key, c.mods);
        EXPECT_EQ(f.engine(f.b, "Left"), c.expectedB[0]) << c.name;
        EXPECT_EQ(f.engine(f.b, "Width"), c.expectedB[2]) << c.name;
    }
}

TEST(Keyboard, TheReleaseWritesOneRecordPerChangedPropertyWithTheFirstOldValue)
{
    Keys f;
    f.select({f.a});
    // One press and two repeats make three steps: 600 + 3 * 57 = 771.
    f.down(Qt::Key_Right);
    f.down(Qt::Key_Right, {}, true);
    f.down(Qt::Key_Right, {}, true);
    f.up(Qt::Key_Right);
    EXPECT_EQ(f.engine(f.a, "Left"), 771);
    // Only Left changed, so there is one record, and its old value is the Left before the first
    // press, not before the last.
    ASSERT_EQ(f.records().size(), 1u);
    EXPECT_EQ(f.records()[0].PropertyName, "Left");
    EXPECT_EQ(f.records()[0].OldValue.toInt(), 600);
    EXPECT_EQ(f.records()[0].NewValue.toInt(), 771);
    EXPECT_FALSE(f.control(f.a)->HideContent());
    f.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(f.engine(f.a, "Left"), 600) << "one undo step";
}

TEST(Keyboard, KeyMovesAreWrittenWhateverEndsThem)
{
    const struct {
        const char* name;
        // Each case ends a held arrow key another way. Two steps give 600 + 2 * 57 = 714, which
        // must be in the report afterwards with nothing left pending.
        std::function<void(Keys&)> end;
    } cases[] = {
        {"Shift pressed and released while the arrow is held",
         [](Keys& f) {
             f.down(Qt::Key_Shift, Qt::ShiftModifier);
             f.up(Qt::Key_Shift);
         }},
        {"a letter pressed and released", [](Keys& f) { f.tap(Qt::Key_Q); }},
        {"the focus leaves the window",
         [](Keys&) {
             // A separate top-level window takes activation and focus, so the editor loses both;
             // it is destroyed when the lambda returns.
             QLineEdit elsewhere;
             elsewhere.show();
             elsewhere.activateWindow();
             (void)QTest::qWaitForWindowActive(&elsewhere);
             elsewhere.setFocus();
             QApplication::processEvents();
         }},
        {"a mouse press", [](Keys& f) { f.click(f.at(12, 6000, 1200)); }},
    };
    for (const auto& c : cases) {
        Keys f;
        f.select({f.a});
        f.down(Qt::Key_Right);
        f.down(Qt::Key_Right, {}, true);
        c.end(f);
        EXPECT_EQ(f.engine(f.a, "Left"), 714) << c.name;
        // Whichever event ended the move must also clear the pending state.
        EXPECT_FALSE(f.editor->Tools().Keyboard().KeyMovesPending()) << c.name;
        f.editor->Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(f.engine(f.a, "Left"), 600) << c.name << ": undoable";
    }
}

TEST(Keyboard, NothingSelectedStillOpensAGroupAndAsksNoRefresh)
{
    Keys f;
    f.editor->Tools().Selection().SelectControls(false, -1);
    f.host.calls.clear();
    // The tap still runs with nothing selected; no control moves.
    f.tap(Qt::Key_Left);
    EXPECT_EQ(f.place(f.a), (std::vector<int>{600, 300, 1500, 600}));
    // Nothing moved: the grid has nothing new to show, and what moves the
    // document tells the model itself.
    EXPECT_FALSE(f.host.calls.contains("RefreshProperties"));
}

TEST(Keyboard, ARefusedStepWritesNothing)
{
    // Left 30 lies within the design control's handle margin, where the
    // surface shows it at 0: a refused step leaves the report's 30.
    Keys f;
    const int near = f.add(12, engine::ControlTypeLabel, 30, 300, 1500, 600);
    f.select({near});
    // 30 - 57 = -27 would pass 0, so the step is refused and the undo group stays empty.
    f.tap(Qt::Key_Left);
    EXPECT_EQ(f.engine(near, "Left"), 30);
    EXPECT_TRUE(f.records().empty());
}

// Delete deletes at once in the design view; in the preview, like Ctrl+C
// everywhere, it waits for the shortcut filter: a menu command that ran
// for the key leaves it alone, else the key is consumed.
TEST(Keyboard, DeleteAndClipboardKeysAndTheShortcutFilter)
{
    // Every combination of view and whether the host runs a menu command for the key.
    for (bool preview : {false, true})
        for (bool commandRuns : {false, true}) {
            Keys f;
            f.host.commandRuns = commandRuns;
            if (preview)
                f.editor->SetPreviewVisible(true);
            f.host.calls.clear();
            f.tap(Qt::Key_Delete);
            // Delete reaches DeleteSelection in the design view; in the preview it does so only
            // when no command took the key.
            EXPECT_EQ(f.host.count("DeleteSelection"), !preview || !commandRuns ? 1 : 0) << preview << commandRuns;
            f.down(Qt::Key_C, Qt::ControlModifier);
            // 67 is Qt::Key_C; the controller keeps it as the last key down only when the host ran
            // a command for it.
            EXPECT_EQ(f.editor->Tools().Keyboard().LastKeyDown(), commandRuns ? 67 : 0) << preview << commandRuns;
            f.up(Qt::Key_C, Qt::ControlModifier);
            f.editor->SetPreviewVisible(false);
        }
}

// Outside the preview, F5 sets no busy state and Ctrl+F5 toggles the layout view. In the preview,
// Ctrl+F5 and Ctrl+Tab do nothing, and F5 refreshes the preview between SetBusy 1 and SetBusy 0.
TEST(Keyboard, ReleasedFunctionKeysInAndOutOfThePreview)
{
    {
        Keys f;
        f.host.calls.clear();
        f.tap(Qt::Key_F5);
        EXPECT_FALSE(f.host.calls.contains("SetBusy 1")) << "F5 outside the preview";
        f.tap(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_FALSE(f.host.calls.contains("RefreshProperties")) << "the grid follows the selection Ctrl+Tab makes";
        f.tap(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(f.editor->IsLayoutView()) << "Ctrl+F5 switches the view";
        f.tap(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_FALSE(f.editor->IsLayoutView());
    }
    {
        Keys f;
        f.editor->SetPreviewVisible(true);
        f.host.calls.clear();
        f.tap(Qt::Key_Tab, Qt::ControlModifier);
        f.tap(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_FALSE(f.editor->IsLayoutView()) << "Ctrl+F5 in the preview";
        EXPECT_FALSE(f.host.calls.contains("RefreshProperties")) << "Ctrl+Tab in the preview";
        f.tap(Qt::Key_F5);
        EXPECT_EQ(f.host.calls.filter("SetBusy"), (QStringList{"SetBusy 1", "SetBusy 0"})) << "F5 refreshes the preview";
        f.editor->SetPreviewVisible(false);
    }
}

TEST(Keyboard, TypedCharactersReachTheGrid)
{
    Keys f;
    f.host.gridTakesKeys = true;
    // QTest sends the key with its text, a lower-case a, which reaches the grid as character code
    // 97.
    QTest::keyClick(f.target(), Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(f.host.calls.contains("GridKeyPress 97"));
}

TEST(Keyboard, PageKeysMoveTheResizerByItsLargeChange)
{
    Keys f;
    zcResize* frame = f.editor->Resizer();
    frame->SetMaxVert(1000);
    frame->SetLargeChangeVert(40);
    frame->SetValueVert(100);
    // One PageDown adds the large change: 100 + 40 = 140.
    f.tap(Qt::Key_PageDown);
    EXPECT_EQ(frame->ValueVert(), 140);
    // Two PageUps take 2 * 40 away again: 140 - 80 = 60.
    f.tap(Qt::Key_PageUp);
    f.tap(Qt::Key_PageUp);
    EXPECT_EQ(frame->ValueVert(), 60);
}

TEST(Keyboard, WithTheInPlaceTextBoxShownOnlyShiftF1Acts)
{
    Keys f;
    // The pointer is moved onto the label before the double-click that opens its in-place text
    // box.
    f.move(f.on(f.a, 700, 310));
    f.move(f.on(f.a, 700, 300));
    QTest::mouseDClick(f.editor->windowHandle(), Qt::LeftButton, {}, f.on(f.a, 700, 300), NoDoubleClickWithTheLastPress);
    ASSERT_TRUE(f.editor->Tools().InPlace().txtInput()->isVisible());
    // b joins the selection so Delete and Left would have something to act on if they got through.
    f.control(f.b)->setSelected(true);
    f.host.calls.clear();
    f.tap(Qt::Key_Delete);
    f.tap(Qt::Key_Left);
    EXPECT_EQ(f.host.count("DeleteSelection"), 0);
    EXPECT_EQ(f.place(f.b), (std::vector<int>{3000, 300, 1500, 600}));
    EXPECT_TRUE(f.editor->Tools().InPlace().txtInput()->isVisible());
    // Shift+F1 still gets through and enters What's This mode, which is left at once so later
    // tests start outside it.
    f.down(Qt::Key_F1, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
    f.up(Qt::Key_F1, Qt::ShiftModifier);
}

} // namespace

// An arrow key moves a control on its axis, Shift with it sizes it on that
// axis: the release writes only that property, whatever the control draws,
// and its band grows only when the control's bottom passes the band's.
TEST(Keyboard, AnArrowWritesOnlyWhatItChanges)
{
    constexpr int Line = 102;
    // Band 12 is 1500 high in each case. A label with Top 900 and Height 600 ends on the band's
    // bottom, so one more step down (957 + 600, or 900 + 657) grows the band to 1557. A page
    // break's Right changes nothing, and Shift+Right held for three presses widens it to 200 + 3 *
    // 57 = 371.
    const struct {
        const char* name;
        int type;
        int left, top, width, height;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int presses;
        const char* changed; // nullptr: the key changes nothing
        int value;
        int bandHeight;
    } cases[] = {
        {"page break, Down", engine::ControlTypePageBreak, 0, 300, 200, 50, Qt::Key_Down, {}, 1, "Top", 357, 1500},
        {"page break, Right", engine::ControlTypePageBreak, 0, 300, 200, 50, Qt::Key_Right, {}, 1, nullptr, 0, 1500},
        {"page break, Shift+Down", engine::ControlTypePageBreak, 0, 300, 200, 50, Qt::Key_Down, Qt::ShiftModifier, 1,
         "Height", 107, 1500},
        {"page break, Shift+Right held", engine::ControlTypePageBreak, 0, 300, 200, 50, Qt::Key_Right,
         Qt::ShiftModifier, 3, "Width", 371, 1500},
        {"label, Down", engine::ControlTypeLabel, 600, 300, 1500, 600, Qt::Key_Down, {}, 1, "Top", 357, 1500},
        {"label, Right", engine::ControlTypeLabel, 600, 300, 1500, 600, Qt::Key_Right, {}, 1, "Left", 657, 1500},
        {"label, Shift+Down", engine::ControlTypeLabel, 600, 300, 1500, 600, Qt::Key_Down, Qt::ShiftModifier, 1,
         "Height", 657, 1500},
        {"label, Shift+Right", engine::ControlTypeLabel, 600, 300, 1500, 600, Qt::Key_Right, Qt::ShiftModifier, 1,
         "Width", 1557, 1500},
        {"label at the band's bottom, Down", engine::ControlTypeLabel, 600, 900, 1500, 600, Qt::Key_Down, {}, 1, "Top",
         957, 1557},
        {"label at the band's bottom, Shift+Down", engine::ControlTypeLabel, 600, 900, 1500, 600, Qt::Key_Down,
         Qt::ShiftModifier, 1, "Height", 657, 1557},
        {"line, Down", Line, 3000, 300, 1500, 0, Qt::Key_Down, {}, 1, "Top", 357, 1500},
        {"line, Right", Line, 3000, 300, 1500, 0, Qt::Key_Right, {}, 1, "Left", 3057, 1500},
        {"line, Shift+Down", Line, 3000, 300, 1500, 0, Qt::Key_Down, Qt::ShiftModifier, 1, "Height", 57, 1500},
        {"line, Shift+Right", Line, 3000, 300, 1500, 0, Qt::Key_Right, Qt::ShiftModifier, 1, "Width", 1557, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keys f;
        const int i = f.add(12, c.type, c.left, c.top, c.width, c.height);
        f.select({i});
        // A new undo group, so records() holds only what this key writes.
        f.editor->InitNewUndoGroup();
        for (int press = 0; press < c.presses; ++press)
            f.down(c.key, c.mods, press > 0);
        f.up(c.key, c.mods);
        // All four properties keep their starting value except the one the case names.
        std::map<QString, int> expected{{"Left", c.left}, {"Top", c.top}, {"Width", c.width}, {"Height", c.height}};
        if (c.changed)
            expected[QLatin1String(c.changed)] = c.value;
        for (const auto& [name, value] : expected)
            EXPECT_EQ(f.engine(i, name.toLatin1().constData()), value) << name.toStdString();
        // Records without a control name are skipped. Each record naming a control must be of the
        // changed property, and with nothing changed there must be none.
        for (const UndoRecord& record : f.records())
            if (!record.ControlName.isEmpty())
                EXPECT_EQ(record.PropertyName, QLatin1String(c.changed ? c.changed : "")) << "record of "
                                                                                         << record.PropertyName.toStdString();
        // The report's band height: 1500 unless the control's bottom passed it.
        EXPECT_EQ(f.editor->Document().Report()->Sections()->Item(12)->GetProperty("Height").toInt(), c.bandHeight);
    }
}
