/*
 * Turns Qt key, modifier and mouse values into the codes the controls report. DeliverKeyEvents
 * raises KeyDown and then KeyPress through the handlers the caller passes, and stops as soon as a
 * handler sets the code to 0. HoldTypingRule installs an application-wide event filter for a
 * window. For key presses aimed at text inputs of that window or its dialogs, the filter strips
 * the text when the modifiers make the key a command, so the input still receives the command but
 * types nothing.
 */
#include "common/controls/KeyCodes.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace Controls {

int VirtualKey(const QKeyEvent* event)
{
    return VirtualKey(event->key());
}

int VirtualKey(int key)
{
    // Qt's codes for A–Z and 0–9 equal their upper-case character codes, so they pass through
    // unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Qt's function keys run in one block, so F1 gives 112 and F5 gives 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    // Shift+Tab reports as Tab; the Shift shows only in the Shift bits.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    default: return 0;
    }
}

int ShiftBits(Qt::KeyboardModifiers modifiers)
{
    // Each modifier is one bit, so Shift+Ctrl gives 3.
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0)
        | ((modifiers & Qt::AltModifier) ? 4 : 0);
}

int ButtonBits(Qt::MouseButtons buttons)
{
    return ((buttons & Qt::LeftButton) ? 1 : 0) | ((buttons & Qt::RightButton) ? 2 : 0)
        | ((buttons & Qt::MiddleButton) ? 4 : 0);
}

bool KeyTypesText(Qt::KeyboardModifiers modifiers)
{
    // Shift is masked out, so Shift+Ctrl counts as Ctrl alone. No modifier, or two or more of
    // Ctrl, Alt and Meta together, types text.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held != Qt::ControlModifier && held != Qt::AltModifier && held != Qt::MetaModifier;
}

namespace {

bool takesTypedText(const QObject* target)
{
    // These inputs always take typed text; a combo box takes it only when it is editable.
    if (qobject_cast<const QLineEdit*>(target) || qobject_cast<const QAbstractSpinBox*>(target)
        || qobject_cast<const QTextEdit*>(target) || qobject_cast<const QPlainTextEdit*>(target))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(target);
    return combo && combo->isEditable();
}

// Whether the widget sits in the window or in a dialog it opened (a dialog
// of a dialog too): the chain of owners is as long as the dialogs open.
bool ownedBy(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window)
            return true;
    return false;
}

// Watches the keys the application delivers: one filter sees every input of
// the window and of its dialogs, also those made after it (a row's editor,
// a page of the side panel, the find dialog).
class TypingRule : public QObject {
public:
    explicit TypingRule(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets an event go on as usual; only key presses on widgets are looked at.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Lets through keys without text, keys whose modifiers type text, and targets that are not
        // text inputs.
        if (key->text().isEmpty() || KeyTypesText(key->modifiers()) || !takesTypedText(watched))
            return false;
        auto* input = static_cast<QWidget*>(watched);
        // m_window is a QPointer and reads null once the window is destroyed; the filter then
        // passes everything.
        if (!m_window || !ownedBy(input, m_window))
            return false;
        // The same key without its text: the input does what it commands
        // and types nothing; unknown to it, it goes on to the parents.
        QKeyEvent command(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                          key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count(), key->device());
        // The copy is delivered at once. Returning true then consumes the original, and it takes
        // over the copy's accepted flag.
        QCoreApplication::sendEvent(input, &command);
        event->setAccepted(command.isAccepted());
        return true;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void HoldTypingRule(QWidget* window)
{
    // Without an application instance nothing is installed. The filter is a child of the window,
    // so it is deleted with it.
    if (window && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new TypingRule(window));
}

bool DeliverKeyEvents(const QKeyEvent* event, const std::function<void(int& keyCode, int shift)>& keyDown,
                      const std::function<void(int& keyAscii)>& keyPress)
{
    int keyCode = VirtualKey(event);
    // A handler that sets the code to 0 swallows the key here, and KeyPress is not raised.
    if (keyCode != 0) {
        keyDown(keyCode, ShiftBits(event->modifiers()));
        if (keyCode == 0)
            return true;
    }
    const QString text = event->text();
    // A command chord (Ctrl, Alt or Meta alone) raises KeyDown only and is reported as not
    // swallowed.
    if (!KeyTypesText(event->modifiers()))
        return false;
    // KeyPress needs exactly one character with a code of 8 or more. Backspace, Tab, Enter and
    // printable characters qualify; lower control codes and text of several characters do not.
    if (text.size() == 1 && text.at(0).unicode() >= 8) {
        int ascii = text.at(0).unicode();
        keyPress(ascii);
        if (ascii == 0)
            return true;
    }
    return false;
}

bool ControlFocusChange(const QFocusEvent* event)
{
    // Every focus reason except a popup, a window activation or the menu bar counts as a change
    // between controls.
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::MenuBarFocusReason;
}

} // namespace Controls
