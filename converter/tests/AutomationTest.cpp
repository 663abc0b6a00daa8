// The class Application on a private session bus, the converter program
// serving it, and the registration.

#include "converter/tests/RunTestSupport.h"

#include "converter/bench/ExportGenerator.h"

#include "common/utility/UtilityDialogs.h"
#include "converter/ConverterAutomation.h"
#include "converter/ConverterRegistration.h"
#include "converter/Run.h"
#include "converter/frmMain.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace runtest;

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QDBusMessage call(const QString& member, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(ConverterRegistration::ServiceName),
                                                          QLatin1String(ConverterRegistration::ObjectPath),
                                                          QLatin1String(ConverterRegistration::InterfaceName), member);
    message.setArguments(args);
    return message;
}

// Starts the converter program as the service and waits until the bus of
// client knows its name.
bool serveFromTheProgram(QProcess& program, QDBusConnection& client)
{
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TLCNV51_PATH), {QStringLiteral("--automation")});
    if (!program.waitForStarted())
        return false;
    return waitFor([&] {
        return program.state() != QProcess::Running
            || client.interface()->isServiceRegistered(QLatin1String(ConverterRegistration::ServiceName)).value();
    }) && program.state() == QProcess::Running;
}

QVariantList startArguments(const QString& target, const QString& filter)
{
    return {sourceDatabase(), QString(), QStringLiteral("Admin"), QStringLiteral("geheim"), target, filter,
            QStringLiteral("8")};
}

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.isValid());
        installTlAccess();
    }
    void TearDown() override
    {
        installAccess(QStringLiteral("8"), QString());
        if (client.isConnected())
            QDBusConnection::disconnectFromBus(client.name());
    }

    // The server in this process; another test process may hold the name
    // for a moment.
    bool serve(converter::AutomationServer& server)
    {
        if (!QDBusConnection::sessionBus().isConnected())
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (server.Register(QDBusConnection::sessionBus()))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    QDBusMessage ask(const QDBusMessage& message)
    {
        QDBusPendingCall pending = client.asyncCall(message, 120000);
        EXPECT_TRUE(waitFor([&] { return pending.isFinished(); }, 120000));
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
        return pending.reply();
    }
    // The error a call answers with ("" when it succeeds).
    QDBusError failureOf(const QDBusMessage& message)
    {
        QDBusPendingCall pending = client.asyncCall(message, 120000);
        EXPECT_TRUE(waitFor([&] { return pending.isFinished(); }, 120000));
        return pending.isError() ? pending.error() : QDBusError();
    }
    QString subReports()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QLatin1String(ConverterRegistration::ServiceName), QLatin1String(ConverterRegistration::ObjectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({QLatin1String(ConverterRegistration::InterfaceName), QStringLiteral("SubReports")});
        return qdbus_cast<QDBusVariant>(ask(get).arguments().value(0)).variant().toString();
    }

    QTemporaryDir target;
    QDBusConnection client{QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"))};
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
};

TEST_F(AutomationTest, StartAnswersAfterTheRunAndSubReportsJoinsTheRuns)
{
    converter::AutomationServer server;
    if (!serve(server))
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    ASSERT_TRUE(client.isConnected());

    ask(call(QStringLiteral("Start"), startArguments(target.path(), QStringLiteral("Umsatz"))));
    // The answer comes when the run has ended: its files are there.
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Umsatz.tlz"))));
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("X.tlz"))));
    EXPECT_EQ(logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))).last(),
              QStringLiteral("Konvertierung abgeschlossen."));
    EXPECT_EQ(subReports(), QStringLiteral("X"));

    ask(call(QStringLiteral("Start"), startArguments(target.path(), QStringLiteral("Umsatz"))));
    ask(call(QStringLiteral("AddSubReport"), {QStringLiteral("Extra")}));
    EXPECT_EQ(subReports(), QStringLiteral("X|X|Extra"));

    ask(call(QStringLiteral("AddMsg"), {QStringLiteral("Vom Client"), false}));
    EXPECT_EQ(logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))).last(), QStringLiteral("Vom Client"));
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
    EXPECT_TRUE(server.HasClients());
}

TEST_F(AutomationTest, ShowWithoutTheInstallationOpensNothing)
{
    converter::AutomationServer server;
    if (!serve(server))
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    installAccess(QStringLiteral("8"), QString());
    ask(call(QStringLiteral("Show"), {}));
    EXPECT_FALSE(converter::ConverterWindowOpen());
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size(), 1u);

    installTlAccess();
    ask(call(QStringLiteral("Show"), {}));
    EXPECT_TRUE(converter::ConverterWindowOpen());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<converter::frmMain*>(window))
            window->close();
    }
}

TEST_F(AutomationTest, TheProgramServesAClientAndEndsWhenItLeaves)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QProcess program;
    ASSERT_TRUE(serveFromTheProgram(program, client));

    // "A:B" would overwrite the files of "A/B": the answer names it.
    const QDBusError failed = failureOf(call(QStringLiteral("Start"), startArguments(target.path(), QStringLiteral("*"))));
    EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError));
    EXPECT_TRUE(failed.message().contains(QStringLiteral("'A:B'"))) << failed.message().toStdString();
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Umsatz.tlz"))));
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Preise.tlz"))));
    EXPECT_EQ(program.state(), QProcess::Running);

    // The connection closes when no object refers to it any more.
    const QString name = client.name();
    client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
}

// A run that fails answers with an error naming its reason; a Start while
// a run goes is refused, never run inside the other.
TEST_F(AutomationTest, StartAnswersAFailedRunWithItsReasonAndRefusesASecondRun)
{
    converter::AutomationServer server;
    if (!serve(server))
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    const QString refused = QStringLiteral(CONVERTER_FIXTURES "/single/NoExport.dat");
    QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
    arguments[0] = refused;
    const QDBusError failed = failureOf(call(QStringLiteral("Start"), arguments));
    EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError));
    EXPECT_TRUE(failed.message().contains(QStringLiteral("3343"))) << failed.message().toStdString();
    EXPECT_TRUE(failed.message().contains(refused)) << failed.message().toStdString();
    EXPECT_EQ(logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))).first(), QStringLiteral("Starte Konvertierung"));

    {
        const converter::RunGuard going; // a run of this process, the window's say
        const QDBusError busy = failureOf(call(QStringLiteral("Start"), startArguments(target.path(), QStringLiteral("*"))));
        EXPECT_EQ(busy.name(), QLatin1String(ConverterRegistration::BusyError));
    }
    EXPECT_FALSE(failureOf(call(QStringLiteral("Start"), startArguments(target.path(), QStringLiteral("X")))).isValid());
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("X.tlz"))));
    EXPECT_TRUE(dialogs.calls.empty());
}

// While a run goes, the service answers: a second Start at once with Busy,
// introspection as always; the first Start is answered when its run ends.
TEST_F(AutomationTest, DuringARunTheServiceAnswersAndRefusesASecondStart)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir source;
    for (int i = 0; i < 40; ++i) {
        QFile file(source.filePath(QStringLiteral("Gross%1.bas").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(benchsupport::GenerateExport(150));
    }
    QProcess program;
    ASSERT_TRUE(serveFromTheProgram(program, client));

    QStringList answered; // in the order the answers arrive
    const auto watch = [&](const QDBusPendingCall& pending, const QString& name) {
        auto* watcher = new QDBusPendingCallWatcher(pending, &program);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&answered, name] { answered << name; });
        return watcher;
    };
    QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
    arguments[0] = source.path();
    const QDBusPendingCall first = client.asyncCall(call(QStringLiteral("Start"), arguments), 600000);
    watch(first, QStringLiteral("first"));
    // The run has begun once its log names a report.
    ASSERT_TRUE(waitFor(
        [&] { return logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))).join('\n').contains("Konvertiere '"); },
        120000));
    const QDBusPendingCall looked = client.asyncCall(
        QDBusMessage::createMethodCall(QLatin1String(ConverterRegistration::ServiceName),
                                       QLatin1String(ConverterRegistration::ObjectPath),
                                       QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
        600000);
    watch(looked, QStringLiteral("introspect"));
    QTemporaryDir other;
    const QDBusPendingCall second =
        client.asyncCall(call(QStringLiteral("Start"), startArguments(other.path(), QStringLiteral("*"))), 600000);
    watch(second, QStringLiteral("second"));
    ASSERT_TRUE(waitFor([&] { return answered.size() == 3; }, 600000));

    EXPECT_EQ(answered, (QStringList{"introspect", "second", "first"}));
    EXPECT_EQ(second.error().name(), QLatin1String(ConverterRegistration::BusyError));
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("TLCnv.LOG"))));
    EXPECT_FALSE(looked.isError());
    EXPECT_TRUE(QDBusPendingReply<QString>(looked).value().contains(QLatin1String(ConverterRegistration::InterfaceName)));
    EXPECT_FALSE(first.isError()) << first.error().message().toStdString();
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Gross39.tlz"))));

    const QString name = client.name();
    client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
    EXPECT_TRUE(program.waitForFinished(20000));
}

// The program ends when its bus goes away, after a failed run as after a
// good one: nobody is left to call it.
TEST_F(AutomationTest, TheProgramEndsWhenItsBusGoes)
{
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted())
        GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(waitFor([&] { return bus.canReadLine(); }, 10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QDBusConnection own = QDBusConnection::connectToBus(address, QStringLiteral("own-bus-client"));
    ASSERT_TRUE(own.isConnected());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    program.setProcessEnvironment(environment);
    ASSERT_TRUE(serveFromTheProgram(program, own));
    QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
    arguments[0] = QStringLiteral(CONVERTER_FIXTURES "/single/NoExport.dat");
    QDBusPendingCall pending = own.asyncCall(call(QStringLiteral("Start"), arguments), 60000);
    ASSERT_TRUE(waitFor([&] { return pending.isFinished(); }, 60000));
    EXPECT_TRUE(pending.isError());

    bus.kill();
    bus.waitForFinished();
    EXPECT_TRUE(program.waitForFinished(15000));
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("own-bus-client"));
}

TEST(RegistrationTest, RegisterAndUnregisterTheConverter)
{
    using namespace UtilityGlobal;
    const QString program = QStringLiteral("/opt/tabulon/bin/TLCnv51");
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, Globals::GetRegistryKey());
    ASSERT_TRUE(ConverterRegistration::RegisterServer(program));

    QFile service(ConverterRegistration::ServiceFilePath());
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(service.readAll()),
              QStringLiteral("[D-BUS Service]\nName=TLConvert.Application\nExec=\"/opt/tabulon/bin/TLCnv51\" "
                             "--automation\n"));
    for (const char* version : {"8", "9", "10", "11", "12", "13", "14"}) {
        const QString key = QStringLiteral("Access.Application.") + QLatin1String(version);
        EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\shell\\open\\command"), QString(),
                                     QString()),
                  QStringLiteral("\"/opt/tabulon/bin/tlaccess\" \"%1\""));
        EXPECT_FALSE(ReadRegistryString(HKEY_CLASSES_ROOT, key, QString(), QString()).isEmpty());
    }
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, QStringLiteral("TLConvert.Application\\CLSID"), QString(), QString()),
              QStringLiteral("{52503944-E0B0-439C-BD3D-8DC773B55055}"));
    EXPECT_EQ(converter::PartnerUser(), QStringLiteral("VKEngineAdmin"));

    // A login the administrator changed stays.
    WriteRegistryValue(HKEY_LOCAL_MACHINE, Globals::GetRegistryKey(), QStringLiteral("PartnerUser"),
                       QStringLiteral("Other"));
    ASSERT_TRUE(ConverterRegistration::RegisterServer(program));
    EXPECT_EQ(converter::PartnerUser(), QStringLiteral("Other"));

    EXPECT_TRUE(ConverterRegistration::UnregisterServer());
    EXPECT_FALSE(QFile::exists(ConverterRegistration::ServiceFilePath()));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Access.Application.8")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("TLConvert.Application")));
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, Globals::GetRegistryKey());
}

} // namespace
