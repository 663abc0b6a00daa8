// Golden page-layout dumps: every drawn item with page, kind, position, size
// and text, for the sample report and three small fixtures (groups with
// footers and sums, two columns, every control kind), compared with the
// checked-in dumps in tests/golden. TABULON_UPDATE_GOLDEN=1 rewrites them
// (look at the PDF pages before committing a change).

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

// Golden dumps are plain text files named after the case, kept in the directory that
// TABULON_ENGINE_GOLDEN_DIR holds at build time.
QString goldenPath(const QString& name)
{
    return QStringLiteral(TABULON_ENGINE_GOLDEN_DIR) + "/" + name + ".txt";
}

QString dumpAll(Report& report)
{
    ReportRenderer& renderer = report.renderer(true);
    QString out = QStringLiteral("pages %1 size %2x%3\n").arg(renderer.pageCount()).arg(renderer.pageSize().width()).arg(renderer.pageSize().height());
    // Pages are numbered from 1 to pageCount inclusive, and each page's items are appended in page
    // order.
    for (int p = 1; p <= renderer.pageCount(); ++p)
        out += dumpPage(renderer.page(p));
    return out;
}

void compareWithGolden(Report& report, const QString& name)
{
    // The dump is built before either environment variable is checked, so the update mode writes
    // exactly what a normal run would compare.
    const QString actual = dumpAll(report);
    // A PDF beside the dump, for eyes (pdftoppm turns it into pictures).
    if (qEnvironmentVariableIsSet("TABULON_RENDER_OUT"))
        report.Export("PDF", qEnvironmentVariable("TABULON_RENDER_OUT") + "/" + name + ".pdf", "", false, 1, false);
    // In update mode the dump overwrites the golden file and the helper returns without comparing,
    // so the run passes whatever the layout now gives.
    if (qEnvironmentVariableIsSet("TABULON_UPDATE_GOLDEN")) {
        QFile file(goldenPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
        return;
    }
    const QString expected = QString::fromUtf8(testsupport::readFile(goldenPath(name)));
    // An empty read counts as a missing golden dump and stops the comparison.
    ASSERT_FALSE(expected.isEmpty()) << "no golden dump " << goldenPath(name).toStdString();
    // Both texts are split into lines so that a failure names the first differing line rather than
    // showing the whole dump.
    const QStringList a = actual.split('\n');
    const QStringList e = expected.split('\n');
    for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i)
        ASSERT_EQ(a[i].toStdString(), e[i].toStdString()) << name.toStdString() << " line " << i + 1;
    // After the shared prefix matches, a dump that only gained or lost trailing lines is caught by
    // its line count.
    EXPECT_EQ(a.size(), e.size()) << name.toStdString();
}

// Records in no order, made for the ways the records are read, sorted,
// grouped and formatted: a text level with Nulls, ties in case and texts
// beyond ASCII; a level of mixed kinds (whole numbers, decimals, texts,
// Null) sorted descending; amounts negative, zero, Null, large and on a
// rounding edge; whole numbers, dates and Booleans of typed columns.
QString mixedDatabase(const QString& path)
{
    const QString name = QStringLiteral("golden-mixed");
    {
        // The connection is named so that it does not replace the default connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // The kind column has no declared type, so SQLite keeps each kind value with its own
        // storage class: integer, real, text or Null.
        EXPECT_TRUE(q.exec("CREATE TABLE items (region TEXT, kind, amount REAL, n INTEGER, day DATE, done BOOLEAN, big INTEGER)"));
        // Seven is coprime to ten, so (i * 7) % 10 visits every entry exactly six times over the
        // 60 records, including the nullptr entry (i = 6, 16, ...) and the empty text (i = 7, 17,
        // ...).
        static const char* regions[] = {"north", "North", nullptr, "\u00c4gypten", "south", "NORTH", "Zeta", "\u00e4gypten", "South", ""};
        const QVariant kinds[] = {3, QStringLiteral("b"), QVariant(), 2.5, QStringLiteral("B"), 10, -1, QStringLiteral("10")};
        const double amounts[] = {2.675, -1234.5, 0, 1e12 + 0.5, 0.005, -0.004, 999999.995, 12.3456, -7, 1.5};
        for (int i = 0; i < 60; ++i) {
            q.prepare("INSERT INTO items VALUES (?, ?, ?, ?, ?, ?, ?)");
            const char* region = regions[(i * 7) % 10];
            // A null QVariant of QString type binds SQL NULL while keeping the text type.
            q.addBindValue(region ? QVariant(QString::fromUtf8(region)) : QVariant(QMetaType::fromType<QString>()));
            q.addBindValue(kinds[(i * 5) % 8]);
            // Every record with i % 11 == 4 (i = 4, 15, 26, 37, 48, 59) binds a null double.
            // Otherwise the amount index shifts by i / 10 for each block of ten, and every i % 4
            // == 3 flips the sign. For example, i = 3 picks amounts[9] = 1.5 and stores -1.5.
            q.addBindValue(i % 11 == 4 ? QVariant(QMetaType::fromType<double>()) : QVariant(amounts[(i * 3 + i / 10) % 10] * (i % 4 == 3 ? -1 : 1)));
            // Thirty-seven is coprime to 61, so i * 37 % 61 is distinct for i in 0..59 and n takes
            // 60 different values within -20..40; i = 4 gives 148 % 61 - 20 = 6.
            q.addBindValue(i * 37 % 61 - 20);
            // Month and day are zero-padded to two digits; i = 4 gives 2024-05-05.
            q.addBindValue(QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
            q.addBindValue(i % 3 == 0);
            // Every fifth record stores 5000000000 + i, beyond the 32-bit range. The others store
            // i * 1000003, at most 59000177, which still fits an int.
            q.addBindValue(i % 5 == 0 ? QVariant(qint64(5000000000LL) + i) : QVariant(i * 1000003));
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        db.close();
    }
    // The connection's QSqlDatabase and QSqlQuery live in the inner block so that they are
    // destroyed before removeDatabase drops the named connection; Qt warns when a connection is
    // removed while copies of it are still alive.
    QSqlDatabase::removeDatabase(name);
    // The file path is returned unchanged, so the caller can pass it straight to the report's
    // Connection property.
    return path;
}

// A report over the mixed records: the region ascending (ties in record
// order), the kind descending, and a text box for each way a number is shown.
void mixedReport(Report& r, const QString& database)
{
    r.SetProperty("Connection", database);
    r.SetProperty("RecordSource", "items");
    r.AddGroup(SectionFirstGroupHeader, "region");
    r.AddGroup(SectionFirstGroupHeader + 1, "kind");
    // Only the kind level gets SortingDesc set; the region level keeps its default order.
    r.Sections()->Item(SectionFirstGroupHeader + 1)->SetProperty("SortingDesc", false, true);
    const int regionHeader = SectionFirstGroupHeader, kindHeader = SectionFirstGroupHeader + 1;
    // The footers of both group levels are derived from their headers through partnerSection.
    const int regionFooter = partnerSection(regionHeader), kindFooter = partnerSection(kindHeader);
    // Every band listed here gets the 285-twip height of its text boxes, so each band is one row
    // of text.
    for (int s : {regionHeader, kindHeader, int(SectionDetail), kindFooter, regionFooter, int(SectionPageFooter)})
        setSection(r, s, {{"Height", 285}});
    addControl(r, regionHeader, ControlTypeTextBox, "Region", {0, 0, 3000, 285}, {{"ValueSource", "=\"[\" & [region] & \"]\""}});
    addControl(r, kindHeader, ControlTypeTextBox, "Kind", {300, 0, 2000, 285}, {{"ValueSource", "=[kind]"}});
    const int d = SectionDetail;
    addControl(r, d, ControlTypeTextBox, "N", {0, 0, 600, 285}, {{"ValueSource", "=[n]"}});
    addControl(r, d, ControlTypeTextBox, "Grouped", {600, 0, 1600, 285}, {{"ValueSource", "=Format([amount], \"#,##0.00\")"}});
    // This is a four-section format for positive, negative, zero and Null amounts, so the Null
    // amounts and the zeros each show their own word.
    addControl(r, d, ControlTypeTextBox, "Sections", {2200, 0, 1600, 285}, {{"ValueSource", "=[amount]"}, {"Format", "#,##0.0;(#,##0.0);\"zero\";\"none\""}});
    addControl(r, d, ControlTypeTextBox, "Places", {3800, 0, 1200, 285}, {{"ValueSource", "=[amount]"}, {"DecimalPlaces", 3}});
    addControl(r, d, ControlTypeTextBox, "Standard", {5000, 0, 1600, 285}, {{"ValueSource", "=[amount]"}, {"Format", "Standard"}, {"DecimalPlaces", 1}});
    // The 0% format multiplies by 100: -1234.5 / 1000 = -1.2345 gives -123%, while 1.5 / 1000
    // gives 0%.
    addControl(r, d, ControlTypeTextBox, "Percent", {6600, 0, 1000, 285}, {{"ValueSource", "=Format([amount] / 1000, \"0%\")"}});
    // The large integers go through a thousands-separated format, and the Boolean is concatenated
    // as the expression converts it, so both show up per locale in the dump.
    addControl(r, d, ControlTypeTextBox, "Big", {7600, 0, 1400, 285}, {{"ValueSource", "=Format([big], \"#,##0\") & \" \" & [done]"}});
    addControl(r, d, ControlTypeTextBox, "Day", {9000, 0, 1400, 285}, {{"ValueSource", "=[day]"}, {"Format", "dd.mm.yyyy"}});
    // Count and Sum are evaluated per kind group and reset at each kind footer.
    addControl(r, kindFooter, ControlTypeTextBox, "KindSum", {2200, 0, 3000, 285},
               {{"ValueSource", "=Count(*) & \": \" & Format(Sum([amount]), \"#,##0.00;-#,##0.00\")"}});
    // Min over kind compares values of mixed storage classes, so the dump records how that
    // comparison turns out.
    addControl(r, regionFooter, ControlTypeTextBox, "RegionSum", {2200, 0, 3000, 285},
               {{"ValueSource", "=Format(Avg([amount]), \"0.000\") & \" \" & Min([kind]) & \" \" & Max([n])"}});
    addControl(r, SectionPageFooter, ControlTypeTextBox, "PageNo", {6000, 0, 3600, 285}, {{"ValueSource", "=\"Page \" & [Page] & \" of \" & [Pages]"}});
}

class Golden : public ::testing::Test {
protected:
    // Each test starts in a German default locale so that separators, dates and Boolean texts
    // match the checked-in dumps.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // The C locale is restored afterwards so that later tests do not inherit a locale changed here
    // or inside a test.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Each test gets a fresh temporary directory, removed with the fixture, for its databases and
    // copied files.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Golden, SampleReport)
{
    ScopedReport report(openSampleCopy(dir.path()));
    // The open is checked before the report is dereferenced.
    ASSERT_TRUE(report);
    compareWithGolden(*report.report, "sample");
}

TEST_F(Golden, GroupsWithFootersAndSums)
{
    ScopedReport report(salesReport(makeSalesDatabase(dir.filePath("sales.sqlite"), 90)));
    compareWithGolden(*report.report, "groups");
}

TEST_F(Golden, TwoColumns)
{
    // OpenReport with no arguments gives an empty report, which the test fills with properties,
    // sections and controls.
    ScopedReport report(ReportEngine::instance()->OpenReport());
    Report& r = *report.report;
    r.SetProperty("Connection", makeSalesDatabase(dir.filePath("sales.sqlite"), 70));
    r.SetProperty("RecordSource", "sales");
    // Two page columns with 400 twips of spacing between them.
    r.SetProperty("PageColumns", 2);
    r.SetProperty("ColumnSpacing", 400);
    r.AddGroup(SectionFirstGroupHeader, "region");
    setSection(r, SectionReportHeader, {{"Height", 500}});
    setSection(r, SectionFirstGroupHeader, {{"Height", 350}});
    setSection(r, SectionDetail, {{"Height", 280}});
    setSection(r, SectionPageFooter, {{"Height", 300}});
    addControl(r, SectionReportHeader, ControlTypeLabel, "Title", {0, 0, 6000, 450}, {{"Caption", "Umsatz in zwei Spalten"}, {"FontSize", 14}, {"FontBold", true}});
    addControl(r, SectionFirstGroupHeader, ControlTypeRectangle, "Bar", {0, 20, 4500, 300}, {{"BackStyle", 1}, {"BackColor", 15132390}});
    addControl(r, SectionFirstGroupHeader, ControlTypeTextBox, "Region", {60, 30, 3000, 285}, {{"ValueSource", "=[region]"}, {"FontBold", true}});
    addControl(r, SectionDetail, ControlTypeTextBox, "City", {100, 0, 1800, 270}, {{"ValueSource", "=[city]"}});
    addControl(r, SectionDetail, ControlTypeTextBox, "N", {1900, 0, 900, 270}, {{"ValueSource", "=[n]"}, {"Alignment", 3}});
    addControl(r, SectionDetail, ControlTypeTextBox, "Amount", {2900, 0, 1500, 270}, {{"ValueSource", "=[amount]"}, {"Format", "#,##0.00"}});
    addControl(r, SectionPageFooter, ControlTypeTextBox, "PageNo", {6000, 0, 3600, 285},
               {{"ValueSource", "=\"Seite \" & [Page] & \" von \" & [Pages]"}, {"Alignment", 3}});
    compareWithGolden(r, "columns");
}

TEST_F(Golden, EveryControlKind)
{
    // The subreport's layout file and the sample database are both copied into the temporary
    // directory; the SubReport control below names the copied layout.
    ASSERT_TRUE(QFile::copy(examplesDir() + "/sample_customers.tlp", dir.filePath("sample_customers.tlp")));
    ASSERT_TRUE(QFile::copy(examplesDir() + "/sample.sqlite", dir.filePath("sample.sqlite")));
    ScopedReport report(ReportEngine::instance()->OpenReport());
    Report& r = *report.report;
    // The detail is 6000 twips tall so that every control placed below fits inside the one band.
    setSection(r, SectionDetail, {{"Height", 6000}});
    const int d = SectionDetail;
    addControl(r, d, ControlTypeLabel, "Label", {0, 0, 3000, 300}, {{"Caption", "Beschriftung"}, {"FontItalic", true}, {"ForeColor", 255}});
    addControl(r, d, ControlTypeTextBox, "Text", {3200, 0, 3000, 300},
               {{"ValueSource", "=Format(1234.5, \"#,##0.00\") & \" / \" & UCase(\"ok\")"}, {"BorderStyle", 1}, {"Alignment", 2}});
    // The incomplete expression puts into the golden dump whatever a text box shows when its
    // expression fails.
    addControl(r, d, ControlTypeTextBox, "Broken", {6400, 0, 3000, 300}, {{"ValueSource", "=1 +"}});
    addControl(r, d, ControlTypeRectangle, "Box", {0, 500, 3000, 800}, {{"BackStyle", 1}, {"BackColor", 16764057}, {"BorderStyle", 1}, {"BorderWidth", 2}});
    addControl(r, d, ControlTypeLine, "Down", {3200, 500, 3000, 800});
    // Both lines share one rectangle; SlantUp on the second draws the opposite diagonal, so
    // together they cross.
    addControl(r, d, ControlTypeLine, "Up", {3200, 500, 3000, 800}, {{"SlantUp", true}, {"BorderColor", 16711680}});
    ReportControl* image = addControl(r, d, ControlTypeImage, "Picture", {6400, 500, 1500, 800}, {{"SizeMode", 3}});
    image->SetImage(samplePicture(3));
    addControl(r, d, ControlTypeCheckBox, "CheckOn", {0, 1500, 2500, 300}, {{"ValueSource", "=1 < 2"}, {"Caption", "Ja"}});
    addControl(r, d, ControlTypeCheckBox, "CheckOff", {2600, 1500, 2500, 300}, {{"ValueSource", "=False"}, {"Caption", "Nein"}});
    addControl(r, d, ControlTypeOptionButton, "OptionOn", {5200, 1500, 2500, 300}, {{"ValueSource", "=True"}, {"Caption", "Option"}});
    addControl(r, d, ControlTypeBarcode, "Code128", {0, 2000, 3000, 900}, {{"ValueSource", "=\"TABULON-42\""}});
    addControl(r, d, ControlTypeBarcode, "Qr", {3200, 2000, 900, 900}, {{"ValueSource", "=\"https://example.org\""}, {"BarcodeType", 58}});
    addControl(r, d, ControlTypeRichText, "Rich", {4400, 2000, 5000, 900},
               {{"ValueSource", "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Rich \\b fett\\b0  und \\i kursiv\\i0 .\\par Zweite Zeile\\par}"}});
    ReportControl* frame = addControl(r, d, ControlTypeObjectFrame, "Frame", {0, 3100, 1500, 900}, {{"SizeMode", 1}, {"BorderStyle", 1}});
    frame->SetImage(samplePicture(5));
    addControl(r, d, ControlTypeSubReport, "Sub", {1700, 3100, 5000, 400}, {{"SourceObject", dir.filePath("sample_customers.tlp")}});
    // The page break sits at 5000 twips, and the AfterBreak label at 5200 shows where content
    // placed after a break lands.
    addControl(r, d, ControlTypePageBreak, "Break", {0, 5000, 200, 50});
    addControl(r, d, ControlTypeLabel, "AfterBreak", {0, 5200, 4000, 300}, {{"Caption", "Nach dem Seitenumbruch"}});
    compareWithGolden(r, "controls");
}

// Address-label style: three columns filled across, a gap between the rows
// of labels ("RowSpacing") and between the columns.
TEST_F(Golden, LabelsWithRowSpacing)
{
    ScopedReport report(ReportEngine::instance()->OpenReport());
    Report& r = *report.report;
    r.SetProperty("Connection", makeSalesDatabase(dir.filePath("sales.sqlite"), 40));
    r.SetProperty("RecordSource", "sales");
    r.SetProperty("PageColumns", 3);
    r.SetProperty("ColumnLayout", 1);
    r.SetProperty("ColumnSpacing", 200);
    r.SetProperty("RowSpacing", 283);
    setSection(r, SectionReportHeader, {{"Height", 600}});
    // A zero-height page header takes no room above the labels.
    setSection(r, SectionPageHeader, {{"Height", 0}});
    setSection(r, SectionDetail, {{"Height", 1100}});
    setSection(r, SectionPageFooter, {{"Height", 300}});
    addControl(r, SectionReportHeader, ControlTypeLabel, "Title", {0, 0, 6000, 450}, {{"Caption", "Etiketten"}, {"FontSize", 14}, {"FontBold", true}});
    addControl(r, SectionDetail, ControlTypeRectangle, "Frame", {0, 0, 3000, 1100}, {{"BorderStyle", 1}});
    addControl(r, SectionDetail, ControlTypeTextBox, "City", {120, 80, 2700, 285}, {{"ValueSource", "=[city]"}, {"FontBold", true}});
    addControl(r, SectionDetail, ControlTypeTextBox, "Region", {120, 400, 2700, 285}, {{"ValueSource", "=\"Region \" & [region]"}});
    addControl(r, SectionDetail, ControlTypeTextBox, "Amount", {120, 720, 2700, 285},
               {{"ValueSource", "=\"Nr. \" & [n] & \": \" & Format([amount], \"#,##0.00\")"}});
    addControl(r, SectionPageFooter, ControlTypeTextBox, "PageNo", {6000, 0, 3600, 285},
               {{"ValueSource", "=\"Seite \" & [Page] & \" von \" & [Pages]"}, {"Alignment", 3}});
    compareWithGolden(r, "labels");
}

// The pages of records in no order, in a German and an English locale.
TEST_F(Golden, MixedRecordsGroupedAndFormatted)
{
    // The database is built once and read by the reports of both locales.
    const QString database = mixedDatabase(dir.filePath("items.sqlite"));
    // Each pair gives the locale to set and the name of the golden dump to compare against.
    for (const auto& [locale, name] : {std::pair{QLocale(QLocale::German, QLocale::Germany), "mixed-de"},
                                       std::pair{QLocale(QLocale::English, QLocale::UnitedStates), "mixed-en"}}) {
        QLocale::setDefault(locale);
        // A new report is opened and built after each locale change, so each dump comes from a
        // report built entirely under its own locale; TearDown then restores the C locale.
        ScopedReport report(ReportEngine::instance()->OpenReport());
        mixedReport(*report.report, database);
        compareWithGolden(*report.report, QString::fromLatin1(name));
    }
}
