// The help-id tracking of one mouse move over the design surface of the
// report of 5,000 controls: the band and the control at the point, one id
// written, for the widget the move was delivered to. Over a text box, and
// over an empty spot, where every control is asked; and, for comparison,
// with the widget under the pointer searched anew (as while a button holds
// the mouse).

#include "common/vb/Units.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/bench/LargeMainWindow.h"
#include "editor/mainwindow/frmMainFrame.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// A screen point over the design surface (twips) that is inside the
// window's view.
std::optional<QPoint> screenPoint(frmReportEditor& editor, int x, int y)
{
    const QPoint global = editor.picReport()->mapToGlobal(QPoint(x / vb::TwipsPerPixel, y / vb::TwipsPerPixel));
    QWidget* under = QApplication::widgetAt(global);
    if (!under || !(under == editor.picReport() || editor.picReport()->isAncestorOf(under)))
        return std::nullopt;
    return global;
}

void track(benchmark::State& state, bool overControl, bool searchWidget)
{
    frmMainFrame& main = bench::LargeMainWindow();
    frmReportEditor* editor = main.ReportHost()->ReportWindows().value(0);
    if (!editor) {
        state.SkipWithError("the report did not open");
        return;
    }
    std::optional<QPoint> at;
    for (int i = 1; i <= editor->TablCtlUBound() && !at; ++i) {
        const TablControl* control = editor->TablCtl(i);
        if (!control)
            continue;
        const int x = int(control->ControlLeft()) + (overControl ? 20 : -20);
        const int y = int(control->ControlTop()) + 20;
        const int band = editor->SectionAtPosition(y);
        if (editor->ControlAtPoint(x, y, band).isEmpty() != overControl)
            at = screenPoint(*editor, x, y);
    }
    if (!at) {
        state.SkipWithError("no such point in view");
        return;
    }
    QWidget* receiver = QApplication::widgetAt(*at);
    std::optional<qint32> id;
    for (auto _ : state)
        benchmark::DoNotOptimize(id = main.TrackPointer(searchWidget ? QApplication::widgetAt(*at) : receiver, *at));
    state.counters["controls"] = editor->TablCtlUBound();
    // Over the design surface the place always has a help id.
    if (!id)
        state.SkipWithError("the move found no place");
}

void BM_TrackPointerOverAControl(benchmark::State& state)
{
    track(state, true, false);
}
BENCHMARK(BM_TrackPointerOverAControl)->Unit(benchmark::kMicrosecond);

void BM_TrackPointerOverAnEmptySpot(benchmark::State& state)
{
    track(state, false, false);
}
BENCHMARK(BM_TrackPointerOverAnEmptySpot)->Unit(benchmark::kMicrosecond);

void BM_TrackPointerSearchingTheWidget(benchmark::State& state)
{
    track(state, true, true);
}
BENCHMARK(BM_TrackPointerSearchingTheWidget)->Unit(benchmark::kMicrosecond);

} // namespace
