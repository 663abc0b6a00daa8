#include "editor/design/DesignInput.h"

#include "common/controls/KeyCodes.h"

// The codes are the maker's controls' own; one table serves both.
namespace DesignInput {

int ButtonCode(Qt::MouseButtons buttons)
{
    return Controls::ButtonBits(buttons);
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return Controls::ShiftBits(modifiers);
}

int KeyCode(int qtKey)
{
    return Controls::VirtualKey(qtKey);
}

} // namespace DesignInput
