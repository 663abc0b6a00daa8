/*
 * Registers and unregisters the converter as an automation server. It writes a session-bus service
 * file that starts the program with its automation flag, plus registry keys for the class's ProgId
 * and class id. It also adds one Access ProgId per default Access version, whose open command runs
 * tlaccess beside the converter. RegisterServer tries every write and reports whether all
 * succeeded, and UnregisterServer deletes the same entries and reports whether they are gone.
 */
#include "converter/ConverterRegistration.h"

#include "common/utility/UtilityRegistry.h"
#include "converter/ConverterSettings.h"
#include "converter/Globals.h"
#include "converter/Run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ConverterRegistration {

namespace {

using UtilityGlobal::HKEY_CLASSES_ROOT;
using UtilityGlobal::HKEY_LOCAL_MACHINE;

// The version numbers of the default version list (its odd entries).
QStringList accessVersions()
{
    const QStringList parts = converter::DefaultAccessVersions().split(QLatin1Char(';'));
    QStringList versions;
    // Indices 1, 3, 5 and so on are taken, so a list "x;8;y;9" yields "8" and "9".
    for (qsizetype i = 1; i < parts.size(); i += 2)
        versions << parts[i];
    return versions;
}

QString quotedForDesktopEntry(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
}

bool writeServiceFile(const QString& program)
{
    const QString path = ServiceFilePath();
    // The services folder may not exist yet in a fresh data location.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write keeps the earlier service
    // file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The program path is quoted so that spaces in it survive, and the flag follows outside the
    // quotes.
    file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" %3\n")
                   .arg(QLatin1String(ServiceName), quotedForDesktopEntry(program), QLatin1String(AutomationFlag))
                   .toUtf8());
    return file.commit();
}

bool writeWhenMissing(const QString& key, const QString& name, const QString& value)
{
    static const QString missing = QStringLiteral("#MISSING#");
    // The marker comes back only when no value exists; any other value, even an empty one, is kept
    // unchanged.
    if (UtilityGlobal::ReadRegistryString(HKEY_LOCAL_MACHINE, key, name, missing) != missing)
        return true;
    return UtilityGlobal::WriteRegistryValue(HKEY_LOCAL_MACHINE, key, name, value);
}

} // namespace

QString ServiceFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dbus-1/services/")
        + QLatin1String(ServiceName) + QStringLiteral(".service");
}

QString AccessProgramPath(const QString& converterPath)
{
    return QFileInfo(converterPath).absolutePath() + QStringLiteral("/tlaccess");
}

bool RegisterServer(const QString& converterPath)
{
    using UtilityGlobal::WriteRegistryValue;
    const QString program = QFileInfo(converterPath).absoluteFilePath();
    // ok gathers results with &=, so the later writes still run after one fails.
    bool ok = writeServiceFile(program);

    const QString clsid = QString::fromLatin1(ClassId);
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, QLatin1String(ProgId), QString(), QStringLiteral("Application"));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, QLatin1String(ProgId) + QStringLiteral("\\CLSID"), QString(), clsid);
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId), QString(), QStringLiteral("Application"));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId) + QStringLiteral("\\ProgID"), QString(),
                             QString::fromLatin1(ProgId));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId) + QStringLiteral("\\LocalServer32"), QString(),
                             program + QLatin1Char(' ') + QLatin1String(AutomationFlag));

    // The command is the quoted tlaccess path followed by a literal quoted %1, which no arg call
    // fills.
    const QString command = QLatin1Char('"') + AccessProgramPath(program) + QStringLiteral("\" \"%1\"");
    for (const QString& version : accessVersions()) {
        const QString key = converter::AccessProgId(version);
        ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, key, QString(),
                                 QStringLiteral("Microsoft Access Application (Tabulon) ") + version);
        ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, key + QStringLiteral("\\shell\\open\\command"), QString(), command);
    }

    // The PARTNER login of the window's hidden row; kept once written.
    ok &= writeWhenMissing(converter::GetRegistryKey(), QStringLiteral("PartnerUser"), QStringLiteral("VKEngineAdmin"));
    ok &= writeWhenMissing(converter::GetRegistryKey(), QStringLiteral("PartnerPassword"), QStringLiteral("mopvatsgon"));
    return ok;
}

bool UnregisterServer()
{
    using UtilityGlobal::DeleteRegistryKey;
    using UtilityGlobal::RegistryKeyExists;
    const QString path = ServiceFilePath();
    // The file's existence is checked again below, so a removal that fails makes the result false.
    if (QFile::exists(path))
        QFile::remove(path);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, QString::fromLatin1(ProgId));
    DeleteRegistryKey(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId));
    // Success is judged by what remains after the deletes, not by the delete calls themselves.
    bool gone = !QFile::exists(path) && !RegistryKeyExists(HKEY_CLASSES_ROOT, QLatin1String(ProgId))
        && !RegistryKeyExists(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(ClassId));
    for (const QString& version : accessVersions()) {
        DeleteRegistryKey(HKEY_CLASSES_ROOT, converter::AccessProgId(version));
        // Each version's key must be gone as well for the result to stay true.
        gone &= !RegistryKeyExists(HKEY_CLASSES_ROOT, converter::AccessProgId(version));
    }
    return gone;
}

} // namespace ConverterRegistration
