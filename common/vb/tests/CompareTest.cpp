// Comparison rules: Empty, Null, numbers against texts, binary and text mode.

#include "common/vb/Variant.h"
#include "common/vb/tests/VbTestUtil.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

TEST(Compare, VariantRules)
{
    const auto B = CompareMode::Binary;
    const auto T = CompareMode::Text;
    // An empty optional is the result whenever either side is Null.
    const std::optional<int> none;
    // A scaled value of 25000 is 2.5, so this Currency equals the Double 2.5.
    const QVariant cur = QVariant::fromValue(Currency{25000});
    const QDateTime day(QDate(1900, 1, 1), QTime(0, 0)); // OLE date 2
    // Each row gives the expected compare result. equals is checked on the same row and must be
    // true only where that result is 0, so no row with Null is ever equal. Empty compares as 0
    // against numbers and as "" against texts, which makes "a" greater and -1 lesser.
    const struct { QVariant a, b; CompareMode mode; std::optional<int> result; } cases[] = {
        {Empty(), Empty(), B, 0},
        {Empty(), 0, B, 0},
        {Empty(), QString(), B, 0},
        {Empty(), QStringLiteral(""), B, 0},
        {Empty(), false, B, 0},
        {Empty(), 1, B, -1},
        {Empty(), -1, B, 1},
        {Empty(), QStringLiteral("a"), B, -1},
        {Null(), Null(), B, none},
        {Null(), 1, B, none},
        {1, Null(), B, none},
        {Empty(), Null(), B, none},
        {QStringLiteral(""), Null(), B, none},
        {1, QStringLiteral("1"), B, -1}, // a number never equals a text
        {QStringLiteral("1"), 1, B, 1},
        {99999, QStringLiteral("abc"), B, -1},
        {true, QStringLiteral("True"), B, -1},
        {2, 10, B, -1},
        {QStringLiteral("2"), QStringLiteral("10"), B, 1},
        {QStringLiteral("abc"), QStringLiteral("ABC"), B, 1},
        {QStringLiteral("abc"), QStringLiteral("ABC"), T, 0},
        {QVariant::fromValue(qint16(3)), 3.0, B, 0},
        {true, -1, B, 0},
        {false, 0.0, B, 0},
        {cur, 2.5, B, 0},
        {cur, QVariant::fromValue(Currency{25001}), B, -1},
        {day, 2, B, 0},
        {QVariant::fromValue(0.1f), 0.1, B, 1}, // Single 0.1 is not Double 0.1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(c.a, c.b, c.mode), c.result)
            << c.a.typeName() << " " << c.a.toString().toStdString() << " vs " << c.b.typeName() << " "
            << c.b.toString().toStdString();
        EXPECT_EQ(equals(c.a, c.b, c.mode), c.result == 0);
    }
}

TEST(Compare, ObjectsAreATypeMismatch)
{
    // A QVariantList maps to vbObject, which compare refuses with error 13 rather than ordering
    // it.
    EXPECT_EQ(vbtest::errorOf([] { compare(QVariantList{}, 1); }), errTypeMismatch);
}

} // namespace
