#pragma once
// DAO over SQLite: the engine, workspace, database and recordset members
// the converter calls, with DAO's error numbers.
//
// A database is either a source (a folder of report exports or one export
// file, see ReportSource.h), whose Containers("Reports").Documents list the
// reports, or a work database: an SQLite file with the table
// tblSysReportDef. Work databases are scratch: no journal, no sync, and the
// rows a recordset adds wait in one transaction until the next read. One
// that only its run reads keeps its work table's rows in memory instead
// (Workspace::OpenScratchDatabase).
//
// Report names reach SQLite only as bound parameters.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace msaccess {
class ReportSource;
}

namespace dao {

class Database;
class Recordset;
class WorkStore;

inline constexpr int dbOpenDynaset = 2;
inline const QString kWorkTable = QStringLiteral("tblSysReportDef");

// One field of a recordset's current row, or of the row being added.
class Field {
public:
    QString Name() const;
    QVariant Value() const;     // errNoCurrentRecord without a current row
    void setValue(const QVariant& value); // only between AddNew and Update

private:
    friend class Recordset;
    Field(Recordset* recordset, int column) : m_recordset(recordset), m_column(column) {}
    Recordset* m_recordset;
    int m_column;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // By name ignoring case (error 3265 for a column the recordset lacks).
    Field Fields(const QString& name);
    Field Fields(int index);
    int FieldCount() const;

    void AddNew();
    void Update();
    void Close();

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;
    int AbsolutePosition() const; // -1 when it stands on no row

    // "Name='value'" or "Name=number": the first row whose cell equals the
    // value (texts ignoring case); NoMatch tells whether none did.
    void FindFirst(const QString& criterion);
    bool NoMatch() const { return m_noMatch; }

    // Keys separated by ",", each a column name, CInt(column) or
    // CLng(column), with an optional ASC or DESC: texts compare ignoring
    // case, CInt as a 16-bit and CLng as a 32-bit integer (a value out of
    // that range fails the sort with "Data type mismatch"), Null first.
    // OpenRecordset gives a new recordset in that order.
    QString Sort;
    std::unique_ptr<Recordset> OpenRecordset() const;

private:
    friend class Field;
    friend class Database;
    Recordset() = default;
    void checkOpen() const;
    void load() const;
    int column(const QString& name) const;
    QVariant cell(int column) const;

    std::shared_ptr<WorkStore> m_store; // table recordsets only
    QString m_table;
    QStringList m_columns;
    mutable std::shared_ptr<std::vector<QVariantList>> m_rows;
    mutable bool m_loaded = true;
    mutable qsizetype m_position = 0;
    bool m_open = true;
    bool m_adding = false;
    QVariantList m_newRow;
    bool m_noMatch = false;
};

struct Document {
    QString Name;
};

class DocumentList {
public:
    int Count() const { return int(m_items.size()); }
    const Document& operator()(int index) const; // error 3265 out of range
    QList<Document> m_items;
};

struct Container {
    QString Name;
    DocumentList Documents;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const { return m_name; }
    void Close();
    bool IsOpen() const { return m_open; }

    // "Reports" of a source; error 3265 for any other name.
    Container Containers(const QString& name) const;

    // The work table as a dynaset (error 3078 for a table the database lacks).
    std::unique_ptr<Recordset> OpenRecordset(const QString& table, int type = dbOpenDynaset);

    // Deletes the work-table rows of one report.
    void DeleteReportRows(const QString& reportName);
    // The rows of one PropertyType and report pivoted: one row per
    // ObjectName ascending, columns ObjectName and one per PropertyName
    // ascending (names compared ignoring case, each named as first stored),
    // the earliest stored value in a cell, Null where an object lacks it.
    std::unique_ptr<Recordset> OpenCrosstab(int propertyType, const QString& reportName);

    // The source of a source database (nullptr for a work database).
    std::shared_ptr<msaccess::ReportSource> Source() const { return m_source; }

private:
    friend class Workspace;
    Database() = default;
    void checkOpen() const;
    QString m_name;
    bool m_open = true;
    std::shared_ptr<msaccess::ReportSource> m_source;
    std::shared_ptr<WorkStore> m_store;
};

// The last failure of the engine's calls, as DAO's Errors collection.
class ErrorList {
public:
    struct Entry {
        int Number = 0;
        QString Description;
        QString Source;
    };
    int Count() const { return int(m_items.size()); }
    const Entry& operator()(int index) const { return m_items.at(index); }
    QList<Entry> m_items;
};

class Workspace {
public:
    QString Name() const { return m_name; }
    QString UserName() const { return m_user; }
    // A folder or export gives a source database, an SQLite file a work
    // database; errors 3024 (missing path) and 3343 (unknown format).
    std::shared_ptr<Database> OpenDatabase(const QString& path, bool exclusive = false, bool readOnly = false,
                                           const QString& connect = QString());
    // A work database that only this run reads, its file deleted after it:
    // as OpenDatabase, but a work table made as createWorkTemplate makes it
    // keeps its rows in memory from the open on (those in the file read
    // once), where they are added, read, pivoted and deleted; the file is
    // not written. A work table made otherwise (a trigger, a unique index or
    // a constraint could refuse a row) is stored in the file row by row.
    std::shared_ptr<Database> OpenScratchDatabase(const QString& path);

private:
    friend class DBEngine;
    std::shared_ptr<Database> open(const QString& path, bool readOnly, bool scratch);
    QString m_name;
    QString m_user;
    std::shared_ptr<ErrorList> m_errors;
};

class DBEngine {
public:
    DBEngine();
    // The workgroup file; accepted and not needed.
    QString SystemDB;
    // User and password are accepted and needed by nothing; the password
    // is kept nowhere.
    std::shared_ptr<Workspace> CreateWorkspace(const QString& name, const QString& user, const QString& password,
                                               int type = 2);
    const ErrorList& Errors() const { return *m_errors; }

private:
    std::shared_ptr<ErrorList> m_errors;
};

// Creates an empty work database: the table tblSysReportDef (ReportName,
// ObjectName, PropertyName, PropertyValue text; PropertyType integer;
// PropertyBinary blob). False when the file cannot be made.
bool createWorkTemplate(const QString& path);

} // namespace dao
