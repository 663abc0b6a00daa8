#include "common/engine/ReportData.h"

#include "common/vb/Variant.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace engine {

namespace {

std::atomic<int> g_connectionCounter{0};

int varTypeForMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool: return vb::vbBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return vb::vbLong;
    case QMetaType::Double:
    case QMetaType::Float: return vb::vbDouble;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return vb::vbDate;
    case QMetaType::QByteArray: return 8209; // byte array
    default: return vb::vbString;
    }
}

} // namespace

ReportData::ReportData(QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("tabulon-engine-data-%1").arg(++g_connectionCounter))
{
}

ReportData::~ReportData()
{
    close();
}

void ReportData::close()
{
    clearRecordSource();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
}

bool ReportData::open(const QString& databasePath, QString& error)
{
    close();
    m_path = databasePath;
    const QFileInfo info(databasePath);
    if (databasePath.isEmpty() || !info.isFile()) {
        error = tr("The database \"%1\" does not exist.").arg(databasePath);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(info.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            error = tr("The database \"%1\" cannot be opened: %2").arg(databasePath, db.lastError().text());
        } else {
            // SQLite opens any file lazily; the first read tells whether it is a database.
            QSqlQuery probe(db);
            if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next()) {
                m_open = true;
                return true;
            }
            error = tr("\"%1\" is not a readable SQLite database: %2").arg(databasePath, probe.lastError().text());
        }
    }
    close();
    return false;
}

QStringList ReportData::recordSources(QString* error) const
{
    QStringList names;
    if (!m_open)
        return names;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))) {
        if (error)
            *error = q.lastError().text();
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void ReportData::clearRecordSource()
{
    m_fields.clear();
    m_hasSource = false;
}

bool ReportData::loadRecordSource(const QString& recordSource, QString& error)
{
    clearRecordSource();
    if (!m_open) {
        error = tr("No database is connected.");
        return false;
    }
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QString source = recordSource.trimmed();
    if (source.isEmpty()) {
        error = tr("The report has no record source.");
        return false;
    }
    if (isSelectStatement(source)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(source)) {
            error = tr("The record source cannot be read: %1").arg(q.lastError().text());
            return false;
        }
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            m_fields.push_back({f.name(), QString::fromLatin1(f.metaType().name()), varTypeForMetaType(f.metaType().id())});
        }
        m_hasSource = true;
        return true;
    }
    // A name: it must be one of the database's tables or views; the name is
    // only ever bound as a value or quoted as an identifier.
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"));
    find.addBindValue(source);
    if (!find.exec() || !find.next()) {
        error = tr("The database has no table or view named \"%1\".").arg(source);
        return false;
    }
    const QString table = find.value(0).toString();
    QSqlQuery info(db);
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) {
        error = tr("The columns of \"%1\" cannot be read: %2").arg(table, info.lastError().text());
        return false;
    }
    while (info.next()) {
        const QString declared = info.value(2).toString();
        m_fields.push_back({info.value(1).toString(), declared, varTypeForDeclaredType(declared)});
    }
    m_hasSource = true;
    return true;
}

int ReportData::FieldType(const QString& fieldName) const
{
    for (const FieldInfo& f : m_fields) {
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.varType;
    }
    return vb::vbEmpty;
}

QString ReportData::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool ReportData::isSelectStatement(const QString& recordSource)
{
    const QString t = recordSource.trimmed();
    for (const QLatin1String word : {QLatin1String("SELECT"), QLatin1String("WITH")}) {
        if (t.size() > word.size() && t.startsWith(word, Qt::CaseInsensitive) && t.at(word.size()).isSpace())
            return true;
    }
    return false;
}

int ReportData::varTypeForDeclaredType(const QString& declared)
{
    // SQLite's affinity rules, with date and Boolean words added since SQLite
    // itself has no such types.
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return vb::vbDate;
    if (t.contains(QLatin1String("BOOL")))
        return vb::vbBoolean;
    if (t.contains(QLatin1String("INT")))
        return vb::vbLong;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return vb::vbString;
    if (t.contains(QLatin1String("MONEY")) || t.contains(QLatin1String("CURRENCY")))
        return vb::vbCurrency;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")))
        return vb::vbDouble;
    if (t.contains(QLatin1String("BLOB")))
        return 8209;
    return vb::vbVariant;
}

} // namespace engine
