// The class Application on a private session bus, the converter program
// serving it, and the registration.

#include "converter/tests/RunTestSupport.h"
#include "common/testsupport/TestSupport.h"
#include "converter/tests/ServiceTestSupport.h"

#include "converter/bench/ExportGenerator.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "converter/ConverterAutomation.h"
#include "converter/ConverterRegistration.h"
#include "converter/Run.h"
#include "converter/frmMain.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/registry/Registry.h"
#include "editor/foundation/EditorOptions.h"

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
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace runtest;
using namespace servicetest;

// A source of large reports "Gross0" ... whose run takes a while.
bool writeLargeSource(const QTemporaryDir& source, int reports)
{
    for (int i = 0; i < reports; ++i) {
        QFile file(source.filePath(QStringLiteral("Gross%1.bas").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(benchsupport::GenerateExport(150)) < 0)
            return false;
    }
    return true;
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
        const QDBusError answer = answerOf(client, message);
        EXPECT_NE(answer.type(), QDBusError::Timeout);
        return answer;
    }
    // Serves from the program and starts a run over a source of large
    // reports; returns once the run's log names its first report.
    std::optional<QDBusPendingCall> startALongRun(QProcess& program, const QTemporaryDir& source, int reports)
    {
        if (!writeLargeSource(source, reports) || !serveFromTheProgram(program, client))
            return std::nullopt;
        QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
        arguments[0] = source.path();
        const QDBusPendingCall run = client.asyncCall(call(QStringLiteral("Start"), arguments), 600000);
        if (!waitFor([&] { return logMessages(logPath()).join('\n').contains("Konvertiere '"); }, 120000))
            return std::nullopt;
        return run;
    }
    QString logPath() const { return target.filePath(QStringLiteral("TLCnv.LOG")); }
    // The client leaves the bus: a program that served only it ends (the
    // limit only keeps a hang from stalling the tests).
    bool leave(QProcess& program, int limitMs = 20000)
    {
        const QString name = client.name();
        client = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
        return program.waitForFinished(limitMs);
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
    EXPECT_TRUE(leave(program));
    EXPECT_EQ(program.exitCode(), 0);
}

// The program's own words in the log and in the answer are those of the
// language the user chose; none of the other language's stays behind.
TEST_F(AutomationTest, TheLogAndTheAnswerSpeakTheChosenLanguage)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    struct Case {
        int language;
        const char* filter;
        const char* answerStart; // the answer begins so
        std::vector<const char*> answerHolds;
        std::vector<const char*> logHolds; // whole lines or their beginnings
        std::vector<const char*> foreign; // words of the other language
    };
    const std::vector<const char*> german{"Starte", "Konvertierung", "Konvertiere", "Bericht", "Berichte", "Fehler",
                                          "nicht", "wird", "unvollständig", "abgeschlossen", "Dateiname", "Quelle"};
    const std::vector<const char*> english{"Starting", "Conversion", "Converting", "report", "reports", "Error",
                                           "not", "is", "incompletely", "finished", "name", "source"};
    const Case cases[] = {
        // "A:B" takes the file name of "A/B": one of them is not converted.
        {1, "A*", "Fehler ", {"Nicht oder unvollständig konvertiert: ", "ist schon für den Bericht"},
         {"Starte Konvertierung", "Berichte in der Quelle '", "Konvertiere '", "Der Bericht '", "Fehler ",
          "Konvertierung abgeschlossen."}, english},
        {2, "A*", "Error ", {"Not converted or converted incompletely: ", "has already been written for the report"},
         {"Starting conversion", "Reports in the source '", "Converting '", "The report '", "Error ",
          "Conversion finished."}, german},
        {1, "Nichts*", "Fehler ", {"Kein Bericht der Quelle entspricht dem Filter 'Nichts*'"},
         {"Starte Konvertierung", "Fehler ", "Konvertierung abgeschlossen."}, english},
        {2, "Nichts*", "Error ", {"No report of the source matches the filter 'Nichts*'"},
         {"Starting conversion", "Error ", "Conversion finished."}, german},
    };
    const auto words = [](const QString& text, const std::vector<const char*>& foreign) {
        QStringList found;
        static const QRegularExpression word(QStringLiteral("\\p{L}+"));
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            for (const char* f : foreign)
                if (w == QString::fromUtf8(f))
                    found << w;
        }
        return found;
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.language) + " " + c.filter;
        chooseLanguage(c.language);
        QTemporaryDir out;
        QProcess program;
        ASSERT_TRUE(serveFromTheProgram(program, client)) << label;
        const QDBusError failed =
            failureOf(call(QStringLiteral("Start"), startArguments(out.path(), QString::fromUtf8(c.filter))));
        EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError)) << label;
        const QString answer = failed.message();
        EXPECT_TRUE(answer.startsWith(QString::fromUtf8(c.answerStart))) << label << ": " << answer.toStdString();
        for (const char* part : c.answerHolds)
            EXPECT_TRUE(answer.contains(QString::fromUtf8(part))) << label << ": " << answer.toStdString();
        // Names of reports and paths are the user's, not the program's words.
        QString ownWords = answer;
        ownWords.remove(sourceDatabase()).remove(out.path());
        EXPECT_TRUE(words(ownWords, c.foreign).isEmpty()) << label << ": " << answer.toStdString();

        const QStringList lines = logMessages(QDir(out.path()).filePath(QStringLiteral("TLCnv.LOG")));
        ASSERT_FALSE(lines.isEmpty()) << label;
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.logHolds.front())) << label;
        EXPECT_EQ(lines.last(), QString::fromUtf8(c.logHolds.back())) << label;
        for (const char* start : c.logHolds)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QString& l) { return l.startsWith(QString::fromUtf8(start)); }))
                << label << ": no line begins with " << start << "\n" << lines.join('\n').toStdString();
        for (QString line : lines) {
            line.remove(sourceDatabase()).remove(out.path());
            EXPECT_TRUE(words(line, c.foreign).isEmpty()) << label << ": " << line.toStdString();
        }

        EXPECT_TRUE(leave(program)) << label;
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"));
    }
    chooseLanguage(1);
}

// The service speaks the language the user chose in the editor (stored
// where the editor's switch stores it, under its product key), both ways,
// also where an older installation left another choice at the product's
// key. The switch itself in the running editor is the editor's test.
TEST_F(AutomationTest, TheServiceSpeaksTheLanguageChosenInTheEditor)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    for (const int language : {2, 1, 2, 1}) {
        SCOPED_TRACE(language);
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, UtilityGlobal::ProductKey(),
                                          QStringLiteral("Language"), qint16(3 - language));
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(false),
                                          QStringLiteral("Language"), qint16(language));
        const bool english = language == 2;
        QTemporaryDir out;
        QProcess program;
        ASSERT_TRUE(serveFromTheProgram(program, client));
        const QDBusError failed =
            failureOf(call(QStringLiteral("Start"), startArguments(out.path(), QStringLiteral("Nichts*"))));
        EXPECT_TRUE(failed.message().startsWith(english ? QStringLiteral("Error ") : QStringLiteral("Fehler ")))
            << failed.message().toStdString();
        EXPECT_TRUE(failed.message().contains(english ? QStringLiteral("No report of the source matches the filter")
                                                      : QStringLiteral("Kein Bericht der Quelle entspricht dem Filter")))
            << failed.message().toStdString();
        const QStringList lines = logMessages(QDir(out.path()).filePath(QStringLiteral("TLCnv.LOG")));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), english ? QStringLiteral("Starting conversion") : QStringLiteral("Starte Konvertierung"));
        EXPECT_EQ(lines.last(), english ? QStringLiteral("Conversion finished.") : QStringLiteral("Konvertierung abgeschlossen."));
        EXPECT_TRUE(leave(program));
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"));
    }
    registry::deleteValue(registry::Hive::CurrentUser, UtilityGlobal::ProductKey(), QStringLiteral("Language"));
    chooseLanguage(1);
}

// A report of as many labels as given, in one detail band that holds them
// all; each names its place in the export ("L0", "L1", ...).
QByteArray manyLabels(int controls)
{
    QByteArray text = "Version =20\r\nBegin Report\r\n    Width =9637\r\n    Begin\r\n"
                      "        Begin Section\r\n            Height =2400\r\n            Name =\"Detail\"\r\n"
                      "            Begin\r\n";
    text.reserve(controls * 200);
    for (int i = 0; i < controls; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "                Begin Label\r\n                    Left =" + QByteArray::number((i % 10) * 900)
            + "\r\n                    Top =" + QByteArray::number((i / 10 % 8) * 240)
            + "\r\n                    Width =850\r\n                    Height =240\r\n                    Name =\"L" + n
            + "\"\r\n                    Caption =\"" + n + "\"\r\n                End\r\n";
    }
    return text + "            End\r\n        End\r\n    End\r\nEnd\r\n";
}

// The order numbers of a report's controls go past what a 16-bit integer
// holds: such a report converts whole, its controls in the export's order,
// at the editor's limit, right past an integer's and far past it.
TEST_F(AutomationTest, AReportOfMoreControlsThanAnIntegerHoldsConvertsWhole)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    // The first count past an Integer, through the whole run; the order's
    // neighbours of the bound are the sort's own test (DaoTest). Each
    // report of this size takes seconds, so one is converted.
    const int counts[] = {32768};
    QTemporaryDir source;
    for (const int count : counts) {
        QFile file(source.filePath(QStringLiteral("Viele%1.bas").arg(count)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(manyLabels(count)), 0);
    }
    QProcess program;
    ASSERT_TRUE(serveFromTheProgram(program, client));
    QVariantList arguments = startArguments(target.path(), QStringLiteral("Viele*"));
    arguments[0] = source.path();
    const QDBusError failed = answerOf(client, call(QStringLiteral("Start"), arguments), 600000);
    EXPECT_FALSE(failed.isValid()) << failed.message().toStdString();
    const QStringList lines = logMessages(logPath());
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("mismatch"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(leave(program));

    engine::ReportEngine* reports = engine::ReportEngine::instance();
    for (const int count : counts) {
        SCOPED_TRACE(count);
        engine::Report* report = reports->OpenReport(target.filePath(QStringLiteral("Viele%1.tlz").arg(count)));
        ASSERT_NE(report, nullptr);
        const engine::ReportControls& controls = *report->Controls();
        EXPECT_EQ(controls.Count(), count);
        int outOfOrder = 0;
        for (int i = 0; i < controls.Count(); ++i)
            outOfOrder += controls.Item(i)->name() != QStringLiteral("L%1").arg(i);
        EXPECT_EQ(outOfOrder, 0);
        reports->CloseReport(report);
    }
}

// Whether the process catches SIGTERM (its handler is installed).
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Ended by SIGTERM, as the session ends it at logout, the converter's
// window keeps what it holds, as when the user closes it, and the program
// ends normally; with its window open by automation as well.
TEST_F(AutomationTest, TheSettingsAreKeptWhenTheSessionEndsTheProgram)
{
    const QString key = converter::GetRegistryKey();
    for (const bool automation : {false, true}) {
        SCOPED_TRACE(automation ? "shown by automation" : "started by the user");
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, key);
        registry::reset();
        QProcess program;
        if (automation) {
            ASSERT_TRUE(serveFromTheProgram(program, client));
            ask(call(QStringLiteral("Show"), {}));
        } else {
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            program.start(QStringLiteral(TLCNV51_PATH), {});
            ASSERT_TRUE(program.waitForStarted());
        }
        ASSERT_TRUE(waitFor([&] { return catchesTermination(program.processId()); }));
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        registry::reset();
        for (const char* name : {"Database", "User", "DestinationFolder", "AccessVersion", "ConvAllReports"})
            EXPECT_TRUE(UtilityGlobal::ReadRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QLatin1String(name), QVariant())
                            .isValid())
                << name;
        if (automation)
            client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"));
    }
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
    ASSERT_TRUE(writeLargeSource(source, 40));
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

    EXPECT_TRUE(leave(program));
}

// A run of one large report is not deaf while it converts the report: a
// second Start is refused as busy before the run ends (it waited for the
// whole report before).
TEST_F(AutomationTest, DuringOneLargeReportTheServiceRefusesASecondStart)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir source;
    QFile file(source.filePath(QStringLiteral("Gross.bas")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(benchsupport::GenerateExport(3000)) > 0);
    file.close();
    QProcess program;
    ASSERT_TRUE(serveFromTheProgram(program, client));
    QStringList answered;
    QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
    arguments[0] = source.path();
    const QDBusPendingCall first = client.asyncCall(call(QStringLiteral("Start"), arguments), 600000);
    auto* firstWatch = new QDBusPendingCallWatcher(first, &program);
    QObject::connect(firstWatch, &QDBusPendingCallWatcher::finished, [&answered] { answered << "first"; });
    ASSERT_TRUE(waitFor([&] { return logMessages(logPath()).join('\n').contains("Konvertiere '"); }, 120000));
    QTemporaryDir other;
    const QDBusPendingCall second =
        client.asyncCall(call(QStringLiteral("Start"), startArguments(other.path(), QStringLiteral("*"))), 600000);
    auto* secondWatch = new QDBusPendingCallWatcher(second, &program);
    QObject::connect(secondWatch, &QDBusPendingCallWatcher::finished, [&answered] { answered << "second"; });
    ASSERT_TRUE(waitFor([&] { return answered.size() == 2; }, 600000));
    EXPECT_EQ(answered, (QStringList{"second", "first"}));
    EXPECT_EQ(second.error().name(), QLatin1String(ConverterRegistration::BusyError));
    EXPECT_FALSE(first.isError()) << first.error().message().toStdString();
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Gross.tlz"))));
    EXPECT_TRUE(leave(program));
}

// A run is not deaf while it reads a large export: a second Start is
// refused as busy while the export is still being read, before the run
// has said anything of it. The export lacks its last "End", so that its
// reading is the run's one long step; it was answered only after the read.
TEST_F(AutomationTest, WhileALargeExportIsReadTheServiceRefusesASecondStart)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir source;
    ASSERT_TRUE(testsupport::writeFile(source.filePath(QStringLiteral("Gross.bas")),
                                       "Version =20\r\nBegin Report\r\n    Caption =\"" + QByteArray(64 << 20, 'x')
                                           + "\"\r\n"));
    QProcess program;
    ASSERT_TRUE(serveFromTheProgram(program, client));
    QStringList answered;
    QString logWhenRefused;
    QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
    arguments[0] = source.path();
    const QDBusPendingCall first = client.asyncCall(call(QStringLiteral("Start"), arguments), 600000);
    auto* firstWatch = new QDBusPendingCallWatcher(first, &program);
    QObject::connect(firstWatch, &QDBusPendingCallWatcher::finished, [&answered] { answered << "first"; });
    // The reports are counted right before the first is read.
    ASSERT_TRUE(waitFor([&] { return logMessages(logPath()).join('\n').contains("Berichte in der Quelle"); }, 120000));
    QTemporaryDir other;
    const QDBusPendingCall second =
        client.asyncCall(call(QStringLiteral("Start"), startArguments(other.path(), QStringLiteral("*"))), 600000);
    auto* secondWatch = new QDBusPendingCallWatcher(second, &program);
    QObject::connect(secondWatch, &QDBusPendingCallWatcher::finished, [&] {
        answered << "second";
        logWhenRefused = logMessages(logPath()).join('\n');
    });
    ASSERT_TRUE(waitFor([&] { return answered.size() == 2; }, 600000));
    EXPECT_EQ(answered, (QStringList{"second", "first"}));
    EXPECT_EQ(second.error().name(), QLatin1String(ConverterRegistration::BusyError));
    EXPECT_FALSE(logWhenRefused.contains(QStringLiteral("Gross"))) << logWhenRefused.toStdString();
    // Once read, the broken export is named.
    EXPECT_TRUE(logMessages(logPath()).join('\n').contains(QStringLiteral("Gross.bas")));
    EXPECT_TRUE(leave(program));
}

// A second Start sent right behind the first, before the first run has
// written a line, is refused as busy while that run goes on; it was held
// back until the run ended and then ran itself.
TEST_F(AutomationTest, ASecondStartRightBehindTheFirstIsRefusedAsBusy)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir source;
    ASSERT_TRUE(writeLargeSource(source, 10));
    // The second call may reach the program while it asks the bus about a
    // caller new to it: each round is a fresh program and a fresh caller.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString name = QStringLiteral("behind-%1").arg(round);
        QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        ASSERT_TRUE(own.isConnected());
        QProcess program;
        ASSERT_TRUE(serveFromTheProgram(program, client));
        QStringList answered;
        QVariantList arguments = startArguments(target.path(), QStringLiteral("*"));
        arguments[0] = source.path();
        QTemporaryDir other;
        const QDBusPendingCall first = own.asyncCall(call(QStringLiteral("Start"), arguments), 600000);
        const QDBusPendingCall second =
            own.asyncCall(call(QStringLiteral("Start"), startArguments(other.path(), QStringLiteral("*"))), 600000);
        for (const auto& [pending, label] : {std::pair{first, "first"}, std::pair{second, "second"}}) {
            auto* watcher = new QDBusPendingCallWatcher(pending, &program);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                             [&answered, label = QString::fromLatin1(label)] { answered << label; });
        }
        ASSERT_TRUE(waitFor([&] { return answered.size() == 2; }, 600000));
        EXPECT_EQ(answered, (QStringList{"second", "first"}));
        EXPECT_EQ(second.error().name(), QLatin1String(ConverterRegistration::BusyError));
        EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("TLCnv.LOG"))));
        EXPECT_FALSE(first.isError()) << first.error().message().toStdString();
        // Its one caller leaves: the program ends.
        own = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
        EXPECT_TRUE(program.waitForFinished(20000));
    }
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
    ASSERT_TRUE(waitFor([&] { return bus.canReadLine(); }, testsupport::PatienceMs));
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

// A target that is no absolute path is refused by name: the service cannot
// know the folder its caller means. Nothing lands in the service's folder.
TEST_F(AutomationTest, ARelativeTargetIsRefusedAndNothingLandsInTheServicesFolder)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    const struct {
        int language;
        const char* says;
    } languages[] = {{1, "ist ein relativer Pfad"}, {2, "is a relative path"}};
    for (const auto& l : languages) {
        chooseLanguage(l.language);
        QTemporaryDir serviceFolder;
        ASSERT_TRUE(QDir(serviceFolder.path()).mkpath(QStringLiteral("out/x")));
        QProcess program;
        program.setWorkingDirectory(serviceFolder.path());
        ASSERT_TRUE(serveFromTheProgram(program, client));

        for (const char* relative : {".", "out/x", "./out/x", "out/../out/x"}) {
            const QString targetText = QString::fromLatin1(relative);
            const QDBusError failed =
                failureOf(call(QStringLiteral("Start"), startArguments(targetText, QStringLiteral("X"))));
            EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError)) << relative;
            EXPECT_TRUE(failed.message().contains(QStringLiteral("'%1' %2").arg(targetText, QLatin1String(l.says))))
                << failed.message().toStdString();
        }
        const QStringList written = QDir(serviceFolder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
        EXPECT_TRUE(QDir(serviceFolder.filePath(QStringLiteral("out/x"))).isEmpty());

        EXPECT_TRUE(leave(program));
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"));
    }
    chooseLanguage(1);
}

// A message that belongs to no run (the service of the run has ended and a
// new one answers) goes to the user's state folder, never into the
// program's folder; a message of 10 MB is cut to one bounded line.
TEST_F(AutomationTest, AMessageOfNoRunGoesToTheUsersStateFolder)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir state;
    const QString programLog = QDir(QFileInfo(QStringLiteral(TLCNV51_PATH)).absolutePath()).filePath("TLCnv.LOG");
    const auto stamp = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() ? info.lastModified().toMSecsSinceEpoch() + info.size() : -1;
    };
    const qint64 programBefore = stamp(programLog);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    program.setProcessEnvironment(environment);
    ASSERT_TRUE(serveFromTheProgram(program, client));

    ask(call(QStringLiteral("AddMsg"), {QStringLiteral("Nach dem Lauf"), false}));
    ask(call(QStringLiteral("AddMsg"), {QString(10 * 1024 * 1024, QLatin1Char('x')), false}));
    const QString log = state.filePath(QStringLiteral("tabulon/TLCnv.LOG"));
    const QStringList lines = logMessages(log);
    ASSERT_EQ(lines.size(), 2) << log.toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("Nach dem Lauf"));
    EXPECT_LT(QFileInfo(log).size(), 100 * 1024);
    EXPECT_EQ(stamp(programLog), programBefore);
    EXPECT_TRUE(leave(program));
}

// During a run another client's AddMsg that would begin a new log is
// refused as Busy; the run's log keeps its first lines, and after the run
// a new log begins behind them.
TEST_F(AutomationTest, ANewLogDuringARunIsRefused)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir source;
    QProcess program;
    const std::optional<QDBusPendingCall> started = startALongRun(program, source, 30);
    ASSERT_TRUE(started);
    const QDBusPendingCall run = *started;
    const QString log = logPath();

    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-client"));
    QDBusPendingCall fresh = other.asyncCall(call(QStringLiteral("AddMsg"), {QStringLiteral("Neues Protokoll"), true}), 60000);
    QDBusPendingCall line = other.asyncCall(call(QStringLiteral("AddMsg"), {QStringLiteral("Eine Zeile"), false}), 60000);
    ASSERT_TRUE(waitFor([&] { return fresh.isFinished() && line.isFinished(); }, 60000));
    EXPECT_EQ(fresh.error().name(), QLatin1String(ConverterRegistration::BusyError));
    EXPECT_FALSE(line.isError()) << line.error().message().toStdString();

    ASSERT_TRUE(waitFor([&] { return run.isFinished(); }, 600000));
    EXPECT_FALSE(run.isError()) << run.error().message().toStdString();
    const QStringList lines = logMessages(log);
    EXPECT_EQ(lines.value(0), QStringLiteral("Starte Konvertierung"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Konvertiere 'Gross0' ...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Eine Zeile")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Neues Protokoll")));
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));

    fresh = other.asyncCall(call(QStringLiteral("AddMsg"), {QStringLiteral("Neues Protokoll"), true}), 60000);
    ASSERT_TRUE(waitFor([&] { return fresh.isFinished(); }, 60000));
    EXPECT_FALSE(fresh.isError()) << fresh.error().message().toStdString();
    // The run's lines stay: the new log follows them.
    EXPECT_EQ(logMessages(log), lines + QStringList{QStringLiteral("Neues Protokoll")});

    other = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("other-client"));
    EXPECT_TRUE(leave(program));
}

// A client that leaves during its run (it gave up waiting) leaves the run
// to end: the service finishes the run, its log, and then itself.
TEST_F(AutomationTest, AClientThatLeavesDuringARunLetsTheRunEndFirst)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QTemporaryDir source;
    QProcess program;
    ASSERT_TRUE(startALongRun(program, source, 20));
    const QString log = logPath();

    EXPECT_TRUE(leave(program, 600000));
    const QStringList lines = logMessages(log);
    EXPECT_EQ(lines.value(0), QStringLiteral("Starte Konvertierung"));
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("Gross19.tlz"))));
}

// The converter gives its bus name up before it stops serving: a call that
// reaches it after the name went (sent before the caller learnt of it) is
// still answered.
TEST_F(AutomationTest, TheNameGoesBeforeTheServiceStopsServing)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QProcess program;
    ASSERT_TRUE(serveFromTheProgram(program, client));
    const QString instance =
        client.interface()->serviceOwner(QLatin1String(ConverterRegistration::ServiceName)).value();
    ASSERT_FALSE(instance.isEmpty());

    QDBusConnection late = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("late-client"));
    auto nameWatch = std::make_unique<QDBusServiceWatcher>(QLatin1String(ConverterRegistration::ServiceName), late,
                                                           QDBusServiceWatcher::WatchForUnregistration);
    std::optional<QDBusPendingCall> afterTheName;
    QObject::connect(nameWatch.get(), &QDBusServiceWatcher::serviceUnregistered, [&] {
        if (afterTheName)
            return;
        QDBusMessage direct = QDBusMessage::createMethodCall(instance, QLatin1String(ConverterRegistration::ObjectPath),
                                                             QLatin1String(ConverterRegistration::InterfaceName),
                                                             QStringLiteral("AddSubReport"));
        direct.setArguments({QStringLiteral("Spaet")});
        afterTheName = late.asyncCall(direct, 20000);
    });
    ask(call(QStringLiteral("AddSubReport"), {QStringLiteral("Frueh")}));
    const QString name = client.name();
    client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);

    ASSERT_TRUE(waitFor([&] { return afterTheName && afterTheName->isFinished(); }, 60000));
    EXPECT_FALSE(afterTheName->isError()) << afterTheName->error().name().toStdString() << " "
                                          << afterTheName->error().message().toStdString();
    // The late client leaves too: nothing may hold its connection.
    nameWatch.reset();
    afterTheName.reset();
    late = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("late-client"));
    EXPECT_TRUE(program.waitForFinished(20000));
}

// A write that fails on a full disk is answered and logged with the
// system's reason in the user's language, never as a document that cannot
// be read. The service runs in a mount namespace of its own with a small
// file system as its target.
TEST_F(AutomationTest, AFullDiskIsAnsweredWithTheSystemsReason)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    const struct {
        int language;
        int freeKb; // left on the target: room for the log and some of the reports
        const char* reason;
        const char* answerStart;
        const char* logStart;
    } cases[] = {{1, 8, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar", "Fehler ", "Starte Konvertierung"},
                 {1, 24, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar", "Fehler ", "Starte Konvertierung"},
                 {2, 16, "No space left on device", "Error ", "Starting conversion"},
                 {2, 40, "No space left on device", "Error ", "Starting conversion"}};
    for (const auto& c : cases) {
        chooseLanguage(c.language);
        const int freeKb = c.freeKb;
        QTemporaryDir mountPoint;
        QProcess program;
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=256k tmpfs \"$0\" && head -c %1 /dev/zero > \"$0/fill\" && exec \"$1\" --automation")
                                   .arg((256 - freeKb) * 1024);
        if (!serveFromTheProgram(program, client,
                                 {QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"),
                                  QStringLiteral("-c"), script, mountPoint.path(), QStringLiteral(TLCNV51_PATH)}))
            GTEST_SKIP() << "no mount namespace for a small file system (unshare -rm)";

        // Every report but "A:B", whose file name another report takes.
        const QDBusError failed =
            failureOf(call(QStringLiteral("Start"), startArguments(mountPoint.path(), QStringLiteral("[!A]*"))));
        const std::string label = std::to_string(c.language) + ", " + std::to_string(freeKb) + " KB free: " + failed.message().toStdString();
        EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError)) << label;
        EXPECT_TRUE(failed.message().contains(QString::fromUtf8(c.reason))) << label;
        EXPECT_TRUE(failed.message().startsWith(QString::fromUtf8(c.answerStart))) << label;
        for (const char* wrongReason : {"XML", "Unknown error", "Unbekannter Fehler", "wurde nicht erzeugt", "was not made"})
            EXPECT_FALSE(failed.message().contains(QLatin1String(wrongReason))) << label;
        // Each report once, also the subreports that are entries of their own.
        for (const char* report : {"Loop1", "Loop2", "X", "Umsatz", "Preise", "NurBreit", "O'Brien"})
            EXPECT_LE(failed.message().count(QStringLiteral("'%1': ").arg(QLatin1String(report))), 1) << label;
        // The service's view of its target.
        const QStringList lines = logMessages(QStringLiteral("/proc/%1/root%2/TLCnv.LOG").arg(program.processId()).arg(mountPoint.path()));
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines.first(), QString::fromUtf8(c.logStart)) << label;
        }
        for (const QString& l : lines)
            EXPECT_FALSE(l.contains(QLatin1String("XML")) || l.contains(QLatin1String("Unknown error"))) << label << " " << l.toStdString();

        EXPECT_TRUE(leave(program));
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"));
    }
    chooseLanguage(1);
}

// A run started by automation never waits for a person: where the work
// database cannot be made from the installation's template (missing, not a
// file, no database), the run ends and answers with the reason, which its
// log holds too, in the language chosen; the program stays to serve.
TEST_F(AutomationTest, AWorkTemplateThatCannotServeIsAnsweredWithItsReason)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    const struct {
        const char* what;
        int language;
        std::function<bool(const QString&)> make; // the template at that path
        const char* reason;
    } cases[] = {
        {"missing", 1, [](const QString&) { return true; }, "TLCONV.MDB"},
        {"missing", 2, [](const QString&) { return true; }, "TLCONV.MDB"},
        {"a folder", 2, [](const QString& path) { return QDir().mkpath(path); }, "TLCONV.MDB"},
        {"no database", 2,
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("not a database") > 0;
         },
         "TLCONV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(c.language));
        chooseLanguage(c.language);
        // An installation of the program whose data folder lacks a sound template.
        QTemporaryDir installation;
        ASSERT_TRUE(QDir().mkpath(installation.filePath(QStringLiteral("bin"))));
        ASSERT_TRUE(QDir().mkpath(installation.filePath(QStringLiteral("share/tabulon"))));
        const QString program = installation.filePath(QStringLiteral("bin/TLCnv51"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TLCNV51_PATH), program));
        ASSERT_TRUE(c.make(installation.filePath(QStringLiteral("share/tabulon/TLCONV.MDB"))));
        QTemporaryDir output;
        QProcess served;
        ASSERT_TRUE(serveFromTheProgram(served, client, {program, QStringLiteral("--automation")}));

        // A box would hold the run: no answer would come.
        const QDBusError failed =
            answerOf(client, call(QStringLiteral("Start"), startArguments(output.path(), QStringLiteral("*"))), 60000);
        const std::string answer = failed.message().toStdString();
        EXPECT_EQ(failed.name(), QLatin1String(ConverterRegistration::RunFailedError)) << answer;
        EXPECT_TRUE(failed.message().contains(QLatin1String(c.reason))) << answer;
        const QStringList lines = logMessages(output.filePath(QStringLiteral("TLCnv.LOG")));
        // The reason once, where the output was expected.
        EXPECT_EQ(lines.filter(QLatin1String(c.reason)).size(), 1) << lines.join('\n').toStdString();
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines.first(), c.language == 1 ? QStringLiteral("Starte Konvertierung")
                                                     : QStringLiteral("Starting conversion"));
        }
        // Nothing written but the log.
        EXPECT_EQ(QDir(output.path()).entryList(QDir::Files), QStringList{QStringLiteral("TLCnv.LOG")});
        EXPECT_EQ(served.state(), QProcess::Running);
        served.kill();
        served.waitForFinished();
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("converter-client"));
    }
    chooseLanguage(1);
}

// A session bus of its own whose services folder starts the converter when
// a call names it, as an installed converter is started.
class ActivatingBus {
public:
    bool start()
    {
        if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("services")))
            return false;
        QFile service(folder.filePath(QStringLiteral("services/TLConvert.Application.service")));
        if (!service.open(QIODevice::WriteOnly))
            return false;
        service.write("[D-BUS Service]\nName=TLConvert.Application\nExec=" TLCNV51_PATH " --automation\n");
        service.close();
        address = QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus"));
        QFile config(folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>%1</listen><servicedir>%2</servicedir>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(address, folder.filePath(QStringLiteral("services")))
                         .toUtf8());
        config.close();
        // The converters it starts find it as their session bus.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        daemon.setProcessEnvironment(environment);
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        return daemon.waitForStarted() && waitFor([&] { return daemon.canReadLine(); }, testsupport::PatienceMs);
    }
    ~ActivatingBus()
    {
        // The converters it started end with their bus.
        daemon.kill();
        daemon.waitForFinished();
    }

    QTemporaryDir folder;
    QProcess daemon;
    QString address;
};

// Calls back to back, each on a fresh connection that leaves after its
// answer: each one reaches a converter that serves it, also while the one
// before ends because its client left.
TEST_F(AutomationTest, BackToBackCallsOnFreshConnectionsReachALiveService)
{
    ActivatingBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon";
    QStringList failures;
    // Pauses in steps of a millisecond around the time a converter took to
    // end once its client had left, and across the time it now waits before
    // it gives its name up and ends.
    std::vector<int> pauses;
    for (int round = 0; round < 3; ++round)
        for (int pause = 195; pause <= 208; ++pause)
            pauses.push_back(pause);
    for (int pause = 300; pause <= 700; pause += 100)
        pauses.push_back(pause);
    for (size_t i = 0; i < pauses.size(); ++i) {
        const QString name = QStringLiteral("fresh-%1").arg(i);
        {
            QDBusConnection fresh = QDBusConnection::connectToBus(bus.address, name);
            ASSERT_TRUE(fresh.isConnected());
            const QDBusPendingCall pending =
                fresh.asyncCall(call(QStringLiteral("AddSubReport"), {QStringLiteral("R%1").arg(i)}), 30000);
            ASSERT_TRUE(waitFor([&] { return pending.isFinished(); }, 60000));
            if (pending.isError())
                failures << QStringLiteral("%1: %2 %3").arg(i).arg(pending.error().name(), pending.error().message());
        }
        QDBusConnection::disconnectFromBus(name);
        QThread::msleep(pauses[i]);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST(RegistrationTest, RegisterAndUnregisterTheConverter)
{
    using namespace UtilityGlobal;
    const QString program = QStringLiteral("/opt/tabulon/bin/TLCnv51");
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, converter::GetRegistryKey());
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
    WriteRegistryValue(HKEY_LOCAL_MACHINE, converter::GetRegistryKey(), QStringLiteral("PartnerUser"),
                       QStringLiteral("Other"));
    ASSERT_TRUE(ConverterRegistration::RegisterServer(program));
    EXPECT_EQ(converter::PartnerUser(), QStringLiteral("Other"));

    EXPECT_TRUE(ConverterRegistration::UnregisterServer());
    EXPECT_FALSE(QFile::exists(ConverterRegistration::ServiceFilePath()));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Access.Application.8")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("TLConvert.Application")));
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, converter::GetRegistryKey());
}

} // namespace
