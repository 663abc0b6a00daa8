#include "common/engine/ReportRendererData.h"

#include "common/engine/Report.h"
#include "common/engine/ReportData.h"

#include "common/vb/Variant.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace engine {

void RecordSet::indexFields()
{
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).toLower(), i);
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
QString readFailure(const QSqlQuery& query)
{
    if (ReportData::isValueTooLong(query.lastError()))
        return QObject::tr("The records cannot be read: a value of the record source is longer than %1 MB.")
            .arg(ReportData::MaxValueBytes / (1024 * 1024));
    return QObject::tr("The records cannot be read: %1").arg(query.lastError().text());
}

} // namespace

bool loadRecords(Report& report, RecordSet& records, QString& error, const RecordReadStop& stop, bool* stopped)
{
    records = RecordSet();
    if (stopped)
        *stopped = false;
    const QString connection = report.GetProperty(QStringLiteral("Connection")).toString();
    const QString source = report.GetProperty(QStringLiteral("RecordSource")).toString().trimmed();
    if (connection.trimmed().isEmpty() || source.isEmpty())
        return true;
    ReportData* data = report.Data();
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
    // The read may be stopped between any two steps of SQLite's machine,
    // inside a long statement as much as between records. Declared before
    // the query, so the statement is gone before the read ends.
    const ReportData::Read read(*data, stop ? std::function<bool()>([&stop, &records] { return stop(int(records.rows.size())); })
                                            : std::function<bool()>());
    QSqlQuery q(QSqlDatabase::database(data->connectionName(), false));
    q.setForwardOnly(true);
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
    if (!q.exec(sql))
        return fail(readFailure(q));
    const QSqlRecord rec = q.record();
    std::vector<int> types;
    for (int i = 0; i < rec.count(); ++i) {
        records.fields << rec.fieldName(i);
        types.push_back(data->FieldType(rec.fieldName(i)));
    }
    records.indexFields();
    qint64 held = 0;
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(types.size());
        held += qint64(sizeof(row));
        for (int i = 0; i < int(types.size()); ++i) {
            row.push_back(reportValue(q.value(i), types[size_t(i)]));
            held += heldBytes(row.back());
        }
        records.rows.push_back(std::move(row));
        if (held > MaxRecordBytes) {
            const qsizetype count = qsizetype(records.rows.size());
            return fail(QObject::tr("The records cannot be read: the first %1 records of the record source take more than %2 MB.")
                            .arg(count)
                            .arg(MaxRecordBytes / (1024 * 1024)));
        }
    }
    // next() ends the same way at the last record and at a failure.
    if (read.stopped() || q.lastError().isValid())
        return fail(readFailure(q));
    records.heldBytes = held;
    return true;
}

} // namespace engine
