/*
 * Opens the shared benchmark window on the first call and returns that same window on every later
 * call. It selects every seventh control of the opened report until enough are selected, then
 * shows panel page 2.
 */
#include "editor/mainwindow/bench/LargeMainWindow.h"

#include "editor/design/TablControl.h"
#include "editor/mainwindow/bench/BenchWindow.h"

namespace bench {

frmMainFrame& LargeMainWindow()
{
    // Kept to the end of the process: the window outlives every benchmark.
    static frmMainFrame* main = nullptr;
    if (main)
        return *main;
    main = OpenBenchWindow(ReportControls, QStringLiteral("refresh.tlp"));
    frmReportEditor* editor = main->ReportHost()->ReportWindows().value(0);
    // Indices 1, 8, 15, … give 715 candidates up to 5,000, and empty slots are skipped, so the
    // selection count stops at 500.
    for (int i = 1; editor && i <= editor->TablCtlUBound() && editor->SelCount() < SelectedControls; i += 7)
        if (TablControl* control = editor->TablCtl(i))
            control->setSelected(true);
    bool add = false, force = true, replace = true;
    main->SetPanelPages(2, add, force, replace);
    return *main;
}

} // namespace bench
