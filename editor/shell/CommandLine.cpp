#include "editor/shell/CommandLine.h"

#include "common/utility/UtilityText.h"

#include <QDir>

namespace Globals {

QString ParseCommandLine(QString commandLine, const QString& switches, const QList<bool*>& flags)
{
    const QStringList names = switches.split(QLatin1Char('|'));
    for (bool* flag : flags) {
        if (flag)
            *flag = false;
    }

    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (name.isEmpty())
            continue;
        QString found;
        const int position = UtilityGlobal::FindFirstOf(commandLine, QLatin1Char('-') + name + QLatin1String("|/") + name,
                                                        1, true, true, true, found);
        if (position <= 0)
            continue;
        if (UtilityGlobal::IsInsideQuotes(commandLine, QStringLiteral("\"\""), position, int(name.size())))
            continue;
        if (i < flags.size() && flags.at(i)) {
            *flags.at(i) = true;
            commandLine = (commandLine.left(position - 1) + commandLine.mid(position - 1 + found.size())).trimmed();
        }
    }

    QString fileList;
    fileList.reserve(commandLine.size());
    bool inQuotes = false;
    for (const QChar c : std::as_const(commandLine)) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (c == QLatin1Char(' '))
            fileList += inQuotes ? QLatin1Char(' ') : QLatin1Char('|');
        else
            fileList += c;
    }
    return fileList;
}

} // namespace Globals

namespace Start {

QString EditorCommandLine(const QStringList& arguments)
{
    const QStringList switches = QString::fromLatin1(Globals::EditorSwitches).split(QLatin1Char('|'));
    QStringList words;
    words.reserve(arguments.size());
    for (QString argument : arguments) {
        const bool isSwitch = argument.size() > 1
            && (argument.front() == QLatin1Char('-') || argument.front() == QLatin1Char('/'))
            && switches.contains(argument.mid(1), Qt::CaseInsensitive);
        argument.remove(QLatin1Char('"'));
        // Every other word is quoted: a path such as "/v/report.tlp" must
        // never be taken for the switch "/V".
        words << (isSwitch ? argument : QLatin1Char('"') + argument + QLatin1Char('"'));
    }
    return words.join(QLatin1Char(' '));
}

QString OpenReportHandOver(bool showPreview, const QString& fileList, const QString& workingFolder)
{
    if (fileList.isEmpty())
        return QString();
    const QDir folder(workingFolder);
    QStringList entries = fileList.split(QLatin1Char('|'));
    for (QString& entry : entries) {
        // An empty entry stays empty: the first copy skips it.
        if (!entry.isEmpty())
            entry = folder.absoluteFilePath(entry);
    }
    return (showPreview ? QStringLiteral(">") : QString()) + entries.join(QLatin1Char('|'));
}

} // namespace Start
