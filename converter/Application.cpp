#include "converter/Application.h"

#include "common/utility/UtilityFiles.h"
#include "converter/ConverterLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace converter {

void NoteSubReport(ConversionOwner& owner, const QString& name)
{
    if (auto* application = dynamic_cast<Application*>(&owner))
        application->AddSubReport(name);
}

void Application::AddMsg(const QString& message, bool newLog)
{
    const QString path = LogPath();
    WriteLogLine(path, message, newLog && path != m_runLog, QDateTime::currentDateTime());
}

void Application::AddSubReport(const QString& reportName)
{
    m_subReports = m_subReports.isEmpty() ? reportName : m_subReports + QLatin1Char('|') + reportName;
}

void Application::SetLogFolder(const QString& targetDirectory)
{
    QString folder = targetDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : targetDirectory;
    folder += QLatin1Char('/');
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    m_logFolder = folder;
}

QString Application::LogFolder() const
{
    return m_logFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : m_logFolder;
}

QString Application::LogPath() const
{
    return UtilityGlobal::CombinePath(LogFolder(), kLogFileName);
}

} // namespace converter
