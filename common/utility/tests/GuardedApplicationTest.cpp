// Work that waits for the end of the event being delivered, with events
// delivered on more than one thread: Qt hands every thread's events to the
// application object (a local socket made on a worker thread, the session
// bus's own thread), so each thread keeps its own events apart.

#include "common/utility/GuardedApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs its handler for every user event sent to it.
class Receiver : public QObject {
public:
    explicit Receiver(std::function<void()> handler) : m_handler(std::move(handler)) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_handler();
        return true;
    }

private:
    std::function<void()> m_handler;
};

void deliver(QObject& receiver)
{
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
}

TEST(GuardedApplicationThreads, AWorkerThreadsEventsAreItsOwn)
{
    ASSERT_TRUE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()));
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<const char*> mainSteps;
    bool queuedOutsideAnEvent = true;
    std::atomic<int> strayRuns{0};
    std::vector<const char*> workerSteps;
    std::thread::id workerRanOn;

    Receiver onMain([&] {
        mainSteps.push_back("handler");
        // While the main thread is in the middle of an event, a worker
        // thread delivers events of its own.
        std::thread worker([&] {
            QObject context;
            // No event is being delivered on this thread: nothing is kept,
            // and above all nothing lands in the main thread's event.
            queuedOutsideAnEvent = GuardedApplication::AfterCurrentEvent(QCoreApplication::instance(), [&] { ++strayRuns; });
            Receiver onWorker([&] {
                workerSteps.push_back("handler");
                GuardedApplication::AfterCurrentEvent(&context, [&] {
                    workerSteps.push_back("after");
                    workerRanOn = std::this_thread::get_id();
                });
            });
            deliver(onWorker);
            workerSteps.push_back("delivered");
        });
        worker.join();
        GuardedApplication::AfterCurrentEvent(QCoreApplication::instance(), [&] {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            mainSteps.push_back("after");
        });
    });
    deliver(onMain);

    EXPECT_FALSE(queuedOutsideAnEvent);
    EXPECT_EQ(strayRuns.load(), 0);
    EXPECT_EQ(workerSteps, (std::vector<const char*>{"handler", "after", "delivered"}));
    EXPECT_NE(workerRanOn, mainThread);
    EXPECT_EQ(mainSteps, (std::vector<const char*>{"handler", "after"}));
}

TEST(GuardedApplicationThreads, TwoThreadsDeliveringAtOnceEachRunTheirOwnWork)
{
    constexpr int Events = 20000;
    struct Counts {
        int handled = 0;
        int after = 0;
        int elsewhere = 0;
    };
    const auto run = [](Counts& counts, std::atomic<int>& ready) {
        const std::thread::id self = std::this_thread::get_id();
        QObject context;
        Receiver receiver([&] {
            ++counts.handled;
            GuardedApplication::AfterCurrentEvent(&context, [&counts, self] {
                ++(std::this_thread::get_id() == self ? counts.after : counts.elsewhere);
            });
        });
        // Both threads start together so their deliveries overlap.
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < Events; ++i)
            deliver(receiver);
    };
    std::atomic<int> ready{0};
    Counts onWorker;
    Counts onMain;
    std::thread worker([&] { run(onWorker, ready); });
    run(onMain, ready);
    worker.join();

    for (const Counts* counts : {&onMain, &onWorker}) {
        SCOPED_TRACE(counts == &onMain ? "main thread" : "worker thread");
        EXPECT_EQ(counts->handled, Events);
        EXPECT_EQ(counts->after, Events);
        EXPECT_EQ(counts->elsewhere, 0);
    }
}

// An error that escapes an event handler of a worker thread is reported on
// the main thread, which alone may show a window, and only once; the worker
// goes on with its next event and ends cleanly.
TEST(GuardedApplicationThreads, AnErrorEscapingOnAWorkerThreadIsReportedOnTheMainThreadOnce)
{
    struct Report {
        std::thread::id thread;
        QString what;
        QString source;
    };
    std::mutex lock;
    std::vector<Report> reports;
    const auto reportCount = [&] {
        const std::lock_guard<std::mutex> hold(lock);
        return reports.size();
    };
    const GuardedApplication::Reporter previous =
        GuardedApplication::SetReporter([&](std::exception_ptr error, const QString& source) {
            QString what;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& caught) {
                what = QString::fromLatin1(caught.what());
            }
            const std::lock_guard<std::mutex> hold(lock);
            reports.push_back({std::this_thread::get_id(), what, source});
        });
    const std::thread::id mainThread = std::this_thread::get_id();

    QThread worker;
    std::atomic<int> events{0};
    auto receiver = std::make_unique<Receiver>([&] {
        if (events.fetch_add(1) == 0)
            throw std::runtime_error("broken");
    });
    receiver->setObjectName(QStringLiteral("socketReader"));
    receiver->moveToThread(&worker);
    worker.start();
    QCoreApplication::postEvent(receiver.get(), new QEvent(QEvent::User));
    QCoreApplication::postEvent(receiver.get(), new QEvent(QEvent::User));

    // The main thread keeps its loop running, as the program's does.
    QDeadlineTimer watchdog(30000);
    while ((events.load() < 2 || reportCount() == 0) && !watchdog.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.quit();
    EXPECT_TRUE(worker.wait(QDeadlineTimer(30000)));
    receiver.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    GuardedApplication::SetReporter(previous);

    EXPECT_EQ(events.load(), 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].thread, mainThread);
    EXPECT_EQ(reports[0].what, QStringLiteral("broken"));
    EXPECT_EQ(reports[0].source, QStringLiteral("socketReader (User)"));
}

} // namespace
