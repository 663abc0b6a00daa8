// The order of the records for the group levels.

#include "common/engine/ReportGroupOrder.h"

#include "common/vb/Variant.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// QString::compare without case, for two texts of ASCII letters and signs
// without the folding tables; nullopt for any other text.
std::optional<int> compareAsciiTexts(const QString& a, const QString& b)
{
    const auto* x = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* y = reinterpret_cast<const char16_t*>(b.utf16());
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t c = x[i], d = y[i];
        if (c >= 0x80 || d >= 0x80)
            return std::nullopt;
        if (c == d)
            continue;
        const int fc = unsigned(c - u'A') < 26u ? c + 32 : c;
        const int fd = unsigned(d - u'A') < 26u ? d + 32 : d;
        if (fc != fd)
            return fc < fd ? -1 : 1;
    }
    for (qsizetype i = common; i < a.size(); ++i)
        if (x[i] >= 0x80)
            return std::nullopt;
    for (qsizetype i = common; i < b.size(); ++i)
        if (y[i] >= 0x80)
            return std::nullopt;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b)
{
    // Two texts, the common group value (never Null): compared in place,
    // as the rules for texts compare them, without copies.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const QString& x = *static_cast<const QString*>(a.constData());
        const QString& y = *static_cast<const QString*>(b.constData());
        if (const std::optional<int> ascii = compareAsciiTexts(x, y))
            return *ascii;
        const int c = QString::compare(x, y, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const bool an = vb::isNull(a) || !a.isValid();
    const bool bn = vb::isNull(b) || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    try {
        // Mixed kinds (a text among numbers) order by their text.
        if ((a.typeId() == QMetaType::QString) != (b.typeId() == QMetaType::QString))
            return vb::compare(vb::CStr(a), vb::CStr(b), vb::CompareMode::Text).value_or(0);
        return vb::compare(a, b, vb::CompareMode::Text).value_or(0);
    } catch (const vb::Error&) {
        return 0;
    }
}


QVariant groupKey(const QVariant& v, int groupBy, int interval)
{
    if (groupBy == 0 || vb::isNull(v) || !v.isValid())
        return v;
    interval = std::max(1, interval);
    try {
        if (groupBy == 1)
            return vb::CStr(v).left(interval).toUpper();
        if (groupBy == 9)
            return std::floor(vb::CDbl(v) / interval);
        const QDateTime dt = vb::CDate(v);
        const QDate d = dt.date();
        switch (groupBy) {
        case 2: return d.year() / interval;
        case 3: return (d.year() * 4 + (d.month() - 1) / 3) / interval;
        case 4: return (d.year() * 12 + d.month() - 1) / interval;
        case 5: return qint64(d.addDays(-(d.dayOfWeek() % 7)).toJulianDay()) / (7 * interval);
        case 6: return qint64(d.toJulianDay()) / interval;
        case 7: return (qint64(d.toJulianDay()) * 24 + dt.time().hour()) / interval;
        case 8: return ((qint64(d.toJulianDay()) * 24 + dt.time().hour()) * 60 + dt.time().minute()) / interval;
        default: break;
        }
    } catch (const vb::Error&) {
    }
    return v;
}

namespace {

struct SortStopped {};

// The work of a sort, counted; the stop asked after each piece of it. A
// sort that is told to stop unwinds by SortStopped.
class SortWork {
public:
    explicit SortWork(const GroupSortStop& stop) : m_stop(stop) {}
    void did(qint64 work)
    {
        m_work += work;
        if (m_work < GroupSortPiece)
            return;
        m_work %= GroupSortPiece;
        if (m_stop && m_stop())
            throw SortStopped{};
    }

private:
    const GroupSortStop& m_stop;
    qint64 m_work = 0;
};

qsizetype textSize(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData())->size() : 0;
}

// What comparing two values may cost: one, and a character for each that
// two texts have in common at most.
qint64 compareWork(const QVariant& a, const QVariant& b)
{
    return 1 + std::min(textSize(a), textSize(b));
}

// For a level whose values are all texts (or Null): each record's place
// in the order of the level's distinct values, equal for values that
// compare equal. Empty for a level with other values, which compares its
// values themselves.
std::vector<int> textRanks(const std::vector<std::vector<QVariant>>& values, size_t level, SortWork& work)
{
    std::vector<int> distinctOf(values.size());
    std::vector<QVariant> distinct;
    QHash<QString, int> seen;
    int nullIndex = -1;
    for (size_t r = 0; r < values.size(); ++r) {
        const QVariant& v = values[r][level];
        work.did(1 + textSize(v)); // hashed, and compared with what it finds
        if (v.typeId() == QMetaType::QString) {
            const QString& text = *static_cast<const QString*>(v.constData());
            auto it = seen.constFind(text);
            if (it == seen.constEnd()) {
                it = seen.insert(text, int(distinct.size()));
                distinct.push_back(v);
            }
            distinctOf[r] = it.value();
        } else if (vb::isNull(v) || !v.isValid()) {
            if (nullIndex < 0) {
                nullIndex = int(distinct.size());
                distinct.push_back(v);
            }
            distinctOf[r] = nullIndex;
        } else {
            return {};
        }
    }
    std::vector<int> sorted(distinct.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = int(i);
    const auto compared = [&](int a, int b) {
        work.did(compareWork(distinct[size_t(a)], distinct[size_t(b)]));
        return compareValues(distinct[size_t(a)], distinct[size_t(b)]);
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return compared(a, b) < 0; });
    std::vector<int> rankOf(distinct.size());
    int rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && compared(sorted[i - 1], sorted[i]) != 0)
            ++rank;
        rankOf[size_t(sorted[i])] = rank;
    }
    std::vector<int> ranks(values.size());
    for (size_t r = 0; r < values.size(); ++r)
        ranks[r] = rankOf[size_t(distinctOf[r])];
    work.did(qint64(values.size()));
    return ranks;
}

// Sorts `order` stably by `key` (0 to count - 1) of each record.
void countingSort(std::vector<size_t>& order, const std::vector<int>& key, int count, SortWork& work)
{
    std::vector<size_t> start(size_t(count) + 1, 0);
    for (const size_t record : order)
        ++start[size_t(key[record]) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    work.did(qint64(order.size() + start.size()));
    std::vector<size_t> sorted(order.size());
    for (const size_t record : order)
        sorted[start[size_t(key[record])]++] = record;
    work.did(qint64(order.size()));
    order = std::move(sorted);
}

// Whether no record of `order` comes before the one ahead of it.
template <typename Less>
bool inOrder(const std::vector<size_t>& order, Less less)
{
    for (size_t i = 1; i < order.size(); ++i)
        if (less(order[i], order[i - 1]))
            return false;
    return true;
}

std::vector<size_t> identity(size_t n)
{
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    return order;
}

} // namespace

std::vector<size_t> comparedGroupOrder(const std::vector<std::vector<QVariant>>& values, const std::vector<bool>& descending)
{
    std::vector<size_t> order = identity(values.size());
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t level = 0; level < descending.size(); ++level) {
            const int c = compareValues(values[a][level], values[b][level]);
            if (c != 0)
                return descending[level] ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}

namespace {

void sortRecords(GroupOrder& result, const std::vector<std::vector<QVariant>>& values, const std::vector<bool>& descending, SortWork& work)
{
    const size_t levels = descending.size();
    result.ranks.resize(levels);
    bool allRanked = true;
    for (size_t level = 0; level < levels; ++level) {
        result.ranks[level] = textRanks(values, level, work);
        allRanked = allRanked && (values.empty() || !result.ranks[level].empty());
    }
    const auto less = [&](size_t a, size_t b) {
        for (size_t level = 0; level < levels; ++level) {
            const std::vector<int>& rank = result.ranks[level];
            work.did(rank.empty() ? compareWork(values[a][level], values[b][level]) : 1);
            const int c = rank.empty() ? compareValues(values[a][level], values[b][level]) : (rank[a] > rank[b]) - (rank[a] < rank[b]);
            if (c != 0)
                return descending[level] ? c > 0 : c < 0;
        }
        return false;
    };
    // Records the source already gives in the groups' order stay as they are.
    if (inOrder(result.records, less))
        return;
    if (!allRanked) {
        std::stable_sort(result.records.begin(), result.records.end(), less);
        return;
    }
    // Ranks sort by counting, the last level first: each pass keeps the order
    // of the one before among equal ranks, so ties end in the order read.
    for (size_t level = levels; level-- > 0;) {
        const std::vector<int>& rank = result.ranks[level];
        const int count = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end()) + 1;
        if (!descending[level]) {
            countingSort(result.records, rank, count, work);
            continue;
        }
        std::vector<int> reversed(rank.size());
        for (size_t r = 0; r < rank.size(); ++r)
            reversed[r] = count - 1 - rank[r];
        countingSort(result.records, reversed, count, work);
    }
}

} // namespace

GroupOrder groupOrder(const std::vector<std::vector<QVariant>>& values, const std::vector<bool>& descending, const GroupSortStop& stop)
{
    GroupOrder result;
    result.records = identity(values.size());
    if (descending.empty())
        return result;
    SortWork work(stop);
    try {
        sortRecords(result, values, descending, work);
    } catch (const SortStopped&) {
        result.stopped = true;
    }
    return result;
}

} // namespace engine
