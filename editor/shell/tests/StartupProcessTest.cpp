// The single-instance hand-over and the automation class between real
// editor processes. Each test gives its processes a private registry,
// runtime and state folder.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

#include <unistd.h>
#include <vector>

namespace {

class StartupProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* sub : {"registry", "runtime", "state", "config", "data", "reports", "tmp"})
            QDir().mkpath(m_dir.filePath(QLatin1String(sub)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    QString report(const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("reports/") + name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<report/>");
        return path;
    }

    QProcess* startEditor(const QStringList& arguments, const QString& workingFolder = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TABULON_REGISTRY_DIR"), m_dir.filePath(QStringLiteral("registry")));
        if (m_withoutRuntimeFolder) {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        } else {
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        }
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingFolder.isEmpty())
            process->setWorkingDirectory(workingFolder);
        if (m_stackLimit.rlim_cur != 0) {
            const rlimit limit = m_stackLimit;
            process->setChildProcessModifier([limit] { setrlimit(RLIMIT_STACK, &limit); });
        }
        process->start(QStringLiteral(TLEDT56_PATH), arguments);
        EXPECT_TRUE(process->waitForStarted(3000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    QString log() const
    {
        QDirIterator it(m_dir.filePath(QStringLiteral("state")), {QStringLiteral("TLEdt*.LOG")}, QDir::Files,
                        QDirIterator::Subdirectories);
        if (!it.hasNext())
            return {};
        QFile file(it.next());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The editor is another process, which a loaded machine starts slowly:
    // the waits are generous and end as soon as the line is there.
    bool waitForLog(const QString& text, int ms = 30000) const
    {
        QDeadlineTimer deadline(ms);
        while (!log().contains(text)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QStringList sockets() const
    {
        return QDir(m_dir.filePath(QStringLiteral("runtime"))).entryList({QStringLiteral("*.sock")}, QDir::System);
    }

    // Waits until the process has used no processor time for a second (its
    // start is done and it waits for events); false when it ended first.
    static bool waitUntilIdle(const QProcess& process, int ms)
    {
        const auto cpuTicks = [&process]() -> qint64 {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
            if (!stat.open(QIODevice::ReadOnly))
                return -1;
            // utime and stime follow the name in parentheses, 12 and 13 fields on.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
        };
        QDeadlineTimer deadline(ms);
        qint64 last = -2;
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            const qint64 now = cpuTicks();
            if (now >= 0 && now == last)
                return true;
            last = now;
            QThread::msleep(1000);
        }
        return false;
    }

    static QString opened(const QString& path) { return QStringLiteral("Open report '") + path + QLatin1Char('\''); }

    // An editor started for automation clients that holds the service
    // name; nullptr when none got it. Other tests on the same bus may hold
    // the name for a moment.
    QProcess* startAutomationServer(QDBusConnection& bus)
    {
        const QString service = QStringLiteral("TLEditor.Application");
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QProcess* server = startEditor({QStringLiteral("--automation")});
            QDeadlineTimer registered(10000);
            while (!registered.hasExpired() && server->state() == QProcess::Running
                   && bus.interface()->servicePid(service).value() != uint(server->processId()))
                QThread::msleep(20);
            if (bus.interface()->servicePid(service).value() == uint(server->processId()))
                return server;
            server->kill();
            server->waitForFinished(2000);
            QThread::msleep(200);
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // The editors started find no runtime folder, only a temporary folder.
    bool m_withoutRuntimeFolder = false;
    // The stack limit the editors start with; none given when 0.
    rlimit m_stackLimit{0, 0};
};

constexpr rlim_t UsualStack = rlim_t(8) * 1024 * 1024;

// A report whose band holds as many design controls as a report can on one
// spot (a block pasted over and over) once ran the editor out of stack at
// its first paint. Under the usual stack, which the editor cannot raise,
// the window paints and still takes a hand-over.
TEST_F(StartupProcessTest, AReportOfTheMostControlsOnOneSpotPaintsUnderTheUsualStackAndTakesAHandOver)
{
    m_stackLimit = rlimit{UsualStack, UsualStack};
    const QString stacked = m_dir.filePath(QStringLiteral("reports/stacked.tlp"));
    {
        QFile file(stacked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "<report name=\"Stapel\" reportwidth=\"9638\">"
                          "<section sectiontype=\"0\" name=\"Berichtskopf\" height=\"850\"/>";
        for (int i = 0; i < 32766; ++i)
            text += "<control name=\"L" + QByteArray::number(i)
                    + "\" sectiontype=\"0\" controltype=\"100\" left=\"100\" top=\"100\" width=\"1500\" "
                      "height=\"300\" caption=\"Label\"/>";
        text += "</report>";
        ASSERT_EQ(file.write(text), text.size());
    }
    const QString small = report(QStringLiteral("small.tlp"));
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), stacked});
    ASSERT_TRUE(waitForLog(opened(stacked), 120000)) << log().toStdString();
    // Once the editor is idle, a second copy's hand-over is answered at once
    // (a busy first copy would make it give up and start on its own), and
    // taking it brings the window of stacked controls up and paints it.
    ASSERT_TRUE(waitUntilIdle(*first, 120000)) << "the editor ended or stayed busy";
    QProcess* second = startEditor({small});
    ASSERT_TRUE(second->waitForFinished(120000));
    EXPECT_TRUE(waitForLog(opened(small), 120000)) << log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

// The editor lives with the stack it is given: what it starts (the
// installer, the help viewer, a browser) gets the same.
TEST_F(StartupProcessTest, TheEditorKeepsTheStackLimitItIsGiven)
{
    m_stackLimit = rlimit{UsualStack, RLIM_INFINITY};
    const QString a = report(QStringLiteral("a.tlp"));
    QProcess* editor = startEditor({QStringLiteral("-NOSPLASH"), a});
    ASSERT_TRUE(waitForLog(opened(a))) << log().toStdString();
    rlimit seen{};
    ASSERT_EQ(prlimit(pid_t(editor->processId()), RLIMIT_STACK, nullptr, &seen), 0);
    EXPECT_EQ(seen.rlim_cur, UsualStack);
}

TEST_F(StartupProcessTest, SecondCopyHandsItsFilesToTheFirstAndEnds)
{
    const QString a = report(QStringLiteral("a.tlp"));
    const QString b = report(QStringLiteral("b report.tlp"));
    const QString c = report(QStringLiteral("c.tlp"));
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), a});
    ASSERT_TRUE(waitForLog(opened(a))) << log().toStdString();

    QProcess* second = startEditor({QStringLiteral("-V"), b, c});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLog(QStringLiteral("Hand-over received: >") + b + QLatin1Char('|') + c)) << log().toStdString();
    EXPECT_TRUE(waitForLog(opened(b) + QStringLiteral(" with preview")));
    EXPECT_TRUE(waitForLog(opened(c) + QStringLiteral(" with preview")));

    // A file that does not exist is not opened.
    const QString missing = m_dir.filePath(QStringLiteral("reports/missing.tlp"));
    QProcess* third = startEditor({missing});
    ASSERT_TRUE(third->waitForFinished(30000));
    EXPECT_TRUE(waitForLog(QStringLiteral("Handed-over file not found: ") + missing));
    EXPECT_FALSE(log().contains(opened(missing)));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// "|", '"' and "%" are file name characters like any other: each argument
// opens the file it names, in the first copy and through the hand-over,
// never a file the user did not name.
TEST_F(StartupProcessTest, NamesWithBarsQuotesAndPercentsOpenTheFileNamed)
{
    const QString bar = report(QStringLiteral("x|y.tlp"));
    const QString quote = report(QStringLiteral("q\"uote.tlp"));
    QStringList decoys = {report(QStringLiteral("y.tlp")), report(QStringLiteral("quote.tlp"))};
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), bar, quote});
    ASSERT_TRUE(waitForLog(opened(quote))) << log().toStdString();
    EXPECT_TRUE(log().contains(opened(bar))) << log().toStdString();

    report(QStringLiteral("p|q.tlp"));
    const QString percent = report(QStringLiteral("a%7Cb.tlp"));
    decoys << report(QStringLiteral("q.tlp")) << report(QStringLiteral("a|b.tlp"));
    QProcess* second = startEditor({QStringLiteral("-V"), QStringLiteral("p|q.tlp"), percent},
                                   m_dir.filePath(QStringLiteral("reports")));
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    const QString folder = QFileInfo(m_dir.filePath(QStringLiteral("reports"))).canonicalFilePath();
    EXPECT_TRUE(waitForLog(opened(folder + QStringLiteral("/p|q.tlp")) + QStringLiteral(" with preview"))) << log().toStdString();
    EXPECT_TRUE(waitForLog(opened(percent) + QStringLiteral(" with preview"))) << log().toStdString();
    for (const QString& decoy : std::as_const(decoys))
        EXPECT_FALSE(log().contains(opened(decoy))) << decoy.toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("not found"))) << log().toStdString();

    // A folder is named for what it is, not as a missing file.
    const QString folderName = m_dir.filePath(QStringLiteral("reports/folder.tlp"));
    ASSERT_TRUE(QDir().mkpath(folderName));
    QProcess* third = startEditor({folderName});
    ASSERT_TRUE(third->waitForFinished(30000));
    EXPECT_TRUE(waitForLog(QStringLiteral("Handed-over name is not a report file: ") + folderName)) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("not found"))) << log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(StartupProcessTest, SecondCopyInAnotherFolderHandsOverWhatItsNamesMean)
{
    const QString a = report(QStringLiteral("a.tlp"));
    report(QStringLiteral("b.tlp"));
    const QString folder = m_dir.filePath(QStringLiteral("reports"));
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), a}, m_dir.path());
    ASSERT_TRUE(waitForLog(opened(a))) << log().toStdString();

    // Only V, no file: the first copy is brought to the front, nothing is handed over.
    QProcess* previewOnly = startEditor({QStringLiteral("-V")}, folder);
    ASSERT_TRUE(previewOnly->waitForFinished(30000));
    EXPECT_EQ(previewOnly->exitCode(), 0);

    QProcess* relative = startEditor({QStringLiteral("b.tlp")}, folder);
    ASSERT_TRUE(relative->waitForFinished(30000));
    EXPECT_EQ(relative->exitCode(), 0);
    // The second copy's folder as it sees it (no symbolic links).
    const QString seen = QDir(QFileInfo(folder).canonicalFilePath()).filePath(QStringLiteral("b.tlp"));
    EXPECT_TRUE(waitForLog(opened(seen))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Handed-over file not found")));
    // Hand-overs arrive in order: the one before has been taken by now.
    EXPECT_EQ(log().count(QStringLiteral("Hand-over received:")), 1) << log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(StartupProcessTest, WithoutFirstCopyTheFilesOpenHere)
{
    const QString b = report(QStringLiteral("b.tlp"));
    QProcess* alone = startEditor({QStringLiteral("-NOSPLASH"), b});
    EXPECT_TRUE(waitForLog(opened(b))) << log().toStdString();
    EXPECT_EQ(alone->state(), QProcess::Running);
}

TEST_F(StartupProcessTest, StaleSocketOfACrashedCopyIsRecovered)
{
    const QString a = report(QStringLiteral("a.tlp"));
    QProcess* crashed = startEditor({QStringLiteral("-NOSPLASH"), a});
    ASSERT_TRUE(waitForLog(opened(a)));
    crashed->kill();
    crashed->waitForFinished(3000);
    ASSERT_EQ(sockets().size(), 1) << "the crashed copy leaves its socket behind";

    const QString c = report(QStringLiteral("c.tlp"));
    QProcess* next = startEditor({QStringLiteral("-NOSPLASH"), c});
    ASSERT_TRUE(waitForLog(opened(c))) << log().toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);

    // The new copy is now the one that takes hand-overs.
    const QString d = report(QStringLiteral("d.tlp"));
    QProcess* handing = startEditor({d});
    ASSERT_TRUE(handing->waitForFinished(30000));
    EXPECT_EQ(handing->exitCode(), 0);
    EXPECT_TRUE(waitForLog(QStringLiteral("Hand-over received: ") + d));
}

TEST_F(StartupProcessTest, WithoutRuntimeFolderTheHandOverGoesThroughAPrivateTemporaryFolder)
{
    m_withoutRuntimeFolder = true;
    const QString a = report(QStringLiteral("a.tlp"));
    const QString b = report(QStringLiteral("b.tlp"));
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), a});
    ASSERT_TRUE(waitForLog(opened(a))) << log().toStdString();

    QProcess* second = startEditor({b});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLog(QStringLiteral("Hand-over received: ") + b)) << log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    // The socket lies in a folder of the user's own that nobody else may enter.
    const QString folder = m_dir.filePath(QStringLiteral("tmp/tledt56-")) + QString::number(getuid());
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir() && !info.isSymLink());
    EXPECT_EQ(int(info.permissions() & 0x0077), 0);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.sock")}, QDir::System).size(), 1);
    EXPECT_TRUE(QDir(m_dir.filePath(QStringLiteral("tmp"))).entryList({QStringLiteral("*.sock")}, QDir::System).isEmpty());
}

TEST_F(StartupProcessTest, AHandOverOf250LongNamesArrivesWhole)
{
    const QString a = report(QStringLiteral("a.tlp"));
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), a});
    ASSERT_TRUE(waitForLog(opened(a))) << log().toStdString();

    // 250 names of files that are not there, 45,000 characters in all.
    QStringList names;
    for (int i = 0; i < 250; ++i) {
        QString name = m_dir.filePath(QStringLiteral("reports/%1-").arg(i, 3, 10, QLatin1Char('0')));
        name += QString(180 - name.size() - 4, QLatin1Char('x')) + QStringLiteral(".tlp");
        names << name;
    }
    QProcess* second = startEditor(names);
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);

    const QString line = QStringLiteral("Handed-over files not found (250): ") + names.join(QLatin1Char('|')) + QStringLiteral("\r\n");
    ASSERT_TRUE(waitForLog(line)) << log().right(3000).toStdString();
    EXPECT_EQ(log().count(QStringLiteral("Handed-over file")), 1);
    EXPECT_GE(log().count(QStringLiteral("Hand-over received: ")), 2) << "the hand-over box takes it in parts";
    EXPECT_EQ(first->state(), QProcess::Running);
}

QDBusMessage automationCall(const QString& member, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("TLEditor.Application"),
                                                          QStringLiteral("/Application"),
                                                          QStringLiteral("TLEditor.Application"), member);
    message.setArguments(args);
    return message;
}

TEST_F(StartupProcessTest, AutomationClientWaitsForAModalStartUntilQuit)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    const QString service = QStringLiteral("TLEditor.Application");
    ASSERT_TRUE(startAutomationServer(bus)) << "the automation server did not register";
    // Started for a client, the entry routine opened nothing.
    EXPECT_FALSE(log().contains(QStringLiteral("Open report")));

    const QString a = report(QStringLiteral("a.tlp"));
    QDBusPendingCall start = bus.asyncCall(automationCall(QStringLiteral("Start"), {1, a, true, false, false}), 20000);
    ASSERT_TRUE(waitForLog(opened(a))) << log().toStdString();
    QThread::msleep(200);
    EXPECT_FALSE(start.isFinished()); // still waiting for the editor

    QDBusMessage quit = bus.call(automationCall(QStringLiteral("Quit"), {}), QDBus::Block, 5000);
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << quit.errorMessage().toStdString();
    start.waitForFinished();
    ASSERT_FALSE(start.isError()) << start.error().message().toStdString();
    EXPECT_EQ(start.reply().arguments().value(0).toString(), a);

    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/Application"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({service, QStringLiteral("Result")});
    const QDBusMessage result = bus.call(get, QDBus::Block, 5000);
    ASSERT_EQ(result.type(), QDBusMessage::ReplyMessage) << result.errorMessage().toStdString();
    // Quit alone does not close the editor: no outcome yet.
    EXPECT_EQ(qvariant_cast<QDBusVariant>(result.arguments().value(0)).variant().toInt(), 0);
}

TEST_F(StartupProcessTest, AutomationStartAfterQuitAnswersAtOnceAndOpensTheReport)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    QProcess* server = startAutomationServer(bus);
    ASSERT_TRUE(server) << "the automation server did not register";

    // Start, Quit and Start again, with the splash and without; every call
    // is answered without anyone closing a box.
    const struct {
        const char* report;
        bool noSplash;
    } starts[] = {{"a.tlp", false}, {"b.tlp", false}, {"c.tlp", true}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.report);
        const QString path = report(QLatin1String(start.report));
        const QDBusMessage started = bus.call(automationCall(QStringLiteral("Start"), {0, path, start.noSplash, false, false}),
                                              QDBus::Block, 10000);
        ASSERT_EQ(started.type(), QDBusMessage::ReplyMessage) << started.errorMessage().toStdString();
        EXPECT_EQ(started.arguments().value(0).toString(), path);
        EXPECT_TRUE(waitForLog(opened(path))) << log().toStdString();
        const QDBusMessage quit = bus.call(automationCall(QStringLiteral("Quit"), {}), QDBus::Block, 5000);
        ASSERT_EQ(quit.type(), QDBusMessage::ReplyMessage) << quit.errorMessage().toStdString();
    }
    EXPECT_EQ(server->state(), QProcess::Running);
    EXPECT_FALSE(log().contains(QStringLiteral("Editor.Start (Err"))) << log().toStdString();
}

TEST_F(StartupProcessTest, ReportsHandedOverWithTheSwitchVOpenInTheFirstCopy)
{
    const QString folder = m_dir.filePath(QStringLiteral("reports"));
    for (const char* name : {"sample.sqlite", "sample_customers.tlp"})
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), QDir(folder).filePath(QLatin1String(name)));
    QStringList reports;
    for (const char* name : {"first.tlp", "a.tlp", "b report.tlp"}) {
        reports << QDir(folder).filePath(QLatin1String(name));
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.tlp"), reports.last());
    }
    QProcess* first = startEditor({QStringLiteral("-NOSPLASH"), reports.at(0)});
    ASSERT_TRUE(waitForLog(opened(reports.at(0)))) << log().toStdString();

    QProcess* second = startEditor({QStringLiteral("-V"), reports.at(1), reports.at(2)});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitForLog(opened(reports.at(1)) + QStringLiteral(" with preview"))) << log().toStdString();
    EXPECT_TRUE(waitForLog(opened(reports.at(2)) + QStringLiteral(" with preview"))) << log().toStdString();
    // Both opened: the first copy keeps them among its recent files.
    const auto remembered = [&] {
        QString hives;
        QDirIterator it(m_dir.filePath(QStringLiteral("registry")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                hives += QString::fromUtf8(file.readAll());
        }
        return hives.contains(reports.at(1)) && hives.contains(reports.at(2));
    };
    QDeadlineTimer deadline(30000);
    while (!remembered() && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(remembered());
    EXPECT_FALSE(log().contains(QStringLiteral("Cannot open report"))) << log().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

} // namespace
