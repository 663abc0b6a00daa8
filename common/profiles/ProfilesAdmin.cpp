/*
 * Keeps the kernel type and version in one function-local static that the first LoadOSVersion call
 * fills, and grants administrator rights for an effective user id of 0 or for write access to a
 * program folder.
 */
#include "common/profiles/Profiles.h"

#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace Profiles {
namespace {

struct OsVersion {
    QString kernelType;
    QString kernelVersion;
};

OsVersion& osVersion()
{
    static OsVersion version;
    return version;
}

} // namespace

void LoadOSVersion()
{
    OsVersion& version = osVersion();
    if (!version.kernelType.isEmpty())
        return;
    version.kernelType = QSysInfo::kernelType();
    version.kernelVersion = QSysInfo::kernelVersion();
}

bool IsWindowsNT()
{
    LoadOSVersion();
    // IsWindowsNT always answers true, so IsUserAdmin always goes on to the user id and access
    // tests.
    return true;
}

bool IsUserAdmin(const QString& programFolder)
{
    if (!IsWindowsNT() || geteuid() == 0)
        return true;
    // An empty folder is never writable here, so without root it gives false.
    return !programFolder.isEmpty() && access(QFile::encodeName(programFolder).constData(), W_OK) == 0;
}

bool IsUserAdmin()
{
    return IsUserAdmin(GetSpecialFolderPath(CSIDL_SYSTEM));
}

} // namespace Profiles
