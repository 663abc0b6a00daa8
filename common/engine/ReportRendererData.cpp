#include "common/engine/ReportRendererData.h"

#include "common/engine/Report.h"
#include "common/engine/ReportData.h"

#include "common/vb/Variant.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QSqlError>

#include <sqlite3.h>

#include <atomic>
#include <memory>

namespace engine {

void RecordSet::indexFields()
{
    static std::atomic<quint64> lastId{0};
    m_id = ++lastId;
    m_index.clear();
    m_exact.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).toLower(), i);
    // A name answers as its lowered form does, also where two fields differ only in case.
    for (int i = 0; i < fields.size(); ++i)
        m_exact.insert(fields.at(i), m_index.value(fields.at(i).toLower()));
}

QVariant reportValue(const QVariant& value, int varType)
{
    if (value.isNull())
        return vb::Null();
    switch (varType) {
    case vb::vbDate:
        if (value.typeId() == QMetaType::QString) {
            try {
                return vb::CDate(value);
            } catch (const vb::Error&) {
                return value;
            }
        }
        break;
    case vb::vbBoolean:
        if (value.typeId() != QMetaType::QString)
            return value.toLongLong() != 0;
        break;
    default:
        break;
    }
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong) {
        const qlonglong v = value.toLongLong();
        if (v >= -2147483648LL && v <= 2147483647LL)
            return QVariant::fromValue<qint32>(qint32(v));
        return double(v);
    }
    return value;
}

namespace {

// The memory a value of a record takes, about: the variant and its text or bytes.
qint64 heldBytes(const QVariant& value)
{
    qint64 bytes = sizeof(QVariant);
    if (value.typeId() == QMetaType::QString)
        bytes += qint64(value.toString().size()) * 2;
    else if (value.typeId() == QMetaType::QByteArray)
        bytes += value.toByteArray().size();
    return bytes;
}

// Why a statement failed, in the words of the report.
QString readFailure(const QSqlError& error)
{
    if (ReportData::isValueTooLong(error))
        return QObject::tr("The records cannot be read: a value of the record source is longer than %1 MB.")
            .arg(ReportData::MaxValueBytes / (1024 * 1024));
    return QObject::tr("The records cannot be read: %1").arg(error.text());
}

// A failure of SQLite told as Qt Sql's driver tells it, so the message a
// user reads names the same reason.
QSqlError statementError(sqlite3* db, const char* what, QSqlError::ErrorType type, int code)
{
    return QSqlError(QCoreApplication::translate("QSQLiteResult", what),
                     QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(db))), type, QString::number(code));
}

// The values of one column as the report sees them. SQLite's values come as
// Qt Sql's driver gives them (texts through UTF-16, whole numbers in 64 bits)
// and then take the column's type. A text met before in the column (the
// few regions or cities of many records) is known by its bytes and shares
// the value made the first time, without a new conversion or copy.
class ColumnReader {
public:
    explicit ColumnReader(int varType) : m_varType(varType) {}

    QVariant read(sqlite3_stmt* statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return vb::Null();
        case SQLITE_INTEGER:
            return reportValue(QVariant(qint64(sqlite3_column_int64(statement, column))), m_varType);
        case SQLITE_FLOAT:
            return reportValue(QVariant(sqlite3_column_double(statement, column)), m_varType);
        case SQLITE_BLOB:
            return reportValue(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                          sqlite3_column_bytes(statement, column)),
                               m_varType);
        default:
            return text(statement, column);
        }
    }

private:
    static constexpr int MaxKeptTexts = 256;
    static constexpr int MaxKeptBytes = 64;

    QVariant text(sqlite3_stmt* statement, int column)
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        const bool keep = bytes && size <= MaxKeptBytes;
        if (keep) {
            if (const auto it = m_texts.constFind(QByteArray::fromRawData(bytes, size)); it != m_texts.constEnd())
                return it.value();
        }
        const QByteArray key = keep ? QByteArray(bytes, size) : QByteArray(); // copied before the bytes change form
        const auto* utf16 = static_cast<const QChar*>(sqlite3_column_text16(statement, column));
        const QVariant value = reportValue(QString(utf16, sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar))), m_varType);
        if (keep && m_texts.size() < MaxKeptTexts)
            m_texts.insert(key, value);
        return value;
    }

    int m_varType;
    QHash<QByteArray, QVariant> m_texts;
};

} // namespace

bool loadRecords(Report& report, RecordSet& records, QString& error, const RecordReadStop& stop, bool* stopped, qint64 maxBytes)
{
    records = RecordSet();
    if (stopped)
        *stopped = false;
    const QString connection = report.GetProperty(QStringLiteral("Connection")).toString();
    const QString source = report.GetProperty(QStringLiteral("RecordSource")).toString().trimmed();
    if (connection.trimmed().isEmpty() || source.isEmpty())
        return true;
    ReportData* data = report.DataForLayout();
    if (!data || !data->hasRecordSource()) {
        // The reason the database or record source was refused (a journal
        // that is a pipe, a missing table) names what to mend.
        error = QObject::tr("The record source \"%1\" of the report cannot be read.").arg(source);
        if (!report.dataError().isEmpty())
            error += QLatin1Char(' ') + report.dataError();
        return false;
    }
    if (data->busy()) {
        error = QObject::tr("The records of the report are being read already.");
        return false;
    }
    // Each read takes the rows as they are now, not as they were when the
    // report was opened.
    if (!data->readCurrent(error))
        return false;
    // The read may be stopped between any two steps of SQLite's machine,
    // inside a long statement as much as between records. Declared before
    // the query, so the statement is gone before the read ends.
    const ReportData::Read read(*data, stop ? std::function<bool()>([&stop, &records] { return stop(int(records.rows.size())); })
                                            : std::function<bool()>());
    sqlite3* db = data->handle();
    // A name is quoted as an identifier; a SELECT statement typed as the
    // record source runs as it was prepared (without trailing comments) on
    // the read-only connection.
    const QString sql = ReportData::isSelectStatement(source)
        ? (data->recordSourceStatement().isEmpty() ? source : data->recordSourceStatement())
        : QStringLiteral("SELECT * FROM %1").arg(ReportData::quoteIdentifier(source));
    const auto fail = [&](const QString& text) {
        records = RecordSet();
        if (stopped)
            *stopped = read.stopped();
        error = read.stopped() ? QObject::tr("The reading of the records was cancelled.") : text;
        return false;
    };
    if (!db)
        return fail(QObject::tr("The record source \"%1\" of the report cannot be read.").arg(source));
    sqlite3_stmt* prepared = nullptr;
    const void* tail = nullptr;
    const int prepareCode = sqlite3_prepare16_v2(db, sql.constData(), int(sql.size() * sizeof(QChar)), &prepared, &tail);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    if (prepareCode != SQLITE_OK)
        return fail(readFailure(statementError(db, "Unable to execute statement", QSqlError::StatementError, prepareCode)));
    if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty())
        return fail(readFailure(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to execute multiple statements at a time"),
                                          QString(), QSqlError::StatementError, QString::number(SQLITE_MISUSE))));
    if (!prepared)
        return fail(readFailure(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                                          QCoreApplication::translate("QSQLiteResult", "No query"), QSqlError::ConnectionError)));
    const int columns = sqlite3_column_count(prepared);
    std::vector<ColumnReader> readers;
    for (int i = 0; i < columns; ++i) {
        const QString name = QString(static_cast<const QChar*>(sqlite3_column_name16(prepared, i))).remove(QLatin1Char('"'));
        records.fields << name;
        readers.emplace_back(data->FieldType(name));
    }
    records.indexFields();
    qint64 held = 0;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(prepared)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(size_t(columns));
        held += qint64(sizeof(row));
        for (int i = 0; i < columns; ++i) {
            row.push_back(readers[size_t(i)].read(prepared, i));
            held += heldBytes(row.back());
        }
        records.rows.push_back(std::move(row));
        if (held > maxBytes) {
            const qsizetype count = qsizetype(records.rows.size());
            return fail(QObject::tr("The records cannot be read: the first %1 records of the record source take more than %2 MB.")
                            .arg(count)
                            .arg(maxBytes / (1024 * 1024)));
        }
    }
    if (read.stopped() || code != SQLITE_DONE)
        return fail(readFailure(statementError(db, "Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(prepared))));
    records.heldBytes = held;
    return true;
}

} // namespace engine
