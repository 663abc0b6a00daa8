/*
 * Tests the text helpers of UtilityGlobal: placeholder filling, counting and finding tokens with
 * quoted and bracketed regions skipped, a reversible encoding for stored text, and the
 * classification of expression operands. Positions passed in and returned are 1-based, and 0 means
 * not found or out of range. Quote pairs are a pipe-separated list of opening and closing
 * characters, so ""|''|[] treats double quotes, single quotes and square brackets alike. Most
 * tests run a table of cases and print the input on failure.
 */
#include "common/utility/UtilityText.h"

#include <gtest/gtest.h>

using namespace UtilityGlobal;

TEST(FormatText, FillsPlaceholdersInOrder)
{
    struct Case {
        const char* templ;
        QVariantList args;
        const char* expected;
    };
    // %d and %s both take the next argument, %% gives one percent sign, a lone % at the end stays,
    // and true is written as True.
    const Case cases[] = {
        {"Error (ERR=%d)", {13}, "Error (ERR=13)"},
        {"%s in %s: %d %s", {"Src", "Mod", 5, "Desc"}, "Src in Mod: 5 Desc"},
        {"100%% of %s", {"all"}, "100% of all"},
        {"%s and %s", {"one"}, "one and %s"},           // fewer args: rest stays
        {"%s", {"a", "b"}, "a"},                         // extra args ignored
        {"%x %s", {"v"}, "%x v"},                        // unknown placeholder copied
        {"end %", {"v"}, "end %"},
        {"[%s][%s]", {QVariant(), QVariant::fromValue(nullptr)}, "[][]"}, // Empty, Null
        {"%s", {true}, "True"},
        {"Datei %s wird geöffnet%s", {"a.tlr", ""}, "Datei a.tlr wird geöffnet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.templ), c.args), QString::fromUtf8(c.expected)) << c.templ;
    // A QStringList works as the argument list as well.
    EXPECT_EQ(FormatText(QStringLiteral("%s-%s"), QStringList{"x", "y"}), QStringLiteral("x-y"));
}

TEST(CountOccurrences, CountsNonOverlappingFromStart)
{
    EXPECT_EQ(CountOccurrences("a;b;c", ";"), 2);
    // Matches do not overlap: aaaa holds aa twice, not three times.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 2);
    // Starting at position 3, the b, skips the semicolon at 2 and counts only the one at 4.
    EXPECT_EQ(CountOccurrences("a;b;c", ";", 3), 1);
    // The fourth argument makes the match ignore case when true.
    EXPECT_EQ(CountOccurrences("AbAB", "ab", 1, true), 2);
    EXPECT_EQ(CountOccurrences("AbAB", "ab", 1, false), 0);
    // An empty search text counts nothing.
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
}

TEST(CountOutsideQuotes, SkipsQuotedRegions)
{
    const QString pairs = QStringLiteral("\"\"|''|[]");
    struct Case {
        const char* text;
        const char* search;
        int expected;
    };
    // In the first case the parentheses around [A]>0 and after IIf are outside any quote, so ( and
    // ) are each found twice.
    const Case cases[] = {
        {"=IIf(([A]>0),1,2)", "(", 2},
        {"=IIf(([A]>0),1,2)", ")", 2},
        {"=Format([A(1)],\"(\")", "(", 1},   // inside brackets and quotes not counted
        {"=Format([A(1)],\"(\")", ")", 1},
        {"='(' & [x]", "(", 0},
        {"=\"unclosed (", "(", 0},            // an open quote runs to the end
        {"=a AND b and c", "AND", 2},
    };
    // In the check after the loop, start 3 lands on the ( inside the quote opened at 1, so only
    // the ( at 6 counts.
    for (const Case& c : cases)
        EXPECT_EQ(CountOutsideQuotes(c.text, c.search, 1, true, pairs), c.expected) << c.text << " / " << c.search;
    // a quote opened before the start position still counts
    EXPECT_EQ(CountOutsideQuotes("\"a(b\"(", "(", 3, true, pairs), 1);
}

// A long text is counted a piece at a time with a poll between the pieces:
// the count is the plain one wherever a match or a quote meets the end of
// a piece, and the poll comes every so many characters.
TEST(CountOutsideQuotes, ALongTextIsCountedInPiecesWithAPollBetween)
{
    const QString pairs = QStringLiteral("\"\"|''|[]");
    // The piece length comes from the library, so the texts are built to straddle its boundaries
    // whatever its value.
    const qsizetype piece = kCharactersBetweenPolls;
    struct Case {
        const char* what;
        QString text;
        QString search;
        int expected;
    };
    // With piece - 1 filler characters the first AND starts on the last character of the first
    // piece and ends in the second.
    const QString filler(piece - 1, QLatin1Char('x'));
    // The quoted AND that crosses a boundary stays hidden. In the bracket case the [ is never
    // closed, so it hides the last ( and only the first one counts.
    const Case cases[] = {
        {"a match across the end of a piece", filler + QStringLiteral("AND") + filler + QStringLiteral("and"),
         QStringLiteral("AND"), 2},
        {"a quote across the end of a piece", filler + QStringLiteral("\"AND\"") + filler + QStringLiteral("AND"),
         QStringLiteral("AND"), 1},
        {"a bracket never closed", QStringLiteral("(") + filler + QStringLiteral("[") + filler + QStringLiteral("("),
         QStringLiteral("("), 1},
        {"one per piece", QString(5 * piece, QLatin1Char('(')), QStringLiteral("("), int(5 * piece)},
        {"none in many pieces", QString(5 * piece, QLatin1Char('x')), QStringLiteral("(("), 0},
    };
    for (const Case& c : cases) {
        qsizetype polls = 0;
        EXPECT_EQ(CountOutsideQuotes(c.text, c.search, 1, true, pairs), c.expected) << c.what;
        // Each case is counted without and then with a poll callback, and both counts must equal
        // the expected one.
        EXPECT_EQ(CountOutsideQuotes(c.text, c.search, 1, true, pairs, [&] { ++polls; }), c.expected) << c.what;
        // The quotes are looked at once and the matches found once: at
        // least one poll for every piece of the text.
        EXPECT_GE(polls, c.text.size() / piece) << c.what;
    }
}

TEST(IsInsideQuotes, TellsQuotedSpans)
{
    const QString dq = QStringLiteral("\"\"");
    struct Case {
        const char* text;
        int position;
        int length;
        bool expected;
    };
    // Position 4 with length 2 is the -N between the quotes of a "-N" b. In "open -N the quote
    // never closes and runs to the end, so the -N at 7 is inside.
    const Case cases[] = {
        {"a \"-N\" b", 4, 2, true},
        {"a \"-N\" b", 1, 1, false},
        {"a \"-N\" b", 8, 1, false},
        {"a \"x\" -N", 7, 2, false},
        {"a \"x\" -N", 3, 1, true},   // the quote itself counts as inside
        {"\"open -N", 7, 2, true},
        {"abc", 0, 1, false},         // out of range
        {"abc", 9, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideQuotes(c.text, dq, c.position, c.length), c.expected) << c.text << " @" << c.position;
}

TEST(FindFirstOf, FindsFirstTokenWithItsFlags)
{
    struct Case {
        const char* text;
        const char* tokens;
        int start;
        bool ignoreCase, wholeWord, skipQuoted;
        int position;
        const char* found;
    };
    // The found text is the match as it stands in the text, such as /n for the token /N when case
    // is ignored. With wholeWord set, matches inside quotes or brackets are passed over even when
    // skipQuoted is false. An apostrophe with no partner hides nothing here, unlike an open quote
    // in CountOutsideQuotes.
    const Case cases[] = {
        {"/NOSPLASH file.tlr", "-N|/N", 1, true, true, true, 0, ""},             // not inside a longer switch
        {"/NOSPLASH /n file", "-N|/N", 1, true, true, true, 11, "/n"},
        {"file.tlr -N", "-N|/N", 1, true, true, true, 10, "-N"},
        {"\"my -N.tlr\" -N", "-N|/N", 1, true, true, true, 13, "-N"},          // quoted one skipped
        {"\"my -N.tlr\"", "-N|/N", 1, true, false, false, 5, "-N"},         // any place when asked
        {"\"my -N.tlr\"", "-N|/N", 1, true, true, false, 0, ""},            // a word outside quotes only
        {"O'Brien.tlr -N", "-N|/N", 1, true, true, true, 13, "-N"},          // an unclosed quote hides nothing
        {"=[A] is not null", "Is Null|Is Empty|Is Not Null|Is Not Empty", 1, true, true, false, 6, "is not null"},
        {"=[A] Is Null Or [B] Is Empty", "Is Null|Is Empty|Is Not Null|Is Not Empty", 1, true, true, false, 6, "Is Null"},
        {"=[A] Is Null Or [B] Is Empty", "Is Null|Is Empty|Is Not Null|Is Not Empty", 7, true, true, false, 21,
         "Is Empty"},
        {"=\"x Is Null\"", "Is Null", 1, true, true, false, 0, ""},           // not inside a quoted text
        {"='x Is Null' & [A] Is Null", "Is Null", 1, true, true, false, 20, "Is Null"},
        {"=[Is Null] Is Null", "Is Null", 1, true, true, false, 12, "Is Null"}, // nor a bracketed name
        {"=[A] Is Nullable", "Is Null", 1, true, true, false, 0, ""},
        {"=[A] IS NULL", "Is Null", 1, false, true, false, 0, ""},             // case kept
        {"abcabc", "bc|abc", 1, true, false, false, 1, "abc"},                 // longest at the same place
        {"", "a", 1, true, true, true, 0, ""},
    };
    for (const Case& c : cases) {
        // Preset to a stale value to show that a miss clears it to an empty string.
        QString found = QStringLiteral("stale");
        EXPECT_EQ(FindFirstOf(c.text, c.tokens, c.start, c.ignoreCase, c.wholeWord, c.skipQuoted, found), c.position)
            << c.text << " / " << c.tokens;
        EXPECT_EQ(found, QString::fromUtf8(c.found)) << c.text;
    }
}

TEST(EncodeText, RoundTripsAndHidesText)
{
    // The samples include text that already starts with the ~E1: prefix, which must still
    // round-trip, and empty text, which stays empty.
    const QString samples[] = {QString(), "a", "secret", "Passwort mit Ümlaut ß €", "with|pipes;and=equals\n\t",
                               QString::fromUtf8("\xF0\x9F\x98\x80 emoji"), QString(1000, QLatin1Char('x')), "~E1:looks encoded"};
    for (const QString& s : samples) {
        const QString encoded = EncodeText(s);
        EXPECT_EQ(DecodeText(encoded), s) << s.toStdString();
        if (!s.isEmpty()) {
            EXPECT_TRUE(encoded.startsWith("~E1:"));
            EXPECT_FALSE(encoded.contains(s)) << "plain text visible";
            // Every encoded character lies between 33 and 126, so the value holds no spaces or
            // control characters.
            for (QChar c : encoded)
                EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << "encoded text must be printable ASCII";
        }
    }
    EXPECT_EQ(EncodeText(""), "");
}

TEST(EncodeText, DecodeKeepsPlainAndDamagedValues)
{
    // Text without the prefix, or with the prefix but a body that does not decode, comes back
    // unchanged.
    EXPECT_EQ(DecodeText("plain value"), "plain value");
    EXPECT_EQ(DecodeText("~E1:***"), "~E1:***");
    EXPECT_EQ(DecodeText("~E1:"), "~E1:");
}

TEST(ParseOperand, ClassifiesOperands)
{
    struct Case {
        const char* operand;
        const char* kind;
        const char* inner;
        bool found;
    };
    // A single bracketed name gives NAME with the brackets and outer spaces removed, one group in
    // parentheses gives GROUP with its content, and anything else gives PART with the whole text.
    // found is set for a group, several groups, and a leading . or !.
    const Case cases[] = {
        {"[A]", "NAME", "A", false},
        {" [Feld 1] ", "NAME", "Feld 1", false},
        {"[A]+[B]", "PART", "[A]+[B]", false},
        {"([A])", "GROUP", "[A]", true},     // the arguments of a function left of it
        {"(a)+(b)", "PART", "(a)+(b)", true},
        {".[A]", "PART", ".[A]", true},      // a member access
        {"![A]", "PART", "![A]", true},
        {"d", "PART", "d", false},
        {"5", "PART", "5", false},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        QString kind, inner, rest = "x";
        // found starts as the opposite of the expected value and rest as x, so the checks prove
        // that the call writes both.
        bool found = !c.found;
        ParseOperand(c.operand, kind, inner, rest, 0, found);
        EXPECT_EQ(kind, QString::fromUtf8(c.kind)) << c.operand;
        EXPECT_EQ(inner, QString::fromUtf8(c.inner)) << c.operand;
        EXPECT_EQ(rest, "");
        EXPECT_EQ(found, c.found) << c.operand;
        // The one-argument overload returns the same flag.
        EXPECT_EQ(ParseOperand(c.operand), c.found);
    }
}
