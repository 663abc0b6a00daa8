#include "editor/shell/Start.h"

#include "common/utility/UtilityGlobal.h"
#include "common/vb/Variant.h"
#include "editor/shell/Application.h"
#include "editor/shell/AutomationRegistration.h"
#include "editor/shell/CommandLine.h"
#include "editor/shell/EditorLog.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

namespace Start {

QString StartFileList(const QString& fileList, bool openLastReport)
{
    if (!fileList.isEmpty() || !openLastReport)
        return fileList;
    return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_CURRENT_USER, Globals::ProductRegistryKey(true),
                                             QStringLiteral("LastReport"), QString(), true);
}

void StartEach(const QString& fileList, const std::function<void(QString& fileName)>& start)
{
    if (fileList.isEmpty()) {
        QString none;
        start(none);
        return;
    }
    // Every entry is started, an empty one too (with N it opens a new report).
    const QStringList entries = fileList.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        BatchOpening = i < entries.size() - 1;
        QString fileName = entries.at(i);
        start(fileName);
    }
    BatchOpening = false;
}

SingleInstance& HandOverServer()
{
    static SingleInstance* server = new SingleInstance(QCoreApplication::instance());
    return *server;
}

bool FindPreviousInstance(bool activate)
{
    if (!activate)
        return SingleInstance::AnotherCopyListens();
    return SingleInstance::SendHandOver(QString()) == SingleInstance::SendResult::Delivered;
}

bool DeliverHandOver(const QString& text)
{
    Application* app = TheApplicationIfAny();
    MainWindowStartup* main = app ? app->MainWindow() : nullptr;
    if (!main || !main->Window())
        return false;
    QWidget* window = main->Window();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    if (!text.isEmpty() && main->txtOpenReport())
        main->txtOpenReport()->setText(text);
    return true;
}

MainResult Main(const QStringList& arguments)
{
    if (arguments.contains(QLatin1String(AutomationFlag)))
        return MainResult::RunEventLoop;

    try {
        bool openAsTemplate = false;
        bool showPreview = false;
        bool noSplash = false;
        bool regServer = false;
        bool unregServer = false;
        QString fileList = Globals::ParseCommandLine(EditorCommandLine(arguments), QLatin1String(Globals::EditorSwitches),
                                                     {&openAsTemplate, &showPreview, &noSplash, &regServer, &unregServer});
        if (regServer || unregServer) {
            const bool done = regServer ? AutomationRegistration::RegisterServer(QCoreApplication::applicationFilePath())
                                        : AutomationRegistration::UnregisterServer();
            if (!done)
                Globals::WriteLog(regServer ? QStringLiteral("Cannot register the automation class.")
                                            : QStringLiteral("Cannot unregister the automation class."));
            return MainResult::EndProcess;
        }

        SingleInstance& server = HandOverServer();
        if (server.Listen() == SingleInstance::ListenResult::SecondCopy) {
            const QString text = OpenReportHandOver(showPreview, fileList, QDir::currentPath());
            if (SingleInstance::SendHandOver(text) == SingleInstance::SendResult::Delivered)
                return MainResult::EndProcess;
            // The user's files are not dropped: this copy opens them itself.
            Globals::WriteLog(QStringLiteral("Cannot activate previous instance."));
            server.Listen();
        }
        server.SetReceiver(&DeliverHandOver);

        Application* app = TheApplicationIfAny();
        if (!app)
            app = new Application(QCoreApplication::instance());

        fileList = StartFileList(fileList, app->GetOption(QStringLiteral("OpenLastReport")).toBool());
        StartEach(fileList, [&](QString& fileName) {
            app->Start(0, fileName, noSplash, openAsTemplate, showPreview);
        });
        return MainResult::RunEventLoop;
    } catch (const vb::Error& error) {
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
