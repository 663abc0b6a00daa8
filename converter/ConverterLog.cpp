#include "converter/ConverterLog.h"

#include "converter/Globals.h"

#include <QFile>

namespace converter {

QString LogLine(const QDateTime& when, const QString& message)
{
    return when.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + QStringLiteral("  ") + message
        + QStringLiteral("\r\n");
}

QString ErrorText(int number, const QString& source, const QString& description)
{
    QString text = description;
    text.replace(QLatin1String("\r\n"), QLatin1String(" - "));
    return converter::LoadLangString(2200).arg(number).arg(source, text);
}

bool WriteLogLine(const QString& path, const QString& message, bool newLog, const QDateTime& when)
{
    QFile file(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (newLog ? QIODevice::Truncate : QIODevice::Append);
    if (!file.open(mode))
        return false;
    // UTF-8, the system's code page here: every report and control name survives.
    const QByteArray line = LogLine(when, message).toUtf8();
    return file.write(line) == line.size();
}

} // namespace converter
