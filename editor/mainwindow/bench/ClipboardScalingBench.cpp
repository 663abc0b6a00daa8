// How paste, delete and the undo of each grow with the report: each is run
// on reports of 2,000, 4,000 and 8,000 controls, with every other control
// selected (1,000 to 4,000 controls pasted, deleted and brought back), and
// twice the controls may cost at most 2.2 times the work, from 2,000 to
// 4,000 as from 4,000 to 8,000; the program ends non-zero when a step costs
// more. The work is the instructions the thread runs in the step alone, the
// median of three runs on each size, where the processor's counter can be
// read; elsewhere it is the step's thread CPU time, the least of three runs
// (a burst of load on a shared core stretches single runs). A ratio above
// the bound is measured again, up to three times, before the run fails.
// The figures are shown with the machine's load while they were measured.
// Each run checks that it did what its name says: every selected control
// pasted, every pasted one taken back by the undo, every selected control
// deleted, every deleted one back at its place in the drawing order.
//
// Each counted step is out of line so that a profiler can count it alone:
// valgrind --tool=callgrind --toggle-collect='*timedStep*'
// runs each step once and writes one count a step, named by the step and
// the report's size ("the undo of paste on 8000").

#include "BenchWindow.h"

#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/testsupport/BenchMain.h"
#include "common/testsupport/TestSupport.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#if __has_include(<linux/perf_event.h>)
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

constexpr int SmallReport = 2000;
constexpr double MostForTwice = 2.2;
// Counted by a profiler, one run gives the figures a quiet machine would.
bool profiled()
{
#ifdef RUNNING_ON_VALGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}
const int RunsPerSize = profiled() ? 1 : 3;
const int Attempts = profiled() ? 1 : 3;

frmMainFrame*& mainWindow()
{
    static frmMainFrame* main = nullptr;
    return main;
}

QString reportFile(int controls)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scaling%1.tlp").arg(controls));
    if (!QFileInfo::exists(path)) {
        engine::Report* report = engine::bench::BuildLargeReport(controls);
        report->Save(path);
        engine::ReportEngine::instance()->CloseReport(report);
    }
    return path;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The report of `controls` controls open as the main window's only one;
// null when it did not open whole.
frmReportEditor* openReport(int controls)
{
    if (!mainWindow()) {
        mainWindow() = bench::OpenBenchWindow(12, QStringLiteral("first.tlp"));
        mainWindow()->CloseActiveReport();
        settle();
    }
    QString path = reportFile(controls);
    if (!TheApplication().OpenReport(path, false, false))
        return nullptr;
    settle();
    const QList<frmReportEditor*> open = mainWindow()->ReportHost()->ReportWindows();
    if (open.size() != 1 || !open[0]->Document().Report() || open[0]->Document().Report()->Controls()->Count() != controls)
        return nullptr;
    return open[0];
}

void closeReport(frmReportEditor* editor)
{
    if (editor->Document().Report())
        editor->Document().Report()->SetChanged(false);
    mainWindow()->CloseActiveReport();
    settle();
}

int controlCount(frmReportEditor* editor)
{
    return editor->Document().Report()->Controls()->Count();
}

QStringList drawingOrder(frmReportEditor* editor)
{
    QStringList names;
    for (const engine::ReportControl* control : *editor->Document().Report()->Controls())
        names << control->name();
    return names;
}

// Selects every other control of the drawing order; how many it selected.
int selectEveryOther(frmReportEditor* editor)
{
    editor->Tools().Selection().SelectSectionBand(false, -1);
    editor->Tools().Selection().SelectControls(false, -1);
    QHash<QString, TablControl*> designs;
    for (int i = 1; i <= editor->TablCtlUBound(); ++i)
        if (TablControl* design = editor->TablCtl(i))
            designs.insert(design->Tag(), design);
    int selected = 0;
    bool take = false;
    for (const QString& name : drawingOrder(editor)) {
        take = !take;
        if (TablControl* design = take ? designs.value(name) : nullptr) {
            design->setSelected(true);
            ++selected;
        }
    }
    return selected;
}

// The work of a step: the instructions the thread ran in it where the
// processor's counter can be read (a figure load does not change), else its
// thread CPU time in microseconds.
class WorkCounter {
public:
    static WorkCounter& instance()
    {
        static WorkCounter counter;
        return counter;
    }
    bool countsInstructions() const { return m_fd >= 0; }
    qint64 now() const
    {
#ifdef PERF_COUNT_HW_INSTRUCTIONS
        if (m_fd >= 0) {
            quint64 count = 0;
            if (::read(m_fd, &count, sizeof count) == ssize_t(sizeof count))
                return qint64(count);
        }
#endif
        return testsupport::threadCpuMicroseconds();
    }

private:
    WorkCounter()
    {
#ifdef PERF_COUNT_HW_INSTRUCTIONS
        if (profiled())
            return;
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        // This thread alone, on whichever processor it runs.
        m_fd = int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
#endif
    }
    int m_fd = -1;
};

enum StepKind { Paste, UndoOfPaste, Delete, UndoOfDelete, StepKinds };

const char* stepName(int kind)
{
    static const char* const names[] = {"paste", "the undo of paste", "delete", "the undo of delete"};
    return names[kind];
}

// One counted step of a run.
template <typename Step>
[[gnu::noinline]] void timedStep(Step& step)
{
    step();
}

// The work of one step; under the profiler each step's count is written
// out on its own, named by the step and the report's size.
template <typename Step>
qint64 counted(Step&& step, int kind, int controls)
{
    const qint64 start = WorkCounter::instance().now();
    timedStep(step);
    const qint64 spent = WorkCounter::instance().now() - start;
#ifdef CALLGRIND_DUMP_STATS_AT
    if (profiled())
        CALLGRIND_DUMP_STATS_AT(QStringLiteral("%1 on %2").arg(QLatin1String(stepName(kind))).arg(controls).toUtf8().constData());
#else
    Q_UNUSED(kind);
    Q_UNUSED(controls);
#endif
    return spent;
}

using Times = std::array<qint64, StepKinds>;

// One run of the four steps on an open report: each step's thread CPU time
// in microseconds, or nullopt (and `failure` says why) when one did not do
// its work.
std::optional<Times> runSteps(frmReportEditor* editor, QString& failure)
{
    Times times{};
    const QStringList order = drawingOrder(editor);
    const int before = controlCount(editor);

    int selected = selectEveryOther(editor);
    mainWindow()->CopySelection();
    editor->Tools().Selection().SelectSectionBand(false, 5);
    times[Paste] = counted([] { mainWindow()->PasteClipboard(); }, Paste, before);
    const int pasted = controlCount(editor) - before;
    times[UndoOfPaste] = counted([] { mainWindow()->Undo(); }, UndoOfPaste, before);
    if (pasted != selected || drawingOrder(editor) != order) {
        failure = QStringLiteral("%1 of %2 selected controls pasted; the undo left %3 of %4 controls%5")
                      .arg(pasted)
                      .arg(selected)
                      .arg(controlCount(editor))
                      .arg(before)
                      .arg(controlCount(editor) == before ? QStringLiteral(", not in their order") : QString());
        return std::nullopt;
    }

    selected = selectEveryOther(editor);
    times[Delete] = counted([] { mainWindow()->DeleteSelection(); }, Delete, before);
    const int deleted = before - controlCount(editor);
    times[UndoOfDelete] = counted([] { mainWindow()->Undo(); }, UndoOfDelete, before);
    if (deleted != selected || drawingOrder(editor) != order) {
        failure = QStringLiteral("%1 of %2 selected controls deleted; the undo brought back %3 of %4 controls%5")
                      .arg(deleted)
                      .arg(selected)
                      .arg(controlCount(editor))
                      .arg(before)
                      .arg(controlCount(editor) == before ? QStringLiteral(", not in their order") : QString());
        return std::nullopt;
    }
    // The design view shows every control back, as many as before.
    int shown = 0;
    for (int i = 1; i <= editor->TablCtlUBound(); ++i)
        if (editor->TablCtl(i))
            ++shown;
    if (shown != before) {
        failure = QStringLiteral("the design view shows %1 of %2 controls after the undo").arg(shown).arg(before);
        return std::nullopt;
    }
    return times;
}

// The figure of each step over the runs on a report of `controls`
// controls: the median of the counted instructions, the least of the times.
std::optional<Times> figuresOn(int controls, QString& failure)
{
    frmReportEditor* editor = openReport(controls);
    if (!editor) {
        failure = QStringLiteral("the report of %1 controls did not open whole").arg(controls);
        return std::nullopt;
    }
    std::array<std::vector<qint64>, StepKinds> runs;
    bool done = true;
    for (int run = 0; run < RunsPerSize; ++run) {
        const std::optional<Times> times = runSteps(editor, failure);
        if (!times) {
            done = false;
            break;
        }
        for (int kind = 0; kind < StepKinds; ++kind)
            runs[size_t(kind)].push_back((*times)[size_t(kind)]);
    }
    closeReport(editor);
    if (!done)
        return std::nullopt;
    Times figures{};
    for (int kind = 0; kind < StepKinds; ++kind) {
        std::vector<qint64>& each = runs[size_t(kind)];
        std::sort(each.begin(), each.end());
        figures[size_t(kind)] = WorkCounter::instance().countsInstructions() ? each[each.size() / 2] : each.front();
    }
    return figures;
}

constexpr std::array<int, 3> Sizes = {SmallReport, 2 * SmallReport, 4 * SmallReport};

// What the sizes measured: each step's figure on each size, or why
// they could not be measured.
struct Scaling {
    std::array<Times, Sizes.size()> times{};
    QString failure;
    double load = 0; // the highest one-minute load average while measuring
    double ratio(int kind, size_t larger) const
    {
        return double(std::max<qint64>(times[larger][size_t(kind)], 1)) /
               double(std::max<qint64>(times[larger - 1][size_t(kind)], 1));
    }
    double worstRatio(int kind) const
    {
        double worst = 0;
        for (size_t larger = 1; larger < Sizes.size(); ++larger)
            worst = std::max(worst, ratio(kind, larger));
        return worst;
    }
};

// The machine's one-minute load average; 0 where it cannot be read.
double machineLoad()
{
    double load = 0;
    return ::getloadavg(&load, 1) == 1 ? load : 0;
}

std::optional<Scaling> measureSizes(QString& failure)
{
    Scaling scaling;
    for (size_t size = 0; size < Sizes.size(); ++size) {
        const std::optional<Times> times = figuresOn(Sizes[size], failure);
        if (!times)
            return std::nullopt;
        scaling.times[size] = *times;
        scaling.load = std::max(scaling.load, machineLoad());
    }
    return scaling;
}

// Measured once for all the steps; again (up to three times in all) while
// a step's ratio is above the bound, each step keeping its best measure.
const Scaling& scaling()
{
    static std::optional<Scaling> best;
    static bool measured = false;
    if (measured)
        return *best;
    measured = true;
    best = Scaling();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        QString failure;
        const std::optional<Scaling> one = measureSizes(failure);
        if (!one) {
            best->failure = failure;
            return *best;
        }
        best->load = std::max(best->load, one->load);
        bool over = false;
        for (int kind = 0; kind < StepKinds; ++kind) {
            if (attempt == 0 || one->worstRatio(kind) < best->worstRatio(kind))
                for (size_t size = 0; size < Sizes.size(); ++size)
                    best->times[size][size_t(kind)] = one->times[size][size_t(kind)];
            over = over || best->worstRatio(kind) > MostForTwice;
        }
        if (!over)
            break;
    }
    return *best;
}

void measureScaling(benchmark::State& state, int kind)
{
    for (auto _ : state) {
        if (!scaling().failure.isEmpty()) {
            state.SkipWithError(scaling().failure.toStdString().c_str());
            return;
        }
    }
    const Scaling& measured = scaling();
    // Millions of instructions, or milliseconds of thread CPU time.
    const bool instructions = WorkCounter::instance().countsInstructions();
    for (size_t size = 0; size < Sizes.size(); ++size)
        state.counters[(instructions ? "Minstr_" : "ms_") + std::to_string(Sizes[size])] =
            double(measured.times[size][size_t(kind)]) / (instructions ? 1e6 : 1000.0);
    state.counters["load"] = measured.load;
    for (size_t larger = 1; larger < Sizes.size(); ++larger)
        state.counters["ratio_" + std::to_string(Sizes[larger])] = measured.ratio(kind, larger);
    for (size_t larger = 1; larger < Sizes.size(); ++larger)
        if (measured.ratio(kind, larger) > MostForTwice) {
            state.SkipWithError(QStringLiteral("%1: %2 controls cost %3 times the work of %4 (at most %5)")
                                    .arg(QLatin1String(stepName(kind)))
                                    .arg(Sizes[larger])
                                    .arg(measured.ratio(kind, larger), 0, 'f', 2)
                                    .arg(Sizes[larger - 1])
                                    .arg(MostForTwice)
                                    .toStdString()
                                    .c_str());
            return;
        }
}

void BM_PasteScales(benchmark::State& state)
{
    measureScaling(state, Paste);
}
BENCHMARK(BM_PasteScales)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoOfPasteScales(benchmark::State& state)
{
    measureScaling(state, UndoOfPaste);
}
BENCHMARK(BM_UndoOfPasteScales)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeleteScales(benchmark::State& state)
{
    measureScaling(state, Delete);
}
BENCHMARK(BM_DeleteScales)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoOfDeleteScales(benchmark::State& state)
{
    measureScaling(state, UndoOfDelete);
}
BENCHMARK(BM_UndoOfDeleteScales)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
