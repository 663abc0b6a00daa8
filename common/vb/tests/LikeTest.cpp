// The Like operator: wildcards, character lists, case and malformed patterns.

#include "common/vb/GermanTexts.h"
#include "common/vb/Like.h"
#include "common/vb/tests/VbTestUtil.h"

#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>

#include <gtest/gtest.h>

using namespace vb;

namespace {

TEST(LikeOperator, Patterns)
{
    const auto B = CompareMode::Binary;
    const auto T = CompareMode::Text;
    const struct { const char* text; const char* pattern; CompareMode mode; bool match; } cases[] = {
        {"abc", "abc", B, true},       {"abc", "ABC", B, false},      {"abc", "ABC", T, true},
        {"", "", B, true},             {"", "*", B, true},            {"a", "", B, false},
        {"abc", "ab", B, false},       {"ab", "abc", B, false},       {"abc", "a*", B, true},
        {"abc", "*c", B, true},        {"abc", "*b*", B, true},       {"abc", "**", B, true},
        {"abc", "a?c", B, true},       {"ac", "a?c", B, false},       {"a1c", "a#c", B, true},
        {"abc", "a#c", B, false},      {"b", "[a-c]", B, true},       {"d", "[a-c]", B, false},
        {"d", "[!a-c]", B, true},      {"b", "[!a-c]", B, false},     {"-", "[a-]", B, true},
        {"-", "[-a]", B, true},        {"!", "[a!]", B, true},        {"*", "[*]", B, true},
        {"x", "[*]", B, false},        {"?", "[?]", B, true},         {"#", "[#]", B, true},
        {"[", "[[]", B, true},         {"]", "]", B, true},           {"ab", "a[]b", B, true},
        {"B", "[a-c]", T, true},       {"b", "[A-C]", T, true},       {"B", "[a-c]", B, false},
        {"x5y", "[wx][0-9][!a-x]", B, true},                          {"aXbXc", "*X*X*", B, true},
        {"mississippi", "*sip*", B, true},                            {"mississippi", "m*iss*ppi", B, true},
        {"mississippi", "m*x*", B, false},                            {"textbox1", "text*", B, true},
        {"ä", "[a-z]", B, false},      {"Ä", "ä", T, true},           {"٣", "#", B, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.mode), c.match)
            << c.text << " Like " << c.pattern;
}

TEST(LikeOperator, MalformedPatternIsError93)
{
    for (const char* pattern : {"[abc", "a[", "[z-a]", "*["}) {
        int number = 0;
        QString description;
        try {
            Like(QString(), QString::fromUtf8(pattern));
        } catch (const Error& e) {
            number = e.number();
            description = e.description();
        }
        EXPECT_EQ(number, 93) << pattern;
        EXPECT_EQ(description, "Invalid pattern string") << pattern;
    }
}

TEST(LikeOperator, ManyStarsStayFast)
{
    const QString text(20000, u'a');
    EXPECT_FALSE(Like(text, QStringLiteral("*a*a*a*a*b")));
    EXPECT_TRUE(Like(text + u'b', QStringLiteral("*a*a*a*a*b")));
}

// A pattern longer than MaxLikePattern (a text of megabytes where a pattern
// belongs) is refused before any work on it, naming the bound in the user's
// language; one at the bound is parsed and matched, and a poll that throws
// ends the match. Counted, not timed.
TEST(LikeOperator, APatternHasABoundAndItsParseHearsTheCancel)
{
    struct Stop {};
    for (const qsizetype length : {MaxLikePattern + 1, qsizetype(15'000'000)}) {
        int polls = 0;
        int number = 0;
        QString description;
        try {
            Like(QStringLiteral("x"), QString(length, u'a'), CompareMode::Text, [&] { ++polls; });
        } catch (const Error& e) {
            number = e.number();
            description = e.description();
        }
        EXPECT_EQ(number, errInvalidPattern) << length;
        EXPECT_TRUE(description.contains(QString::number(MaxLikePattern))) << description.toStdString();
        EXPECT_TRUE(description.contains(QString::number(length))) << description.toStdString();
        EXPECT_EQ(polls, 0) << "a refused pattern was worked on";
    }
    {
        const auto translator = makeGermanTranslator();
        QCoreApplication::installTranslator(translator.get());
        QString description;
        try {
            Like(QString(), QString(MaxLikePattern + 1, u'a'));
        } catch (const Error& e) {
            description = e.description();
        }
        QCoreApplication::removeTranslator(translator.get());
        EXPECT_TRUE(description.startsWith(QStringLiteral("Ungültige Musterzeichenfolge: das Muster hat")))
            << description.toStdString();
    }
    // At the bound: sets and literals alike are parsed, each a step.
    const QString atBound = QString(MaxLikePattern / 4, u'a') + QString(MaxLikePattern / 4, u'b').replace(u'b', u'?')
        + QStringLiteral("[a-z]").repeated(MaxLikePattern / 2 / 5);
    ASSERT_LE(atBound.size(), MaxLikePattern);
    EXPECT_FALSE(Like(QString(), atBound));
    EXPECT_TRUE(Like(QString(MaxLikePattern / 2, u'a') + QString(MaxLikePattern / 2 / 5, u'q'), atBound));
    // A match of a long pattern over a long text polls, and a poll that
    // throws ends it at once.
    const QString text(1 << 20, u'a');
    const QString stars = QStringLiteral("*a").repeated(MaxLikePattern / 2 - 1) + u'b';
    int heard = 0;
    try {
        Like(text, stars, CompareMode::Binary, [&] {
            if (++heard == 10)
                throw Stop{};
        });
    } catch (const Stop&) {
    }
    EXPECT_EQ(heard, 10);
}

// A character tried against a long list costs as much as the list is long:
// the polls count that work, not the steps, in both modes, so a text of a
// few hundred characters against a list of tens of thousands is heard
// every some ten thousand entries looked through.
TEST(Like, PollsCountTheEntriesOfListsLookedThrough)
{
    QString list;
    for (int i = 0; list.size() < MaxLikePattern - 10; ++i)
        list += QChar(char16_t(0x4E00 + i % 0x5000)); // ideographs, none of them special in a pattern
    const QString pattern = QStringLiteral("*[") + list + QStringLiteral("]x");
    const QString text(200, u'a');
    for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text}) {
        SCOPED_TRACE(mode == CompareMode::Binary ? "binary" : "text");
        qsizetype heard = 0;
        EXPECT_FALSE(Like(text, pattern, mode, [&] { ++heard; }));
        // Each character of the text is tried against the whole list at
        // least once.
        const qsizetype entries = text.size() * list.size();
        EXPECT_GE(heard, entries / 65536) << "the list was looked through without a poll";
        EXPECT_LE(heard, 3 * (entries + pattern.size() + 2 * text.size()) / 65536 + 2);
    }
}

} // namespace

namespace {

// Between two polls the match does a bounded amount of work, a list of
// tens of thousands of entries included: the longest stretch of thread CPU
// between two polls (and before the first, and after the last) over a
// text tried against the longest list, in both modes, is a small part of a
// second (it was the whole match before lists were counted: 731 s in a
// Debug build). The bound is far above the quiet figure.
TEST(Like, TheWorkBetweenTwoPollsIsBoundedForTheLongestList)
{
    QString list;
    for (int i = 0; list.size() < MaxLikePattern - 10; ++i)
        list += QChar(char16_t(0x4E00 + i % 0x5000));
    const QString pattern = QStringLiteral("*[") + list + QStringLiteral("]x");
    const QString text(300, u'a');
    for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text}) {
        SCOPED_TRACE(mode == CompareMode::Binary ? "binary" : "text");
        qint64 last = testsupport::threadCpuMilliseconds();
        qint64 longest = 0;
        int heard = 0;
        EXPECT_FALSE(Like(text, pattern, mode, [&] {
            const qint64 now = testsupport::threadCpuMilliseconds();
            longest = std::max(longest, now - last);
            last = now;
            ++heard;
        }));
        longest = std::max(longest, testsupport::threadCpuMilliseconds() - last);
        std::cout << "[ info ] " << heard << " polls, at most " << longest << " ms CPU between two\n";
        EXPECT_GE(heard, 100);
        EXPECT_LT(longest, 1000);
    }
}

} // namespace
