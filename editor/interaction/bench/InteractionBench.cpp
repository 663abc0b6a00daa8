// The designer's mouse side on a report of 1,000 controls in five bands
// (200 each, 50 of them stacked on one spot of the detail band): select
// all, a rubber band over all, one hover move over the stack, one resize
// tracking step, the move commit and one undo of that move with all
// selected, align and size of 500 and of 1,000 controls. The keyboard and
// spacing: one arrow press with all selected (it must keep up with the
// keyboard's auto-repeat, 16 ms), the write-back at its release (100 ms),
// spacing 500 controls (50 ms).
//
// Every run of a benchmark opens the report in a window of its own, so
// each run and repetition starts from the same state; a run whose controls
// did not change as the command says fails instead of giving a time.

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Units.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/shell/Application.h"
#include "common/testsupport/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int Bands[] = {0, 2, 12, 22, 24};
constexpr int PerBand = 200;
constexpr int Stacked = 50;
constexpr int AllControls = PerBand * int(std::size(Bands));

QString reportFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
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
    path = dir.filePath("interaction.tlp");
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    return path;
}

// The report opened and shown in a window of its own for one run of a
// benchmark, closed without saving after it.
class RunWindow {
public:
    explicit RunWindow(benchmark::State& state)
    {
        m_editor->resize(1400, 900);
        QString name = reportFile();
        m_opened = m_editor->OpenReportFile(name, false, false, nullptr) && m_editor->ControlCount() == AllControls;
        m_editor->show();
        QApplication::processEvents();
        if (!m_opened)
            state.SkipWithError("the report did not open completely");
    }
    ~RunWindow()
    {
        if (m_editor->Document().Report()) {
            m_editor->Document().Report()->SetChanged(false);
            m_editor->CloseReport(false);
        }
        delete m_editor;
    }
    RunWindow(const RunWindow&) = delete;
    RunWindow& operator=(const RunWindow&) = delete;

    bool Opened() const { return m_opened; }
    frmReportEditor& operator*() const { return *m_editor; }

private:
    frmReportEditor* m_editor = new frmReportEditor();
    bool m_opened = false;
};

QPoint windowPoint(frmReportEditor& e, int band, double x, double y)
{
    const SectionControl* b = e.TablSectionCtrl(band);
    return e.picReport()->mapTo(
        &e,
        QPoint(int(vb::twipsToFractionalPixels(x)), int(vb::twipsToFractionalPixels(b->ExternalTopOfSection() + y))));
}

// Left, top, width and height of every design control (index 1 up).
using Places = std::vector<std::array<double, 4>>;

Places places(frmReportEditor& e)
{
    Places all;
    for (int i = 1; i <= e.TablCtlUBound(); ++i) {
        const TablControl* c = e.TablCtl(i);
        all.push_back(c ? std::array<double, 4>{c->ControlLeft(), c->ControlTop(), c->ControlWidth(), c->ControlHeight()}
                        : std::array<double, 4>{});
    }
    return all;
}

int changedPlaces(const Places& before, const Places& after)
{
    int changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        changed += before[i] != after[i];
    return changed;
}

// The press, move and release of a drag of the last selected control by
// `by` pixels; the point of the release.
QPoint dragLastSelected(frmReportEditor& e, QPoint by, bool release)
{
    const TablControl* c = e.TablCtl(e.LastSelectedControl());
    const QPoint from = e.picReport()->mapTo(&e, c->geometry().center());
    QTest::mouseMove(e.windowHandle(), from + QPoint(0, 1));
    QTest::mouseMove(e.windowHandle(), from);
    QTest::mousePress(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(e.windowHandle(), from + by);
    if (release)
        QTest::mouseRelease(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, from + by);
    return from + by;
}

// The undo group the last action wrote.
int lastRecords(frmReportEditor& e)
{
    return e.Document().Undo().RecordCount(e.Document().Undo().CurrentGroup());
}

// The newest undo step is the one just written: a record for every control,
// each a step in the direction of the key (sign) that ends where its control
// now stands in the report. Once the history is full the newest step keeps
// its number, so the number alone cannot tell.
bool newestStepMovedEveryControl(frmReportEditor& e, double sign)
{
    const std::vector<UndoRecord>& records = e.Document().Undo().Records(e.Document().Undo().CurrentGroup());
    if (int(records.size()) != AllControls)
        return false;
    for (const UndoRecord& record : records) {
        const engine::ReportControl* control = e.Document().Report()->Controls()->Item(record.ControlName);
        const double now = control ? control->GetProperty(record.PropertyName).toDouble() : -1;
        if (!control || now != record.NewValue.toDouble() || sign * (now - record.OldValue.toDouble()) <= 0)
            return false;
    }
    return true;
}

// Counts the paint events of the design surface, of the layer that draws
// its design controls and of anything drawn on the surface (surface,
// controls, handles, bands).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* surface) : m_surface(surface) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    void Reset() { surface = controls = onSurface = 0; }
    int surface = 0;
    int controls = 0;
    int onSurface = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == m_surface)
                ++surface;
            else if (qobject_cast<DesignControlLayer*>(watched))
                ++controls;
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == m_surface || m_surface->isAncestorOf(widget)))
                ++onSurface;
        }
        return false;
    }

private:
    QWidget* m_surface;
};

// One step timed up to the end of the paint it causes, as the user waits
// for it: whatever was still to paint before it is painted first, outside
// the clock. Called with the clock paused; true when something on the
// surface painted.
//
// The timed part is out of line so that a profiler can count it alone:
// valgrind --tool=callgrind --toggle-collect='*paintedStep*'.
template <typename Step>
[[gnu::noinline]] void paintedStep(Step& step)
{
    step();
    QApplication::processEvents();
}

template <typename Step>
bool timePainted(benchmark::State& state, PaintCounter& paints, Step&& step)
{
    QApplication::processEvents();
    paints.Reset();
    state.ResumeTiming();
    paintedStep(step);
    state.PauseTiming();
    return paints.onSurface > 0;
}

void BM_SelectAll(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    PaintCounter paints(e.picReport());
    int complete = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.Tools().Selection().SelectControls(false, -1);
        const bool cleared = e.SelCount() == 0;
        painted += timePainted(state, paints, [&] { e.Tools().Selection().SelectControls(true, -1); });
        complete += cleared && e.SelCount() == AllControls;
        state.ResumeTiming();
    }
    state.counters["selected"] = e.SelCount();
    if (complete != int(state.iterations()))
        state.SkipWithError("not every control was selected");
    else if (painted != int(state.iterations()))
        state.SkipWithError("a selection did not paint the surface");
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_RubberBandOverAll(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    int complete = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.Tools().Selection().SelectControls(false, -1);
        state.ResumeTiming();
        e.Tools().Selection().SelectInRectangle(TablRect{0, 0, 20000, 30000}, 100, 100, true);
        complete += e.SelCount() == AllControls;
    }
    state.counters["selected"] = e.SelCount();
    if (complete != int(state.iterations()))
        state.SkipWithError("the rubber band did not select every control");
}
BENCHMARK(BM_RubberBandOverAll)->Unit(benchmark::kMillisecond);

void BM_HoverOverFiftyStacked(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    e.Tools().Selection().SelectControls(false, -1);
    const QPoint a = windowPoint(e, 12, 2900, 900), b = a + QPoint(1, 0);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        QTest::mouseMove(e.windowHandle(), flip ? a : b);
    }
    const qsizetype hits = e.Tools().Selection().GetHitList().size();
    state.counters["hits"] = double(hits);
    if (hits < Stacked)
        state.SkipWithError(QStringLiteral("the hover found %1 of the stacked controls").arg(hits).toStdString().c_str());
}
BENCHMARK(BM_HoverOverFiftyStacked)->Unit(benchmark::kMicrosecond);

void BM_ResizeTrackingStepAllSelected(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    e.Tools().Selection().SelectControls(true, -1);
    // A press on the right handle of a control of the detail band.
    const TablControl* c = e.TablCtl(e.LastSelectedControl());
    const QRect g = c->geometry();
    const QPoint handle = e.picReport()->mapTo(&e, QPoint(g.right() - 3, g.top() + g.height() / 2));
    QTest::mouseMove(e.windowHandle(), handle + QPoint(0, 1));
    QTest::mouseMove(e.windowHandle(), handle);
    QTest::mousePress(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, handle);
    const int band = c->SectionType();
    const int handleBits = e.Tools().Gestures().HandleBits();
    PaintCounter paints(e.picReport());
    bool flip = false;
    int resized = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        const double before = c->ControlWidth();
        const float x = float(c->ControlLeft() + c->ControlWidth() + (flip ? 15 : -15));
        painted += timePainted(state, paints,
                               [&] { e.Tools().Gestures().TablSectionCtrl_MouseMove(band, 1, 0, x, 100); });
        resized += c->ControlWidth() != before;
        state.ResumeTiming();
    }
    state.counters["handle"] = handleBits;
    state.counters["resized"] = resized;
    e.InitNewUndoGroup();
    QTest::mouseRelease(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, handle);
    if (handleBits == 0 || resized != int(state.iterations()))
        state.SkipWithError("the press grabbed no handle or a step resized nothing");
    else if (painted != int(state.iterations()))
        state.SkipWithError("a resize step did not paint the surface");
}
BENCHMARK(BM_ResizeTrackingStepAllSelected)->Unit(benchmark::kMillisecond);

// The release of a drag of all 1,000 controls up to the surface painted
// with them at their new places, as the user waits for it.
void BM_MoveCommitAllSelected(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    PaintCounter paints(e.picReport());
    int step = 0, moved = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.Tools().Selection().SelectControls(true, -1);
        const QPoint by(++step % 2 ? 8 : -8, 0);
        const QPoint at = dragLastSelected(e, by, false);
        QApplication::processEvents();
        const Places before = places(e);
        paints.Reset();
        const auto release = [&] { QTest::mouseRelease(e.windowHandle(), Qt::LeftButton, Qt::NoModifier, at); };
        state.ResumeTiming();
        paintedStep(release);
        state.PauseTiming();
        const int changed = changedPlaces(before, places(e));
        moved += changed == AllControls && lastRecords(e) == AllControls;
        painted += paints.surface > 0 && paints.controls > 0;
        state.counters["changed"] = changed;
        state.counters["painted_controls"] = paints.controls;
        state.ResumeTiming();
    }
    state.counters["records"] = lastRecords(e);
    state.counters["groups"] = double(e.Document().Undo().CurrentGroup());
    if (moved != int(state.iterations()))
        state.SkipWithError(QStringLiteral("a release moved %1 controls and recorded %2").arg(state.counters["changed"].value).arg(lastRecords(e)).toStdString().c_str());
    else if (painted != int(state.iterations()))
        state.SkipWithError("a release did not paint the surface with its controls");
}
BENCHMARK(BM_MoveCommitAllSelected)->Unit(benchmark::kMillisecond)->Iterations(10);

// One Undo of the move of all 1,000 controls: every control back at its place.
void BM_UndoMoveAllSelected(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    PaintCounter paints(e.picReport());
    int moved = 0, back = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.Tools().Selection().SelectControls(true, -1);
        const Places before = places(e);
        dragLastSelected(e, QPoint(20, 0), true);
        moved = changedPlaces(before, places(e));
        const bool painted = timePainted(state, paints, [&] { e.Document().RunUndoAction(UndoActionUndo); });
        back = AllControls - changedPlaces(before, places(e));
        if (moved != AllControls || back != AllControls) {
            state.SkipWithError("the drag did not move every control or one Undo did not put them back");
            break;
        }
        if (!painted) {
            state.SkipWithError("an Undo did not paint the surface");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["moved"] = moved;
    state.counters["back"] = back;
}
BENCHMARK(BM_UndoMoveAllSelected)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reference controls: the first of the report, and the first of the
// stack (wider than the others).
constexpr int FirstControl = 1, FirstStacked = 2 * PerBand + 1;

void selectHalf(frmReportEditor& e, int reference)
{
    e.Tools().Selection().SelectControls(false, -1);
    for (int i = 1; i <= e.TablCtlUBound(); i += 2)
        if (TablControl* c = e.TablCtl(i))
            c->setSelected(true);
    e.SetLastSelectedControl(qint16(reference));
}

void selectAll(frmReportEditor& e, int reference)
{
    e.Tools().Selection().SelectControls(true, -1);
    e.SetLastSelectedControl(qint16(reference));
}

// The selected controls other than the reference control.
std::vector<const TablControl*> othersSelected(frmReportEditor& e)
{
    std::vector<const TablControl*> others;
    for (int i = 1; i <= e.TablCtlUBound(); ++i)
        if (const TablControl* c = e.TablCtl(i); c && c->Selected() && i != e.LastSelectedControl())
            others.push_back(c);
    return others;
}

// A command over the selection, timed alone; `done` tells whether the
// controls took the places the command gives them. An Undo puts them back
// before the next run, so every run does the same work.
void arrange(benchmark::State& state, void (*select)(frmReportEditor&, int), int reference,
             void (*command)(frmReportEditor&), bool (*done)(frmReportEditor&))
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    select(e, reference);
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Places before = places(e);
        state.ResumeTiming();
        command(e);
        state.PauseTiming();
        changed = changedPlaces(before, places(e));
        const bool arranged = changed > 0 && done(e);
        e.Document().RunUndoAction(UndoActionUndo);
        if (!arranged || changedPlaces(before, places(e)) != 0) {
            state.SkipWithError(QStringLiteral("%1 controls changed, %2 arranged, %3 not put back by the Undo")
                                    .arg(changed)
                                    .arg(arranged)
                                    .arg(changedPlaces(before, places(e)))
                                    .toStdString()
                                    .c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["selected"] = e.SelCount();
    state.counters["changed"] = changed;
}

constexpr int AlignLeft = 0, SizeWidth = 2;

void alignLeft(frmReportEditor& e)
{
    e.Tools().Arrange().AlignControls(AlignLeft);
}

bool alignedLeft(frmReportEditor& e)
{
    const double left = e.TablCtl(e.LastSelectedControl())->ControlLeft();
    for (const TablControl* c : othersSelected(e))
        if (c->ControlLeft() != left)
            return false;
    return true;
}

void sizeToWidth(frmReportEditor& e)
{
    e.Tools().Arrange().SizeControls(SizeWidth);
}

// Every control took the stack's width, or as much of it as the report's
// width leaves it: none keeps the 600 twips it had.
bool sizedToWidth(frmReportEditor& e)
{
    for (const TablControl* c : othersSelected(e))
        if (c->ControlWidth() <= 600)
            return false;
    return true;
}

void BM_AlignFiveHundred(benchmark::State& state)
{
    arrange(state, selectHalf, FirstControl, alignLeft, alignedLeft);
}
BENCHMARK(BM_AlignFiveHundred)->Unit(benchmark::kMillisecond);

void BM_AlignThousand(benchmark::State& state)
{
    arrange(state, selectAll, FirstControl, alignLeft, alignedLeft);
}
BENCHMARK(BM_AlignThousand)->Unit(benchmark::kMillisecond);

void BM_SizeFiveHundred(benchmark::State& state)
{
    arrange(state, selectHalf, FirstStacked, sizeToWidth, sizedToWidth);
}
BENCHMARK(BM_SizeFiveHundred)->Unit(benchmark::kMillisecond);

void BM_SizeThousand(benchmark::State& state)
{
    arrange(state, selectAll, FirstStacked, sizeToWidth, sizedToWidth);
}
BENCHMARK(BM_SizeThousand)->Unit(benchmark::kMillisecond);

void arrowKey(frmReportEditor& e, bool down, int key)
{
    int code = key, shift = 0;
    if (down)
        e.Tools().Keyboard().Form_KeyDown(code, shift);
    else
        e.Tools().Keyboard().Form_KeyUp(code, shift);
}

constexpr int KeyLeft = 37, KeyRight = 39;

void BM_ArrowPressThousandSelected(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    e.Tools().Selection().SelectControls(true, -1);
    PaintCounter paints(e.picReport());
    int n = 0, moved = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Places before = places(e);
        const int key = n++ % 2 ? KeyLeft : KeyRight;
        painted += timePainted(state, paints, [&] { arrowKey(e, true, key); });
        moved += changedPlaces(before, places(e)) == AllControls;
        state.ResumeTiming();
    }
    arrowKey(e, false, n % 2 ? KeyRight : KeyLeft);
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
    if (moved != int(state.iterations()) || e.SelCount() != AllControls)
        state.SkipWithError("a press did not move every selected control");
    else if (painted != int(state.iterations()))
        state.SkipWithError("a press did not paint the surface");
}
BENCHMARK(BM_ArrowPressThousandSelected)->Unit(benchmark::kMillisecond);

void BM_ArrowReleaseCommitThousandSelected(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    e.Tools().Selection().SelectControls(true, -1);
    PaintCounter paints(e.picReport());
    int n = 0, written = 0, painted = 0, leftToPaint = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int key = n++ % 2 ? KeyLeft : KeyRight;
        arrowKey(e, true, key);
        // The press showed the controls at their new places: the release
        // has nothing to repaint unless a band changes. Whatever it leaves
        // to paint is painted inside the clock; nothing may wait after it.
        painted += timePainted(state, paints, [&] { arrowKey(e, false, key); });
        paints.Reset();
        QApplication::processEvents();
        leftToPaint += paints.onSurface > 0;
        // Each step goes the other way than the one before, so an older
        // step never passes for this one.
        written += newestStepMovedEveryControl(e, key == KeyRight ? 1 : -1);
        state.ResumeTiming();
    }
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
    state.counters["records"] = lastRecords(e);
    state.counters["painted"] = painted;
    if (written != int(state.iterations()))
        state.SkipWithError("a release did not write the moves of every control");
    else if (leftToPaint > 0)
        state.SkipWithError("a release left painting for after it");
}
BENCHMARK(BM_ArrowReleaseCommitThousandSelected)->Unit(benchmark::kMillisecond);

void BM_SpacingFiveHundred(benchmark::State& state)
{
    RunWindow window(state);
    if (!window.Opened())
        return;
    frmReportEditor& e = *window;
    selectHalf(e, FirstControl);
    int n = 0, spaced = 0, changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Places before = places(e);
        state.ResumeTiming();
        e.Tools().Arrange().SetSpacing(true, n++ % 2 ? 3 : 2);
        state.PauseTiming();
        changed = changedPlaces(before, places(e));
        spaced += changed > 0;
        state.ResumeTiming();
    }
    QApplication::processEvents();
    state.counters["selected"] = e.SelCount();
    state.counters["changed"] = changed;
    if (spaced != int(state.iterations()))
        state.SkipWithError("a spacing moved nothing");
}
BENCHMARK(BM_SpacingFiveHundred)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application application;
    return testsupport::RunBenchmarks(argc, argv);
}
