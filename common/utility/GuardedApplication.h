#pragma once
// The program's application object. No exception ever leaves an event
// handler into Qt's event loop: one that does is caught at the dispatch of
// the event, handed to the installed reporter (the editor logs it and shows
// the runtime-error box), and the program goes on. Without a reporter the
// error ends the process, as it always did.
// The reporter always runs on the main thread: an error that escaped on
// another thread (a worker's sockets, the session bus's thread) is handed
// to the main thread's event loop and reported there, once.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class GuardedApplication : public QApplication {
public:
    // error: the caught exception; source: the receiver of the event and
    // the event's type ("frmMainFrame.cboFontSize (FocusOut)").
    using Reporter = std::function<void(std::exception_ptr error, const QString& source)>;

    GuardedApplication(int& argc, char** argv);

    // Installs the reporter and returns the previous one.
    static Reporter SetReporter(Reporter reporter);

    // The receiver named by its window and its own name, with the event type.
    static QString EventSource(const QObject* receiver, const QEvent* event);

    // Runs work once the event being delivered now has been handled (its
    // handler, and whatever that sent on, are done), unless context is gone
    // by then; an exception it raises goes to the reporter. False, and
    // nothing is kept, when no event is being delivered on the calling
    // thread; the work runs on that thread.
    static bool AfterCurrentEvent(QObject* context, std::function<void()> work);

    bool notify(QObject* receiver, QEvent* event) override;
};
