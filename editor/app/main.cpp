// tledt56: the Tabulon report editor.

#include "common/utility/GuardedApplication.h"
#include "editor/app/EditorProgram.h"
#include "editor/shell/Application.h"
#include "editor/shell/AutomationAdaptor.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/Start.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    EditorProgram::Install();

    const QStringList arguments = QApplication::arguments().mid(1);
    const bool automation = arguments.contains(QLatin1String(Start::AutomationFlag));
    Application::SetStartedByAutomation(automation);

    if (Start::Main(arguments) == Start::MainResult::EndProcess)
        return 0;

    if (automation) {
        // Started by the session bus for a client: serve the class until the
        // editor closes, or a client quits while no editor is open.
        QApplication::setQuitOnLastWindowClosed(false);
        auto* server = new Application(&app);
        if (!RegisterAutomationService(server)) {
            foundation::WriteLog(QStringLiteral("Cannot register TLEditor.Application on the session bus."));
            return 1;
        }
        QObject::connect(server, &Application::Stopped, &app, [server] {
            // A moment later, so the replies to waiting clients go out first.
            if (!server->MainWindow())
                QTimer::singleShot(200, qApp, &QCoreApplication::quit);
        });
    }
    return app.exec();
}
