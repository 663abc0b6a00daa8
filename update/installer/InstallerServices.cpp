/*
 * Opens a file or folder by passing its local-file URL to the desktop's default handler.
 */
#include "update/installer/InstallerServices.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopInstallerServices::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopInstallerServices::showFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
