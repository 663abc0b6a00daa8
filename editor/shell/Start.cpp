/*
 * Runs the editor's start. Main parses the arguments and handles automation and (un)registration,
 * then uses HandOverServer to find out whether this process is the first copy. A second copy turns
 * its files into a hand-over text and sends it with HandOverToFirstCopy, then ends; whatever was
 * not delivered it opens itself. The first copy installs DeliverHandOver as the receiver, creates
 * the Application, picks the files with StartFileList and starts each with StartEach. Received
 * texts reach the main window's open box through DeliverHandOver once a main window exists.
 */
#include "editor/shell/Start.h"

#include "common/utility/UtilityGlobal.h"
#include "common/vb/Variant.h"
#include "editor/shell/Application.h"
#include "editor/shell/AutomationRegistration.h"
#include "editor/shell/CommandLine.h"
#include "editor/foundation/EditorLog.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/OpeningProgress.h"
#include "editor/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

namespace Start {

QStringList StartFileList(const QStringList& files, bool openLastReport)
{
    // Named files always win; the stored last report is read only when no file was named and the
    // option is on.
    if (!files.isEmpty() || !openLastReport)
        return files;
    const QString last = UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true),
                                                           QStringLiteral("LastReport"), QString(), true);
    // Example: no files, option on and stored value "a.rpt" give {"a.rpt"}. An empty stored value
    // gives an empty list, so StartEach then starts once with an empty name.
    return last.isEmpty() ? QStringList() : QStringList{last};
}

bool StartEach(EditorSession& session, const QStringList& entries, const std::function<void(QString& fileName)>& start,
               OpeningProgress* progress)
{
    // An empty list still calls start once, with an empty name, so the editor starts without a
    // file.
    if (entries.isEmpty()) {
        QString none;
        start(none);
        return true;
    }
    // Every entry is started, an empty one too (with N it opens a new report).
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The progress sees each entry before it is started. A cancel there starts none of the
        // remaining entries and returns false, while the reports already started stay open.
        if (progress && !progress->Next(i, entries.at(i)))
            return false;
        // Batch opening is on for all but the last entry: with three entries it is true for the
        // first two and false for the third.
        session.SetBatchOpening(i < entries.size() - 1);
        QString fileName = entries.at(i);
        start(fileName);
    }
    session.SetBatchOpening(false);
    return true;
}

SingleInstance& HandOverServer()
{
    // Created on the first call and parented to the application object, which deletes it; later
    // calls return the same object. The application object must exist before the first call.
    static SingleInstance* server = new SingleInstance(QCoreApplication::instance());
    return *server;
}

bool FindPreviousInstance(bool activate)
{
    // Without activate this only tests whether a copy listens. With activate it sends the empty
    // text, which only brings the first copy to the front, and only an acknowledged delivery
    // counts as found.
    if (!activate)
        return SingleInstance::AnotherCopyListens();
    return SingleInstance::SendHandOver(QString()) == SingleInstance::SendResult::Delivered;
}

bool HandOverToFirstCopy(const QString& text, QStringList& notDelivered)
{
    notDelivered.clear();
    // The text is cut into messages of at most MaxTextBytes UTF-8 bytes each, the most the first
    // copy accepts.
    const QStringList messages = SplitHandOver(text, SingleInstance::MaxTextBytes, HandOverMeasure::Utf8Bytes);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const SingleInstance::SendResult result = SingleInstance::SendHandOver(messages.at(i));
        if (result == SingleInstance::SendResult::Delivered)
            continue;
        if (result == SingleInstance::SendResult::OtherUser)
            foundation::WriteLog(QStringLiteral("The hand-over socket belongs to another user."));
        else if (result == SingleInstance::SendResult::Refused)
            foundation::WriteLog(QStringLiteral("The running copy refused the hand-over."));
        // Messages go in order and the first failure stops the sending: the names of that message
        // and of every later one go to notDelivered. Example: of three messages the second is not
        // acknowledged, so notDelivered holds the names of the second and third, while the first
        // copy keeps the first.
        for (qsizetype j = i; j < messages.size(); ++j)
            notDelivered << HandOverNames(messages.at(j));
        return false;
    }
    return true;
}

bool DeliverHandOver(const QString& text)
{
    Application* app = TheApplicationIfAny();
    MainWindowStartup* main = app ? app->MainWindow() : nullptr;
    // Returning false without a main window leaves the text pending in SingleInstance, which
    // offers it again later.
    if (!main || !main->Window())
        return false;
    QWidget* window = main->Window();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    QLineEdit* box = main->txtOpenReport();
    // An empty text has done its work once the window is in front.
    if (text.isEmpty() || !box)
        return true;
    // The box holds a limited number of characters: a longer text goes in
    // parts, each of whole names.
    for (const QString& part : SplitHandOver(text, box->maxLength(), HandOverMeasure::Characters)) {
        // A part longer than the box holds is logged, cut to the box's length, and skipped; the
        // remaining parts are still set.
        if (part.size() > box->maxLength()) {
            foundation::WriteLog(QStringLiteral("Handed-over name too long: ") + part.left(box->maxLength()));
            continue;
        }
        box->setText(part);
    }
    return true;
}

MainResult Main(const QStringList& arguments)
{
    // Started for an automation client, the process only runs its event loop: no arguments are
    // parsed and no single-instance check is made.
    if (arguments.contains(QLatin1String(AutomationFlag)))
        return MainResult::RunEventLoop;

    try {
        bool openAsTemplate = false;
        bool showPreview = false;
        bool noSplash = false;
        bool regServer = false;
        bool unregServer = false;
        // The names stay a list: any character of a file name is part of it.
        QStringList files = EditorArguments(arguments, QLatin1String(shell::EditorSwitches),
                                            {&openAsTemplate, &showPreview, &noSplash, &regServer, &unregServer});
        // Registration uses this program's own path. Either way the process ends; a failure is
        // only logged.
        if (regServer || unregServer) {
            const bool done = regServer ? AutomationRegistration::RegisterServer(QCoreApplication::applicationFilePath())
                                        : AutomationRegistration::UnregisterServer();
            if (!done)
                foundation::WriteLog(regServer ? QStringLiteral("Cannot register the automation class.")
                                            : QStringLiteral("Cannot unregister the automation class."));
            return MainResult::EndProcess;
        }

        SingleInstance& server = HandOverServer();
        if (server.Listen() == SingleInstance::ListenResult::SecondCopy) {
            const QString text = OpenReportHandOver(showPreview, files, QDir::currentPath());
            QStringList notDelivered;
            if (HandOverToFirstCopy(text, notDelivered))
                return MainResult::EndProcess;
            // The user's files are not dropped: this copy opens what did not
            // arrive itself.
            foundation::WriteLog(QStringLiteral("Cannot activate previous instance."));
            // An empty text asked only for activation, so the parsed files stay as they are.
            if (!text.isEmpty())
                files = notDelivered;
            // Listening again lets this copy become the one later copies hand over to when the
            // first copy is gone; the result is not checked here.
            server.Listen();
        }
        // The receiver is installed before the Application exists: texts that arrive meanwhile
        // wait until DeliverHandOver can take them.
        server.SetReceiver(&DeliverHandOver);

        Application* app = TheApplicationIfAny();
        if (!app)
            app = new Application(QCoreApplication::instance());

        files = StartFileList(files, app->GetOption(QStringLiteral("OpenLastReport")).toBool());
        // The first file makes the main window; over it, the progress of
        // the rest shows with a Cancel that keeps the reports already open.
        OpeningProgress progress(*app, files.size());
        StartEach(
            app->Session(), files,
            [&](QString& fileName) { app->Start(0, fileName, noSplash, openAsTemplate, showPreview); }, &progress);
        return MainResult::RunEventLoop;
    } catch (const vb::Error& error) {
        // A runtime error during the start is shown to the user. Any application already created
        // is quit and unregistered, and the process ends.
        UtilityGlobal::ShowMessageBox(QStringLiteral("Runtime error '%1':\r\n\r\n%2").arg(error.number()).arg(error.description()),
                                      UtilityGlobal::mbExclamation, error.source());
        if (Application* app = TheApplicationIfAny()) {
            app->Quit();
            SetTheApplication(nullptr);
        }
        return MainResult::EndProcess;
    }
}

} // namespace Start
