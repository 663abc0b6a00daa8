// Pictures of the start-up windows for review: the splash, the about box
// and the licence agreement in both languages, grabbed offscreen.
//   QT_QPA_PLATFORM=offscreen startup_screenshots <output folder>
// With --screen <file> it grabs the whole (virtual) screen instead, to see
// a running editor under xvfb-run.

#include "common/testsupport/PrivateSettings.h"
#include "common/registry/Registry.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/frmAbout.h"
#include "editor/shell/frmLicense.h"
#include "editor/shell/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--screen") {
        QApplication app(argc, argv);
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    const testsupport::PrivateSettings settings;
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    out.mkpath(QStringLiteral("."));

    Application application;
    for (int language : {1, 2}) {
        application.SetLanguage(qint16(language));
        const QString suffix = QString::number(language);

        frmSplash* splash = new frmSplash;
        splash->show();
        QCoreApplication::processEvents();
        splash->grab().save(out.filePath(QStringLiteral("splash-") + suffix + QStringLiteral(".png")));
        delete splash;

        frmAbout about;
        about.show();
        about.timFade()->stop();
        QCoreApplication::processEvents();
        about.grab().save(out.filePath(QStringLiteral("about-") + suffix + QStringLiteral(".png")));

        frmLicense license;
        license.show();
        QCoreApplication::processEvents();
        license.grab().save(out.filePath(QStringLiteral("license-") + suffix + QStringLiteral(".png")));
    }
    return 0;
}
