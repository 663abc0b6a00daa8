// The Like operator: wildcards, character lists, case and malformed patterns.

#include "common/vb/Like.h"
#include "common/vb/tests/VbTestUtil.h"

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

} // namespace
