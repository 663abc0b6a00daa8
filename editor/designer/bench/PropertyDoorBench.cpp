// The control property door over a large selection: "FontSize" written to
// 500 selected controls of mixed types in a report of 5,000 (engine writes,
// the design mirror, the undo records), and the same property read over
// that selection. The window is shown, as the user sees it; an Undo after
// each write puts the sizes back, so every write starts from the same
// report and an empty undo group.
//
// The window paints after each write and each Undo, as it does between the
// user's keystrokes: until it paints, the windowing layer keeps every area
// still to be repainted, and an Undo shows the whole design surface again.
// The write must leave nothing behind: the heap in use and the processor
// time of a write and its Undo stay flat over the run and its repetitions.

#include "common/engine/bench/LargeReport.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <set>
#include <vector>

namespace {

constexpr int ReportControls = 5000;
constexpr int SelectedControls = 500;

// One window on the large report with every seventh control selected (all types).
frmReportEditor& selectionWindow()
{
    // Kept to the end of the process: the window outlives every benchmark.
    static frmReportEditor* editor = nullptr;
    if (editor)
        return *editor;
    static QTemporaryDir dir;
    engine::Report* report = engine::bench::BuildLargeReport(ReportControls);
    QString path = dir.filePath(QStringLiteral("doors.tlp"));
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    editor = new frmReportEditor();
    editor->resize(1200, 800);
    editor->OpenReportFile(path, false, false, nullptr);
    editor->show();
    QApplication::processEvents();
    for (int i = 1; i <= editor->TablCtlUBound() && editor->SelCount() < SelectedControls; i += 7)
        if (TablControl* control = editor->TablCtl(i))
            control->setSelected(true);
    return *editor;
}

// The processor time of this thread in milliseconds.
double threadCpuMs()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

// The bytes the heap has handed out and not got back.
double heapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// What the first run of a write and its Undo took once warm; every later
// run and repetition is held to it.
constexpr int WarmUp = 5;
constexpr int Sample = 10;
// A write and its Undo keep nothing: about 0.1 kB a cycle stays behind
// quietly (the allocator's own bookkeeping); one undo group kept would be
// hundreds of kilobytes.
constexpr double HeapGrowthPerCycleLimitKb = 4;
// Generous: a busy machine stretches processor time too.
constexpr double SlowdownLimit = 3;
struct WriteBaseline {
    double heapMb = -1;
    double stepMs = -1;
};

void BM_ControlPropsWriteFontSize(benchmark::State& state)
{
    frmReportEditor& editor = selectionWindow();
    if (editor.SelCount() != SelectedControls) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    std::set<int> types;
    for (int i = 1; i <= editor.TablCtlUBound(); ++i)
        if (const TablControl* c = editor.TablCtl(i); c && c->Selected())
            types.insert(c->ControlType());
    // A size no control of the report has, so the write changes every
    // control with a font.
    constexpr double size = 13;
    // The selected controls whose report control holds the size, and of
    // those the ones whose design control draws it (a line or a rectangle
    // keeps a font size but draws no text).
    struct Shown {
        int held = 0;
        int drawn = 0;
    };
    const auto shownOf = [&](double shown) {
        Shown count;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i) {
            const TablControl* c = editor.TablCtl(i);
            if (!c || !c->Selected())
                continue;
            const engine::ReportControl* control = editor.Document().Report()->Controls()->Item(c->Tag());
            if (control && control->GetProperty(QStringLiteral("FontSize")).toDouble() == shown)
                ++count.held;
            count.drawn += c->FontSize().toDouble() == shown;
        }
        return count;
    };
    const auto showing = [&](double shown) { return shownOf(shown).held; };
    int drawing = -1; // design controls drawing the written size, the same every time
    static WriteBaseline baseline;
    std::vector<double> steps;
    double heapAfterWarmUp = -1;
    int records = -1, group = -1;
    bool written = showing(size) == 0, undone = true;
    QApplication::processEvents();
    for (auto _ : state) {
        const double started = threadCpuMs();
        editor.InitNewUndoGroup();
        editor.Document().SetControlProps(QStringLiteral("FontSize"), false, QString(), size);
        state.PauseTiming();
        QApplication::processEvents();
        double stepMs = threadCpuMs() - started;
        // As many records as controls showing the new size, the same every time.
        const int writtenGroup = editor.Document().Undo().CurrentGroup();
        const int recorded = editor.Document().Undo().RecordCount(writtenGroup);
        if (records < 0) {
            records = recorded;
            group = writtenGroup;
        }
        const Shown shown = shownOf(size);
        if (drawing < 0)
            drawing = shown.drawn;
        written = written && recorded > 0 && recorded == records && shown.held == recorded && shown.drawn > 0 && shown.drawn == drawing;
        // Every write fills the same group: none piles up on the others.
        const double undoStarted = threadCpuMs();
        editor.Document().RunUndoAction(UndoActionUndo);
        QApplication::processEvents();
        stepMs += threadCpuMs() - undoStarted;
        steps.push_back(stepMs);
        undone = undone && writtenGroup == group && showing(size) == 0 &&
                 editor.Document().Undo().CurrentGroup() == group - 1;
        if (steps.size() == WarmUp)
            heapAfterWarmUp = heapInUseMb();
        state.ResumeTiming();
    }
    const double heapMb = heapInUseMb();
    const double firstMs = median(std::vector<double>(steps.begin() + std::min<qsizetype>(WarmUp, qsizetype(steps.size())),
                                                      steps.begin() + std::min<qsizetype>(WarmUp + Sample, qsizetype(steps.size()))));
    const double lastMs = median(std::vector<double>(steps.end() - std::min<qsizetype>(Sample, qsizetype(steps.size())), steps.end()));
    if (baseline.heapMb < 0 && heapAfterWarmUp >= 0) {
        baseline.heapMb = heapAfterWarmUp;
        baseline.stepMs = firstMs;
    }
    state.counters["records"] = records;
    state.counters["types"] = double(types.size());
    state.counters["heap_growth_mb"] = heapMb - baseline.heapMb;
    state.counters["step_cpu_ms_first"] = baseline.stepMs;
    state.counters["step_cpu_ms_last"] = lastMs;
    if (!written)
        state.SkipWithError("a write did not reach the controls or the undo records");
    else if (!undone)
        state.SkipWithError("an Undo did not put the sizes back");
    else if (baseline.heapMb < 0 || steps.size() < size_t(WarmUp + Sample))
        state.SkipWithError("too few writes to tell whether memory and time stay flat");
    else if ((heapMb - baseline.heapMb) * 1024 > HeapGrowthPerCycleLimitKb * double(steps.size() - WarmUp))
        state.SkipWithError(QStringLiteral("the heap grew by %1 kB over %2 writes and their Undo")
                                .arg((heapMb - baseline.heapMb) * 1024, 0, 'f', 1)
                                .arg(steps.size() - WarmUp)
                                .toStdString()
                                .c_str());
    else if (lastMs > SlowdownLimit * baseline.stepMs)
        state.SkipWithError(QStringLiteral("a write and its Undo went from %1 to %2 ms of processor time")
                                .arg(baseline.stepMs, 0, 'f', 1)
                                .arg(lastMs, 0, 'f', 1)
                                .toStdString()
                                .c_str());
}
// A fixed count, so that every run is long enough to show a growth.
BENCHMARK(BM_ControlPropsWriteFontSize)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ControlPropsReadFontSize(benchmark::State& state)
{
    frmReportEditor& editor = selectionWindow();
    QVariant value;
    for (auto _ : state)
        benchmark::DoNotOptimize(value = editor.Document().ControlProps(QStringLiteral("FontSize"), false, QString()));
    // The selection's one size, read from the first selected control with a font.
    QVariant first;
    for (int i = 1; i <= editor.TablCtlUBound() && !first.isValid(); ++i)
        if (const TablControl* c = editor.TablCtl(i); c && c->Selected() && c->FontSize().toDouble() > 0)
            first = c->FontSize().toDouble();
    state.counters["size"] = value.toDouble();
    if (!first.isValid() || value.toDouble() != first.toDouble())
        state.SkipWithError("the read did not give the selection's size");
}
BENCHMARK(BM_ControlPropsReadFontSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
