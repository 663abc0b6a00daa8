/*
 * Turns Qt input values into the designer's numeric codes: buttons, shift state and keys go to the
 * shared Controls helpers, while drop effects are mapped here.
 */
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

int EffectCode(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    // Any other action, such as a link or ignore, has no effect code.
    default: return 0;
    }
}

Qt::DropAction DropActionOf(int effect)
{
    // Only bits 1 and 2 count: effect 3 gives a move, effect 4 gives none.
    if (effect & 2)
        return Qt::MoveAction;
    if (effect & 1)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

} // namespace DesignInput
