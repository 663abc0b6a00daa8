#pragma once
// Keys. Qt cannot poll the keyboard, so an application-wide key tracker (an
// event filter on the application, installed on first use) follows key
// presses and releases. A key the tracker has seen no event for since the
// application got the focus is unknown: for Shift, Ctrl and Alt the window
// system's modifier state answers then (a modifier held before the program
// started counts), other unknown keys are up. Leaving the application or
// turning to another of its windows makes every key unknown again, and each
// mouse button or other key event tells which of Shift, Ctrl and Alt it came
// with, so a key released elsewhere (also in a window a modal dialog
// blocked) never sticks.

#include <QObject>

class QWidget;

namespace UtilityGlobal {

// Virtual key codes of the callers.
enum VirtualKey : int {
    vkBack = 8, vkTab = 9, vkReturn = 13, vkShift = 16, vkControl = 17, vkMenu = 18 /* Alt */,
    vkEscape = 27, vkSpace = 32, vkPageUp = 33, vkPageDown = 34, vkEnd = 35, vkHome = 36,
    vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40, vkInsert = 45, vkDelete = 46,
    vk0 = 48 /* to 57 */, vkA = 65 /* to 90 */, vkF1 = 112 /* to 123 F12 */,
};
// Shift argument bits of key handlers.
enum ShiftBits : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// True while the key is held down (installs the tracker on first use).
bool IsKeyDown(int virtualKey);

// The virtual key of a Qt key, 0 when it has none; and back.
int virtualKeyFromQt(int qtKey);
int qtKeyFromVirtualKey(int virtualKey);

// Installs the tracker now (programs call it at start-up so that keys
// pressed before the first IsKeyDown are known). Reset takes every key as
// released until its next event (tests start from a known state with it).
void InstallKeyTracker();
void ResetKeyTracker();

// HandleEditKey: the common editing keys of a text box (QLineEdit,
// QTextEdit, QPlainTextEdit) or an editable combo, for key handlers that
// see a KeyDown before the editor does:
//   Ctrl+A          select the whole text
//   Ctrl+Backspace  delete the word left of the cursor
//   Ctrl+Delete     delete the word right of the cursor
//   Shift+Delete    cut, Ctrl+Insert copy, Shift+Insert paste
// keyCode is a virtual key, shift the ShiftBits. When the key was handled,
// keyCode becomes 0 and the result is true; otherwise nothing changes.
bool HandleEditKey(int& keyCode, int shift, QWidget* editor);

} // namespace UtilityGlobal
