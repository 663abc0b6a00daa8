#pragma once
// Conversion runs in tests: the Access installation in the test registry,
// the Access processes this test process has started, and the log's lines.

#include "common/utility/UtilityRegistry.h"
#include "converter/Globals.h"
#include "converter/Run.h"
#include "converter/tests/FixturePaths.h"
#include "common/vb/Variant.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace runtest {

using convtest::sourceDatabase;

inline QString tlaccess()
{
    return QStringLiteral(TLACCESS_PATH);
}

// Installs (or, with an empty command, removes) an Access version.
inline void installAccess(const QString& version, const QString& command)
{
    using namespace UtilityGlobal;
    const QString key = converter::AccessProgId(version);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, key);
    if (command.isEmpty())
        return;
    WriteRegistryValue(HKEY_CLASSES_ROOT, key, QString(), QStringLiteral("Microsoft Access Application"));
    WriteRegistryValue(HKEY_CLASSES_ROOT, key + QStringLiteral("\\shell\\open\\command"), QString(), command);
}

inline void installTlAccess(const QString& version = QStringLiteral("8"))
{
    installAccess(version, QLatin1Char('"') + tlaccess() + QStringLiteral("\" \"%1\""));
}

// Living child processes of this process running the named program.
inline int childProcesses(const QString& program)
{
    int count = 0;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(stat.readAll());
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        const QString name = text.mid(text.indexOf(QLatin1Char('(')) + 1, close - text.indexOf(QLatin1Char('(')) - 1);
        const QStringList rest = text.mid(close + 2).split(QLatin1Char(' '));
        // state Z (a zombie) has ended
        if (name == program && rest.value(1) == self && rest.value(0) != QLatin1String("Z"))
            ++count;
    }
    return count;
}

// The messages of a log file, without their time stamps.
inline QStringList logMessages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        messages << line.mid(21);
    return messages;
}

// Work database copies left in the private temporary folder.
inline QStringList workDatabases()
{
    return QDir(converter::PrivateTempFolder()).entryList({QStringLiteral("*.WRK")}, QDir::Files);
}

} // namespace runtest
