#pragma once
// Mouse buttons, shift state and key codes in the numbers the designer's
// handlers work with: Button 1 left, 2 right, 4 middle; Shift 1 Shift,
// 2 Ctrl, 4 Alt; key codes as the classic virtual-key numbers (65 'A',
// 37..40 arrows, 46 Delete ...); drop effects 0 none, 1 copy, 2 move.

#include <Qt>

namespace DesignInput {

constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

int ButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);
// 0 for a key without a virtual-key number.
int KeyCode(int qtKey);
// A drag's action as a drop effect, and the action an effect answers (move
// before copy when both are set; none ignores the drop).
int EffectCode(Qt::DropAction action);
Qt::DropAction DropActionOf(int effect);

} // namespace DesignInput
