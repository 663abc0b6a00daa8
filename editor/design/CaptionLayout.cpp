#include "CaptionLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QGlyphRun>
#include <QRawFont>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Right-to-left text places its lines by widths QTextLine does not give,
// and a string-terminator separates length variants that drawText chooses
// among: both are left to drawText.
bool drawnByDrawText(const QString& caption)
{
    for (const QChar c : caption) {
        if (c.unicode() == 0x9C)
            return true;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Whether a font draws glyphs as pictures of their own colours, rather
// than as outlines: such a glyph may reach past the extents it reports.
bool hasColourGlyphs(const QRawFont& font)
{
    // A font's tables are read from its file: asked once for each font.
    static QHash<QString, bool> coloured;
    const QString key = font.familyName() + u'\n' + font.styleName();
    auto known = coloured.constFind(key);
    if (known == coloured.cend()) {
        bool any = false;
        for (const char* table : {"COLR", "CBDT", "sbix", "SVG "})
            any = any || !font.fontTable(table).isEmpty();
        known = coloured.insert(key, any);
    }
    return *known;
}

// An image of the format at least as large as size, to draw lines aside on;
// the same one each time.
QImage& asideImage(const QSize& size, QImage::Format format)
{
    static std::vector<QImage> images;
    for (QImage& image : images)
        if (image.format() == format) {
            if (image.width() < size.width() || image.height() < size.height())
                image = QImage(size.expandedTo(image.size()), format);
            return image;
        }
    return images.emplace_back(size.expandedTo(QSize(64, 32)), format);
}


// The line shapes a caption keeps the drawn pixels of.
constexpr size_t KeptInks = 16;

// Pixels around a glyph's extents as its font gives them that the glyph
// may still touch: the extents are those of the outline its font hints
// onto whole pixels, and smoothing its edges reaches a pixel further at
// most. A glyph drawn from a picture of its own colours may not keep to
// them.
constexpr int GlyphRoom = 4;

// An image of pixels of whole bytes, whose colours a line drawn aside in
// its format can be compared by.
bool keepsBytes(const QPaintDevice* target)
{
    if (target->devType() != QInternal::Image)
        return false;
    const QPixelFormat format = QImage::toPixelFormat(static_cast<const QImage*>(target)->format());
    return format.colorModel() == QPixelFormat::RGB && format.bitsPerPixel() >= 16 && format.bitsPerPixel() % 8 == 0;
}

} // namespace

qsizetype CaptionLayout::ShownLength(const QRect& box, const QFont& font)
{
    const qreal lineHeight = std::max<qreal>(1, QFontMetricsF(font).lineSpacing());
    const qsizetype lines = qsizetype(std::max(0, box.height()) / lineHeight) + 2;
    return lines * (2 * qsizetype(std::max(0, box.width())) + 2);
}

bool CaptionLayout::layOut(const QString& caption, const QFont& font, int width)
{
    if (drawnByDrawText(caption))
        return false;
    // As drawText: a line break starts a new line; tabs and carriage returns
    // are blanks.
    QString text = caption;
    for (QChar& c : text) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\t' || c == u'\r')
            c = u' ';
    }
    m_layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout->endLayout();
    return true;
}

void CaptionLayout::measureFit()
{
    // The same breaks: every line still fits with its glyphs, and a line
    // the width ended still cannot take the next line's first word (up to
    // where a line may break, as the layout breaks). Two pixels of room
    // for rounding and the glyphs' overhang. Both are bounds on the width,
    // worked out once for the layout: a resize step of a thousand
    // controls asks each of them.
    constexpr qreal widest = std::numeric_limits<int>::max() / 2;
    m_fitFrom = std::numeric_limits<int>::min();
    m_fitTo = std::numeric_limits<int>::max();
    ++m_fitsMeasured;
    const int lines = m_layout->lineCount();
    std::optional<QTextBoundaryFinder> breaks;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        // Fits while the width is at least the line with its glyphs and
        // the room.
        const qreal needed = std::max(line.naturalTextWidth(), lineInk(i).right()) + 2;
        m_fitFrom = std::max(m_fitFrom, int(std::clamp(std::ceil(needed), -widest, widest)));
        const QString& text = m_layout->text();
        const int end = line.textStart() + line.textLength();
        if (i + 1 == lines || (end > 0 && text.at(end - 1) == QChar::LineSeparator)) {
            // The last line of a paragraph takes its trailing blanks into
            // its width, by which it is centred or put right, only where
            // all of them fit: one laid out without them keeps only at
            // widths where they still do not.
            const int textEnd = end > line.textStart() && text.at(end - 1) == QChar::LineSeparator ? end - 1 : end;
            int blanksFrom = textEnd;
            while (blanksFrom > line.textStart() && text.at(blanksFrom - 1).isSpace())
                --blanksFrom;
            if (blanksFrom < textEnd) {
                const qreal without = line.cursorToX(blanksFrom) - line.x();
                if (line.naturalTextWidth() <= without + 0.01) {
                    const qreal blanks =
                        QFontMetricsF(m_font).horizontalAdvance(text.mid(blanksFrom, textEnd - blanksFrom));
                    m_fitTo = std::min(m_fitTo, int(std::clamp(std::floor(without + blanks - 2), -widest, widest)));
                }
            }
            continue;
        }
        const QTextLine next = m_layout->lineAt(i + 1);
        const int start = next.textStart();
        const int nextEnd = start + next.textLength();
        // No line breaks between two Latin letters or digits: a first word
        // of them that a blank or the line's end follows ends there,
        // without the breaking rules' tables for the whole caption.
        const auto latinWord = [](QChar c) { return c.unicode() <= 0xff && c.isLetterOrNumber(); };
        int wordEnd = start + 1;
        while (wordEnd < nextEnd && latinWord(text.at(wordEnd - 1)) && latinWord(text.at(wordEnd)))
            ++wordEnd;
        if (wordEnd < nextEnd && !text.at(wordEnd).isSpace()) {
            if (!breaks)
                breaks.emplace(QTextBoundaryFinder::Line, text);
            breaks->setPosition(start);
            wordEnd = int(breaks->toNextBoundary());
            if (wordEnd < 0 || wordEnd > nextEnd)
                wordEnd = nextEnd;
        }
        while (wordEnd > start + 1 && text.at(wordEnd - 1).isSpace())
            --wordEnd;
        // A line's start lies at its x: left to right, the layout aligns
        // nothing. What the line takes is at least its text without its
        // trailing blanks, up to its width: a bound that keeps the layout
        // at fewer widths, never at more, without a cursor's measuring.
        const qreal word = next.cursorToX(wordEnd) - next.x();
        const qreal taken = std::min(line.naturalTextWidth(), line.width());
        // Keeps the word off the line while taken + word > width + 2.
        m_fitTo = std::min(m_fitTo, int(std::clamp(std::ceil(taken + word - 2), -widest, widest)) - 1);
    }
    m_fitKnown = true;
}

bool CaptionLayout::fitsUnbroken(int width)
{
    if (!m_fitKnown)
        measureFit();
    return width >= m_fitFrom && width <= m_fitTo;
}

void CaptionLayout::prepare(int width, const QString& caption, const QFont& font)
{
    m_reused = m_width == width && m_caption == caption && m_font == font;
    if (m_reused)
        return;
    // A box made wider or narrower keeps the layout of a caption whose
    // lines it does not break: a resize step of a thousand controls lays
    // none of them out again.
    if (m_laidOut && m_layout && m_caption == caption && m_font == font && fitsUnbroken(width)) {
        m_width = width;
        m_reused = true;
        return;
    }
    if (m_caption != caption || !(m_font == font))
        m_drawnInk.clear();
    m_caption = caption;
    m_font = font;
    m_width = width;
    m_layout.reset();
    m_inkKnown = false;
    m_fitKnown = false;
    m_laidOut = layOut(caption, font, width);
}

qreal CaptionLayout::lineOffset(int line, const QRect& box, Qt::Alignment alignment) const
{
    if (alignment & Qt::AlignRight)
        return box.width() - m_layout->lineAt(line).horizontalAdvance();
    if (alignment & Qt::AlignHCenter)
        return (box.width() - m_layout->lineAt(line).horizontalAdvance()) / 2;
    return 0;
}

const QRectF& CaptionLayout::measureInk(int line)
{
    m_lineInk.assign(size_t(m_layout->lineCount()), QRectF());
    m_lineColoured.assign(size_t(m_layout->lineCount()), false);
    // Each glyph's own extent as its font draws it (a run's bounding
    // rectangle is the line's, not the glyphs').
    for (int i = 0; i < m_layout->lineCount(); ++i)
        for (const QGlyphRun& run : m_layout->lineAt(i).glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                m_lineInk[size_t(i)] |= font.boundingRect(glyphs.at(g)).translated(positions.at(g));
            if (!glyphs.isEmpty() && hasColourGlyphs(font))
                m_lineColoured[size_t(i)] = true;
        }
    m_inkKnown = true;
    return m_lineInk[size_t(line)];
}

bool CaptionLayout::reachesOutside(const QRect& box, Qt::Alignment alignment)
{
    if (!m_laidOut || m_font.underline() || m_font.strikeOut() || m_font.overline())
        return true;
    // Two pixels of room for the smoothing and hinting of a glyph's edges.
    const QRectF inside = QRectF(box).adjusted(2, 2, -2, -2);
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QRectF& ink = lineInk(i);
        if (!ink.isEmpty() && !inside.contains(ink.translated(box.x() + lineOffset(i, box, alignment), box.y())))
            return true;
    }
    return false;
}

std::optional<QRect> CaptionLayout::drawnInk(int line, const QPointF& at, QImage::Format format,
                                            QPainter::RenderHints hints)
{
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    const QPointF fraction = at - whole;
    const QTextLine textLine = m_layout->lineAt(line);
    const auto same = [&](const DrawnInk& ink) {
        return ink.start == textLine.textStart() && ink.length == textLine.textLength() && ink.fraction == fraction &&
               ink.format == format && ink.hints == hints;
    };
    auto found = std::find_if(m_drawnInk.begin(), m_drawnInk.end(), same);
    if (found == m_drawnInk.end()) {
        // A few shapes of the caption are kept, the oldest goes.
        if (m_drawnInk.size() >= KeptInks)
            m_drawnInk.erase(m_drawnInk.begin());
        DrawnInk& kept = m_drawnInk.emplace_back();
        ++m_drawnAside;
        kept.start = textLine.textStart();
        kept.length = textLine.textLength();
        kept.format = format;
        kept.fraction = fraction;
        kept.hints = hints;
        // Drawn aside onto the glyphs' extents as the font gives them, with
        // room around; a line that touches the edge of the room may reach
        // further and is not told.
        constexpr int room = GlyphRoom;
        const QRectF extent = lineInk(line).translated(-textLine.position());
        const QRect aside = extent.isEmpty() ? QRect(0, 0, 1, 1) : extent.toAlignedRect();
        const QRect area = aside.adjusted(-room, -room, room, room);
        int left = area.width(), top = area.height(), right = -1, bottom = -1;
        // White on black: a pixel whose coverage a glyph's mask gives is
        // lighter than black. A glyph of a colour font may be black itself:
        // its line is drawn black on white too. One image of each format
        // serves every line: an image's first painter costs many times a
        // line.
        QImage& drawn = asideImage(area.size(), format);
        const QRect used(QPoint(0, 0), area.size());
        QPainter painter(&drawn);
        painter.setRenderHints(hints);
        const bool coloured = m_lineColoured[size_t(line)];
        for (const bool light : {true, false}) {
            if (!light && !coloured)
                break;
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(used, light ? Qt::black : Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setPen(light ? Qt::white : Qt::black);
            textLine.draw(&painter, fraction - QPointF(area.topLeft()) - textLine.position());
            const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                                format == QImage::Format_ARGB32_Premultiplied;
            const QImage converted = direct ? QImage() : drawn.copy(used).convertToFormat(QImage::Format_ARGB32);
            const QImage& seen = direct ? std::as_const(drawn) : converted;
            const QRgb ground = light ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            for (int y = 0; y < used.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
                for (int x = 0; x < used.width(); ++x)
                    if ((row[x] | 0xff000000) != ground) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            }
        }
        painter.end();
        const bool atEdge =
            right >= 0 && (left == 0 || top == 0 || right == area.width() - 1 || bottom == area.height() - 1);
        if (!atEdge)
            kept.pixels =
                right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)).translated(area.topLeft());
        found = m_drawnInk.end() - 1;
    }
    if (!found->pixels)
        return std::nullopt;
    return found->pixels->isEmpty() ? QRect() : found->pixels->translated(int(whole.x()), int(whole.y()));
}

namespace {

// Up to this many pixels of a line's glyphs outside the box are kept and
// put back rather than clipped: a clip of its own makes the glyphs' blits
// set up a clip line for every line of the target, a column of a glyph's
// edge costs a few pixels.
constexpr int KeptAsidePixels = 256;

int area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

// The parts of the room around a line's glyphs that lie outside the box, on
// the target; how many.
size_t partsOutside(const QRect& room, const QRect& deviceBox, const QRect& targetRect, std::array<QRect, 4>& parts)
{
    const QRect inside = room & deviceBox;
    size_t count = 0;
    const auto add = [&](const QRect& part) {
        const QRect onTarget = part & targetRect;
        if (!onTarget.isEmpty())
            parts[count++] = onTarget;
    };
    if (inside.isEmpty()) {
        add(room);
        return count;
    }
    if (room.top() < inside.top())
        add(QRect(QPoint(room.left(), room.top()), QPoint(room.right(), inside.top() - 1)));
    if (room.bottom() > inside.bottom())
        add(QRect(QPoint(room.left(), inside.bottom() + 1), QPoint(room.right(), room.bottom())));
    if (room.left() < inside.left())
        add(QRect(QPoint(room.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom())));
    if (room.right() > inside.right())
        add(QRect(QPoint(inside.right() + 1, inside.top()), QPoint(room.right(), inside.bottom())));
    return count;
}

// The pixels of a target, written in place: parts of them kept and put back.
struct TargetPixels {
    uchar* bits;
    qsizetype pixelBytes;
    qsizetype lineBytes;

    uchar* row(const QRect& part, int y) const { return bits + y * lineBytes + part.left() * pixelBytes; }

    void keep(const std::array<QRect, 4>& parts, size_t count, std::vector<uchar>& kept) const
    {
        kept.clear();
        for (size_t p = 0; p < count; ++p) {
            const size_t rowBytes = size_t(parts[p].width() * pixelBytes);
            for (int y = parts[p].top(); y <= parts[p].bottom(); ++y) {
                const uchar* at = row(parts[p], y);
                kept.insert(kept.end(), at, at + rowBytes);
            }
        }
    }

    // Whether any pixel had changed.
    bool putBack(const std::array<QRect, 4>& parts, size_t count, const std::vector<uchar>& kept) const
    {
        bool changed = false;
        const uchar* from = kept.data();
        for (size_t p = 0; p < count; ++p) {
            const size_t rowBytes = size_t(parts[p].width() * pixelBytes);
            for (int y = parts[p].top(); y <= parts[p].bottom(); ++y, from += rowBytes) {
                uchar* at = row(parts[p], y);
                if (std::memcmp(at, from, rowBytes) != 0) {
                    std::memcpy(at, from, rowBytes);
                    changed = true;
                }
            }
        }
        return changed;
    }
};

} // namespace

void CaptionLayout::paintLines(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QImage& target)
{
    // The painter moves by whole pixels. A line wholly outside the box is
    // not drawn (the clip would take all of it), one wholly inside needs no
    // clip. Of a line the box cuts, the bytes of the pixels around its
    // glyphs outside the box are kept and put back after it, which leaves
    // them as a clip would: the same pixels at the cost of a few rows'
    // copies, where drawing the line aside to learn which pixels it touches
    // cost as much as the line.
    const QTransform& device = painter.deviceTransform();
    const QPoint offset(int(device.dx()), int(device.dy()));
    const QRect deviceBox = box.translated(offset);
    const QRect targetRect = target.rect();
    // The painter writes straight into the pixels it was begun on; so does
    // putting them back (a detaching access would write elsewhere).
    const TargetPixels pixels{const_cast<uchar*>(target.constBits()), target.depth() / 8, target.bytesPerLine()};
    static std::vector<uchar> kept; // reused: a surface paints a thousand captions
    std::array<QRect, 4> parts;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QPointF origin(box.x() + lineOffset(i, box, alignment), box.y());
        const QTextLine line = m_layout->lineAt(i);
        const QRectF& extent = lineInk(i);
        const bool coloured = m_lineColoured[size_t(i)];
        if (extent.isEmpty() && !coloured)
            continue; // no glyph with pixels: blanks
        // The font's extents with the room reachesOutside gives them tell
        // most lines apart: well inside the box, or well outside it.
        const QRectF reach = extent.translated(origin).adjusted(-2, -2, 2, 2);
        if (!extent.isEmpty() && QRectF(box).contains(reach)) {
            line.draw(&painter, origin);
            continue;
        }
        if (!extent.isEmpty() && !QRectF(box).intersects(reach))
            continue;
        if (m_clipped) {
            line.draw(&painter, origin);
            continue;
        }
        const QRect glyphs = extent.translated(origin + QPointF(offset)).toAlignedRect();
        bool reachesFar = coloured;
        if (!glyphs.intersects(deviceBox)) {
            // The glyphs' extents lie just outside the box: whether their
            // smoothed edges reach into it is told by the line drawn aside,
            // once for the line's shape and fraction of a pixel.
            const std::optional<QRect> ink =
                drawnInk(i, origin + QPointF(offset) + line.position(), target.format(), painter.renderHints());
            if (ink && !ink->intersects(deviceBox))
                continue;
            reachesFar = reachesFar || !ink;
        }
        // Glyphs of coloured pictures may reach past their extents, and a
        // line that cuts many pixels costs less clipped.
        if (reachesFar || area(glyphs & targetRect) - area(glyphs & targetRect & deviceBox) > KeptAsidePixels) {
            clipToBox(painter, box);
            line.draw(&painter, origin);
            continue;
        }
        const QRect room = extent.translated(origin + QPointF(offset))
                               .toAlignedRect()
                               .adjusted(-GlyphRoom, -GlyphRoom, GlyphRoom, GlyphRoom);
        const size_t count = partsOutside(room, deviceBox, targetRect, parts);
        pixels.keep(parts, count, kept);
        line.draw(&painter, origin);
        m_keptAside += pixels.putBack(parts, count, kept);
    }
}

void CaptionLayout::keepPainterState(QPainter& painter)
{
    if (!m_savedPainter)
        painter.save();
    m_savedPainter = true;
}

void CaptionLayout::clipToBox(QPainter& painter, const QRect& box)
{
    keepPainterState(painter);
    painter.setClipRect(box, Qt::IntersectClip);
    m_clipped = true;
}

void CaptionLayout::paint(QPainter& painter, const QRect& box, Qt::Alignment alignment)
{
    m_clipped = false;
    m_keptAside = 0;
    m_drawnAside = 0;
    m_savedPainter = false;
    paintInBox(painter, box, alignment);
    // The painter's state is saved only where the caption sets a clip or
    // a font of its own: a surface paints a thousand captions, most of
    // which set neither.
    if (m_savedPainter)
        painter.restore();
}

void CaptionLayout::paintInBox(QPainter& painter, const QRect& box, Qt::Alignment alignment)
{
    // Where the painter draws into an image by whole pixels, the pixels a
    // line may touch outside the box can be kept and put back.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const QTransform& device = painter.deviceTransform();
    if (m_laidOut && target && device.type() <= QTransform::TxTranslate &&
        device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy()) &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver && keepsBytes(target) && !m_font.underline() &&
        !m_font.strikeOut() && !m_font.overline()) {
        paintLines(painter, box, alignment, *static_cast<const QImage*>(target));
        return;
    }
    // Clipped to the box, as drawText clips, unless nothing would be cut:
    // a clip of its own makes every glyph's blit set the clip up again.
    if (reachesOutside(box, alignment))
        clipToBox(painter, box);
    if (!m_laidOut) {
        keepPainterState(painter);
        painter.setFont(m_font);
        painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), m_caption);
        return;
    }
    for (int i = 0; i < m_layout->lineCount(); ++i)
        m_layout->lineAt(i).draw(&painter, QPointF(box.x() + lineOffset(i, box, alignment), box.y()));
}

void CaptionLayout::draw(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                         const QFont& font)
{
    prepare(box.width(), caption, font);
    paint(painter, box, alignment);
}

void CaptionLayout::drawShown(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                              const QFont& font)
{
    if (m_hasSource && m_sourceBox == box.size() && m_source == caption && m_sourceFont == font) {
        m_reused = true;
    } else {
        // The caption itself, shared, where all of it shows and it has no
        // carriage return: a resize step asks again for a thousand boxes.
        // ShownLength gives two lines at least, whatever the font.
        const qsizetype twoLines = 2 * (2 * qsizetype(std::max(0, box.width())) + 2);
        QString shown = caption.size() <= twoLines ? caption : caption.left(ShownLength(box, font));
        if (shown.contains(u'\r')) {
            shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        }
        prepare(box.width(), shown, font);
        m_source = caption;
        m_sourceBox = box.size();
        m_sourceFont = font;
        m_hasSource = true;
    }
    paint(painter, box, alignment);
}

void CaptionLayouts::unlink(size_t at)
{
    Slot& slot = s_slots[at];
    (slot.older == None ? s_oldest : s_slots[slot.older].newer) = slot.newer;
    (slot.newer == None ? s_newest : s_slots[slot.newer].older) = slot.older;
    slot.older = slot.newer = None;
}

void CaptionLayouts::linkNewest(size_t at)
{
    Slot& slot = s_slots[at];
    slot.older = s_newest;
    slot.newer = None;
    (s_newest == None ? s_oldest : s_slots[s_newest].newer) = at;
    s_newest = at;
}

void CaptionLayouts::drop(size_t at)
{
    unlink(at);
    Slot& slot = s_slots[at];
    if (slot.holder)
        *slot.holder = gone();
    slot.holder = nullptr;
    slot.layout.reset();
    s_free.push_back(at);
}

CaptionLayout& CaptionLayouts::use(CaptionLayout*& holder)
{
    ++s_paints;
    size_t at = 0;
    if (holder && holder != gone()) {
        // A repaint asks for every caption it shows: a layout already the
        // newest stays where it is in the order.
        at = static_cast<Kept*>(holder)->slot;
        if (at != s_newest) {
            unlink(at);
            linkNewest(at);
        }
    } else {
        // A layout given away and asked for again would give away another
        // that is asked for next: the pool grows instead.
        if (holder != gone() && kept() >= Capacity && s_slots[s_oldest].pass != s_pass)
            drop(s_oldest);
        if (!s_free.empty()) {
            at = s_free.back();
            s_free.pop_back();
        } else {
            at = s_slots.size();
            s_slots.emplace_back();
        }
        Slot& slot = s_slots[at];
        slot.layout = std::make_unique<Kept>();
        slot.layout->slot = at;
        slot.holder = &holder;
        holder = slot.layout.get();
        ++s_taken;
        linkNewest(at);
    }
    Slot& slot = s_slots[at];
    slot.used = s_paints;
    slot.pass = s_pass;
    // Above the bound, a layout not painted in the current pass nor in the
    // last paints of twice as many captions as are kept goes: a repaint of
    // them all, and room for the few paints of a hover between two.
    if (kept() > Capacity) {
        const Slot& oldest = s_slots[s_oldest];
        if (oldest.pass != s_pass && s_paints - oldest.used > 2 * kept())
            drop(s_oldest);
    }
    return *holder;
}

void CaptionLayouts::release(CaptionLayout*& holder)
{
    if (holder && holder != gone())
        drop(static_cast<Kept*>(holder)->slot);
    holder = nullptr;
}

