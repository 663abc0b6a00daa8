// The rich text of one status line, for a table of arguments.

#include "status/StatusLine.h"

#include "common/richtext/RtfReader.h"

#include <gtest/gtest.h>

namespace {

// The opening every line shares: a group holding the font table (f0 Tahoma, f1 Wingdings, f2
// Symbol), the colour table, then \f0\fs20. The colour table starts with an empty entry, so colour
// n is written as \cf(n+1). For example, gray (7) becomes \cf8 and white (15) becomes \cf16.
const QString kHead = QStringLiteral(
    "{{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1\\froman\\fcharset2 Wingdings;}{\\f2\\froman\\fcharset2 Symbol;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue127;\\red0\\green127\\blue0;\\red0\\green127\\blue127;"
    "\\red127\\green0\\blue0;\\red127\\green0\\blue127;\\red128\\green128\\blue0;\\red127\\green127\\blue127;"
    "\\red63\\green63\\blue63;\\red0\\green0\\blue255;\\red0\\green255\\blue0;\\red0\\green255\\blue255;"
    "\\red255\\green0\\blue0;\\red255\\green0\\blue255;\\red255\\green255\\blue0;\\red255\\green255\\blue255;}"
    "\\f0\\fs20");

// One table row: the line's arguments, the box's state, whether the line is the box's whole text,
// and the expected RTF after kHead.
struct LineCase {
    const char* name;
    StatusLineArgs args;
    StatusLineState state;
    bool wholeText;
    const char* body; // between the tables and the end
};

// Arguments with only the text set. The defaults give size 16, black (\cf1), font f0 and no bold,
// italic or underline.
StatusLineArgs message(const char* text)
{
    StatusLineArgs a;
    a.text = QString::fromUtf8(text);
    return a;
}

// Applies a lambda to the default arguments, so each row changes just the field it tests.
template <typename Change>
StatusLineArgs with(const char* text, Change change)
{
    StatusLineArgs a = message(text);
    change(a);
    return a;
}

// The state of a box that already has text. Such a line starts with \pard, and line feeds become
// \line. The stamp time is fixed at 07:05:09, so the expected text never depends on the clock.
StatusLineState later(qint32 tabIndent = 0, bool stamp = false)
{
    StatusLineState s;
    s.boxHasText = true;
    s.tabIndent = tabIndent;
    if (stamp)
        s.timeStamp = QTime(7, 5, 9);
    return s;
}

TEST(StatusLineRtf, ExactTextForArguments)
{
    // The stamp is written at \fs14 in \cf8 and adds 600 twips to later stops. An indent of 300
    // becomes \tx900. With indent 240 and tabPos 2000, the stops are 840 and 2600: tabPos is
    // shifted by the stamp but not by the indent. A negative indent writes no stop.
    const LineCase cases[] = {
        {"first line of an empty box", message("Start"), {}, true, "\\ul0\\fs16\\b0\\i0\\f0\\cf1 Start\\par\\par}"},
        {"later line", message("x"), later(), false, "\\pard\\ul0\\fs16\\b0\\i0\\f0\\cf1 x\\par}"},
        {"line feeds 2", with("x", [](auto& a) { a.lineFeed = 2; }), later(), false,
         "\\pard\\line\\line\\ul0\\fs16\\b0\\i0\\f0\\cf1 x\\par}"},
        {"no line feeds in an empty box", with("x", [](auto& a) { a.lineFeed = 2; }), {}, true,
         "\\ul0\\fs16\\b0\\i0\\f0\\cf1 x\\par\\par}"},
        {"time stamp", message("x"), later(0, true), false,
         "\\pard\\ul0\\fs14\\b0\\i0\\cf8 07:05:09 \\fs16\\b0\\i0\\f0\\cf1 x\\par}"},
        {"indent with time stamp", message("x"), later(300, true), false,
         "\\pard\\ul0\\fs14\\b0\\i0\\cf8 07:05:09 \\fs16\\b0\\i0\\tx900\\tab\\f0\\cf1 x\\par}"},
        {"indent without time stamp", message("x"), later(300), false,
         "\\pard\\ul0\\fs16\\b0\\i0\\tx300\\tab\\f0\\cf1 x\\par}"},
        {"negative indent", message("x"), later(-240), false, "\\pard\\ul0\\fs16\\b0\\i0\\f0\\cf1 x\\par}"},
        {"size 0 written as given", with("x", [](auto& a) { a.size = 0; }), later(), false,
         "\\pard\\ul0\\fs0\\b0\\i0\\f0\\cf1 x\\par}"},
        {"size 24", with("x", [](auto& a) { a.size = 24; }), later(), false, "\\pard\\ul0\\fs24\\b0\\i0\\f0\\cf1 x\\par}"},
        {"colour 7", with("x", [](auto& a) { a.color = UtilityGlobal::tciGray; }), later(), false,
         "\\pard\\ul0\\fs16\\b0\\i0\\f0\\cf8 x\\par}"},
        {"colour 15", with("x", [](auto& a) { a.color = UtilityGlobal::tciWhite; }), later(), false,
         "\\pard\\ul0\\fs16\\b0\\i0\\f0\\cf16 x\\par}"},
        {"bold italic underline", with("x", [](auto& a) { a.bold = a.italic = a.underline = true; }), later(),
         false, "\\pard\\ul1\\fs16\\b1\\i1\\f0\\cf1 x\\par}"},
        {"underlined time stamp", with("x", [](auto& a) { a.underline = true; }), later(0, true), false,
         "\\pard\\ul1\\fs14\\b0\\i0\\cf8 07:05:09 \\fs16\\b0\\i0\\f0\\cf1 x\\par}"},
        {"font Wingdings", with("x", [](auto& a) { a.fontType = WingDings; }), later(), false,
         "\\pard\\ul0\\fs16\\b0\\i0\\f1\\cf1 x\\par}"},
        {"tab position", with("a\tb", [](auto& a) { a.tabPos = 2000; }), later(), false,
         "\\pard\\ul0\\fs16\\b0\\i0\\tx2000\\f0\\cf1 a\tb\\par}"},
        {"tab position with stamp and indent", with("a\tb", [](auto& a) { a.tabPos = 2000; }), later(240, true),
         false, "\\pard\\ul0\\fs14\\b0\\i0\\cf8 07:05:09 \\fs16\\b0\\i0\\tx840\\tx2600\\tab\\f0\\cf1 a\tb\\par}"},
        {"text unchanged", message("{\\b x} \\"), later(), false,
         "\\pard\\ul0\\fs16\\b0\\i0\\f0\\cf1 {\\b x} \\\\par}"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole text (empty box) gets no \pard and no line feeds, and ends with an extra \par.
        const QString rtf = StatusLineRtf(StatusLine::Body(c.args, c.state), c.wholeText);
        EXPECT_EQ(rtf.toStdString(), (kHead + QString::fromUtf8(c.body)).toStdString());
    }
}

TEST(StatusLineRtf, FragmentBeforeWin2KEndsWithParagraph)
{
    // When the last flag is false, even a fragment gets the extra \par. When it is true, only a
    // whole text gets it.
    EXPECT_TRUE(StatusLineRtf(QStringLiteral("x\\par"), false, false).endsWith(QStringLiteral("x\\par\\par}")));
    EXPECT_TRUE(StatusLineRtf(QStringLiteral("x\\par"), false, true).endsWith(QStringLiteral("x\\par}")));
}

// The tables every line shares are read once, not with each line.
TEST(StatusLineRtf, TheSharedOpeningIsReadOnce)
{
    // StatusLineOpening must equal kHead and report that it was read once. For all four flag
    // pairs, the opening followed by StatusLineRest must give the same text as StatusLineRtf.
    EXPECT_EQ(StatusLineOpening().text(), kHead);
    EXPECT_TRUE(StatusLineOpening().readOnce());
    for (const bool whole : {true, false})
        for (const bool win2k : {true, false})
            EXPECT_EQ(StatusLineOpening().text() + StatusLineRest(QStringLiteral("\\pard x\\par"), whole, win2k),
                      StatusLineRtf(QStringLiteral("\\pard x\\par"), whole, win2k));
}

} // namespace
