// Adding lines through the shared library, as a program does: with time
// stamps and a limit of 100 lines, and without a limit.

#include "common/testsupport/BenchMain.h"
#include "status/Status.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

void addLines(benchmark::State& state, qint32 maxLines, bool timeStamp)
{
    for (auto _ : state) {
        state.PauseTiming();
        Status status;
        status.Initialize(0x80000001LL, QStringLiteral("SOFTWARE\\StatusBench"), nullptr, QString(), true);
        status.SetMaxLines(maxLines);
        status.SetTimeStamp(timeStamp);
        status.Show();
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
            status.Add(QStringLiteral("Message number %1 of the run").arg(i), 0, UtilityGlobal::TextColorIndex(i % 16),
                       i % 7 == 0);
        state.PauseTiming();
        status.Quit();
        state.ResumeTiming();
    }
}

void BM_AddLimit100(benchmark::State& state)
{
    addLines(state, 100, true);
}
void BM_AddNoLimit(benchmark::State& state)
{
    addLines(state, 0, true);
}

BENCHMARK(BM_AddLimit100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddNoLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Settings go to a folder of the run, never the user's.
    QTemporaryDir registry;
    qputenv("TABULON_REGISTRY_DIR", QDir(registry.path()).filePath(QStringLiteral("registry")).toUtf8());
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
