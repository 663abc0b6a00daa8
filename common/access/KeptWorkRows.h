#pragma once
// The work table of a database that only its run reads, kept in memory:
// its rows by report, in the order they were added, each cell in the form a
// read of the stored row would give it, so that every read, the pivot and
// the deletion of a report's rows answer as the file's table would.

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QVariant>

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dao {

class KeptWorkRows {
public:
    // The work table's columns, in the template's order.
    enum Column { ReportName, ObjectName, PropertyType, PropertyName, PropertyValue, PropertyBinary, Columns };
    using Row = std::array<QVariant, Columns>;

    // The rows of the connection's work table, read once, when the table
    // and its indexes are exactly as the template makes them; nullptr for
    // a table made otherwise (a trigger, a unique index or a constraint
    // could refuse a row there, and is told at the row that it refuses).
    static std::unique_ptr<KeptWorkRows> of(sqlite3* db);
    ~KeptWorkRows();
    KeptWorkRows(const KeptWorkRows&) = delete;
    KeptWorkRows& operator=(const KeptWorkRows&) = delete;

    // Whether a table name names the work table (SQLite's names ignore the
    // case of ASCII letters).
    static bool isWorkTable(const QString& table);

    // A row of the table's columns, each cell stored as SQLite would store
    // it in the column: told from the value itself where its form is plain
    // (Null, a valid text in a text column, an integer in a number column,
    // a blob), else found by SQLite.
    void add(const QVariantList& row);
    // Every row in the order added, as the reads of a recordset take them.
    std::vector<QVariantList> rows() const;
    // Removes the rows whose ReportName equals the name as SQLite's NOCASE
    // compares (ASCII letters without case).
    void removeReport(const QString& reportName);

    // Calls onCell(ObjectName, PropertyName, PropertyValue) for each row of
    // the property type and report, in the order added.
    template <typename OnCell>
    void eachCell(int propertyType, const QString& reportName, OnCell&& onCell) const
    {
        const auto report = m_reports.find(nameKey(reportName.toUtf8()));
        if (report == m_reports.end())
            return;
        for (const Kept& kept : report->second)
            if (isPropertyType(kept.row[PropertyType], propertyType))
                onCell(kept.row[ObjectName], kept.row[PropertyName], kept.row[PropertyValue]);
    }

private:
    KeptWorkRows() = default;

    struct Kept {
        Kept(qint64 order, Row&& row) : order(order), row(std::move(row)) {}
        qint64 order; // of adding, as SQLite's rowid
        Row row;
    };
    struct KeyHash {
        std::size_t operator()(const QByteArray& key) const noexcept { return qHash(key); }
    };

    // Names that "ReportName = name COLLATE NOCASE" finds equal share a
    // key: NOCASE compares the UTF-8 lengths, and the bytes with ASCII
    // letters in one case up to the first NUL both have there.
    static QByteArray nameKey(const QByteArray& utf8);
    // The rows of a stored ReportName's report; Null and a blob, which
    // equal no name, lie under the empty key, which no text has. The rows
    // of one report share one text, whose rows are found once.
    std::deque<Kept>& reportOf(const QVariant& cell);
    static bool isPropertyType(const QVariant& cell, int propertyType);
    void keep(Row&& row);

    // The row SQLite would store, read back, where a value's form is not
    // plain: through a table of the same columns in a private database in
    // memory.
    Row storedThroughSqlite(const QVariantList& row);

    // Each report's rows apart, so that a report is pivoted and deleted
    // without going over the others'; each grows without moving its rows.
    std::unordered_map<QByteArray, std::deque<Kept>, KeyHash> m_reports;
    qint64 m_added = 0;
    QString m_lastName;                     // the text of the last report's rows
    std::deque<Kept>* m_lastReport = nullptr; // its rows (nodes of the map stay where they are)
    sqlite3* m_forms = nullptr;
    std::vector<QByteArray> m_buffers;
};

} // namespace dao
