/*
 * Builds a saved report, reopens it in a design window with three controls, and then drives the
 * search dialog through a queue of callbacks. load() creates the dialog and connects its FindShown
 * signal. Each shown find appends its old value to shown and then runs the next script step, or
 * clicks continue when the script is empty. run() fills the search and replace boxes and clicks
 * search, so load() must come first: run() reads dialog.
 */
#pragma once
// The search dialog over a window with three controls in the detail band: a
// rectangle "Rahmen" and the labels "Erste" (Banana) and "Zweite" (Ananas).
// A script answers each find the dialog shows.

#include "DesignerTestSupport.h"

#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmSearchReplace.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <deque>
#include <functional>
#include <memory>

struct Search {
    EditorFixture f;
    frmReportEditor* editor = nullptr;
    std::unique_ptr<frmSearchReplace> dialog;
    // What each find does; the old values of the finds shown.
    std::deque<std::function<void(frmSearchReplace&)>> script;
    QStringList shown;

    // The report is built through the engine, saved to the fixture's folder and closed, so the
    // editor opens it from disk. Band 12 gets a height of 1500, so the controls at tops 0, 300 and
    // 900, each 300 high, end by 1200 inside it.
    Search()
    {
        engine::Report* report = engine::ReportEngine::instance()->OpenReport();
        report->SetProperty("ReportWidth", 9000);
        report->Sections()->Item(12)->SetProperty("Height", false, 1500);
        const QString path = f.dir.filePath("search.tlp");
        report->Save(path);
        engine::ReportEngine::instance()->CloseReport(report);
        editor = f.open(path);
        editor->show();
        editor->resize(900, 600);
        add(101, "Rahmen", 0, {{"Tag", "Ta"}, {"PrintCondition", "Pa"}});
        add(100, "Erste", 300, {{"Caption", "Banana"}});
        add(100, "Zweite", 900, {{"Caption", "Ananas"}});
    }
    // Members are destroyed in reverse order, which would destroy shown and script before dialog.
    // Resetting here destroys the dialog while the fields its FindShown handler writes still
    // exist.
    ~Search() { dialog.reset(); }
    // Every control gets left 100 and a size of 2000 by 300; only the top and the extra properties
    // differ. The return value is the index of the design control the window creates for the new
    // control.
    int add(int type, const QString& name, int top, const QList<std::pair<const char*, QString>>& props)
    {
        engine::ReportControl* c = editor->Document().Report()->AddControl(12, type, name);
        c->SetProperty("Left", 100);
        c->SetProperty("Top", top);
        c->SetProperty("Width", 2000);
        c->SetProperty("Height", 300);
        for (const auto& [key, value] : props)
            c->SetProperty(key, value);
        return editor->CreateDesignControl(c)->Index();
    }
    // Returns whatever the report's collection gives for the name; the tests use it as a truth
    // value to check that a name exists or is gone.
    engine::ReportControl* control(const QString& name) { return editor->Document().Report()->Controls()->Item(name); }
    QString caption(const QString& name) { return control(name)->GetProperty("Caption").toString(); }
    // Each call destroys any previous dialog and connects a fresh handler. With an empty script
    // every find continues, so a run without steps walks through all finds.
    frmSearchReplace& load()
    {
        dialog = std::make_unique<frmSearchReplace>(editor);
        // The old value is recorded before the step runs, so shown lists a find even when its step
        // closes the dialog or ends the search.
        QObject::connect(dialog.get(), &frmSearchReplace::FindShown, [this] {
            shown << dialog->txtOldValue()->toPlainText();
            if (script.empty()) {
                dialog->cmdContinueSearch()->click();
                return;
            }
            // The step is copied and popped before it runs. If it leads straight to the next find
            // and so re-enters this handler, the following step is already at the front.
            auto step = script.front();
            script.pop_front();
            step(*dialog);
        });
        dialog->show();
        return *dialog;
    }
    // The replacement defaults to an empty string. The tests read shown and the controls right
    // after this call, so the whole search, with every script step, has ended when the click
    // returns.
    void run(const QString& text, const QString& replacement = QString())
    {
        dialog->txtSearch()->setText(text);
        dialog->txtReplace()->setText(replacement);
        dialog->cmdSearch()->click();
    }
};
