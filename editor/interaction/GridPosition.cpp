/*
 * Rounds a twip position to whole twips and, when snapping applies, to the nearest multiple of the
 * direction's grid step in centimetres; holding Alt skips the snapping.
 */
#include "editor/interaction/GridPosition.h"

#include "common/utility/UtilityInput.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <limits>

namespace interaction {

namespace {

qint32 toLong(double value)
{
    const double r = vb::roundHalfEven(value);
    // The negated test also rejects NaN, since every comparison with NaN is false.
    if (!(r >= double(std::numeric_limits<qint32>::min()) && r <= double(std::numeric_limits<qint32>::max())))
        throw vb::Error(vb::errOverflow);
    return qint32(r);
}

// The grid step in centimetres, rounded to two decimals; 0 when off.
float stepCentimetres(float gridTwips)
{
    if (!(gridTwips > 0))
        return 0;
    return float(vb::roundHalfEven(vb::twipsToCentimetres(gridTwips) * 100) / 100);
}

} // namespace

qint32 GridPosition(double orgPos, int direction, const GridOptions& options, bool altDown, bool force)
{
    const qint32 rounded = toLong(orgPos);
    if (!(force || options.alignToGrid))
        return rounded;
    const float step = stepCentimetres(direction == GridVertical ? options.gridY : options.gridX);
    if (!(step > 0) || altDown)
        return rounded;
    float position = float(vb::twipsToCentimetres(orgPos));
    // A small positive move snaps up to one step rather than back to zero.
    if (position > 0 && position < step)
        position = step;
    const float quotient = position / step;
    // With a step of 0.1 cm, a position of 0.37 cm gives quotient 3.7, which rounds to 4, so 0.4
    // cm.
    const float snapped = step * float(vb::roundHalfEven(quotient));
    return toLong(vb::centimetresToTwips(snapped));
}

bool AltKeyDown()
{
    return UtilityGlobal::IsKeyDown(UtilityGlobal::vkMenu);
}

} // namespace interaction
