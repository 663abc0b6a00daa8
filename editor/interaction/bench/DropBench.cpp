// A library folder of 200 entries dropped on a band (200 ms), undone
// between the runs.

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportCollections.h"
#include "editor/design/SectionControl.h"
#include "editor/document/UndoStore.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/designer/tests/DesignerTestSupport.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/DropHandler.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/SidePanelDrag.h"

#include <QApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Saves a wide report with band 12 set 3000 high, parses a 200-entry library folder into the
// recording host, makes a tree item naming that folder the current drag source, and opens the
// report in an editor. Each timed step drops the folder's drag data on band 12 through the drop
// handler. The count check, the Undo and the event processing that bring the editor back to its
// first control count run with the clock paused. A run that added other than 200 controls, or
// whose Undo left any behind, stops with an error.
void BM_LibraryFolderOfTwoHundredDropped(benchmark::State& state)
{
    // Static, so these stay alive across every run and past the deletion of the editor that uses
    // the host and the tree.
    static QTemporaryDir dir;
    static RecordingHost host;
    static QTreeWidget tree;
    // The report is built in the engine, saved to a file and closed, so the editor below loads it
    // from that file.
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    report->SetProperty("ReportWidth", 16000);
    report->Sections()->Item(12)->SetProperty("Height", false, 3000);
    const QString path = dir.filePath("drop.tlp");
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    QByteArray xml = "<collection><folder name='Viele'>";
    // Lays the entries out 20 to a row: entry 45 gets left (45 % 20) * 750 = 3750 and top (45 /
    // 20) * 300 = 600. Odd entries take controltype 100 and even ones 109.
    for (int i = 0; i < 200; ++i)
        xml += QStringLiteral("<entry name='Feld%1' controltype='%2' left='%3' top='%4' width='700' height='250' caption='Text %1'/>")
                   .arg(i)
                   .arg(i % 2 ? 100 : 109)
                   .arg((i % 20) * 750)
                   .arg((i / 20) * 300)
                   .toUtf8();
    xml += "</folder></collection>";
    host.library = interaction::ObjectLibrary::Parse(xml);
    auto* node = new QTreeWidgetItem(&tree, {"Viele"});
    // The folder name is stored in the item's LibraryFolderRole data, and the item is made current
    // before the drag data is taken from the tree.
    node->setData(0, interaction::LibraryFolderRole, "Viele");
    tree.setCurrentItem(node);
    interaction::RegisterSidePanelDragSource(&tree);
    host.objectList = &tree;
    auto* editor = new frmReportEditor(&host);
    editor->resize(1400, 900);
    QString name = path;
    editor->OpenReportFile(name, false, false, nullptr);
    editor->show();
    QApplication::processEvents();
    // Built once and reused for every drop.
    std::unique_ptr<QMimeData> data(interaction::SidePanelDragData(&tree));
    // Each run's Undo must bring the count back to this value.
    const int before = editor->ControlCount();
    for (auto _ : state) {
        int effect = 1;
        // The last argument is band 12's top on the surface plus 100.
        editor->Tools().Drops().TablSectionCtrl_OLEDragDrop(12, data.get(), effect, 1, 0, 300,
                                                            float(editor->TablSectionCtrl(12)->ExternalTopOfSection() + 100));
        // Counting, Undo and event processing stay outside the timed drop.
        state.PauseTiming();
        const int dropped = editor->ControlCount() - before;
        state.counters["controls"] = dropped;
        editor->Document().RunUndoAction(UndoActionUndo);
        QApplication::processEvents();
        const bool undone = editor->ControlCount() == before;
        state.ResumeTiming();
        // Stops at the first bad run, so no time is reported for a drop that did not do its work.
        if (dropped != 200 || !undone) {
            state.SkipWithError("the drop did not add every entry, or its Undo left controls behind");
            break;
        }
    }
    editor->Document().Report()->SetChanged(false);
    editor->CloseReport(false);
    delete editor;
}
BENCHMARK(BM_LibraryFolderOfTwoHundredDropped)->Unit(benchmark::kMillisecond);

} // namespace
