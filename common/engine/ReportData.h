#pragma once
// The data side of a report: a SQLite database file opened read-only through
// Qt Sql, its tables and views, and the columns of the report's record source.
//
// Table and view names are always quoted as SQL identifiers; the one piece of
// SQL run as given is a SELECT statement the user typed as record source,
// and that runs on the read-only connection. Its columns are learnt by
// preparing it, never by running it: a slow or endless statement costs
// nothing until its records are read, and that read can be stopped.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3;
class QSqlError;

namespace engine {

class ReportFrontEnd;

struct FieldInfo {
    QString name;
    QString description; // the declared column type ("INTEGER", "TEXT" ...)
    int varType = 0;     // 7 date, 8 text, 2..6 numbers, 11 Boolean ...
};

class ReportData : public QObject {
    Q_OBJECT
public:
    // Each object has a connection of its own, removed when it is destroyed.
    explicit ReportData(QObject* parent = nullptr);
    ~ReportData() override;

    // The variant type of a field of the record source; 0 when there is no
    // such field or no record source.
    int FieldType(const QString& fieldName) const;

    bool open(const QString& databasePath, QString& error);
    void close();
    bool isOpen() const { return m_open; }
    // What the database file (and its write-ahead log) looks like on disk:
    // identity, size and time, and the change counter SQLite raises with
    // each commit to the file. Two equal stamps mean the rows are the same.
    struct FileStamp {
        struct Side {
            bool present = false;
            quint64 inode = 0;
            quint64 device = 0;
            qint64 size = 0;
            qint64 seconds = 0;
            qint64 nanoseconds = 0;
            bool operator==(const Side&) const = default;
        };
        Side file;
        Side log;
        bool hasCounter = false;
        quint32 counter = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp fileStamp(const QString& databasePath);
    // The stamp the records read now come from: the database is opened
    // again (with its record source) when its file changed since it was
    // opened, since a file opened as unchanging keeps what it read first.
    bool readCurrent(QString& error);
    const FileStamp& openedStamp() const { return m_stamp; }
    const QString& databasePath() const { return m_path; }
    // The name of this object's Qt Sql connection (for reading records).
    const QString& connectionName() const { return m_connectionName; }

    // Tables and views, by name; internal tables left out.
    QStringList recordSources(QString* error = nullptr) const;
    // Reads the columns of a table, a view or a SELECT statement (prepared,
    // not run). A statement must be one statement that only reads.
    bool loadRecordSource(const QString& recordSource, QString& error);
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    bool hasRecordSource() const { return m_hasSource; }
    // The statement of a SELECT record source as it runs: without the
    // comments after its end, which SQL drivers take for a second statement.
    const QString& recordSourceStatement() const { return m_statement; }
    void clearRecordSource();

    // While a Read lives, the statements of the connection ask `stop` now
    // and then (at most every PollIntervalMs) whether to go on; the one
    // running when it answers true ends as interrupted. `stop` may let
    // events through: meanwhile the connection is busy() and takes no other
    // work (no second Read either), and a close() waits for the end of the
    // Read. A read that lasts shows the busy pointer through the engine's
    // front end (none without one).
    class Read {
    public:
        Read(ReportData& data, std::function<bool()> stop);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;
        // Stopped: `stop` answered true, or the connection was closed meanwhile.
        bool stopped() const { return m_stopped; }

    private:
        friend class ReportData;
        static int poll(void* read);
        ReportData& m_data;
        std::function<bool()> m_stop;
        QElapsedTimer m_clock;
        qint64 m_lastPoll = -1;
        bool m_stopped = false;
        // The front end told of the busy pointer, told again at the end.
        ReportFrontEnd* m_busyShownBy = nullptr;
    };
    static constexpr int PollIntervalMs = 20;
    // The connection's SQLite handle, for reading records without Qt Sql's
    // copies; null when the connection is not open.
    sqlite3* handle() const;
    // The longest value, text or blob, in bytes, that the connection makes
    // or reads: a longer one fails its statement at once ("string or blob
    // too big"), so no single step of the database lasts long unheard and a
    // text read stays within what expressions take.
    static constexpr int MaxValueBytes = 16 * 1024 * 1024;
    // Whether a failed statement failed on a value beyond MaxValueBytes.
    static bool isValueTooLong(const QSqlError& error);
    // How long a read runs before the busy pointer shows.
    static constexpr int BusyPointerDelayMs = 100;
    bool busy() const { return m_read != nullptr; }

    static QString quoteIdentifier(const QString& name);
    static bool isSelectStatement(const QString& recordSource);
    // Variant type for a declared SQLite column type.
    static int varTypeForDeclaredType(const QString& declared);

private:
    void watch(Read* read);

    QString m_connectionName;
    QString m_path;
    FileStamp m_stamp; // fileStamp() when opened
    QString m_source; // the record source last loaded
    bool m_open = false;
    bool m_hasSource = false;
    QString m_statement;
    std::vector<FieldInfo> m_fields;
    Read* m_read = nullptr; // the read under way
    bool m_closeAfterRead = false;
};

} // namespace engine
