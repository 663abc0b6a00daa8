// The data side: the sample database's record sources, fields and types,
// injected names, and databases that cannot be used.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportData.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(SqlIdentifiers, AreQuotedWithDoubledQuotes)
{
    EXPECT_EQ(ReportData::quoteIdentifier(R"(x"; DROP TABLE t; --)"), R"("x""; DROP TABLE t; --")");
    EXPECT_TRUE(ReportData::isSelectStatement("  select * from t"));
    EXPECT_TRUE(ReportData::isSelectStatement("WITH\nx AS (SELECT 1) SELECT * FROM x"));
    EXPECT_FALSE(ReportData::isSelectStatement("selection"));
    EXPECT_FALSE(ReportData::isSelectStatement("orders"));
}

} // namespace
