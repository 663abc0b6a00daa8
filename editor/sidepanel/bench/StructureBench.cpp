// The docked structure tree rebuilt on the generated report of 5,000
// controls, as after every selection change.

#include "common/engine/ReportCollections.h"
#include "common/engine/bench/LargeReport.h"
#include "common/testsupport/BenchMain.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureModel.h"
#include "editor/sidepanel/StructureWindow.h"
#include "common/controls/TreeView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ControlCount = 5000;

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
        engine::Report* r = engine::bench::BuildLargeReport(ControlCount);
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
    const TreeNodes& Nodes() const { return tree.tvwStruct(tree.CurrentTreeIndex())->Nodes(); }

    // The tree holds a node for every row of the report's structure, one
    // for each of its 5,000 controls among them.
    void Check(benchmark::State& state)
    {
        const int rows = int(StructureModel::BuildRows(&window, QStringLiteral("Bericht"), QStringLiteral("Gruppe")).size());
        state.counters["nodes"] = Nodes().Count();
        if (rows <= ControlCount || Nodes().Count() != rows)
            state.SkipWithError("the tree does not show the report's structure");
    }

    LargeWindow window;
    StructureControl tree;
};

// Nothing changed since the last rebuild, as after a change of selection.
void BM_DockedShow(benchmark::State& state)
{
    DockedTree docked;
    for (auto _ : state)
        docked.Show();
    docked.Check(state);
}
BENCHMARK(BM_DockedShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A control renamed before every rebuild: each tree is filled anew. The
// panel's two trees take turns, and a tree's first fill also measures every
// node's text once; both trees are filled once before the clock runs, so
// each timed show does the same work however many shows the clock asks for.
void BM_DockedShowChanged(benchmark::State& state)
{
    DockedTree docked;
    engine::ReportControl* changed = groupedReport()->Controls()->Item(0);
    const QString name = changed->name();
    int round = 0, renamed = 0;
    const auto renameAndShow = [&] {
        const QString newName = QStringLiteral("Changed%1").arg(++round);
        changed->SetProperty(QStringLiteral("Name"), newName);
        docked.Show();
        renamed += docked.Nodes().Find(newName) != nullptr;
    };
    for (int tree = 0; tree < 2; ++tree)
        renameAndShow();
    for (auto _ : state)
        renameAndShow();
    docked.Check(state);
    changed->SetProperty(QStringLiteral("Name"), name);
    if (renamed != round && !state.error_occurred())
        state.SkipWithError("the tree did not show the new name");
}
BENCHMARK(BM_DockedShowChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The rows alone, without the tree widget.
void BM_BuildRows(benchmark::State& state)
{
    static engine::Report* report = engine::bench::BuildLargeReport(ControlCount);
    LargeWindow window(report);
    qsizetype controls = 0;
    for (auto _ : state) {
        const auto rows = StructureModel::BuildRows(&window, QStringLiteral("Bericht"), QStringLiteral("Gruppe"));
        state.PauseTiming();
        controls = 0;
        for (const StructureModel::NodeRow& row : rows)
            controls += report->Controls()->Item(row.Key) != nullptr;
        state.ResumeTiming();
    }
    state.counters["controls"] = double(controls);
    if (controls != ControlCount)
        state.SkipWithError("the rows do not hold every control");
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
