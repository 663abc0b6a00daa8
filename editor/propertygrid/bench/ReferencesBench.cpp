// The references dialog on a class registry of 5,000 root keys with 2,000
// classes: opening with a scan and the tree built, and opening again from
// the cache.

#include "common/registry/Registry.h"
#include "common/testsupport/BenchMain.h"
#include "editor/propertygrid/ReferenceScan.h"
#include "editor/propertygrid/frmSelRef.h"

#include "common/controls/TreeView.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int RootKeys = 5000;
constexpr int Classes = 2000;

struct Hive {
    Hive()
    {
        qputenv("TABULON_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        registry::reset();
        registry::SaveBatch batch;
        using registry::Hive;
        for (int lib = 0; lib < 40; ++lib)
            registry::write(Hive::ClassesRoot, QStringLiteral("TypeLib\\{%1}\\1.0").arg(lib), QString(),
                            QStringLiteral("Library %1").arg(lib));
        for (int i = 0; i < RootKeys; ++i) {
            if (i >= Classes) {
                // Extensions and file types without classes.
                registry::write(Hive::ClassesRoot, QStringLiteral(".ext%1").arg(i), QString(), QStringLiteral("file"));
                continue;
            }
            const QString progId = QStringLiteral("Lib%1.Class%2").arg(i % 40).arg(i);
            const QString clsid = QStringLiteral("{C%1}").arg(i);
            const QString key = QStringLiteral("CLSID\\") + clsid;
            registry::write(Hive::ClassesRoot, progId + QStringLiteral("\\CLSID"), QString(), clsid);
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\ProgID"), QString(), progId);
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\InprocServer32"), QString(),
                            QStringLiteral("/usr/lib/lib%1.so").arg(i % 40));
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\TypeLib"), QString(), QStringLiteral("{%1}").arg(i % 40));
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\Version"), QString(), QStringLiteral("1.0"));
        }
    }
    QTemporaryDir dir;
};

Hive& hive()
{
    static Hive h;
    return h;
}

void BM_OpenWithScan(benchmark::State& state)
{
    hive();
    for (auto _ : state) {
        QFile::remove(references::CacheFilePath());
        frmSelRef dialog(nullptr);
        state.counters["classes"] = double(dialog.tvwRefs()->topLevelItemCount());
        state.PauseTiming();
        frmSelRef::ResetSession(); // no cache written by the destructor
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithScan)->Unit(benchmark::kMillisecond);

// The scan alone, with no window to update.
class QuietProgress : public references::ScanProgress {
public:
    void Begin(int) override {}
    void Found(const QString&, int) override {}
    bool Cancelled(int) override { return false; }
    void End() override {}
};

void BM_ScanOnly(benchmark::State& state)
{
    hive();
    QuietProgress progress;
    for (auto _ : state)
        benchmark::DoNotOptimize(references::ScanRegistry(progress).size());
}
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond);

void BM_OpenFromCache(benchmark::State& state)
{
    hive();
    {
        frmSelRef first(nullptr);
    }
    frmSelRef::ResetSession();
    for (auto _ : state) {
        frmSelRef dialog(nullptr);
        benchmark::DoNotOptimize(dialog.SavedInfo().size());
    }
}
BENCHMARK(BM_OpenFromCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
