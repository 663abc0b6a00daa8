// TLCnv51: the Tabulon converter. A user's start shows the converter
// window; "--automation" (the flag of its D-Bus service file) serves the
// class Application on the session bus; "/REGSERVER" and "/UNREGSERVER"
// install and remove its registration. It reads nothing else of its
// command line.

#include "common/access/AccessTexts.h"
#include "common/access/ReportSource.h"
#include "common/engine/EngineTexts.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/GermanTexts.h"
#include "converter/Globals.h"
#include "converter/ConverterAutomation.h"
#include "converter/ConverterRegistration.h"
#include "converter/frmMain.h"
#include "converter/Run.h"
#include "converter/Termination.h"

#include <QApplication>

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

// How long an idle server waits for the next caller under its name, and
// then serves the calls that reached it before it gave the name up.
constexpr int kRetireMs = 250;

// The engine's, the export reader's and the system's texts (a report that
// cannot be saved, a broken export, a full disk) in the converter's
// language, like its own.
void followLanguage()
{
    if (converter::Language() != 1)
        return;
    vb::addGermanTexts(engine::germanTexts());
    vb::addGermanTexts(msaccess::germanTexts());
    static const std::unique_ptr<QTranslator> german = vb::makeGermanTranslator();
    QCoreApplication::installTranslator(german.get());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UtilityGlobal::InstallKeyTracker();
    // A large source folder or export is read in pieces: other callers are
    // answered between them, and Esc stops the reading.
    msaccess::SetFolderReadingPoll(converter::PollSourceReading);
    const QStringList arguments = QApplication::arguments().mid(1);
    followLanguage();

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
        // The name goes before the object, so that every call reaches a
        // live instance: this one or one the bus starts.
        QObject::connect(server, &converter::AutomationServer::Idle, server, [server] { server->Retire(kRetireMs); });
        QObject::connect(server, &converter::AutomationServer::Retired, &app, &QCoreApplication::quit);
        QObject::connect(server, &converter::AutomationServer::BusGone, &app, &QCoreApplication::quit);
        converter::CloseOnTermination();
        return app.exec();
    }

    auto* window = new converter::frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Ended by the session (at logout), the window keeps its settings as
    // when the user closes it. Set up once the window is there: a close
    // asked for earlier would find nothing to close.
    converter::CloseOnTermination();
    return app.exec();
}
