#pragma once
// The data side of a report: a SQLite database file opened read-only through
// Qt Sql, its tables and views, and the columns of the report's record source.
//
// Table and view names are always quoted as SQL identifiers; the one piece of
// SQL run as given is a SELECT statement the user typed as record source,
// and that runs on the read-only connection.

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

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
    const QString& databasePath() const { return m_path; }
    // The name of this object's Qt Sql connection (for reading records).
    const QString& connectionName() const { return m_connectionName; }

    // Tables and views, by name; internal tables left out.
    QStringList recordSources(QString* error = nullptr) const;
    // Reads the columns of a table, a view or a SELECT statement.
    bool loadRecordSource(const QString& recordSource, QString& error);
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    bool hasRecordSource() const { return m_hasSource; }
    void clearRecordSource();

    static QString quoteIdentifier(const QString& name);
    static bool isSelectStatement(const QString& recordSource);
    // Variant type for a declared SQLite column type.
    static int varTypeForDeclaredType(const QString& declared);

private:
    QString m_connectionName;
    QString m_path;
    bool m_open = false;
    bool m_hasSource = false;
    std::vector<FieldInfo> m_fields;
};

} // namespace engine
