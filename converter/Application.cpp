/*
 * Keeps the automation object's log and subreport list. SetLogFolder fixes a run's folder, and
 * LogFolder and LogPath derive the file from it, falling back to the user's state folder. AddMsg
 * writes each line there through WriteLogLine.
 */
#include "converter/Application.h"

#include "common/utility/UtilityFiles.h"
#include "converter/ConverterLog.h"

#include <QDateTime>
#include <QDir>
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
    // A log of no run lies in the user's state folder, made on first use.
    if (m_logFolder.isEmpty())
        QDir().mkpath(LogFolder());
    // newLog empties only a file other than m_runLog, the log Start last finished, so that run's
    // lines stay.
    WriteLogLine(path, message, newLog && path != m_runLog, QDateTime::currentDateTime());
}

void Application::AddSubReport(const QString& reportName)
{
    // The first name takes no separator: "A" then "B" gives "A|B".
    m_subReports = m_subReports.isEmpty() ? reportName : m_subReports + QLatin1Char('|') + reportName;
}

void Application::SetLogFolder(const QString& targetDirectory)
{
    // A program never writes into its own folder.
    QString folder = targetDirectory.isEmpty() ? UserLogFolder() : targetDirectory;
    folder += QLatin1Char('/');
    // One replace pass turns "/out//" + "/" into "/out//", so the loop repeats until "/out/"
    // remains.
    while (folder.contains(QLatin1String("//")))
        folder.replace(QLatin1String("//"), QLatin1String("/"));
    m_logFolder = folder;
}

QString Application::LogFolder() const
{
    return m_logFolder.isEmpty() ? UserLogFolder() : m_logFolder;
}

QString Application::LogPath() const
{
    return UtilityGlobal::CombinePath(LogFolder(), kLogFileName);
}

} // namespace converter
