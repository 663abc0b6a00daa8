// The order of the records for the group levels: the short ways (ranks
// sorted by counting, records left where they are when already in order)
// agree with comparing the values record against record.

#include "common/engine/ReportGroupOrder.h"

#include "common/vb/Variant.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace engine;

namespace {

using Rows = std::vector<std::vector<QVariant>>;

QVariant text(const char* s)
{
    return QString::fromUtf8(s);
}

struct OrderCase {
    const char* name;
    Rows values;
};

std::vector<OrderCase> orderCases()
{
    const QVariant null = vb::Null();
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    return {
        {"texts with case ties", {{text("b")}, {text("A")}, {text("a")}, {text("B")}, {text("a")}, {text("C")}}},
        {"texts and Null", {{text("x")}, {null}, {text("")}, {text("X")}, {null}, {text("")}}},
        {"letters beyond ASCII", {{text("\u00e4gypten")}, {text("Zeta")}, {text("\u00c4gypten")}, {text("apfel")}, {text("\u00e9t\u00e9")}}},
        {"already in order", {{text("a")}, {text("A")}, {text("b")}, {text("c")}}},
        {"numbers", {{3}, {1.5}, {-2}, {1.5}, {0}, {null}, {1000000}}},
        {"mixed kinds", {{3}, {text("b")}, {null}, {2.5}, {text("B")}, {10}, {text("10")}, {-1}}},
        {"dates", {{day.addDays(2)}, {day}, {null}, {day}, {day.addDays(-1)}}},
        {"two text levels", {{text("n"), text("c2")}, {text("s"), text("c1")}, {text("N"), text("C1")}, {text("n"), text("c1")},
                             {null, text("c1")}, {text("s"), null}, {text("n"), text("c2")}}},
        {"text and number levels", {{text("n"), 2}, {text("s"), 1}, {text("N"), 1}, {text("n"), null}, {text("s"), 2.5}}},
        {"no records", {}},
    };
}

} // namespace

TEST(GroupOrder, AgreesWithComparingTheValues)
{
    for (const OrderCase& c : orderCases()) {
        const size_t levels = c.values.empty() ? 1 : c.values.front().size();
        for (int directions = 0; directions < (1 << levels); ++directions) {
            std::vector<bool> descending(levels);
            for (size_t level = 0; level < levels; ++level)
                descending[level] = (directions >> level) & 1;
            EXPECT_EQ(groupOrder(c.values, descending).records, comparedGroupOrder(c.values, descending)) << c.name << " " << directions;
        }
    }
}

// Equal ranks stand for values that compare equal, so the ranks tell where a
// group ends as comparing the values does.
TEST(GroupOrder, RanksAreEqualWhereTheValuesCompareEqual)
{
    for (const OrderCase& c : orderCases()) {
        if (c.values.empty())
            continue;
        const GroupOrder order = groupOrder(c.values, std::vector<bool>(c.values.front().size(), false));
        for (size_t level = 0; level < order.ranks.size(); ++level) {
            const std::vector<int>& rank = order.ranks[level];
            if (rank.empty())
                continue;
            for (size_t a = 0; a < c.values.size(); ++a)
                for (size_t b = 0; b < c.values.size(); ++b)
                    EXPECT_EQ(rank[a] == rank[b], compareValues(c.values[a][level], c.values[b][level]) == 0) << c.name;
        }
    }
}

// A level of texts ranks; a level with numbers does not, and sorts by comparing.
TEST(GroupOrder, OnlyTextLevelsRank)
{
    const OrderCase mixed = orderCases()[8];
    const GroupOrder order = groupOrder(mixed.values, {false, false});
    ASSERT_EQ(order.ranks.size(), 2u);
    EXPECT_FALSE(order.ranks[0].empty());
    EXPECT_TRUE(order.ranks[1].empty());
}

// A sort asks whether to stop between pieces of its work, counted in
// comparisons and in the characters of texts compared and hashed, whatever
// the values' kinds: numbers, many distinct texts, few long texts that
// differ at their end. Told to stop, it stops at the question.
TEST(GroupOrder, AsksWhetherToStopBetweenPiecesOfItsWork)
{
    // Values in a scattered order: i times a number prime to the count.
    constexpr int Many = 100000;
    const auto numbers = [] {
        Rows rows;
        for (int i = 0; i < Many; ++i)
            rows.push_back({qint64(i) * 7919 % Many});
        return rows;
    };
    const auto texts = [] {
        Rows rows;
        for (int i = 0; i < Many; ++i)
            rows.push_back({QStringLiteral("t%1").arg(qint64(i) * 7919 % Many, 6, 10, QLatin1Char('0'))});
        return rows;
    };
    const auto longTexts = [] {
        Rows rows;
        const QString common(20000, QLatin1Char('x'));
        for (int i = 0; i < 400; ++i)
            rows.push_back({common + QStringLiteral("%1").arg(i * 7 % 400, 3, 10, QLatin1Char('0'))});
        return rows;
    };
    const struct {
        const char* name;
        Rows values;
        qint64 work; // at least: the comparisons a sort makes, the characters
    } cases[] = {
        {"numbers", numbers(), qint64(Many) / 2 * 16},
        {"distinct texts", texts(), qint64(Many) / 2 * 16},
        {"long texts", longTexts(), qint64(400) / 2 * 8 * 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 asked = 0;
        const GroupOrder order = groupOrder(c.values, {false}, [&asked] {
            ++asked;
            return false;
        });
        EXPECT_FALSE(order.stopped);
        EXPECT_EQ(order.records, comparedGroupOrder(c.values, {false}));
        EXPECT_GE(asked, c.work / GroupSortPiece) << "the sort worked without asking";
        qint64 askedAfterStop = 0;
        const GroupOrder stopped = groupOrder(c.values, {true}, [&askedAfterStop] {
            ++askedAfterStop;
            return true;
        });
        EXPECT_TRUE(stopped.stopped);
        EXPECT_EQ(askedAfterStop, 1);
    }
}
