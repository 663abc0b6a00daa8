// The designer's mouse side on a report of 1,000 controls in five bands
// (200 each, 50 of them stacked on one spot of the detail band): select
// all, a rubber band over all, one hover move over the stack, one resize
// tracking step and the move commit with all selected, align and size of
// 500 controls. The keyboard and spacing: one arrow press with all
// selected (it must keep up with the keyboard's auto-repeat, 16 ms), the
// write-back at its release (100 ms), spacing 500 controls (50 ms).

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/DesignSurface.h"
#include "editor/document/frmReportEditor.h"
#include "editor/shell/Application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

constexpr int Bands[] = {0, 2, 12, 22, 24};
constexpr int PerBand = 200;
constexpr int Stacked = 50;

frmReportEditor& window()
{
    static frmReportEditor* editor = nullptr;
    if (editor)
        return *editor;
    static QTemporaryDir dir;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    report->SetProperty("ReportWidth", 16000);
    report->SetProperty("AlignToGrid", true);
    report->AddGroup(2, "[a]");
    for (int band : Bands) {
        report->Sections()->Item(band)->SetProperty("Height", false, 3000);
        for (int i = 0; i < PerBand; ++i) {
            engine::ReportControl* c = report->AddControl(band, i % 2 ? 100 : 109);
            const bool stacked = band == 12 && i < Stacked;
            c->SetProperty("Left", stacked ? 2000 + 15 * i : 100 + (i % 20) * 780);
            c->SetProperty("Top", stacked ? 100 + 15 * i : 100 + (i / 20) * 280);
            c->SetProperty("Width", stacked ? 3000 : 600);
            c->SetProperty("Height", stacked ? 2000 : 250);
            c->SetProperty("Caption", QStringLiteral("Text %1").arg(i));
        }
    }
    const QString path = dir.filePath("interaction.tlp");
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    editor = new frmReportEditor();
    editor->resize(1400, 900);
    QString name = path;
    editor->OpenReportFile(name, false, false, nullptr);
    editor->show();
    return *editor;
}

QPoint windowPoint(frmReportEditor& e, int band, double x, double y)
{
    const SectionControl* b = e.TablSectionCtrl(band);
    return e.picReport()->mapTo(&e, QPoint(int(x / 15), int((b->ExternalTopOfSection() + y) / 15)));
}

void BM_SelectAll(benchmark::State& state)
{
    frmReportEditor& e = window();
    for (auto _ : state) {
        e.SelectControls(false, -1);
        e.SelectControls(true, -1);
    }
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_RubberBandOverAll(benchmark::State& state)
{
    frmReportEditor& e = window();
    for (auto _ : state) {
        state.PauseTiming();
        e.SelectControls(false, -1);
        state.ResumeTiming();
        e.SelectInRectangle(TablRect{0, 0, 20000, 30000}, 100, 100, true);
    }
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_RubberBandOverAll)->Unit(benchmark::kMillisecond);

void BM_HoverOverFiftyStacked(benchmark::State& state)
{
    frmReportEditor& e = window();
    e.SelectControls(false, -1);
    const QPoint a = windowPoint(e, 12, 2900, 900), b = a + QPoint(1, 0);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        QTest::mouseMove(e.windowHandle(), flip ? a : b);
    }
    state.counters["hits"] = double(e.GetHitList().size());
}
BENCHMARK(BM_HoverOverFiftyStacked)->Unit(benchmark::kMicrosecond);

void BM_ResizeTrackingStepAllSelected(benchmark::State& state)
{
    frmReportEditor& e = window();
    e.SelectControls(true, -1);
    // A press on the right handle of a control of the detail band.
    const TablControl* c = e.TablCtl(e.LastSelectedControl());
    const QRect g = c->geometry();
    const QPoint handle = e.picReport()->mapTo(&e, QPoint(g.right() - 3, g.top() + g.height() / 2));
    QTest::mouseMove(e.windowHandle(), handle + QPoint(0, 1));
    QTest::mouseMove(e.windowHandle(), handle);
    QTest::mousePress(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, handle);
    const int band = c->SectionType();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        e.TablSectionCtrl_MouseMove(band, 1, 0, float(c->ControlLeft() + c->ControlWidth() + (flip ? 15 : -15)), 100);
    }
    state.counters["handle"] = e.HandleBits();
    e.InitNewUndoGroup();
    QTest::mouseRelease(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, handle);
}
BENCHMARK(BM_ResizeTrackingStepAllSelected)->Unit(benchmark::kMillisecond);

void BM_MoveCommitAllSelected(benchmark::State& state)
{
    frmReportEditor& e = window();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.SelectControls(true, -1);
        const TablControl* c = e.TablCtl(e.LastSelectedControl());
        const QPoint from = e.picReport()->mapTo(&e, c->geometry().center());
        const QPoint by(++step % 2 ? 8 : -8, 0);
        QTest::mouseMove(e.windowHandle(), from + QPoint(0, 1));
        QTest::mouseMove(e.windowHandle(), from);
        QTest::mousePress(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(e.windowHandle(), from + by);
        state.ResumeTiming();
        QTest::mouseRelease(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, from + by);
    }
    state.counters["records"] = double(e.Undo().RecordCount(e.Undo().CurrentGroup()));
    state.counters["groups"] = double(e.Undo().CurrentGroup());
}
BENCHMARK(BM_MoveCommitAllSelected)->Unit(benchmark::kMillisecond)->Iterations(10);

// What one Undo takes back after the move of all 1,000 controls (the undo
// store opens a new group at 1,000 records): the controls back at their
// place after one Undo, and after a second.
void BM_OneUndoAfterMovingAll(benchmark::State& state)
{
    frmReportEditor& e = window();
    for (auto _ : state) {
        e.SelectControls(true, -1);
        std::vector<double> lefts;
        for (int i = 1; i <= e.TablCtlUBound(); ++i)
            lefts.push_back(e.TablCtl(i)->ControlLeft());
        const TablControl* c = e.TablCtl(e.LastSelectedControl());
        const QPoint from = e.picReport()->mapTo(&e, c->geometry().center());
        QTest::mouseMove(e.windowHandle(), from + QPoint(0, 1));
        QTest::mouseMove(e.windowHandle(), from);
        QTest::mousePress(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(e.windowHandle(), from + QPoint(20, 0));
        QTest::mouseRelease(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 0));
        const auto back = [&] {
            int n = 0;
            for (int i = 1; i <= e.TablCtlUBound(); ++i)
                n += e.TablCtl(i)->ControlLeft() == lefts[size_t(i - 1)];
            return n;
        };
        const int moved = int(lefts.size()) - back();
        e.RunUndoAction(UndoActionUndo);
        state.counters["moved"] = moved;
        state.counters["backAfterOneUndo"] = back();
        e.RunUndoAction(UndoActionUndo);
        state.counters["backAfterTwo"] = back();
    }
}
BENCHMARK(BM_OneUndoAfterMovingAll)->Unit(benchmark::kMillisecond)->Iterations(1);

void selectHalf(frmReportEditor& e)
{
    e.SelectControls(false, -1);
    for (int i = 1; i <= e.TablCtlUBound(); i += 2)
        if (TablControl* c = e.TablCtl(i))
            c->setSelected(true);
    e.SetLastSelectedControl(1);
}

void BM_AlignFiveHundred(benchmark::State& state)
{
    frmReportEditor& e = window();
    selectHalf(e);
    int mode = 0;
    for (auto _ : state)
        e.AlignControls(mode++ % 2 ? 0 : 1);
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_AlignFiveHundred)->Unit(benchmark::kMillisecond);

void BM_SizeFiveHundred(benchmark::State& state)
{
    frmReportEditor& e = window();
    selectHalf(e);
    int mode = 0;
    for (auto _ : state)
        e.SizeControls(mode++ % 2 ? 2 : 3);
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_SizeFiveHundred)->Unit(benchmark::kMillisecond);

void arrowKey(frmReportEditor& e, bool down, int key)
{
    int code = key, shift = 0;
    if (down)
        e.Form_KeyDown(code, shift);
    else
        e.Form_KeyUp(code, shift);
}

constexpr int KeyLeft = 37, KeyRight = 39;

void BM_ArrowPressThousandSelected(benchmark::State& state)
{
    frmReportEditor& e = window();
    e.SelectControls(true, -1);
    int n = 0;
    for (auto _ : state)
        arrowKey(e, true, n++ % 2 ? KeyLeft : KeyRight);
    arrowKey(e, false, n % 2 ? KeyRight : KeyLeft);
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
        state.PauseTiming();
        const int key = n++ % 2 ? KeyLeft : KeyRight;
        arrowKey(e, true, key);
        state.ResumeTiming();
        arrowKey(e, false, key);
    }
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
}
BENCHMARK(BM_ArrowReleaseCommitThousandSelected)->Unit(benchmark::kMillisecond);

void BM_SpacingFiveHundred(benchmark::State& state)
{
    frmReportEditor& e = window();
    selectHalf(e);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application application;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
