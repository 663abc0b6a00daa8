#pragma once
// Painting helpers the design controls share.

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>

namespace DesignPainting {

// The pixels a one-pixel cosmetic pen of `color` draws for the line from
// `from` to `to`. A line rightwards along a pixel row or downwards along
// a column is filled, both ends included: the same pixels without the
// pen's stroking, which visits a long frame line pixel by pixel. Any other
// line is drawn with the pen (which leaves out other pixels at the ends of
// a line drawn the other way).
inline void DrawHairline(QPainter& painter, QPoint from, QPoint to, const QColor& color)
{
    if ((from.x() == to.x() && from.y() <= to.y()) || (from.y() == to.y() && from.x() <= to.x())) {
        painter.fillRect(QRect(from, to).normalized(), color);
        return;
    }
    painter.setPen(QPen(color, 0));
    painter.drawLine(from, to);
}

// A retained line from `from` to `to` as the desktop draws it: the end
// point itself is left out, so a frame's lines meet without overlapping.
inline void DrawLineExcludingEnd(QPainter& painter, QPoint from, QPoint to, const QColor& color)
{
    if (from == to)
        return;
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    DrawHairline(painter, from, to - step, color);
}

// The pixels drawRect(outline) draws with a one-pixel cosmetic pen of
// `color` and no brush: the outline's edges reach one pixel past its
// right and bottom. Filled as four edges where the outline has an inside,
// drawn with the pen where it is a line or a point.
inline void DrawOutline(QPainter& painter, const QRect& outline, const QColor& color)
{
    if (outline.width() < 1 || outline.height() < 1) {
        painter.setPen(QPen(color, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline);
        return;
    }
    const int left = outline.left(), top = outline.top();
    const int right = left + outline.width(), bottom = top + outline.height();
    painter.fillRect(QRect(QPoint(left, top), QPoint(right, top)), color);
    painter.fillRect(QRect(QPoint(left, bottom), QPoint(right, bottom)), color);
    if (bottom - top > 1) {
        painter.fillRect(QRect(QPoint(left, top + 1), QPoint(left, bottom - 1)), color);
        painter.fillRect(QRect(QPoint(right, top + 1), QPoint(right, bottom - 1)), color);
    }
}

} // namespace DesignPainting
