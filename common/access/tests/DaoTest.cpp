// DAO over SQLite: the pivot, the sort, FindFirst, positions, names that
// hold quotes, and the Documents of the kinds of source.

#include "common/access/AccessErrors.h"
#include "common/access/AccessProgram.h"
#include "common/access/Dao.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>

#include "common/vb/tests/VbTestUtil.h"

using namespace dao;
using vbtest::errorOf;

namespace {

class DaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createWorkTemplate(path()));
        db = engine.CreateWorkspace("#W#", "Admin", "secret")->OpenDatabase(path());
    }
    QString path() const { return dir.filePath("work.wrk"); }

    void add(const QString& report, const QString& object, int type, const QString& name, const QVariant& value)
    {
        auto rs = db->OpenRecordset(kWorkTable, dbOpenDynaset);
        rs->AddNew();
        rs->Fields("ReportName").setValue(report);
        rs->Fields("ObjectName").setValue(object);
        rs->Fields("PropertyType").setValue(type);
        rs->Fields("PropertyName").setValue(name);
        rs->Fields("PropertyValue").setValue(value);
        rs->Update();
        rs->Close();
    }

    int rowsOf(const QString& report)
    {
        auto rs = db->OpenRecordset(kWorkTable);
        int n = 0;
        for (; !rs->Eof(); rs->MoveNext())
            n += rs->Fields("reportname").Value().toString() == report;
        return n;
    }

    QTemporaryDir dir;
    DBEngine engine;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(DaoTest, CrosstabPivotsByObjectAndProperty)
{
    add("R", "zeta", 4, "Width", "10");
    add("R", "Alpha", 4, "caption", "A");
    add("R", "ALPHA", 4, "Width", "20");
    add("R", "alpha", 4, "Width", "99"); // a later row of the same cell
    add("R", "Zeta", 4, "Caption", "Z");
    add("R", "beta", 4, "Left", "5");
    add("R", "beta", 3, "Ignored", "x"); // another type
    add("S", "beta", 4, "Other", "x");   // another report

    auto rs = db->OpenCrosstab(4, "r");
    ASSERT_EQ(rs->FieldCount(), 4);
    QStringList columns;
    for (int i = 0; i < rs->FieldCount(); ++i)
        columns << rs->Fields(i).Name();
    EXPECT_EQ(columns, QStringList({"ObjectName", "caption", "Left", "Width"}));
    const QVariant null = vb::Null();
    const QVariantList expected[] = {{"Alpha", "A", null, "20"}, {"beta", null, "5", null}, {"zeta", "Z", null, "10"}};
    ASSERT_EQ(rs->RecordCount(), 3);
    rs->MoveFirst();
    for (const QVariantList& row : expected) {
        ASSERT_FALSE(rs->Eof());
        for (int i = 0; i < row.size(); ++i)
            EXPECT_EQ(vb::DisplayText(rs->Fields(i).Value()), vb::DisplayText(row[i])) << i;
        EXPECT_EQ(vb::isNull(rs->Fields(2).Value()), vb::isNull(row[2]));
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(errorOf([&] { rs->Fields("Top"); }), msaccess::errItemNotFound);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("CAPTION").Value().toString(), "A");
}

TEST_F(DaoTest, SortBySectionTextThenZorderAsInteger)
{
    const struct {
        const char* object;
        QVariant section;
        const char* zorder;
    } rows[] = {{"a", "2", "1"}, {"b", "10", "3"}, {"c", QVariant(), "2"}, {"d", "2", "10"}, {"e", "2", "9"}};
    for (const auto& r : rows) {
        add("R", r.object, 4, "ZORDER", r.zorder);
        if (r.section.isValid())
            add("R", r.object, 4, "Section", r.section);
    }
    auto rs = db->OpenCrosstab(4, "R");
    rs->Sort = "Section, CInt(ZORDER)";
    auto sorted = rs->OpenRecordset();
    QStringList order;
    for (sorted->MoveFirst(); !sorted->Eof(); sorted->MoveNext())
        order << sorted->Fields("ObjectName").Value().toString();
    EXPECT_EQ(order, QStringList({"c", "b", "a", "e", "d"}));
}

// Order numbers past a 16-bit integer sort as numbers through CLng, at and
// around the limits of both widths; through CInt, and through CLng past
// 32 bits, such a number fails the sort as the database engine tells it.
TEST_F(DaoTest, SortByZorderAsLongPastTheIntegersRange)
{
    const char* const zorders[] = {"2147483647", "32768", "32767", "1", "40000", "32766", "100000", "-32769"};
    for (const char* z : zorders)
        add("R", QStringLiteral("c%1").arg(QLatin1String(z)), 4, "ZORDER", z);
    auto rs = db->OpenCrosstab(4, "R");
    rs->Sort = "CLng(ZORDER)";
    auto sorted = rs->OpenRecordset();
    QStringList order;
    for (sorted->MoveFirst(); !sorted->Eof(); sorted->MoveNext())
        order << sorted->Fields("ZORDER").Value().toString();
    EXPECT_EQ(order, QStringList({"-32769", "1", "32766", "32767", "32768", "40000", "100000", "2147483647"}));

    rs->Sort = "CInt(ZORDER)";
    EXPECT_EQ(errorOf([&] { rs->OpenRecordset(); }), msaccess::errSyntax);
    add("R", "cWeit", 4, "ZORDER", "2147483648");
    auto wide = db->OpenCrosstab(4, "R");
    wide->Sort = "CLng(ZORDER)";
    EXPECT_EQ(errorOf([&] { wide->OpenRecordset(); }), msaccess::errSyntax);
}

TEST_F(DaoTest, FindFirstAndPositions)
{
    for (int i : {0, 1, 3})
        add("R", QStringLiteral("S%1").arg(i), 2, "Index", QString::number(i));
    auto rs = db->OpenCrosstab(2, "R");
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    rs->FindFirst("Index='3'");
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_EQ(rs->Fields("ObjectName").Value().toString(), "S3");
    rs->FindFirst("Index='2'");
    EXPECT_TRUE(rs->NoMatch());
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs->Fields("Index").Value(); }), msaccess::errNoCurrentRecord);
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs->FindFirst("Index LIKE 3"); }), msaccess::errSyntax);

    auto empty = db->OpenCrosstab(3, "R");
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->AbsolutePosition(), -1);
    EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_F(DaoTest, NamesWithQuotesDeleteOnlyTheirOwnRows)
{
    const QString names[] = {"O'Brien", "x'); DROP TABLE tblSysReportDef; --", "Other"};
    for (const QString& n : names) {
        add(n, n, 1, "Width", "1");
        add(n, n, 1, "Tag", "t");
    }
    db->DeleteReportRows(names[0]);
    EXPECT_EQ(rowsOf(names[0]), 0);
    EXPECT_EQ(rowsOf(names[1]), 2);
    auto rs = db->OpenCrosstab(1, names[1]);
    EXPECT_EQ(rs->RecordCount(), 1);
    db->DeleteReportRows(names[1]);
    EXPECT_EQ(rowsOf(names[1]), 0);
    EXPECT_EQ(rowsOf("Other"), 2); // and the table is still there
}

TEST_F(DaoTest, AddNewUpdateAndClose)
{
    auto rs = db->OpenRecordset(kWorkTable);
    EXPECT_EQ(errorOf([&] { rs->Fields("ReportName").setValue("x"); }), msaccess::errUpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs->Fields("NoColumn"); }), msaccess::errItemNotFound);
    rs->AddNew();
    rs->Fields("PropertyBinary").setValue(QByteArray("\x00\x01\x02", 3));
    rs->Fields("ReportName").setValue("B");
    rs->Update();
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("PropertyBinary").Value().toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(vb::isNull(rs->Fields("PropertyValue").Value()));
    rs->Close();
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), msaccess::errObjectInvalid);
    db->Close();
    EXPECT_EQ(errorOf([&] { db->OpenRecordset(kWorkTable); }), msaccess::errObjectInvalid);
}

TEST_F(DaoTest, AnAddThatFailsWithItsWholeRunSaysSoAndTheReadsThatFollowHoldNoneOfIt)
{
    // The rows of a run are stored in one transaction; a failure that takes
    // the transaction with it (here a trigger's refusal of one row) once
    // left the store believing the run open: the next read failed on its
    // commit and the close ended the program.
    db->Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON tblSysReportDef WHEN NEW.PropertyName = 'Refused' "
                           "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    db = engine.CreateWorkspace("#W#", "Admin", "secret")->OpenDatabase(path());

    auto rs = db->OpenRecordset(kWorkTable);
    auto addRow = [&](const char* name) {
        rs->AddNew();
        rs->Fields("ReportName").setValue("R");
        rs->Fields("PropertyName").setValue(name);
        rs->Update();
    };
    addRow("A");
    addRow("B");
    QString told;
    try {
        addRow("Refused");
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3146);
        told = e.description();
    }
    EXPECT_TRUE(told.contains("refused") && told.contains("not stored")) << told.toStdString();
    addRow("C");
    EXPECT_EQ(rowsOf("R"), 1); // C alone: A and B went with the failure
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->Close();
    EXPECT_EQ(errorOf([&] { db->Close(); }), 0);
}

TEST_F(DaoTest, TextsOfEveryLengthAndScriptRoundTrip)
{
    // Each text is bound through a buffer kept from row to row: a short
    // text after a long one, and texts beyond ASCII.
    const QString texts[] = {QString(300, QLatin1Char('x')), "a", QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"),
                             QString::fromUtf8("\xF0\x9F\x98\x80 ok"), "", "b"};
    for (int i = 0; i < int(std::size(texts)); ++i)
        add("R", QStringLiteral("o%1").arg(i), 4, texts[i].isEmpty() ? QStringLiteral("E") : texts[i].left(20),
            texts[i]);
    auto rs = db->OpenRecordset(kWorkTable);
    rs->MoveFirst();
    for (const QString& text : texts) {
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Fields("PropertyValue").Value().toString(), text);
        EXPECT_EQ(rs->Fields("PropertyName").Value().toString(), text.isEmpty() ? QStringLiteral("E") : text.left(20));
        rs->MoveNext();
    }
}

TEST_F(DaoTest, CrosstabNamesOfOtherTypesAndSpellings)
{
    add("R", "obj", 4, "Width", "1");
    add("R", "OBJ", 4, "WIDTH", "2"); // other spellings: the same cell
    add("R", "obj", 4, "width", "3");
    auto rs = db->OpenRecordset(kWorkTable);
    rs->AddNew(); // no object name
    rs->Fields("ReportName").setValue("R");
    rs->Fields("PropertyType").setValue(4);
    rs->Fields("PropertyName").setValue("Width");
    rs->Fields("PropertyValue").setValue("4");
    rs->Update();
    rs->Close();
    auto x = db->OpenCrosstab(4, "R");
    ASSERT_EQ(x->FieldCount(), 2);
    EXPECT_EQ(x->Fields(1).Name(), "Width");
    ASSERT_EQ(x->RecordCount(), 2);
    x->MoveFirst();
    EXPECT_EQ(x->Fields(0).Value().toString(), "");
    EXPECT_EQ(x->Fields(1).Value().toString(), "4");
    x->MoveNext();
    EXPECT_EQ(x->Fields(0).Value().toString(), "obj");
    EXPECT_EQ(x->Fields(1).Value().toString(), "1");
}

// A long run of added rows is stored without the table's index kept up row
// by row; the index is made again before the rows are read, so every read
// finds them as before and the file keeps its index. A unique index stays
// and refuses a repeated row when it is added; a run that fails part-way
// leaves the index as it was.
TEST_F(DaoTest, LongRunsOfRowsKeepTheIndexesAndWhatTheyRefuse)
{
    const auto schema = [&] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QStringList indexes;
        sqlite3_exec(
            raw, "SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name",
            [](void* out, int, char** values, char**) {
                static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0]));
                return 0;
            },
            &indexes, nullptr);
        sqlite3_close(raw);
        return indexes;
    };
    const QStringList template_ = schema();
    ASSERT_EQ(template_.size(), 1);
    const struct {
        const char* what;
        int rows;
    } runs[] = {{"a short run", 100}, {"a long run", 20000}, {"a long run after it", 30000}};
    int total = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        auto rs = db->OpenRecordset(kWorkTable);
        for (int i = 0; i < run.rows; ++i) {
            rs->AddNew();
            rs->Fields("ReportName").setValue(i % 3 == 0 ? QStringLiteral("r") : QStringLiteral("Other"));
            rs->Fields("ObjectName").setValue(QStringLiteral("o%1").arg(total + i));
            rs->Fields("PropertyType").setValue(4);
            rs->Fields("PropertyName").setValue(QStringLiteral("Width"));
            rs->Fields("PropertyValue").setValue(QString::number(i));
            rs->Update();
        }
        total += run.rows;
        // Read: the rows are all there, and the pivot finds its report's.
        EXPECT_EQ(rs->RecordCount(), total);
        auto pivot = db->OpenCrosstab(4, "R");
        int expected = 0;
        for (const auto& r : runs) {
            expected += (r.rows + 2) / 3;
            if (&r == &run)
                break;
        }
        EXPECT_EQ(pivot->RecordCount(), expected);
        rs->Close();
        EXPECT_EQ(schema(), template_);
    }

    // A unique index refuses a repeated row when it is added, long run or not.
    db->Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM tblSysReportDef; CREATE UNIQUE INDEX ixObject ON tblSysReportDef (ObjectName);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    db = engine.CreateWorkspace("#W#", "Admin", "secret")->OpenDatabase(path());
    const QStringList withUnique = schema();
    auto rs = db->OpenRecordset(kWorkTable);
    const auto addRow = [&](const QString& object) {
        rs->AddNew();
        rs->Fields("ReportName").setValue("R");
        rs->Fields("ObjectName").setValue(object);
        rs->Fields("PropertyType").setValue(4);
        rs->Update();
    };
    for (int i = 0; i < 10000; ++i)
        addRow(QStringLiteral("u%1").arg(i));
    int refused = 0;
    try {
        addRow(QStringLiteral("u5"));
    } catch (const vb::Error& e) {
        refused = e.number();
    }
    EXPECT_EQ(refused, 3146);
    EXPECT_EQ(rs->RecordCount(), 10000);
    EXPECT_EQ(schema(), withUnique);
    rs->Close();

    // A long run that fails part-way takes its rows with it, not the index.
    db->Close();
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON tblSysReportDef WHEN NEW.ObjectName = 'v15000' "
                           "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    db = engine.CreateWorkspace("#W#", "Admin", "secret")->OpenDatabase(path());
    rs = db->OpenRecordset(kWorkTable);
    refused = 0;
    try {
        for (int i = 0; i < 20000; ++i)
            addRow(QStringLiteral("v%1").arg(i));
    } catch (const vb::Error& e) {
        refused = e.number();
    }
    EXPECT_EQ(refused, 3146);
    EXPECT_EQ(rs->RecordCount(), 10000); // the rows before the run
    EXPECT_EQ(schema(), withUnique);
    rs->Close();
    EXPECT_EQ(errorOf([&] { db->Close(); }), 0);
}

TEST(DaoSources, DocumentsOfEachKindOfSource)
{
    QTemporaryDir empty;
    QTemporaryDir special;
    ASSERT_EQ(::mkfifo(QFile::encodeName(special.filePath("pipe.mdb")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", special.filePath("zero.mdb")));
    const struct {
        const char* name;
        QString path;
        int error;
        QStringList documents;
    } cases[] = {
        {"export tree", ACCESS_FIXTURES "/Sales.accdb.src", 0,
         {"A/B", "A:B", "Loop1", "Loop2", "NurBreit", "O'Brien", "Preise", "Umsatz", "X"}},
        {"folder of exports", ACCESS_FIXTURES "/Sales.accdb.src/reports", 0,
         {"A/B", "A:B", "Loop1", "Loop2", "NurBreit", "O'Brien", "Preise", "Umsatz", "X"}},
        {"single file", ACCESS_FIXTURES "/single/Einzeln.txt", 0, {"Einzeln"}},
        // ".report" and ".txt" files are exports by their content; a note is
        // none; names that differ only in case are one report's
        {"kept by version-control tools", ACCESS_FIXTURES "/unattended", 0, {"Kaputt", "rptChart", "rptStatement"}},
        {"empty folder", empty.path(), 0, {}},
        {"no source", ACCESS_FIXTURES "/single/NoExport.dat", msaccess::errUnrecognizedFormat, {}},
        {"missing", ACCESS_FIXTURES "/nothing-here", msaccess::errFileNotFound, {}},
        // A source that is no file is refused before it is opened: a pipe
        // would wait for a writer for ever, a device never ends.
        {"a named pipe", special.filePath("pipe.mdb"), msaccess::errUnrecognizedFormat, {}},
        {"a device", special.filePath("zero.mdb"), msaccess::errUnrecognizedFormat, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DBEngine engine;
        auto ws = engine.CreateWorkspace("w", "Admin", "Geheim123");
        try {
            auto db = ws->OpenDatabase(c.path);
            ASSERT_EQ(c.error, 0);
            const Container reports = db->Containers("Reports");
            QStringList names;
            for (int i = 0; i < reports.Documents.Count(); ++i)
                names << reports.Documents(i).Name;
            EXPECT_EQ(names, c.documents);
            EXPECT_EQ(engine.Errors().Count(), 0);
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_TRUE(e.description().contains(c.path));
            ASSERT_EQ(engine.Errors().Count(), 1);
            EXPECT_FALSE(engine.Errors()(0).Description.contains("Geheim123"));
        }
    }
}

// A source is only read: an SQLite database given as one (kept with a
// write-ahead log) was opened for writing and its journal mode set, which
// rewrote its header. Each way the converter opens its source leaves the
// file and its folder as they were.
TEST(DaoSources, ASourceThatIsAnSQLiteDatabaseIsNotWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quelle.mdb");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QStringList folderBefore = QDir(dir.path()).entryList(QDir::Files);
    const struct {
        const char* way;
        std::function<void()> open;
    } ways[] = {
        {"opened as a source", [&] {
             DBEngine engine;
             auto source = engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(path, false, true);
             EXPECT_TRUE(source);
         }},
        {"opened by the Access program", [&] {
             FILE* in = std::fopen("/dev/null", "r");
             FILE* out = std::tmpfile();
             FILE* err = std::tmpfile();
             ASSERT_TRUE(in && out && err);
             EXPECT_EQ(msaccess::RunAccessProgram({path, "/EMBEDDING"}, in, out, err), 0);
             std::fclose(in);
             std::fclose(out);
             std::fclose(err);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.open();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == before);
        file.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), folderBefore);
    }
}

// A source another program holds open with rows still in its write-ahead
// log is read with those rows (an immutable open would read the database
// file alone and miss them); nothing is left beside it but what was there.
TEST(DaoSources, ASourceWithRowsInItsWriteAheadLogIsReadWithThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quelle.mdb");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(a);"
                                   "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFileInfo::exists(path + "-wal"));
    {
        DBEngine engine;
        auto source = engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(path, false, true);
        ASSERT_TRUE(source);
        auto rows = source->OpenRecordset("t");
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->RecordCount(), 2);
    }
    sqlite3_close(writer);
}
