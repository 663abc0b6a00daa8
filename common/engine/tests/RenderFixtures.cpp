/*
 * Builds the fixtures the rendering tests share: copies of the sample files, SQLite databases
 * written through their own named Qt connections, a two-level sales report assembled in code, and
 * helpers that read PDF output and count export progress calls. The fixture classes open their
 * report in SetUp and watch it with their ErrorRecorder, and failuresOf strips status entries from
 * what was recorded. addControl and setSection are the building steps salesReport and
 * StatementReport::write use to put bands and controls in place.
 */
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"

#include "common/testsupport/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace engine;

namespace enginetest {

Report* openSampleCopy(const QString& folder)
{
    // Files already in the folder are kept as they are; a failed copy records a failed
    // expectation, but the report is opened all the same.
    for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"}) {
        const QString target = folder + "/" + name;
        EXPECT_TRUE(QFile::exists(target) || QFile::copy(examplesDir() + "/" + name, target)) << name;
    }
    return ReportEngine::instance()->OpenReport(folder + "/sample.tlp");
}

void SampleReportTest::SetUp()
{
    // Set before the report opens so its dates and amounts come out in German formats; TearDown
    // restores the C locale for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    report.report = openSampleCopy(dir.path());
    ASSERT_TRUE(report);
    // ASSERT_TRUE returns from SetUp on a null report, so errors are watched only once a report is
    // open.
    errors.watch(report.report);
}

void SampleReportTest::TearDown()
{
    QLocale::setDefault(QLocale::c());
}

void LongReportTest::SetUp()
{
    report.report = longerReport(2000);
}

engine::Report* LongReportTest::longerReport(int records)
{
    // The record count in the file name gives each longer report in the same folder its own
    // database.
    engine::Report* made = salesReport(makeSalesDatabase(dir.filePath(QStringLiteral("sales%1.sqlite").arg(records)), records));
    // The detail set to MaxTwips tall, together with the 2000 records from SetUp, is what spreads
    // this report over its many pages.
    made->Sections()->Item(SectionDetail)->SetProperty("Height", false, MaxTwips);
    errors.watch(made);
    return made;
}

void StatementReport::TearDown()
{
    // The progress handler is set on Report itself rather than on one report, so clearing it here
    // keeps a test's handler from reaching the next test.
    Report::setRenderProgressHandler(nullptr);
}

QString StatementReport::write(const QString& statement)
{
    // QFile::copy does not overwrite, so a second write in the same fixture records a failed
    // expectation here.
    EXPECT_TRUE(QFile::copy(examplesDir() + "/sample.sqlite", dir.filePath("sample.sqlite")));
    ScopedReport made(ReportEngine::instance()->OpenReport());
    made->SetProperty("Connection", "sample.sqlite");
    made->SetProperty("RecordSource", statement);
    // The two text boxes, 2000 twips wide each, sit side by side and show the statement's columns
    // total and highest.
    addControl(*made.report, SectionDetail, ControlTypeTextBox, "Total", QRect(0, 0, 2000, 300), {{"ValueSource", "total"}});
    addControl(*made.report, SectionDetail, ControlTypeTextBox, "Highest", QRect(2000, 0, 2000, 300), {{"ValueSource", "highest"}});
    const QString file = dir.filePath("statement.tlp");
    // made goes out of scope at return; open reads only the saved file.
    EXPECT_TRUE(made->Save(file));
    return file;
}

void StatementReport::open(const QString& statement)
{
    report.report = ReportEngine::instance()->OpenReport(write(statement));
    ASSERT_TRUE(report);
    errors.watch(report.report);
}

std::vector<std::pair<qint32, QString>> StatementReport::failures() const
{
    return failuresOf(errors);
}

std::vector<std::pair<qint32, QString>> failuresOf(const ErrorRecorder& errors)
{
    std::vector<std::pair<qint32, QString>> out;
    for (const auto& e : errors.errors()) {
        // Every entry whose code is not errStatus is kept, in the order recorded.
        if (e.first != errStatus)
            out.push_back(e);
    }
    return out;
}

std::vector<std::pair<qint32, QString>> LongReportTest::failures() const
{
    return failuresOf(errors);
}

QString pdfText(const QString& path)
{
    // Without pdftotext on the PATH no process starts and the answer is an empty string.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return QString();
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // Waits at most 20 seconds; whatever the tool wrote by then is what is read.
    p.waitForFinished(20000);
    // Ligatures ("ff") come back as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

int pdfPages(const QString& path)
{
    const QByteArray bytes = testsupport::readFile(path);
    // Requiring a newline, carriage return or blank after "/Type /Page" leaves out the "/Type
    // /Pages" tree nodes, so only page objects are counted.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "));
}

QString makeSalesDatabase(const QString& path, int rows)
{
    // Each call gets a fresh connection name, because addDatabase with a name already in use
    // replaces that connection.
    static int counter = 0;
    const QString name = QStringLiteral("render-fixture-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("CREATE TABLE sales (region TEXT, city TEXT, amount REAL, n INTEGER)"));
        // All inserts run inside one transaction.
        db.transaction();
        q.prepare("INSERT INTO sales VALUES (?, ?, ?, ?)");
        static const char* regions[] = {"North", "South", "West"};
        for (int i = 0; i < rows; ++i) {
            const QString region = QString::fromLatin1(regions[i % 3]);
            q.addBindValue(region);
            // Cities alternate per region every three rows: i = 0 gives North/North1, i = 3 gives
            // North2, i = 6 North1 again; amount for i = 13 is 3.5.
            q.addBindValue(region + QString::number((i / 3) % 2 + 1));
            q.addBindValue(i % 10 + 0.5);
            q.addBindValue(i);
            EXPECT_TRUE(q.exec());
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return path;
}

ReportControl* addControl(Report& report, int section, int type, const QString& name, QRect twips, const Props& props)
{
    // On a null control the failure is recorded and nothing is positioned or set.
    ReportControl* c = report.AddControl(section, type, name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    if (!c)
        return nullptr;
    c->SetProperty("Left", twips.left());
    c->SetProperty("Top", twips.top());
    c->SetProperty("Width", twips.width());
    c->SetProperty("Height", twips.height());
    // Each property is checked on its own, and the key of any that is refused is printed.
    for (const auto& [key, value] : props)
        EXPECT_TRUE(c->SetProperty(QString::fromLatin1(key), value)) << key;
    return c;
}

void setSection(Report& report, int section, const Props& props)
{
    ReportSection* s = report.Sections()->Item(section);
    // ASSERT_NE returns from this void function, so a missing section gets none of the properties.
    ASSERT_NE(s, nullptr) << section;
    for (const auto& [key, value] : props)
        EXPECT_TRUE(s->SetProperty(QString::fromLatin1(key), false, value)) << key;
}

Report* salesReport(const QString& database)
{
    Report* r = ReportEngine::instance()->OpenReport();
    r->SetProperty("Connection", database);
    r->SetProperty("RecordSource", "sales");
    // Region is the outer group and city the inner one; their footers are the partner sections of
    // the two headers.
    r->AddGroup(SectionFirstGroupHeader, "region");
    r->AddGroup(SectionFirstGroupHeader + 1, "city");
    const int regionHeader = SectionFirstGroupHeader, cityHeader = SectionFirstGroupHeader + 1;
    const int regionFooter = partnerSection(regionHeader), cityFooter = partnerSection(cityHeader);
    setSection(*r, SectionReportHeader, {{"Height", 600}});
    setSection(*r, SectionPageHeader, {{"Height", 300}});
    setSection(*r, regionHeader, {{"Height", 400}});
    setSection(*r, cityHeader, {{"Height", 300}});
    setSection(*r, SectionDetail, {{"Height", 300}});
    setSection(*r, cityFooter, {{"Height", 300}});
    setSection(*r, regionFooter, {{"Height", 400}});
    setSection(*r, SectionPageFooter, {{"Height", 300}});
    setSection(*r, SectionReportFooter, {{"Height", 400}});
    addControl(*r, SectionReportHeader, ControlTypeLabel, "Title", {0, 0, 6000, 500}, {{"Caption", "Sales"}, {"FontSize", 16}});
    addControl(*r, SectionPageHeader, ControlTypeLabel, "HeadAmount", {6000, 0, 2000, 285}, {{"Caption", "Amount"}});
    addControl(*r, regionHeader, ControlTypeTextBox, "Region", {0, 0, 4000, 350}, {{"ValueSource", "=[region]"}, {"FontBold", true}});
    addControl(*r, cityHeader, ControlTypeTextBox, "City", {300, 0, 4000, 285}, {{"ValueSource", "=[city]"}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "N", {600, 0, 1000, 285}, {{"ValueSource", "=[n]"}});
    addControl(*r, SectionDetail, ControlTypeTextBox, "Amount", {6000, 0, 2000, 285}, {{"ValueSource", "=[amount]"}, {"Format", "0.00"}});
    addControl(*r, cityFooter, ControlTypeTextBox, "CitySum", {6000, 0, 2000, 285},
               {{"ValueSource", "=\"Sum \" & [city] & \": \" & Format(Sum([amount]), \"0.00\")"}});
    addControl(*r, regionFooter, ControlTypeTextBox, "RegionSum", {6000, 0, 3000, 285},
               {{"ValueSource", "=Count(*) & \" in \" & [region] & \": \" & Format(Sum([amount]), \"0.00\")"}});
    addControl(*r, SectionPageFooter, ControlTypeTextBox, "PageNo", {6000, 0, 3000, 285},
               {{"ValueSource", "=\"Page \" & [Page] & \" of \" & [Pages]"}});
    addControl(*r, SectionReportFooter, ControlTypeTextBox, "Total", {6000, 0, 3000, 285},
               {{"ValueSource", "=\"Total: \" & Format(Sum([amount]), \"0.00\")"}});
    return r;
}

QString oneBodyDatabase(const QString& path, const QString& body)
{
    // The connection name is derived from the path, and the connection is removed again before
    // returning.
    const QString name = QStringLiteral("body-%1").arg(qHash(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("CREATE TABLE docs (body TEXT)"));
        q.prepare("INSERT INTO docs VALUES (?)");
        q.addBindValue(body);
        EXPECT_TRUE(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return path;
}

int exportCountingCalls(engine::Report& report, const char* format, const QString& target, const QString& options, int cancelAt,
                        bool& exported)
{
    int calls = 0;
    // Only Output-stage calls are counted; with cancelAt = 3, calls 1 and 2 go on and call 3 and
    // every later one ask to cancel, while cancelAt = 0 never cancels.
    engine::Report::setRenderProgressHandler([&](engine::Report&, engine::RenderProgress& p) {
        if (p.stage != engine::RenderProgress::Stage::Output)
            return;
        ++calls;
        p.cancel = cancelAt > 0 && calls >= cancelAt;
    });
    exported = report.Export(QString::fromLatin1(format), target, options, false, 1, false, 0, true, true);
    // The handler captures calls and cancelAt by reference, so it is cleared before they go out of
    // scope.
    engine::Report::setRenderProgressHandler(nullptr);
    return calls;
}

} // namespace enginetest
