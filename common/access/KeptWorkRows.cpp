#include "common/access/KeptWorkRows.h"

#include "common/access/AccessErrors.h"
#include "common/access/WorkCells.h"
#include "common/vb/Variant.h"

#include <sqlite3.h>

#include <algorithm>

namespace dao {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepareKept(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return Statement(stmt, &sqlite3_finalize);
}

[[noreturn]] void keptRowFailed(sqlite3* db)
{
    msaccess::raise(3146, QStringLiteral("ODBC--call failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))),
                    QStringLiteral("DAO.Database"));
}

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The form a read gives a value stored in the column, where it can be told
// without SQLite; an invalid QVariant where SQLite's own conversion decides.
QVariant plainForm(const QVariant& v, int column)
{
    // Null as the binding tells it: no value, a null one, or Null itself.
    if (!v.isValid() || v.data_ptr().is_null || v.typeId() == QMetaType::Nullptr) {
        static const QVariant null = vb::Null();
        return null;
    }
    const bool integerColumn = column == KeptWorkRows::PropertyType;
    const bool blobColumn = column == KeptWorkRows::PropertyBinary;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        // A text column keeps a text as it is; a number column may make a
        // number of it.
        if (integerColumn)
            return QVariant();
        const QString& text = *static_cast<const QString*>(v.constData());
        if (text.isEmpty()) {
            static const QVariant emptyRead = QString::fromUtf8("", 0);
            return emptyRead;
        }
        return text.isValidUtf16() ? v : QVariant();
    }
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isEmpty() ? QVariant() : v;
    case QMetaType::Bool: n = *static_cast<const bool*>(v.constData()) ? -1 : 0; break;
    case QMetaType::Short: n = *static_cast<const short*>(v.constData()); break;
    case QMetaType::UShort: n = *static_cast<const ushort*>(v.constData()); break;
    case QMetaType::Int: n = *static_cast<const int*>(v.constData()); break;
    case QMetaType::UInt: n = *static_cast<const uint*>(v.constData()); break;
    case QMetaType::LongLong: n = *static_cast<const qlonglong*>(v.constData()); break;
    case QMetaType::UChar: n = *static_cast<const uchar*>(v.constData()); break;
    case QMetaType::Char: n = v.toLongLong(); break;
    default: return QVariant();
    }
    // A text column makes a text of a number.
    if (!integerColumn && !blobColumn)
        return QVariant();
    return n >= INT32_MIN && n <= INT32_MAX ? QVariant(int(n)) : QVariant(double(n));
}

} // namespace

std::unique_ptr<KeptWorkRows> KeptWorkRows::of(sqlite3* db)
{
    // The template's table and index, and nothing else that names the
    // table: no trigger, no other index, no other definition.
    {
        const Statement schema =
            prepareKept(db, "SELECT type, sql FROM sqlite_master WHERE tbl_name = 'tblSysReportDef' COLLATE NOCASE");
        if (!schema)
            return nullptr;
        bool table = false, index = false;
        int rc;
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
            const QByteArray kind(type ? type : ""), text(sql ? sql : "");
            if (kind == "table" && text == kWorkTableSql && !table)
                table = true;
            else if (kind == "index" && text == kWorkIndexSql && !index)
                index = true;
            else
                return nullptr;
        }
        if (rc != SQLITE_DONE || !table || !index)
            return nullptr;
    }
    std::unique_ptr<KeptWorkRows> kept(new KeptWorkRows);
    const Statement all = prepareKept(db, "SELECT * FROM tblSysReportDef ORDER BY rowid");
    if (!all || sqlite3_column_count(all.get()) != Columns)
        return nullptr;
    int rc;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < Columns; ++c)
            row[std::size_t(c)] = readCell(all.get(), c);
        kept->keep(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return nullptr;
    return kept;
}

KeptWorkRows::~KeptWorkRows()
{
    sqlite3_close(m_forms);
}

bool KeptWorkRows::isWorkTable(const QString& table)
{
    static const QByteArray name = QByteArrayLiteral("tblSysReportDef");
    if (table == QLatin1String(name)) // as spelled in the template
        return true;
    if (table.size() != name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (table[i].unicode() >= 0x80 || foldAscii(char(table[i].unicode())) != foldAscii(name[i]))
            return false;
    return true;
}

void KeptWorkRows::add(const QVariantList& row)
{
    bool plain = true;
    const auto form = [&](int column) {
        QVariant cell = plainForm(column < row.size() ? row[column] : QVariant(), column);
        plain = plain && cell.isValid();
        return cell;
    };
    static_assert(Columns == 6);
    Row stored{form(0), form(1), form(2), form(3), form(4), form(5)};
    if (plain)
        keep(std::move(stored));
    else
        keep(storedThroughSqlite(row));
}

void KeptWorkRows::keep(Row&& row)
{
    reportOf(row[ReportName]).emplace_back(m_added++, std::move(row));
}

std::vector<QVariantList> KeptWorkRows::rows() const
{
    std::vector<const Kept*> order;
    for (const auto& [key, report] : m_reports)
        for (const Kept& kept : report)
            order.push_back(&kept);
    std::sort(order.begin(), order.end(), [](const Kept* a, const Kept* b) { return a->order < b->order; });
    std::vector<QVariantList> all;
    all.reserve(order.size());
    for (const Kept* kept : order)
        all.emplace_back(kept->row.begin(), kept->row.end());
    return all;
}

void KeptWorkRows::removeReport(const QString& reportName)
{
    m_reports.erase(nameKey(reportName.toUtf8()));
    m_lastReport = nullptr;
}

QByteArray KeptWorkRows::nameKey(const QByteArray& utf8)
{
    QByteArray key = QByteArray::number(utf8.size()) + ':';
    for (const char c : utf8) {
        key += foldAscii(c);
        if (c == 0)
            break;
    }
    return key;
}

std::deque<KeptWorkRows::Kept>& KeptWorkRows::reportOf(const QVariant& cell)
{
    // A text column holds texts, blobs and Null: only a text equals a name.
    if (cell.typeId() != QMetaType::QString)
        return m_reports[QByteArray()];
    const QString& text = *static_cast<const QString*>(cell.constData());
    // The rows of one report come one after another, each with a text of
    // its own as often as with the same one: equal characters share a key.
    const bool sameName = text.size() == m_lastName.size()
                          && (text.constData() == m_lastName.constData() || text == m_lastName);
    if (!m_lastReport || !sameName) {
        m_lastReport = &m_reports[nameKey(text.toUtf8())];
        m_lastName = text;
    }
    return *m_lastReport;
}

bool KeptWorkRows::isPropertyType(const QVariant& cell, int propertyType)
{
    // A number equals the number; a text or blob the column kept as it was
    // equals no number.
    if (cell.typeId() == QMetaType::Int)
        return *static_cast<const int*>(cell.constData()) == propertyType;
    if (cell.typeId() == QMetaType::Double)
        return *static_cast<const double*>(cell.constData()) == double(propertyType);
    return false;
}

KeptWorkRows::Row KeptWorkRows::storedThroughSqlite(const QVariantList& row)
{
    if (!m_forms) {
        if (sqlite3_open_v2(":memory:", &m_forms, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
            || sqlite3_exec(m_forms, kWorkTableSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString text = QString::fromUtf8(m_forms ? sqlite3_errmsg(m_forms) : "out of memory");
            sqlite3_close(m_forms);
            m_forms = nullptr;
            msaccess::raise(3146, QStringLiteral("ODBC--call failed: %1").arg(text), QStringLiteral("DAO.Database"));
        }
    }
    // The table is emptied first: a row left by a failure before is not read.
    if (sqlite3_exec(m_forms, "DELETE FROM tblSysReportDef", nullptr, nullptr, nullptr) != SQLITE_OK)
        keptRowFailed(m_forms);
    {
        const Statement insert = prepareKept(m_forms, "INSERT INTO tblSysReportDef VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        if (!insert)
            keptRowFailed(m_forms);
        m_buffers.resize(Columns);
        for (int c = 0; c < Columns && c < row.size(); ++c)
            bindCell(insert.get(), c + 1, row[c], &m_buffers[std::size_t(c)]);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            keptRowFailed(m_forms);
    }
    Row out;
    {
        const Statement read = prepareKept(m_forms, "SELECT * FROM tblSysReportDef");
        if (!read || sqlite3_step(read.get()) != SQLITE_ROW)
            keptRowFailed(m_forms);
        for (int c = 0; c < Columns; ++c)
            out[std::size_t(c)] = readCell(read.get(), c);
    }
    return out;
}

} // namespace dao
