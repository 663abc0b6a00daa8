// A work database that only its run reads keeps the template's work table
// in memory: every read, pivot and deletion answers as the same table in
// the file would, the file is not written, and a table made otherwise is
// stored row by row, refusing a row where the file's table refuses it.

#include "common/access/Dao.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sqlite3.h>

using namespace dao;

namespace {

// A value with its type, null-ness and every code unit or byte, so that two
// reads agree only when they give the same value of the same kind.
QString describeCell(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("Empty");
    if (vb::isNull(v))
        return QStringLiteral("Null");
    const QString kind = QString::fromLatin1(v.typeName());
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        return kind + (s.isNull() ? QStringLiteral(" null ") : QStringLiteral(" "))
            + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2).toHex());
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        return kind + (b.isNull() ? QStringLiteral(" null ") : QStringLiteral(" ")) + QString::fromLatin1(b.toHex());
    }
    case QMetaType::Double: return kind + QLatin1Char(' ') + QString::number(v.toDouble(), 'g', 17);
    default: return kind + QLatin1Char(' ') + v.toString();
    }
}

// Each row of a recordset, its columns first.
QStringList describeRecordset(Recordset& rs)
{
    QStringList lines;
    QStringList columns;
    for (int i = 0; i < rs.FieldCount(); ++i)
        columns << rs.Fields(i).Name();
    lines << columns.join(QLatin1Char('|'));
    if (rs.RecordCount() == 0)
        return lines;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i)
            cells << describeCell(rs.Fields(i).Value());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Adds a row by field names, as the extraction does; what Update said.
QString addWorkRow(Recordset& rs, const std::array<QVariant, 6>& cells)
{
    static const char* const names[] = {"ReportName", "ObjectName", "PropertyType", "PropertyName", "PropertyValue",
                                        "PropertyBinary"};
    rs.AddNew();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].isValid())
            rs.Fields(QString::fromLatin1(names[i])).setValue(cells[i]);
    try {
        rs.Update();
        return QStringLiteral("added");
    } catch (const vb::Error& e) {
        return QStringLiteral("refused %1: %2").arg(e.number()).arg(e.description());
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int rowsInFile(const QString& path)
{
    sqlite3* raw = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            raw, "SELECT count(*) FROM tblSysReportDef",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = atoi(values[0]);
                return 0;
            },
            &rows, nullptr);
    sqlite3_close(raw);
    return rows;
}

bool execRaw(const QString& path, const char* sql)
{
    sqlite3* raw = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &raw) == SQLITE_OK
        && sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

// Two copies of one work database, the one opened as a run's own, the
// other as any work database.
struct TwoWorkDatabases {
    explicit TwoWorkDatabases(const char* change = nullptr)
    {
        made = createWorkTemplate(keptPath) && createWorkTemplate(filePath);
        if (change)
            made = made && execRaw(keptPath, change) && execRaw(filePath, change);
        before = fileBytes(keptPath);
        kept = engine.CreateWorkspace("#W#", "Admin", "")->OpenScratchDatabase(keptPath);
        file = engine.CreateWorkspace("#W#", "Admin", "")->OpenDatabase(filePath);
    }
    QTemporaryDir dir;
    QString keptPath = dir.filePath("kept.wrk");
    QString filePath = dir.filePath("file.wrk");
    bool made = false;
    QByteArray before;
    DBEngine engine;
    std::shared_ptr<Database> kept, file;
};

void expectSameLines(const QStringList& kept, const QStringList& file)
{
    for (qsizetype i = 0; i < std::max(kept.size(), file.size()); ++i)
        EXPECT_EQ(kept.value(i).toStdString(), file.value(i).toStdString()) << "line " << i;
}

} // namespace

// Values of every kind in every column, report names that differ in the
// case of ASCII and of other letters or after a NUL, reads between the
// adds, the pivots of each type and name, a deletion and a sort: the run's
// own database answers each read as the file's table does, and its file
// is left as it was.
TEST(DaoScratch, ARunsOwnDatabaseAnswersAsItsFileWouldAndLeavesTheFileAsItWas)
{
    const QVariant null = vb::Null();
    const QVariant none;
    const std::array<QVariant, 6> adds[] = {
        {QString(""), "o8", 4, "Width", "10", none}, // an empty name first
        {"R", "obj", QVariant::fromValue(qint16(4)), "Width", "10", none},
        {"r", "OBJ", 4, "WIDTH", "20", none},
        {"R", "b", QVariant::fromValue(qint16(4)), "Caption", QString(), none},
        {"R", "b", QVariant::fromValue(qint16(4)), "Tag", QString(""), none},
        {"R", "c", QVariant::fromValue(qint16(4)), "Caption", QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"),
         QByteArray("\x00\x01", 2)},
        {"R", "c", QVariant::fromValue(qint16(4)), "Lone", QString(QChar(0xD800)), QByteArray()},
        {"R", "d", "4", "Left", 2.5, none},
        {"R", "d", " 7 ", "Left", 12, none},
        {"R", "e", "x", "Top", true, none},
        {"R", "e", 4.0, "Top", qint64(5000000000), 3},
        {"R", "e", 4.5, "Top", 1.0f, 2.5},
        {"R", "f", true, "Top", QDate(2024, 1, 2), qint64(5000000000)},
        {"R", "g", qint64(5000000000), "Height", uint(7), QString("text in the blob column")},
        {"R", "g", QByteArray("4"), "Height", qulonglong(8), none},
        {"R", "h", null, "Height", null, null},
        {"R", QString::fromUtf8("a\0b", 3), 4, QString::fromUtf8("N\0x", 3), "nul", none},
        {QString::fromUtf8("\xC3\x84"), "o1", 4, "Width", "1", none},
        {QString::fromUtf8("\xC3\xA4"), "o2", 4, "Width", "2", none},
        {QString::fromUtf8("R\0x", 3), "o3", 4, "Width", "3", none},
        {QString::fromUtf8("R\0y", 3), "o4", 4, "Width", "4", none},
        {12, "o5", 1, "Width", "5", none},
        {QByteArray("R"), "o6", 4, "Width", "6", none},
        {null, "o7", 4, "Width", "7", none},
        {"R", null, 4, "Width", "8", none},
        {QString(), "o9", 4, "Width", "11", none},
        {"R", 5, 4, 6, "9", none},
        {"S", "s1", 2, "Index", "0", none},
        {"R", "zz", QVariant::fromValue(qint16(4)), "ZORDER", "2", none},
    };
    const QString names[] = {"R", "r", QString::fromUtf8("\xC3\xA4"), QString::fromUtf8("\xC3\x84"), QString::fromUtf8("R\0z", 3),
                             QString::fromUtf8("R\0x", 3), "12", "", "S", QString(QChar(0xD800))};

    const auto scenario = [&](Database& db) {
        QStringList log;
        const auto reads = [&] {
            auto all = db.OpenRecordset(kWorkTable);
            log << describeRecordset(*all);
            for (int type = 0; type <= 5; ++type)
                for (const QString& name : names) {
                    log << QStringLiteral("pivot %1 %2").arg(type).arg(describeCell(name));
                    log << describeRecordset(*db.OpenCrosstab(type, name));
                }
            auto pivot = db.OpenCrosstab(4, "R");
            pivot->Sort = "ObjectName DESC";
            log << describeRecordset(*pivot->OpenRecordset());
        };
        auto rs = db.OpenRecordset(kWorkTable);
        for (std::size_t i = 0; i < std::size(adds); ++i) {
            log << addWorkRow(*rs, adds[i]);
            if (i == std::size(adds) / 2) {
                log << QString::number(rs->RecordCount()); // a read between the adds
                reads();
            }
        }
        log << describeRecordset(*rs); // the recordset read once, with the rows added since
        reads();
        db.DeleteReportRows(QString::fromUtf8("\xC3\xA4"));
        db.DeleteReportRows(QString::fromUtf8("r\0q", 3));
        db.DeleteReportRows("12");
        reads();
        db.DeleteReportRows("r");
        reads();
        rs->Close();
        return log;
    };

    TwoWorkDatabases dbs;
    ASSERT_TRUE(dbs.made);
    const QStringList kept = scenario(*dbs.kept);
    const QStringList file = scenario(*dbs.file);
    ASSERT_GT(file.size(), 100);
    expectSameLines(kept, file);
    dbs.kept->Close();
    dbs.file->Close();
    EXPECT_TRUE(fileBytes(dbs.keptPath) == dbs.before);
    EXPECT_GT(rowsInFile(dbs.filePath), 0); // the file's table keeps its rows
}

// A work table that could refuse a row, or whose indexes are not the
// template's, is stored in the file row by row in the run's own database
// too: the refusal is told by the Update of the refused row with the
// file's message, what it takes with it is gone, what it leaves is there,
// and the file holds the rows after the run as it would.
TEST(DaoScratch, ATableMadeOtherwiseIsStoredRowByRowAndRefusesAtTheRow)
{
    const struct {
        const char* what;
        const char* change;
        bool refuses;
    } cases[] = {
        {"a trigger that takes the run with it",
         "CREATE TRIGGER refuse BEFORE INSERT ON tblSysReportDef WHEN NEW.PropertyName = 'Refused' "
         "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;",
         true},
        {"a trigger that refuses the row alone",
         "CREATE TRIGGER refuse BEFORE INSERT ON tblSysReportDef WHEN NEW.PropertyName = 'Refused' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
         true},
        {"a unique index", "CREATE UNIQUE INDEX ixObject ON tblSysReportDef (ObjectName);", true},
        {"a check",
         "DROP TABLE tblSysReportDef; CREATE TABLE tblSysReportDef (ReportName TEXT, ObjectName TEXT, "
         "PropertyType INTEGER CHECK (PropertyType BETWEEN 1 AND 4), PropertyName TEXT, PropertyValue TEXT, "
         "PropertyBinary BLOB);",
         true},
        {"a column that must be filled",
         "DROP TABLE tblSysReportDef; CREATE TABLE tblSysReportDef (ReportName TEXT NOT NULL, ObjectName TEXT, "
         "PropertyType INTEGER, PropertyName TEXT, PropertyValue TEXT, PropertyBinary BLOB);",
         true},
        {"another index", "CREATE INDEX ixObject ON tblSysReportDef (ObjectName);", false},
        {"no index", "DROP INDEX ixReportType;", false},
    };
    const std::array<QVariant, 6> rows[] = {
        {"R", "a", 4, "Width", "1", QVariant()},
        {"R", "b", 4, "Width", "2", QVariant()},
        {QVariant(), "a", 9, "Refused", "3", QVariant()},
        {"R", "c", 4, "Width", "4", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoWorkDatabases dbs(c.change);
        ASSERT_TRUE(dbs.made);
        const auto scenario = [&](Database& db, const QString& path) {
            QStringList log;
            auto rs = db.OpenRecordset(kWorkTable);
            for (const auto& row : rows)
                log << addWorkRow(*rs, row);
            log << describeRecordset(*rs);
            log << describeRecordset(*db.OpenCrosstab(4, "R"));
            rs->Close();
            db.Close();
            log << QStringLiteral("rows in the file: %1").arg(rowsInFile(path));
            return log;
        };
        const QStringList kept = scenario(*dbs.kept, dbs.keptPath);
        const QStringList file = scenario(*dbs.file, dbs.filePath);
        expectSameLines(kept, file);
        ASSERT_GE(kept.size(), 3);
        EXPECT_EQ(kept[2].startsWith("refused 3146: ODBC--call failed: "), c.refuses) << kept[2].toStdString();
        EXPECT_EQ(kept.last().endsWith(": 0"), false) << kept.last().toStdString();
    }
}

// The subreports converted on the way share their parent's work database:
// each report's rows are deleted, added and pivoted among those of the
// reports before it. A report's deletion and pivots once went over every
// row kept, so that a report with many subreports cost their square.
TEST(DaoScratch, ReportsOneAfterAnotherInOneDatabaseCostEachTheSame)
{
    constexpr int rowsPerReport = 50;
    const double ratio = testsupport::fourfoldCostRatio(100, [&](int reports) {
        QTemporaryDir dir;
        const QString path = dir.filePath("work.wrk");
        ASSERT_TRUE(createWorkTemplate(path));
        DBEngine engine;
        auto db = engine.CreateWorkspace("#W#", "Admin", "")->OpenScratchDatabase(path);
        for (int r = 0; r < reports; ++r) {
            const QString name = QStringLiteral("Sub%1").arg(r);
            db->DeleteReportRows(name);
            auto rs = db->OpenRecordset(kWorkTable);
            for (int i = 0; i < rowsPerReport; ++i)
                addWorkRow(*rs, {name, QStringLiteral("c%1").arg(i % 10), 4, QStringLiteral("P%1").arg(i / 10), "1",
                                 QVariant()});
            rs->Close();
            for (int type = 1; type <= 4; ++type)
                ASSERT_EQ(db->OpenCrosstab(type, name)->RecordCount(), type == 4 ? 10 : 0);
        }
    });
    EXPECT_LT(ratio, 8.0) << "four times the reports cost " << ratio << " times the time";
}
