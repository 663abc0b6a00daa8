// The clipboard commands on a report of 1,000 controls with 500 of them
// selected: copy, the paste of the copy into another band under new names,
// and the delete of the selection. The undo that puts the report back
// between two runs is not measured; it must bring every control back.

#include "BenchWindow.h"

#include "common/engine/ReportCollections.h"
#include "common/testsupport/BenchMain.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QApplication>
#include <QClipboard>
#include <QSet>

#include <benchmark/benchmark.h>

namespace {

constexpr int ReportControls = 1000;
constexpr int SelectedControls = 500;

struct Bench {
    frmMainFrame* main = nullptr;
    frmReportEditor* editor = nullptr;
    QSet<QString> names;
};

Bench& setUp()
{
    static Bench b;
    if (b.main)
        return b;
    b.main = bench::OpenBenchWindow(ReportControls, QStringLiteral("clipboard.tlp"));
    b.editor = b.main->ReportHost()->ReportWindows().value(0);
    for (int i = 1; b.editor && i <= b.editor->TablCtlUBound() && b.names.size() < SelectedControls; i += 2)
        if (TablControl* control = b.editor->TablCtl(i))
            b.names.insert(control->Tag());
    return b;
}

// Selects the 500 controls by name; false when they are not all there.
bool selectOriginals(Bench& b)
{
    b.editor->Tools().Selection().SelectSectionBand(false, -1);
    b.editor->Tools().Selection().SelectControls(false, -1);
    int selected = 0;
    for (int i = 1; i <= b.editor->TablCtlUBound(); ++i)
        if (TablControl* control = b.editor->TablCtl(i); control && b.names.contains(control->Tag())) {
            control->setSelected(true);
            ++selected;
        }
    return selected == SelectedControls;
}

void BM_Copy(benchmark::State& state)
{
    Bench& b = setUp();
    if (!b.editor || !selectOriginals(b)) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    for (auto _ : state)
        b.main->CopySelection();
    // The clipboard names every selected control.
    const QString text = QApplication::clipboard()->text();
    int named = 0;
    for (const QString& name : std::as_const(b.names))
        named += text.contains(name);
    state.counters["named"] = named;
    if (named != SelectedControls)
        state.SkipWithError("the clipboard does not hold every selected control");
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PasteIntoAnotherBand(benchmark::State& state)
{
    Bench& b = setUp();
    if (!b.editor || !selectOriginals(b)) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    b.main->CopySelection();
    const int before = b.editor->Document().Report()->Controls()->Count();
    for (auto _ : state) {
        state.PauseTiming();
        b.editor->Tools().Selection().SelectSectionBand(false, 5);
        state.ResumeTiming();
        b.main->PasteClipboard();
        state.PauseTiming();
        const bool complete = b.editor->Document().Report()->Controls()->Count() == before + SelectedControls;
        b.main->Undo();
        const bool undone = b.editor->Document().Report()->Controls()->Count() == before;
        state.ResumeTiming();
        if (!complete || !undone) {
            state.SkipWithError("the paste is not complete or its Undo left controls behind");
            break;
        }
    }
}
// A fixed count of runs, each undone, untimed, before the next; repetitions
// may follow, as the window takes back the design indices of the controls
// the undo removes.
BENCHMARK(BM_PasteIntoAnotherBand)->Unit(benchmark::kMillisecond)->Iterations(10);

// The names of the selected originals still in the report.
int originalsPresent(const Bench& b)
{
    int present = 0;
    for (int i = 1; i <= b.editor->TablCtlUBound(); ++i)
        if (const TablControl* control = b.editor->TablCtl(i))
            present += b.names.contains(control->Tag());
    return present;
}

void BM_Delete(benchmark::State& state)
{
    Bench& b = setUp();
    if (!b.editor) {
        state.SkipWithError("the report did not open");
        return;
    }
    const int before = b.editor->Document().Report()->Controls()->Count();
    int deleted = 0, restored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!selectOriginals(b)) {
            state.SkipWithError("the selection is not complete");
            break;
        }
        state.ResumeTiming();
        b.main->DeleteSelection();
        state.PauseTiming();
        // Every selected control gone, and one Undo brings them all back.
        deleted = before - b.editor->Document().Report()->Controls()->Count();
        const bool gone = deleted == SelectedControls && originalsPresent(b) == 0;
        b.main->Undo();
        restored = b.editor->Document().Report()->Controls()->Count() == before ? originalsPresent(b) : 0;
        state.ResumeTiming();
        if (!gone || restored != SelectedControls) {
            state.SkipWithError(QStringLiteral("the delete took %1 controls, the Undo brought %2 of %3 back")
                                    .arg(deleted)
                                    .arg(restored)
                                    .arg(SelectedControls)
                                    .toStdString()
                                    .c_str());
            break;
        }
    }
    state.counters["deleted"] = deleted;
    state.counters["restored"] = restored;
}
// A fixed count of runs: the Undo between them is not timed and far slower
// than the delete, so a minimum time would run it for minutes.
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
