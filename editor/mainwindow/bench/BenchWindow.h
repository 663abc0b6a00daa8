#pragma once
// The running main window of the benchmarks with a large report of mixed
// controls opened into it; kept to the end of the process.

#include "common/engine/bench/LargeReport.h"
#include "editor/session/EditorSession.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ui/ReportUi.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/shell/Application.h"
#include "editor/shell/Start.h"

#include <QTemporaryDir>

namespace bench {

// The main window with a report of `controls` controls in its one report
// window; the report's file is named fileName in a folder of its own.
inline frmMainFrame* OpenBenchWindow(int controls, const QString& fileName)
{
    static QTemporaryDir dir;
    qputenv("TABULON_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
    Application::SetPropertyCatalogLoader([] { return catalog::LoadPropertyCatalog(); });
    static Application app;
    // The preview, dialogs and message boxes, as the program has them.
    engine::ReportUi::install();
    shell::LoadDocuments();
    engine::Report* report = engine::bench::BuildLargeReport(controls);
    QString path = dir.filePath(fileName);
    report->Save(path);
    engine::ReportEngine::instance()->CloseReport(report);
    auto* main = new frmMainFrame();
    main->InitMainWindow();
    main->resize(1280, 900);
    main->show();
    app.OpenReport(path, false, false);
    TheEditorSession().SetBatchOpening(false);
    return main;
}

} // namespace bench
