// Reading a large export into the object model, and storing and pivoting
// its property rows in a work database.

#include "converter/bench/ExportGenerator.h"

#include "common/access/AccessReport.h"
#include "common/access/Dao.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kControls = 5000;

void ReadExport(benchmark::State& state)
{
    const QByteArray text = benchsupport::GenerateExport(kControls);
    for (auto _ : state) {
        const auto report = msaccess::Report::fromExport(msaccess::parseExport(text, "bench.bas"), "Gross");
        benchmark::DoNotOptimize(report->Controls().size());
    }
}
BENCHMARK(ReadExport)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State& state)
{
    const QByteArray text = benchsupport::GenerateExport(kControls);
    for (auto _ : state)
        benchmark::DoNotOptimize(msaccess::parseExport(text, "bench.bas").report.blocks.size());
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void StoreAndPivot(benchmark::State& state)
{
    const auto report = msaccess::Report::fromExport(
        msaccess::parseExport(benchsupport::GenerateExport(kControls), "bench.bas"), "Gross");
    QTemporaryDir dir;
    qint64 rows = 0;
    for (auto _ : state) {
        const QString path = dir.filePath("w.wrk");
        dao::createWorkTemplate(path);
        dao::DBEngine engine;
        auto db = engine.CreateWorkspace("w", "Admin", "")->OpenDatabase(path);
        auto rs = db->OpenRecordset(dao::kWorkTable);
        rows = 0;
        auto add = [&](const QString& object, int type, const QString& name, const QVariant& value) {
            rs->AddNew();
            rs->Fields("ReportName").setValue("Gross");
            rs->Fields("ObjectName").setValue(object);
            rs->Fields("PropertyType").setValue(type);
            rs->Fields("PropertyName").setValue(name);
            rs->Fields("PropertyValue").setValue(value.toString());
            rs->Update();
            ++rows;
        };
        for (const msaccess::Property& p : report->Properties())
            add("Gross", 1, p.Name, p.Value);
        for (const msaccess::Section& s : report->Sections())
            for (const msaccess::Property& p : s.Properties())
                add(s.Name(), 2, p.Name, p.Value);
        for (const msaccess::Control& c : report->Controls())
            for (const msaccess::Property& p : c.Properties())
                add(c.Name(), 4, p.Name, p.Value);
        rs->Close();
        for (int type = 1; type <= 4; ++type)
            benchmark::DoNotOptimize(db->OpenCrosstab(type, "Gross")->RecordCount());
        db->Close();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(StoreAndPivot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
