// Search and replace over 5,000 controls: a search that finds nothing
// (30 ms), and Replace all writing 1,000 replacements (300 ms).

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "editor/document/UndoStore.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/designer/frmSearchReplace.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Builds the 5,000-control report only on the first call and keeps the editor for every later
// benchmark. The report is saved to a file and that file is opened, so the editor loads it through
// its own open path and not from a report held in memory.
frmReportEditor& searchWindow()
{
    static frmReportEditor* editor = nullptr;
    if (editor)
        return *editor;
    // Static, so the saved file lasts as long as the editor that opened it.
    static QTemporaryDir dir;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    report->SetProperty("ReportWidth", 16000);
    for (int band : {0, 12, 24}) {
        report->Sections()->Item(band)->SetProperty("Height", false, 30000);
        // 5000 / 3 is 1666, so bands 0 and 12 get 1666 controls each and band 24 gets 1668: 5,000
        // in all.
        for (int i = 0; i < 5000 / 3 + (band == 24 ? 2 : 0); ++i) {
            engine::ReportControl* c = report->AddControl(band, i % 2 ? 100 : 109);
            c->SetProperty("Left", (i % 20) * 780);
            // Twenty controls to a row, 780 apart. The last row, 1667 / 20 = 83, has its top at
            // 23240, inside the band height of 30000.
            c->SetProperty("Top", (i / 20) * 280);
            c->SetProperty("Width", 600);
            c->SetProperty("Height", 250);
            // Controls with i % 5 == 0 hold "Treffer": 334 in each band, 1,002 in all. That is the
            // count the replace benchmark checks against 1,000.
            c->SetProperty(i % 2 ? "Caption" : "ValueSource", i % 5 == 0 ? "Treffer" : "Text");
        }
    }
    const QString path = dir.filePath("search.tlp");
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    editor = new frmReportEditor();
    editor->resize(1400, 900);
    QString name = path;
    editor->OpenReportFile(name, false, false, nullptr);
    return *editor;
}

void BM_SearchFindingNothingInFiveThousand(benchmark::State& state)
{
    frmReportEditor& e = searchWindow();
    frmSearchReplace dialog(&e);
    // The farthest the progress bar came: a search that looks at every
    // control steps it to the last.
    int visited = 0;
    // Keeps the highest value the progress bar reached, even if the bar is reset afterwards.
    QObject::connect(dialog.pgbSearch(), &QProgressBar::valueChanged, &dialog,
                     [&visited](int value) { visited = std::max(visited, value); });
    dialog.txtSearch()->setText("nirgends");
    for (auto _ : state)
        dialog.RunSearch();
    state.counters["controls"] = e.ControlCount();
    state.counters["visited"] = visited;
    // The same search stops at a text the report holds: it compares, not
    // only walks the controls.
    int shown = 0;
    // Clicking New search at each find lets the untimed search go on without waiting for the user.
    // So shown counts the finds of this single search.
    QObject::connect(&dialog, &frmSearchReplace::FindShown, &dialog, [&] {
        ++shown;
        dialog.cmdNewSearch()->click();
    });
    dialog.txtSearch()->setText("Treffer");
    dialog.RunSearch();
    // These checks run after the timed loop, so they never add to the measured time.
    if (e.ControlCount() < 5000)
        state.SkipWithError("the report did not open completely");
    else if (visited < e.ControlCount())
        state.SkipWithError("the search did not look at every control");
    else if (shown != 1)
        state.SkipWithError("the search did not find a text the report holds");
}
BENCHMARK(BM_SearchFindingNothingInFiveThousand)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllThousandAmongFiveThousand(benchmark::State& state)
{
    frmReportEditor& e = searchWindow();
    // Adds one for each control whose Caption or ValueSource equals text. A control counts once
    // even if both properties match.
    const auto count = [&e](const char* text) {
        int found = 0;
        for (engine::ReportControl* c : e.Document().Report()->Controls()->items())
            found += (c->GetProperty("Caption").toString() == text || c->GetProperty("ValueSource").toString() == text);
        return found;
    };
    const int hits = count("Treffer");
    int replaced = 0;
    // Replace all tells the count in a message box: answered here, so that
    // the run never waits for a person.
    UtilityGlobal::RecordingDialogProvider dialogs;
    const UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    for (auto _ : state) {
        // Emptied each round so that a message box told in an earlier round cannot count as this
        // round's.
        dialogs.calls.clear();
        // A new dialog each round, so no state from an earlier search carries into this one.
        frmSearchReplace dialog(&e);
        // The first find clicks Replace all, so the timed work is one search followed by one
        // replacement of every hit.
        QObject::connect(&dialog, &frmSearchReplace::FindShown, &dialog, [&] { dialog.cmdReplaceAll()->click(); });
        dialog.txtSearch()->setText("Treffer");
        dialog.txtReplace()->setText("Fund");
        dialog.RunSearch();
        // Counting and undoing are untimed. Undo puts "Treffer" back, so each round replaces the
        // same 1,002 hits.
        state.PauseTiming();
        replaced = count("Fund");
        // More than a thousand records fill more than one undo group.
        for (int undo = 0; undo < 3 && count("Treffer") != hits; ++undo) {
            e.Document().RunUndoAction(UndoActionUndo);
            QApplication::processEvents();
        }
        const bool restored = count("Treffer") == hits;
        state.ResumeTiming();
        const bool told = !dialogs.calls.empty();
        // The check hits < 1000 means the report built above did not give its 1,002 hits.
        if (replaced != hits || hits < 1000 || !restored || !told) {
            state.SkipWithError("Replace all did not replace every hit, did not tell the count, or its Undo did not "
                                "bring them back");
            break;
        }
    }
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_ReplaceAllThousandAmongFiveThousand)->Unit(benchmark::kMillisecond);

} // namespace
