#include "common/access/Dao.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/KeptWorkRows.h"
#include "common/access/ReportSource.h"
#include "common/access/WorkCells.h"
#include "common/vb/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dao {

using msaccess::raise;

namespace {
const QString kDaoSource = QStringLiteral("DAO.Database");
const QByteArray kSqliteMagic("SQLite format 3\0", 16);

[[noreturn]] void invalid()
{
    raise(msaccess::errObjectInvalid, msaccess::accessText("Object invalid or no longer set."), kDaoSource);
}
} // namespace

// The SQLite side of a work database: one connection, the rows added since
// the last read in one open transaction, stored whole or not at all. The
// work table of a database that only its run reads may be kept in memory
// instead (see KeptWorkRows).
class WorkStore {
public:
    explicit WorkStore(sqlite3* db) : m_db(db) {}
    ~WorkStore()
    {
        try {
            close();
        } catch (const vb::Error&) {
            // Nobody is left to tell: the rows not stored are rolled back.
        }
    }

    bool isOpen() const { return m_db != nullptr; }

    // Ends the connection after storing the added rows; raises when they
    // could not be stored (and none of them was).
    void close()
    {
        if (!m_db)
            return;
        std::exception_ptr failure;
        try {
            flush();
        } catch (const vb::Error&) {
            failure = std::current_exception();
        }
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        m_kept.reset();
        sqlite3_close(m_db);
        m_db = nullptr;
        if (failure)
            std::rethrow_exception(failure);
    }

    // Ends the open transaction, so that reads see every added row. When the
    // commit fails, the rows are rolled back and the failure raised: no read
    // finds a part of them.
    void flush()
    {
        if (!m_db || !m_inTransaction)
            return;
        m_inTransaction = false;
        char* message = nullptr;
        // The indexes taken off for the run are made again first: the rows
        // are stored with them or not at all.
        int rc = SQLITE_OK;
        for (const QByteArray& sql : std::exchange(m_droppedIndexes, {}))
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            if (!sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            raise(3146, notStored(text), kDaoSource);
        }
    }

    static QString notStored(const QString& text)
    {
        return msaccess::accessText("ODBC--call failed: %1. The rows added since the last read were not stored.").arg(text);
    }

    void exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "SQLite error");
            sqlite3_free(message);
            raise(3146, msaccess::accessText("ODBC--call failed: %1").arg(text), kDaoSource);
        }
    }

    sqlite3_stmt* prepare(const QString& sql)
    {
        if (!m_db)
            invalid();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            raise(3078, msaccess::accessText("The database engine cannot find the input table or query: %1").arg(text),
                  kDaoSource);
        }
        return stmt;
    }

    QStringList columns(const QString& table)
    {
        flush();
        sqlite3_stmt* stmt = prepare(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table));
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            names << QString::fromUtf8(sqlite3_column_name(stmt, i));
        sqlite3_finalize(stmt);
        return names;
    }

    // From now on the work table's rows are kept in memory and never
    // written to the file, when the table is as the template makes it.
    void keepWorkRows() { m_kept = KeptWorkRows::of(m_db); }

    // The kept rows when the table is the work table and they are kept.
    KeptWorkRows* kept(const QString& table) const
    {
        return m_kept && KeptWorkRows::isWorkTable(table) ? m_kept.get() : nullptr;
    }

    // Every row of a table in the order stored.
    std::vector<QVariantList> rows(const QString& table)
    {
        if (!m_db)
            invalid();
        if (const KeptWorkRows* rows = kept(table))
            return rows->rows();
        return query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), {});
    }

    void insert(const QString& table, const QStringList& columns, const QVariantList& row)
    {
        if (!m_db)
            invalid();
        if (KeptWorkRows* rows = kept(table)) {
            rows->add(row);
            return;
        }
        if (!m_insert || m_insertTable != table) {
            sqlite3_finalize(m_insert);
            m_insert = nullptr;
            QStringList quoted, marks;
            for (const QString& c : columns) {
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            m_insert = prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            m_insertTable = table;
        }
        if (!m_inTransaction) {
            exec("BEGIN");
            m_inTransaction = true;
            m_addedInRun = 0;
            tableRows(table);
        }
        if (m_buffers.size() < std::size_t(row.size()))
            m_buffers.resize(std::size_t(row.size()));
        for (int i = 0; i < row.size(); ++i)
            bindCell(m_insert, i + 1, row[i], &m_buffers[std::size_t(i)]);
        const int rc = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        // Every parameter is bound anew with each row.
        if (row.size() < sqlite3_bind_parameter_count(m_insert))
            sqlite3_clear_bindings(m_insert);
        if (rc != SQLITE_DONE) {
            const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
            // Some failures take the whole transaction with them: the rows
            // before this one are gone too, and the error says so.
            if (sqlite3_get_autocommit(m_db)) {
                m_inTransaction = false;
                // The indexes came back with the rollback, the rows went.
                m_droppedIndexes.clear();
                m_tableRows.second = -1;
                raise(3146, notStored(text), kDaoSource);
            }
            raise(3146, msaccess::accessText("ODBC--call failed: %1").arg(text), kDaoSource);
        }
        ++m_addedInRun;
        ++m_tableRows.second;
        // A run that has doubled the table (and is long) is stored faster
        // without its indexes, which are made anew from all rows before the
        // run ends: kept up row by row, they cost most of each insert.
        if (m_droppedIndexes.empty() && m_addedInRun >= LongRun && m_addedInRun * 2 >= m_tableRows.second)
            dropIndexes(table);
    }

    // Counts the table's rows when the store first adds to it; it counts
    // those it adds since.
    void tableRows(const QString& table)
    {
        if (m_tableRows.first != table || m_tableRows.second < 0) {
            qint64 count = 0;
            const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(
                prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)), &sqlite3_finalize);
            if (sqlite3_step(statement.get()) == SQLITE_ROW)
                count = sqlite3_column_int64(statement.get(), 0);
            m_tableRows = {table, count};
        }
    }

    // Takes the table's indexes off within the open transaction, keeping
    // the statements that make them; a unique index stays, as it refuses
    // a row when it is added.
    void dropIndexes(const QString& table)
    {
        std::vector<std::pair<QByteArray, QByteArray>> indexes; // name, statement
        {
            const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(
                prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                       "AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%'")),
                &sqlite3_finalize);
            bindCell(statement.get(), 1, table);
            while (sqlite3_step(statement.get()) == SQLITE_ROW)
                indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1)));
        }
        for (const auto& [name, sql] : indexes) {
            const QByteArray drop = "DROP INDEX \"" + QByteArray(name).replace('"', "\"\"") + '"';
            if (sqlite3_exec(m_db, drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                break; // kept: the rows go on being stored with it
            m_droppedIndexes.push_back(sql);
        }
    }

    // Runs a statement with bound texts and integers, handing each row on.
    template <typename RowFn>
    void run(const QString& sql, const QVariantList& params, RowFn&& onRow)
    {
        flush();
        // Finalized however the run ends: a bind or a row that fails too.
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(prepare(sql), &sqlite3_finalize);
        sqlite3_stmt* stmt = statement.get();
        for (int i = 0; i < params.size(); ++i)
            bindCell(stmt, i + 1, params[i]);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            onRow(stmt);
        if (rc != SQLITE_DONE)
            raise(3146, msaccess::accessText("ODBC--call failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))), kDaoSource);
    }

    // Runs a statement with bound texts and integers, collecting its rows.
    std::vector<QVariantList> query(const QString& sql, const QVariantList& params)
    {
        std::vector<QVariantList> rows;
        run(sql, params, [&](sqlite3_stmt* stmt) {
            const int n = sqlite3_column_count(stmt);
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << readCell(stmt, i);
            rows.push_back(std::move(row));
        });
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
    sqlite3_stmt* m_insert = nullptr;
    QString m_insertTable;
    std::vector<QByteArray> m_buffers; // the texts bound to m_insert, per column
    // The rows added in the open transaction; the table the store adds to
    // and its rows (-1 until counted); the indexes taken off for the run.
    static constexpr qint64 LongRun = 4096;
    qint64 m_addedInRun = 0;
    std::pair<QString, qint64> m_tableRows{QString(), -1};
    std::vector<QByteArray> m_droppedIndexes;
    std::unique_ptr<KeptWorkRows> m_kept;
};

// ---- Field ----

QString Field::Name() const
{
    return m_recordset->m_columns.at(m_column);
}

QVariant Field::Value() const
{
    if (m_recordset->m_adding)
        return m_recordset->m_newRow.at(m_column);
    return m_recordset->cell(m_column);
}

void Field::setValue(const QVariant& value)
{
    m_recordset->checkOpen();
    if (!m_recordset->m_adding)
        raise(msaccess::errUpdateWithoutAddNew, msaccess::accessText("Update or CancelUpdate without AddNew or Edit."),
              kDaoSource);
    static const QVariant null = vb::Null();
    m_recordset->m_newRow[m_column] = value.isValid() ? value : null; // one copy, no temporary
}

// ---- Recordset ----

Recordset::~Recordset() = default;

void Recordset::checkOpen() const
{
    if (!m_open || (m_store && !m_store->isOpen()))
        invalid();
}

void Recordset::load() const
{
    if (m_loaded)
        return;
    m_rows = std::make_shared<std::vector<QVariantList>>(m_store->rows(m_table));
    m_loaded = true;
    m_position = 0;
}

int Recordset::column(const QString& name) const
{
    // The common case: spelled as stored, told by its characters alone.
    const qsizetype size = name.size();
    for (int i = 0; i < m_columns.size(); ++i)
        if (const QString& stored = m_columns[i];
            stored.size() == size
            && (size == 0 || std::memcmp(stored.constData(), name.constData(), size_t(size) * sizeof(QChar)) == 0))
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    raise(msaccess::errItemNotFound, msaccess::accessText("Item not found in this collection: '%1'.").arg(name), kDaoSource);
}

QVariant Recordset::cell(int column) const
{
    checkOpen();
    load();
    if (m_position < 0 || m_position >= qsizetype(m_rows->size()))
        raise(msaccess::errNoCurrentRecord, msaccess::accessText("No current record."), kDaoSource);
    return (*m_rows)[std::size_t(m_position)].at(column);
}

Field Recordset::Fields(const QString& name)
{
    checkOpen();
    return Field(this, column(name));
}

Field Recordset::Fields(int index)
{
    checkOpen();
    if (index < 0 || index >= m_columns.size())
        raise(msaccess::errItemNotFound, msaccess::accessText("Item not found in this collection."), kDaoSource);
    return Field(this, index);
}

int Recordset::FieldCount() const
{
    return int(m_columns.size());
}

void Recordset::AddNew()
{
    checkOpen();
    if (!m_store)
        raise(3027, msaccess::accessText("Cannot update. Database or object is read-only."), kDaoSource);
    static const QVariant null = vb::Null();
    m_newRow.fill(null, m_columns.size()); // keeps its storage from row to row
    m_adding = true;
}

void Recordset::Update()
{
    checkOpen();
    if (!m_adding)
        raise(msaccess::errUpdateWithoutAddNew, msaccess::accessText("Update or CancelUpdate without AddNew or Edit."),
              kDaoSource);
    try {
        m_store->insert(m_table, m_columns, m_newRow);
    } catch (const vb::Error&) {
        m_loaded = false; // read again: rows added before may be gone with the failure
        throw;
    }
    if (m_loaded && m_rows)
        m_rows->push_back(m_newRow);
    m_adding = false;
}

void Recordset::Close()
{
    checkOpen();
    m_open = false;
    m_adding = false;
}

void Recordset::MoveFirst()
{
    checkOpen();
    load();
    if (m_rows->empty())
        raise(msaccess::errNoCurrentRecord, msaccess::accessText("No current record."), kDaoSource);
    m_position = 0;
}

void Recordset::MoveLast()
{
    checkOpen();
    load();
    if (m_rows->empty())
        raise(msaccess::errNoCurrentRecord, msaccess::accessText("No current record."), kDaoSource);
    m_position = qsizetype(m_rows->size()) - 1;
}

void Recordset::MoveNext()
{
    checkOpen();
    load();
    if (m_position >= qsizetype(m_rows->size()))
        raise(msaccess::errNoCurrentRecord, msaccess::accessText("No current record."), kDaoSource);
    ++m_position;
}

void Recordset::MovePrevious()
{
    checkOpen();
    load();
    if (m_position < 0)
        raise(msaccess::errNoCurrentRecord, msaccess::accessText("No current record."), kDaoSource);
    --m_position;
}

bool Recordset::Eof() const
{
    checkOpen();
    load();
    return m_rows->empty() || m_position >= qsizetype(m_rows->size());
}

bool Recordset::Bof() const
{
    checkOpen();
    load();
    return m_rows->empty() || m_position < 0;
}

int Recordset::RecordCount() const
{
    checkOpen();
    load();
    return int(m_rows->size());
}

int Recordset::AbsolutePosition() const
{
    checkOpen();
    load();
    return (m_position < 0 || m_position >= qsizetype(m_rows->size())) ? -1 : int(m_position);
}

void Recordset::FindFirst(const QString& criterion)
{
    checkOpen();
    load();
    static const QRegularExpression form(
        QStringLiteral(R"re(^\s*\[?([A-Za-z_][A-Za-z0-9_ ]*?)\]?\s*=\s*(?:'((?:[^']|'')*)'|"((?:[^"]|"")*)"|(-?\d+(?:\.\d+)?))\s*$)re"));
    const auto match = form.match(criterion);
    if (!match.hasMatch())
        raise(msaccess::errSyntax, msaccess::accessText("Syntax error in expression."), kDaoSource);
    const int col = column(match.captured(1).trimmed());
    QString wanted;
    if (match.capturedStart(2) >= 0)
        wanted = match.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else if (match.capturedStart(3) >= 0)
        wanted = match.captured(3).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else
        wanted = match.captured(4);
    const bool numeric = match.capturedStart(4) >= 0;
    for (qsizetype i = 0; i < qsizetype(m_rows->size()); ++i) {
        const QVariant& v = (*m_rows)[std::size_t(i)].at(col);
        if (vb::isNull(v) || !v.isValid())
            continue;
        const bool equal = numeric ? v.toDouble() == wanted.toDouble()
                                   : v.toString().compare(wanted, Qt::CaseInsensitive) == 0;
        if (equal) {
            m_position = i;
            m_noMatch = false;
            return;
        }
    }
    m_noMatch = true;
}

std::unique_ptr<Recordset> Recordset::OpenRecordset() const
{
    checkOpen();
    load();
    // A key through CInt takes 16-bit integers, one through CLng 32-bit:
    // a value out of the range is a mismatch, as the database engine tells.
    enum class Conversion { None, Integer, Long };
    struct Key {
        int column;
        Conversion conversion;
        bool descending;
    };
    std::vector<Key> keys;
    static const QRegularExpression cint(QStringLiteral(R"(^(CInt|CLng)\s*\(\s*\[?(.+?)\]?\s*\)$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (QString part : Sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool descending = false;
        if (part.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            descending = true;
            part.chop(5);
        } else if (part.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            part.chop(4);
        }
        part = part.trimmed();
        const auto m = cint.match(part);
        if (m.hasMatch())
            keys.push_back({column(m.captured(2)),
                            m.captured(1).compare(QLatin1String("CLng"), Qt::CaseInsensitive) == 0 ? Conversion::Long
                                                                                                  : Conversion::Integer,
                            descending});
        else
            keys.push_back({column(part.remove(QLatin1Char('[')).remove(QLatin1Char(']'))), Conversion::None, descending});
    }
    // Each row's keys are read once, not at every comparison: a sort of
    // thousands of controls compares each row some twenty times.
    struct Cell {
        bool null = false;
        bool mismatch = false; // no integer of the key's range where one is wanted
        qint64 integer = 0;
        QString text;
    };
    struct Keyed {
        std::vector<Cell> cells;
        std::size_t row;
    };
    std::vector<Keyed> keyed(m_rows->size());
    for (std::size_t r = 0; r < keyed.size(); ++r) {
        keyed[r].row = r;
        keyed[r].cells.resize(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const QVariant& v = (*m_rows)[r].at(keys[k].column);
            Cell& cell = keyed[r].cells[k];
            cell.null = vb::isNull(v) || !v.isValid();
            if (cell.null)
                continue;
            if (keys[k].conversion == Conversion::None) {
                cell.text = v.toString();
                continue;
            }
            try {
                cell.integer = keys[k].conversion == Conversion::Long ? qint64(vb::CLng(v)) : qint64(vb::CInt(v));
            } catch (const vb::Error&) {
                cell.mismatch = true;
            }
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const Cell& x = a.cells[k];
            const Cell& y = b.cells[k];
            int c = 0;
            if (x.null || y.null)
                c = int(y.null) - int(x.null); // Null first
            else if (x.mismatch || y.mismatch)
                // Told when two rows are compared by the value, as a
                // conversion at each comparison would tell it.
                raise(msaccess::errSyntax, msaccess::accessText("Data type mismatch in criteria expression."), kDaoSource);
            else if (keys[k].conversion != Conversion::None)
                c = x.integer < y.integer ? -1 : int(x.integer > y.integer);
            else
                c = x.text.compare(y.text, Qt::CaseInsensitive);
            if (c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        }
        return false;
    });
    auto rows = std::make_shared<std::vector<QVariantList>>();
    rows->reserve(keyed.size());
    for (const Keyed& k : keyed)
        rows->push_back((*m_rows)[k.row]);
    std::unique_ptr<Recordset> sorted(new Recordset);
    sorted->m_columns = m_columns;
    sorted->m_rows = std::move(rows);
    return sorted;
}

// ---- Documents, Database ----

const Document& DocumentList::operator()(int index) const
{
    if (index < 0 || index >= m_items.size())
        raise(msaccess::errItemNotFound, msaccess::accessText("Item not found in this collection."), kDaoSource);
    return m_items[index];
}

Database::~Database()
{
    try {
        if (m_store)
            m_store->close();
    } catch (const vb::Error&) {
        // Closed without a caller to tell: the rows not stored are rolled back.
    }
}

void Database::checkOpen() const
{
    if (!m_open)
        invalid();
}

void Database::Close()
{
    checkOpen();
    if (m_store)
        m_store->close();
    m_open = false;
}

Container Database::Containers(const QString& name) const
{
    checkOpen();
    if (!m_source || name.compare(QLatin1String("Reports"), Qt::CaseInsensitive) != 0)
        raise(msaccess::errItemNotFound, msaccess::accessText("Item not found in this collection: '%1'.").arg(name), kDaoSource);
    Container c;
    c.Name = QStringLiteral("Reports");
    for (const msaccess::ReportEntry& r : m_source->reports())
        c.Documents.m_items.append({r.name});
    return c;
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& table, int /*type*/)
{
    checkOpen();
    if (!m_store)
        raise(3078, msaccess::accessText("The database engine cannot find the input table or query '%1'.").arg(table),
              kDaoSource);
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_store = m_store;
    rs->m_table = table;
    rs->m_columns = m_store->columns(table);
    rs->m_loaded = false;
    return rs;
}

void Database::DeleteReportRows(const QString& reportName)
{
    checkOpen();
    if (!m_store)
        raise(3078, msaccess::accessText("The database engine cannot find the input table or query '%1'.").arg(kWorkTable),
              kDaoSource);
    if (KeptWorkRows* rows = m_store->kept(kWorkTable))
        rows->removeReport(reportName);
    else
        m_store->query(QStringLiteral("DELETE FROM tblSysReportDef WHERE ReportName = ?1 COLLATE NOCASE"), {reportName});
}

namespace {

// Objects and properties of a pivot by their upper-case names, spelled as
// first stored. Names repeat from row to row: a text seen before is found
// by its stored bytes without being decoded again, or, kept in memory, by
// the text itself (the rows of one object share it).
struct PivotNames {
    QHash<QString, int> index; // upper-case name -> number
    QStringList names;
    std::unordered_map<std::string_view, int> seen; // stored UTF-8 text -> number
    std::deque<std::string> seenTexts;              // the texts seen keys view
    QHash<QString, int> seenKept;                   // kept text -> number
    const QChar* lastText = nullptr;
    qsizetype lastSize = -1;
    int lastNumber = 0;

    int add(const QVariant& v)
    {
        const QString name = vb::DisplayText(v);
        const QString key = name.toUpper();
        const auto it = index.constFind(key);
        if (it != index.constEnd())
            return *it;
        names << name;
        return *index.insert(key, int(names.size()) - 1);
    }

    int of(sqlite3_stmt* stmt, int column)
    {
        if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
            return add(readCell(stmt, column));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const std::string_view bytes(text, std::size_t(sqlite3_column_bytes(stmt, column)));
        const auto it = seen.find(bytes);
        if (it != seen.end())
            return it->second;
        const int n = add(readCell(stmt, column));
        seen.emplace(seenTexts.emplace_back(bytes), n);
        return n;
    }

    int of(const QVariant& cell)
    {
        if (cell.typeId() != QMetaType::QString)
            return add(cell);
        const QString& text = *static_cast<const QString*>(cell.constData());
        if (text.constData() != lastText || text.size() != lastSize) {
            const auto it = seenKept.constFind(text);
            lastNumber = it != seenKept.constEnd() ? *it : *seenKept.insert(text, add(cell));
            lastText = text.constData();
            lastSize = text.size();
        }
        return lastNumber;
    }
};

} // namespace

std::unique_ptr<Recordset> Database::OpenCrosstab(int propertyType, const QString& reportName)
{
    checkOpen();
    if (!m_store)
        raise(3078, msaccess::accessText("The database engine cannot find the input table or query '%1'.").arg(kWorkTable),
              kDaoSource);
    PivotNames objectNames, propertyNames;
    struct Cell {
        int object, property;
        QVariant value;
    };
    std::vector<Cell> cells;
    if (const KeptWorkRows* rows = m_store->kept(kWorkTable))
        rows->eachCell(propertyType, reportName, [&](const QVariant& object, const QVariant& property, const QVariant& value) {
            cells.push_back({objectNames.of(object), propertyNames.of(property), value});
        });
    else
        m_store->run(QStringLiteral("SELECT ObjectName, PropertyName, PropertyValue FROM tblSysReportDef "
                                "WHERE PropertyType = ?1 AND ReportName = ?2 COLLATE NOCASE ORDER BY rowid"),
                 {propertyType, reportName}, [&](sqlite3_stmt* stmt) {
                     cells.push_back({objectNames.of(stmt, 0), propertyNames.of(stmt, 1),
                                      readCell(stmt, 2)});
                 });
    const QStringList& objects = objectNames.names;
    const QStringList& properties = propertyNames.names;

    auto order = [](const QStringList& names) {
        std::vector<int> o(std::size_t(names.size()));
        for (int i = 0; i < names.size(); ++i)
            o[std::size_t(i)] = i;
        std::stable_sort(o.begin(), o.end(), [&](int a, int b) {
            return names[a].compare(names[b], Qt::CaseInsensitive) < 0;
        });
        std::vector<int> rank(o.size());
        for (std::size_t i = 0; i < o.size(); ++i)
            rank[std::size_t(o[i])] = int(i);
        return rank;
    };
    const std::vector<int> objectRank = order(objects), propertyRank = order(properties);

    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_columns = QStringList(properties.size() + 1);
    rs->m_columns[0] = QStringLiteral("ObjectName");
    for (int i = 0; i < properties.size(); ++i)
        rs->m_columns[propertyRank[std::size_t(i)] + 1] = properties[i];
    rs->m_rows = std::make_shared<std::vector<QVariantList>>(std::size_t(objects.size()),
                                                             QVariantList(properties.size() + 1, vb::Null()));
    std::vector<std::vector<bool>> filled(std::size_t(objects.size()), std::vector<bool>(std::size_t(properties.size())));
    for (int i = 0; i < objects.size(); ++i)
        (*rs->m_rows)[std::size_t(objectRank[std::size_t(i)])][0] = objects[i];
    for (const Cell& c : cells) {
        const auto r = std::size_t(objectRank[std::size_t(c.object)]);
        const auto p = std::size_t(propertyRank[std::size_t(c.property)]);
        if (filled[r][p])
            continue; // First: the earliest stored row wins
        filled[r][p] = true;
        (*rs->m_rows)[r][qsizetype(p) + 1] = c.value;
    }
    return rs;
}

// ---- Workspace, engine ----

std::shared_ptr<Database> Workspace::OpenDatabase(const QString& path, bool, bool readOnly, const QString&)
{
    return open(path, readOnly, false);
}

std::shared_ptr<Database> Workspace::OpenScratchDatabase(const QString& path)
{
    return open(path, false, true);
}

std::shared_ptr<Database> Workspace::open(const QString& path, bool readOnly, bool scratch)
{
    try {
        std::shared_ptr<Database> db(new Database);
        db->m_name = path;
        QFile file;
        // Only a regular file is looked into, judged on the opened file: a
        // pipe would wait for a writer for ever.
        if (vb::OpenRegularFileForReading(path, file).opened() && file.read(16) == kSqliteMagic) {
            file.close();
            sqlite3* handle = nullptr;
            // A database only read is opened read-only, without the journal
            // mode below (it would rewrite a write-ahead log's database's
            // header), and as one that cannot change where it is whole in
            // its file (nothing is then made beside it). One connection is
            // used by one thread at a time: SQLite's own locking of each call
            // is not needed.
            const QString uri = readOnly ? vb::ImmutableDatabaseUri(path) : QString();
            const QByteArray name = uri.isEmpty() ? QFile::encodeName(path) : uri.toUtf8();
            const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (uri.isEmpty() ? 0 : SQLITE_OPEN_URI)
                | SQLITE_OPEN_NOMUTEX;
            if (sqlite3_open_v2(name.constData(), &handle, flags, nullptr) != SQLITE_OK) {
                sqlite3_close(handle);
                raise(msaccess::errUnrecognizedFormat, msaccess::accessText("Unrecognized database format '%1'.").arg(path),
                      kDaoSource);
            }
            db->m_store = std::make_shared<WorkStore>(handle);
            if (!readOnly) {
                db->m_store->exec("PRAGMA journal_mode=OFF");
                db->m_store->exec("PRAGMA synchronous=OFF");
            }
            if (scratch)
                db->m_store->keepWorkRows();
        } else {
            db->m_source = msaccess::ReportSource::open(path);
        }
        m_errors->m_items.clear();
        return db;
    } catch (const vb::Error& e) {
        m_errors->m_items = {{e.number(), e.description(), e.source()}};
        throw;
    }
}

DBEngine::DBEngine() : m_errors(std::make_shared<ErrorList>()) {}

std::shared_ptr<Workspace> DBEngine::CreateWorkspace(const QString& name, const QString& user, const QString&, int)
{
    auto ws = std::make_shared<Workspace>();
    ws->m_name = name;
    ws->m_user = user;
    ws->m_errors = m_errors;
    return ws;
}

bool createWorkTemplate(const QString& path)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, kWorkTableSql, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, kWorkIndexSql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace dao
