#include "converter/ConverterLog.h"

#include "converter/Globals.h"

#include "common/vb/LogText.h"
#include "common/vb/RegularFile.h"

#include <QDir>
#include <QFile>

namespace converter {

QString LogLine(const QDateTime& when, const QString& message)
{
    // One line whatever the message holds: a report name or a client's
    // text with a line break in it cannot add a line of its own.
    return when.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QStringLiteral("  ") + vb::LogLineText(message)
        + QStringLiteral("\r\n");
}

QString ErrorText(int number, const QString& source, const QString& description)
{
    QString text = description;
    text.replace(QLatin1String("\r\n"), QLatin1String(" - "));
    return converter::LoadLangString(2200).arg(number).arg(source, text);
}

QString UserLogFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/tabulon")) + QLatin1Char('/');
}

bool WriteLogLine(const QString& path, const QString& message, bool newLog, const QDateTime& when)
{
    // A pipe, a device or a folder of the log's name is never opened: a
    // pipe would keep the service waiting for a reader for ever.
    QFile file;
    if (!vb::OpenRegularFileForWriting(path, file, !newLog).opened())
        return false;
    // A message longer than a log line should be is cut; the log as a whole
    // stops growing at its bound.
    const QString text = message.size() > kMaxLogMessageChars
        ? message.left(kMaxLogMessageChars) + QStringLiteral(" [...]")
        : message;
    // UTF-8, the system's code page here: every report and control name survives.
    const QByteArray line = LogLine(when, text).toUtf8();
    if (file.size() + line.size() > kMaxLogBytes)
        return false;
    return file.write(line) == line.size();
}

} // namespace converter
