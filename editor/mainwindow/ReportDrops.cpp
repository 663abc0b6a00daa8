#include "editor/mainwindow/ReportDrops.h"

#include "common/utility/UtilityFiles.h"
#include "editor/interaction/DropFormat.h"

#include <QMimeData>

namespace ReportDrops {

// The report files are those a design surface takes too; the main window
// opens each by its full path, a ".tlt" as a template.
QList<Application::ReportToOpen> DroppedReports(const QMimeData* data)
{
    QList<Application::ReportToOpen> reports;
    for (const QString& file : interaction::ReportFilesOf(data)) {
        UtilityGlobal::PathParts parts;
        if (UtilityGlobal::SplitPath(file, parts))
            reports.append({parts.FullPath, parts.Extension.toUpper() == QLatin1String("TLT"), false});
    }
    return reports;
}

bool OffersReports(const QMimeData* data, bool entering)
{
    return data && interaction::DraggedFilesOf(data, entering).reports;
}

} // namespace ReportDrops
