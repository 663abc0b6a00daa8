// The Like operator: wildcards, character lists, case and malformed patterns.

#include "common/vb/GermanTexts.h"
#include "common/vb/Like.h"
#include "common/vb/tests/VbTestUtil.h"

#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>
#include <random>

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

// A list is looked through once per pattern: a character tried against it
// costs the halving of its ranges, in both modes, so a long text against a
// list of tens of thousands of entries costs the text. The polls count
// that work: they come at least once for each some ten thousand characters
// of text tried, and no more often than the work calls for. Counted.
TEST(Like, PollsCountTheWorkOfListsLookedUp)
{
    QString list;
    for (int i = 0; list.size() < MaxLikePattern - 10; ++i)
        list += QChar(char16_t(0x4E00 + i % 0x5000)); // ideographs, none of them special in a pattern
    const QString pattern = QStringLiteral("*[") + list + QStringLiteral("]x");
    const QString text(1 << 20, u'a');
    for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text}) {
        SCOPED_TRACE(mode == CompareMode::Binary ? "binary" : "text");
        qsizetype heard = 0;
        EXPECT_FALSE(Like(text, pattern, mode, [&] { ++heard; }));
        // Each character of the text is tried against the list at least once.
        EXPECT_GE(heard, text.size() / 65536) << "the text was tried without a poll";
        EXPECT_LE(heard, 3 * 17 * (text.size() + 2 * pattern.size()) / 65536 + 2);
    }
}

} // namespace

namespace {

// Between two polls the match does a bounded amount of work, a list of
// tens of thousands of entries included: the longest stretch of thread CPU
// between two polls (and before the first, and after the last) over a
// text tried against the longest list, in both modes, is a small part of a
// second (it was the whole match before lists were counted: 731 s in a
// Debug build). The bound is far above the quiet figure. The text is long
// enough for a hundred polls now that a list is looked up, not through.
TEST(Like, TheWorkBetweenTwoPollsIsBoundedForTheLongestList)
{
    QString list;
    for (int i = 0; list.size() < MaxLikePattern - 10; ++i)
        list += QChar(char16_t(0x4E00 + i % 0x5000));
    const QString pattern = QStringLiteral("*[") + list + QStringLiteral("]x");
    const QString text(1 << 22, u'a');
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

namespace {

// Like as it was when a list was looked through entry by entry for each
// character: plain, and the match must answer what it answers.
bool likeByLookingThrough(const QString& text, const QString& pattern, CompareMode mode)
{
    struct Item {
        int kind = 0; // 0 literal, 1 "?", 2 "#", 3 "*", 4 list
        bool negated = false;
        QChar ch;
        QList<std::pair<char16_t, char16_t>> ranges;
    };
    QList<Item> items;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        Item item;
        if (c == u'*') {
            if (!items.isEmpty() && items.last().kind == 3)
                continue;
            item.kind = 3;
        } else if (c == u'?') {
            item.kind = 1;
        } else if (c == u'#') {
            item.kind = 2;
        } else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                throw Error(errInvalidPattern);
            item.kind = 4;
            qsizetype j = i + 1;
            if (j < close && pattern[j] == u'!') {
                item.negated = true;
                ++j;
            }
            while (j < close) {
                if (j + 2 < close && pattern[j + 1] == u'-') {
                    if (pattern[j + 2] < pattern[j])
                        throw Error(errInvalidPattern);
                    item.ranges.append({pattern[j].unicode(), pattern[j + 2].unicode()});
                    j += 3;
                } else {
                    item.ranges.append({pattern[j].unicode(), pattern[j].unicode()});
                    ++j;
                }
            }
            i = close;
            if (item.ranges.isEmpty() && !item.negated)
                continue;
        } else {
            item.ch = c;
        }
        items.append(item);
    }
    const auto inList = [&](const Item& item, QChar c) {
        const auto in = [&](QChar x) {
            for (const auto& [from, to] : item.ranges)
                if (x.unicode() >= from && x.unicode() <= to)
                    return true;
            return false;
        };
        bool found = in(c);
        if (!found && mode == CompareMode::Text)
            found = in(c.toLower()) || in(c.toUpper());
        return found != item.negated;
    };
    const auto one = [&](const Item& item, QChar c) {
        switch (item.kind) {
        case 0: return c == item.ch || (mode == CompareMode::Text && c.toCaseFolded() == item.ch.toCaseFolded());
        case 1: return true;
        case 2: return c >= u'0' && c <= u'9';
        case 4: return inList(item, c);
        }
        return false;
    };
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < items.size() && items[p].kind == 3) {
            starP = ++p;
            starT = t;
        } else if (p < items.size() && one(items[p], text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < items.size() && items[p].kind == 3)
        ++p;
    return p == items.size();
}

// The lists looked up agree with the lists looked through: overlapping,
// meeting, repeated and nested ranges, negation, "-" and "!" as plain
// characters, both modes, letters whose cases differ in more than one way
// (ß, ſ, the Kelvin sign, İ, ı, final sigma), halves of characters; over
// random texts drawn from the characters the patterns name and their
// neighbours.
TEST(Like, ListsLookedUpAgreeWithListsLookedThrough)
{
    const char* const patterns[] = {
        "[a-cb-e]", "[a-ce-g]", "[a-cd-f]", "[x-zabc]", "[cba]", "[!cba]", "[a-a]", "[-a]", "[a-]", "[a!b]",
        "[!-]", "[!!]", "[a-zA-Z0-9_]", "[!a-zA-Z]", "[ß]", "[ſ]", "[K]", "[k]", "[İ]", "[ı]", "[ς]", "[σ-ω]",
        "[Σ]", "[ÄÖÜ]", "[ä-ü]", "[A-Z]*[a-z]", "*[!0-9]#?", "[a-c][b-d][!c-e]", "*[x-y]*[0-5]*", "[\xF0\x9F\x98\x80]",
        "[\xE4\xB8\x80-\xE9\xBE\xA5]", "[\xEF\xBF\xBD-\xEF\xBF\xBF]", "[a-z]*", "a[]b", "[*-?]", "[[-]]",
    };
    const QString alphabet = QString::fromUtf8("abcdexyzABCDEXYZ019_-!*?[]ßſKkİıiIςσΣωÄäÖöÜü\xF0\x9F\x98\x80一龥\xEF\xBF\xBD\xEF\xBF\xBF ");
    std::mt19937 random(82);
    int compared = 0;
    for (const char* raw : patterns) {
        const QString pattern = QString::fromUtf8(raw);
        for (int round = 0; round < 200; ++round) {
            QString text;
            const int length = int(random() % 5);
            for (int i = 0; i < length; ++i)
                text += alphabet[qsizetype(random() % quint32(alphabet.size()))];
            for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text}) {
                EXPECT_EQ(Like(text, pattern, mode), likeByLookingThrough(text, pattern, mode))
                    << text.toStdString() << " Like " << raw << (mode == CompareMode::Text ? " (text)" : "");
                ++compared;
            }
        }
    }
    // Every character of the first plane against a list of many ranges.
    const QString many = QString::fromUtf8("[a-fc-hz-zA-C0-9ß-ÿ\xE4\xB8\x80-\xE4\xB8\x8F!-/\xEF\xBF\xB0-\xEF\xBF\xBF]");
    for (int u = 0; u < 0x10000; ++u) {
        const QString text(1, QChar(char16_t(u)));
        for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text})
            ASSERT_EQ(Like(text, many, mode), likeByLookingThrough(text, many, mode)) << u;
    }
    EXPECT_GT(compared, 10000);
}

// A list costs once: the longest list against a long text costs the text,
// in both modes (before, each character of the text looked through the
// whole list: the text times the list). Thread CPU, with a poll that stops
// the match far above the quiet figure.
TEST(Like, ALongListAgainstALongTextCostsTheText)
{
    struct Stop {};
    QString list;
    for (int i = 0; list.size() < MaxLikePattern - 10; ++i)
        list += QChar(char16_t(0x4E00 + (i * 7919) % 0x5000)); // out of order, some twice
    const QString text(100000, u'a');
    for (const QString& pattern : {QStringLiteral("*[") + list + QStringLiteral("]"),
                                   QStringLiteral("*[!") + list + QStringLiteral("]x")}) {
        for (const CompareMode mode : {CompareMode::Binary, CompareMode::Text}) {
            const qint64 before = testsupport::threadCpuMilliseconds();
            bool stopped = false;
            try {
                EXPECT_FALSE(Like(text, pattern, mode, [&] {
                    if (testsupport::threadCpuMilliseconds() - before > 3000)
                        throw Stop{};
                }));
            } catch (const Stop&) {
                stopped = true;
            }
            const qint64 spent = testsupport::threadCpuMilliseconds() - before;
            std::cout << "[ info ] " << spent << " ms" << std::endl;
            EXPECT_FALSE(stopped) << "the list was looked through for each character: " << spent << " ms";
        }
    }
}

} // namespace
