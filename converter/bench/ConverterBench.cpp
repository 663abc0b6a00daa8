// Reading a large export into the object model, storing and pivoting its
// property rows in a work database, the control writer over those rows and
// the conversion of the whole report.

#include "converter/bench/ExportGenerator.h"

#include "common/access/AccessApplication.h"
#include "common/access/AccessReport.h"
#include "common/access/Dao.h"
#include "converter/Globals.h"
#include "converter/Start.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportEngine.h"
#include "common/testsupport/BenchMain.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iterator>

namespace {

constexpr int kControls = 5000;

// The program runs unattended: what a conversion would show a person is
// recorded here instead of waiting for an answer.
UtilityGlobal::RecordingDialogProvider& dialogs()
{
    static UtilityGlobal::RecordingDialogProvider provider;
    return provider;
}

// A copy of the work database, or none and the benchmark failed with what
// kept it from being made (its template missing beside the program, say).
std::shared_ptr<dao::Database> openWorkDatabase(benchmark::State& state)
{
    dialogs().calls.clear();
    std::shared_ptr<dao::Database> work;
    QString failure;
    try {
        work = converter::OpenWorkDatabase();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    for (const auto& call : dialogs().callsOf(QStringLiteral("ShowError")))
        failure = call.args.value(1).toString();
    if (!work || !failure.isEmpty()) {
        state.SkipWithError(QStringLiteral("no work database: %1").arg(failure).toStdString().c_str());
        return nullptr;
    }
    return work;
}

void ReadExport(benchmark::State& state)
{
    const QByteArray text = benchsupport::GenerateExport(kControls);
    size_t controls = 0;
    for (auto _ : state) {
        const auto report = msaccess::Report::fromExport(msaccess::parseExport(text, "bench.bas"), "Gross");
        controls = report->Controls().size();
    }
    state.counters["controls"] = double(controls);
    if (controls != size_t(kControls))
        state.SkipWithError("the report does not hold every control of the export");
}
BENCHMARK(ReadExport)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State& state)
{
    const QByteArray text = benchsupport::GenerateExport(kControls);
    for (auto _ : state)
        benchmark::DoNotOptimize(msaccess::parseExport(text, "bench.bas").report.blocks.size());
    // What the parse gave holds every control.
    const auto report = msaccess::Report::fromExport(msaccess::parseExport(text, "bench.bas"), "Gross");
    if (report->Controls().size() != size_t(kControls))
        state.SkipWithError("the parse does not hold every control of the export");
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

// The rows stored in the work database's file (0) or kept in memory for
// the run (1), as the converter keeps them.
void StoreAndPivot(benchmark::State& state)
{
    const bool kept = state.range(0) != 0;
    const auto report = msaccess::Report::fromExport(
        msaccess::parseExport(benchsupport::GenerateExport(kControls), "bench.bas"), "Gross");
    QTemporaryDir dir;
    qint64 rows = 0;
    qint64 pivotedControls = 0;
    for (auto _ : state) {
        const QString path = dir.filePath("w.wrk");
        dao::createWorkTemplate(path);
        dao::DBEngine engine;
        const auto workspace = engine.CreateWorkspace("w", "Admin", "");
        auto db = kept ? workspace->OpenScratchDatabase(path) : workspace->OpenDatabase(path);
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
        for (int type = 1; type <= 4; ++type) {
            const qint64 pivoted = db->OpenCrosstab(type, "Gross")->RecordCount();
            if (type == 4)
                pivotedControls = pivoted;
        }
        db->Close();
    }
    state.counters["rows"] = double(rows);
    state.counters["controls"] = double(pivotedControls);
    // One pivoted row per control.
    if (rows == 0 || pivotedControls != kControls)
        state.SkipWithError("the pivot does not give one row per control");
}
BENCHMARK(StoreAndPivot)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The generated report as a source database of one export, open in its
// Access application.
struct GeneratedSource {
    GeneratedSource()
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(benchsupport::GenerateExport(kControls));
        file.close();
        dao::DBEngine engine;
        access = std::make_unique<msaccess::AccessApplication>(
            engine.CreateWorkspace("s", "Admin", "")->OpenDatabase(path));
        access->DoCmd().OpenReport("Gross");
        report = access->Reports("Gross");
    }
    QTemporaryDir dir;
    QString path = dir.filePath("Gross.bas");
    std::unique_ptr<msaccess::AccessApplication> access;
    std::shared_ptr<msaccess::Report> report;
};

// Keeps the messages of a conversion: a run that wrote nothing says why.
class Silent : public converter::ConversionOwner {
public:
    void AddMsg(const QString& message) override { messages << message; }
    bool Attended() const override { return false; }
    QStringList messages;
};

// One whole conversion of a generated report: extraction, crosstabs,
// writers, document and the engine's hand-over. Every run starts from an
// empty target folder and must leave the report's one file in it.
void ConvertReport(benchmark::State& state)
{
    const GeneratedSource generated;
    msaccess::AccessApplication& access = *generated.access;
    const auto& report = generated.report;
    const QString& source = generated.path;
    const QTemporaryDir& dir = generated.dir;
    Silent owner;
    const QString target = dir.filePath("out");
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        state.ResumeTiming();
        auto work = openWorkDatabase(state);
        if (!work)
            break;
        Start::ConversionRun run;
        Start::ConvertReport(owner, run, access, *report, *work, source, "", "", "", target);
        converter::CloseWorkDatabase(work);
        state.PauseTiming();
        const QFileInfoList files = QDir(target).entryInfoList(QDir::Files);
        bytes = files.size() == 1 && files.first().suffix() == QStringLiteral("tlz") ? files.first().size() : 0;
        if (run.writtenBaseNames.size() != 1 || bytes == 0) {
            state.SkipWithError(QStringLiteral("the conversion did not write the report (%1 files in the target; %2)")
                                    .arg(files.size())
                                    .arg(owner.messages.value(0, QStringLiteral("no message")))
                                    .toStdString()
                                    .c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
    // The report written holds every control of the source.
    if (!state.error_occurred()) {
        engine::Report* converted = engine::ReportEngine::instance()->OpenReport(QDir(target).filePath("Gross.tlz"));
        const int controls = converted ? converted->Controls()->Count() : -1;
        if (converted)
            engine::ReportEngine::instance()->CloseReport(converted);
        state.counters["controls"] = controls;
        if (controls != kControls)
            state.SkipWithError(QStringLiteral("the report written holds %1 of %2 controls").arg(controls).arg(kControls).toStdString().c_str());
    }
}
BENCHMARK(ConvertReport)->Unit(benchmark::kMillisecond);

// The control writer alone over the control rows of the generated report.
void WriteControls(benchmark::State& state)
{
    const GeneratedSource generated;
    msaccess::AccessApplication& access = *generated.access;
    const auto& report = generated.report;
    const QString& source = generated.path;
    const QTemporaryDir& dir = generated.dir;
    auto work = openWorkDatabase(state);
    if (!work)
        return;
    Silent owner;
    Start::ConversionRun run;
    Start::ReportConversion conversion;
    conversion.run = &run;
    Start::ExtractReportDefinition(owner, conversion, access, *work, *report, source, "", "", "", dir.path());
    auto unsorted = work->OpenCrosstab(4, "Gross");
    unsorted->Sort = "Section, CInt(ZORDER)";
    const auto controls = unsorted->OpenRecordset();
    size_t elements = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        Start::WriteControlElements(owner, *controls, doc.append_child("report"), {}, 0, dir.path() + "/", dir.path(), {});
        state.PauseTiming();
        const auto children = doc.first_child().children();
        elements = size_t(std::distance(children.begin(), children.end()));
        state.ResumeTiming();
    }
    converter::CloseWorkDatabase(work);
    state.counters["elements"] = double(elements);
    if (elements != size_t(kControls))
        state.SkipWithError("the writer did not write one element per control");
}
BENCHMARK(WriteControls)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const UtilityGlobal::ScopedDialogProvider unattended(&dialogs());
    return testsupport::RunBenchmarks(argc, argv);
}
