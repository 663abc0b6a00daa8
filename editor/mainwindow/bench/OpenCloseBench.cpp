// A small report opened into its window and closed again, as Ctrl+O and
// Ctrl+F4 do, over and over: the time of one such cycle, and the heap the
// cycles leave behind, which must not grow with their count.

#include "BenchWindow.h"

#include "common/engine/ReportCollections.h"
#include "common/testsupport/BenchMain.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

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
    b.main = bench::OpenBenchWindow(12, QStringLiteral("small.tlp"));
    if (frmReportEditor* editor = b.main->ReportHost()->ReportWindows().value(0)) {
        b.path = editor->Document().Report()->FileName();
        b.main->CloseActiveReport();
    }
    settle();
    return b;
}

// Opens the report and closes its window; false when either did not happen.
bool openAndClose(Bench& b)
{
    QString path = b.path;
    if (!TheApplication().OpenReport(path, false, false))
        return false;
    const QList<frmReportEditor*> open = b.main->ReportHost()->ReportWindows();
    if (open.size() != 1 || !open[0]->Document().Report() || open[0]->Document().Report()->Controls()->Count() != 12)
        return false;
    b.main->CloseActiveReport();
    settle();
    return b.main->ReportHost()->ReportWindows().isEmpty() && engine::ReportEngine::instance()->Reports().Count() == 0;
}

void BM_OpenAndClose(benchmark::State& state)
{
    Bench& b = setUp();
    for (auto _ : state)
        if (!openAndClose(b)) {
            state.SkipWithError("the report did not open into one window and close again");
            return;
        }
}
BENCHMARK(BM_OpenAndClose)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The heap after 100 more cycles against the heap before them, once caches
// filled in the first ones: a window that leaves something behind at its
// close makes it grow by as much each cycle.
void BM_HeapStaysFlatOverCycles(benchmark::State& state)
{
    Bench& b = setUp();
    constexpr int Cycles = 100;
    constexpr qint64 AllowedPerCycle = 2048;
    qint64 perCycle = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i)
            if (!openAndClose(b)) {
                state.SkipWithError("the report did not open into one window and close again");
                return;
            }
        const qint64 before = heapInUse();
        for (int i = 0; i < Cycles; ++i)
            if (!openAndClose(b)) {
                state.SkipWithError("the report did not open into one window and close again");
                return;
            }
        perCycle = (heapInUse() - before) / Cycles;
    }
    state.counters["bytes_per_cycle"] = double(perCycle);
    if (perCycle > AllowedPerCycle)
        state.SkipWithError(QStringLiteral("the heap grew by %1 bytes with each open and close").arg(perCycle).toStdString().c_str());
}
BENCHMARK(BM_HeapStaysFlatOverCycles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
