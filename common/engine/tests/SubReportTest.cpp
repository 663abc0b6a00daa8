// Sub-reports inside sub-reports: a report that is being printed further up
// the chain is not printed again (its place stays empty and one Error names
// the circle), the same sub-report may show several times, and nesting stops
// at a fixed depth. The rest of the report prints in every case.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportRenderer.h"

#include "common/testsupport/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace engine;
using namespace enginetest;

namespace {

struct File {
    QString name;
    QStringList subReports; // file names, in the order of their controls
};

// Each file prints the label "in <file>" and below it its sub-reports.
void writeReports(const QString& folder, const std::vector<File>& files)
{
    for (const File& file : files) {
        ScopedReport report(ReportEngine::instance()->OpenReport());
        addControl(*report.report, SectionDetail, ControlTypeLabel, "Label", {0, 0, 3000, 285}, {{"Caption", "in " + file.name}});
        int top = 300;
        for (const QString& sub : file.subReports) {
            addControl(*report.report, SectionDetail, ControlTypeSubReport, QStringLiteral("Sub%1").arg(top), {200, top, 6000, 300},
                       {{"SourceObject", sub}});
            top += 400;
        }
        ASSERT_TRUE(report->Save(QDir(folder).filePath(file.name)));
    }
}

// How often each label text is printed over all pages.
QMap<QString, int> labelsPrinted(ReportRenderer& renderer)
{
    QMap<QString, int> counts;
    for (int p = 1; p <= renderer.pageCount(); ++p) {
        for (const DrawItem& item : renderer.page(p).items) {
            if (item.kind == DrawItem::Kind::Text && item.text.startsWith("in "))
                ++counts[item.text.mid(3)];
        }
    }
    return counts;
}

std::vector<File> chainOf(int files)
{
    std::vector<File> chain;
    for (int i = 0; i < files; ++i)
        chain.push_back({QStringLiteral("r%1.tlp").arg(i), i + 1 < files ? QStringList{QStringLiteral("r%1.tlp").arg(i + 1)} : QStringList{}});
    return chain;
}

QMap<QString, int> once(const QStringList& names)
{
    QMap<QString, int> counts;
    for (const QString& name : names)
        counts[name] = 1;
    return counts;
}

TEST(SubReports, ACircleLeavesItsPlaceEmptyAndIsToldOnce)
{
    const struct {
        const char* name;
        std::vector<File> files; // the first is opened
        QMap<QString, int> printed;
        qint32 error;         // 0 none
        QString errorText;
    } cases[] = {
        {"a -> b -> a", {{"a.tlp", {"b.tlp"}}, {"b.tlp", {"a.tlp"}}}, once({"a.tlp", "b.tlp"}), errSubReportCycle, "a.tlp -> b.tlp -> a.tlp"},
        {"a -> a", {{"a.tlp", {"a.tlp"}}}, once({"a.tlp"}), errSubReportCycle, "a.tlp -> a.tlp"},
        {"a -> b -> c -> b", {{"a.tlp", {"b.tlp"}}, {"b.tlp", {"c.tlp"}}, {"c.tlp", {"b.tlp"}}}, once({"a.tlp", "b.tlp", "c.tlp"}),
         errSubReportCycle, "b.tlp -> c.tlp -> b.tlp"},
        {"a -> b twice", {{"a.tlp", {"b.tlp", "b.tlp"}}, {"b.tlp", {}}}, {{"a.tlp", 1}, {"b.tlp", 2}}, 0, ""},
        {"a -> b -> c and a -> c", {{"a.tlp", {"b.tlp", "c.tlp"}}, {"b.tlp", {"c.tlp"}}, {"c.tlp", {}}},
         {{"a.tlp", 1}, {"b.tlp", 1}, {"c.tlp", 2}}, 0, ""},
        {"seven levels below the main report", chainOf(8), once({"r0.tlp", "r1.tlp", "r2.tlp", "r3.tlp", "r4.tlp", "r5.tlp", "r6.tlp", "r7.tlp"}),
         0, ""},
        {"eight levels below the main report", chainOf(10),
         once({"r0.tlp", "r1.tlp", "r2.tlp", "r3.tlp", "r4.tlp", "r5.tlp", "r6.tlp", "r7.tlp"}), errSubReportTooDeep, "r8.tlp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeReports(dir.path(), c.files);
        ScopedReport report(ReportEngine::instance()->OpenReport(dir.filePath(c.files.front().name)));
        ASSERT_TRUE(report);
        ErrorRecorder errors;
        errors.watch(report.report);

        ReportRenderer& renderer = report->renderer(true);
        ASSERT_GE(renderer.pageCount(), 1);
        EXPECT_EQ(labelsPrinted(renderer), c.printed);
        std::vector<QString> told;
        for (const auto& [number, text] : errors.errors()) {
            if (number != errStatus)
                told.push_back(QString::number(number) + " " + text);
        }
        if (c.error == 0) {
            EXPECT_TRUE(told.empty()) << told.front().toStdString();
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_TRUE(told.front().startsWith(QString::number(c.error))) << told.front().toStdString();
            EXPECT_TRUE(told.front().contains(c.errorText)) << told.front().toStdString();
        }
        // An export lays the report out anew and writes it.
        EXPECT_TRUE(report->Export("PDF", dir.filePath("out.pdf"), "", false));
        EXPECT_TRUE(QFileInfo(dir.filePath("out.pdf")).size() > 0);
    }
}

// Files f0 ... f<levels>, each naming the next `fan` times; the last names none.
std::vector<File> fanOf(int levels, int fan)
{
    std::vector<File> files;
    for (int i = 0; i <= levels; ++i)
        files.push_back({QStringLiteral("f%1.tlp").arg(i),
                         i < levels ? QStringList(fan, QStringLiteral("f%1.tlp").arg(i + 1)) : QStringList{}});
    return files;
}

// How many reports the engine made while `work` ran: each takes the next
// report id, so two new reports around it tell.
int reportsMadeBy(const std::function<void()>& work)
{
    ScopedReport before(ReportEngine::instance()->OpenReport());
    work();
    ScopedReport after(ReportEngine::instance()->OpenReport());
    return after->ReportID() - before->ReportID() - 1;
}

struct FanCase {
    const char* name;
    int levels, fan;
    int printed; // sub-reports printed, over all levels
    bool bounded;
    int cpuLimitMs;
};

// Lays out the fan's first file and checks what it printed and told.
void checkFan(const FanCase& c)
{
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    writeReports(dir.path(), fanOf(c.levels, c.fan));
    ScopedReport report(ReportEngine::instance()->OpenReport(dir.filePath("f0.tlp")));
    ASSERT_TRUE(report);
    ErrorRecorder errors;
    errors.watch(report.report);
    int printed = -1;
    qint64 cpu = 0;
    const int made = reportsMadeBy([&] {
        const qint64 before = testsupport::threadCpuMilliseconds();
        ReportRenderer& renderer = report->renderer(true);
        const QMap<QString, int> labels = labelsPrinted(renderer);
        cpu = testsupport::threadCpuMilliseconds() - before;
        printed = 0;
        for (auto it = labels.begin(); it != labels.end(); ++it)
            printed += it.key() == QLatin1String("f0.tlp") ? 0 : it.value();
    });
    std::cout << "[ info ] " << c.name << ": " << printed << " sub-reports printed, " << made << " files read, " << cpu
              << " ms CPU" << std::endl;
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(made, c.levels) << "each file is read once";
    EXPECT_LT(cpu, c.cpuLimitMs);
    int tooMany = 0;
    for (const auto& [number, text] : errors.errors()) {
        if (number == errSubReportsTooMany) {
            ++tooMany;
            EXPECT_TRUE(text.contains(QString::number(ReportRenderer::MaxSubReports))) << text.toStdString();
        } else {
            EXPECT_EQ(number, errStatus) << text.toStdString();
        }
    }
    EXPECT_EQ(tooMany > 0, c.bounded);
}

// Sub-reports that each name the next several times multiply: every
// control names the same file, which is read once for the whole report,
// and beyond a total of sub-reports the rest are left out with an Error.
TEST(SubReports, AFanOfSubReportsReadsEachFileOnceAndIsBounded)
{
    const FanCase cases[] = {
        {"two each over seven levels", 7, 2, 2 + 4 + 8 + 16 + 32 + 64 + 128, false, 3000},
        {"four each over six levels", 6, 4, ReportRenderer::MaxSubReports, true, 4000},
        {"forty each over two levels", 2, 40, ReportRenderer::MaxSubReports, true, 4000},
    };
    for (const FanCase& c : cases)
        checkFan(c);
}

// The fan of the report: ten each over six levels would make a million.
TEST(SubReports, AFanOfAMillionSubReportsStopsAtTheBound)
{
    checkFan({"ten each over six levels", 6, 10, ReportRenderer::MaxSubReports, true, 6000});
}

// Each sub-report reads its own records: a report naming one whose
// records are large many times prints it until their records together
// reach the bound, and leaves out the rest with an Error.
TEST(SubReports, TheRecordsOfAllSubReportsTogetherAreBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(examplesDir() + "/sample.sqlite", dir.filePath("sample.sqlite")));
    {
        // Two megabytes of text (a million characters) in its one record.
        ScopedReport sub(ReportEngine::instance()->OpenReport());
        sub->SetProperty("Connection", "sample.sqlite");
        sub->SetProperty("RecordSource", "SELECT printf('%.*c', 1000000, 'x') AS t");
        addControl(*sub.report, SectionDetail, ControlTypeLabel, "Label", {0, 0, 3000, 285}, {{"Caption", "in sub"}});
        ASSERT_TRUE(sub->Save(dir.filePath("sub.tlp")));
    }
    writeReports(dir.path(), {{"main.tlp", QStringList(200, QStringLiteral("sub.tlp"))}});
    ScopedReport report(ReportEngine::instance()->OpenReport(dir.filePath("main.tlp")));
    ASSERT_TRUE(report);
    ErrorRecorder errors;
    errors.watch(report.report);
    const int printed = labelsPrinted(report->renderer(true)).value("sub");
    EXPECT_GT(printed, 50);
    EXPECT_LT(printed, 200);
    int told = 0;
    for (const auto& [number, text] : errors.errors())
        told += number == errSubReportsTooMany && text.contains(QStringLiteral("%1 MB").arg(MaxRecordBytes / (1024 * 1024)));
    EXPECT_GT(told, 0);
}

// A converted report names its sub-report "X.TLP", while its conversion
// leaves "X.tlz" (or "x.tlp" when the engine did not save it): the
// sub-report is found under the file the conversion left. A report whose
// sub-report file is there as named opens that one.
TEST(SubReports, AConvertedReportFindsTheFileItsConversionLeft)
{
    const struct {
        const char* name;
        const char* named;  // SourceObject
        const char* file;   // what lies in the folder
        bool printed;
    } cases[] = {
        {"existing report", "b.tlp", "b.tlp", true},
        {"converted pair", "B.TLP", "B.tlz", true},
        {"saved under another case", "B.TLP", "b.tlp", true},
        {"a .tlz named as such", "b.tlz", "b.tlz", true},
        {"nothing of that name", "C.TLP", "B.tlz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeReports(dir.path(), {{"a.tlp", {QString::fromUtf8(c.named)}}, {QString::fromUtf8(c.file), {}}});
        // Beside the file the sub-report names, a different one that must not be taken.
        if (QString::fromUtf8(c.file) == QLatin1String("b.tlp"))
            writeReports(dir.path(), {{"b.tlz", {}}});
        ScopedReport report(ReportEngine::instance()->OpenReport(dir.filePath("a.tlp")));
        ASSERT_TRUE(report);
        ErrorRecorder errors;
        errors.watch(report.report);
        ReportRenderer& renderer = report->renderer(true);
        const QMap<QString, int> printed = labelsPrinted(renderer);
        EXPECT_EQ(printed.value(QString::fromUtf8(c.file)), c.printed ? 1 : 0);
        bool notFound = false;
        for (const auto& [number, text] : errors.errors())
            notFound = notFound || text.contains(QStringLiteral("cannot be found"));
        EXPECT_EQ(notFound, !c.printed);
    }
}

// The search ignoring case reads a bounded part of the folder: a folder of
// many files is not listed whole for a sub-report that is not there, and
// an earlier name wins over a later one. Counted in entries read.
TEST(SubReports, TheSearchIgnoringCaseReadsABoundedPartOfTheFolder)
{
    QTemporaryDir dir;
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("other%1.tlp").arg(i)), "x"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("B.tlz"), "x"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("b.TLP"), "x"));
    const QStringList names{QStringLiteral("b.tlp"), QStringLiteral("b.tlz")};
    qsizetype read = 0;
    EXPECT_EQ(findFileIgnoringCase(dir.path(), names, 1000, &read), dir.filePath("b.TLP"));
    EXPECT_LE(read, 62);
    EXPECT_EQ(findFileIgnoringCase(dir.path(), {QStringLiteral("c.tlp")}, 1000, &read), QString());
    EXPECT_EQ(read, 62);
    // Beyond the bound nothing more is read.
    EXPECT_EQ(findFileIgnoringCase(dir.path(), {QStringLiteral("c.tlp")}, 20, &read), QString());
    EXPECT_EQ(read, 20);
    static_assert(MaxFolderEntriesSearched <= 100000);
}

// The texts a control of that name prints over all pages, in order.
QStringList printedBy(ReportRenderer& renderer, const QString& name)
{
    QStringList texts;
    for (int p = 1; p <= renderer.pageCount(); ++p) {
        for (const DrawItem& item : renderer.page(p).items) {
            if (item.kind == DrawItem::Kind::Text && item.control && item.control->name() == name)
                texts << item.text;
        }
    }
    return texts;
}

class LinkedSubReport : public SampleReportTest {};

// The sample's customer sub-report linked to the current customer shows
// that customer in every kind of band; without a link it shows them all.
TEST_F(LinkedSubReport, ShowsTheRowsOfTheCurrentMasterRecordInEveryBand)
{
    ReportRenderer& plain = report->renderer(true);
    const QStringList groups = printedBy(plain, QStringLiteral("Kunde")); // one per customer's group
    const QStringList details = printedBy(plain, QStringLiteral("Datum")); // one per order
    ASSERT_GT(groups.size(), 1);
    ASSERT_GT(details.size(), groups.size());
    const QStringList everyone = printedBy(plain, QStringLiteral("Name")); // the sub-report in the report footer
    ASSERT_GE(everyone.size(), groups.size());

    // Each order's customer, in order.
    QStringList orderCustomers;
    QString customer;
    for (int p = 1; p <= plain.pageCount(); ++p) {
        for (const DrawItem& item : plain.page(p).items) {
            if (item.kind != DrawItem::Kind::Text || !item.control)
                continue;
            if (item.control->name() == QLatin1String("Kunde"))
                customer = item.text;
            else if (item.control->name() == QLatin1String("Datum"))
                orderCustomers << customer;
        }
    }
    const struct {
        const char* name;
        int band;
        bool linked;
        QStringList shown;
    } cases[] = {
        {"group header", SectionFirstGroupHeader, true, groups},
        {"detail", SectionDetail, true, orderCustomers},
        {"group footer", SectionLastGroupFooter, true, groups},
        {"report footer", SectionReportFooter, true, {groups.last()}},
        {"report header", SectionReportHeader, true, {groups.first()}},
        {"report footer without a link", SectionReportFooter, false, everyone},
    };
    ReportControl* sub = report->Controls()->Item(QStringLiteral("Kunden"));
    ASSERT_TRUE(sub);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sub->SetProperty(QStringLiteral("SectionType"), c.band));
        sub->SetProperty(QStringLiteral("Top"), 0);
        sub->SetProperty(QStringLiteral("LinkMasterFields"), c.linked ? QStringLiteral("customer") : QString());
        sub->SetProperty(QStringLiteral("LinkChildFields"), c.linked ? QStringLiteral("name") : QString());
        EXPECT_EQ(printedBy(report->renderer(true), QStringLiteral("Name")), c.shown);
    }
}

} // namespace

// A sub-report's running sum belongs to its link value: the records of the
// second master record start from 0, not from where the first one ended.
TEST(SubReports, RunningSumsStartAfreshForEachLinkValue)
{
    QTemporaryDir dir;
    // Six sales, two per region: North 0.5 and 3.5, South 1.5 and 4.5, West
    // 2.5 and 5.5.
    const QString database = makeSalesDatabase(dir.filePath("sales.sqlite"), 6);
    const QString sub = dir.filePath("sales_of_region.tlp");
    {
        ScopedReport made(ReportEngine::instance()->OpenReport());
        made->SetProperty("Connection", database);
        made->SetProperty("RecordSource", "sales");
        addControl(*made.report, SectionDetail, ControlTypeTextBox, "OverReport", {0, 0, 2000, 285},
                   {{"ValueSource", "=[amount]"}, {"RunningSum", 2}});
        addControl(*made.report, SectionDetail, ControlTypeTextBox, "OverGroup", {2000, 0, 2000, 285},
                   {{"ValueSource", "=[amount]"}, {"RunningSum", 1}});
        ASSERT_TRUE(made->Save(sub));
    }
    ScopedReport master(ReportEngine::instance()->OpenReport());
    master->SetProperty("Connection", database);
    master->SetProperty("RecordSource", "SELECT DISTINCT region FROM sales ORDER BY region");
    addControl(*master.report, SectionDetail, ControlTypeTextBox, "Region", {0, 0, 2000, 285}, {{"ValueSource", "=[region]"}});
    addControl(*master.report, SectionDetail, ControlTypeSubReport, "Sales", {0, 300, 6000, 300},
               {{"SourceObject", sub}, {"LinkMasterFields", "region"}, {"LinkChildFields", "region"}});

    ReportRenderer& renderer = master->renderer(true);
    QStringList shown;
    for (int p = 1; p <= renderer.pageCount(); ++p)
        for (const DrawItem& item : renderer.page(p).items)
            if (item.kind == DrawItem::Kind::Text && item.control)
                shown << item.control->name() + ":" + item.text;
    EXPECT_EQ(shown, QStringList({"Region:North", "OverReport:0.5", "OverGroup:0.5", "OverReport:4", "OverGroup:4",
                                  "Region:South", "OverReport:1.5", "OverGroup:1.5", "OverReport:6", "OverGroup:6",
                                  "Region:West", "OverReport:2.5", "OverGroup:2.5", "OverReport:8", "OverGroup:8"}));
}
