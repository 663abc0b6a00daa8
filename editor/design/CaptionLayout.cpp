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
#include <cmath>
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

// Whether a line draws glyphs of a font with pictures of its own colours,
// rather than masks the pen's colour fills.
bool hasColourGlyphs(const QTextLine& line)
{
    // A font's tables are read from its file: asked once for each font.
    static QHash<QString, bool> coloured;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QString key = font.familyName() + u'\n' + font.styleName();
        auto known = coloured.constFind(key);
        if (known == coloured.cend()) {
            bool any = false;
            for (const char* table : {"COLR", "CBDT", "sbix", "SVG "})
                any = any || !font.fontTable(table).isEmpty();
            known = coloured.insert(key, any);
        }
        if (*known)
            return true;
    }
    return false;
}

// The line shapes a caption keeps the drawn pixels of.
constexpr size_t KeptInks = 16;

// An image whose pixels a line drawn aside in its format can be compared by.
bool drawnAside(const QPaintDevice* target)
{
    if (target->devType() != QInternal::Image)
        return false;
    const QPixelFormat format = QImage::toPixelFormat(static_cast<const QImage*>(target)->format());
    return format.colorModel() == QPixelFormat::RGB && format.bitsPerPixel() >= 16;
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

bool CaptionLayout::fitsUnbroken(int width)
{
    // The same breaks: every line still fits with its glyphs, and a line
    // the width ended still cannot take the next line's first word (up to
    // where a line may break, as the layout breaks). Two pixels of room
    // for rounding and the glyphs' overhang.
    const int lines = m_layout->lineCount();
    std::optional<QTextBoundaryFinder> breaks;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (std::max(line.naturalTextWidth(), lineInk(i).right()) + 2 > width)
            return false;
        const int end = line.textStart() + line.textLength();
        if (i + 1 == lines || (end > 0 && m_layout->text().at(end - 1) == QChar::LineSeparator))
            continue;
        const QTextLine next = m_layout->lineAt(i + 1);
        const int start = next.textStart();
        if (!breaks)
            breaks.emplace(QTextBoundaryFinder::Line, m_layout->text());
        breaks->setPosition(start);
        int wordEnd = int(breaks->toNextBoundary());
        if (wordEnd < 0 || wordEnd > start + next.textLength())
            wordEnd = start + next.textLength();
        while (wordEnd > start + 1 && m_layout->text().at(wordEnd - 1).isSpace())
            --wordEnd;
        const qreal word = next.cursorToX(wordEnd) - next.cursorToX(start);
        const qreal taken = line.cursorToX(end) - line.cursorToX(line.textStart());
        if (taken + word <= width + 2)
            return false;
    }
    return true;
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

const QRectF& CaptionLayout::lineInk(int line)
{
    if (!m_inkKnown) {
        m_lineInk.assign(size_t(m_layout->lineCount()), QRectF());
        // Each glyph's own extent as its font draws it (a run's bounding
        // rectangle is the line's, not the glyphs').
        for (int i = 0; i < m_layout->lineCount(); ++i)
            for (const QGlyphRun& run : m_layout->lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                    m_lineInk[size_t(i)] |= font.boundingRect(glyphs.at(g)).translated(positions.at(g));
            }
        m_inkKnown = true;
    }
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
        kept.start = textLine.textStart();
        kept.length = textLine.textLength();
        kept.format = format;
        kept.fraction = fraction;
        kept.hints = hints;
        // Drawn aside onto the glyphs' extents as the font gives them, with
        // room around; a line that touches the edge of the room may reach
        // further and is clipped as before.
        constexpr int room = 4;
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
        const bool coloured = hasColourGlyphs(textLine);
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

// The parts of ink outside box, at most four.
std::vector<QRect> outside(const QRect& ink, const QRect& box)
{
    std::vector<QRect> parts;
    const QRect inside = ink & box;
    if (ink.top() < inside.top())
        parts.emplace_back(QPoint(ink.left(), ink.top()), QPoint(ink.right(), inside.top() - 1));
    if (ink.bottom() > inside.bottom())
        parts.emplace_back(QPoint(ink.left(), inside.bottom() + 1), QPoint(ink.right(), ink.bottom()));
    if (ink.left() < inside.left())
        parts.emplace_back(QPoint(ink.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom()));
    if (ink.right() > inside.right())
        parts.emplace_back(QPoint(inside.right() + 1, inside.top()), QPoint(ink.right(), inside.bottom()));
    return parts;
}

// Up to this many pixels outside the box are kept aside and put back
// rather than clipped: a clip of its own makes the glyphs' blits set up a
// clip line for every line of the target, a column of a glyph's edge costs
// a few pixels.
constexpr int KeptAsidePixels = 256;



} // namespace

void CaptionLayout::paintLines(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QImage& target)
{
    // The painter moves by whole pixels: each line touches the pixels it
    // touched when drawn aside. A line wholly outside the box is not drawn
    // (the clip would take all of it), one wholly inside needs no clip. Of
    // a line the box cuts, the few pixels it would touch outside the box are
    // kept and put back after it, which leaves them as a clip would.
    const QTransform& device = painter.deviceTransform();
    const QPoint offset(int(device.dx()), int(device.dy()));
    const QRect deviceBox = box.translated(offset);
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QPointF origin(box.x() + lineOffset(i, box, alignment), box.y());
        const QTextLine line = m_layout->lineAt(i);
        // The font's extents with the room reachesOutside gives them tell
        // most lines apart without drawing them aside: well inside the box,
        // or well outside it.
        const QRectF& extent = lineInk(i);
        if (!extent.isEmpty()) {
            const QRectF reach = extent.translated(origin).adjusted(-2, -2, 2, 2);
            if (QRectF(box).contains(reach)) {
                line.draw(&painter, origin);
                continue;
            }
            if (!QRectF(box).intersects(reach))
                continue;
        }
        const std::optional<QRect> ink =
            drawnInk(i, origin + QPointF(offset) + line.position(), target.format(), painter.renderHints());
        if (ink && !ink->intersects(deviceBox))
            continue;
        if (m_clipped || (ink && deviceBox.contains(*ink))) {
            line.draw(&painter, origin);
            continue;
        }
        std::vector<std::pair<QRect, QImage>> kept;
        if (ink) {
            int pixels = 0;
            for (const QRect& part : outside(*ink, deviceBox)) {
                const QRect onTarget = part & target.rect();
                pixels += onTarget.width() * onTarget.height();
                if (!onTarget.isEmpty())
                    kept.emplace_back(onTarget, target.copy(onTarget));
            }
            if (pixels > KeptAsidePixels)
                kept.clear();
            else if (kept.empty())
                kept.emplace_back(QRect(), QImage()); // all of it outside the target: nothing to keep
        }
        if (kept.empty()) {
            painter.setClipRect(box, Qt::IntersectClip);
            m_clipped = true;
            line.draw(&painter, origin);
            continue;
        }
        line.draw(&painter, origin);
        const QPainter::CompositionMode mode = painter.compositionMode();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto& [place, pixels] : kept)
            if (!pixels.isNull())
                painter.drawImage(place.topLeft() - offset, pixels);
        painter.setCompositionMode(mode);
        ++m_keptAside;
    }
}

void CaptionLayout::paint(QPainter& painter, const QRect& box, Qt::Alignment alignment)
{
    m_clipped = false;
    m_keptAside = 0;
    // Where the painter draws into an image by whole pixels, each line
    // knows the pixels it touches.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const QTransform& device = painter.deviceTransform();
    if (m_laidOut && target && device.type() <= QTransform::TxTranslate &&
        device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy()) &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver && drawnAside(target) && !m_font.underline() &&
        !m_font.strikeOut() && !m_font.overline()) {
        paintLines(painter, box, alignment, *static_cast<const QImage*>(target));
        return;
    }
    // Clipped to the box, as drawText clips, unless nothing would be cut:
    // a clip of its own makes every glyph's blit set the clip up again.
    if (reachesOutside(box, alignment)) {
        painter.setClipRect(box, Qt::IntersectClip);
        m_clipped = true;
    }
    if (!m_laidOut) {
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
        QString shown = caption.left(ShownLength(box, font));
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        prepare(box.width(), shown, font);
        m_source = caption;
        m_sourceBox = box.size();
        m_sourceFont = font;
        m_hasSource = true;
    }
    paint(painter, box, alignment);
}
