/*
 * Checks that a folder belongs to the user alone and picks such a folder for the editor's own
 * files. PrivateUserFolder tries the state folder, then the runtime folder, then the temporary
 * folder, and returns the first one that is absolute and passes IsPrivateFolder.
 */
#include "editor/foundation/PrivateFolder.h"

#include "common/utility/UtilityFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

bool IsPrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    // lstat looks at the path itself, so a symbolic link reports as a link and fails S_ISDIR
    // instead of being judged by its target.
    if (::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // When the base cannot be made, the empty result fails the absolute-path test in
    // PrivateUserFolder, so the runtime folder is tried next.
    if (!QDir().mkpath(base))
        return {};
    const QString folder = base + QStringLiteral("/Tabulon");
    // Created owner-only; an existing one must already be private.
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

} // namespace

QString PrivateUserFolder()
{
    const QString candidates[] = {stateFolder(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  UtilityGlobal::GetTempFolder()};
    for (const QString& folder : candidates) {
        if (QDir::isAbsolutePath(folder) && IsPrivateFolder(folder))
            return withSlash(QDir::cleanPath(folder));
    }
    return {};
}

} // namespace foundation
