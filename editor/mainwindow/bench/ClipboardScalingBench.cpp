// How paste, delete and the undo of each grow with the report: each is run
// on reports of 2,000, 4,000 and 8,000 controls, with every other control
// selected (1,000 to 4,000 controls pasted, deleted and brought back), and
// twice the controls may cost at most 2.2 times the work, from 2,000 to
// 4,000 as from 4,000 to 8,000. The work is the thread CPU time of the step
// alone, the least of three runs on each size (a burst of load on a shared
// core stretches single runs); a ratio above the bound is measured again,
// up to three times, before the run fails.
// Each run checks that it did what its name says: every selected control
// pasted, every pasted one taken back by the undo, every selected control
// deleted, every deleted one back at its place in the drawing order.
//
// Each timed step is out of line so that a profiler can count it alone:
// valgrind --tool=callgrind --toggle-collect='*timedStep*' --dump-after='*timedStep*'
// gives one count a step, in the order paste, undo of paste, delete and
// undo of delete, for 2,000, 4,000 and 8,000 controls (one run each).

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
#include <optional>
#include <string>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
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

// One timed step of a run; its thread CPU time in microseconds.
template <typename Step>
[[gnu::noinline]] void timedStep(Step& step)
{
    step();
}

template <typename Step>
qint64 timed(Step&& step)
{
    const qint64 start = testsupport::threadCpuMicroseconds();
    timedStep(step);
    return testsupport::threadCpuMicroseconds() - start;
}

enum StepKind { Paste, UndoOfPaste, Delete, UndoOfDelete, StepKinds };

const char* stepName(int kind)
{
    static const char* const names[] = {"paste", "the undo of paste", "delete", "the undo of delete"};
    return names[kind];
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
    times[Paste] = timed([] { mainWindow()->PasteClipboard(); });
    const int pasted = controlCount(editor) - before;
    times[UndoOfPaste] = timed([] { mainWindow()->Undo(); });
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
    times[Delete] = timed([] { mainWindow()->DeleteSelection(); });
    const int deleted = before - controlCount(editor);
    times[UndoOfDelete] = timed([] { mainWindow()->Undo(); });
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

// The least time of each step over the runs on a report of `controls` controls.
std::optional<Times> leastOn(int controls, QString& failure)
{
    frmReportEditor* editor = openReport(controls);
    if (!editor) {
        failure = QStringLiteral("the report of %1 controls did not open whole").arg(controls);
        return std::nullopt;
    }
    std::optional<Times> least;
    for (int run = 0; run < RunsPerSize; ++run) {
        const std::optional<Times> times = runSteps(editor, failure);
        if (!times) {
            least.reset();
            break;
        }
        if (!least)
            least = times;
        else
            for (int kind = 0; kind < StepKinds; ++kind)
                (*least)[size_t(kind)] = std::min((*least)[size_t(kind)], (*times)[size_t(kind)]);
    }
    closeReport(editor);
    return least;
}

constexpr std::array<int, 3> Sizes = {SmallReport, 2 * SmallReport, 4 * SmallReport};

// What the sizes measured: each step's least time on each size, or why
// they could not be measured.
struct Scaling {
    std::array<Times, Sizes.size()> times{};
    QString failure;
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

std::optional<Scaling> measureSizes(QString& failure)
{
    Scaling scaling;
    for (size_t size = 0; size < Sizes.size(); ++size) {
        const std::optional<Times> times = leastOn(Sizes[size], failure);
        if (!times)
            return std::nullopt;
        scaling.times[size] = *times;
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
    for (size_t size = 0; size < Sizes.size(); ++size)
        state.counters["ms_" + std::to_string(Sizes[size])] = double(measured.times[size][size_t(kind)]) / 1000.0;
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
