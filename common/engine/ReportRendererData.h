#pragma once
// The records a report prints: read once from the report's record source,
// with SQLite's values turned into the report's types (dates, Booleans,
// whole numbers), filtered and sorted for the group levels.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace engine {

class Report;

struct RecordSet {
    QStringList fields;
    std::vector<std::vector<QVariant>> rows;
    qint64 heldBytes = 0; // about how much memory the rows take, as the read counted
    // -1 when there is no such field (names compare without case).
    int column(const QString& name) const
    {
        // Expressions name a field mostly as it is written: found without a lowered copy.
        if (const auto it = m_exact.constFind(name); it != m_exact.constEnd())
            return it.value();
        return m_index.value(name.toLower(), -1);
    }
    void indexFields();
    // Tells this set of fields from every other one indexed in the process
    // (0 before the first indexing).
    quint64 id() const { return m_id; }

private:
    quint64 m_id = 0;
    QHash<QString, int> m_index; // by lowered name
    QHash<QString, int> m_exact; // by name as the source gives it
};

// Reads every record of the report's record source. False with an error text
// when the report has a connection that fails; a report without connection
// gives an empty set and True. `stop`, when given, is asked now and then
// while the statement runs and the records arrive (with how many arrived so
// far); when it answers true the read ends: False, no records, and
// `stopped` set.
// A read ends with an error, not with the memory full, once its records
// take more than `maxBytes` (an endless record source, a huge table):
// MaxRecordBytes for every read of the program.
using RecordReadStop = std::function<bool(int recordsRead)>;
constexpr qint64 MaxRecordBytes = 256 * 1024 * 1024;
bool loadRecords(Report& report, RecordSet& records, QString& error, const RecordReadStop& stop = {}, bool* stopped = nullptr,
                 qint64 maxBytes = MaxRecordBytes);

// A field value as the report sees it: texts of date columns become dates,
// integers of Boolean columns Booleans, 64-bit integers Longs where they fit.
QVariant reportValue(const QVariant& value, int varType);

} // namespace engine
