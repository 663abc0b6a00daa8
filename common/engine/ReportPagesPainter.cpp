// Painting the page model with QPainter, for the preview, PDF, PNG and the
// printer alike; and the text dump of a page.

#include "common/engine/LongText.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/RichParagraphs.h"
#include "common/engine/RichTextPicture.h"

#include "common/richtext/RtfReader.h"
#include "common/vb/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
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
    return cutLongParagraphs(doc, stop);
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

// The first line of a part of a rich text that the document's own drawing
// would not start with, drawn on its own.
struct PartStart {
    QTextBlock block;
    int line = -1;
    bool onlyByHand = false; // the part holds that line alone
};

qreal lineBottom(const QTextLayout& layout, const QTextLine& line)
{
    return layout.position().y() + line.y() + std::max(line.height(), line.ascent() + line.descent());
}

// Sets the top of `clip` (document pixels) for a part starting at the line
// at `partTop`. Qt draws a paragraph from the last of its lines that ends
// above the clip, so the part's own first line must end above it; where
// that line closes its paragraph, the clip passes the paragraph, and the
// line is drawn on its own.
PartStart clipToPartStart(const QTextDocument& doc, QRectF& clip, qreal partTop)
{
    QAbstractTextDocumentLayout* docLayout = doc.documentLayout();
    const QTextBlock block = doc.findBlock(std::max(docLayout->hitTest(QPointF(0, partTop + 0.5), Qt::FuzzyHit), 0));
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout)
        return {};
    int first = -1;
    for (int i = 0; i < layout->lineCount() && first < 0; ++i)
        if (layout->position().y() + layout->lineAt(i).y() >= partTop - 0.25)
            first = i;
    if (first < 0)
        return {};
    const qreal firstBottom = lineBottom(*layout, layout->lineAt(first));
    if (first == 0) {
        // A paragraph above whose last line reaches into the part ends above the clip.
        const QTextBlock above = block.previous();
        const qreal aboveBottom = above.isValid() ? docLayout->blockBoundingRect(above).bottom() : clip.top();
        if (aboveBottom >= clip.top() && aboveBottom + 0.01 < std::min(firstBottom, clip.bottom()))
            clip.setTop(aboveBottom + 0.01);
        return {};
    }
    if (first + 1 < layout->lineCount()) {
        // Halfway to the next line's end: Qt's measure of a line may take
        // in its leading.
        const qreal top = (firstBottom + lineBottom(*layout, layout->lineAt(first + 1))) / 2;
        if (top < clip.bottom()) {
            clip.setTop(top);
            return {};
        }
    }
    const qreal blockBottom = docLayout->blockBoundingRect(block).bottom();
    PartStart start{block, first, !(blockBottom + 0.01 < clip.bottom())};
    if (!start.onlyByHand)
        clip.setTop(std::max(clip.top(), blockBottom + 0.01));
    return start;
}

// Paints the part of the item's document that the device shows: a text that
// grew over many pages is laid out and drawn only as far as this page needs,
// laid out a piece at a time with `stop` asked between from `laidOut` (the
// last paragraph laid out for the pages before); false once it said so.
bool paintRichDocument(QPainter& p, const DrawItem& item, QTextDocument& doc, const std::function<bool()>& stop = nullptr,
                       QTextBlock* laidOut = nullptr)
{
    // A text that goes on over pages paints on each only its part.
    const QRect area = item.shownRect();
    const QRectF shown = shownPart(p, area);
    if (shown.isEmpty())
        return true;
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
    QTextBlock from;
    const bool done = !stop || layOutDocument(doc, stop, context.clip.bottom(), laidOut ? *laidOut : from);
    if (done) {
        const PartStart start = item.clip.isEmpty() ? PartStart{}
                                                    : clipToPartStart(doc, context.clip, (area.top() - item.rect.top()) / vb::TwipsPerPixel);
        if (start.line >= 0) {
            p.setPen(context.palette.color(QPalette::Text));
            const QTextLayout* layout = start.block.layout();
            layout->lineAt(start.line).draw(&p, layout->position());
        }
        if (!start.onlyByHand)
            doc.documentLayout()->draw(&p, context);
    }
    p.restore();
    return done;
}

} // namespace

QImage richTextPicture(const QString& text, const QSize& box)
{
    const QRect pixels = vb::twipsToPixels(QRect(QPoint(0, 0), box));
    if (pixels.width() <= 0 || pixels.height() <= 0 || text.isEmpty())
        return QImage();
    DrawItem item;
    item.kind = DrawItem::Kind::RichText;
    item.rect = QRect(QPoint(0, 0), box);
    item.rtf = text;
    const std::unique_ptr<QTextDocument> doc = richDocument(item, nullptr);
    if (!doc)
        return QImage();
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The page's painting in twips, shown one pixel for each of them.
    painter.scale(1.0 / vb::TwipsPerPixel, 1.0 / vb::TwipsPerPixel);
    paintRichDocument(painter, item, *doc);
    painter.end();
    // The pixels alone: the painted picture keeps its painter's engine, on
    // the heap as long as the picture, which a designer holds for each of
    // thousands of rich texts.
    return picture.copy();
}

namespace {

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

// Characters drawn one glyph beside the other, in any script that neither
// moves, joins nor reorders its glyphs: Latin and its accents, punctuation,
// currency signs.
bool simpleCharacter(char16_t u)
{
    return (u > 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x300 && u != 0xad) || (u >= 0x2010 && u <= 0x2027)
        || (u >= 0x2030 && u <= 0x205e) || (u >= 0x20a0 && u < 0x20d0);
}

// A text laid out on one line by QTextLayout, as drawText lays out a line of
// `text` (with `trailingSpaces`, the blanks at its end count in its width).
std::unique_ptr<QTextLayout> layOutLine(const QFont& font, const QString& text, bool trailingSpaces)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    if (trailingSpaces)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// The glyphs of a one-line text as its line laid out places them, from the
// left end of the line: `width` is what the line's ink takes across
// (naturalTextWidth), `advance` where the next text would start.
struct GlyphLine {
    QVarLengthArray<quint32, 64> indexes;
    QVarLengthArray<qreal, 64> xs;
    qreal width = 0;
    qreal advance = 0;
};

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
        if (!layout)
            layout = layOutLine(painterFont, text, false);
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
        bool known = false;
    };
    // The characters of the first code page, met in most texts, by their
    // code; the others by a hash.
    static constexpr char16_t Direct = 0x100;
    std::vector<Glyph> directGlyphs = std::vector<Glyph>(Direct);
    QHash<char16_t, Glyph> glyphs;
    // Whether two characters shaped together give their two glyphs side by
    // side at their own advances: no kerning, no ligature. 0 not measured,
    // 1 plain, 2 not.
    std::vector<quint8> directPairs = std::vector<quint8>(size_t(Direct) * Direct);
    QHash<quint32, bool> plainPairs;
    QRawFont raw;
    qreal lineHeight = 0, glyphAscent = 0;

    const Glyph& glyph(const QFont& painterFont, char16_t c)
    {
        if (c < Direct && directGlyphs[c].known)
            return directGlyphs[c];
        if (c >= Direct) {
            auto found = glyphs.constFind(c);
            if (found != glyphs.cend())
                return *found;
        }
        Glyph g;
        g.known = true;
        // A blank counts in the width of a line of it alone only with its
        // trailing blanks.
        const std::unique_ptr<QTextLayout> layout = layOutLine(painterFont, QString(QChar(c)), true);
        const QTextLine l = layout->lineAt(0);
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
        if (c < Direct)
            return directGlyphs[c] = g;
        return *glyphs.insert(c, g);
    }

    bool plainPair(const QFont& painterFont, char16_t a, char16_t b)
    {
        quint8* direct = a < Direct && b < Direct ? &directPairs[size_t(a) * Direct + b] : nullptr;
        if (direct && *direct)
            return *direct == 1;
        const quint32 key = (quint32(a) << 16) | b;
        if (!direct) {
            auto found = plainPairs.constFind(key);
            if (found != plainPairs.cend())
                return *found;
        }
        const Glyph ga = glyph(painterFont, a);
        const Glyph gb = glyph(painterFont, b);
        const std::unique_ptr<QTextLayout> layout = layOutLine(painterFont, QString(QChar(a)) + QChar(b), true);
        const QTextLine l = layout->lineAt(0);
        const QList<QGlyphRun> runs = l.glyphRuns();
        bool plain = false;
        if (runs.size() == 1 && runs.front().glyphIndexes().size() == 2) {
            const QGlyphRun& run = runs.front();
            plain = run.rawFont() == raw && run.glyphIndexes() == QList<quint32>{ga.index, gb.index}
                && run.positions() == QList<QPointF>{QPointF(0, l.ascent()), QPointF(ga.advance, l.ascent())}
                && l.horizontalAdvance() == ga.advance + gb.advance;
        }
        if (direct) {
            *direct = plain ? 1 : 2;
            return plain;
        }
        return *plainPairs.insert(key, plain);
    }

    // The glyphs of a text of plain characters placed as a line of it laid out
    // would place them, from the glyphs and pairs measured; false for a text
    // that needs its own layout. Blanks stand between the words only: at
    // either end they count in a line's width in ways of their own.
    bool glyphLine(const QFont& painterFont, const QString& text, GlyphLine& out)
    {
        if (text.size() > 256 || text.isEmpty() || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
            return false;
        out.indexes.clear();
        out.xs.clear();
        qreal x = 0, overhang = 0;
        char16_t previous = 0;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            // A copy: measuring a pair may add to the glyphs kept.
            const Glyph g = glyph(painterFont, c);
            if (!g.plain || (previous && !plainPair(painterFont, previous, c)))
                return false;
            out.indexes.push_back(g.index);
            out.xs.push_back(x);
            x += g.advance;
            overhang = g.overhang;
            previous = c;
        }
        out.advance = x;
        out.width = x + overhang;
        return true;
    }

    // Most texts of a long report occur once; the lines kept stay few.
    void keepFewLines()
    {
        if (lines.size() >= 1000)
            lines.clear();
    }
};

// Where a text of one line that fits its box goes as QPainter::drawText(rect,
// flags, text) places it: from its glyphs where `glyphs` allows and the text
// shapes glyph by glyph, else from the line laid out for its style and text.
struct PlacedLine {
    bool glyphs = false;
    GlyphLine glyphLine;
    QTextLine line;
    QPointF origin; // the line's top left
};

// False for a text that takes the general way: several lines, a line that
// may not fit, alignments other than left, right and centre, characters of
// scripts shaped or ordered in ways of their own, or a painter that lays
// out right to left or turns its texts.
bool placeLine(const QPainter& p, TextStyle& style, const DrawItem& item, bool glyphs, PlacedLine& placed)
{
    const QString& text = item.text;
    constexpr int plain = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
    if (text.isEmpty() || (item.alignment & ~plain) || p.layoutDirection() == Qt::RightToLeft
        || p.transform().type() > QTransform::TxScale || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    // Scripts shaped or ordered in ways of their own take drawText's way.
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && !simpleCharacter(c.unicode()))
            return false;
    }
    const double scaleX = p.transform().m11();
    const double scaleY = p.transform().m22();
    if (scaleX <= 0 || scaleY <= 0)
        return false;
    style.keepFewLines();
    // An underline is drawn across what the line takes, which a run of
    // glyphs does not know.
    placed.glyphs = glyphs && !item.underline && style.glyphLine(p.font(), text, placed.glyphLine);
    qreal width = 0, advance = 0, height = 0;
    if (placed.glyphs) {
        width = placed.glyphLine.width;
        advance = placed.glyphLine.advance;
        height = style.lineHeight;
    } else {
        placed.line = style.line(p.font(), text);
        width = placed.line.naturalTextWidth();
        advance = placed.line.horizontalAdvance();
        // drawText places the line by its height before rounding.
        height = placed.line.ascent() + placed.line.descent();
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
    placed.origin = QPointF(r.x() + xoff, r.y() + yoff);
    return true;
}

// The pen of the texts: set only when a text's colour differs from the last,
// since every change is a change of state the device hears of.
class TextPen {
public:
    void set(QPainter& p, const QColor& color)
    {
        if (m_known && m_color == color)
            return;
        p.setPen(color);
        m_color = color;
        m_known = true;
    }
    // Something else set the painter's pen.
    void forget() { m_known = false; }

private:
    QColor m_color;
    bool m_known = false;
};

// The glyphs of consecutive one-line texts of one style and colour, drawn
// as one run: the PDF writes a text object, with its colour, font and
// graphics state, for each run it is handed, and the glyphs of a run stand
// each at the very place its own text's run would put it.
class GlyphBatch {
public:
    // Adds the placed glyphs of a text, drawing what was gathered first when
    // the text's style or colour differs from theirs.
    void add(QPainter& p, TextPen& pen, const TextStyle& style, const QColor& color, const PlacedLine& placed)
    {
        if (!m_indexes.isEmpty() && (m_style != &style || m_color != color))
            flush(p, pen);
        m_style = &style;
        m_color = color;
        // As drawGlyphRun(origin + ascent, run of the text) adds them up.
        const QPointF at = placed.origin + QPointF(0, style.glyphAscent);
        const GlyphLine& line = placed.glyphLine;
        for (qsizetype i = 0; i < line.indexes.size(); ++i) {
            m_indexes.push_back(line.indexes[i]);
            m_positions.push_back(at + QPointF(line.xs[i], 0));
        }
    }

    void flush(QPainter& p, TextPen& pen)
    {
        if (m_indexes.isEmpty())
            return;
        pen.set(p, m_color);
        QGlyphRun run;
        run.setRawFont(m_style->raw);
        run.setGlyphIndexes(m_indexes);
        run.setPositions(m_positions);
        p.drawGlyphRun(QPointF(), run);
        m_indexes.clear();
        m_positions.clear();
    }

private:
    const TextStyle* m_style = nullptr;
    QColor m_color;
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
};

// Draws a placed line on its own, now.
void drawPlacedLine(QPainter& p, const TextStyle& style, const PlacedLine& placed)
{
    if (!placed.glyphs) {
        placed.line.draw(&p, placed.origin);
        return;
    }
    const GlyphLine& line = placed.glyphLine;
    QList<QPointF> positions;
    positions.reserve(line.xs.size());
    for (const qreal x : line.xs)
        positions.push_back(QPointF(x, 0));
    QGlyphRun run;
    run.setRawFont(style.raw);
    run.setGlyphIndexes(QList<quint32>(line.indexes.begin(), line.indexes.end()));
    run.setPositions(positions);
    p.drawGlyphRun(placed.origin + QPointF(0, style.glyphAscent), run);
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
    QTextBlock richLaidOut; // in richDoc, as far as its pages were laid out

    QTextDocument* richDocumentOf(const DrawItem& item, const std::function<bool()>& stop)
    {
        if (!richDoc || richWidth != item.rect.width() || richText != item.rtf) {
            richLaidOut = QTextBlock();
            richDoc = richDocument(item, stop);
            richText = richDoc ? item.rtf : QString();
            richWidth = item.rect.width();
        }
        return richDoc.get();
    }
    int dpi = 0;
    double twipsToDevice = 0;
    std::pair<const Key, TextStyle>* last = nullptr;

    TextStyle& style(const QPaintDevice* on, double scale, const DrawItem& item)
    {
        // The fonts resolve against the device's resolution and the margin
        // is in its pixels.
        const int onDpi = on ? on->logicalDpiY() : 0;
        if (onDpi != dpi || scale != twipsToDevice) {
            styles.clear();
            last = nullptr;
            dpi = onDpi;
            twipsToDevice = scale;
        }
        // Most items share the style of the item before them.
        if (last && last->first == std::tie(item.fontName, item.fontSize, item.bold, item.italic, item.underline))
            return last->second;
        Key key(item.fontName, item.fontSize, item.bold, item.italic, item.underline);
        auto found = styles.find(key);
        if (found == styles.end()) {
            QFont font = reportFont(item.fontName, item.fontSize, item.bold, item.italic, item.underline);
            if (on)
                font = QFont(font, on);
            found = styles.emplace(std::move(key), TextStyle(font)).first;
        }
        last = &*found;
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
            if (!simpleCharacter(u))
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
    // The PDF writes the glyphs a line hands it as they are: a text whose
    // characters shape one by one goes there without a layout of its own.
    const bool glyphs = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    const TextStyle* current = nullptr;
    TextPen pen;
    GlyphBatch batch;
    PlacedLine placed;
    constexpr size_t StopEvery = 256;
    size_t count = 0;
    for (const DrawItem& item : page.items) {
        if (stop && ++count % StopEvery == 0 && stop())
            break;
        // An empty text draws nothing, underlined or not.
        if (item.kind == DrawItem::Kind::Text && item.text.isEmpty())
            continue;
        TextStyle* style = item.kind == DrawItem::Kind::Text ? &m_styles->style(painter.device(), twipsToDevice, item) : nullptr;
        if (style && style != current) {
            painter.setFont(style->font);
            current = style;
        }
        const int flags = item.alignment | (item.wrap ? Qt::TextWordWrap : 0);
        // Top-aligned: each piece then starts where its first line is.
        const bool longText = style && item.wrap && item.text.size() >= LongTextLength
            && !(item.alignment & (Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignJustify));
        // A text cut at a page end shows only its part on the page.
        const bool clip = style && !longText && (!item.clip.isEmpty() || m_styles->needsClip(*style, item));
        const bool line = style && !longText && placeLine(painter, *style, item, glyphs, placed);
        if (line && !clip && placed.glyphs) {
            batch.add(painter, pen, *style, item.color, placed);
            continue;
        }
        // Whatever else is drawn goes over the texts gathered before it.
        batch.flush(painter, pen);
        if (item.kind == DrawItem::Kind::RichText) {
            QTextDocument* doc = m_styles->richDocumentOf(item, stop);
            // Stopped while it was read or laid out.
            if (!doc || !paintRichDocument(painter, item, *doc, stop, &m_styles->richLaidOut))
                break;
            continue;
        }
        if (!style) {
            // A shape cut at a page end shows only its part on the page.
            if (!item.clip.isEmpty()) {
                painter.save();
                painter.setClipRect(item.clip, Qt::IntersectClip);
            }
            paintShape(painter, item);
            if (!item.clip.isEmpty())
                painter.restore();
            pen.forget();
            continue;
        }
        pen.set(painter, item.color);
        if (longText) {
            if (!drawLongText(painter, style->font, item, flags, stop))
                break;
            continue;
        }
        if (clip) {
            painter.save();
            painter.setClipRect(item.shownRect(), Qt::IntersectClip);
        }
        if (line)
            drawPlacedLine(painter, *style, placed);
        else
            painter.drawText(QRectF(item.rect), flags, item.text);
        if (clip)
            painter.restore();
    }
    batch.flush(painter, pen);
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
