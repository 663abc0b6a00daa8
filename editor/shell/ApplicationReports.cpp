// Opening reports from the start-up. Report windows arrive with the report
// document; until then a request is logged and the main window stays empty.

#include "editor/shell/Application.h"

#include "editor/shell/EditorLog.h"

bool Application::OpenReport(QString& FileName, bool OpenAsTemplate, bool ShowPreview, QObject* parentReport)
{
    Q_UNUSED(parentReport);
    Globals::WriteLog(QStringLiteral("Open report '%1'%2%3")
                          .arg(FileName, OpenAsTemplate ? QStringLiteral(" as template") : QString(),
                               ShowPreview ? QStringLiteral(" with preview") : QString()));
    return true;
}

void Application::NewReportWindow()
{
    Globals::WriteLog(QStringLiteral("New report window"));
}
