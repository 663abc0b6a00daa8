// Rendering a long report: 10,000 records with two group levels (and a
// short one of 100 records, whose pages and sums are checked the same way). The
// layout alone (records read, pages broken, the contents of a page left to
// when it is asked for), the layout with every page's contents built (texts,
// formats, sums), and the layout written to PDF page by page. Reports pages
// per second and the peak memory of the process, and fails when the pages
// do not read as they should: their count, the footer of page 2, the city
// sums and the region counts in group order.

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/BenchMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace engine;

namespace {

constexpr int RecordCount = 10000;
constexpr int ShortRecordCount = 100;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The region, city and amount of record `i`.
QString regionOf(int i)
{
    return QStringLiteral("Region %1").arg(i % 7);
}
QString cityOf(int i)
{
    return QStringLiteral("City %1").arg(i % 23);
}
double amountOf(int i)
{
    return i % 100 + 0.25;
}

// A database of `records` sales, made once per count.
QString database(int records)
{
    const QString path = folder().filePath(QStringLiteral("sales%1.sqlite").arg(records));
    static std::set<int> made;
    if (!made.insert(records).second)
        return path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE sales (region TEXT, city TEXT, amount REAL, n INTEGER)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO sales VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < records; ++i) {
            q.addBindValue(regionOf(i));
            q.addBindValue(cityOf(i));
            q.addBindValue(amountOf(i));
            q.addBindValue(i);
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return path;
}

void text(Report* r, int section, const QString& name, int left, const QString& source)
{
    ReportControl* c = r->AddControl(section, ControlTypeTextBox, name);
    c->SetProperty("Left", left);
    c->SetProperty("Width", 2500);
    c->SetProperty("Height", 270);
    c->SetProperty("ValueSource", source);
}

Report* salesReport(int records)
{
    Report* r = ReportEngine::instance()->OpenReport();
    r->SetProperty("Connection", database(records));
    r->SetProperty("RecordSource", "sales");
    r->AddGroup(SectionFirstGroupHeader, "region");
    r->AddGroup(SectionFirstGroupHeader + 1, "city");
    for (int s : {1, 2, 3, 12, 21, 22, 23})
        r->Sections()->Item(s)->SetProperty("Height", false, 300);
    text(r, SectionPageHeader, "Head", 0, "=\"Sales\"");
    text(r, SectionFirstGroupHeader, "Region", 0, "=[region]");
    text(r, SectionFirstGroupHeader + 1, "City", 300, "=[city]");
    text(r, SectionDetail, "N", 600, "=[n]");
    text(r, SectionDetail, "Amount", 4000, "=Format([amount], \"#,##0.00\")");
    text(r, 21, "CitySum", 4000, "=\"Sum \" & Format(Sum([amount]), \"#,##0.00\")");
    text(r, 22, "RegionSum", 4000, "=Count(*) & \" records\"");
    text(r, SectionPageFooter, "txtPage", 6000, "=\"Page \" & [Page] & \" of \" & [Pages]");
    return r;
}

// The pages of the report of `records` on the default paper: every band
// prints one line of 300 twips, 46 of them between the page header and
// footer; a region and a city open with a header and close with a footer.
int expectedPages(int records)
{
    constexpr int LinesPerPage = 46;
    std::set<QString> regions, cities;
    for (int i = 0; i < records; ++i) {
        regions.insert(regionOf(i));
        cities.insert(regionOf(i) + QLatin1Char('/') + cityOf(i));
    }
    const int lines = records + 2 * int(regions.size() + cities.size());
    return (lines + LinesPerPage - 1) / LinesPerPage;
}

// What the group footers print, in the order of the groups: the sum of
// the amounts of each city within its region, the records of each region.
struct GroupTotals {
    std::vector<double> citySums;
    std::vector<int> regionCounts;
};

GroupTotals expectedTotals(int records)
{
    std::map<QString, std::map<QString, double>> sums;
    std::map<QString, int> counts;
    for (int i = 0; i < records; ++i) {
        sums[regionOf(i)][cityOf(i)] += amountOf(i);
        ++counts[regionOf(i)];
    }
    GroupTotals totals;
    for (const auto& [region, cities] : sums) {
        for (const auto& city : cities)
            totals.citySums.push_back(city.second);
        totals.regionCounts.push_back(counts[region]);
    }
    return totals;
}

// The totals in a text: a city sum of any size follows "Sum " ("#,##0.00").
GroupTotals totalsIn(const QString& text)
{
    GroupTotals totals;
    static const QRegularExpression sum(QStringLiteral("\\bSum (\\d{1,3}(?:,\\d{3})*\\.\\d{2})\\b"));
    for (const QRegularExpressionMatch& m : sum.globalMatch(text))
        totals.citySums.push_back(m.captured(1).remove(QLatin1Char(',')).toDouble());
    static const QRegularExpression count(QStringLiteral("\\b(\\d+) records\\b"));
    for (const QRegularExpressionMatch& m : count.globalMatch(text))
        totals.regionCounts.push_back(m.captured(1).toInt());
    return totals;
}

bool sameTotals(const GroupTotals& printed, const GroupTotals& expected)
{
    if (printed.citySums.size() != expected.citySums.size() || printed.regionCounts != expected.regionCounts)
        return false;
    for (size_t i = 0; i < expected.citySums.size(); ++i)
        if (std::abs(printed.citySums[i] - expected.citySums[i]) > 0.001)
            return false;
    return true;
}

void fail(benchmark::State& state, const QString& error)
{
    if (!state.error_occurred())
        state.SkipWithError(error.toStdString().c_str());
}

// The time counts only for a report that prints what it should: its page
// count, the footer of page 2 reading "Page 2 of" that count, and (with
// `contents`) the group footers of all pages.
void checkPages(benchmark::State& state, ReportRenderer& renderer, bool contents, int records)
{
    state.counters["pages"] = renderer.pageCount();
    if (renderer.pageCount() != expectedPages(records))
        return fail(state, QStringLiteral("%1 pages, not %2").arg(renderer.pageCount()).arg(expectedPages(records)));
    const QString expected = QStringLiteral("Page 2 of %1").arg(renderer.pageCount());
    QString printed;
    for (const DrawItem& item : renderer.page(2).items) {
        if (item.kind == DrawItem::Kind::Text && item.section == SectionPageFooter)
            printed = item.text;
    }
    if (printed != expected)
        return fail(state, QStringLiteral("the footer of page 2 reads \"%1\", not \"%2\"").arg(printed, expected));
    if (!contents)
        return;
    QString footers;
    for (int p = 1; p <= renderer.pageCount(); ++p)
        for (const DrawItem& item : renderer.page(p).items)
            if (item.kind == DrawItem::Kind::Text && isGroupFooter(item.section))
                footers += item.text + QLatin1Char('\n');
    if (!sameTotals(totalsIn(footers), expectedTotals(records)))
        fail(state, QStringLiteral("the group footers do not print the sums of the records"));
}

// The PDF holds the pages and, read back as text, the group totals.
void checkPdf(benchmark::State& state, const QString& path, int records)
{
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const qsizetype pages = bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ");
    if (pages != expectedPages(records))
        return fail(state, QStringLiteral("the PDF has %1 pages, not %2").arg(pages).arg(expectedPages(records)));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return fail(state, QStringLiteral("pdftotext is needed to read the PDF back"));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    reader.waitForFinished(60000);
    if (!sameTotals(totalsIn(QString::fromUtf8(reader.readAllStandardOutput())), expectedTotals(records)))
        fail(state, QStringLiteral("the PDF does not print the group sums of the records"));
}

void BM_LayoutAndPdf(benchmark::State& state)
{
    const int records = int(state.range(0));
    Report* report = salesReport(records);
    const QString target = folder().filePath(QStringLiteral("sales.pdf"));
    int pages = 0;
    for (auto _ : state) {
        ReportRenderer& renderer = report->renderer(true);
        pages = renderer.pageCount();
        QString error;
        if (!exportPdf(renderer, target, 0, 0, QStringLiteral("bench"), error)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    checkPages(state, report->renderer(), false, records);
    checkPdf(state, target, records);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    ReportEngine::instance()->CloseReport(report);
}

// Reading the records and breaking them into pages; no page's contents.
void BM_LayoutReadAndBreakPages(benchmark::State& state)
{
    const int records = int(state.range(0));
    Report* report = salesReport(records);
    for (auto _ : state)
        benchmark::DoNotOptimize(report->renderer(true).pageCount());
    checkPages(state, report->renderer(), false, records);
    ReportEngine::instance()->CloseReport(report);
}

// The layout with the contents of every page built, as a preview paged
// through to the end or an output needs them.
void BM_LayoutWithPageContents(benchmark::State& state)
{
    const int records = int(state.range(0));
    Report* report = salesReport(records);
    size_t items = 0;
    for (auto _ : state) {
        ReportRenderer& renderer = report->renderer(true);
        items = 0;
        for (int p = 1; p <= renderer.pageCount(); ++p)
            items += renderer.page(p).items.size();
    }
    state.counters["items"] = double(items);
    checkPages(state, report->renderer(), true, records);
    ReportEngine::instance()->CloseReport(report);
}

BENCHMARK(BM_LayoutReadAndBreakPages)->Unit(benchmark::kMillisecond)->Arg(RecordCount)->Arg(ShortRecordCount);
BENCHMARK(BM_LayoutWithPageContents)->Unit(benchmark::kMillisecond)->Arg(RecordCount)->Arg(ShortRecordCount);
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(RecordCount)->Arg(ShortRecordCount);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
