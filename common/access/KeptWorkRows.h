#pragma once
// The work table of a database that only its run reads, kept in memory:
// its rows in the order they were added, each cell in the form a read of
// the stored row would give it, so that every read, the pivot and the
// deletion of a report's rows answer as the file's table would.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <deque>
#include <memory>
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
        const ReportMatch report(reportName);
        for (const Row& row : m_rows)
            if (isPropertyType(row[PropertyType], propertyType) && report.matches(row[ReportName]))
                onCell(row[ObjectName], row[PropertyName], row[PropertyValue]);
    }

    qsizetype size() const { return qsizetype(m_rows.size()); }

private:
    KeptWorkRows() = default;

    // A stored ReportName compared with a name as "ReportName = name
    // COLLATE NOCASE" would; the report's rows share one text, whose
    // result is kept.
    class ReportMatch {
    public:
        explicit ReportMatch(const QString& name);
        bool matches(const QVariant& cell) const;

    private:
        QByteArray m_name;
        mutable const QChar* m_lastText = nullptr;
        mutable qsizetype m_lastSize = -1;
        mutable bool m_lastResult = false;
    };
    static bool isPropertyType(const QVariant& cell, int propertyType);

    // The row SQLite would store, read back, where a value's form is not
    // plain: through a table of the same columns in a private database in
    // memory.
    Row storedThroughSqlite(const QVariantList& row);

    std::deque<Row> m_rows; // grows without moving the rows kept
    sqlite3* m_forms = nullptr;
    std::vector<QByteArray> m_buffers;
};

} // namespace dao
