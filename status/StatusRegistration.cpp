/*
 * Writes and removes the registry entries that tie the ProgID and class id to the file of this
 * code. Registering sets the ProgID's name and CLSID subkey, and the class key's name, ProgID,
 * InprocServer32 path and threading model. Unregistering deletes the two top keys and reports
 * success only when neither of them is still found.
 */
#include "status/StatusRegistration.h"

#include "common/utility/UtilityRegistry.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace {

// The file this code was loaded from: the shared library, or the program
// that links it statically.
QString libraryFile()
{
    // dladdr on the address of DllRegisterServer finds the loaded file that contains it. When it
    // fails or gives no name, an empty path is returned and registered.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QString();
}

} // namespace

bool DllRegisterServer()
{
    using namespace UtilityGlobal;
    const QString progId = QString::fromLatin1(StatusRegistration::ProgId);
    const QString clsid = QString::fromLatin1(StatusRegistration::ClassId);
    // With &= every later write is still tried after one fails, and the result is false if any
    // single write failed.
    bool ok = WriteRegistryValue(HKEY_CLASSES_ROOT, progId, QString(), QStringLiteral("Status"));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CLSID"), QString(), clsid);
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(StatusRegistration::ClassId), QString(), QStringLiteral("Status"));
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(StatusRegistration::ClassId) + QStringLiteral("\\ProgID"), QString(), progId);
    const QString server = UtilityGlobal::ClassKey(StatusRegistration::ClassId) + QStringLiteral("\\InprocServer32");
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, server, QString(), libraryFile());
    ok &= WriteRegistryValue(HKEY_CLASSES_ROOT, server, QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
    return ok;
}

bool DllUnregisterServer()
{
    using namespace UtilityGlobal;
    const QString progId = QString::fromLatin1(StatusRegistration::ProgId);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, progId);
    DeleteRegistryKey(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(StatusRegistration::ClassId));
    return !RegistryKeyExists(HKEY_CLASSES_ROOT, progId) && !RegistryKeyExists(HKEY_CLASSES_ROOT, UtilityGlobal::ClassKey(StatusRegistration::ClassId));
}
