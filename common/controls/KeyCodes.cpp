#include "common/controls/KeyCodes.h"

namespace Controls {

int VirtualKey(const QKeyEvent* event)
{
    return VirtualKey(event->key());
}

int VirtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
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
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0)
        | ((modifiers & Qt::AltModifier) ? 4 : 0);
}

int ButtonBits(Qt::MouseButtons buttons)
{
    return ((buttons & Qt::LeftButton) ? 1 : 0) | ((buttons & Qt::RightButton) ? 2 : 0)
        | ((buttons & Qt::MiddleButton) ? 4 : 0);
}

bool DeliverKeyEvents(const QKeyEvent* event, const std::function<void(int& keyCode, int shift)>& keyDown,
                      const std::function<void(int& keyAscii)>& keyPress)
{
    int keyCode = VirtualKey(event);
    if (keyCode != 0) {
        keyDown(keyCode, ShiftBits(event->modifiers()));
        if (keyCode == 0)
            return true;
    }
    const QString text = event->text();
    // A key held with Ctrl, Alt or Meta alone is a command or a menu's key,
    // whatever text some systems give it; Ctrl and Alt together are AltGr
    // on some systems and type what they show.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier || held == Qt::AltModifier || held == Qt::MetaModifier)
        return false;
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
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::MenuBarFocusReason;
}

} // namespace Controls
