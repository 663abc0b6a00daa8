// How paste and the undo of a delete grow with the report: each is run on a
// report of 2,000 controls and on one of 4,000, with every other control
// selected (1,000 and 2,000 controls pasted, deleted and brought back), and
// twice the controls may cost at most 2.2 times the work. The work is the
// thread CPU time of the step alone, the least of three runs on each size
// (a burst of load on a shared core stretches single runs); a ratio above
// the bound is measured again, up to three times, before the run fails.
// Each run checks that it did what its name says: every selected control
// pasted (and taken back, untimed, by an undo), or every deleted control
// back at its place in the drawing order.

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
#include <functional>
#include <optional>

namespace {

constexpr int SmallReport = 2000;
constexpr double MostForTwice = 2.2;
constexpr int RunsPerSize = 3;
constexpr int Attempts = 3;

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

// One timed run of a step on an open report: its thread CPU time in
// microseconds, or nullopt (and `failure` says why) when it did not do its work.
using Step = std::function<std::optional<qint64>(frmReportEditor* editor, QString& failure)>;

std::optional<qint64> pasteRun(frmReportEditor* editor, QString& failure)
{
    const int before = controlCount(editor);
    const int selected = selectEveryOther(editor);
    mainWindow()->CopySelection();
    editor->Tools().Selection().SelectSectionBand(false, 5);
    const qint64 start = testsupport::threadCpuMicroseconds();
    mainWindow()->PasteClipboard();
    const qint64 spent = testsupport::threadCpuMicroseconds() - start;
    const int pasted = controlCount(editor) - before;
    mainWindow()->Undo();
    if (pasted != selected || controlCount(editor) != before) {
        failure = QStringLiteral("%1 of %2 selected controls pasted; the undo left %3 of %4")
                      .arg(pasted)
                      .arg(selected)
                      .arg(controlCount(editor))
                      .arg(before);
        return std::nullopt;
    }
    return spent;
}

std::optional<qint64> undoDeleteRun(frmReportEditor* editor, QString& failure)
{
    const QStringList order = drawingOrder(editor);
    const int selected = selectEveryOther(editor);
    mainWindow()->DeleteSelection();
    const int deleted = int(order.size()) - controlCount(editor);
    const qint64 start = testsupport::threadCpuMicroseconds();
    mainWindow()->Undo();
    const qint64 spent = testsupport::threadCpuMicroseconds() - start;
    if (deleted != selected || drawingOrder(editor) != order) {
        failure = QStringLiteral("%1 of %2 selected controls deleted; the undo brought back %3 of %4 controls%5")
                      .arg(deleted)
                      .arg(selected)
                      .arg(controlCount(editor))
                      .arg(order.size())
                      .arg(controlCount(editor) == order.size() ? QStringLiteral(", not in their order") : QString());
        return std::nullopt;
    }
    return spent;
}

// The least time of the step's runs on a report of `controls` controls.
std::optional<qint64> leastOn(int controls, const Step& step, QString& failure)
{
    frmReportEditor* editor = openReport(controls);
    if (!editor) {
        failure = QStringLiteral("the report of %1 controls did not open whole").arg(controls);
        return std::nullopt;
    }
    std::optional<qint64> least;
    for (int run = 0; run < RunsPerSize; ++run) {
        const std::optional<qint64> spent = step(editor, failure);
        if (!spent) {
            least.reset();
            break;
        }
        least = least ? std::min(*least, *spent) : *spent;
    }
    closeReport(editor);
    return least;
}

void measureScaling(benchmark::State& state, const Step& step)
{
    double ratio = 0;
    qint64 small = 0, large = 0;
    QString failure;
    for (auto _ : state) {
        for (int attempt = 0; attempt < Attempts && (attempt == 0 || ratio > MostForTwice); ++attempt) {
            const std::optional<qint64> one = leastOn(SmallReport, step, failure);
            const std::optional<qint64> two = one ? leastOn(2 * SmallReport, step, failure) : std::nullopt;
            if (!two) {
                state.SkipWithError(failure.toStdString().c_str());
                return;
            }
            const double measured = double(std::max<qint64>(*two, 1)) / double(std::max<qint64>(*one, 1));
            if (attempt == 0 || measured < ratio) {
                ratio = measured;
                small = *one;
                large = *two;
            }
        }
    }
    state.counters["small_ms"] = double(small) / 1000.0;
    state.counters["large_ms"] = double(large) / 1000.0;
    state.counters["ratio"] = ratio;
    if (ratio > MostForTwice)
        state.SkipWithError(QStringLiteral("twice the controls cost %1 times the work (at most %2)")
                                .arg(ratio, 0, 'f', 2)
                                .arg(MostForTwice)
                                .toStdString()
                                .c_str());
}

void BM_PasteScales(benchmark::State& state)
{
    measureScaling(state, pasteRun);
}
BENCHMARK(BM_PasteScales)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoOfDeleteScales(benchmark::State& state)
{
    measureScaling(state, undoDeleteRun);
}
BENCHMARK(BM_UndoOfDeleteScales)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
