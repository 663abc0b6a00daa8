#pragma once
// Painting helpers the design controls share.

#include <QPainter>
#include <QPoint>

namespace DesignPainting {

// A retained line from `from` to `to` as the desktop draws it: the end
// point itself is left out, so a frame's lines meet without overlapping.
inline void DrawLineExcludingEnd(QPainter& painter, QPoint from, QPoint to)
{
    if (from == to)
        return;
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    painter.drawLine(from, to - step);
}

} // namespace DesignPainting
