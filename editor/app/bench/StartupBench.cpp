// The editor's start as the program runs it: the program's wiring and its
// entry with one report on the command line, up to the end of the first
// paint of that report's design view. Once with the sample report, once
// with a report of 5,000 controls over all bands.
//
// Each start runs in the same process, so only the first one of a run pays
// for what the process sets up once (fonts, styles, resources); the counter
// "first_ms" holds that one, the time per iteration the mean of all.

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/bench/LargeReport.h"
#include "common/testsupport/BenchMain.h"
#include "editor/app/EditorProgram.h"
#include "editor/document/DesignSurface.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/shell/Application.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/Start.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int LargeReportControls = 5000;
constexpr int PaintTimeoutMs = 120000;

// A private registry and runtime folder: the runs neither read the user's
// settings nor hand their files over to an editor the user has open.
QTemporaryDir& benchFolder()
{
    static QTemporaryDir dir;
    static const bool prepared = [] {
        qputenv("TABULON_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        return true;
    }();
    Q_UNUSED(prepared);
    return dir;
}

QString samplePath()
{
    const QString path = benchFolder().filePath(QStringLiteral("sample.tlp"));
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"), path);
    return path;
}

QString largeReportPath()
{
    const QString path = benchFolder().filePath(QStringLiteral("large.tlp"));
    if (!QFile::exists(path)) {
        engine::Report* report = engine::bench::BuildLargeReport(LargeReportControls);
        report->Save(path);
        engine::ReportEngine::instance()->CloseReport(report);
    }
    return path;
}

bool isDesignViewContent(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* editor = qobject_cast<frmReportEditor*>(up)) {
            QWidget* view = editor->picReport();
            return view && view != widget && view->isAncestorOf(widget);
        }
    }
    return false;
}

// Watches every paint of the process; done once a band or control of a
// report window's design view has painted and that paint pass is over.
class FirstDesignPaint : public QObject {
public:
    FirstDesignPaint() { qApp->installEventFilter(this); }
    ~FirstDesignPaint() override { qApp->removeEventFilter(this); }

    // Waits in the event loop for the paint; false when it never came.
    bool Wait()
    {
        if (!m_done) {
            QTimer::singleShot(PaintTimeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_done;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && isDesignViewContent(watched)) {
            m_painted = true;
            // Runs after the rest of this paint pass.
            QTimer::singleShot(0, this, [this] {
                m_done = true;
                m_loop.quit();
            });
        }
        return false;
    }

private:
    QEventLoop m_loop;
    bool m_painted = false;
    bool m_done = false;
};

// The design controls in the opened report's window (-1 without one); stored
// gets the report's own count of controls.
int designControls(int& stored)
{
    Application* app = TheApplicationIfAny();
    auto* main = app ? dynamic_cast<frmMainFrame*>(app->MainWindow()) : nullptr;
    frmReportEditor* editor = main && main->ReportHost() ? main->ReportHost()->ReportWindows().value(0) : nullptr;
    stored = editor && editor->oReport() ? editor->oReport()->Controls()->Count() : -1;
    return editor ? editor->ControlCount() : -1;
}

// Closes the main window (and with it the report) and drops the process's
// application object, so the next start begins as the program's does.
void closeEditor()
{
    if (Application* app = TheApplicationIfAny())
        if (MainWindowStartup* main = app->MainWindow())
            main->Window()->close();
    qDeleteAll(qApp->findChildren<Application*>(Qt::FindDirectChildrenOnly));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    SetTheApplication(nullptr);
}

void runStart(benchmark::State& state, const QString& path)
{
    double first = -1;
    int shown = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        FirstDesignPaint paint;
        EditorProgram::Install();
        Start::Main({path});
        const bool painted = paint.Wait();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        int stored = 0;
        shown = designControls(stored);
        closeEditor();
        if (!painted) {
            state.SkipWithError("the design view was never painted");
            break;
        }
        if (shown <= 0 || shown != stored) {
            state.SkipWithError("the design view does not show the report's controls");
            break;
        }
        state.SetIterationTime(seconds);
        if (first < 0)
            first = seconds * 1000;
    }
    state.counters["first_ms"] = first;
    state.counters["controls"] = shown;
}

void BM_StartSample(benchmark::State& state)
{
    runStart(state, samplePath());
}
BENCHMARK(BM_StartSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_StartLargeReport(benchmark::State& state)
{
    runStart(state, largeReportPath());
}
BENCHMARK(BM_StartLargeReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchFolder();
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
