// Opening and saving a large report: 5,000 controls spread over all 26 bands
// (ten group levels), in the XML and the zip file kinds.

#include "common/engine/bench/LargeReport.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/BenchMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Every benchmark checks that a reopened report has exactly this many controls.
constexpr int ControlCount = 5000;

QTemporaryDir& folder()
{
    // One folder serves the whole run; QTemporaryDir removes it when this static object is
    // destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

QString savedFile(const char* extension)
{
    const QString path = folder().filePath(QStringLiteral("large") + extension);
    // Slot 1 stands for ".tlz" and slot 0 for any other extension. A failed save leaves its slot
    // false, so the next call builds and saves again.
    static bool done[2] = {};
    bool& isDone = done[QString(extension) == ".tlz"];
    if (!isDone) {
        Report* report = engine::bench::BuildLargeReport(ControlCount);
        isDone = report->Save(path);
        ReportEngine::instance()->CloseReport(report);
    }
    return path;
}

void BM_Open(benchmark::State& state, const char* extension)
{
    const QString path = savedFile(extension);
    for (auto _ : state) {
        Report* report = ReportEngine::instance()->OpenReport(path);
        if (!report || report->Controls()->Count() != ControlCount) {
            state.SkipWithError("the report did not open");
            break;
        }
        // Closing the report is left out of the measured time.
        state.PauseTiming();
        ReportEngine::instance()->CloseReport(report);
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State& state, const char* extension)
{
    // The report is opened once, outside the loop, so only saving is timed.
    Report* report = ReportEngine::instance()->OpenReport(savedFile(extension));
    const QString target = folder().filePath(QStringLiteral("copy") + extension);
    for (auto _ : state) {
        if (!report->Save(target)) {
            state.SkipWithError("the report was not saved");
            break;
        }
    }
    ReportEngine::instance()->CloseReport(report);
    // The copy reads back whole.
    Report* copy = ReportEngine::instance()->OpenReport(target);
    const int controls = copy ? copy->Controls()->Count() : 0;
    state.counters["controls"] = controls;
    state.counters["bytes"] = double(QFileInfo(target).size());
    if (copy)
        ReportEngine::instance()->CloseReport(copy);
    // This skips only when no earlier error was set, so the first message is kept.
    if (controls != ControlCount && !state.error_occurred())
        state.SkipWithError("the saved copy does not hold every control");
}

BENCHMARK_CAPTURE(BM_Open, tlp, ".tlp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, tlp, ".tlp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, tlz, ".tlz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, tlz, ".tlz")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A Qt application object exists for the whole run before any benchmark starts.
    QCoreApplication app(argc, argv);
    return testsupport::RunBenchmarks(argc, argv);
}
