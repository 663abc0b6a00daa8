#include "editor/mainwindow/bench/LargeMainWindow.h"

#include "common/engine/bench/LargeReport.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "editor/design/TablControl.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/PropertyCatalog.h"
#include "editor/shell/Application.h"
#include "editor/shell/Start.h"

#include <QTemporaryDir>

namespace bench {

frmMainFrame& LargeMainWindow()
{
    // Kept to the end of the process: the window outlives every benchmark.
    static frmMainFrame* main = nullptr;
    if (main)
        return *main;
    static QTemporaryDir dir;
    qputenv("TABULON_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
    Application::SetPropertyCatalogLoader([] { return Globals::LoadPropertyCatalog(); });
    static Application app;
    Globals::LoadDocuments();
    engine::Report* report = engine::bench::BuildLargeReport(ReportControls);
    QString path = dir.filePath(QStringLiteral("refresh.tlp"));
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    main = new frmMainFrame();
    main->InitMainWindow();
    main->resize(1280, 900);
    main->show();
    app.OpenReport(path, false, false);
    frmReportEditor* editor = main->ReportHost()->ReportWindows().value(0);
    for (int i = 1; editor && i <= editor->TablCtlUBound() && editor->SelCount() < SelectedControls; i += 7)
        if (TablControl* control = editor->TablCtl(i))
            control->setSelected(true);
    bool add = false, force = true, replace = true;
    main->SetPanelPages(2, add, force, replace);
    BatchOpening = false;
    return *main;
}

} // namespace bench
