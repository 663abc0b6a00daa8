/*
 * Reads the editor's file names and switches, either from one command-line text or from an
 * argument list. It also builds and decodes the "|"-separated hand-over text given to a running
 * first copy. HandOverName and HandOverNames escape and unescape "%" and "|" inside names.
 * OpenReportHandOver builds the text, and SplitHandOver cuts it into size-limited parts that each
 * keep the preview marker.
 */
#include "editor/shell/CommandLine.h"

#include "common/utility/UtilityText.h"

#include <QDir>

namespace shell {

QString ParseCommandLine(QString commandLine, const QString& switches, const QList<bool*>& flags)
{
    // The names and flags are matched by index, so the i-th name sets the i-th flag.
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
        // Looks for "-name" or "/name" as one of two alternatives. Judging by the slicing below,
        // the result is a 1-based position, and found receives the matched text.
        const int position = UtilityGlobal::FindFirstOf(commandLine, QLatin1Char('-') + name + QLatin1String("|/") + name,
                                                        1, true, true, true, found);
        if (position <= 0)
            continue;
        // A switch inside double quotes belongs to a file name and is left alone.
        if (UtilityGlobal::IsInsideQuotes(commandLine, QStringLiteral("\"\""), position, int(name.size())))
            continue;
        // The switch is cut out only when it has a flag. A switch without a flag stays in the text
        // and ends up in the file list.
        if (i < flags.size() && flags.at(i)) {
            *flags.at(i) = true;
            // Cuts out the matched text. For example, '/N "a b.tlp" c' becomes '"a b.tlp" c',
            // which the loop below turns into 'a b.tlp|c'.
            commandLine = (commandLine.left(position - 1) + commandLine.mid(position - 1 + found.size())).trimmed();
        }
    }

    QString fileList;
    fileList.reserve(commandLine.size());
    bool inQuotes = false;
    // Quotes are dropped and only toggle the state; an unclosed quote keeps blanks to the end.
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

} // namespace shell

namespace Start {

QString EditorCommandLine(const QStringList& arguments)
{
    const QStringList switches = QString::fromLatin1(shell::EditorSwitches).split(QLatin1Char('|'));
    QStringList words;
    words.reserve(arguments.size());
    for (QString argument : arguments) {
        // The switch test compares the whole word after the first character, ignoring case, so
        // "/nosplash" is a switch but "/NOSPLASHX" is not.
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

QStringList EditorArguments(const QStringList& arguments, const QString& switches, const QList<bool*>& flags)
{
    const QStringList names = switches.split(QLatin1Char('|'));
    for (bool* flag : flags) {
        if (flag)
            *flag = false;
    }
    QStringList files;
    for (const QString& argument : arguments) {
        const bool marked = argument.size() > 1 && (argument.front() == QLatin1Char('-') || argument.front() == QLatin1Char('/'));
        // Only an argument starting with '-' or '/' and longer than one character is compared with
        // the names. Any other argument starts at names.size() and is taken as a file.
        qsizetype i = marked ? 0 : names.size();
        while (i < names.size() && (names.at(i).isEmpty() || names.at(i).compare(argument.mid(1), Qt::CaseInsensitive) != 0))
            ++i;
        // "-Z", an unknown switch, falls through every name and is kept as a file name.
        if (i == names.size()) {
            files << argument;
            continue;
        }
        if (i < flags.size() && flags.at(i))
            *flags.at(i) = true;
    }
    return files;
}

QString HandOverName(const QString& name)
{
    QString text = name;
    // "%" is escaped first, so the "%" of "%7C" is not escaped again.
    text.replace(QLatin1Char('%'), QLatin1String("%25"));
    text.replace(QLatin1Char('|'), QLatin1String("%7C"));
    return text;
}

QStringList HandOverNames(const QString& text)
{
    QStringList names = text.mid(text.startsWith(QLatin1Char('>')) ? 1 : 0).split(QLatin1Char('|'));
    for (QString& name : names) {
        if (!name.contains(QLatin1Char('%')))
            continue;
        QString decoded;
        decoded.reserve(name.size());
        for (qsizetype i = 0; i < name.size(); ++i) {
            // Near the end of the name the view is shorter than two characters, so both
            // comparisons fail and the "%" is kept as it is.
            const QStringView code = QStringView(name).mid(i + 1, 2);
            if (name.at(i) == QLatin1Char('%') && code.compare(QLatin1String("25")) == 0) {
                decoded += QLatin1Char('%');
                i += 2;
            } else if (name.at(i) == QLatin1Char('%') && code.compare(QLatin1String("7C"), Qt::CaseInsensitive) == 0) {
                decoded += QLatin1Char('|');
                i += 2;
            } else {
                decoded += name.at(i);
            }
        }
        name = decoded;
    }
    return names;
}

QString OpenReportHandOver(bool showPreview, const QStringList& files, const QString& workingFolder)
{
    if (files.isEmpty())
        return QString();
    const QDir folder(workingFolder);
    QStringList entries;
    entries.reserve(files.size());
    for (const QString& file : files) {
        // An empty entry stays empty: the first copy skips it.
        entries << (file.isEmpty() ? QString() : HandOverName(folder.absoluteFilePath(file)));
    }
    return (showPreview ? QStringLiteral(">") : QString()) + entries.join(QLatin1Char('|'));
}

QStringList SplitHandOver(const QString& text, qsizetype maxSize, HandOverMeasure measure)
{
    const bool preview = text.startsWith(QLatin1Char('>'));
    const QString prefix = preview ? QStringLiteral(">") : QString();
    const QStringList names = text.mid(preview ? 1 : 0).split(QLatin1Char('|'));
    const auto size = [measure](const QString& part) {
        return measure == HandOverMeasure::Utf8Bytes ? part.toUtf8().size() : part.size();
    };

    QStringList parts;
    QString part;
    qsizetype partSize = 0;
    bool open = false; // part holds at least one name (an empty one too)
    for (const QString& name : names) {
        const qsizetype nameSize = size(name);
        // A new part starts when adding the separator and the name would pass maxSize. For
        // ">a|bb|c" with maxSize 4, counted in characters, this gives ">a", ">bb" and ">c".
        if (open && partSize + 1 + nameSize > maxSize) {
            parts << part;
            open = false;
        }
        if (!open) {
            part = prefix + name;
            // The prefix counts toward a part's size, but only from the part's first name on.
            partSize = size(prefix) + nameSize;
            open = true;
        } else {
            part += QLatin1Char('|') + name;
            partSize += 1 + nameSize;
        }
    }
    // The last part is always added, so an empty text still gives one part.
    parts << part;
    return parts;
}

} // namespace Start
