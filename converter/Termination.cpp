#include "converter/Termination.h"

#include <QApplication>

#include <cerrno>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace converter {
namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept.
void onTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void closeEverything()
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // A window with a run going closes when the run has ended.
    QApplication::closeAllWindows();
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            return;
    QCoreApplication::quit();
}

} // namespace

bool CloseOnTermination()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { closeEverything(); });
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace converter
