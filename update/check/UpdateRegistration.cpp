/*
 * Writes and removes the registry entries of the class through the UtilityGlobal registry helpers.
 * DllRegisterServer writes the ProgID, CLSID and TypeLib keys under HKEY_CLASSES_ROOT, with
 * InprocServer32 naming the file that holds this code. It also stores the update settings'
 * defaults under HKEY_LOCAL_MACHINE. DllUnregisterServer deletes the class keys. Both return
 * S_OK_RESULT or SELFREG_E_CLASS.
 */
#include "update/check/UpdateRegistration.h"

#include "common/utility/UtilityRegistry.h"
#include "update/check/update.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

const QString ProgId = QStringLiteral("ZUpdCheck.update");
const QString ClassId = QStringLiteral("{5C5D8224-D969-4F4A-95A6-74BD2AA4DE49}");
const QString TypeLibId = QStringLiteral("{A7904352-DA71-4ACD-9B34-7C27CEE32BAF}");

// The file that holds this code: the library, or the program it is linked into.
QString ownFile()
{
    Dl_info info{};
    // dladdr finds the loaded file that contains DllRegisterServer's address; a return of 0 or no
    // file name gives an empty path.
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

} // namespace

long DllRegisterServer()
{
    using namespace UtilityGlobal;
    const qint64 hkcr = HKEY_CLASSES_ROOT;
    const QString classKey = QStringLiteral("CLSID\\") + ClassId;
    // Each result is and-ed into ok, so one failed write makes the result SELFREG_E_CLASS while
    // the remaining writes still run.
    bool ok = WriteRegistryValue(hkcr, ProgId, QString(), ProgId);
    ok &= WriteRegistryValue(hkcr, ProgId + QStringLiteral("\\CLSID"), QString(), ClassId);
    ok &= WriteRegistryValue(hkcr, classKey, QString(), ProgId);
    ok &= WriteRegistryValue(hkcr, classKey + QStringLiteral("\\ProgID"), QString(), ProgId);
    // The absolute path found by ownFile().
    ok &= WriteRegistryValue(hkcr, classKey + QStringLiteral("\\InprocServer32"), QString(), ownFile());
    ok &= WriteRegistryValue(hkcr, classKey + QStringLiteral("\\TypeLib"), QString(), TypeLibId);
    ok &= WriteRegistryValue(hkcr, QStringLiteral("TypeLib\\") + TypeLibId + QStringLiteral("\\1.0"), QString(),
                             QStringLiteral("ZUpdCheck"));
    // The settings, with a flag that stores the defaults only when missing.
    const qint64 hklm = HKEY_LOCAL_MACHINE;
    // The values read are discarded: these calls serve only to store each default when it is
    // missing, and the key's existence is tested afterwards.
    ReadRegistryString(hklm, UpdateSettingsKey, QStringLiteral("Server"), QString(), true);
    ReadRegistryString(hklm, UpdateSettingsKey, QStringLiteral("User"), QStringLiteral("zovit"), true);
    ReadRegistryString(hklm, UpdateSettingsKey, QStringLiteral("Password"), QStringLiteral("plumfishgrv"), true);
    // Only the settings key is tested, not each of its values.
    ok &= RegistryKeyExists(hklm, UpdateSettingsKey);
    return ok ? S_OK_RESULT : SELFREG_E_CLASS;
}

long DllUnregisterServer()
{
    using namespace UtilityGlobal;
    const qint64 hkcr = HKEY_CLASSES_ROOT;
    DeleteRegistryKey(hkcr, ProgId);
    DeleteRegistryKey(hkcr, QStringLiteral("CLSID\\") + ClassId);
    DeleteRegistryKey(hkcr, QStringLiteral("TypeLib\\") + TypeLibId);
    // Success needs the ProgID and CLSID keys to be gone; the TypeLib key is deleted but not
    // tested, and the settings are left alone.
    const bool gone = !RegistryKeyExists(hkcr, ProgId) && !RegistryKeyExists(hkcr, QStringLiteral("CLSID\\") + ClassId);
    return gone ? S_OK_RESULT : SELFREG_E_CLASS;
}
