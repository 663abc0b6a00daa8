/*
 * Maps the shell folder numbers onto QStandardPaths locations, the root and the executable's
 * folder, and derives the profile folder from the user's config location once per process.
 */
#include "common/profiles/Profiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Profiles {
namespace {

QString writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

QString firstSystemConfigFolder()
{
    // QStandardPaths lists the writable user folder first, so the system-wide folder is the second
    // entry; "/etc/xdg" is used when there is none.
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The first entry is the user's own folder; the system-wide ones follow.
    return all.size() > 1 ? all.at(1) : QStringLiteral("/etc/xdg");
}

} // namespace

QString GetSpecialFolderPath(qint32 csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
    // Both desktop numbers give the same folder.
    case CSIDL_DESKTOPDIRECTORY: return writable(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL: return writable(QStandardPaths::DocumentsLocation);
    case CSIDL_MYMUSIC: return writable(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return writable(QStandardPaths::MoviesLocation);
    case CSIDL_MYPICTURES: return writable(QStandardPaths::PicturesLocation);
    case CSIDL_FONTS: return writable(QStandardPaths::FontsLocation);
    case CSIDL_APPDATA: return writable(QStandardPaths::GenericConfigLocation);
    case CSIDL_LOCAL_APPDATA: return writable(QStandardPaths::GenericDataLocation);
    case CSIDL_INTERNET_CACHE: return writable(QStandardPaths::GenericCacheLocation);
    case CSIDL_COMMON_APPDATA: return firstSystemConfigFolder();
    case CSIDL_PROFILE: return writable(QStandardPaths::HomeLocation);
    // QDir::rootPath() is "/" on Linux.
    case CSIDL_WINDOWS: return QDir::rootPath();
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86: return QCoreApplication::applicationDirPath();
    case CSIDL_PROGRAM_FILES: {
        // cdUp fails at the root, which gives "". For example, "/opt/app/bin" gives "/opt/app".
        QDir dir(QCoreApplication::applicationDirPath());
        return dir.cdUp() ? dir.path() : QString();
    }
    // Every Csidl value has a case above, so only numbers outside the enum reach this.
    default: return QString();
    }
}

QString ProfileFolder()
{
    // The lambda runs once per process; later changes to the environment are not seen.
    static const QString folder = [] {
        QString path = GetSpecialFolderPath(CSIDL_APPDATA);
        // Requiring size > 1 keeps a bare "/" as it is, while "/home/u/.config/" becomes
        // "/home/u/.config".
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    }();
    return folder;
}

} // namespace Profiles
