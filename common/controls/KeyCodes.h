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
