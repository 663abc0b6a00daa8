#include "editor/interaction/GridPosition.h"

#include "common/vb/Variant.h"

#include <QGuiApplication>

#include <limits>

namespace interaction {

namespace {
qint32 toLong(double value)
{
    const double r = vb::roundHalfEven(value);
    if (!(r >= double(std::numeric_limits<qint32>::min()) && r <= double(std::numeric_limits<qint32>::max())))
        throw vb::Error(vb::errOverflow);
    return qint32(r);
}
} // namespace

qint32 GridPosition(double orgPos, int direction, const GridOptions& options, bool altDown, bool force)
{
    const double step = direction == GridVertical ? options.gridY : options.gridX;
    if (!(options.alignToGrid || force) || !(step > 0) || altDown)
        return toLong(orgPos);
    if (orgPos > 0 && orgPos < step)
        return toLong(step);
    return toLong(vb::roundHalfEven(orgPos / step) * step);
}

bool AltKeyDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

} // namespace interaction
