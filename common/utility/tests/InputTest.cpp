/*
 * Tests the key tracker, which notes which keys are held from the key events sent to widgets, by
 * virtual key number, and converts those numbers to and from Qt keys. It also tests HandleEditKey,
 * which applies common Ctrl editing keys to line, plain and rich edits and to editable combo
 * boxes. Each test installs the tracker and clears its state first.
 */
#include "common/utility/UtilityInput.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace UtilityGlobal;

namespace {

void sendKey(QWidget* target, QEvent::Type type, int qtKey, bool autoRepeat = false)
{
    // No modifiers and no text are set; autoRepeat marks the events sent while a key is held.
    QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

class KeyTracking : public ::testing::Test {
protected:
    QLineEdit target;
    void SetUp() override
    {
        InstallKeyTracker();
        // The reset clears keys still held from earlier tests, since the checks assume nothing is
        // down at the start.
        ResetKeyTracker();
    }
};

} // namespace

TEST_F(KeyTracking, FollowsPressAndRelease)
{
    struct Case {
        int qtKey;
        int vk;
    };
    // Each pair is checked both ways: the tracker's state, and the mapping from Qt key to virtual
    // key number and back.
    const Case cases[] = {{Qt::Key_Tab, 9},      {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
                          {Qt::Key_Escape, 27},  {Qt::Key_F1, 112},   {Qt::Key_A, 65},       {Qt::Key_Z, 90},
                          {Qt::Key_0, 48},       {Qt::Key_Delete, 46}};
    for (const Case& c : cases) {
        EXPECT_FALSE(IsKeyDown(c.vk)) << c.vk;
        sendKey(&target, QEvent::KeyPress, c.qtKey);
        EXPECT_TRUE(IsKeyDown(c.vk)) << c.vk;
        sendKey(&target, QEvent::KeyRelease, c.qtKey);
        EXPECT_FALSE(IsKeyDown(c.vk)) << c.vk;
        EXPECT_EQ(qtKeyFromVirtualKey(c.vk), c.qtKey);
        EXPECT_EQ(virtualKeyFromQt(c.qtKey), c.vk);
    }
}

TEST_F(KeyTracking, AutoRepeatDoesNotReleaseAndDeactivationForgets)
{
    sendKey(&target, QEvent::KeyPress, Qt::Key_Escape);
    // A release marked as auto-repeat belongs to a key that is still held, so Escape stays down.
    sendKey(&target, QEvent::KeyRelease, Qt::Key_Escape, true); // repeat release while held
    EXPECT_TRUE(IsKeyDown(27));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // Deactivation clears every key, since their releases would go to another application.
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(IsKeyDown(27)) << "a key released in another application must not stick";
}

TEST_F(KeyTracking, CtrlAndAltTogether)
{
    sendKey(&target, QEvent::KeyPress, Qt::Key_Control);
    sendKey(&target, QEvent::KeyPress, Qt::Key_Alt);
    EXPECT_TRUE(IsKeyDown(17) && IsKeyDown(18));
    sendKey(&target, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_FALSE(IsKeyDown(17));
    EXPECT_TRUE(IsKeyDown(18));
    // Alt is still held here, so the state is cleared before the test ends.
    ResetKeyTracker();
}

// A modifier whose release went to a window a modal dialog blocked: the
// next mouse button or key event, or another window turned to, tells it is up.
TEST_F(KeyTracking, AModifierWhoseReleaseWentElsewhereDoesNotStick)
{
    const auto pressShift = [&] {
        sendKey(&target, QEvent::KeyPress, Qt::Key_Shift);
        ASSERT_TRUE(IsKeyDown(16));
    };
    pressShift();
    // A mouse press whose modifiers lack Shift clears a Shift the tracker still thinks is held.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &click);
    EXPECT_FALSE(IsKeyDown(16)) << "a click without Shift";

    pressShift();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&target, &tab);
    EXPECT_FALSE(IsKeyDown(16)) << "a key typed without Shift";
    // Backtab carries ShiftModifier, which marks Shift as held again.
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(&target, &backtab);
    EXPECT_TRUE(IsKeyDown(16)) << "a key typed with Shift";

    pressShift();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&target, &activate);
    // On window activation the tracker asks the window system instead of trusting its own state.
    EXPECT_EQ(IsKeyDown(16), bool(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
        << "another window: the window system answers";
    ResetKeyTracker();
}

TEST(HandleEditKey, CommonEditingKeys)
{
    QLineEdit line("hello brave world");
    int key = vkA;
    // A handled key is set to 0 so the caller does not handle it again. Ctrl+A selects the whole
    // text.
    EXPECT_TRUE(HandleEditKey(key, CtrlMask, &line));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(line.selectedText(), "hello brave world");

    line.setCursorPosition(int(line.text().size()));
    key = vkBack;
    // Ctrl+Backspace at the end removes the word before the cursor: "hello brave world" becomes
    // "hello brave ".
    EXPECT_TRUE(HandleEditKey(key, CtrlMask, &line));
    EXPECT_EQ(line.text(), "hello brave ");

    QPlainTextEdit plain("one two");
    QTextCursor cursor = plain.textCursor();
    cursor.setPosition(0);
    plain.setTextCursor(cursor);
    key = vkDelete;
    // Ctrl+Delete at position 0 removes the word after the cursor together with its space, leaving
    // "two".
    EXPECT_TRUE(HandleEditKey(key, CtrlMask, &plain));
    EXPECT_EQ(plain.toPlainText(), "two");

    QTextEdit readOnly("keep");
    readOnly.setReadOnly(true);
    key = vkDelete;
    // A read-only edit is left untouched: the call returns false and the key keeps its value.
    EXPECT_FALSE(HandleEditKey(key, CtrlMask, &readOnly));
    EXPECT_EQ(readOnly.toPlainText(), "keep");
    EXPECT_EQ(key, int(vkDelete));

    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("abc");
    key = vkA;
    // An editable combo box is handled through its line edit.
    EXPECT_TRUE(HandleEditKey(key, CtrlMask, &combo));
    EXPECT_EQ(combo.lineEdit()->selectedText(), "abc");

    key = vkEscape; // not an editing key: left to the caller
    // Escape is not an editing key and a null widget has nothing to act on, so both return false.
    EXPECT_FALSE(HandleEditKey(key, 0, &line));
    EXPECT_EQ(key, int(vkEscape));
    EXPECT_FALSE(HandleEditKey(key, CtrlMask, nullptr));
}
