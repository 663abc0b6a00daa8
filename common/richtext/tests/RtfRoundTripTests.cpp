// Document -> RTF -> document keeps text, runs, fonts, sizes, colours,
// paragraphs and tabs; and the RTF written is compact and escapes what it must.

#include "common/richtext/RtfFormat.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/RtfWriter.h"
#include "common/richtext/tests/RichTextTestSupport.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

using namespace richtext;
using namespace richtext::test;

namespace {

// Takes the base format by value, so the caller's format is never modified; this is what lets
// `arial` be the starting point for many runs.
QTextCharFormat with(QTextCharFormat f, const std::function<void(QTextCharFormat&)>& change)
{
    change(f);
    return f;
}

// The indents are given in RTF units and divided by 15 to get the block format's values, so 720
// becomes a left margin of 48. The tab positions are not divided here, so callers pass them
// already divided. An empty tab list sets no tab property at all.
QTextBlockFormat block(Qt::Alignment a, qreal li = 0, qreal ri = 0, qreal fi = 0,
                       QList<QTextOption::Tab> tabs = {})
{
    QTextBlockFormat f;
    f.setAlignment(a);
    f.setLeftMargin(li / 15);
    f.setRightMargin(ri / 15);
    f.setTextIndent(fi / 15);
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    return f;
}

// `name` becomes the test's suffix through testName(), and `paragraphs` is handed to build()
// unchanged.
struct RoundTripCase {
    const char* name;
    QList<ParagraphSpec> paragraphs;
};

// Each case is one document. A paragraph is {runs, block format}, a run is {text, char format},
// and an empty {} stands for a default-constructed format.
QList<RoundTripCase> roundTripCases()
{
    const QTextCharFormat arial = fmt(QStringLiteral("Arial"), 10);
    auto bold = [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); };
    auto italic = [](QTextCharFormat& f) { f.setFontItalic(true); };
    auto underline = [](QTextCharFormat& f) { f.setFontUnderline(true); };
    auto strike = [](QTextCharFormat& f) { f.setFontStrikeOut(true); };
    // Some cases guard a specific distinction. "colours" puts an explicit black run next to an
    // uncoloured "auto" run, so explicit black must stay distinct from no colour. "empty
    // paragraphs" starts and ends with blocks that have no runs. "non-ASCII" mixes characters
    // outside the RTF code page with the characters RTF reserves (backslash and braces).
    return {
        {"plain", {{{{QStringLiteral("Hello"), {}}}, {}}}},
        {"styles",
         {{{{QStringLiteral("bold "), with(arial, bold)},
            {QStringLiteral("italic "), with(arial, italic)},
            {QStringLiteral("under "), with(arial, underline)},
            {QStringLiteral("strike "), with(arial, strike)},
            {QStringLiteral("all"), with(arial, [&](QTextCharFormat& f) { bold(f); italic(f); underline(f); })},
            {QStringLiteral(" none"), arial}},
           {}}}},
        {"fonts and sizes",
         {{{{QStringLiteral("Arial 8 "), fmt(QStringLiteral("Arial"), 8)},
            {QStringLiteral("Times 14.5 "), fmt(QStringLiteral("Times New Roman"), 14.5)},
            {QStringLiteral("Courier 10"), fmt(QStringLiteral("Courier New"), 10)}},
           {}}}},
        {"colours",
         {{{{QStringLiteral("red "), with(arial, [](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); })},
            {QStringLiteral("blue "), with(arial, [](QTextCharFormat& f) { f.setForeground(QColor(0, 0, 127)); })},
            {QStringLiteral("marked "), with(arial, [](QTextCharFormat& f) { f.setBackground(QColor(255, 255, 0)); })},
            {QStringLiteral("black "), with(arial, [](QTextCharFormat& f) { f.setForeground(QColor(0, 0, 0)); })},
            {QStringLiteral("auto"), arial}},
           {}}}},
        {"paragraphs",
         {{{{QStringLiteral("left"), arial}}, block(Qt::AlignLeft)},
          {{{QStringLiteral("centre"), arial}}, block(Qt::AlignHCenter, 720)},
          {{{QStringLiteral("right"), arial}}, block(Qt::AlignRight, 0, 360)},
          {{{QStringLiteral("justified and hanging"), arial}}, block(Qt::AlignJustify, 720, 0, -360)},
          {{{QStringLiteral("left again"), arial}}, block(Qt::AlignLeft)}}},
        {"tabs and line breaks",
         {{{{QStringLiteral("a\tb\u2028c\td"), arial}},
           block(Qt::AlignLeft, 0, 0, 0,
                 {QTextOption::Tab(300 / 15.0, QTextOption::LeftTab),
                  QTextOption::Tab(1440 / 15.0, QTextOption::RightTab),
                  QTextOption::Tab(3000 / 15.0, QTextOption::CenterTab)})}}},
        {"non-ASCII",
         {{{{QStringLiteral("Größe € \u00A0 “quoted” – Ω Привет 日本 \U0001F600"), arial},
            {QStringLiteral(" a\\b{c}"), with(arial, bold)}},
           {}}}},
        {"empty paragraphs",
         {{{}, {}}, {{{QStringLiteral("middle"), arial}}, {}}, {{}, {}}}},
        {"symbol font",
         {{{{QStringLiteral("J"), with(fmt(QStringLiteral("Wingdings"), 12),
                                       [](QTextCharFormat& f) { f.setProperty(FontCharsetProperty, 2); })},
            {QStringLiteral(" text"), arial}},
           {}}}},
        {"super and subscript",
         {{{{QStringLiteral("x"), arial},
            {QStringLiteral("2"), with(arial, [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); })},
            {QStringLiteral("i"), with(arial, [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); })}},
           {}}}},
    };
}

class RtfRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RtfRoundTrip, DocumentSurvivesWriteAndRead)
{
    // Runs with an empty format inherit this Tahoma 9, so the round trip only holds if that font
    // is written into the RTF.
    QTextDocument original;
    original.setDefaultFont(QFont(QStringLiteral("Tahoma"), 9));
    build(original, GetParam().paragraphs);

    const QString rtf = documentToRtf(original);
    QTextDocument copy;
    // A different default here makes describe() differ if the reader lets the target document's
    // default stand in for fonts the RTF names.
    copy.setDefaultFont(QFont(QStringLiteral("Courier"), 11)); // must not leak in
    setDocumentRtf(copy, QStringView(rtf));

    // On failure the RTF text is printed with the message to show what the writer produced.
    EXPECT_EQ(describe(copy).toStdString(), describe(original).toStdString()) << rtf.toStdString();

    // Read with the same default font, the copy writes the same rich text.
    QTextDocument same;
    // The second check needs the same default font as the original, otherwise inherited runs would
    // be written differently. It then requires that writing what was read reproduces the RTF byte
    // for byte.
    same.setDefaultFont(original.defaultFont());
    setDocumentRtf(same, QStringView(rtf));
    EXPECT_EQ(documentToRtf(same).toStdString(), rtf.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return testName(info.param.name); });

TEST(RtfWriter, EscapesCharactersForCommonReaders)
{
    QTextDocument doc;
    build(doc, {{{{QStringLiteral("Größe € Ω \U0001F600 {x} \\"), fmt(QStringLiteral("Arial"), 10)}}, {}}});
    const QString rtf = documentToRtf(doc);
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Gr\\'f6\\'dfe \\'80 \\u937? \\u-10179?\\u-8704? \\{x\\} \\\\")))
        << rtf.toStdString();
    for (QChar c : rtf)
        EXPECT_LT(c.unicode(), 0x80) << "RTF must be 7-bit";
}

TEST(RtfWriter, WritesEachChangeOnceAndDelimitsControlWords)
{
    QTextDocument doc;
    QTextCharFormat bold = fmt(QStringLiteral("Arial"), 10);
    bold.setFontWeight(QFont::Bold);
    build(doc, {{{{QStringLiteral("1st"), bold}, {QStringLiteral("-2nd"), fmt(QStringLiteral("Arial"), 10)}}, {}},
                {{{QStringLiteral("3rd"), fmt(QStringLiteral("Arial"), 10)}}, {}}});
    const QString rtf = documentToRtf(doc);
    // A digit or hyphen after a control word needs the delimiting space.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b 1st\\b0 -2nd\\par")));
    // RTF sizes are half-points, so 10 pt is `\fs20`. All three runs share that size, so it is
    // written only once.
    EXPECT_EQ(rtf.count(QStringLiteral("\\fs20")), 1);
    // The second paragraph has the same block format as the first, so its properties are not
    // reset.
    EXPECT_EQ(rtf.count(QStringLiteral("\\pard")), 1);
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("3rd\\par\r\n}")));
}

TEST(RtfWriter, RangeIsAFragmentThatInsertsElsewhere)
{
    QTextDocument doc;
    QTextCharFormat bold = fmt(QStringLiteral("Arial"), 10);
    bold.setFontWeight(QFont::Bold);
    build(doc, {{{{QStringLiteral("Hello "), fmt(QStringLiteral("Arial"), 10)}, {QStringLiteral("World"), bold}}, {}},
                {{{QStringLiteral("Second"), fmt(QStringLiteral("Arial"), 10)}}, {}}});
    // "lo World<break>Sec"
    const QString fragment = rangeToRtf(doc, 3, 15);

    QTextDocument target;
    build(target, {{{{QStringLiteral("[]"), fmt(QStringLiteral("Times New Roman"), 12)}}, {}}});
    QTextCursor c(&target);
    // The cursor is placed between '[' and ']', so the fragment lands inside one Times run.
    c.setPosition(1);
    insertRtf(c, fragment, QTextCharFormat());
    EXPECT_EQ(target.toPlainText(), QStringLiteral("[lo World\nSec]"));
    // The cursor ends after the inserted text: 1 + 8 ("lo World") + 1 (break) + 3 ("Sec") = 13.
    EXPECT_EQ(c.position(), 13);
    // The inserted runs keep their own Arial and bold formats, and the brackets keep Times 12. The
    // fragment's break splits the target paragraph, which moves ']' into the new second paragraph.
    EXPECT_EQ(describe(target).toStdString(),
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  '[' Times New Roman 12 fg=- bg=- v=0 cs=-1\n"
              "  'lo ' Arial 10 fg=- bg=- v=0 cs=-1\n"
              "  'World' Arial 10 b fg=- bg=- v=0 cs=-1\n"
              "P align=1 li=0 ri=0 fi=0 tabs=\n"
              "  'Sec' Arial 10 fg=- bg=- v=0 cs=-1\n"
              "  ']' Times New Roman 12 fg=- bg=- v=0 cs=-1");
}

} // namespace
