// Painting the page model with QPainter, for the preview, PDF, PNG and the
// printer alike; and the text dump of a page.

#include "common/engine/LongText.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportPicture.h"

#include "common/richtext/RtfReader.h"
#include "common/vb/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTransform>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace engine {

QFont reportFont(const QString& family, double pointSize, bool bold, bool italic, bool underline)
{
    QFont font(family.isEmpty() ? QStringLiteral("Tahoma") : family);
    font.setPixelSize(std::max(20, int(std::lround((pointSize > 0 ? pointSize : 10) * 20))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Twips-sized glyphs scaled down: hinting would distort them.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool layOutRichText(QTextDocument& doc, const QString& text, qint32 width, const std::function<bool()>& stop)
{
    doc.setUndoRedoEnabled(false);
    if (!richtext::setDocumentRtf(doc, text, stop))
        return false;
    doc.setDocumentMargin(0);
    // The document lays out in pixels at 96 dpi.
    doc.setTextWidth(vb::twipsToFractionalPixels(width));
    return true;
}

namespace {

// Where the item's image goes: the whole picture's place, and within it the
// part the image holds.
QRectF drawnTarget(const DrawItem& item)
{
    const bool part = !item.pictureSize.isEmpty() && !item.picturePart.isEmpty();
    const QSizeF whole = part ? QSizeF(item.pictureSize) : QSizeF(item.image.size());
    const QRectF target = pictureTarget(QRectF(item.rect), whole, item.sizeMode, item.pictureAlignment);
    if (!part || whole.isEmpty())
        return target;
    const double x = target.width() / whole.width();
    const double y = target.height() / whole.height();
    const QRect& p = item.picturePart;
    return QRectF(target.left() + p.left() * x, target.top() + p.top() * y, p.width() * x, p.height() * y);
}

// The part of `rect` the painter's device shows.
QRectF shownPart(const QPainter& p, const QRectF& rect)
{
    const QPaintDevice* device = p.device();
    if (device && p.transform().isInvertible())
        return rect & p.transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    return rect;
}

// A rich text item's document as it is painted; read a piece at a time
// with `stop` asked between the pieces, nullptr when it stopped.
std::unique_ptr<QTextDocument> richDocument(const DrawItem& item, const std::function<bool()>& stop)
{
    auto doc = std::make_unique<QTextDocument>();
    if (!layOutRichText(*doc, item.rtf, item.rect.width(), stop))
        return nullptr;
    return doc;
}

// Paints the part of the item's document that the device shows: a text that
// grew over many pages is laid out and drawn only as far as this page needs.
void paintRichDocument(QPainter& p, const DrawItem& item, QTextDocument& doc)
{
    // A text that goes on over pages paints on each only its part.
    const QRect area = item.shownRect();
    const QRectF shown = shownPart(p, area);
    if (shown.isEmpty())
        return;
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.translate(item.rect.topLeft());
    p.scale(vb::TwipsPerPixel, vb::TwipsPerPixel);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    QRectF clip = shown.translated(-QPointF(item.rect.topLeft())).adjusted(-vb::TwipsPerPixel, -vb::TwipsPerPixel, vb::TwipsPerPixel, vb::TwipsPerPixel);
    if (!item.clip.isEmpty()) {
        // The part ends at line tops: the lines of the parts above and below,
        // which touch it, are drawn on their own pages only. Half a pixel in,
        // as the layout rounds the lines' places finer than a twip.
        const qreal top = area.top() - item.rect.top();
        const qreal bottom = top + area.height();
        clip.setTop(std::max(clip.top(), top + vb::TwipsPerPixel / 2.0));
        clip.setBottom(std::min(clip.bottom(), bottom - vb::TwipsPerPixel / 2.0));
    }
    context.clip = QRectF(clip.topLeft() / vb::TwipsPerPixel, clip.size() / vb::TwipsPerPixel);
    doc.documentLayout()->draw(&p, context);
    p.restore();
}

// Draws a long word-wrapped text as drawText draws it, but laid out and
// drawn only as far as the device shows it: a text grown over many pages
// would otherwise be laid out whole for each. False when `stop` said so.
bool drawLongText(QPainter& p, const QFont& font, const DrawItem& item, int flags, const std::function<bool()>& stop)
{
    const QRectF rect(item.rect);
    const QRectF shown = shownPart(p, rect);
    if (shown.isEmpty())
        return true;
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    // Ink may stand out of a line's box by a little.
    const qreal spare = QFontMetricsF(font).height();
    TextPieces pieces(font, rect.width(), flags, item.text, stop);
    bool stopped = false;
    while (pieces.next()) {
        if (stop && stop()) {
            stopped = true;
            break;
        }
        const qreal top = rect.top() + pieces.top();
        // drawText lays out no line below the box.
        if (top > shown.bottom() + spare || top >= rect.bottom())
            break;
        if (top + pieces.height() + spare < shown.top())
            continue;
        p.drawText(QRectF(rect.left(), top, rect.width(), rect.bottom() - top), flags, pieces.piece());
    }
    p.restore();
    return !stopped && !pieces.stopped();
}

void paintShape(QPainter& p, const DrawItem& item)
{
    switch (item.kind) {
    case DrawItem::Kind::Fill:
        p.fillRect(item.rect, item.color);
        break;
    case DrawItem::Kind::Frame:
    case DrawItem::Kind::Ellipse: {
        const double w = item.penWidth;
        const QRectF r = QRectF(item.rect).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        if (item.filled) {
            p.setPen(Qt::NoPen);
            p.setBrush(item.color);
        } else {
            p.setPen(QPen(item.color, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
        }
        if (item.kind == DrawItem::Kind::Frame)
            p.drawRect(r);
        else
            p.drawEllipse(r);
        break;
    }
    case DrawItem::Kind::Line: {
        p.setPen(QPen(item.color, item.penWidth, Qt::SolidLine, Qt::FlatCap));
        const QRectF r(item.rect);
        if (item.slantUp)
            p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.top()));
        else
            p.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    case DrawItem::Kind::Text:
        // Drawn by PagePainter, which knows the text styles.
        break;
    case DrawItem::Kind::Picture: {
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform, item.sizeMode != 1);
        p.drawImage(drawnTarget(item), item.image);
        p.restore();
        break;
    }
    case DrawItem::Kind::RichText:
        if (const std::unique_ptr<QTextDocument> doc = richDocument(item, nullptr))
            paintRichDocument(p, item, *doc);
        break;
    }
}

// A text style of the page items: its font, and for each character met
// whether the glyph's ink stays inside the character's own cell (its
// advance across, the font's ascent and descent up and down) with a margin
// of two device pixels. A text of such characters whose lines fit its box
// cannot paint outside the box, so it needs no clip of its own: a clip per
// text costs the PDF a clip path and a graphics state for every item.
struct TextStyle {
    QFont font;
    QFontMetricsF metrics;
    QHash<char16_t, bool> inkInCell;
    // Single lines laid out in this style by their text: a report repeats
    // many of its texts (amounts, names, headers), and a line shaped once
    // is drawn again wherever its text recurs.
    std::unordered_map<QString, std::unique_ptr<QTextLayout>> lines;

    explicit TextStyle(const QFont& f) : font(f), metrics(f) {}

    // The text laid out on one line as QPainter::drawText lays it out.
    QTextLine line(const QFont& painterFont, const QString& text)
    {
        std::unique_ptr<QTextLayout>& layout = lines[text];
        if (!layout) {
            layout = std::make_unique<QTextLayout>(text, painterFont);
            QTextOption option;
            option.setTextDirection(Qt::LeftToRight);
            option.setAlignment(Qt::AlignLeft);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            layout->endLayout();
        }
        return layout->lineAt(0);
    }

    // The glyph and advance of each character met, as a line of that
    // character alone is shaped; `plain` when it is drawn from the style's
    // own font (no fallback font) as one glyph.
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        qreal overhang = 0; // what the ink of the glyph stands out right of its advance
        bool plain = false;
    };
    QHash<char16_t, Glyph> glyphs;
    // Whether two characters shaped together give their two glyphs side by
    // side at their own advances: no kerning, no ligature.
    QHash<quint32, bool> plainPairs;
    QRawFont raw;
    qreal lineHeight = 0, glyphAscent = 0;

    const Glyph& glyph(const QFont& painterFont, char16_t c)
    {
        auto found = glyphs.constFind(c);
        if (found != glyphs.cend())
            return *found;
        Glyph g;
        QTextLine l = line(painterFont, QString(QChar(c)));
        const QList<QGlyphRun> runs = l.glyphRuns();
        if (runs.size() == 1 && runs.front().glyphIndexes().size() == 1) {
            const QGlyphRun& run = runs.front();
            if (!raw.isValid()) {
                raw = run.rawFont();
                lineHeight = l.ascent() + l.descent();
                glyphAscent = l.ascent();
            }
            g.index = run.glyphIndexes().front();
            g.advance = l.horizontalAdvance();
            g.overhang = l.naturalTextWidth() - l.horizontalAdvance();
            g.plain = run.rawFont() == raw && run.positions().front() == QPointF(0, l.ascent()) && l.ascent() + l.descent() == lineHeight;
        }
        lines.erase(QString(QChar(c)));
        return *glyphs.insert(c, g);
    }

    bool plainPair(const QFont& painterFont, char16_t a, char16_t b)
    {
        const quint32 key = (quint32(a) << 16) | b;
        auto found = plainPairs.constFind(key);
        if (found != plainPairs.cend())
            return *found;
        const Glyph& ga = glyph(painterFont, a);
        const Glyph& gb = glyph(painterFont, b);
        const QString text = QString(QChar(a)) + QChar(b);
        QTextLine l = line(painterFont, text);
        const QList<QGlyphRun> runs = l.glyphRuns();
        bool plain = false;
        if (runs.size() == 1 && runs.front().glyphIndexes().size() == 2) {
            const QGlyphRun& run = runs.front();
            plain = run.rawFont() == raw && run.glyphIndexes() == QList<quint32>{ga.index, gb.index}
                && run.positions() == QList<QPointF>{QPointF(0, l.ascent()), QPointF(ga.advance, l.ascent())}
                && l.horizontalAdvance() == ga.advance + gb.advance;
        }
        lines.erase(text);
        return *plainPairs.insert(key, plain);
    }

    // The glyphs of a text of plain characters placed as a line of it laid out
    // would place them, from the glyphs and pairs measured; false for a text
    // that needs its own layout. `width` is what the line's ink takes across
    // (naturalTextWidth), `advance` where the next text would start.
    bool glyphRun(const QFont& painterFont, const QString& text, QGlyphRun& run, qreal& width, qreal& advance)
    {
        if (text.size() > 256)
            return false;
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(text.size());
        positions.reserve(text.size());
        qreal x = 0;
        char16_t previous = 0;
        const Glyph* last = nullptr;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            // Spaces end or share a line's width in ways of their own.
            if (c <= ' ')
                return false;
            const Glyph& g = glyph(painterFont, c);
            if (!g.plain || (previous && !plainPair(painterFont, previous, c)))
                return false;
            indexes.push_back(g.index);
            positions.push_back(QPointF(x, 0));
            x += g.advance;
            previous = c;
            last = &g;
        }
        if (!last)
            return false;
        advance = x;
        width = x + last->overhang;
        run.setRawFont(raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        return true;
    }

    // Most texts of a long report occur once; the lines kept stay few.
    void keepFewLines()
    {
        if (lines.size() >= 1000)
            lines.clear();
    }
};

// Draws a text of one line that fits its box as QPainter::drawText(rect,
// flags, text) draws it, from the line laid out for its style and text;
// false (nothing drawn) for a text that takes the general way: several
// lines, a line that may not fit, alignments other than left, right and
// centre, or a painter that lays out right to left or turns its texts.
// The characters of a text drawn without a clip read left to right.
bool drawLine(QPainter& p, TextStyle& style, const DrawItem& item)
{
    const QString& text = item.text;
    constexpr int plain = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
    if (text.isEmpty() || (item.alignment & ~plain) || p.layoutDirection() == Qt::RightToLeft
        || p.transform().type() > QTransform::TxScale || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            return false;
    }
    const double scaleX = p.transform().m11();
    const double scaleY = p.transform().m22();
    if (scaleX <= 0 || scaleY <= 0)
        return false;
    style.keepFewLines();
    // The PDF writes the glyphs a line hands it as they are: a text whose
    // characters shape one by one goes there without a layout of its own.
    QGlyphRun run;
    qreal width = 0, advance = 0, height = 0;
    const bool glyphs = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf
        && style.glyphRun(p.font(), text, run, width, advance);
    QTextLine line;
    if (glyphs) {
        height = style.lineHeight;
    } else {
        line = style.line(p.font(), text);
        width = line.naturalTextWidth();
        advance = line.horizontalAdvance();
        // drawText places the line by its height before rounding.
        height = line.ascent() + line.descent();
    }
    const QRectF r(item.rect);
    // Two device pixels to spare either way: drawText, measuring the same
    // line in its own fixed point, would neither wrap nor clip it.
    if (width > r.width() - 2 / scaleX || height > r.height() - 2 / scaleY)
        return false;
    qreal yoff = 0;
    if (item.alignment & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (item.alignment & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    if (item.alignment & Qt::AlignRight)
        xoff = r.width() - advance;
    else if (item.alignment & Qt::AlignHCenter)
        xoff = (r.width() - advance) / 2;
    const QPointF origin(r.x() + xoff, r.y() + yoff);
    if (glyphs)
        p.drawGlyphRun(origin + QPointF(0, style.glyphAscent), run);
    else
        line.draw(&p, origin);
    return true;
}

} // namespace

struct PagePainter::Styles {
    using Key = std::tuple<QString, double, bool, bool, bool>;
    std::map<Key, TextStyle> styles;
    // The last rich text painted: a text that grew over many pages is read
    // and laid out once for all of them.
    QString richText;
    int richWidth = 0;
    std::unique_ptr<QTextDocument> richDoc;

    QTextDocument* richDocumentOf(const DrawItem& item, const std::function<bool()>& stop)
    {
        if (!richDoc || richWidth != item.rect.width() || richText != item.rtf) {
            richDoc = richDocument(item, stop);
            richText = richDoc ? item.rtf : QString();
            richWidth = item.rect.width();
        }
        return richDoc.get();
    }
    int dpi = 0;
    double twipsToDevice = 0;

    TextStyle& style(const QPaintDevice* on, double scale, const DrawItem& item)
    {
        // The fonts resolve against the device's resolution and the margin
        // is in its pixels.
        const int onDpi = on ? on->logicalDpiY() : 0;
        if (onDpi != dpi || scale != twipsToDevice) {
            styles.clear();
            dpi = onDpi;
            twipsToDevice = scale;
        }
        Key key(item.fontName, item.fontSize, item.bold, item.italic, item.underline);
        auto found = styles.find(key);
        if (found == styles.end()) {
            QFont font = reportFont(item.fontName, item.fontSize, item.bold, item.italic, item.underline);
            if (on)
                font = QFont(font, on);
            found = styles.emplace(std::move(key), TextStyle(font)).first;
        }
        return found->second;
    }

    // True when the text drawn into `item.rect` may paint outside it although
    // Qt found its lines inside (Qt clips the lines that do not fit itself).
    bool needsClip(TextStyle& style, const DrawItem& item) const
    {
        // Underlines, and bold or slanted faces that may be made up from the
        // regular one, are not covered by the glyph measures.
        if (item.underline || item.bold || item.italic || (item.alignment & Qt::TextDontClip))
            return true;
        const double margin = 2 / twipsToDevice;
        for (const QChar c : item.text) {
            const char16_t u = c.unicode();
            if (u == ' ' || u == '\n' || u == '\r' || u == '\t')
                continue;
            // Scripts whose shaping moves or joins glyphs are measured by their clip.
            const bool simple = (u > 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x300 && u != 0xad)
                || (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205e) || (u >= 0x20a0 && u < 0x20d0);
            if (!simple)
                return true;
            auto known = style.inkInCell.constFind(u);
            if (known == style.inkInCell.cend()) {
                const QFontMetricsF& fm = style.metrics;
                // A character no font has is drawn as a box of its own.
                bool inside = fm.inFont(c);
                if (inside) {
                    const QRectF ink = fm.boundingRect(c);
                    inside = ink.left() >= margin && ink.right() <= fm.horizontalAdvance(c) - margin
                        && ink.top() >= -fm.ascent() + margin && ink.bottom() <= fm.descent() - margin;
                }
                known = style.inkInCell.insert(u, inside);
            }
            if (!known.value())
                return true;
        }
        return false;
    }
};

PagePainter::PagePainter() : m_styles(std::make_unique<Styles>()) {}

PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter& painter, const ReportPage& page, double twipsToDevice, const std::function<bool()>& stop)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(twipsToDevice, twipsToDevice);
    // A painter whose pen never changed leaves the PDF engine without a
    // plain pen, and it then writes the page's scale again for every text;
    // a pen set once lets it write the scale once a page.
    painter.setPen(Qt::NoPen);
    painter.setPen(QPen());
    const TextStyle* current = nullptr;
    constexpr size_t StopEvery = 256;
    size_t count = 0;
    for (const DrawItem& item : page.items) {
        if (stop && ++count % StopEvery == 0 && stop())
            break;
        if (item.kind == DrawItem::Kind::RichText) {
            QTextDocument* doc = m_styles->richDocumentOf(item, stop);
            if (!doc)
                break; // stopped while it was read
            paintRichDocument(painter, item, *doc);
            continue;
        }
        if (item.kind != DrawItem::Kind::Text) {
            paintShape(painter, item);
            continue;
        }
        TextStyle& style = m_styles->style(painter.device(), twipsToDevice, item);
        if (&style != current) {
            painter.setFont(style.font);
            current = &style;
        }
        painter.setPen(item.color);
        const int flags = item.alignment | (item.wrap ? Qt::TextWordWrap : 0);
        // Top-aligned: each piece then starts where its first line is.
        if (item.wrap && item.text.size() >= LongTextLength && !(item.alignment & (Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignJustify))) {
            if (!drawLongText(painter, style.font, item, flags, stop))
                break;
            continue;
        }
        if (!m_styles->needsClip(style, item)) {
            if (!drawLine(painter, style, item))
                painter.drawText(QRectF(item.rect), flags, item.text);
            continue;
        }
        painter.save();
        painter.setClipRect(item.rect, Qt::IntersectClip);
        painter.drawText(QRectF(item.rect), flags, item.text);
        painter.restore();
    }
    painter.restore();
}

void paintPage(QPainter& painter, const ReportPage& page, double twipsToDevice)
{
    PagePainter().paint(painter, page, twipsToDevice);
}

QString dumpPage(const ReportPage& page)
{
    static const char* kinds[] = {"fill", "frame", "ellipse", "line", "text", "picture", "richtext"};
    QString out;
    for (const DrawItem& item : page.items) {
        QString text = item.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out += QStringLiteral("%1 %2 %3,%4,%5,%6 %7\n")
                   .arg(page.number)
                   .arg(QLatin1String(kinds[int(item.kind)]))
                   .arg(item.rect.left())
                   .arg(item.rect.top())
                   .arg(item.rect.width())
                   .arg(item.rect.height())
                   .arg(text);
    }
    return out;
}

} // namespace engine
