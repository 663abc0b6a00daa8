// Reading rich text as word processors and the status line write it, and
// damaged input that must keep its readable text.

#include "common/richtext/PlainText.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/RtfWriter.h"
#include "common/richtext/tests/RichTextTestSupport.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstdint>

using namespace richtext;
using namespace richtext::test;

namespace {

// Without a target a local document is used and dropped; the plain text has "\n" between
// paragraphs.
QString read(const QString& rtf, QTextDocument* into = nullptr)
{
    QTextDocument local;
    QTextDocument& doc = into ? *into : local;
    setDocumentRtf(doc, QStringView(rtf));
    return doc.toPlainText();
}

// As a simple word processor writes it.
const char* const kWordPadSample =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
    "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang7 Normal \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone\\par\r\n"
    "\\cf1 red \\cf2\\f1 blue Arial\\cf0\\f0\\par\r\n"
    "\\pard\\qc\\sa200\\sl276\\slmult1 centered \\'e4\\'f6\\'fc\\'df\\par\r\n"
    "}\r\n";

// As a full word processor writes it: style sheet, lists, info, fields,
// revision marks, Unicode with fallbacks and theme data to skip.
const char* const kWordSample =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0{\\fonttbl"
    "{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
    "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
    "{\\f2\\fswiss\\fcharset204\\fprq2 Arial Cyr;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\fs24\\lang1031 \\snext0 Normal;}}\r\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}"
    "{\\levelnumbers;}\\f3\\fbias0 }{\\listname ;}\\listid1}}\r\n"
    "{\\info{\\title Sample}{\\author Someone}{\\creatim\\yr2020\\mo1\\dy2}}\r\n"
    "\\paperw11906\\paperh16838\\margl1417\\margr1417 \\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar"
    "\\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 \\fs24\\lang1031 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
    "\\insrsid123 Hello }{\\b\\insrsid123 World}{\\insrsid123 \\par }\r\n"
    "{\\field{\\*\\fldinst {HYPERLINK \"http://example.com\"}}{\\fldrslt {\\ul\\cf2 link}}}\\par\r\n"
    "{\\f2\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}\\par\r\n"
    "\\u1055\\'3f\\u1088\\'3f \\uc0\\u937 \\par\r\n"
    "{\\*\\themedata 504b0304}\r\n"
    "}";

TEST(RtfReader, WordPadSample)
{
    QTextDocument doc;
    // \fs22 is 11 pt, the bytes of the last line are decoded with the document's code page, and
    // \qc gives align=4; spacing and language words leave no mark in the description.
    EXPECT_EQ(read(QString::fromLatin1(kWordPadSample), &doc),
              QStringLiteral("Normal bold italic under\nred blue Arial\ncentered äöüß"));
    EXPECT_EQ(describe(doc).toStdString(),
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  'Normal ' Calibri 11 fg=- bg=- v=0 cs=0\n"
              "  'bold' Calibri 11 b fg=- bg=- v=0 cs=0\n"
              "  ' ' Calibri 11 fg=- bg=- v=0 cs=0\n"
              "  'italic' Calibri 11 i fg=- bg=- v=0 cs=0\n"
              "  ' ' Calibri 11 fg=- bg=- v=0 cs=0\n"
              "  'under' Calibri 11 u fg=- bg=- v=0 cs=0\n"
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  'red ' Calibri 11 fg=#ff0000 bg=- v=0 cs=0\n"
              "  'blue Arial' Arial 11 fg=#004dbb bg=- v=0 cs=0\n"
              "P align=4 li=0 ri=0 fi=0 tabs=\n"
              "  'centered äöüß' Calibri 11 fg=- bg=- v=0 cs=0");
}

TEST(RtfReader, WordSampleSkipsDestinationsAndDecodesCharsets)
{
    QTextDocument doc;
    EXPECT_EQ(read(QString::fromLatin1(kWordSample), &doc),
              QStringLiteral("Hello World\nlink\nПривет\nПр Ω"));
    const QTextBlock link = doc.findBlockByNumber(1);
    // The field result keeps its own underline and \cf2, which is 0,0,255, in the \deff0 font.
    const EffectiveFormat f = effectiveFormat(link.begin().fragment().charFormat(), doc.defaultFont());
    EXPECT_TRUE(f.underline);
    EXPECT_EQ(f.foreground, QColor(0, 0, 255));
    EXPECT_EQ(f.family, QStringLiteral("Times New Roman"));
}

TEST(RtfReader, SpecialCharactersAndSkippedDestinations)
{
    // Every named character, and destinations of every kind whose text
    // stays out; near misses of their names are ordinary words.
    EXPECT_EQ(read(u"{\\rtf1 a\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"
                   u"\\emspace\\enspace\\qmspace\\tab\\cell\\line b\\par}"_qs),
              u"a\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u2003\u2002\u2005\t\t\nb"_qs);
    // Each listed destination drops its whole group; \emdashx, \stylesheets and \tabs are neither
    // named characters nor destinations, so they are dropped and "kept" stays.
    EXPECT_EQ(read(u"{\\rtf1 {\\stylesheet s}{\\upr{u}}{\\pict p}{\\xe x}{\\mmathPr m}{\\aftnsepc f}"
                   u"{\\themedata t}{\\emdashx \\stylesheets \\tabs kept}\\par}"_qs),
              u"kept"_qs);
}

TEST(RtfReader, DocumentCodePageAppliesToFontsWithoutCharset)
{
    // A font without \fcharset uses the document's \ansicpg; a font with one uses its own charset,
    // so the two fonts decode their bytes differently.
    EXPECT_EQ(read(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'c4\\'e0}")),
              QStringLiteral("Да"));
    EXPECT_EQ(read(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}{\\f1\\fcharset161 Arial;}}"
                                  "\\f0\\'b9\\f1\\'e1}")),
              QStringLiteral("ąα"));
}

TEST(RtfReader, FileBytesUseTheCodePage)
{
    QTextDocument doc;
    // Bytes above 127 handed over as a byte array are read in the document's code page; with \ansi
    // alone 0x80 reads as the euro sign and 0xE4 as ä.
    setDocumentRtf(doc, QByteArray("{\\rtf1\\ansi \x80 \xe4}"));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("€ ä"));
}

TEST(RtfReader, UnicodeSkipsItsFallback)
{
    const struct {
        const char* rtf;
        const char16_t* text;
    } cases[] = {
        {"{\\rtf1 \\u937?x}", u"Ωx"},
        {"{\\rtf1\\uc2 \\u937\\'3f\\'3fx}", u"Ωx"},
        {"{\\rtf1\\uc0 \\u937 x}", u"Ωx"},
        {"{\\rtf1 {\\uc3 \\u937 ab}c}", u"Ωc"},   // skipping ends with the group
        {"{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"},
        {"{\\rtf1 \\u8364?}", u"€"},
        {"{\\rtf1 {\\upr{ansi}{\\*\\ud{\\u937?}}}}", u"Ω"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(QString::fromLatin1(c.rtf)), QString::fromUtf16(c.text)) << c.rtf;
}

TEST(RtfReader, ParagraphFormatting)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Helvetica"), 12));
    // \tqr applies to the next \tx, making 1440 a right tab; \pard resets the second paragraph,
    // and \qj after \par without \pard changes only the alignment of the third.
    read(QStringLiteral("{\\rtf1\\pard\\qr\\li720\\ri360\\fi-240\\tx300\\tqr\\tx1440 a\\tab b\\par"
                        "\\pard\\qc c\\line d\\par\\qj e}"),
         &doc);
    // \line stays inside its paragraph as U+2028; with no font table the document's default font
    // gives family and size.
    EXPECT_EQ(describe(doc).toStdString(),
              "P align=2 li=720 ri=360 fi=-240 tabs=300L 1440R\n"
              "  'a\tb' Helvetica 12 fg=- bg=- v=0 cs=-1\n"
              "P align=4 li=0 ri=0 fi=0 tabs=\n"
              "  'c\u2028d' Helvetica 12 fg=- bg=- v=0 cs=-1\n"
              "P align=8 li=0 ri=0 fi=0 tabs=\n"
              "  'e' Helvetica 12 fg=- bg=- v=0 cs=-1");
}

TEST(RtfReader, PlainAndDefaultFont)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Helvetica"), 12));
    // \fs40 is 20 pt; \plain drops bold, size and font, so "B" takes the \deff1 font and the
    // document's default size of 12.
    read(QStringLiteral("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Verdana;}}\\f0\\b\\fs40 A\\plain B}"), &doc);
    EXPECT_EQ(describe(doc).toStdString(),
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  'A' Arial 20 b fg=- bg=- v=0 cs=-1\n"
              "  'B' Verdana 12 fg=- bg=- v=0 cs=-1");
}

TEST(RtfReader, TextThatIsNotRtfIsPlainText)
{
    // Text that is not rich text is taken as typed, braces and backslashes included, with CR LF
    // read as one break.
    EXPECT_EQ(read(QStringLiteral("Hello {world}\r\nline 2")), QStringLiteral("Hello {world}\nline 2"));
    EXPECT_EQ(read(QStringLiteral("\\b not rtf")), QStringLiteral("\\b not rtf"));
    // Leading spaces are allowed; "{}" and a group opening with \fonttbl count as rich text,
    // braces around plain words do not.
    EXPECT_FALSE(isRtf(u"{x}"));
    EXPECT_TRUE(isRtf(u"  {\\rtf1 }"));
    EXPECT_TRUE(isRtf(u"{}"));
    EXPECT_TRUE(isRtf(u"{{\\fonttbl{\\f0 Arial;}}x}"));
    EXPECT_FALSE(isRtf(u"{{x}}"));
}

TEST(RtfReader, FinalParagraphMarkEndsTheDocument)
{
    // The last \par closes the final paragraph without adding an empty one; a second \par leaves
    // one empty paragraph, hence the trailing "\n".
    EXPECT_EQ(read(QStringLiteral("{\\rtf1 a\\par}")), QStringLiteral("a"));
    EXPECT_EQ(read(QStringLiteral("{\\rtf1 a\\par\\par}")), QStringLiteral("a\n"));
    EXPECT_EQ(read(QStringLiteral("{\\rtf1 a\\par b}")), QStringLiteral("a\nb"));
    EXPECT_EQ(read(QStringLiteral("{\\rtf1 }")), QString());
    EXPECT_EQ(read(QStringLiteral("{}")), QString());
}

TEST(RtfReader, InsertedFragmentKeepsEveryParagraphMark)
{
    QTextDocument doc;
    read(QStringLiteral("{\\rtf1 first\\par\\par}"), &doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // As a fragment the \par is kept: "second" fills the empty last paragraph and its mark starts
    // a new one, giving the trailing "\n".
    insertRtf(c, u"{\\rtf1 second\\par}", QTextCharFormat());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("first\nsecond\n"));
}

// Damaged input: never crashes and keeps the text that can be read.
struct MalformedCase {
    // name becomes the test name through testName; text is the plain text that must be kept.
    const char* name;
    QString rtf;
    QString text;
};

QList<MalformedCase> malformedCases()
{
    // 100000 nested groups around one word, which must still read as "deep" and keep the text
    // after them.
    const QString deep = QString(100000, u'{') + QStringLiteral("deep") + QString(100000, u'}');
    return {
        {"missing closing braces", QStringLiteral("{\\rtf1 Hello {\\b World"), QStringLiteral("Hello World")},
        {"extra closing braces", QStringLiteral("{\\rtf1 Hello}}} tail"), QStringLiteral("Hello")},
        {"hex escape cut at the end", QStringLiteral("{\\rtf1 caf\\'e"), QStringLiteral("caf")},
        {"hex escape with one digit", QStringLiteral("{\\rtf1 caf\\'eZ ok}"), QStringLiteral("cafZ ok")},
        {"hex escape without digits", QStringLiteral("{\\rtf1 \\'\\'41}"), QStringLiteral("A")},
        {"huge font size", QStringLiteral("{\\rtf1\\fs999999999 Big}"), QStringLiteral("Big")},
        {"negative font size", QStringLiteral("{\\rtf1\\fs-5 Neg}"), QStringLiteral("Neg")},
        {"number beyond 32 bits", QStringLiteral("{\\rtf1\\b99999999999999999999999 Huge}"), QStringLiteral("Huge")},
        {"very long control word", QStringLiteral("{\\rtf1\\") + QString(100000, u'a') + QStringLiteral(" Z}"),
         QStringLiteral("Z")},
        {"very deep nesting", QStringLiteral("{\\rtf1 ") + deep + QStringLiteral(" after}"), QStringLiteral("deep after")},
        {"unicode out of range", QStringLiteral("{\\rtf1\\u99999999?x\\u-99999999?y}"), QStringLiteral("xy")},
        {"huge unicode skip", QStringLiteral("{\\rtf1{\\uc99999\\u65 BCDEFGHIJKLMNOP}Q}"), QStringLiteral("ALMNOPQ")},
        {"lone surrogate", QStringLiteral("{\\rtf1 \\u-10179?x}"), QStringLiteral("\uFFFDx")},
        {"unknown destination", QStringLiteral("{\\rtf1{\\*\\unknown {nested {deep}} junk} visible}"),
         QStringLiteral(" visible")},
        {"huge binary length", QStringLiteral("{\\rtf1 a{\\bin999999999 xyz}}"), QStringLiteral("a")},
        {"backslash at the end", QStringLiteral("{\\rtf1 text\\"), QStringLiteral("text")},
        {"font table cut off", QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial"), QString()},
        {"colour components out of range",
         QStringLiteral("{\\rtf1{\\colortbl;\\red999\\green-5\\blue300;}\\cf1 X}"), QStringLiteral("X")},
        {"references to missing fonts and colours", QStringLiteral("{\\rtf1\\cf99 X\\f77 Y\\highlight-3 Z}"),
         QStringLiteral("XYZ")},
        {"unknown code page", QStringLiteral("{\\rtf1\\ansicpg99999 \\'e4}"), QStringLiteral("ä")},
        {"absurd indents and tabs",
         QStringLiteral("{\\rtf1\\tx99999999\\li-99999999\\fi99999999\\sb-7 X\\par}"), QStringLiteral("X")},
        {"NUL characters", QStringLiteral("{\\rtf1 a") + QChar(0) + QStringLiteral("b}"), QStringLiteral("ab")},
        {"only an opening brace is plain text", QStringLiteral("{"), QStringLiteral("{")},
        {"closing brace first is plain text", QStringLiteral("}{\\b x}"), QStringLiteral("}{\\b x}")},
    };
}

class RtfMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(RtfMalformed, KeepsReadableText)
{
    QTextDocument doc;
    EXPECT_EQ(read(GetParam().rtf, &doc), GetParam().text);
    // Whatever was read lays out.
    EXPECT_GE(doc.size().height(), 0);
    // The same input as a fragment into an existing document.
    QTextDocument target;
    target.setPlainText(QStringLiteral("[]"));
    QTextCursor c(&target);
    c.setPosition(1);
    // The same input goes between "[" and "]"; whatever it holds, it must not remove the text
    // before the cursor.
    insertRtf(c, GetParam().rtf, QTextCharFormat());
    EXPECT_TRUE(target.toPlainText().startsWith(u'['));
}

// Case names hold spaces, which parameterised test names cannot, so testName turns them into
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtfMalformed, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return testName(info.param.name); });

// Every cut of a real document, and damaged copies of it, read without harm;
// a cut keeps the text before it.
TEST(RtfMalformed, TruncatedAndDamagedSamples)
{
    const QString sample = QString::fromLatin1(kWordPadSample);
    // Every prefix of the sample, from empty to whole, is read; once the cut is past the start of
    // "centered", the first paragraph must read in full.
    for (qsizetype n = 0; n <= sample.size(); ++n) {
        QTextDocument doc;
        setDocumentRtf(doc, QStringView(sample).left(n));
        if (n > sample.indexOf(u"centered")) {
            EXPECT_TRUE(doc.toPlainText().startsWith(u"Normal bold italic under")) << n;
        }
    }
    std::uint32_t seed = 12345;
    // A linear congruential step on a 32-bit seed that wraps around; the shift drops the low 8
    // bits, and the fixed start makes every run damage the same places.
    auto random = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    // Replacements are characters the syntax reacts to: braces, backslash, quote, digits, minus,
    // semicolon, asterisk, u and space.
    const QString specials = QStringLiteral("{}\\'0123456789-;*u ");
    for (int round = 0; round < 500; ++round) {
        QString damaged = QString::fromLatin1(kWordSample);
        // Eight characters are overwritten per round, in 500 rounds.
        for (int k = 0; k < 8; ++k)
            damaged[random() % damaged.size()] = specials[random() % specials.size()];
        QTextDocument doc;
        setDocumentRtf(doc, QStringView(damaged));
        EXPECT_GE(doc.characterCount(), 1);
    }
}

TEST(RtfMalformed, HugeSizesAreClamped)
{
    QTextDocument doc;
    read(QStringLiteral("{\\rtf1\\fs999999999 Big}"), &doc);
    // A size of 999999999 half points ends at 1638 points.
    EXPECT_EQ(effectiveFormat(doc.begin().begin().fragment().charFormat(), doc.defaultFont()).pointSize, 1638);
}

} // namespace

namespace {

// A long text read a piece at a time reads as the whole text at once: rich
// text as setDocumentRtf reads it, plain text as setPlainText takes it, line
// ends of two characters across a piece's end included. A stop leaves the
// rest unread.
TEST(RtfReader, ReadingInPiecesReadsTheSameAndStops)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ");
    QString plain;
    for (int i = 0; i < 20000; ++i) {
        rtf += QStringLiteral("Zeile %1 {\\b fett}\\par ").arg(i);
        // Each plain line ends with CR LF, then LF, then a tab, so some pieces end between CR and
        // LF and must still give one break.
        plain += QStringLiteral("Zeile %1 mit \u00e4\r\n\n\t").arg(i);
    }
    rtf += QLatin1Char('}');
    const struct {
        const char* name;
        QString text;
    } cases[] = {{"rich text", rtf}, {"plain text", plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument whole;
        // The reference picks rich or plain reading with isRtf, as the piecewise read is expected
        // to.
        if (isRtf(c.text))
            setDocumentRtf(whole, QStringView(c.text));
        else
            whole.setPlainText(c.text);
        QTextDocument pieces;
        int asked = 0;
        // The callback is asked between pieces and stops the read by returning true; ++asked < 0
        // never does, so the count shows how many pieces there were, and the read reports success.
        EXPECT_TRUE(setDocumentRtf(pieces, c.text, [&] { return ++asked < 0; }));
        EXPECT_GT(asked, 5) << "read in one piece";
        EXPECT_EQ(pieces.blockCount(), whole.blockCount());
        EXPECT_EQ(pieces.toPlainText(), whole.toPlainText());
        // Equal written rich text shows the formats match too, not only the text.
        EXPECT_EQ(documentToRtf(pieces), documentToRtf(whole));

        QTextDocument stopped;
        asked = 0;
        // Stopping at the second call makes setDocumentRtf return false and leaves most blocks
        // unread.
        EXPECT_FALSE(setDocumentRtf(stopped, c.text, [&] { return ++asked >= 2; }));
        EXPECT_LT(stopped.blockCount(), whole.blockCount() / 2);
    }
}

// A fragment read after an opening read once lands as the whole text read
// at once does, and an opening that cannot be resumed is read with it.
TEST(RtfReader, AnOpeningReadOnceReadsAsTheWholeText)
{
    // The opening group is never closed, so the rest must close it; \f0\fs20 at its end sets the
    // state the rest starts from.
    const QString tables = QStringLiteral("{{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1\\froman\\fcharset2 Wingdings;}}"
                                          "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\f0\\fs20");
    const struct {
        const char* name;
        QString opening;
        QString rest;
        // readOnce tells whether the opening is read once and resumed for each rest; it is false
        // for an opening that ends in a backslash, holds text, stops inside a table entry, byte
        // escape, Unicode fallback or pending destination, closes its own group, is not rich text
        // or starts with a space.
        bool readOnce;
    } cases[] = {
        {"a status line", tables, QStringLiteral("\\pard\\ul0\\fs16\\b1\\i0\\f1\\cf2 red \\u228?\\par}"), true},
        {"two lines and a line break", tables, QStringLiteral("\\pard\\line\\fs14\\cf1 12:00:00 \\fs16 a\\par b\\par}"), true},
        {"braces in the message", tables, QStringLiteral("\\pard\\f0 {\\b open} close} after"), true},
        {"a message that closes early", tables, QStringLiteral("\\pard x}}{\\b y}"), true},
        {"tab stops and an indent", tables, QStringLiteral("\\pard\\tx300\\tx2600\\tab\\cf2 in\\tab two\\par}"), true},
        {"the rest begins with a digit", tables, QStringLiteral("5 text\\par}"), true},
        {"the rest begins with text", tables, QStringLiteral("text\\par}"), true},
        {"the rest begins with a space", tables, QStringLiteral(" text\\par}"), true},
        {"the rest ends with a space", tables, QStringLiteral("\\pard text\\par} "), true},
        {"an empty rest", tables, QString(), true},
        {"an opening ending in a backslash", QStringLiteral("{\\fs20\\"), QStringLiteral("\\b bold}"), false},
        {"an opening with text", QStringLiteral("{\\rtf1 hello "), QStringLiteral("\\b world}"), false},
        {"an opening inside a font entry", QStringLiteral("{{\\fonttbl{\\f0 Ari"), QStringLiteral("\\b al;}}x}"), false},
        {"an opening inside a colour entry", QStringLiteral("{{\\colortbl;\\red9"), QStringLiteral("\\green0;}\\cf1 x}"), false},
        {"an opening with a byte escape", QStringLiteral("{\\f0\\'e4"), QStringLiteral("\\b x}"), false},
        {"an opening with an unfinished Unicode fallback", QStringLiteral("{\\uc2\\u228"), QStringLiteral("\\b x}"), false},
        {"an opening that waits for a destination", QStringLiteral("{\\*"), QStringLiteral("\\foo hidden}x}"), false},
        {"an opening that closes itself", QStringLiteral("{\\b}"), QStringLiteral("\\i x}"), false},
        {"an opening that is no rich text", QStringLiteral("plain "), QStringLiteral("\\b text"), false},
        {"an opening with a space before", QStringLiteral(" {\\b"), QStringLiteral("\\i x}"), false},
        {"an opening of byte escapes in a font name", QStringLiteral("{{\\fonttbl{\\f0\\fcharset238 \\'e4rial;}}\\f0"),
         QStringLiteral("\\pard x\\par}"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Into a document that holds a line, after its end, as a log grows.
        auto prepared = [](QTextDocument& doc) {
            doc.setPlainText(QStringLiteral("before"));
            QTextCursor end(&doc);
            end.movePosition(QTextCursor::End);
            return end;
        };
        QTextDocument whole;
        QTextCursor wholeCursor = prepared(whole);
        // The reference reads opening and rest as one string.
        insertRtf(wholeCursor, QString(c.opening + c.rest), QTextCharFormat());
        QTextDocument resumed;
        QTextCursor resumedCursor = prepared(resumed);
        const RtfOpening opening(c.opening);
        EXPECT_EQ(opening.text(), c.opening);
        EXPECT_EQ(opening.readOnce(), c.readOnce);
        // Inserting through the RtfOpening must give the same paragraphs, runs, text and final
        // cursor position as the reference.
        insertRtf(resumedCursor, opening, c.rest, QTextCharFormat());
        EXPECT_EQ(describe(resumed), describe(whole));
        EXPECT_EQ(resumed.toPlainText(), whole.toPlainText());
        EXPECT_EQ(resumedCursor.position(), wholeCursor.position());
        // Read again, the opening gives the same.
        QTextDocument again;
        QTextCursor againCursor = prepared(again);
        // A second use of the same opening gives the same document, so an insert leaves the
        // opening unchanged.
        insertRtf(againCursor, opening, c.rest, QTextCharFormat());
        EXPECT_EQ(describe(again), describe(whole));
    }
}

} // namespace
