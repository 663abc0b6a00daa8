// The editor's start as the program runs it: the program's wiring and its
// entry with one report on the command line, up to the end of the first
// paint of that report's design view. Once with the sample report, once
// with a report of 5,000 controls over all bands.
//
// BM_Start* run each start in the benchmark's process, so only the first one
// of a process pays for what the process sets up once (fonts, styles,
// resources); the counter "first_ms" holds that one, the time per iteration
// the mean of all. BM_ColdStart* start a fresh process of this program for
// every start, as the user's start is: its time runs from the process's
// entry (before the application object) to the end of the first paint;
// "process_ms" adds the process's start and end as the parent sees them.
// Each fresh process has a runtime folder of its own, so it starts as the
// first copy: it must not find the benchmark's own process (which listens
// once the in-process starts ran, and serves no events while it waits for
// its child) and hand its file over there. A fresh start that did not
// become the first copy, or that spent its time waiting rather than
// working, fails.

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/bench/LargeReport.h"
#include "common/testsupport/BenchMain.h"
#include "editor/app/EditorProgram.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/bench/FirstDesignPaint.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/shell/Application.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/SingleInstance.h"
#include "editor/shell/Start.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int LargeReportControls = 5000;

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

// The design controls in the opened report's window (-1 without one); stored
// gets the report's own count of controls.
int designControls(int& stored)
{
    Application* app = TheApplicationIfAny();
    auto* main = app ? dynamic_cast<frmMainFrame*>(app->MainWindow()) : nullptr;
    frmReportEditor* editor = main && main->ReportHost() ? main->ReportHost()->ReportWindows().value(0) : nullptr;
    stored = editor && editor->Document().Report() ? editor->Document().Report()->Controls()->Count() : -1;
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

// One start of the editor with the report at `path`, timed from `clock`'s
// start to the end of the first paint; the error of a start that failed.
struct StartResult {
    double ms = 0;
    int controls = -1;
    QString error;
};

StartResult startOnce(const QElapsedTimer& clock, const QString& path)
{
    StartResult result;
    bench::FirstDesignPaint paint;
    EditorProgram::Install();
    Start::Main({path});
    const bool painted = paint.Wait();
    result.ms = double(clock.nsecsElapsed()) / 1e6;
    int stored = 0;
    result.controls = designControls(stored);
    closeEditor();
    if (!painted)
        result.error = QStringLiteral("the design view was never painted");
    else if (result.controls <= 0 || result.controls != stored)
        result.error = QStringLiteral("the design view does not show the report's controls");
    return result;
}

void runStart(benchmark::State& state, const QString& path)
{
    double first = -1;
    int shown = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const StartResult start = startOnce(clock, path);
        shown = start.controls;
        if (!start.error.isEmpty()) {
            state.SkipWithError(start.error.toStdString().c_str());
            break;
        }
        state.SetIterationTime(start.ms / 1000);
        if (first < 0)
            first = start.ms;
    }
    state.counters["first_ms"] = first;
    state.counters["controls"] = shown;
}

constexpr char OneStartFlag[] = "--one-start";

// A start that waited this much longer than it worked, and at least
// IdleLimitMs, waited for something (another copy) instead of starting.
constexpr double IdleFactor = 5;
constexpr double IdleLimitMs = 2000;

// The processor time of the whole process so far.
double processCpuMs()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

// A runtime folder of its own for one fresh process, private to the user
// as the hand-over socket asks.
QString freshRuntimeFolder()
{
    static int made = 0;
    const QString folder = benchFolder().filePath(QStringLiteral("run-%1").arg(++made));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// The whole text of a file; empty when it cannot be read.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each iteration runs this program with OneStartFlag in a process of its
// own, which starts the editor once and writes "milliseconds controls
// processor-milliseconds first-copy" or its error. Both go to files read
// once the process ended: through pipes this process would wake for each
// piece the child writes, as often as the pieces happen to arrive apart,
// and its own count would follow the machine's load.
void runColdStart(benchmark::State& state, const QString& path)
{
    double processMs = 0;
    int shown = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString folder = freshRuntimeFolder();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        child.setProcessEnvironment(environment);
        const QString saidPath = folder + QStringLiteral(".said");
        const QString errorsPath = folder + QStringLiteral(".errors");
        child.setStandardOutputFile(saidPath);
        child.setStandardErrorFile(errorsPath);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(OneStartFlag), path});
        const bool finished = child.waitForFinished(bench::FirstDesignPaint::TimeoutMs);
        processMs += double(clock.nsecsElapsed()) / 1e6;
        const QStringList said = QString::fromUtf8(fileText(saidPath)).trimmed().split(QLatin1Char(' '));
        bool timed = false;
        const double ms = said.value(0).toDouble(&timed);
        shown = said.value(1).toInt();
        const double cpuMs = said.value(2).toDouble();
        QString error;
        if (!finished || child.exitCode() != 0 || !timed || shown <= 0)
            error = QStringLiteral("the start in a fresh process failed: ") + QString::fromUtf8(fileText(errorsPath)).left(300);
        else if (said.value(3) != QLatin1String("1"))
            error = QStringLiteral("the fresh process found another copy of the editor instead of starting as the first");
        else if (ms > IdleFactor * cpuMs && ms - cpuMs > IdleLimitMs)
            error = QStringLiteral("the start took %1 ms and worked %2 ms of them: it waited").arg(ms, 0, 'f', 0).arg(cpuMs, 0, 'f', 0);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    state.counters["process_ms"] = benchmark::Counter(processMs, benchmark::Counter::kAvgIterations);
    state.counters["controls"] = shown;
}

// The child's side of runColdStart.
int oneStart(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const StartResult start = startOnce(clock, QString::fromLocal8Bit(argv[2]));
    const double cpuMs = processCpuMs();
    if (!start.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", start.error.toUtf8().constData());
        return 1;
    }
    std::printf("%.3f %d %.3f %d\n", start.ms, start.controls, cpuMs, int(Start::HandOverServer().IsListening()));
    return 0;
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

void BM_ColdStartSample(benchmark::State& state)
{
    runColdStart(state, samplePath());
}
BENCHMARK(BM_ColdStartSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ColdStartLargeReport(benchmark::State& state)
{
    runColdStart(state, largeReportPath());
}
BENCHMARK(BM_ColdStartLargeReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], OneStartFlag) == 0)
        return oneStart(argc, argv);
    benchFolder();
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
