// The control property door over a large selection: "FontSize" written to
// 500 selected controls of mixed types in a report of 5,000 (engine writes,
// the design mirror, the undo records), and the same property read over
// that selection.

#include "common/engine/bench/LargeReport.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "editor/design/TablControl.h"
#include "editor/document/frmReportEditor.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <set>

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
    for (int i = 1; i <= editor->TablCtlUBound() && editor->SelCount() < SelectedControls; i += 7)
        if (TablControl* control = editor->TablCtl(i))
            control->setSelected(true);
    return *editor;
}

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
    double size = 9;
    for (auto _ : state) {
        size = size == 9 ? 11 : 9; // every write changes the value
        editor.InitNewUndoGroup();
        editor.SetControlProps(QStringLiteral("FontSize"), false, QString(), size);
    }
    state.counters["records"] = double(editor.Undo().RecordCount(editor.Undo().CurrentGroup()));
    state.counters["types"] = double(types.size());
}
BENCHMARK(BM_ControlPropsWriteFontSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ControlPropsReadFontSize(benchmark::State& state)
{
    frmReportEditor& editor = selectionWindow();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.ControlProps(QStringLiteral("FontSize"), false, QString()));
}
BENCHMARK(BM_ControlPropsReadFontSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
