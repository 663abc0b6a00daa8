// The docked structure tree rebuilt on the generated report of 5,000
// controls, as after every selection change.

#include "common/engine/ReportCollections.h"
#include "common/engine/bench/LargeReport.h"
#include "common/testsupport/BenchMain.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureWindow.h"

#include <benchmark/benchmark.h>

namespace {

class LargeWindow : public StructureWindow {
public:
    explicit LargeWindow(engine::Report* report) : m_report(report) {}
    engine::Report* StructureReport() const override { return m_report; }
    bool BandShown(int type) const override { return m_report->Sections()->Item(type) != nullptr; }
    QString ObjListState() const override { return m_state; }
    void SetObjListState(const QString& state) override { m_state = state; }

private:
    engine::Report* m_report;
    QString m_state = QStringLiteral("|S3|G2");
};

// The generated report with every seventh column of controls in group 2.
engine::Report* groupedReport()
{
    static engine::Report* report = [] {
        engine::Report* r = engine::bench::BuildLargeReport(5000);
        for (engine::ReportControl* control : *r->Controls())
            control->SetProperty(QStringLiteral("Group"), (control->intProperty("left") % 7) == 0 ? 2 : 0);
        return r;
    }();
    return report;
}

// The docked tree of the panel on that report.
struct DockedTree {
    DockedTree() : window(groupedReport())
    {
        tree.resize(300, 600);
        tree.SetWindowSource([this]() -> StructureWindow* { return &window; });
        tree.show();
    }
    void Show() { tree.Show(nullptr, nullptr, false, 0, QStringLiteral("REPORT")); }

    LargeWindow window;
    StructureControl tree;
};

// Nothing changed since the last rebuild, as after a change of selection.
void BM_DockedShow(benchmark::State& state)
{
    DockedTree docked;
    for (auto _ : state)
        docked.Show();
    benchmark::DoNotOptimize(docked.tree.CurrentKey());
}
BENCHMARK(BM_DockedShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A control renamed before every rebuild: each tree is filled anew.
void BM_DockedShowChanged(benchmark::State& state)
{
    DockedTree docked;
    engine::ReportControl* changed = groupedReport()->Controls()->Item(0);
    const QString name = changed->name();
    int round = 0;
    for (auto _ : state) {
        changed->SetProperty(QStringLiteral("Name"), QStringLiteral("Changed%1").arg(++round));
        docked.Show();
    }
    changed->SetProperty(QStringLiteral("Name"), name);
}
BENCHMARK(BM_DockedShowChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The rows alone, without the tree widget.
void BM_BuildRows(benchmark::State& state)
{
    static engine::Report* report = engine::bench::BuildLargeReport(5000);
    LargeWindow window(report);
    for (auto _ : state)
        benchmark::DoNotOptimize(StructureModel::BuildRows(&window, QStringLiteral("Bericht"), QStringLiteral("Gruppe")));
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
