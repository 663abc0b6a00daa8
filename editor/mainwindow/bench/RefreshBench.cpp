// The running main window with a report of 5,000 controls of mixed types:
// the property model's refresh cycle with 500 of them selected, the
// properties page open, the grid filled; then the command state (toolbars
// and Edit menu, as every selection change computes them) with 1,000
// selected.

#include "BenchWindow.h"

#include "common/utility/UtilityRegistry.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/Start.h"
#include "common/testsupport/BenchMain.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int ReportControls = 5000;
constexpr int SelectedControls = 500;

frmMainFrame& mainWindow()
{
    // Kept to the end of the process: the window outlives every benchmark.
    static frmMainFrame* main = nullptr;
    if (main)
        return *main;
    main = bench::OpenBenchWindow(ReportControls, QStringLiteral("refresh.tlp"));
    frmReportEditor* editor = main->ReportHost()->ReportWindows().value(0);
    for (int i = 1; editor && i <= editor->TablCtlUBound() && editor->SelCount() < SelectedControls; i += 7)
        if (TablControl* control = editor->TablCtl(i))
            control->setSelected(true);
    bool add = false, force = true, replace = true;
    main->SetPanelPages(2, add, force, replace);
    return *main;
}

void BM_RefreshProperties(benchmark::State& state)
{
    frmMainFrame& main = mainWindow();
    frmReportEditor* editor = main.ReportHost()->ReportWindows().value(0);
    if (!editor || editor->SelCount() != SelectedControls) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    for (auto _ : state)
        TheProperties().RefreshProperties(false, -1);
    state.counters["rows"] = double(TheProperties().Count());
}
BENCHMARK(BM_RefreshProperties)->Unit(benchmark::kMillisecond)->MinTime(2.0);

constexpr int CommandStateSelection = 1000;

void BM_CommandState(benchmark::State& state)
{
    frmMainFrame& main = mainWindow();
    frmReportEditor* editor = main.ReportHost()->ReportWindows().value(0);
    for (int i = 2; editor && i <= editor->TablCtlUBound() && editor->SelCount() < CommandStateSelection; i += 3)
        if (TablControl* control = editor->TablCtl(i))
            control->setSelected(true);
    if (!editor || editor->SelCount() != CommandStateSelection) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    TheProperties().RefreshProperties(false, -1);
    for (auto _ : state) {
        main.UpdateCommandState();
        main.UpdateEditMenu();
    }
    state.counters["types"] = double(editor->SelectedControlType());
}
BENCHMARK(BM_CommandState)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
