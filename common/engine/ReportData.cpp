#include "common/engine/ReportData.h"

#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportFrontEnd.h"
#include "common/vb/RegularFile.h"
#include "common/vb/Variant.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace engine {

namespace {

std::atomic<int> g_connectionCounter{0};

QString busyText()
{
    return ReportData::tr("The database is busy reading the records of the report.");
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
    if (busy()) {
        // The statement under way belongs to the connection: it goes first.
        m_closeAfterRead = true;
        return;
    }
    m_closeAfterRead = false;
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
    if (busy()) {
        error = busyText();
        return false;
    }
    close();
    m_path = databasePath;
    // Taken before the first read: a change made meanwhile is seen later.
    m_stamp = fileStamp(databasePath);
    const QFileInfo info(databasePath);
    // SQLite opens whatever it is given, and a pipe would keep it waiting.
    if (const QString notAFile = notAFileText(databasePath); !notAFile.isEmpty()) {
        error = notAFile;
        return false;
    }
    // So would one of the files SQLite opens beside the database: a journal
    // left behind is opened to see whether it must be rolled back.
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        if (const QString notAFile = notAFileText(databasePath + QLatin1String(side)); !notAFile.isEmpty()) {
            error = notAFile;
            return false;
        }
    }
    if (databasePath.isEmpty() || !info.isFile()) {
        error = tr("The database \"%1\" does not exist.").arg(databasePath);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // A read never writes: a database whole in its file is opened as one
        // that cannot change, so that SQLite makes no files beside it.
        const QString immutable = vb::ImmutableDatabaseUri(info.absoluteFilePath());
        db.setDatabaseName(immutable.isEmpty() ? info.absoluteFilePath() : immutable);
        db.setConnectOptions(immutable.isEmpty() ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000")
                                                 : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            error = tr("The database \"%1\" cannot be opened: %2").arg(databasePath, db.lastError().text());
        } else {
            // SQLite opens any file lazily; the first read tells whether it is a database.
            QSqlQuery probe(db);
            if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next()) {
                m_open = true;
                if (sqlite3* handle = this->handle())
                    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, MaxValueBytes);
                return true;
            }
            error = tr("\"%1\" is not a readable SQLite database: %2").arg(databasePath, probe.lastError().text());
        }
    }
    close();
    return false;
}

namespace {

ReportData::FileStamp::Side sideOf(const struct stat& st)
{
    return {true, quint64(st.st_ino), quint64(st.st_dev), qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

} // namespace

ReportData::FileStamp ReportData::fileStamp(const QString& databasePath)
{
    // Taken before each layout: a few calls of the system, no more. The
    // change counter sees a change the file's time is too coarse to show.
    FileStamp stamp;
    QByteArray name = QFile::encodeName(databasePath);
    struct stat st {};
    // Opened without waiting, as a pipe would keep the open waiting; the
    // counter is read from a regular file only.
    if (const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); fd >= 0) {
        if (::fstat(fd, &st) == 0) {
            stamp.file = sideOf(st);
            unsigned char counter[4];
            if (S_ISREG(st.st_mode) && ::pread(fd, counter, sizeof counter, 24) == ssize_t(sizeof counter)) {
                stamp.hasCounter = true;
                stamp.counter = quint32(counter[0]) << 24 | quint32(counter[1]) << 16 | quint32(counter[2]) << 8 | counter[3];
            }
        }
        ::close(fd);
    } else if (::stat(name.constData(), &st) == 0) {
        stamp.file = sideOf(st);
    }
    name += "-wal";
    if (::stat(name.constData(), &st) == 0)
        stamp.log = sideOf(st);
    return stamp;
}

bool ReportData::readCurrent(QString& error)
{
    if (!m_open || busy() || fileStamp(m_path) == m_stamp)
        return true;
    const QString path = m_path;
    const QString source = m_hasSource ? m_source : QString();
    if (!open(path, error))
        return false;
    return source.isEmpty() || loadRecordSource(source, error);
}

QStringList ReportData::recordSources(QString* error) const
{
    QStringList names;
    if (!m_open)
        return names;
    if (busy()) {
        if (error)
            *error = busyText();
        return names;
    }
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
    m_statement.clear();
    m_hasSource = false;
}

bool ReportData::loadRecordSource(const QString& recordSource, QString& error)
{
    clearRecordSource();
    if (!m_open) {
        error = tr("No database is connected.");
        return false;
    }
    m_source = recordSource;
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QString source = recordSource.trimmed();
    if (source.isEmpty()) {
        error = tr("The report has no record source.");
        return false;
    }
    if (busy()) {
        error = busyText();
        return false;
    }
    if (isSelectStatement(source)) {
        // SQLite knows a statement's columns once it is prepared; preparing
        // runs none of it, however long the statement would take.
        sqlite3* db = handle();
        if (!db) {
            error = tr("No database is connected.");
            return false;
        }
        const QByteArray sql = source.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &prepared, &tail);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
        if (rc != SQLITE_OK || !statement) {
            error = tr("The record source cannot be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        // What follows the statement may be blanks and comments, no more:
        // SQLite prepares nothing from those.
        while (tail && *tail) {
            sqlite3_stmt* next = nullptr;
            const char* rest = nullptr;
            const int nextRc = sqlite3_prepare_v2(db, tail, -1, &next, &rest);
            sqlite3_finalize(next);
            if (nextRc != SQLITE_OK || next || rest == tail) {
                error = tr("The record source cannot be read: it must be a single statement.");
                return false;
            }
            tail = rest;
        }
        if (!sqlite3_stmt_readonly(statement.get()) || sqlite3_column_count(statement.get()) == 0) {
            error = tr("The record source cannot be read: the statement must only read records.");
            return false;
        }
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
            // Columns of a table keep their declared type; a computed column has none.
            const QString declared = QString::fromUtf8(sqlite3_column_decltype(statement.get(), i));
            m_fields.push_back({QString::fromUtf8(sqlite3_column_name(statement.get(), i)), declared, varTypeForDeclaredType(declared)});
        }
        m_statement = QString::fromUtf8(sqlite3_sql(statement.get()));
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

sqlite3* ReportData::handle() const
{
    if (!m_open)
        return nullptr;
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void ReportData::watch(Read* read)
{
    m_read = read;
    if (sqlite3* db = handle()) {
        // Every 64 steps of SQLite's machine: a step may work on a value
        // of MaxValueBytes for tens of milliseconds, so a thousand of them
        // could pass seconds unheard; the poll itself only reads the clock.
        if (read)
            sqlite3_progress_handler(db, 64, &Read::poll, read);
        else
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
}

ReportData::Read::Read(ReportData& data, std::function<bool()> stop)
    : m_data(data)
    , m_stop(std::move(stop))
{
    Q_ASSERT(!data.busy());
    m_clock.start();
    m_data.watch(this);
}

ReportData::Read::~Read()
{
    if (m_busyShownBy)
        m_busyShownBy->setBusy(false);
    m_data.watch(nullptr);
    if (m_data.m_closeAfterRead)
        m_data.close();
}

int ReportData::Read::poll(void* self)
{
    auto* read = static_cast<Read*>(self);
    if (read->m_stopped)
        return 1;
    const qint64 now = read->m_clock.elapsed();
    if (read->m_lastPoll >= 0 && now - read->m_lastPoll < PollIntervalMs)
        return 0;
    read->m_lastPoll = now;
    if (!read->m_busyShownBy && now >= BusyPointerDelayMs) {
        if (ReportFrontEnd* frontEnd = ReportEngine::frontEnd()) {
            read->m_busyShownBy = frontEnd;
            frontEnd->setBusy(true);
        }
    }
    read->m_stopped = read->m_data.m_closeAfterRead || (read->m_stop && read->m_stop());
    return read->m_stopped ? 1 : 0;
}

bool ReportData::isValueTooLong(const QSqlError& error)
{
    return error.nativeErrorCode() == QString::number(SQLITE_TOOBIG);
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
