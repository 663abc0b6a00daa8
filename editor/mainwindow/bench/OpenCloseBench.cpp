// The cycles a user repeats on a small report, each ending with no report
// window open: the report opened into its window and closed again (Ctrl+O,
// Ctrl+F4); opened, its preview shown and hidden, and closed; a new report
// made and closed unsaved. The time of one cycle, and the heap the cycles
// leave behind, which must not grow with their count. And what a design
// control costs on the heap in a shown window beside its engine control.

#include "BenchWindow.h"

#include "common/engine/ReportCollections.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "editor/designer/DesignSurface.h"
#include "common/testsupport/BenchMain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>

namespace {

constexpr int ReportControls = 12;

struct Bench {
    frmMainFrame* main = nullptr;
    QString path;
};

// Bytes the program holds on the heap now.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void settle()
{
    // The closed window and what it owned go at the next turn of the loop.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The bench window with no report open; the small report's file in path.
Bench& setUp()
{
    static Bench b;
    if (b.main)
        return b;
    b.main = bench::OpenBenchWindow(ReportControls, QStringLiteral("small.tlp"));
    if (frmReportEditor* editor = b.main->ReportHost()->ReportWindows().value(0)) {
        b.path = editor->Document().Report()->FileName();
        b.main->CloseActiveReport();
    }
    settle();
    return b;
}

// The one report window open, holding a report of `controls` controls;
// null when there is not exactly one.
frmReportEditor* onlyWindow(Bench& b, int controls)
{
    const QList<frmReportEditor*> open = b.main->ReportHost()->ReportWindows();
    if (open.size() != 1 || !open[0]->Document().Report() || open[0]->Document().Report()->Controls()->Count() != controls)
        return nullptr;
    return open[0];
}

// Closes the active report window; true when no window and no report is
// left open.
bool closeReport(Bench& b)
{
    b.main->CloseActiveReport();
    settle();
    return b.main->ReportHost()->ReportWindows().isEmpty() && engine::ReportEngine::instance()->Reports().Count() == 0;
}

bool openReport(Bench& b)
{
    QString path = b.path;
    return TheApplication().OpenReport(path, false, false) && onlyWindow(b, ReportControls);
}

// Each cycle is false when a step of it did not happen.
bool openAndClose(Bench& b)
{
    return openReport(b) && closeReport(b);
}

bool openPreviewAndClose(Bench& b)
{
    if (!openReport(b))
        return false;
    frmReportEditor* editor = onlyWindow(b, ReportControls);
    b.main->TogglePreview();
    settle();
    const auto* preview = editor->findChild<engine::ReportPreviewWidget*>();
    if (!editor->PreviewVisible() || !preview || !preview->isVisible())
        return false;
    b.main->TogglePreview();
    settle();
    return !editor->PreviewVisible() && closeReport(b);
}

bool newAndClose(Bench& b)
{
    b.main->NewReport();
    return onlyWindow(b, 0) && closeReport(b);
}

using Cycle = bool (*)(Bench&);

void BM_Cycle(benchmark::State& state, Cycle cycle)
{
    Bench& b = setUp();
    for (auto _ : state)
        if (!cycle(b)) {
            state.SkipWithError("a step of the cycle did not happen, or a report window stayed open");
            return;
        }
}
BENCHMARK_CAPTURE(BM_Cycle, OpenAndClose, openAndClose)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Cycle, OpenPreviewAndClose, openPreviewAndClose)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Cycle, NewAndClose, newAndClose)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The heap over two runs of 100 more cycles each, once caches filled in
// the first ones: a window that leaves something behind at its close makes
// it grow by as much each cycle, in both runs. The smaller growth counts,
// so that one thing made once in a run (a cache entry, a table of Qt's
// that doubled, a timer's work on a slow machine) is not taken for a leak.
// What stays is a few tens of bytes a cycle, and under 15 over 400 cycles.
void BM_HeapStaysFlatOverCycles(benchmark::State& state, Cycle cycle)
{
    Bench& b = setUp();
    constexpr int Cycles = 100;
    constexpr qint64 AllowedPerCycle = 256;
    const auto run = [&](int cycles) {
        for (int i = 0; i < cycles; ++i)
            if (!cycle(b))
                return false;
        return true;
    };
    qint64 perCycle = 0;
    for (auto _ : state) {
        const bool warm = run(20);
        const qint64 start = heapInUse();
        const bool first = warm && run(Cycles);
        const qint64 middle = heapInUse();
        const bool second = first && run(Cycles);
        const qint64 end = heapInUse();
        if (!second) {
            state.SkipWithError("a step of the cycle did not happen, or a report window stayed open");
            return;
        }
        perCycle = std::min(middle - start, end - middle) / Cycles;
    }
    state.counters["bytes_per_cycle"] = double(perCycle);
    if (perCycle > AllowedPerCycle)
        state.SkipWithError(QStringLiteral("the heap grew by %1 bytes with each cycle").arg(perCycle).toStdString().c_str());
}
BENCHMARK_CAPTURE(BM_HeapStaysFlatOverCycles, OpenAndClose, openAndClose)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HeapStaysFlatOverCycles, OpenPreviewAndClose, openPreviewAndClose)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HeapStaysFlatOverCycles, NewAndClose, newAndClose)->Unit(benchmark::kMillisecond)->Iterations(1);

// The heap a design control holds in a shown, painted window beside its
// engine control: a report of 4,000 controls and one of 8,000 are each
// opened into the window and, apart, into the engine alone; the 4,000
// controls more cost the window so many bytes more than the engine. At
// most 2,000 bytes a control.
constexpr int FewerControls = 4000;
constexpr qint64 MostBytesPerControl = 2000;

QString largeReportFile(int controls)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heap%1.tlp").arg(controls));
    if (!QFileInfo::exists(path)) {
        engine::Report* report = engine::bench::BuildLargeReport(controls);
        report->Save(path);
        engine::ReportEngine::instance()->CloseReport(report);
    }
    return path;
}

// The heap the engine report of the file holds; -1 when it did not open whole.
qint64 engineHeap(const QString& path, int controls)
{
    settle();
    const qint64 before = heapInUse();
    engine::Report* report = engine::ReportEngine::instance()->OpenReport(path);
    const qint64 held = heapInUse() - before;
    const bool whole = report && report->Controls()->Count() == controls;
    if (report)
        engine::ReportEngine::instance()->CloseReport(report);
    return whole ? held : -1;
}

// The heap the report opened into the shown window holds, painted; -1
// when it did not open whole or its controls were not all shown.
qint64 windowHeap(Bench& b, const QString& path, int controls)
{
    settle();
    const qint64 before = heapInUse();
    QString file = path;
    if (!TheApplication().OpenReport(file, false, false))
        return -1;
    settle();
    frmReportEditor* editor = onlyWindow(b, controls);
    int shown = 0;
    if (editor)
        for (int i = 1; i <= editor->TablCtlUBound(); ++i)
            shown += editor->TablCtl(i) ? 1 : 0;
    const bool painted = editor && editor->isVisible() && editor->picReport()->isVisible();
    const qint64 held = heapInUse() - before;
    if (editor)
        editor->Document().Report()->SetChanged(false);
    return closeReport(b) && painted && shown == controls ? held : -1;
}

void BM_DesignControlHeap(benchmark::State& state)
{
    Bench& b = setUp();
    qint64 perControl = 0;
    qint64 enginePerControl = 0;
    for (auto _ : state) {
        const QString fewer = largeReportFile(FewerControls);
        const QString more = largeReportFile(2 * FewerControls);
        // Once for what is made once (fonts, caches), then measured.
        if (windowHeap(b, fewer, FewerControls) < 0) {
            state.SkipWithError("the report did not open whole into a shown window");
            return;
        }
        const qint64 windowFewer = windowHeap(b, fewer, FewerControls);
        const qint64 windowMore = windowHeap(b, more, 2 * FewerControls);
        const qint64 engineFewer = engineHeap(fewer, FewerControls);
        const qint64 engineMore = engineHeap(more, 2 * FewerControls);
        if (windowFewer < 0 || windowMore < 0 || engineFewer < 0 || engineMore < 0) {
            state.SkipWithError("a report did not open whole, or its window did not show every control");
            return;
        }
        enginePerControl = (engineMore - engineFewer) / FewerControls;
        perControl = ((windowMore - windowFewer) - (engineMore - engineFewer)) / FewerControls;
    }
    state.counters["design_bytes_per_control"] = double(perControl);
    state.counters["engine_bytes_per_control"] = double(enginePerControl);
    if (perControl > MostBytesPerControl)
        state.SkipWithError(QStringLiteral("a design control holds %1 bytes beside its engine control (at most %2)")
                                .arg(perControl)
                                .arg(MostBytesPerControl)
                                .toStdString()
                                .c_str());
}
BENCHMARK(BM_DesignControlHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
