// tledt56: the Tabulon report editor.

#include "common/utility/GuardedApplication.h"
#include "editor/app/EditorProgram.h"
#include "editor/shell/Application.h"
#include "editor/shell/AutomationAdaptor.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/Start.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>

namespace {

// Qt paints overlapping sibling widgets recursively, one level for each, so
// a band of some ten thousands of design controls stacked on one spot needs
// a deeper stack than the usual 8 MB. The main thread's stack grows on
// demand up to the soft limit, so raising that limit before any window
// exists is enough.
void allowDeepPainting()
{
    constexpr rlim_t Wanted = rlim_t(64) * 1024 * 1024;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= Wanted)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? Wanted : std::min(Wanted, limit.rlim_max);
    setrlimit(RLIMIT_STACK, &limit);
}

} // namespace

int main(int argc, char** argv)
{
    allowDeepPainting();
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
