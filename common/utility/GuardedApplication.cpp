#include "common/utility/GuardedApplication.h"

#include <QMetaEnum>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Read by every thread that delivers events, set by the main thread.
struct InstalledReporter {
    std::mutex lock;
    GuardedApplication::Reporter reporter;
};
InstalledReporter& installed()
{
    static InstalledReporter current;
    return current;
}

GuardedApplication::Reporter currentReporter()
{
    InstalledReporter& state = installed();
    const std::lock_guard<std::mutex> hold(state.lock);
    return state.reporter;
}

// What waits for the end of each event being delivered, innermost last.
// Every thread delivers its own events through notify() (a worker thread's
// sockets, the session bus's thread), at the same time as the main thread:
// each thread keeps its own.
struct AfterEvent {
    QPointer<QObject> context;
    std::function<void()> work;
};
std::vector<std::vector<AfterEvent>>& eventsUnderWay()
{
    thread_local std::vector<std::vector<AfterEvent>> levels;
    return levels;
}

void report(std::exception_ptr error, const QString& source)
{
    const GuardedApplication::Reporter current = currentReporter();
    if (!current) {
        std::fputs("An event handler let an exception escape; no reporter is installed.\n", stderr);
        std::terminate();
    }
    QCoreApplication* const application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        // The reporter shows a window and writes the log, which only the
        // main thread may do: the error is handed to it, and this thread
        // goes on with its next event at once, waiting for nobody.
        QMetaObject::invokeMethod(
            application, [error, source] { report(error, source); }, Qt::QueuedConnection);
        return;
    }
    try {
        current(error, source);
    } catch (...) {
        // The report itself failed: the program still goes on.
        std::fputs("The report of an escaped exception failed.\n", stderr);
    }
}

QString objectText(const QObject* object)
{
    const QString name = object->objectName();
    return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

GuardedApplication::Reporter GuardedApplication::SetReporter(Reporter newReporter)
{
    InstalledReporter& state = installed();
    const std::lock_guard<std::mutex> hold(state.lock);
    Reporter previous = std::move(state.reporter);
    state.reporter = std::move(newReporter);
    return previous;
}

QString GuardedApplication::EventSource(const QObject* receiver, const QEvent* event)
{
    QString source = receiver ? objectText(receiver) : QStringLiteral("?");
    if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
        // The window first, and the nearest named widget when the receiver
        // is an unnamed inner part (the edit field of a combo box).
        const QWidget* named = widget;
        while (named->objectName().isEmpty() && named->parentWidget())
            named = named->parentWidget();
        if (named != widget)
            source = objectText(named) + QLatin1Char('.') + source;
        const QWidget* window = widget->window();
        if (window && window != named)
            source = objectText(window) + QLatin1Char('.') + source;
    }
    if (event) {
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        source += QStringLiteral(" (%1)").arg(type ? QString::fromLatin1(type) : QString::number(event->type()));
    }
    return source;
}

bool GuardedApplication::AfterCurrentEvent(QObject* context, std::function<void()> work)
{
    std::vector<std::vector<AfterEvent>>& levels = eventsUnderWay();
    if (levels.empty() || !work)
        return false;
    levels.back().push_back({context, std::move(work)});
    return true;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    std::vector<std::vector<AfterEvent>>& levels = eventsUnderWay();
    levels.emplace_back();
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (...) {
        report(std::current_exception(), EventSource(receiver, event));
    }
    std::vector<AfterEvent> after = std::move(levels.back());
    levels.pop_back();
    for (AfterEvent& waiting : after) {
        if (!waiting.context)
            continue;
        try {
            waiting.work();
        } catch (...) {
            report(std::current_exception(), objectText(waiting.context) + QStringLiteral(" (after an event)"));
        }
    }
    return handled;
}
