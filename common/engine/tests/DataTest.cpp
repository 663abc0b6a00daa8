// The data side: the sample database's record sources, fields and types,
// injected names, and databases that cannot be used. A statement's columns
// come without running it; reading its records can be stopped.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportData.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportRendererData.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
}

class Data : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A private copy, so that a fault could never damage the shipped file.
        database = dir.filePath("sample.sqlite");
        ASSERT_TRUE(QFile::copy(examplesDir() + "/sample.sqlite", database));
        hashBefore = fileHash(database);
        errors.watch(report.report);
    }
    void TearDown() override { EXPECT_EQ(fileHash(database), hashBefore) << "the database must never be written"; }

    void use(const QString& recordSource)
    {
        report->SetProperty("Connection", database);
        report->SetProperty("RecordSource", recordSource);
    }

    QTemporaryDir dir;
    QString database;
    QByteArray hashBefore;
    ScopedReport report{ReportEngine::instance()->OpenReport()};
    ErrorRecorder errors;
};

TEST_F(Data, FieldsAndTypesOfATable)
{
    use("orders");
    EXPECT_EQ(report->GetProperty("Fields").toString(), "id|customer_id|ordered|item|quantity|amount|paid");
    EXPECT_EQ(report->GetProperty("FieldDescriptions").toString(), "INTEGER|INTEGER|DATE|VARCHAR(60)|INTEGER|NUMERIC(10, 2)|BOOLEAN");
    ReportData* data = report->Data();
    ASSERT_NE(data, nullptr);
    const struct {
        const char* field;
        int type;
    } expected[] = {{"id", vb::vbLong}, {"ordered", vb::vbDate}, {"item", vb::vbString}, {"AMOUNT", vb::vbDouble},
                    {"paid", vb::vbBoolean}, {"nonexistent", vb::vbEmpty}};
    for (const auto& e : expected)
        EXPECT_EQ(data->FieldType(e.field), e.type) << e.field;
    EXPECT_TRUE(errors.errors().empty());
}

TEST_F(Data, RecordSourcesAreTheTablesAndViews)
{
    use("");
    EXPECT_EQ(report->GetProperty("RecordSources").toStringList(), (QStringList{"customer_orders", "customers", "orders"}));
    EXPECT_EQ(report->GetProperty("Fields").toString(), "");
}

TEST_F(Data, ViewsAndSelectStatements)
{
    use("Customer_Orders"); // names compare without case, as SQLite's do
    EXPECT_EQ(report->GetProperty("Fields").toString(), "customer|city|ordered|item|quantity|amount|paid");
    report->SetProperty("RecordSource", "SELECT name, credit FROM customers WHERE credit > 1000");
    EXPECT_EQ(report->GetProperty("Fields").toString(), "name|credit");
    EXPECT_EQ(report->Data()->FieldType("credit"), vb::vbDouble);
    EXPECT_TRUE(errors.errors().empty());
}

TEST_F(Data, InjectedNamesAreOnlyNames)
{
    const char* attacks[] = {
        R"(x"; DROP TABLE t; --)",
        R"(orders"; DROP TABLE customers; --)",
        "orders; DELETE FROM orders",
        "DELETE FROM orders",
    };
    for (const char* attack : attacks) {
        SCOPED_TRACE(attack);
        errors.clear();
        use(QString::fromUtf8(attack));
        EXPECT_EQ(report->GetProperty("Fields").toString(), "");
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errRecordSourceFailed);
        EXPECT_EQ(report->Data()->FieldType("id"), vb::vbEmpty);
    }
    // The database still answers with all its tables.
    EXPECT_EQ(report->GetProperty("RecordSources").toStringList().size(), 3);
}

TEST_F(Data, SelectCannotWriteThroughTheReadOnlyConnection)
{
    use("WITH x AS (SELECT 1) DELETE FROM orders");
    EXPECT_EQ(report->GetProperty("Fields").toString(), "");
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors().front().first, errRecordSourceFailed);
}

TEST_F(Data, UnusableDatabasesLeaveTheReportUsable)
{
    const QString notSqlite = dir.filePath("plain.txt");
    ASSERT_TRUE(testsupport::writeFile(notSqlite, QByteArray(4096, 'x')));
    for (const QString& path : {dir.filePath("missing.sqlite"), notSqlite}) {
        SCOPED_TRACE(path.toStdString());
        errors.clear();
        report->SetProperty("Connection", path);
        report->SetProperty("RecordSource", "orders");
        EXPECT_EQ(report->Data(), nullptr);
        EXPECT_EQ(report->GetProperty("Fields").toString(), "");
        // Reported once, not on every further read.
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_EQ(errors.errors().front().first, errConnectionFailed);
        bool connected = true;
        report->Connect(false, connected);
        EXPECT_FALSE(connected);
        EXPECT_TRUE(report->SetProperty("Caption", "still usable"));
        EXPECT_NE(report->AddControl(SectionDetail, ControlTypeLabel), nullptr);
    }
}

TEST_F(Data, ConnectWithTheDialogStoresTheChoice)
{
    int asked = 0;
    Report::setConnectDialogProvider([&](Report&) -> std::optional<ConnectionChoice> {
        ++asked;
        return ConnectionChoice{database, "customers"};
    });
    bool connected = false;
    report->Connect(true, connected);
    EXPECT_TRUE(connected);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(report->GetProperty("Connection").toString(), database);
    EXPECT_EQ(report->GetProperty("RecordSource").toString(), "customers");
    EXPECT_EQ(report->GetProperty("ConnDesc").toString(), "SQLite: sample.sqlite");
    EXPECT_TRUE(report->Changed());

    Report::setConnectDialogProvider([](Report&) { return std::nullopt; }); // cancelled
    report->Connect(true, connected);
    EXPECT_FALSE(connected);
    EXPECT_EQ(report->GetProperty("RecordSource").toString(), "customers");
}

TEST(SampleReport, ConnectsThroughItsRelativePath)
{
    ScopedReport sample(ReportEngine::instance()->OpenReport(examplesDir() + "/sample.tlp"));
    ASSERT_TRUE(sample);
    bool connected = false;
    sample->Connect(false, connected);
    EXPECT_TRUE(connected);
    EXPECT_EQ(sample->GetProperty("Fields").toString(), "customer|city|ordered|item|quantity|amount|paid");
    EXPECT_EQ(sample->GroupLevelCount(), 1);
    QSet<int> kinds;
    for (ReportControl* c : *sample->Controls())
        kinds.insert(c->controlType());
    for (int type : DesignerControlTypes)
        EXPECT_TRUE(kinds.contains(type)) << type;
    EXPECT_EQ(sample->ResolvePath(sample->Controls()->Item("Kunden")->GetProperty("SourceObject").toString()),
              examplesDir() + "/sample_customers.tlp");
}

TEST_F(Data, AStatementGivesItsColumnsWithoutRunning)
{
    const testsupport::Deadline deadline(30, "the columns of a record source");
    const struct {
        const char* source;
        const char* fields;       // "" when refused
        const char* descriptions;
        const char* typedField;
        int type;
    } cases[] = {
        {EndlessStatement, "total|highest", "|", "total", vb::vbVariant},
        // Columns of a table keep their declared types, as those of a view do.
        {"SELECT name, credit AS limit_, since FROM customers", "name|limit_|since", "TEXT|REAL|DATE", "since", vb::vbDate},
        {"SELECT 1 AS a; SELECT 2 AS b", "", "", "a", vb::vbEmpty},
        // Comments after the statement's end are no second statement.
        {"SELECT name FROM customers; -- x", "name", "TEXT", "name", vb::vbString},
        {"SELECT name FROM customers /* x */ ; /* y */\n-- z\n", "name", "TEXT", "name", vb::vbString},
        {"SELECT 1 AS a; -- x\nSELECT 2 AS b", "", "", "a", vb::vbEmpty},
        {"SELECT 1 AS a; /* x */ DELETE FROM orders", "", "", "a", vb::vbEmpty},
        {"SELECT * FROM nonexistent", "", "", "id", vb::vbEmpty},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) DELETE FROM orders WHERE id IN n", "", "", "id", vb::vbEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        errors.clear();
        use(QString::fromUtf8(c.source));
        EXPECT_EQ(report->GetProperty("Fields").toString(), c.fields);
        EXPECT_EQ(report->GetProperty("FieldDescriptions").toString(), c.descriptions);
        EXPECT_EQ(report->Data()->FieldType(c.typedField), c.type);
        const bool refused = *c.fields == 0;
        ASSERT_EQ(errors.errors().size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(errors.errors().front().first, errRecordSourceFailed);
        }
    }
}

TEST_F(Data, AStatementWithACommentAfterItsEndReadsItsRecords)
{
    for (const char* source : {"SELECT name FROM customers ORDER BY name", "SELECT name FROM customers ORDER BY name; -- x"}) {
        SCOPED_TRACE(source);
        errors.clear();
        use(QString::fromUtf8(source));
        RecordSet records;
        QString error;
        ASSERT_TRUE(loadRecords(*report.report, records, error)) << error.toStdString();
        EXPECT_EQ(records.fields, QStringList{"name"});
        EXPECT_GT(records.rows.size(), 0u);
        EXPECT_TRUE(errors.errors().empty());
    }
}

// A value longer than the bound, made by the statement or stored, text or
// blob, ends the read at once with an error that says so; one at the bound
// and a statement that only measures a long blob read as before.
TEST_F(Data, AValueBeyondTheBoundEndsTheReadAtOnce)
{
    const QString big = dir.filePath("big.sqlite");
    {
        QSqlDatabase maker = QSqlDatabase::addDatabase("QSQLITE", "big-maker");
        maker.setDatabaseName(big);
        ASSERT_TRUE(maker.open());
        QSqlQuery q(maker);
        ASSERT_TRUE(q.exec("CREATE TABLE big (id INTEGER, b BLOB, t TEXT, r REAL)"));
        ASSERT_TRUE(q.exec("INSERT INTO big VALUES (1, zeroblob(17000000), 'a', 1.5), (2, x'00', printf('%.*c', 17000000, 'x'), 2.5)"));
        maker.close();
    }
    QSqlDatabase::removeDatabase("big-maker");
    report->SetProperty("Connection", big);

    const int bound = ReportData::MaxValueBytes;
    const struct {
        QString source;
        bool read;
    } cases[] = {
        {"SELECT randomblob(40000000) AS b", false},
        {"SELECT printf('%.*c', 9000000, 'x') || printf('%.*c', 9000000, 'y') AS t", false},
        {"SELECT upper(t) AS t FROM big WHERE id = 2", false},
        {QStringLiteral("SELECT randomblob(%1) AS b").arg(bound + 1), false},
        {"SELECT b FROM big WHERE id = 1", false},
        {"SELECT t FROM big WHERE id = 2", false},
        {"SELECT id FROM big ORDER BY t", false},
        {"big", false},
        {QStringLiteral("SELECT randomblob(%1) AS b").arg(bound), true},
        {"SELECT id, length(b) AS lb, r FROM big", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        errors.clear();
        report->SetProperty("RecordSource", c.source);
        ASSERT_TRUE(errors.errors().empty()) << errors.errors().front().second.toStdString();
        RecordSet records;
        QString error;
        const qint64 before = testsupport::threadCpuMilliseconds();
        EXPECT_EQ(loadRecords(*report.report, records, error), c.read) << error.toStdString();
        const qint64 cpu = testsupport::threadCpuMilliseconds() - before;
        std::cout << "[ info ] " << c.source.left(40).toStdString() << ": " << cpu << " ms CPU" << std::endl;
        EXPECT_LT(cpu, 1000);
        if (c.read) {
            EXPECT_GE(records.rows.size(), 1u);
        } else {
            EXPECT_TRUE(records.rows.empty());
            EXPECT_TRUE(error.contains(QStringLiteral("longer than %1 MB").arg(bound / (1024 * 1024)))) << error.toStdString();
        }
    }
}

// An endless record source ends with an error once its records fill the
// memory bound, whatever the records hold. The bound is counted in bytes the
// records hold, so a bound of a few megabytes shows it as the program's
// 256 MB would, without filling a busy machine's memory three times.
TEST_F(Data, AnEndlessRecordSourceEndsAtTheMemoryBound)
{
    constexpr qint64 Bound = 16 * 1024 * 1024;
    static_assert(Bound < MaxRecordBytes);
    const testsupport::Deadline deadline(120, "an endless record source");
    const QString endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
    const struct {
        const char* name;
        QString select;
    } cases[] = {
        {"a long text each", "SELECT i, printf('%.*c', 1000000, 'x') AS t FROM n"},
        {"a blob each", "SELECT i, randomblob(2000000) AS b FROM n"},
        {"numbers only", "SELECT i, i * 0.5 AS half FROM n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(endless + c.select);
        RecordSet records;
        QString error;
        const qint64 before = testsupport::threadCpuMilliseconds();
        EXPECT_FALSE(loadRecords(*report.report, records, error, {}, nullptr, Bound));
        std::cout << "[ info ] " << c.name << ": ended after " << testsupport::threadCpuMilliseconds() - before << " ms CPU"
                  << std::endl;
        EXPECT_TRUE(records.rows.empty());
        EXPECT_TRUE(error.contains(QStringLiteral("take more than %1 MB").arg(Bound / (1024 * 1024)))) << error.toStdString();
    }
}

TEST_F(StatementReport, AnEndlessStatementOpensAtOnceAndItsReadIsCancelled)
{
    const testsupport::Deadline deadline(60, "a report of an endless statement");
    open(EndlessStatement);
    EXPECT_EQ(report->GetProperty("Fields").toString(), "total|highest");
    EXPECT_TRUE(errors.errors().empty());

    // The progress window with Esc is tested with the engine's front end.
    enum class Run { Preview, Export };
    const struct {
        const char* name;
        Run run;
    } cases[] = {
        {"the preview's layout, cancelled by the handler", Run::Preview},
        {"an export, cancelled by the handler", Run::Export},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        int heard = 0;
        // Told while the statement runs, before any record arrived.
        Report::setRenderProgressHandler([&](Report&, RenderProgress& progress) {
            EXPECT_EQ(progress.records, 0);
            progress.cancel = ++heard == 3;
        });
        const QString target = dir.filePath("out.pdf");
        if (c.run == Run::Export) {
            EXPECT_FALSE(report->Export("PDF", target, "", false));
            EXPECT_FALSE(QFile::exists(target));
        } else {
            EXPECT_EQ(report->renderer(true).pageCount(), 0);
        }
        EXPECT_EQ(heard, 3);
        const auto told = failures();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().first, errCancelled);
        EXPECT_TRUE(told.front().second.contains("cancelled")) << told.front().second.toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer goes with the read";
    }
    // The report stays usable: its columns are still known.
    EXPECT_EQ(report->GetProperty("Fields").toString(), "total|highest");
}

// Each step of an endless statement works on a long value (8 MB made and
// measured for each record): the read still asks whether to stop after a
// few records, not after the many that a thousand steps of SQLite's machine
// make, and ends soon after it is told to. Counted in records, so a busy
// machine changes nothing of it.
TEST_F(StatementReport, AStatementOfLongStepsIsAskedOftenWhetherToStop)
{
    const testsupport::Deadline deadline(60, "a report of an endless statement");
    open("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
         "SELECT length(randomblob(8000000)) AS total, i AS highest FROM n");
    constexpr int CancelAtRecords = 40;
    int questions = 0;
    int lastRecords = 0;
    int mostRecordsBetween = 0;
    qint64 start = 0;
    qint64 cancelledAt = -1;
    Report::setRenderProgressHandler([&](Report&, RenderProgress& progress) {
        ++questions;
        mostRecordsBetween = std::max(mostRecordsBetween, progress.records - lastRecords);
        lastRecords = progress.records;
        progress.cancel = progress.records >= CancelAtRecords;
        if (progress.cancel && cancelledAt < 0)
            cancelledAt = testsupport::threadCpuMilliseconds();
    });
    start = testsupport::threadCpuMilliseconds();
    EXPECT_EQ(report->renderer(true).pageCount(), 0);
    const qint64 ended = testsupport::threadCpuMilliseconds();
    std::cout << "[ info ] " << questions << " questions, at most " << mostRecordsBetween << " records between two; "
              << lastRecords << " records in " << cancelledAt - start << " ms CPU, ended " << ended - cancelledAt
              << " ms CPU after the cancel" << std::endl;
    ASSERT_GE(cancelledAt, 0);
    // A question every 64 steps of the machine, a record taking a dozen or
    // so of them, with at most one question in 20 ms on a fast machine; a
    // question every thousand steps would leave some fifty records between.
    EXPECT_LE(mostRecordsBetween, 16) << "the read went on for many records unasked";
    // What ends the read takes less than a few records took, in the same run.
    EXPECT_LT((ended - cancelledAt) * CancelAtRecords, 4 * (cancelledAt - start)) << "the read went on after the cancel";
    const auto told = failures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().first, errCancelled);
}

TEST_F(StatementReport, AStatementThatEndsShowsItsRecords)
{
    open("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT i AS total, i * 10 AS highest FROM n");
    Report::setRenderProgressHandler([](Report&, RenderProgress&) {});
    QStringList shown;
    for (const DrawItem& item : report->renderer(true).page(1).items) {
        if (item.kind == DrawItem::Kind::Text && item.control)
            shown << item.text;
    }
    EXPECT_EQ(shown, (QStringList{"1", "10", "2", "20", "3", "30"}));
    EXPECT_TRUE(failures().empty());
}

// The progress handler lets events through while the statement runs; what
// they ask of the connection waits for the end of the read.
TEST_F(StatementReport, TheConnectionIsLeftAloneWhileItsRecordsAreRead)
{
    const testsupport::Deadline deadline(60, "a report of an endless statement");
    open(EndlessStatement);
    int heard = 0;
    Report::setRenderProgressHandler([&](Report& r, RenderProgress& progress) {
        if (++heard > 1)
            return;
        EXPECT_EQ(r.GetProperty("RecordSources").toStringList(), QStringList());
        r.SetProperty("Connection", "sample.sqlite"); // closes the connection once the read ends
        r.SetProperty("RecordSource", "customers");
        EXPECT_EQ(r.GetProperty("Fields").toString(), "");
        progress.cancel = true;
    });
    EXPECT_EQ(report->renderer(true).pageCount(), 0);
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(failures().size(), 1u);
    EXPECT_EQ(failures().front().first, errCancelled);

    Report::setRenderProgressHandler(nullptr);
    EXPECT_EQ(report->GetProperty("Fields").toString(), "id|name|city|since|credit");
    EXPECT_GE(report->renderer(true).pageCount(), 1);
    EXPECT_EQ(failures().size(), 1u);
}

TEST(SqlIdentifiers, AreQuotedWithDoubledQuotes)
{
    EXPECT_EQ(ReportData::quoteIdentifier(R"(x"; DROP TABLE t; --)"), R"("x""; DROP TABLE t; --")");
    EXPECT_TRUE(ReportData::isSelectStatement("  select * from t"));
    EXPECT_TRUE(ReportData::isSelectStatement("WITH\nx AS (SELECT 1) SELECT * FROM x"));
    EXPECT_FALSE(ReportData::isSelectStatement("selection"));
    EXPECT_FALSE(ReportData::isSelectStatement("orders"));
}

} // namespace

namespace {

// A database kept with a write-ahead log in a folder of its own: a table
// "t" of `rows` rows.
QString walDatabase(const QString& folder, int rows, sqlite3** keptOpen = nullptr)
{
    const QString path = folder + "/wal.sqlite";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(a);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(sqlite3_exec(db, "INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr), SQLITE_OK);
    if (keptOpen)
        *keptOpen = db; // its rows stay in the log
    else
        sqlite3_close(db); // the last connection moves the log into the database and removes it
    return path;
}

int rowsOf(ReportData& data)
{
    QSqlQuery query(QSqlDatabase::database(data.connectionName(), false));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM t")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

// A read never writes: a database kept with a write-ahead log is read
// without a file made, changed or left beside it; and where another program
// holds it open with rows still in its log, those rows are read.
TEST(DataFiles, ADatabaseWithAWriteAheadLogIsReadWithoutWritingAndWithItsLoggedRows)
{
    {
        QTemporaryDir dir;
        const QString path = walDatabase(dir.path(), 3);
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        ASSERT_EQ(before, QStringList{"wal.sqlite"});
        const QByteArray hash = fileHash(path);
        {
            ReportData data;
            QString error;
            ASSERT_TRUE(data.open(path, error)) << error.toStdString();
            EXPECT_EQ(rowsOf(data), 3);
            EXPECT_EQ(data.recordSources(), QStringList{"t"});
            data.close();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        EXPECT_EQ(fileHash(path), hash);
    }
    {
        QTemporaryDir dir;
        sqlite3* writer = nullptr;
        const QString path = walDatabase(dir.path(), 5, &writer);
        ASSERT_TRUE(QFileInfo::exists(path + "-wal"));
        {
            ReportData data;
            QString error;
            ASSERT_TRUE(data.open(path, error)) << error.toStdString();
            EXPECT_EQ(rowsOf(data), 5) << "rows of the log were not read";
            data.close();
        }
        sqlite3_close(writer);
    }
    {
        // The log lies beside the database a link names, not beside the link.
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
        sqlite3* writer = nullptr;
        const QString target = walDatabase(dir.path() + "/real", 5, &writer);
        const QString link = dir.path() + "/link.sqlite";
        ASSERT_TRUE(QFile::link(target, link));
        ASSERT_FALSE(QFileInfo::exists(link + "-wal"));
        {
            ReportData data;
            QString error;
            ASSERT_TRUE(data.open(link, error)) << error.toStdString();
            EXPECT_EQ(rowsOf(data), 5) << "rows of the log beside the linked database were not read";
            data.close();
        }
        sqlite3_close(writer);
    }
}
