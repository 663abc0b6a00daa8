// The control property door over a large selection: "FontSize" written to
// 500 selected controls of mixed types in a report of 5,000 (engine writes,
// the design mirror, the undo records), and the same property read over
// that selection. The window is shown, as the user sees it; an Undo after
// each write puts the sizes back, so every write starts from the same
// report and an empty undo group.

#include "common/engine/bench/LargeReport.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"

#include <QApplication>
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
    editor->show();
    QApplication::processEvents();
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
    // A size no control of the report has, so the write changes every
    // control with a font.
    constexpr double size = 13;
    const auto showing = [&](double shown) {
        int count = 0;
        for (int i = 1; i <= editor.TablCtlUBound(); ++i)
            if (const TablControl* c = editor.TablCtl(i); c && c->Selected())
                count += c->FontSize().toDouble() == shown;
        return count;
    };
    int records = -1, group = -1;
    bool written = showing(size) == 0, undone = true;
    for (auto _ : state) {
        editor.InitNewUndoGroup();
        editor.SetControlProps(QStringLiteral("FontSize"), false, QString(), size);
        state.PauseTiming();
        // As many records as controls showing the new size, the same every time.
        const int writtenGroup = editor.Undo().CurrentGroup();
        const int recorded = editor.Undo().RecordCount(writtenGroup);
        if (records < 0) {
            records = recorded;
            group = writtenGroup;
        }
        written = written && recorded > 0 && recorded == records && showing(size) == recorded;
        // Every write fills the same group: none piles up on the others.
        editor.RunUndoAction(UndoActionUndo);
        undone = undone && writtenGroup == group && showing(size) == 0 && editor.Undo().CurrentGroup() == group - 1;
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    state.counters["types"] = double(types.size());
    if (!written)
        state.SkipWithError("a write did not reach the controls or the undo records");
    else if (!undone)
        state.SkipWithError("an Undo did not put the sizes back");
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
