// Rendering a long report: 10,000 records with two group levels, laid out
// and written to PDF page by page. Reports pages per second and the peak
// memory of the process, and fails when the pages do not read as they should.

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExport.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/BenchMain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace engine;

namespace {

constexpr int RecordCount = 10000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString database()
{
    const QString path = folder().filePath(QStringLiteral("sales.sqlite"));
    static bool made = false;
    if (made)
        return path;
    made = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE sales (region TEXT, city TEXT, amount REAL, n INTEGER)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO sales VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < RecordCount; ++i) {
            q.addBindValue(QStringLiteral("Region %1").arg(i % 7));
            q.addBindValue(QStringLiteral("City %1").arg(i % 23));
            q.addBindValue(i % 100 + 0.25);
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

Report* salesReport()
{
    Report* r = ReportEngine::instance()->OpenReport();
    r->SetProperty("Connection", database());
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
    text(r, 21, "CitySum", 4000, "=Format(Sum([amount]), \"#,##0.00\")");
    text(r, 22, "RegionSum", 4000, "=Count(*) & \" records\"");
    text(r, SectionPageFooter, "txtPage", 6000, "=\"Page \" & [Page] & \" of \" & [Pages]");
    return r;
}

// The time counts only for a report that prints what it should: the footer
// of page 2 reads "Page 2 of" the page count.
void checkOutput(benchmark::State& state, ReportRenderer& renderer)
{
    if (state.error_occurred())
        return;
    const QString expected = QStringLiteral("Page 2 of %1").arg(renderer.pageCount());
    QString printed;
    for (const DrawItem& item : renderer.page(2).items) {
        if (item.kind == DrawItem::Kind::Text && item.section == SectionPageFooter)
            printed = item.text;
    }
    if (printed != expected)
        state.SkipWithError(QStringLiteral("the footer of page 2 reads \"%1\", not \"%2\"").arg(printed, expected).toStdString().c_str());
}

void BM_LayoutAndPdf(benchmark::State& state)
{
    Report* report = salesReport();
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
    checkOutput(state, report->renderer());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    ReportEngine::instance()->CloseReport(report);
}

void BM_LayoutOnly(benchmark::State& state)
{
    Report* report = salesReport();
    for (auto _ : state)
        benchmark::DoNotOptimize(report->renderer(true).pageCount());
    checkOutput(state, report->renderer());
    ReportEngine::instance()->CloseReport(report);
}

BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
