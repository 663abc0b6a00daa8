/*
 * Writes and removes the registration of the automation server in two places. One is a D-Bus
 * service file, so the session bus can start the program with the automation flag. The other is a
 * set of ProgId and class-id keys under HKEY_CLASSES_ROOT, written through the UtilityGlobal
 * registry helpers. RegisterServer reports success only when the file and every key were written.
 * UnregisterServer judges success by what is left afterwards.
 */
#include "editor/shell/AutomationRegistration.h"

#include "common/utility/UtilityRegistry.h"
#include "editor/shell/Start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace AutomationRegistration {

QString ServiceFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dbus-1/services/")
        + QLatin1String(ServiceName) + QStringLiteral(".service");
}

bool RegisterServer(const QString& programPath)
{
    using namespace UtilityGlobal;
    const QString program = QFileInfo(programPath).absoluteFilePath();
    const QString path = ServiceFilePath();
    // Creates the services folder when it does not exist yet; a failure here shows up as the open
    // failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier service file as it was.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QString quoted = program;
        // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is
        // not doubled again: C:\a"b becomes C:\\a\"b.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" %3\n")
                                 .arg(QLatin1String(ServiceName), quoted, QLatin1String(Start::AutomationFlag));
        file.write(text.toUtf8());
        ok = file.commit();
    }

    const QString clsid = QString::fromLatin1(ClassId);
    // The keys are written even when the service file failed; &= only gathers the results.
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, QLatin1String(ProgId), QString(), QStringLiteral("Application"));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, QLatin1String(ProgId) + QStringLiteral("\\CLSID"), QString(), clsid);
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId), QString(), QStringLiteral("Application"));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId) + QStringLiteral("\\ProgID"), QString(), QString::fromLatin1(ProgId));
    // This value holds the absolute program path unquoted, followed by a blank and the automation
    // flag.
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId) + QStringLiteral("\\LocalServer32"), QString(),
                             program + QLatin1Char(' ') + QLatin1String(Start::AutomationFlag));
    return ok;
}

bool UnregisterServer()
{
    using namespace UtilityGlobal;
    const QString path = ServiceFilePath();
    if (QFile::exists(path))
        QFile::remove(path);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, QString::fromLatin1(ProgId));
    DeleteRegistryKey(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId));
    // The results of the remove and delete calls are ignored; success is read from the state
    // afterwards, so a file or key that never existed counts as removed.
    return !QFile::exists(path) && !RegistryKeyExists(HKEY_CLASSES_ROOT, QLatin1String(ProgId))
        && !RegistryKeyExists(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId));
}

} // namespace AutomationRegistration
