// A whole automation run over a generated source database of 200 reports
// (30 controls, three group levels and a picture each): Access started and
// attached, each report converted into the target folder, Access quit.

#include "converter/bench/ExportGenerator.h"

#include "common/utility/UtilityRegistry.h"
#include "converter/Application.h"
#include "converter/Run.h"
#include "common/testsupport/BenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each of the 200 exports holds 30 controls.
constexpr int kReports = 200;
constexpr int kControls = 30;

void AutomationRun(benchmark::State& state)
{
    // The source is a folder holding a reports subfolder with one .bas export per report.
    QTemporaryDir source;
    QDir(source.path()).mkpath(QStringLiteral("reports"));
    for (int i = 0; i < kReports; ++i) {
        const QByteArray name = "Bericht" + QByteArray::number(i);
        QFile file(source.filePath(QStringLiteral("reports/") + QString::fromLatin1(name) + QStringLiteral(".bas")));
        file.open(QIODevice::WriteOnly);
        file.write(benchsupport::GenerateGroupedReport(name, kControls));
    }
    // Registers Access.Application.8 with an open command that runs TLACCESS_PATH on the file
    // given as %1; the run below asks for version "8".
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CLASSES_ROOT, QStringLiteral("Access.Application.8"),
                                      QString(), QStringLiteral("Access"));
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CLASSES_ROOT,
                                      QStringLiteral("Access.Application.8\\shell\\open\\command"), QString(),
                                      QStringLiteral("\"" TLACCESS_PATH "\" \"%1\""));
    converter::Application application;
    qsizetype files = 0;
    for (auto _ : state) {
        // Each iteration writes into a fresh target folder, so the count below sees only this
        // run's files.
        QTemporaryDir target;
        application.Start(source.path(), QString(), QStringLiteral("Admin"), QString(), target.path(),
                          QStringLiteral("*"), QStringLiteral("8"));
        state.PauseTiming();
        files = QDir(target.path()).entryList({QStringLiteral("*.tlz")}).size();
        state.ResumeTiming();
        // A run that wrote fewer reports stops the benchmark with the count it reached.
        if (files != kReports) {
            state.SkipWithError(QStringLiteral("the run wrote %1 of %2 reports").arg(files).arg(kReports).toStdString().c_str());
            break;
        }
    }
    state.counters["files"] = double(files);
}
// Fixed at two iterations.
BENCHMARK(AutomationRun)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // The bench's registry is its own.
    QTemporaryDir registry;
    // Set before the application starts and before any registry access, so that the registry
    // writes made in AutomationRun land in this temporary folder.
    qputenv("TABULON_REGISTRY_DIR", registry.path().toUtf8());
    QApplication app(argc, argv);
    return testsupport::RunBenchmarks(argc, argv);
}
