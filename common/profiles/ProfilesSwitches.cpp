/*
 * Parses a command line into one process-wide list of switch names alternating with their values,
 * which HasSwitch and GetSwitchValue then search. Until ParseCommandLine has run, or after it gets
 * empty text, there is no list and both find nothing. The split is one pass over the characters:
 * an unquoted "/" starts a name, an unquoted blank or "=" ends it, and an unquoted blank outside a
 * name ends a value.
 */
#include "common/profiles/Profiles.h"

#include <QCoreApplication>

#include <optional>

namespace Profiles {
namespace {

// nullopt stands for "not parsed", kept apart from an empty list.
std::optional<QStringList>& switchList()
{
    static std::optional<QStringList> list;
    return list;
}

// A value enclosed in double quotes loses them.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

QStringList splitSwitches(const QString& s)
{
    QStringList items;
    bool inQuotes = false;
    bool inName = false;
    bool nameNeeded = true;
    bool afterName = false;
    int count = 0;
    QString name;
    QString value;
    for (const QChar c : s) {
        if (c == QLatin1Char('/') && !inQuotes) {
            inName = true;
            name += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            (inName ? name : value) += c;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('=')) && !inQuotes && inName) {
            // afterName means the last item is a name still waiting for its value; an empty value
            // keeps the pairs aligned, so "/a /b" gives "/a", "", "/b".
            if (afterName)
                items.append(QString()); // the previous name has no value
            // count also counts real names, so "/in=x y" gives "/in", "x", "/2", "y".
            ++count;
            items.append(name);
            name.clear();
            inName = false;
            nameNeeded = false;
            afterName = true;
        } else if (c == QLatin1Char(' ') && !inQuotes && !inName) {
            if (nameNeeded)
                items.append(QLatin1Char('/') + QString::number(++count));
            items.append(unquoted(value));
            value.clear();
            afterName = false;
            nameNeeded = true;
        } else {
            (inName ? name : value) += c;
        }
    }
    if (inName) {
        if (afterName)
            items.append(QString());
        ++count;
        items.append(name);
    } else {
        if (nameNeeded)
            items.append(QLatin1Char('/') + QString::number(++count));
        items.append(unquoted(value));
    }
    return items;
}

// The position of the first switch of that name in the list, or -1.
qsizetype findSwitch(const QString& name)
{
    const std::optional<QStringList>& list = switchList();
    if (!list)
        return -1;
    // Stepping by two compares only name positions, so a value that looks like a name is never
    // matched.
    for (qsizetype i = 0; i < list->size(); i += 2) {
        if (list->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Only spaces are trimmed; tabs stay.
QString trimmedBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

bool ParseCommandLine(const QString& text, QStringList* list)
{
    // The list is reset first, so empty text also clears an earlier parse.
    switchList().reset();
    if (text.isEmpty())
        return false;
    switchList() = splitSwitches(trimmedBlanks(text));
    if (list)
        *list = *switchList();
    return true;
}

bool ParseCommandLine()
{
    // The shell has already removed the quotes, so an argument holding a blank splits into several
    // items here.
    return ParseCommandLine(QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
}

bool HasSwitch(const QString& name)
{
    return findSwitch(name) >= 0;
}

QString GetSwitchValue(const QString& name)
{
    const qsizetype at = findSwitch(name);
    // Checks for no list at all, and for a name at the end of the list that has no value after it.
    if (at < 0 || at + 1 >= switchList()->size())
        return QString();
    return switchList()->at(at + 1);
}

} // namespace Profiles
