// Painting the texts of a page: a text is clipped to its box only where
// it could paint outside it, and the page looks as it would with a clip
// around every text, on every scale and with styles met in any order.

#include "common/engine/LongText.h"
#include "common/engine/ReportPages.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace engine;

namespace {

struct TextCase {
    const char* text;
    int alignment;
    bool wrap;
    double size;
    bool bold, italic, underline;
    int width, height;
};

const int Left = Qt::AlignLeft | Qt::AlignTop;
const int Right = Qt::AlignRight | Qt::AlignVCenter;
const int Centre = Qt::AlignHCenter | Qt::AlignBottom;

// Texts that fit their box, texts whose lines do not, and texts whose glyphs
// reach past their cell: a descender in a tight box, accents above the
// ascent, slanted overhangs, an underline, scripts shaped together.
const TextCase Cases[] = {
    {"12.25", Right, true, 10, false, false, false, 2500, 270},
    {"City 17", Left, true, 10, false, false, false, 2500, 270},
    {"Page 2 of 225", Centre, true, 8, false, false, false, 2500, 270},
    {"Region 3", Centre, true, 10, false, false, false, 2500, 270},
    {"Sales", Qt::AlignHCenter | Qt::AlignVCenter, false, 12, false, false, false, 1999, 317},
    {"1,234.50", Qt::AlignRight | Qt::AlignBottom, true, 9, false, false, false, 1201, 263},
    {"N 10", Qt::AlignRight | Qt::AlignTop, true, 10, false, false, false, 1201, 263},
    {"jjjj", Left, true, 14, false, false, false, 900, 330},
    {"gjpqy", Left, false, 14, false, false, false, 1200, 300},
    {"\xC7\xBA\xC3\x89\xC3\x85", Left, true, 14, false, false, false, 1200, 330},
    {"ffff", Right, true, 14, false, true, false, 700, 400},
    {"Sum", Left, true, 10, false, false, true, 2000, 232},
    {"Bold total", Right, true, 10, true, false, false, 2000, 270},
    {"A text far too long for the box it is in", Left, false, 10, false, false, false, 1500, 270},
    {"A text that wraps onto more lines than the box holds", Centre, true, 10, false, false, false, 1500, 400},
    {"two\nlines", Right, true, 10, false, false, false, 1500, 600},
    {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D e\xCC\x81", Left, true, 10, false, false, false, 1500, 270},
    {"1", Left, true, 2, false, false, false, 300, 50},
    {"", Left, true, 10, false, false, false, 500, 270},
    // Blanks: between words, several together, at either end, alone; in
    // every style and alignment, and in a box too narrow for them.
    {"Sum 1,234.00", Right, true, 10, false, false, false, 2500, 270},
    {"a  b   c    d", Centre, false, 12, false, false, false, 2500, 330},
    {"  leading", Left, true, 10, false, false, false, 2500, 270},
    {"trailing  ", Right, true, 10, false, false, false, 2500, 270},
    {" both ", Qt::AlignHCenter | Qt::AlignVCenter, false, 10, false, false, false, 2500, 270},
    {"   ", Left, true, 10, false, false, true, 1000, 270},
    {"Bold words here", Qt::AlignRight | Qt::AlignBottom, true, 9, true, false, false, 2500, 290},
    {"Slanted words here", Left, false, 11, false, true, false, 2500, 300},
    {"Underlined words", Right, true, 10, false, false, true, 2500, 270},
    {"Page 12 of 225", Centre, true, 8, true, true, true, 2500, 270},
    {"Cut words in a box too narrow", Left, false, 10, false, false, false, 1100, 270},
    {"Justified one line", Qt::AlignJustify | Qt::AlignTop, true, 10, false, false, false, 2500, 270},
};

DrawItem textItem(const QRect& rect, const QString& text, const char* font, double size, bool bold, bool italic, bool underline,
                  int alignment, bool wrap)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.fontName = QString::fromLatin1(font);
    item.fontSize = size;
    item.bold = bold;
    item.italic = italic;
    item.underline = underline;
    item.alignment = alignment;
    item.wrap = wrap;
    return item;
}

// The cases on a page, each box at odd twips so that its edges fall
// inside device pixels.
ReportPage casesPage()
{
    ReportPage page;
    page.number = 1;
    int top = 107;
    for (const TextCase& c : Cases) {
        page.items.push_back(textItem(QRect(113, top, c.width, c.height), QString::fromUtf8(c.text), "Tahoma", c.size, c.bold,
                                      c.italic, c.underline, c.alignment, c.wrap));
        top += c.height + 53;
    }
    return page;
}

// The page as painted with a clip around every text.
void paintClippingEveryText(QPainter& p, const ReportPage& page, double scale)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.scale(scale, scale);
    for (const DrawItem& item : page.items) {
        if (item.kind != DrawItem::Kind::Text) {
            ReportPage one;
            one.items.push_back(item);
            paintPage(p, one, 1);
            continue;
        }
        p.setFont(QFont(reportFont(item.fontName, item.fontSize, item.bold, item.italic, item.underline), p.device()));
        p.setPen(item.color);
        p.save();
        p.setClipRect(item.rect, Qt::IntersectClip);
        p.drawText(QRectF(item.rect), item.alignment | (item.wrap ? Qt::TextWordWrap : 0), item.text);
        p.restore();
    }
    p.restore();
}

QImage canvas(double scale)
{
    QImage image(int(3000 * scale) + 1, int(11800 * scale) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Counts the clips the painter hands to the device; draws nothing.
class ClipCountingEngine : public QPaintEngine {
public:
    int clips = 0;
    int texts = 0;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & (DirtyClipPath | DirtyClipRegion))
            ++clips;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override { ++texts; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

class ClipCountingDevice : public QPaintDevice {
public:
    mutable ClipCountingEngine engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 10000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

} // namespace

// One page painter for several pages at several scales, as an export and
// the preview use it: each page is pixel for pixel the page with a clip
// around every text, whatever the styles and scales met before it.
TEST(PagePaint, TextsLookAsClippedToTheirBoxesOnEveryScale)
{
    const ReportPage page = casesPage();
    PagePainter painter;
    for (const double scale : {1.0, 1.0 / 15, 1200.0 / 1440, 0.25, 1.0})
    {
        SCOPED_TRACE(scale);
        QImage expected = canvas(scale);
        {
            QPainter p(&expected);
            paintClippingEveryText(p, page, scale);
        }
        QImage painted = canvas(scale);
        {
            QPainter p(&painted);
            painter.paint(p, page, scale);
        }
        for (size_t i = 0; i < page.items.size(); ++i) {
            SCOPED_TRACE(page.items[i].text.toStdString());
            const QRect box = QRectF(QRectF(page.items[i].rect).topLeft() * scale, QRectF(page.items[i].rect).bottomRight() * scale)
                                  .toAlignedRect()
                                  .adjusted(-2, -2, 2, 2)
                                  .intersected(expected.rect());
            EXPECT_EQ(painted.copy(box), expected.copy(box));
        }
        EXPECT_EQ(painted, expected);
    }
}

// The same texts in another order of styles: a style is its family, size,
// weight, slant and underline, and none stands in for another.
TEST(PagePaint, EachTextHasItsOwnStyle)
{
    ReportPage page = casesPage();
    std::reverse(page.items.begin(), page.items.end());
    for (DrawItem& item : page.items)
        item.fontSize = item.fontSize == 10 ? 12 : item.fontSize;
    const double scale = 0.5;
    QImage expected = canvas(scale);
    {
        QPainter p(&expected);
        paintClippingEveryText(p, page, scale);
    }
    PagePainter painter;
    QImage painted = canvas(scale);
    QPainter p(&painted);
    painter.paint(p, casesPage(), scale);
    painted.fill(Qt::white);
    painter.paint(p, page, scale);
    p.end();
    EXPECT_EQ(painted, expected);
}

// A text that fits its box is drawn without a clip of its own: in a PDF a
// clip per text means a clip path and a graphics state for each of them.
TEST(PagePaint, OnlyTextsThatMayReachOutOfTheirBoxAreClipped)
{
    ReportPage page;
    const QStringList fitting = {QStringLiteral("12.25"), QStringLiteral("City 17"), QStringLiteral("Region 3"),
                                 QStringLiteral("1,234.50"), QStringLiteral("Sales")};
    for (const QString& text : fitting) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.rect = QRect(600, 300 * int(page.items.size()), 2500, 270);
        item.text = text;
        item.alignment = Qt::AlignRight | Qt::AlignVCenter;
        page.items.push_back(item);
    }
    DrawItem tooLong = page.items.front();
    tooLong.text = QStringLiteral("A text far too long for the box it is in");
    tooLong.rect.setWidth(700);
    tooLong.wrap = false;
    DrawItem underlined = page.items.front();
    underlined.underline = true;

    ClipCountingDevice device;
    {
        QPainter p(&device);
        paintPage(p, page, 1200.0 / 1440);
    }
    EXPECT_EQ(device.engine.texts, int(fitting.size()));
    EXPECT_EQ(device.engine.clips, 0);

    for (const DrawItem& clipped : {tooLong, underlined}) {
        SCOPED_TRACE(clipped.text.toStdString());
        ReportPage one;
        one.items.push_back(clipped);
        ClipCountingDevice other;
        {
            QPainter p(&other);
            paintPage(p, one, 1200.0 / 1440);
        }
        EXPECT_GE(other.engine.clips, 1);
    }
}

namespace {

// Lines of many lengths, wrapped and not, with empty lines, tabs and
// Windows line ends among them.
QString longText(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i) {
        text += QStringLiteral("Line %1").arg(i);
        for (int w = 0; w < i % 9; ++w)
            text += QStringLiteral(" word%1\tand more").arg(w);
        text += i % 13 == 0 ? QStringLiteral("\n\n") : i % 17 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    return text;
}

} // namespace

// A long text measured a piece at a time is exactly as tall as measured
// whole, in any style and width, however its pieces begin and end.
TEST(PagePaint, ALongTextMeasuredInPiecesIsAsTallAsWhole)
{
    const QString varied = longText(3000);
    const QString paragraph = QStringLiteral("one long paragraph with no line break ").repeated(600);
    // Lines without breaks longer than a piece: of words, of one word wider
    // than any box, and of both.
    const QString word(40000, QLatin1Char('x'));
    const QString texts[] = {varied, varied + QLatin1Char('\n'), QStringLiteral("\n\n") + varied, paragraph + QLatin1Char('\n') + varied,
                             varied + paragraph, paragraph.repeated(3), word, paragraph + word + QStringLiteral("  ") + paragraph,
                             word + QLatin1Char('\n') + paragraph + word};
    const struct {
        const char* name;
        double size;
        bool bold, italic, underline;
    } styles[] = {{"Tahoma", 10, false, false, false}, {"Arial", 8, true, false, false}, {"Times New Roman", 14, false, true, true}};
    for (const auto& style : styles) {
        const QFont font = reportFont(QString::fromLatin1(style.name), style.size, style.bold, style.italic, style.underline);
        const QFontMetricsF metrics(font);
        for (const qreal width : {1500.0, 4011.0, 9000.0}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << style.name << " " << width << " " << text.size());
                ASSERT_GE(text.size(), LongTextLength);
                const qreal whole = metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text).height();
                TextPieces pieces(font, width, Qt::TextWordWrap, text);
                qreal bottom = 0;
                int count = 0;
                while (pieces.next()) {
                    bottom = pieces.top() + pieces.height();
                    ++count;
                }
                EXPECT_GT(count, text == word ? 0 : 3);
                // Measured as drawn: the lines of a grown text are those it paints.
                std::vector<WrappedLine> lines;
                ASSERT_TRUE(wrapLines(font, width, text, lines));
                EXPECT_DOUBLE_EQ(lines.back().top + lines.back().height, bottom);
                // Qt shapes a text in runs of at most 4096 characters, so
                // where a line of many thousands without breaks is laid out
                // whole, a word at the end of a run may wrap otherwise.
                if (&text - texts < 5)
                    EXPECT_EQ(bottom, whole);
                else
                    EXPECT_NEAR(bottom, whole, 2 * metrics.lineSpacing() * (1 + text.size() / 4096));
            }
        }
    }
}

// A long text in a box far taller than the page, starting on it or above
// it (as a grown text box is drawn on its page), looks as the whole text
// drawn with a clip around its box, though only what the page shows of it
// is laid out.
TEST(PagePaint, ALongTextLooksAsDrawnWholeWhereverThePageCutsIt)
{
    const QString text = longText(4000);
    const struct {
        int top;
        int alignment;
        double size;
        bool underline;
        int width;
    } cases[] = {{107, Left, 10, false, 2800}, {-200003, Left, 10, false, 2800}, {-71111, Qt::AlignRight | Qt::AlignTop, 9, true, 1999},
                 {-33333, Qt::AlignHCenter | Qt::AlignTop, 12, false, 2500}};
    PagePainter painter;
    for (const auto& c : cases) {
        ReportPage page;
        page.number = 1;
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.rect = QRect(113, c.top, c.width, 2000000);
        item.text = text;
        item.fontName = QStringLiteral("Tahoma");
        item.fontSize = c.size;
        item.underline = c.underline;
        item.alignment = c.alignment;
        page.items.push_back(item);
        for (const double scale : {1.0 / 15, 0.25}) {
            SCOPED_TRACE(testing::Message() << c.top << " " << scale);
            QImage expected = canvas(scale);
            {
                QPainter p(&expected);
                paintClippingEveryText(p, page, scale);
            }
            QImage painted = canvas(scale);
            {
                QPainter p(&painted);
                painter.paint(p, page, scale);
            }
            EXPECT_NE(expected, canvas(scale)) << "nothing of the text is on the page";
            EXPECT_EQ(painted, expected);
        }
    }
}

namespace {

// The text objects of the page streams of a PDF: fonts, places and glyphs.
QByteArray textObjectsOf(const QByteArray& pdf)
{
    QByteArray texts;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream\n", at)) >= 0) {
        at += 7;
        const qsizetype end = pdf.indexOf("endstream", at);
        if (end < 0)
            break;
        z_stream zip{};
        inflateInit(&zip);
        QByteArray plain(1 << 22, Qt::Uninitialized);
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.constData() + at));
        zip.avail_in = uInt(end - at);
        zip.next_out = reinterpret_cast<Bytef*>(plain.data());
        zip.avail_out = uInt(plain.size());
        const int inflated = inflate(&zip, Z_FINISH);
        plain.truncate(qsizetype(zip.total_out));
        inflateEnd(&zip);
        if (inflated == Z_STREAM_END)
            for (qsizetype bt = 0; (bt = plain.indexOf("BT\n", bt)) >= 0; bt += 3)
                texts += plain.mid(bt, plain.indexOf("ET\n", bt) - bt) + '\n';
        at = end;
    }
    return texts;
}

// A PDF of `paint`.
QByteArray pdfOf(const std::function<void(QPainter&)>& paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        QPainter p(&writer);
        paint(p);
    }
    return buffer.data();
}

} // namespace

// A PDF gets the glyphs of the texts of one line each at the very places
// drawText gives them, to the last digit, in several fonts, sizes and
// alignments, over texts that repeat and texts that do not, with pairs
// that kern and characters no font has.
TEST(PagePaint, OneLineTextsWriteThePdfDrawTextWrites)
{
    ReportPage page;
    page.number = 1;
    const char* fonts[] = {"Tahoma", "Arial", "Times New Roman"};
    const int alignments[] = {Left, Right, Centre, Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom};
    const QStringList words = {QStringLiteral("Sales"), QStringLiteral("AVATAR"), QStringLiteral("Wave"), QStringLiteral("To,Yo.LT"),
                               QStringLiteral("office"), QStringLiteral("-12.5%"), QStringLiteral("\u20AC1.234,56"), QStringLiteral("Page 7 of 225"),
                               QStringLiteral("\u00C5ngstr\u00F6m")};
    for (int i = 0; i < 600; ++i) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.rect = QRect(113 + (i % 4) * 2600, 107 + (i / 4) * 97, 2500, 290 + i % 3);
        item.text = i % 3 == 0 ? words[(i / 3) % words.size()] : QLocale(QLocale::English).toString(i * 37.25 - 900, 'f', 2);
        item.fontName = QString::fromLatin1(fonts[i % 3]);
        item.fontSize = 8 + (i % 5);
        item.alignment = alignments[i % 5];
        item.wrap = i % 2 == 0;
        page.items.push_back(item);
    }
    const double scale = 1200.0 / 1440;
    const QByteArray painted = pdfOf([&](QPainter& p) { PagePainter().paint(p, page, scale); });
    const QByteArray drawn = pdfOf([&](QPainter& p) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setPen(QPen());
        for (const DrawItem& item : page.items) {
            p.setFont(QFont(reportFont(item.fontName, item.fontSize, item.bold, item.italic, item.underline), p.device()));
            p.setPen(item.color);
            p.drawText(QRectF(item.rect), item.alignment | (item.wrap ? Qt::TextWordWrap : 0), item.text);
        }
        p.restore();
    });
    const QByteArray texts = textObjectsOf(painted);
    EXPECT_EQ(texts.count("BT\n"), qsizetype(page.items.size()));
    EXPECT_EQ(texts, textObjectsOf(drawn));
}

namespace {

// The glyphs a PDF's page streams show, in order: font, size, glyph and the
// place of each in twips, as a reader adds up the moves of a text object.
struct PlacedGlyph {
    QByteArray font;
    double size = 0;
    QByteArray glyph;
    double x = 0, y = 0;
};

std::vector<PlacedGlyph> glyphsOf(const QByteArray& pdf)
{
    std::vector<PlacedGlyph> glyphs;
    QByteArray font;
    double size = 0, x = 0, y = 0;
    const QList<QByteArray> lines = textObjectsOf(pdf).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (line == "BT")
            x = y = 0;
        else if (line.endsWith(" Tm") && words.size() >= 4 && words[2] == "Tf") {
            font = words[0];
            size = words[1].toDouble();
        } else if (line.endsWith("> Tj") && words.size() == 5 && words[2] == "Td") {
            x += words[0].toDouble();
            y += words[1].toDouble();
            glyphs.push_back({font, size, words[3], x, y});
        }
    }
    return glyphs;
}

QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first page of a PDF as pdftoppm draws it.
QImage pdfPicture(const QString& pdf, const QString& prefix)
{
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A page of one-line texts in runs of one style and colour, with blanks in
// and around them, in several fonts, sizes, faces and alignments, some cut
// by their box, some of scripts shaped together, and fills between them
// that lie over the texts before them and under those after.
ReportPage oneLinePage()
{
    const QStringList texts = {QStringLiteral("Sales"), QStringLiteral("City 17"), QStringLiteral("Sum 1,234.00"),
                               QStringLiteral("Page 7 of 225"), QStringLiteral("a  b   c    d"), QStringLiteral("  leading"),
                               QStringLiteral("trailing  "), QStringLiteral(" both "), QStringLiteral("   "),
                               QStringLiteral("To,Yo. AV Wa"), QStringLiteral("office ffi"), QStringLiteral("\u20AC 1.234,56 \u00C5ngstr\u00F6m"),
                               QStringLiteral("A text far too long for the narrow box it is in"), QStringLiteral("two\nlines"),
                               QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"), QStringLiteral("e\u0301 a\u0300"),
                               QStringLiteral("jjj gjpqy")};
    const struct {
        const char* font;
        double size;
        bool bold, italic, underline;
        int alignment;
        bool wrap;
        QColor color;
    } styles[] = {{"Tahoma", 10, false, false, false, Left, true, Qt::black},
                  {"Tahoma", 10, false, false, false, Right, false, Qt::black},
                  {"Arial", 8, true, false, false, Centre, true, Qt::darkBlue},
                  {"Times New Roman", 14, false, true, false, Qt::AlignHCenter | Qt::AlignVCenter, false, Qt::red},
                  {"Courier New", 9, false, false, true, Qt::AlignRight | Qt::AlignBottom, true, Qt::black},
                  {"Tahoma", 6, true, true, false, Qt::AlignJustify | Qt::AlignTop, true, Qt::darkGreen}};
    ReportPage page;
    page.number = 1;
    int at = 0;
    for (const auto& style : styles) {
        for (const QString& text : texts) {
            DrawItem item = textItem(QRect(113 + (at % 4) * 2700, 107 + (at / 4) * 151, text.size() > 40 ? 1500 : 2600, 290 + at % 3),
                                     text, style.font, style.size, style.bold, style.italic, style.underline, style.alignment,
                                     style.wrap);
            item.color = at % 7 == 3 ? QColor(Qt::magenta) : style.color;
            page.items.push_back(item);
            if (at % 9 == 4) {
                DrawItem fill;
                fill.kind = DrawItem::Kind::Fill;
                fill.rect = item.rect.adjusted(300, 40, -900, 80);
                fill.color = QColor(200, 220, 240);
                page.items.push_back(fill);
            }
            ++at;
        }
    }
    // Rows of a detail band: a number and an amount in one style each.
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString text = column == 0 ? QString::number(row * 161 + 7) : QLocale(QLocale::English).toString(row * 1234.25, 'f', 2);
            page.items.push_back(textItem(QRect(613 + column * 2500, 4500 + row * 300, 2500, 270), text, "Tahoma", 10, false, false,
                                          false, (column == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, true));
        }
    }
    return page;
}

} // namespace

// Texts of one line drawn from their glyphs, gathered over runs of texts,
// make the PDF look and read as texts drawn each on its own with drawText:
// the same picture, pixel for pixel, the same text read back, the same
// glyphs at the same places; and the runs take fewer text objects.
TEST(PagePaint, OneLineTextsLookAndReadInThePdfAsDrawnEachOnItsOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftoppm and pdftotext are not installed";
    const ReportPage page = oneLinePage();
    const double scale = 1200.0 / 1440;
    const QByteArray painted = pdfOf([&](QPainter& p) { PagePainter().paint(p, page, scale); });
    const QByteArray drawn = pdfOf([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setPen(QPen());
        paintClippingEveryText(p, page, scale);
    });
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("painted.pdf")), painted));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("drawn.pdf")), drawn));

    const QImage paintedPicture = pdfPicture(dir.filePath(QStringLiteral("painted.pdf")), dir.filePath(QStringLiteral("painted")));
    const QImage drawnPicture = pdfPicture(dir.filePath(QStringLiteral("drawn.pdf")), dir.filePath(QStringLiteral("drawn")));
    ASSERT_FALSE(drawnPicture.isNull());
    EXPECT_EQ(paintedPicture, drawnPicture);

    for (const QString& mode : {QStringLiteral("-layout"), QStringLiteral("-raw")}) {
        SCOPED_TRACE(mode.toStdString());
        const QString read = runTool(QStringLiteral("pdftotext"), {mode, dir.filePath(QStringLiteral("painted.pdf")), QStringLiteral("-")});
        EXPECT_TRUE(read.contains(QStringLiteral("Sum 1,234.00")));
        EXPECT_EQ(read, runTool(QStringLiteral("pdftotext"), {mode, dir.filePath(QStringLiteral("drawn.pdf")), QStringLiteral("-")}));
    }

    // A reader adds up the moves between the glyphs of a run, which the PDF
    // writes to nine digits: the places agree far below a device pixel.
    const std::vector<PlacedGlyph> paintedGlyphs = glyphsOf(painted);
    const std::vector<PlacedGlyph> drawnGlyphs = glyphsOf(drawn);
    ASSERT_EQ(paintedGlyphs.size(), drawnGlyphs.size());
    for (size_t i = 0; i < drawnGlyphs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paintedGlyphs[i].font, drawnGlyphs[i].font);
        EXPECT_EQ(paintedGlyphs[i].size, drawnGlyphs[i].size);
        EXPECT_EQ(paintedGlyphs[i].glyph, drawnGlyphs[i].glyph);
        EXPECT_NEAR(paintedGlyphs[i].x, drawnGlyphs[i].x, 1e-3);
        EXPECT_NEAR(paintedGlyphs[i].y, drawnGlyphs[i].y, 1e-3);
    }
    // The forty texts of the detail rows take one text object, not forty.
    EXPECT_LE(textObjectsOf(painted).count("BT\n"), textObjectsOf(drawn).count("BT\n") - 39);
}
