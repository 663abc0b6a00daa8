// The running main window with a report of 5,000 controls of mixed types:
// the property model's refresh cycle with 500 of them selected and with one,
// the properties page open, the grid filled; then the command state (toolbars
// and Edit menu, as every selection change computes them) with 1,000
// selected.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/bench/LargeMainWindow.h"
#include "common/utility/UtilityRegistry.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcToolbar.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"
#include "common/testsupport/BenchMain.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using bench::SelectedControls;

frmMainFrame& mainWindow()
{
    return bench::LargeMainWindow();
}

frmReportEditor* reportWindow(frmMainFrame& main)
{
    return main.ReportHost()->ReportWindows().value(0);
}

// Selects `count` controls, every `step`th from `first` on, and nothing
// else; false when the report does not have them.
bool selectControls(frmReportEditor* editor, int first, int step, int count)
{
    if (!editor)
        return false;
    editor->Tools().Selection().SelectControls(false, -1);
    // Counted here: a count by the window walks all its design controls.
    int selected = 0;
    for (int i = first; i <= editor->TablCtlUBound() && selected < count; i += step)
        if (TablControl* control = editor->TablCtl(i)) {
            control->setSelected(true);
            ++selected;
        }
    return editor->SelCount() == count;
}

// The refresh cycle over `count` selected controls; the model must hold
// that selection, of `type`, and the grid its rows.
void refresh(benchmark::State& state, int step, int count, const QString& type)
{
    frmMainFrame& main = mainWindow();
    frmReportEditor* editor = reportWindow(main);
    if (!selectControls(editor, 1, step, count)) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    for (auto _ : state)
        TheProperties().RefreshProperties(false, -1);
    const TablProperties& model = TheProperties();
    const int gridRows = main.flxProperties()->Rows();
    state.counters["rows"] = double(model.Count());
    state.counters["grid_rows"] = gridRows;
    // Controls spread over the report disagree at least on their place:
    // a refresh that compared them shows some value as mixed, and what
    // they all share as values.
    int mixed = 0;
    for (const auto& record : model.Records())
        mixed += record->IntValue == -1 ? 1 : 0;
    state.counters["mixed"] = mixed;
    if (model.SelectionCount != count || model.CurrentType() != type || model.Count() == 0 ||
        gridRows < int(model.GridRows().size()) || (count > 1) != (mixed > 0) || mixed == model.Count())
        state.SkipWithError(QStringLiteral("the model shows %1 controls of \"%2\" in %3 rows (%5 mixed), the grid %4 rows")
                                .arg(model.SelectionCount)
                                .arg(model.CurrentType())
                                .arg(model.Count())
                                .arg(gridRows)
                                .arg(mixed)
                                .toStdString()
                                .c_str());
}

void BM_RefreshProperties(benchmark::State& state)
{
    refresh(state, 7, SelectedControls, QStringLiteral("ControlMix"));
}
BENCHMARK(BM_RefreshProperties)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One text box selected, as after a click on it.
void BM_RefreshPropertiesOneSelected(benchmark::State& state)
{
    frmReportEditor* editor = reportWindow(mainWindow());
    const TablControl* first = editor ? editor->TablCtl(1) : nullptr;
    refresh(state, 1, 1, QStringLiteral("Control%1").arg(first ? first->ControlType() : -1));
}
BENCHMARK(BM_RefreshPropertiesOneSelected)->Unit(benchmark::kMillisecond)->MinTime(2.0);

constexpr int CommandStateSelection = 1000;

void BM_CommandState(benchmark::State& state)
{
    frmMainFrame& main = mainWindow();
    frmReportEditor* editor = reportWindow(main);
    if (!selectControls(editor, 2, 3, CommandStateSelection)) {
        state.SkipWithError("the selection is not complete");
        return;
    }
    TheProperties().RefreshProperties(false, -1);
    for (auto _ : state) {
        main.UpdateCommandState();
        main.UpdateEditMenu();
    }
    state.counters["types"] = double(editor->SelectedControlType());
    // A selection offers Copy.
    ToolbarButton* copy = nullptr;
    for (int i = 0; i < 3 && !copy; ++i)
        copy = main.tlbMain(i)->Buttons().Find(QStringLiteral("COPY"));
    if (!copy || !copy->Enabled())
        state.SkipWithError("the command state does not offer Copy for the selection");
}
BENCHMARK(BM_CommandState)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
