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
    int records = -1;
    bool written = true;
    for (auto _ : state) {
        size = size == 9 ? 11 : 9; // every write changes the value
        editor.InitNewUndoGroup();
        editor.SetControlProps(QStringLiteral("FontSize"), false, QString(), size);
        state.PauseTiming();
        // As many records as controls showing the new size, the same every time.
        const int recorded = editor.Undo().RecordCount(editor.Undo().CurrentGroup());
        int showing = 0;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i); c && c->Selected())
                showing += c->FontSize().toDouble() == size;
        if (records < 0)
            records = recorded;
        written = written && recorded > 0 && recorded == records && showing == recorded;
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    state.counters["types"] = double(types.size());
    if (!written)
        state.SkipWithError("a write did not reach the controls or the undo records");
}
BENCHMARK(BM_ControlPropsWriteFontSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ControlPropsReadFontSize(benchmark::State& state)
{
    frmReportEditor& editor = selectionWindow();
    QVariant value;
    for (auto _ : state)
        benchmark::DoNotOptimize(value = editor.ControlProps(QStringLiteral("FontSize"), false, QString()));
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
