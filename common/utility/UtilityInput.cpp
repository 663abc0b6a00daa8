/*
 * Tracks which keys are held through an event filter on the whole application, since Qt cannot
 * poll the keyboard, and applies the common editing shortcuts to text editors. tracker() creates
 * the filter lazily and keeps it in one static pointer. IsKeyDown, InstallKeyTracker and
 * ResetKeyTracker reach its known map through that pointer, and the filter fills the map from key,
 * mouse and activation events. virtualKeyFromQt and qtKeyFromVirtualKey translate between the
 * callers' codes and Qt keys for both the tracker and the reset. HandleEditKey picks the editor by
 * widget type and hands it to one template that performs the shortcut.
 */
#include "common/utility/UtilityInput.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHash>
#include <QTextCursor>
#include <QTextEdit>

namespace UtilityGlobal {
namespace {

// Follows key presses and releases of the whole application.
class KeyTracker : public QObject {
public:
    using QObject::QObject;
    // Keys whose state an event told (true = down). A key not in here is
    // unknown: a modifier is then asked of the window system.
    QHash<int, bool> known;

protected:
    // The filter only observes: it returns the base result, so every event still reaches its
    // target. A ShortcutOverride counts as a press because a key taken by a shortcut may never
    // arrive as a KeyPress.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            track(static_cast<QKeyEvent*>(event), true);
            break;
        case QEvent::KeyRelease:
            track(static_cast<QKeyEvent*>(event), false);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            followModifiers(static_cast<QInputEvent*>(event)->modifiers());
            break;
        case QEvent::ApplicationDeactivate:
        case QEvent::WindowActivate:
            // Releases happen elsewhere now: in another program, or in a
            // window that a modal dialog blocked, whose key events the
            // application never sees.
            known.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void track(const QKeyEvent* key, bool pressed)
    {
        // Qt sends auto-repeat as release/press pairs while the key stays down, and counting that
        // release would mark a held key as up. Keys without a virtual code (vk 0) are not tracked.
        if (key->isAutoRepeat())
            return;
        const int vk = virtualKeyFromQt(key->key());
        if (vk == 0)
            return;
        // Another key's event tells which modifiers are held, also when the
        // release of one went elsewhere.
        if (vk != vkShift && vk != vkControl && vk != vkMenu)
            followModifiers(key->modifiers());
        known.insert(vk, pressed);
    }
    void followModifiers(Qt::KeyboardModifiers modifiers)
    {
        known.insert(vkShift, modifiers.testFlag(Qt::ShiftModifier));
        known.insert(vkControl, modifiers.testFlag(Qt::ControlModifier));
        known.insert(vkMenu, modifiers.testFlag(Qt::AltModifier));
    }
};

// Returns nullptr until a QApplication exists, so earlier calls do nothing or fall back. The
// tracker is a child of qApp and is deleted with it.
KeyTracker* tracker()
{
    static KeyTracker* instance = nullptr;
    if (!instance && qApp) {
        instance = new KeyTracker(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

Qt::KeyboardModifier modifierOf(int virtualKey)
{
    switch (virtualKey) {
    case vkShift: return Qt::ShiftModifier;
    case vkControl: return Qt::ControlModifier;
    case vkMenu: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}

} // namespace

// Letters, digits and F1-F12 map by offset. For example, Qt::Key_C is Key_A + 2 and becomes vkA +
// 2 = 67. Backtab folds into vkTab and Enter into vkReturn, so those two do not come back
// unchanged from qtKeyFromVirtualKey.
int virtualKeyFromQt(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return vk0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return vkA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vkF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt: return vkMenu;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPageUp;
    case Qt::Key_PageDown: return vkPageDown;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    default: return 0;
    }
}

int qtKeyFromVirtualKey(int virtualKey)
{
    if (virtualKey >= vk0 && virtualKey <= vk0 + 9)
        return Qt::Key_0 + (virtualKey - vk0);
    if (virtualKey >= vkA && virtualKey <= vkA + 25)
        return Qt::Key_A + (virtualKey - vkA);
    if (virtualKey >= vkF1 && virtualKey <= vkF1 + 11)
        return Qt::Key_F1 + (virtualKey - vkF1);
    switch (virtualKey) {
    case vkBack: return Qt::Key_Backspace;
    case vkTab: return Qt::Key_Tab;
    case vkReturn: return Qt::Key_Return;
    case vkShift: return Qt::Key_Shift;
    case vkControl: return Qt::Key_Control;
    case vkMenu: return Qt::Key_Alt;
    case vkEscape: return Qt::Key_Escape;
    case vkSpace: return Qt::Key_Space;
    case vkPageUp: return Qt::Key_PageUp;
    case vkPageDown: return Qt::Key_PageDown;
    case vkEnd: return Qt::Key_End;
    case vkHome: return Qt::Key_Home;
    case vkLeft: return Qt::Key_Left;
    case vkUp: return Qt::Key_Up;
    case vkRight: return Qt::Key_Right;
    case vkDown: return Qt::Key_Down;
    case vkInsert: return Qt::Key_Insert;
    case vkDelete: return Qt::Key_Delete;
    default: return 0;
    }
}

void InstallKeyTracker()
{
    tracker();
}

void ResetKeyTracker()
{
    KeyTracker* t = tracker();
    if (!t)
        return;
    // Every key counts as released until an event says otherwise.
    t->known.clear();
    // Marks the 66 mapped codes (10 digits, 26 letters, 12 function keys, 18 named keys) as
    // released. Unlike clear(), this covers Shift, Ctrl and Alt too, so the window system is not
    // asked about them until their next event.
    for (int vk = 1; vk < 256; ++vk) {
        if (qtKeyFromVirtualKey(vk) != 0)
            t->known.insert(vk, false);
    }
}

// A tracked entry wins. Otherwise only Shift, Ctrl and Alt are answered from the window system's
// modifier state. Any other unknown key, and every key before qApp exists, reads as up.
bool IsKeyDown(int virtualKey)
{
    KeyTracker* t = tracker();
    if (t && t->known.contains(virtualKey))
        return t->known.value(virtualKey);
    const Qt::KeyboardModifier modifier = modifierOf(virtualKey);
    return modifier != Qt::NoModifier && qApp && (QGuiApplication::queryKeyboardModifiers() & modifier);
}

namespace {

// Without a selection, the cursor moves to the word boundary and extends the selection, so del()
// removes exactly that word. An existing selection is deleted as it stands.
void deleteWord(QLineEdit* edit, bool forward)
{
    if (!edit->hasSelectedText()) {
        if (forward)
            edit->cursorWordForward(true);
        else
            edit->cursorWordBackward(true);
    }
    edit->del();
}

template <typename TextEditor>
void deleteWord(TextEditor* edit, bool forward)
{
    QTextCursor cursor = edit->textCursor();
    if (!cursor.hasSelection())
        cursor.movePosition(forward ? QTextCursor::NextWord : QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

template <typename Editor>
bool handleEditorKey(Editor* edit, int key, int shift)
{
    const bool ctrl = shift & CtrlMask;
    const bool shifted = shift & ShiftMask;
    // Only Ctrl+A and Ctrl+Insert leave the text unchanged, so a read-only editor still selects
    // all and copies but refuses the rest.
    const bool changesText = !(ctrl && (key == vkA || key == vkInsert));
    if (edit->isReadOnly() && changesText)
        return false;
    // Ctrl is tested before Shift, so Ctrl+Shift+Delete deletes a word instead of cutting, and
    // Ctrl+Shift+Insert copies. The Alt bit is ignored, and any other key returns false and is
    // left to the editor.
    if (ctrl && key == vkA)
        edit->selectAll();
    else if (ctrl && key == vkBack)
        deleteWord(edit, false);
    else if (ctrl && key == vkDelete)
        deleteWord(edit, true);
    else if (shifted && key == vkDelete)
        edit->cut();
    else if (ctrl && key == vkInsert)
        edit->copy();
    else if (shifted && key == vkInsert)
        edit->paste();
    else
        return false;
    return true;
}

} // namespace

bool HandleEditKey(int& keyCode, int shift, QWidget* editor)
{
    bool handled = false;
    // A combo without a line edit, a null editor or any other widget type matches no branch, and
    // the key stays unhandled.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->lineEdit())
            handled = handleEditorKey(combo->lineEdit(), keyCode, shift);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        handled = handleEditorKey(line, keyCode, shift);
    } else if (auto* text = qobject_cast<QTextEdit*>(editor)) {
        handled = handleEditorKey(text, keyCode, shift);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
        handled = handleEditorKey(plain, keyCode, shift);
    }
    // Zeroing keyCode marks the key as consumed for the calling key handler.
    if (handled)
        keyCode = 0;
    return handled;
}

} // namespace UtilityGlobal
