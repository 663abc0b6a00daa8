/*
 * Fills UpdateServices with Qt calls: the dialog is centred on the primary screen and run modally,
 * the administrator test comes from Profiles, the installer starts detached, and a folder opens
 * through a file URL.
 */
#include "update/check/UpdateServices.h"

#include "common/profiles/Profiles.h"
#include "update/check/frmUpd.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>

void SystemUpdateServices::showDialog(frmUpd& dialog)
{
    // Without a primary screen the dialog keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
}

bool SystemUpdateServices::isUserAdmin()
{
    return Profiles::IsUserAdmin();
}

bool SystemUpdateServices::startProgram(const QString& program, const QStringList& arguments)
{
    // Detached: the call does not wait, and the started program keeps running when this one ends.
    return QProcess::startDetached(program, arguments);
}

bool SystemUpdateServices::openFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
