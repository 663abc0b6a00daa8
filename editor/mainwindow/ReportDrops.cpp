#include "editor/mainwindow/ReportDrops.h"

#include "common/utility/UtilityFiles.h"

#include <QMimeData>
#include <QUrl>

#include <optional>

namespace ReportDrops {

namespace {

std::optional<Application::ReportToOpen> reportOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    UtilityGlobal::PathParts parts;
    if (!UtilityGlobal::SplitPath(url.toLocalFile(), parts))
        return std::nullopt;
    const QString extension = parts.Extension.toUpper();
    if (extension != QLatin1String("TLP") && extension != QLatin1String("TLZ") && extension != QLatin1String("TLT"))
        return std::nullopt;
    return Application::ReportToOpen{parts.FullPath, extension == QLatin1String("TLT"), false};
}

} // namespace

QList<Application::ReportToOpen> DroppedReports(const QMimeData* data)
{
    QList<Application::ReportToOpen> reports;
    if (!data || !data->hasUrls())
        return reports;
    for (const QUrl& url : data->urls())
        if (auto report = reportOf(url))
            reports.append(*report);
    return reports;
}

bool OffersReports(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (reportOf(url))
            return true;
    return false;
}

} // namespace ReportDrops
