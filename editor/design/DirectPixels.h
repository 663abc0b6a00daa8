#pragma once
// Painting straight into the pixels a painter was begun on, where that
// gives the pixels the painter would give: an image of 32-bit pixels the
// painter moves over by whole pixels, opaque colours replacing what they
// cover, inside one rectangle.

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace DesignPainting {

// Where marks are put down as their opaque images: the surface's pixels,
// the rectangle of them the painter may touch, and where the painter's
// origin lies on them.
struct MarkTarget {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    QRect clip;
    QPoint origin;
};

// The target when a mark's opaque image put down where the mark lies covers
// the same pixels as drawing the mark: an image of 32-bit pixels the painter
// moves over by whole pixels, opaque colours replacing what they cover,
// inside one rectangle. There an image's rows are copied in: the same pixels
// as the painter's drawImage at a fraction of its set-up (a thousand
// selected controls put down eight images each). Inside a region of many
// rectangles nothing: an image clipped to one is drawn span by span, at
// several times the cost of two fills.
inline std::optional<MarkTarget> markTarget(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
    if (!target || target->devType() != QInternal::Image || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    const QRegion system = engine->systemClip();
    if (system.rectCount() > 1 || (painter.hasClipping() && painter.clipRegion().rectCount() > 1))
        return std::nullopt;
    const auto* image = static_cast<const QImage*>(target);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
        device.dy() != std::floor(device.dy()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    MarkTarget blit;
    blit.origin = QPoint(int(device.dx()), int(device.dy()));
    blit.clip = image->rect();
    if (!system.isEmpty())
        blit.clip &= system.boundingRect();
    if (painter.hasClipping())
        blit.clip &= painter.clipBoundingRect().toAlignedRect().translated(blit.origin);
    // The painter writes straight into the pixels it was begun on; so do
    // the marks (a detaching access would write elsewhere).
    blit.bits = const_cast<uchar*>(image->constBits());
    blit.bytesPerLine = image->bytesPerLine();
    return blit;
}

// Fills rect (the painter's pixels) with an opaque colour straight into
// the target's pixels, within its clip: the pixels the painter's fill of a
// solid opaque colour sets, at a fraction of its set-up (a thousand framed
// text boxes fill five rectangles each). False where the painter must
// fill.
inline bool fillOpaque(const std::optional<MarkTarget>& target, const QRect& rect, const QColor& color)
{
    const QRgba64 wide = color.rgba64();
    if (!target || !wide.isOpaque() || rect.width() <= 0 || rect.height() <= 0)
        return false;
    const int x = rect.x() + target->origin.x(), y = rect.y() + target->origin.y();
    const int left = std::max(x, target->clip.left()), right = std::min(x + rect.width(), target->clip.right() + 1);
    const int top = std::max(y, target->clip.top()), bottom = std::min(y + rect.height(), target->clip.bottom() + 1);
    if (left >= right || top >= bottom)
        return true; // all of it clipped away
    const QRgb pixel = wide.toArgb32();
    uchar* row = target->bits + top * target->bytesPerLine;
    for (int line = top; line < bottom; ++line, row += target->bytesPerLine) {
        auto* pixels = reinterpret_cast<QRgb*>(row);
        std::fill(pixels + left, pixels + right, pixel);
    }
    return true;
}

// Sets the one-pixel outline of rect (the painter's pixels: its first and
// last row, its first and last column) to an opaque pixel straight into the
// target's pixels, within its clip: the pixels of four fills, a side's rows
// stepped through once for both sides. A rectangle without pixels sets none.
inline void outlineOpaque(const MarkTarget& target, const QRect& rect, QRgb pixel)
{
    // Bounds kept in plain integers: a thousand outlines a paint.
    const int x = rect.x() + target.origin.x(), y = rect.y() + target.origin.y();
    const int r = x + rect.width() - 1, b = y + rect.height() - 1;
    const QRect& clip = target.clip;
    const int left = std::max(x, clip.left()), right = std::min(r, clip.right());
    const int top = std::max(y, clip.top()), bottom = std::min(b, clip.bottom());
    if (rect.width() <= 0 || rect.height() <= 0 || left > right || top > bottom)
        return;
    const auto row = [&target](int line) { return reinterpret_cast<QRgb*>(target.bits + line * target.bytesPerLine); };
    if (y == top)
        std::fill(row(y) + left, row(y) + right + 1, pixel);
    if (b != y && b == bottom)
        std::fill(row(b) + left, row(b) + right + 1, pixel);
    const bool leftSide = x == left, rightSide = r != x && r == right;
    const int last = std::min(b - 1, bottom);
    for (int line = std::max(y + 1, top); line <= last; ++line) {
        QRgb* pixels = row(line);
        if (leftSide)
            pixels[x] = pixel;
        if (rightSide)
            pixels[r] = pixel;
    }
}

} // namespace DesignPainting
