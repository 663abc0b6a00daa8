// Painting: the items as the last redraw left them, back to front: shadow,
// frame, picture, text or check glyph, line, then handles and marks.

#include "TablControl.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "editor/design/DirectPixels.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

using namespace TablControlItems;
using DesignPainting::fillOpaque;
using DesignPainting::MarkTarget;
using DesignPainting::markTarget;

namespace {

Qt::PenStyle penStyle(int lineStyle)
{
    switch (lineStyle) {
    case LineTransparent: return Qt::NoPen;
    case LineDash: return Qt::DashLine;
    case LineDot: return Qt::DotLine;
    case LineDashDot: return Qt::DashDotLine;
    case LineDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// The outline of a shape: its edges run on the first and the last pixel of
// the item's pixel extent, so the handles' centres sit on the corners.
QPainterPath shapePath(int shape, const QRectF& area)
{
    QRectF r = area;
    if (shape == ShapeSquare || shape == ShapeCircle || shape == ShapeRoundedSquare) {
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    QPainterPath path;
    switch (shape) {
    case ShapeOval:
    case ShapeCircle: path.addEllipse(r); break;
    case ShapeRoundedRectangle:
    case ShapeRoundedSquare: {
        const double radius = std::min(r.width(), r.height()) / 6.0;
        path.addRoundedRect(r, radius, radius);
        break;
    }
    default: path.addRect(r); break;
    }
    return path;
}

// The target, judged once for all the shapes and marks of one control: the
// painter's state that decides it is the same for them all (its caption
// restores what it changes), and judging it costs as much as a mark.
class MarkTargetOnce {
public:
    explicit MarkTargetOnce(QPainter& painter) : m_painter(painter) {}
    const std::optional<MarkTarget>& get()
    {
        if (!m_target)
            m_target = markTarget(m_painter);
        return *m_target;
    }

private:
    QPainter& m_painter;
    std::optional<std::optional<MarkTarget>> m_target;
};

// Copies an opaque mark image in at at (the painter's pixels), within the
// target's clip.
void putMark(const MarkTarget& target, const QImage& image, const QPoint& at)
{
    // Bounds kept in plain integers: thousands of marks a paint.
    const int x = at.x() + target.origin.x(), y = at.y() + target.origin.y();
    const int left = std::max(x, target.clip.left()), right = std::min(x + image.width(), target.clip.right() + 1);
    const int top = std::max(y, target.clip.top()), bottom = std::min(y + image.height(), target.clip.bottom() + 1);
    if (left >= right || top >= bottom)
        return;
    const size_t bytes = size_t(right - left) * sizeof(QRgb);
    const qsizetype sourceLine = image.bytesPerLine();
    const uchar* source = image.constBits() + (top - y) * sourceLine + (left - x) * qsizetype(sizeof(QRgb));
    uchar* row = target.bits + top * target.bytesPerLine + left * qsizetype(sizeof(QRgb));
    for (int line = top; line < bottom; ++line, source += sourceLine, row += target.bytesPerLine)
        std::memcpy(row, source, bytes);
}

// A rectangle with a solid frame (or none) is painted by solid fills on the
// pixels the path would cover: its edges lie on whole pixels. Stroking the
// path costs many times more, and the surface paints every frame again
// after a drag. False: the frame is too narrow for its width, or not solid.
bool paintPlainRectangle(QPainter& painter, MarkTargetOnce& targetOnce, const Shape& item, const QRect& px, int bw,
                         const QRectF& strokeArea)
{
    const bool stroked = item.lineStyle != LineTransparent;
    if (item.shape != ShapeRectangle || (stroked && penStyle(bw > 1 ? LineSolid : item.lineStyle) != Qt::SolidLine))
        return false;
    const QRect outer(px.x(), px.y(), px.width() + 1, px.height() + 1);
    if (outer.width() <= 2 * bw || outer.height() <= 2 * bw)
        return false;
    const std::optional<MarkTarget>& target = targetOnce.get();
    const auto fill = [&painter, &target](const QRect& rect, const QColor& color) {
        if (!fillOpaque(target, rect, color))
            painter.fillRect(rect, color);
    };
    if (item.backStyle == 1) {
        // An aliased fill takes the pixels whose centres lie inside.
        const int left = int(std::floor(strokeArea.left() + 0.5));
        const int top = int(std::floor(strokeArea.top() + 0.5));
        const int right = int(std::floor(strokeArea.right() + 0.5));
        const int bottom = int(std::floor(strokeArea.bottom() + 0.5));
        fill(QRect(left, top, right - left, bottom - top), vb::oleToColor(item.backColor));
    }
    if (stroked) {
        const QColor color = vb::oleToColor(item.borderColor);
        fill(QRect(outer.x(), outer.y(), outer.width(), bw), color);
        fill(QRect(outer.x(), outer.bottom() - bw + 1, outer.width(), bw), color);
        fill(QRect(outer.x(), outer.y() + bw, bw, outer.height() - 2 * bw), color);
        fill(QRect(outer.right() - bw + 1, outer.y() + bw, bw, outer.height() - 2 * bw), color);
    }
    return true;
}

void paintShape(QPainter& painter, MarkTargetOnce& targetOnce, const Shape& item)
{
    const QRect px = vb::twipsToPixels(item.rect);
    if (px.width() < 0 || px.height() < 0)
        return;
    const int bw = std::max(1, item.borderWidth);
    // The stroke lies inside the outer edge, whatever its width.
    const QRectF strokeArea(px.x() + bw / 2.0, px.y() + bw / 2.0, px.width() + 1 - bw, px.height() + 1 - bw);
    if (paintPlainRectangle(painter, targetOnce, item, px, bw, strokeArea))
        return;
    const bool curved = item.shape != ShapeRectangle && item.shape != ShapeSquare;
    painter.setRenderHint(QPainter::Antialiasing, curved);
    const QPainterPath path = shapePath(item.shape, strokeArea);
    if (item.backStyle == 1)
        painter.fillPath(path, vb::oleToColor(item.backColor));
    if (item.lineStyle != LineTransparent) {
        QPen pen(vb::oleToColor(item.borderColor), bw, penStyle(bw > 1 ? LineSolid : item.lineStyle));
        pen.setJoinStyle(Qt::MiterJoin);
        painter.strokePath(path, pen);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// A mark is its border colour with the fill inside: two solid fills, the
// same pixels as a one-pixel outline at a fraction of the cost of a pen (a
// drag of a thousand selected controls paints eight handles on each).
void paintMark(QPainter& painter, const Mark& mark)
{
    const QRect px = vb::twipsToPixels(mark.rect);
    if (px.width() < 2 || px.height() < 2) {
        painter.fillRect(px, vb::oleToColor(mark.fill));
        painter.setPen(QPen(vb::oleToColor(mark.border), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(px.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(px, vb::oleToColor(mark.border));
    painter.fillRect(px.adjusted(1, 1, -1, -1), vb::oleToColor(mark.fill));
}

// A mark as paintMark draws it, drawn once onto a transparent image: its
// pixels, all opaque, or a null image when some are not (a colour that is
// not opaque). Kept for the few sizes and colours marks have.
const QImage& markImage(const QSize& size, Colour border, Colour fill)
{
    struct Kept {
        QSize size;
        Colour border;
        Colour fill;
        QImage image;
    };
    static std::vector<Kept> kept;
    for (const Kept& k : kept)
        if (k.size == size && k.border == border && k.fill == fill)
            return k.image;
    if (kept.size() >= 16)
        kept.erase(kept.begin());
    Mark mark;
    mark.rect = vb::pixelsToTwips(QRect(QPoint(0, 0), size));
    mark.border = border;
    mark.fill = fill;
    mark.visible = true;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (vb::twipsToPixels(mark.rect) == QRect(QPoint(0, 0), size)) {
        QPainter painter(&image);
        paintMark(painter, mark);
    }
    for (int y = 0; y < image.height() && !image.isNull(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) {
                image = QImage();
                break;
            }
    }
    return kept.emplace_back(Kept{size, border, fill, image}).image;
}

// The visible marks of a set, each as paintMark draws it, in order. On a
// surface each is put down as its image, drawn once for its size and
// colours (a thousand selected controls show eight handles each, and two
// fills cost many times one image). Elsewhere marks of one border and one
// fill colour that do not overlap are drawn in two fills of them all; the
// marks of a small control overlap and are drawn one by one.
template <size_t N>
void paintMarks(QPainter& painter, MarkTargetOnce& targetOnce, const std::array<Mark, N>& marks)
{
    std::array<QRect, N> outer, inner;
    size_t count = 0;
    const Mark* first = nullptr;
    bool batched = true;
    for (const Mark& mark : marks) {
        if (!mark.visible)
            continue;
        const QRect px = vb::twipsToPixels(mark.rect);
        const std::optional<MarkTarget>& blits = targetOnce.get();
        if (blits) {
            // The kept image itself, not a copy of it: thousands of marks a paint.
            const QImage* image = px.width() >= 2 && px.height() >= 2 ? &markImage(px.size(), mark.border, mark.fill)
                                                                      : nullptr;
            if (!image || image->isNull())
                paintMark(painter, mark);
            else
                putMark(*blits, *image, px.topLeft());
            continue;
        }
        if (!first)
            first = &mark;
        batched = batched && px.width() >= 2 && px.height() >= 2 && mark.border == first->border &&
                  mark.fill == first->fill;
        for (size_t i = 0; i < count && batched; ++i)
            batched = !outer[i].intersects(px);
        outer[count] = px;
        inner[count] = px.adjusted(1, 1, -1, -1);
        ++count;
    }
    if (count == 0)
        return;
    if (!batched) {
        for (const Mark& mark : marks)
            if (mark.visible)
                paintMark(painter, mark);
        return;
    }
    // Unsmoothed rectangles without a pen cover exactly their pixels, as
    // fillRect does.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(vb::oleToColor(first->border));
    painter.drawRects(outer.data(), int(count));
    painter.setBrush(vb::oleToColor(first->fill));
    painter.drawRects(inner.data(), int(count));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
}

} // namespace

QRect TablControl::PaintedArea() const
{
    const auto& items = m_Items;
    QRect area;
    // A shape's stroke lies inside its outer edge, one pixel beyond its
    // rectangle; a border wider than the shape reaches its width further.
    const auto shapeArea = [](const TablControlItems::Shape& shape) {
        const QRect px = vb::twipsToPixels(shape.rect);
        const int bw = std::max(1, shape.borderWidth);
        return px.normalized().adjusted(-bw, -bw, bw + 1, bw + 1);
    };
    if (items.shadow.visible)
        area |= shapeArea(items.shadow);
    if (items.border.visible)
        area |= shapeArea(items.border);
    if (items.picture.visible && !items.picture.image.isNull())
        area |= vb::twipsToPixels(items.picture.rect);
    if (items.text.visible && !items.text.caption.isEmpty())
        area |= vb::twipsToPixels(items.text.rect);
    if (items.line.visible) {
        const int reach = std::max(1, items.line.borderWidth) + 1;
        area |= QRect(vb::twipsToPixels(items.line.from), vb::twipsToPixels(items.line.to))
                    .normalized()
                    .adjusted(-reach, -reach, reach, reach);
    }
    // The grab handles and page-break marks lie inside the extender: the
    // redraw places them at its edges and sizes a page break to its marks.
    return area;
}

void TablControl::render(QPaintDevice* device, const QPoint& offset) const
{
    QPainter painter(device);
    painter.translate(offset);
    painter.setClipRect(rect());
    Paint(painter);
}

void TablControl::Paint(QPainter& painter) const
{
    const auto& items = m_Items;
    MarkTargetOnce target(painter);

    if (items.shadow.visible) {
        const QRect px = vb::twipsToPixels(items.shadow.rect);
        if (m_look.specialEffect == 5) {
            // The bar: exactly as thick as the border; none for a border of 0.
            if (px.height() > 0)
                painter.fillRect(QRect(px.x(), px.y(), px.width() + 1, px.height()), Qt::black);
        } else {
            paintShape(painter, target, items.shadow);
        }
    }
    if (items.border.visible)
        paintShape(painter, target, items.border);

    if (items.picture.visible && !items.picture.image.isNull()) {
        const QRect px = vb::twipsToPixels(items.picture.rect);
        if (m_PictureCopiedFrom && m_PictureCopiedFrom->source == items.picture.image.cacheKey()) {
            // The control's picture itself, laid out for the key: what its
            // copy would hold, the picture scaled over the window's
            // background, its top left part as large as the item.
            const PictureCopyKey& copy = *m_PictureCopiedFrom;
            const QRect shown(px.topLeft(), px.size().boundedTo(copy.visible));
            if (!shown.isEmpty()) {
                painter.save();
                painter.setClipRect(shown, Qt::IntersectClip);
                painter.fillRect(shown, QColor::fromRgba(copy.background));
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(QPointF(px.topLeft()), QSizeF(copy.painted)), items.picture.image);
                painter.restore();
            }
        } else if (items.picture.stretch) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(px, items.picture.image);
        } else {
            painter.drawImage(px.topLeft(), items.picture.image, QRect(QPoint(0, 0), px.size()));
        }
    }

    if (items.text.visible && !items.text.caption.isEmpty()) {
        const QRect px = vb::twipsToPixels(items.text.rect);
        // The caption leaves the painter as it found it but for the pen:
        // saving the whole state for a thousand captions cost more.
        const QPen pen = painter.pen();
        painter.setPen(items.text.enabled ? vb::oleToColor(items.text.foreColor) : vb::oleToColor(vb::vbGrayText));
        const Qt::Alignment alignment = items.text.alignment == AlignRight    ? Qt::AlignRight
                                        : items.text.alignment == AlignCenter ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft;
        // Taken at the first paint of a caption: most controls of a large
        // report are never scrolled into view.
        CaptionLayouts::use(m_captionLayout).drawShown(painter, px, alignment, items.text.caption, items.text.font);
        painter.setPen(pen);
    }

    if (items.line.visible) {
        QPen pen(vb::oleToColor(items.line.borderColor), std::max(1, items.line.borderWidth),
                 penStyle(items.line.borderWidth > 1 ? LineSolid : items.line.lineStyle));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing, items.line.from.x() != items.line.to.x() &&
                                                          items.line.from.y() != items.line.to.y());
        painter.drawLine(vb::twipsToPixels(items.line.from), vb::twipsToPixels(items.line.to));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    paintMarks(painter, target, items.handles);
    if (items.pageBreak[0].visible)
        paintMarks(painter, target, items.pageBreak.marks());
}
