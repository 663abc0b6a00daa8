#pragma once
// The order of a report's records for its group levels: values compared as
// the report language compares them (texts without case, Null first), and
// the records sorted level by level, ties kept in the order they were read.

#include <QVariant>

#include <functional>
#include <vector>

namespace engine {

// <0, 0 or >0: texts without case, Null (or nothing) before any value, a
// text among numbers by its text.
int compareValues(const QVariant& a, const QVariant& b);

// The value a group level compares: the whole value, a prefix of a text,
// or a date cut to year, quarter, month, week, day, hour or minute, or a
// number cut to intervals.
QVariant groupKey(const QVariant& v, int groupBy, int interval);

struct GroupOrder {
    std::vector<size_t> records; // the records, by number, in the order they print
    // For each level whose values are all texts (or Null): each record's
    // place among the level's distinct values, equal where they compare
    // equal; empty for a level of other values.
    std::vector<std::vector<int>> ranks;
    // The sort was stopped part way: `records` and `ranks` mean nothing.
    bool stopped = false;
};

// Whether to stop a sort, asked after every GroupSortPiece units of its
// work: a comparison, a record counted or moved is one, each character
// two texts are compared over or a text is hashed over one more.
using GroupSortStop = std::function<bool()>;
constexpr qint64 GroupSortPiece = 65536;

// The records of `values` (a row of the levels' values per record) sorted
// stably by level, each level ascending or descending. A level of texts
// sorts on ranks computed once; records already in order are not moved.
// `stop`, when given, is asked between pieces of the work; once it says
// so, the sort ends with `stopped` set.
GroupOrder groupOrder(const std::vector<std::vector<QVariant>>& values, const std::vector<bool>& descending,
                      const GroupSortStop& stop = {});

// The same order found by comparing the values themselves, record against
// record: what groupOrder must agree with.
std::vector<size_t> comparedGroupOrder(const std::vector<std::vector<QVariant>>& values, const std::vector<bool>& descending);

} // namespace engine
