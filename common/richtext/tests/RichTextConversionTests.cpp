// The conversions of a control's text between plain and rich text, made
// without a widget: they answer what a rich-text box answers when it is
// asked the same, and find the first stretch of text in one font.

#include "common/richtext/RichTextBox.h"
#include "common/richtext/RichTextConversion.h"
#include "common/vb/Variant.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

// What a hidden rich-text box answers, asked step by step as the report
// window used to ask it.
RichTextFormat formatByBox(RichTextBox& box, const QString& rtf)
{
    // The same five-character windows stepping by two as in the box tests: the first window with
    // one font name and size decides, and a window running past the end falls back to the first
    // character.
    box.SetTextRTF(rtf);
    box.SetSelStart(0);
    box.SetSelLength(5);
    while (vb::isNull(box.SelFontName()) || vb::isNull(box.SelFontSize())) {
        box.SetSelStart(box.SelStart() + 2);
        box.SetSelLength(5);
        if (box.SelLength() != 5) {
            box.SetSelStart(0);
            box.SetSelLength(1);
            break;
        }
    }
    // Text is filled in afterwards from the whole text, while the format comes from the window.
    RichTextFormat format{box.SelFontName(), box.SelFontSize(), box.SelBold(), box.SelItalic(), box.SelUnderline(),
                          box.SelColor(), QString()};
    box.SetSelStart(0);
    format.Text = box.Text();
    return format;
}

// The reference for RichTextOf: the whole text is selected, each format set on it, then the box's
// rich text taken.
QString richTextByBox(RichTextBox& box, const QString& text, const QString& fontName, const QVariant& fontSize, bool bold,
                      bool italic, bool underline, qint32 color)
{
    box.SetText(text);
    box.SetSelStart(0);
    box.SetSelLength(int(box.Text().size()));
    // A blank or whitespace-only font name leaves the box's font as it is.
    if (!fontName.trimmed().isEmpty())
        box.SetSelFontName(fontName);
    // vb::CDbl throws vb::Error for a size that is no number, such as "big"; that size, like 0 or
    // a negative one, is not set.
    try {
        if (const double size = vb::CDbl(fontSize); size > 0)
            box.SetSelFontSize(size);
    } catch (const vb::Error&) {
    }
    box.SetSelBold(bold);
    box.SetSelItalic(italic);
    box.SetSelUnderline(underline);
    box.SetSelColor(color);
    return box.TextRTF();
}

// Same type and value; Null only equals Null.
bool same(const QVariant& a, const QVariant& b)
{
    // Types must match, so Null against a value, or an int against a double, differ; two Nulls are
    // equal without comparing values.
    return a.metaType() == b.metaType() && (vb::isNull(a) || a == b);
}

// Three fonts, and a colour table whose entry 0 is empty, so \cf1 is 255,0,0 and \cf2 is 0,128,0.
const char* const Header = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";

QString rtf(const char* body)
{
    // The closing brace ends the group the header opens, so each body becomes a complete document.
    return QString::fromLatin1(Header) + QString::fromLatin1(body) + QLatin1Char('}');
}

} // namespace

TEST(RichTextConversion, TheFormatAtTheStartIsWhatABoxFinds)
{
    // The last three cases give no text, no rich text and a null string, which must be answered as
    // the box answers them.
    const QString cases[] = {
        rtf("\\f0\\fs20 Hello world\\par"),
        rtf("\\f0\\fs20 ab\\f1\\fs24\\b defghij"),                    // one font only from the third character
        rtf("\\f0 a\\f1 b\\f0 c\\f1 d\\f0 e\\f1 f\\f0 g"),              // no window in one font: the first character
        rtf("\\f2\\fs28\\cf1\\i\\ul Red text over\\par two lines\\par"),
        rtf("\\f0\\fs20 a\\line b\\par c\\cf2 green"),                  // breaks count two characters
        rtf("\\f1\\fs18\\b\\i Bold\\b0  and not"),
        rtf(""),
        QStringLiteral("not rich text at all"),
        QString(),
    };
    RichTextBox box;
    for (const QString& text : cases) {
        const RichTextFormat expected = formatByBox(box, text);
        const RichTextFormat found = RichTextFormatAtStart(text);
        EXPECT_TRUE(same(found.FontName, expected.FontName)) << text.toStdString();
        EXPECT_TRUE(same(found.FontSize, expected.FontSize)) << text.toStdString();
        EXPECT_TRUE(same(found.FontBold, expected.FontBold)) << text.toStdString();
        EXPECT_TRUE(same(found.FontItalic, expected.FontItalic)) << text.toStdString();
        EXPECT_TRUE(same(found.FontUnderline, expected.FontUnderline)) << text.toStdString();
        EXPECT_TRUE(same(found.ForeColor, expected.ForeColor)) << text.toStdString();
        EXPECT_EQ(found.Text, expected.Text) << text.toStdString();
    }
}

TEST(RichTextConversion, TheFirstStretchInOneFontDecides)
{
    // The window "abdef" at 0 is mixed and "defgh" at 2 is in one font, so the second font at 12
    // pt and bold decide, while Text keeps all nine characters.
    const RichTextFormat format = RichTextFormatAtStart(rtf("\\f0\\fs20 ab\\f1\\fs24\\b defghij"));
    EXPECT_EQ(format.FontName, QVariant(QStringLiteral("Times New Roman")));
    EXPECT_EQ(vb::CDbl(format.FontSize), 12.0);
    EXPECT_EQ(format.FontBold, QVariant(true));
    EXPECT_EQ(format.Text, QStringLiteral("abdefghij"));

    const RichTextFormat red = RichTextFormatAtStart(rtf("\\f2\\fs28\\cf1\\i\\ul Red text over\\par two lines\\par"));
    EXPECT_EQ(red.FontName, QVariant(QStringLiteral("Courier New")));
    EXPECT_EQ(red.ForeColor, QVariant::fromValue<qint32>(0x0000FF)); // red in the low byte
    EXPECT_EQ(red.FontItalic, QVariant(true));
    EXPECT_EQ(red.FontUnderline, QVariant(true));
    EXPECT_TRUE(red.Text.startsWith(QStringLiteral("Red text over\r\ntwo lines")));
}

TEST(RichTextConversion, ThePlainTextInOneFontIsWhatABoxWrites)
{
    struct Case {
        QString text;
        QString font;
        QVariant size;
        bool bold, italic, underline;
        qint32 color;
    };
    // Sizes arrive as an int, a numeric string, a non-numeric string, 0 and 5000, and colours
    // include -1 and one with the top bit set; for each, the written rich text must match the
    // box's.
    const Case cases[] = {
        {QStringLiteral("Hello"), QStringLiteral("Arial"), 12, true, false, true, 0x0000FF},
        {QStringLiteral("line one\r\nline two"), QStringLiteral("Times New Roman"), QStringLiteral("14.5"), false, true, false, 0},
        {QStringLiteral("no font"), QStringLiteral("  "), QStringLiteral("big"), false, false, false, 0x008000},
        {QStringLiteral("no size"), QStringLiteral("Courier New"), 0, true, true, true, qint32(0x80000008)},
        {QStringLiteral("too big"), QStringLiteral("Arial"), 5000, false, false, false, -1},
        {QString(), QStringLiteral("Arial"), 10, true, false, false, 0},
    };
    RichTextBox box;
    for (const Case& c : cases) {
        const QString expected = richTextByBox(box, c.text, c.font, c.size, c.bold, c.italic, c.underline, c.color);
        EXPECT_EQ(RichTextOf(c.text, c.font, c.size, c.bold, c.italic, c.underline, c.color), expected)
            << c.text.toStdString();
    }
    // What was written reads back as the format at its start.
    const RichTextFormat back = RichTextFormatAtStart(RichTextOf(QStringLiteral("Hello"), QStringLiteral("Arial"), 12, true,
                                                                 false, true, 0x0000FF));
    // Written and read back, every value set is recovered.
    EXPECT_EQ(back.FontName, QVariant(QStringLiteral("Arial")));
    EXPECT_EQ(vb::CDbl(back.FontSize), 12.0);
    EXPECT_EQ(back.FontBold, QVariant(true));
    EXPECT_EQ(back.FontUnderline, QVariant(true));
    EXPECT_EQ(back.ForeColor, QVariant::fromValue<qint32>(0x0000FF));
    EXPECT_EQ(back.Text, QStringLiteral("Hello"));
}
