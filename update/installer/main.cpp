// ZUpdate: the update installer. It waits until the program to update has
// ended, fetches the setup and hands it to the desktop.

#include "update/installer/InstallerServices.h"
#include "update/installer/ProcessInfo.h"
#include "update/installer/frmMain.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ProcFsProcessSource processes;
    DesktopInstallerServices services;
    frmMain window(processes, services);
    if (!window.Start(QCoreApplication::arguments().mid(1).join(QLatin1Char(' '))) || window.unloaded())
        return 0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return application.exec();
}
