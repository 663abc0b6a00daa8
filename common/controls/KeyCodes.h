#pragma once
// Key and mouse values as the maker's controls report them in their events:
// virtual-key codes, Shift bits (1 Shift, 2 Ctrl, 4 Alt) and mouse-button
// bits (1 left, 2 right, 4 middle).

#include <QKeyEvent>

#include <functional>

namespace Controls {

// The virtual-key code of the key: letters and digits are their upper-case
// character, F1 is 112, the editing keys their usual codes; 0 for keys
// without one.
int VirtualKey(const QKeyEvent* event);
int VirtualKey(int qtKey);
int ShiftBits(Qt::KeyboardModifiers modifiers);
int ButtonBits(Qt::MouseButtons buttons);

// Whether a key held with these modifiers types its text. A key held with
// Ctrl, Alt or Meta alone is a command or a menu's key, whatever text some
// systems give it; Ctrl and Alt together are AltGr on some systems and type
// what they show.
bool KeyTypesText(Qt::KeyboardModifiers modifiers);

// Holds every text input of the window and of the dialogs it opens (line
// and combo boxes, spin boxes, text edits, wherever they sit) to
// KeyTypesText: a key that types nothing still reaches the input as the
// command it is (Ctrl+A, Ctrl+V), without its text. The rule lives as long as the window.
void HoldTypingRule(QWidget* window);

// Raises KeyDown with the key's code and, for a printable character,
// KeyPress with it; a handler that sets the code to 0 swallows the key.
// True when the key was swallowed.
bool DeliverKeyEvents(const QKeyEvent* event, const std::function<void(int& keyCode, int shift)>& keyDown,
                      const std::function<void(int& keyAscii)>& keyPress);

// Whether a focus event moves the focus between controls of the window:
// opening a control's own list (a popup), switching to another window or
// reaching the menu bar by the keyboard (Alt) raises no GotFocus or
// LostFocus: the menu only borrows the keyboard and hands it back.
bool ControlFocusChange(const QFocusEvent* event);

} // namespace Controls
