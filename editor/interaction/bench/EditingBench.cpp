// The designer's keyboard and spacing on a report of 1,000 controls in five
// bands: one arrow press with all selected (it must keep up with the
// keyboard's auto-repeat, 16 ms), the write-back at its release (100 ms),
// and a spacing command over 500 controls (50 ms).

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "editor/design/TablControl.h"
#include "editor/document/frmReportEditor.h"
#include "editor/shell/Application.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds one report with 200 controls in each of the five bands, saves it, and opens it in a
// single editor that every benchmark shares. The arrow benchmarks call the editor's key handlers
// with all controls selected, alternating Right and Left so the controls move back and forth. The
// release benchmark does each press with the clock paused and times only Form_KeyUp. The spacing
// benchmark selects the controls at even indices and alternates the spacing argument between 2 and
// 3. main sets up an offscreen Qt application and the shell's Application before any benchmark
// runs.
constexpr int Bands[] = {0, 2, 12, 22, 24};
constexpr int PerBand = 200;
constexpr int KeyLeft = 37, KeyRight = 39;

// Creates the editor on the first call and returns that same editor on later calls, so the
// selection and the control positions carry over from one benchmark to the next.
frmReportEditor& window()
{
    static frmReportEditor* editor = nullptr;
    if (editor)
        return *editor;
    static QTemporaryDir dir;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    report->SetProperty("ReportWidth", 16000);
    report->AddGroup(2, "[a]");
    for (int band : Bands) {
        report->Sections()->Item(band)->SetProperty("Height", false, 3000);
        // Places the controls 20 to a row: control 57 gets Left 100 + 17 * 780 = 13360 and Top 100
        // + 2 * 280 = 660. The widest row ends at 14920 + 600 = 15520, inside the 16000 width, and
        // the last row ends at 2620 + 250 = 2870, inside the band's 3000.
        for (int i = 0; i < PerBand; ++i) {
            engine::ReportControl* c = report->AddControl(band, i % 2 ? 100 : 109);
            c->SetProperty("Left", 100 + (i % 20) * 780);
            c->SetProperty("Top", 100 + (i / 20) * 280);
            c->SetProperty("Width", 600);
            c->SetProperty("Height", 250);
            c->SetProperty("Caption", QStringLiteral("Text %1").arg(i));
        }
    }
    const QString path = dir.filePath("editing.tlp");
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    editor = new frmReportEditor();
    editor->resize(1400, 900);
    QString name = path;
    editor->OpenReportFile(name, false, false, nullptr);
    editor->show();
    return *editor;
}

// Sends one key press with no shift state to the editor's handler.
void press(frmReportEditor& e, int key)
{
    int code = key, shift = 0;
    e.Form_KeyDown(code, shift);
}

void release(frmReportEditor& e, int key)
{
    int code = key, shift = 0;
    e.Form_KeyUp(code, shift);
}

void BM_ArrowPressThousandSelected(benchmark::State& state)
{
    frmReportEditor& e = window();
    e.SelectControls(true, -1);
    int n = 0;
    // The first press is Right, then Left and Right alternate.
    for (auto _ : state)
        press(e, n++ % 2 ? KeyLeft : KeyRight);
    // Releases the key of the last press. After 3 presses (Right, Left, Right) n is 3, so n % 2
    // picks KeyRight.
    release(e, n % 2 ? KeyRight : KeyLeft);
    // Lets queued events such as repaints run before the selection is counted.
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_ArrowPressThousandSelected)->Unit(benchmark::kMillisecond);

void BM_ArrowReleaseCommitThousandSelected(benchmark::State& state)
{
    frmReportEditor& e = window();
    e.SelectControls(true, -1);
    int n = 0;
    for (auto _ : state) {
        // The press is untimed, so each timed part holds only the release.
        state.PauseTiming();
        const int key = n++ % 2 ? KeyLeft : KeyRight;
        press(e, key);
        state.ResumeTiming();
        release(e, key);
    }
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_ArrowReleaseCommitThousandSelected)->Unit(benchmark::kMillisecond);

void BM_SpacingFiveHundred(benchmark::State& state)
{
    frmReportEditor& e = window();
    // Clears the selection, then selects each even index from 1 to TablCtlUBound, skipping empty
    // slots. If the indices run from 1 to 1000, that is 500 controls.
    e.SelectControls(false, -1);
    for (int i = 1; i <= e.TablCtlUBound(); ++i)
        if (TablControl* c = e.TablCtl(i); c && (i % 2 == 0))
            c->setSelected(true);
    int n = 0;
    for (auto _ : state)
        e.SetSpacing(true, n++ % 2 ? 3 : 2);
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_SpacingFiveHundred)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform must be set before QApplication is constructed, so that the benchmarks run
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
