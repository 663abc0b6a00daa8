// The automation class on the session bus, and its registration.

#include "editor/shell/tests/StartupTestSupport.h"

#include "editor/shell/tests/FakeReportWindow.h"

#include "common/registry/Registry.h"
#include "editor/shell/AutomationAdaptor.h"
#include "editor/shell/AutomationRegistration.h"

#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>

namespace {

using AutomationTest = StartupTest;

// Other test processes on the same bus may hold the name for a moment.
bool registerService(Application* app, QDBusConnection bus)
{
    // Tries up to 100 times with a 100 ms sleep after each failure, so registration gets about ten
    // seconds before the helper gives up and the calling test fails its ASSERT.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (RegisterAutomationService(app, bus))
            return true;
        StartupTest::Sleep(100);
    }
    return false;
}

// Only builds the message on the TLEditor.Application interface at the registered name and path;
// the tests send it with asyncCall and poll with waitFor, because the service that answers it runs
// in this same process.
QDBusMessage call(const QString& member, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(AutomationRegistration::ServiceName),
                                                          QLatin1String(AutomationRegistration::ObjectPath),
                                                          QStringLiteral("TLEditor.Application"), member);
    // For Start the list is the modal flag (0 or 1), the file name and three booleans, in that
    // order.
    message.setArguments(args);
    return message;
}

TEST_F(AutomationTest, ModalStartAnswersWhenTheEditorClosesWithResult)
{
    QDBusConnection server = QDBusConnection::sessionBus();
    // Without a session bus nothing can be registered, so the test is skipped rather than failed.
    if (!server.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    Application app;
    ASSERT_TRUE(registerService(&app, server));
    // A second, named connection makes the test a separate bus client instead of calling through
    // the server's own connection; each test uses its own connection name.
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("startup-client"));
    ASSERT_TRUE(client.isConnected());

    // A modal Start replies only when the editor closes, so the timeout is raised to 30 s to keep
    // the call from expiring while the window is open.
    QDBusPendingCall start = client.asyncCall(call(QStringLiteral("Start"),
                                                   {1, QStringLiteral("/r/a.tlp"), true, false, false}), 30000);
    // The window must be both visible and enabled before the test can check that the call is still
    // waiting.
    ASSERT_TRUE(waitFor([&] { return mainWindow() && mainWindow()->isVisible() && mainWindow()->isEnabled(); }));
    // The modal start waits for the editor, without blocking the process.
    waitFor([] { return false; }, 100);
    // After 100 ms of event processing, the modal call still has no reply.
    EXPECT_FALSE(start.isFinished());
    // A non-modal Start with an empty name is answered while the modal call is still pending,
    // which shows that the service keeps serving calls during the modal wait.
    QDBusPendingCall early = client.asyncCall(call(QStringLiteral("Start"), {0, QString(), true, false, false}));
    ASSERT_TRUE(waitFor([&] { return early.isFinished(); }));
    EXPECT_FALSE(early.isError()) << early.error().message().toStdString();

    // Closing the main window releases the pending modal Start; its first return value is the file
    // name it was started with.
    mainWindow()->close();
    ASSERT_TRUE(waitFor([&] { return start.isFinished(); }));
    ASSERT_FALSE(start.isError()) << start.error().message().toStdString();
    EXPECT_EQ(start.reply().arguments().value(0).toString(), QStringLiteral("/r/a.tlp"));

    // Result is read through the standard Properties interface, whose Get reply wraps the value in
    // a variant, hence the qdbus_cast before toInt; after a plain close it holds RRCANCEL.
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(AutomationRegistration::ServiceName),
                                                      QLatin1String(AutomationRegistration::ObjectPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({QStringLiteral("TLEditor.Application"), QStringLiteral("Result")});
    QDBusPendingCall result = client.asyncCall(get);
    ASSERT_TRUE(waitFor([&] { return result.isFinished(); }));
    ASSERT_FALSE(result.isError()) << result.error().message().toStdString();
    EXPECT_EQ(qdbus_cast<QDBusVariant>(result.reply().arguments().value(0)).variant().toInt(), int(RRCANCEL));

    // Quit from a client.
    QDBusPendingCall quit = client.asyncCall(call(QStringLiteral("Quit"), {}));
    ASSERT_TRUE(waitFor([&] { return quit.isFinished(); }));
    EXPECT_FALSE(quit.isError());
    // Once the Quit reply has arrived, the application loop has stopped.
    EXPECT_FALSE(app.IsRunning());

    // The object and name are released so that the next test can register them again.
    server.unregisterObject(QLatin1String(AutomationRegistration::ObjectPath));
    server.unregisterService(QLatin1String(AutomationRegistration::ServiceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("startup-client"));
}

TEST_F(AutomationTest, StartErrorsReachTheClientAsObjectErrors)
{
    QDBusConnection server = QDBusConnection::sessionBus();
    if (!server.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    // With a factory that makes no main window, Start cannot succeed; the failure must reach the
    // client as a bus error named AutomationAdaptor::ErrorName, not as a normal reply.
    Application::SetMainWindowFactory([]() -> MainWindowStartup* { return nullptr; });
    Application::SetStartedByAutomation(true);
    Application app;
    ASSERT_TRUE(registerService(&app, server));
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("startup-client2"));
    QDBusPendingCall start = client.asyncCall(call(QStringLiteral("Start"), {1, QString(), true, false, false}));
    ASSERT_TRUE(waitFor([&] { return start.isFinished(); }));
    ASSERT_TRUE(start.isError());
    EXPECT_EQ(start.error().name(), QLatin1String(AutomationAdaptor::ErrorName));
    EXPECT_TRUE(start.error().message().startsWith(QStringLiteral("Editor:Start: error 0x8004005b")))
        << start.error().message().toStdString();
    server.unregisterObject(QLatin1String(AutomationRegistration::ObjectPath));
    server.unregisterService(QLatin1String(AutomationRegistration::ServiceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("startup-client2"));
}

TEST_F(AutomationTest, StartOfAFileThatCannotBeOpenedIsAnError)
{
    QDBusConnection server = QDBusConnection::sessionBus();
    if (!server.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    Application::SetStartedByAutomation(true);
    Application app;
    // The fake windows count loads, so Loaded() at the end shows that nothing was loaded for the
    // missing file.
    FakeReportWindows windows;
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    windows.Install(app);
    ASSERT_TRUE(registerService(&app, server));
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("startup-client3"));
    const QString missing = QStringLiteral("/nonexistent/x.tlp");
    // The non-modal and the modal path must fail alike.
    for (const int modal : {0, 1}) {
        SCOPED_TRACE(modal);
        // dialogs records the dialog calls the code makes; clearing it in each round limits the
        // MessageBox check to this call.
        dialogs.calls.clear();
        QDBusPendingCall start = client.asyncCall(call(QStringLiteral("Start"), {modal, missing, true, false, false}));
        ASSERT_TRUE(waitFor([&] { return start.isFinished(); }));
        // If the call succeeds by mistake, the file name it returned is printed.
        ASSERT_TRUE(start.isError()) << start.reply().arguments().value(0).toString().toStdString();
        EXPECT_EQ(start.error().name(), QLatin1String(AutomationAdaptor::ErrorName));
        // 30001: the engine's "file not found", as an object error.
        EXPECT_TRUE(start.error().message().startsWith(QStringLiteral("Editor:Start: error 0x80047531: ")))
            << start.error().message().toStdString();
        // Besides the code, the message names the file that could not be opened.
        EXPECT_TRUE(start.error().message().contains(missing));
        // The error goes to the client alone: a box would hold its call up.
        EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
    }
    EXPECT_EQ(windows.Loaded(), 0);
    server.unregisterObject(QLatin1String(AutomationRegistration::ObjectPath));
    server.unregisterService(QLatin1String(AutomationRegistration::ServiceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("startup-client3"));
}

// A file name longer than any path can be is refused at once, with an error
// the client can read, whatever its length; a name just short enough is
// tried as a file (and not found).
TEST_F(AutomationTest, AFileNameLongerThanAnyPathIsRefusedAtOnce)
{
    QDBusConnection server = QDBusConnection::sessionBus();
    if (!server.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    Application::SetStartedByAutomation(true);
    Application app;
    FakeReportWindows windows;
    windows.nextOutcome = FakeReportWindow::Outcome::Engine;
    windows.Install(app);
    ASSERT_TRUE(registerService(&app, server));
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("startup-client4"));
    // Pads the 13-character "/nonexistent/" prefix with x up to exactly length characters; with
    // PATH_MAX 4096, nameOf(PATH_MAX - 1) is 13 + 4082 = 4095 characters.
    const auto nameOf = [](qsizetype length) {
        QString name = QStringLiteral("/nonexistent/");
        return name + QString(length - name.size(), QLatin1Char('x'));
    };
    const struct {
        const char* what;
        QString fileName;
        bool refused;
    } cases[] = {
        {"one byte short of a path's limit", nameOf(PATH_MAX - 1), false},
        {"a path's limit", nameOf(PATH_MAX), true},
        {"2 MB", nameOf(2 * 1024 * 1024), true},
        {"umlauts beyond the limit in bytes", QStringLiteral("/") + QString(PATH_MAX / 2, QChar(0xE4)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit counts encoded bytes, not characters, so a case counts as refused if it is
        // marked so or its encoded name reaches PATH_MAX bytes; in UTF-8 each of the 2048 umlauts
        // takes two bytes, giving 1 + 4096 = 4097 bytes from only 2049 characters.
        const bool refused = c.refused || QFile::encodeName(c.fileName).size() >= PATH_MAX;
        // Thread CPU time is measured around the call to show that a refused name is turned down
        // before any real work; the 60 s wait only leaves room for the 2 MB argument to travel.
        const qint64 cpuBefore = testsupport::threadCpuMilliseconds();
        QDBusPendingCall start = client.asyncCall(call(QStringLiteral("Start"), {0, c.fileName, true, false, false}));
        ASSERT_TRUE(waitFor([&] { return start.isFinished(); }, 60000));
        const qint64 cpu = testsupport::threadCpuMilliseconds() - cpuBefore;
        ASSERT_TRUE(start.isError());
        EXPECT_EQ(start.error().name(), QLatin1String(AutomationAdaptor::ErrorName));
        if (refused) {
            // 52: "Bad file name or number", as an object error.
            EXPECT_TRUE(start.error().message().startsWith(QStringLiteral("Editor:Start: error 0x80040034: ")))
                << start.error().message().left(200).toStdString();
            // The message carries the name's length in characters instead of the name itself,
            // which keeps it under 1000 characters even for the 2 MB case.
            EXPECT_TRUE(start.error().message().contains(QString::number(c.fileName.size())));
            EXPECT_LT(start.error().message().size(), 1000);
            EXPECT_LT(cpu, 2000) << "refused before any work";
        } else {
            // A name one byte under the limit passes the length check and fails later, when the
            // file is looked up.
            EXPECT_TRUE(start.error().message().startsWith(QStringLiteral("Editor:Start: error 0x80047531: ")))
                << start.error().message().left(200).toStdString();
        }
    }
    EXPECT_EQ(windows.Loaded(), 0);
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
    server.unregisterObject(QLatin1String(AutomationRegistration::ObjectPath));
    server.unregisterService(QLatin1String(AutomationRegistration::ServiceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("startup-client4"));
}

// A relative report path names no file for a service, which has no folder
// of its caller's: it is refused at once, however it is written, even when
// the editor's own folder holds a file of that name.
TEST_F(AutomationTest, ARelativeFileNameIsRefused)
{
    QDBusConnection server = QDBusConnection::sessionBus();
    if (!server.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    Application::SetStartedByAutomation(true);
    Application app;
    FakeReportWindows windows;
    windows.Install(app);
    ASSERT_TRUE(registerService(&app, server));
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("startup-client5"));
    // Puts x.tlp on three levels so that each relative name below would reach a real file from
    // sub/inner: "x.tlp" and "./x.tlp" give sub/inner/x.tlp, while "../x.tlp" and
    // "../../sub/x.tlp" both give sub/x.tlp.
    QTemporaryDir own;
    ASSERT_TRUE(QDir(own.path()).mkpath(QStringLiteral("sub/inner")));
    for (const char* file : {"x.tlp", "sub/x.tlp", "sub/inner/x.tlp"})
        ASSERT_TRUE(testsupport::writeFile(QDir(own.path()).filePath(QLatin1String(file)), "<report/>"));
    const QString before = QDir::currentPath();
    // The working directory is changed for the whole process, so it is set back once the loop is
    // done.
    QDir::setCurrent(own.filePath(QStringLiteral("sub/inner")));
    // "~/x.tlp" is in the list because the tilde is not expanded: it is refused like the other
    // relative names.
    for (const char* name : {"x.tlp", "./x.tlp", "../x.tlp", "../../sub/x.tlp", "~/x.tlp"}) {
        SCOPED_TRACE(name);
        for (const int modal : {0, 1}) {
            QDBusPendingCall start = client.asyncCall(call(QStringLiteral("Start"), {modal, QString::fromLatin1(name), true, false, false}));
            ASSERT_TRUE(waitFor([&] { return start.isFinished(); }));
            ASSERT_TRUE(start.isError()) << start.reply().arguments().value(0).toString().toStdString();
            // 52: "Bad file name or number", naming the path.
            EXPECT_TRUE(start.error().message().startsWith(QStringLiteral("Editor:Start: error 0x80040034: ")))
                << start.error().message().toStdString();
            // The message quotes the name exactly as it was sent, not a resolved path.
            EXPECT_TRUE(start.error().message().contains(QString::fromLatin1(name)));
        }
    }
    QDir::setCurrent(before);
    EXPECT_EQ(windows.Loaded(), 0);
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
    server.unregisterObject(QLatin1String(AutomationRegistration::ObjectPath));
    server.unregisterService(QLatin1String(AutomationRegistration::ServiceName));
    QDBusConnection::disconnectFromBus(QStringLiteral("startup-client5"));
}

TEST(AutomationRegistrationTest, RegisterAndUnregister)
{
    // RegisterServer takes the program path and writes a bus service file as well as ProgID and
    // CLSID registry keys; the checks below read each of them back.
    const QString program = QStringLiteral("/opt/tabulon/bin/tledt56");
    ASSERT_TRUE(AutomationRegistration::RegisterServer(program));
    QFile service(AutomationRegistration::ServiceFilePath());
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(service.readAll());
    service.close();
    EXPECT_TRUE(text.contains(QStringLiteral("Name=TLEditor.Application\n")));
    // The Exec line quotes the program path, so a path with blanks would stay one word, and
    // appends --automation.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/tabulon/bin/tledt56\" --automation\n")));
    // The ProgID key points to the class ID, and the class key points back to the ProgID, so both
    // directions are checked.
    const QString classKey = QStringLiteral("CLSID\\{989C2587-0374-4997-94E6-8AA10DE152BF}");
    EXPECT_EQ(registry::read(registry::Hive::ClassesRoot, QStringLiteral("TLEditor.Application\\CLSID"), QString(), {})
                  .toString(),
              QStringLiteral("{989C2587-0374-4997-94E6-8AA10DE152BF}"));
    EXPECT_EQ(registry::read(registry::Hive::ClassesRoot, classKey + QStringLiteral("\\ProgID"), QString(), {}).toString(),
              QStringLiteral("TLEditor.Application"));

    // Unregistering must remove both the service file and the class key; the test checks each
    // separately.
    EXPECT_TRUE(AutomationRegistration::UnregisterServer());
    EXPECT_FALSE(QFile::exists(AutomationRegistration::ServiceFilePath()));
    EXPECT_FALSE(registry::keyExists(registry::Hive::ClassesRoot, classKey));
}

} // namespace
