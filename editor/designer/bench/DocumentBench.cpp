// Opening a report of 5,000 controls over all 26 bands (ten group levels)
// into a designer window, up to the end of the first paint of its design
// view: the engine load, every band and design control built and stacked,
// the window shown, laid out and painted.

#include "common/engine/bench/LargeReport.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "editor/designer/bench/FirstDesignPaint.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/shell/Application.h"
#include "common/testsupport/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace engine;

namespace {

constexpr int ControlCount = 5000;

// Builds the large report only on the first call, saves it into a temporary directory kept until
// the process ends, and closes the engine's copy; an empty path means it is not built yet, so
// later calls return the cached file.
QString largeReportFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    Report* report = engine::bench::BuildLargeReport(ControlCount);
    path = dir.filePath(QStringLiteral("large.tlp"));
    report->Save(path);
    ReportEngine::instance()->CloseReport(report);
    return path;
}

// Each timed iteration covers constructing the window, opening the file, showing it and waiting
// for the first design paint; the teardown is paused out of the timing.
void BM_OpenIntoDesignView(benchmark::State& state)
{
    const QString path = largeReportFile();
    for (auto _ : state) {
        auto* editor = new frmReportEditor();
        editor->resize(1200, 800);
        QString name = path;
        ::bench::FirstDesignPaint paint;
        const bool ok = editor->OpenReportFile(name, false, false, nullptr);
        editor->show();
        const bool painted = paint.Wait();
        state.PauseTiming();
        // An incomplete open, or a control count other than 5,000, is reported before a missing
        // paint.
        const char* error = !ok || editor->ControlCount() != ControlCount ? "the report did not open completely"
            : !painted                                                   ? "the design view was never painted"
                                                                         : nullptr;
        // Marked unchanged so that closing does not treat the report as modified.
        if (editor->Document().Report()) {
            editor->Document().Report()->SetChanged(false);
            editor->CloseReport(false);
        }
        delete editor;
        state.ResumeTiming();
        // Checked only after the window is deleted, so a failed iteration cleans up too; the break
        // ends the remaining iterations.
        if (error) {
            state.SkipWithError(error);
            break;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident size in kilobytes on Linux, so dividing by 1024
    // gives megabytes.
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenIntoDesignView)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // A platform set by the caller is kept; otherwise offscreen, so the bench runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Application application;
    return testsupport::RunBenchmarks(argc, argv);
}
