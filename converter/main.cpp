// TLCnv51: the Tabulon converter. A user's start shows the converter
// window; "--automation" (the flag of its D-Bus service file) serves the
// class Application on the session bus; "/REGSERVER" and "/UNREGSERVER"
// install and remove its registration. It reads nothing else of its
// command line.

#include "common/utility/UtilityInput.h"
#include "converter/ConverterAutomation.h"
#include "converter/ConverterRegistration.h"
#include "converter/frmMain.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

bool hasSwitch(const QStringList& arguments, const char* name)
{
    for (const QString& argument : arguments) {
        QString bare = argument;
        if (bare.startsWith(QLatin1Char('/')) || bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UtilityGlobal::InstallKeyTracker();
    const QStringList arguments = QApplication::arguments().mid(1);

    if (hasSwitch(arguments, "REGSERVER") || hasSwitch(arguments, "UNREGSERVER")) {
        const bool reg = hasSwitch(arguments, "REGSERVER");
        const bool done = reg ? ConverterRegistration::RegisterServer(QApplication::applicationFilePath())
                              : ConverterRegistration::UnregisterServer();
        if (!done)
            std::fprintf(stderr, reg ? "Cannot register the converter.\n" : "Cannot unregister the converter.\n");
        return done ? 0 : 1;
    }

    if (arguments.contains(QLatin1String(ConverterRegistration::AutomationFlag))) {
        QApplication::setQuitOnLastWindowClosed(false);
        auto* server = new converter::AutomationServer(&app);
        if (!server->Register(QDBusConnection::sessionBus())) {
            std::fprintf(stderr, "Cannot register %s on the session bus.\n", ConverterRegistration::ServiceName);
            return 1;
        }
        // A moment later, so the last reply goes out first.
        QObject::connect(server, &converter::AutomationServer::Idle, &app,
                         [] { QTimer::singleShot(200, qApp, &QCoreApplication::quit); });
        QObject::connect(server, &converter::AutomationServer::BusGone, &app, &QCoreApplication::quit);
        return app.exec();
    }

    auto* window = new converter::frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
