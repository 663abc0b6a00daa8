// The references dialog on a class registry of 5,000 root keys with 2,000
// classes in 40 type libraries: opening with a scan and the tree built, the
// scan alone, and opening again from the cache. Each checks that all 2,000
// classes were found and, in the dialog, shown under their 40 libraries.

#include "common/registry/Registry.h"
#include "common/testsupport/BenchMain.h"
#include "editor/propertygrid/ReferenceScan.h"
#include "editor/propertygrid/frmSelRef.h"

#include "common/controls/TreeView.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The first 2,000 root keys are class ProgIDs. The other 3,000 are extension keys, which the scan
// skips because of their leading dot.
constexpr int RootKeys = 5000;
constexpr int Classes = 2000;
constexpr int Libraries = 40;

struct Hive {
    Hive()
    {
        // The registry and the cache folder both point into the temporary directory, so the cache
        // file the dialog reads and writes belongs to this run.
        qputenv("TABULON_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        registry::reset();
        registry::SaveBatch batch;
        using registry::Hive;
        // Each library gets a title under TypeLib\{n}\1.0, which LibraryText shows as the
        // library's row in the tree.
        for (int lib = 0; lib < Libraries; ++lib)
            registry::write(Hive::ClassesRoot, QStringLiteral("TypeLib\\{%1}\\1.0").arg(lib), QString(),
                            QStringLiteral("Library %1").arg(lib));
        for (int i = 0; i < RootKeys; ++i) {
            if (i >= Classes) {
                // Extensions and file types without classes.
                registry::write(Hive::ClassesRoot, QStringLiteral(".ext%1").arg(i), QString(), QStringLiteral("file"));
                continue;
            }
            // Class i belongs to library i % 40, so each library gets 50 classes. For example, i =
            // 47 gives "Lib7.Class47" with CLSID "{C47}".
            const QString progId = QStringLiteral("Lib%1.Class%2").arg(i % Libraries).arg(i);
            const QString clsid = QStringLiteral("{C%1}").arg(i);
            const QString key = QStringLiteral("CLSID\\") + clsid;
            registry::write(Hive::ClassesRoot, progId + QStringLiteral("\\CLSID"), QString(), clsid);
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\ProgID"), QString(), progId);
            // The ".so" InprocServer32 path passes acceptedServer without a local server, and
            // TypeLib plus Version give the library field "{n}\1.0".
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\InprocServer32"), QString(),
                            QStringLiteral("/usr/lib/lib%1.so").arg(i % Libraries));
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\TypeLib"), QString(), QStringLiteral("{%1}").arg(i % Libraries));
            registry::write(Hive::ClassesRoot, key + QStringLiteral("\\Version"), QString(), QStringLiteral("1.0"));
        }
    }
    QTemporaryDir dir;
};

Hive& hive()
{
    // Built once and shared by the three benchmarks, so the hive is written only on the first
    // call.
    static Hive h;
    return h;
}

// The classes a scan string holds.
int classesIn(const QString& savedInfo)
{
    // Each record is one class here, because every class in this hive has a distinct record.
    return int(references::Records(savedInfo).size());
}

// The dialog's tree: the libraries at the top, a class under its library.
bool showsEveryClass(benchmark::State& state, frmSelRef& dialog)
{
    // Passing needs 40 top-level libraries, 2,000 classes among their children, and 2,000 records
    // in the dialog's scan string.
    const QTreeWidget& tree = *dialog.tvwRefs();
    int classes = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        classes += tree.topLevelItem(i)->childCount();
    state.counters["libraries"] = tree.topLevelItemCount();
    state.counters["classes"] = classes;
    return tree.topLevelItemCount() == Libraries && classes == Classes && classesIn(dialog.SavedInfo()) == Classes;
}

constexpr char NotShown[] = "the dialog does not show every class under its library";

void BM_OpenWithScan(benchmark::State& state)
{
    hive();
    for (auto _ : state) {
        // The cache is removed before each dialog, so every timed opening scans the registry
        // again.
        QFile::remove(references::CacheFilePath());
        frmSelRef dialog(nullptr);
        state.PauseTiming();
        const bool shown = showsEveryClass(state, dialog);
        frmSelRef::ResetSession(); // no cache written by the destructor
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError(NotShown);
            break;
        }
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
    QString scan;
    for (auto _ : state)
        benchmark::DoNotOptimize(scan = references::ScanRegistry(progress));
    state.counters["classes"] = classesIn(scan);
    if (classesIn(scan) != Classes)
        state.SkipWithError("the scan did not find every class");
}
BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond);

void BM_OpenFromCache(benchmark::State& state)
{
    hive();
    {
        // This first dialog scans and is destroyed before ResetSession, so its destructor leaves
        // the cache file that the timed dialogs then open from.
        frmSelRef first(nullptr);
    }
    frmSelRef::ResetSession();
    for (auto _ : state) {
        frmSelRef dialog(nullptr);
        state.PauseTiming();
        const bool shown = showsEveryClass(state, dialog);
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError(NotShown);
            break;
        }
    }
}
BENCHMARK(BM_OpenFromCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
