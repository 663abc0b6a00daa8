/*
 * Tests frmMain, the installer window, against fakes: FakeProcesses decides whether the program to
 * update still runs, a local HTTP server serves the setup, RecordingInstallerServices records what
 * would be opened or shown, and RecordingDialogProvider captures every message box. Start parses a
 * switch command line and either ends at once or waits, blinking a notice, until the named program
 * is gone; then it downloads, shows progress, unpacks a zip, checks a SHA-256 digest when given,
 * and opens the setup, shows its folder, or reports an error in the chosen language. Each path
 * ends with the window unloaded.
 */
#include "common/profiles/Profiles.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/Format.h"
#include "common/zip/tests/ZipWriter.h"
#include "update/check/frmUpd.h"
#include "update/check/tests/LocalHttpServer.h"
#include "update/check/tests/UpdateTestSupport.h"
#include "update/installer/InstallerServices.h"
#include "update/installer/ProcessInfo.h"
#include "update/installer/frmMain.h"
#include "update/installer/tests/FakeProcesses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records paths instead of launching anything, and reports success so the installer carries on as
// after a real launch.
struct RecordingInstallerServices final : InstallerServices {
    QStringList opened;
    QStringList shown;
    bool openFile(const QString& path) override
    {
        opened.append(path);
        return true;
    }
    bool showFolder(const QString& folder) override
    {
        shown.append(folder);
        return true;
    }
};

// Saves a picture of the window when UPDATE_SCREENSHOT_DIR names a folder.
void saveScreenshot(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("UPDATE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name + ".png"));
}

// Members are built in declaration order: the dialog provider is in place before the window can
// show a box, and the fakes exist before the window that holds them. They are destroyed in reverse
// order, so the window goes first.
class frmMainTest : public ::testing::Test {
protected:
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    FakeProcesses processes;
    RecordingInstallerServices services;
    frmMain window{processes, services};
    LocalHttpServer server;
    QTemporaryDir work;

    // Language 1 (German) is the default. Extra switches such as "/sha256" are appended after the
    // version.
    QString commandLine(const QString& url, const QString& extra = QString(), int language = 1)
    {
        return "/app=\"Tabulon\" /desc=\"Der Berichtsdesigner mit neuen Funktionen.\" /url=\"" + url
               + "\" /exe=\"tledt56.exe\" /lang=" + QString::number(language) + " /version=\"5.06.0125\"" + extra;
    }
    bool waitUntilUnloaded()
    {
        return QTest::qWaitFor([this] { return window.unloaded(); }, testsupport::PatienceMs);
    }
    // The text of the latest message box, or an empty string when none was shown.
    QString boxText() const
    {
        const auto boxes = dialogs.callsOf("MessageBox");
        return boxes.empty() ? QString() : boxes.back().args.at(0).toString();
    }
};

// No switches at all: Start refuses, nothing is created, and main returns 0 without showing a
// window.
TEST_F(frmMainTest, AnEmptyCommandLineEndsAtOnce)
{
    EXPECT_FALSE(window.Start(QString()));
    EXPECT_TRUE(window.unloaded());
    EXPECT_EQ(window.updateObject(), nullptr);
}

TEST_F(frmMainTest, WaitsWhileTheProgramRunsAndDownloadsWithinATickAfterItEnded)
{
    server.reply = LocalHttpServer::httpReply("setup");
    // The running name differs in case from "/exe", and still counts as the program.
    processes.names = {"TLEDT56.EXE", "bash.exe"};
    // A 5 ms blink lets the test watch the notice change within its patience.
    window.timBlink.setInterval(5);
    ASSERT_TRUE(window.Start(commandLine(server.baseUrl() + "/setup.exe", "", 2)));
    EXPECT_EQ(window.windowTitle(), "Installing application update ...");
    EXPECT_EQ(window.labRunning->text(), "tledt56.exe is already running. Please close application!");
    EXPECT_FALSE(window.picRunning->isHidden());
    EXPECT_FALSE(window.cmdRetry->isHidden());
    EXPECT_TRUE(window.timBlink.isActive());
    saveScreenshot(window, "installer-waiting-en");

    // The notice blinks while the program runs.
    const bool shownBefore = !window.labRunning->isHidden();
    QTRY_VERIFY_WITH_TIMEOUT(window.labRunning->isHidden() == shownBefore, testsupport::PatienceMs);
    // Retry and Esc start nothing while it runs.
    window.cmdRetry->click();
    QTest::keyClick(&window, Qt::Key_Escape);
    // Neither Retry nor Esc hid the retry button or sent a request while the program was listed.
    EXPECT_FALSE(window.cmdRetry->isHidden());
    EXPECT_TRUE(server.requests.isEmpty());

    // With the program gone, the timer's next check starts the single download, and the window
    // unloads once it ends.
    processes.names = {"bash.exe"};
    ASSERT_TRUE(waitUntilUnloaded());
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(window.picRunning->isHidden());
    EXPECT_TRUE(window.cmdRetry->isHidden());
}

TEST_F(frmMainTest, EscRetriesOnceTheProgramHasEnded)
{
    // The server accepts but never answers, so the transfer stays open until Cancel aborts it.
    server.onRequest = [](QTcpSocket*) {};
    processes.names = {"tledt56.exe"};
    ASSERT_TRUE(window.Start(commandLine(server.baseUrl() + "/setup.exe")));
    EXPECT_EQ(window.windowTitle(), "Installiere Programmupdate ...");
    EXPECT_EQ(window.labRunning->text(), "tledt56.exe läuft noch. Bitte beenden!");
    saveScreenshot(window, "installer-waiting-de");
    processes.names.clear();
    // Esc acts as Retry: with the list now empty, it hides Retry and starts the download at once.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.cmdRetry->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, testsupport::PatienceMs);
    // Cancel aborts the transfer and ends.
    window.cmdCancel->click();
    // Cancel ends the window at once, without waiting for the open transfer.
    EXPECT_TRUE(window.unloaded());
}

// The download counts its bytes, the unpacking of a zip reply that follows
// counts anew against its own (smaller or larger) total: the bar always
// shows the share the label names, in the language's number format.
struct ProgressCase {
    qint32 complete;
    qint32 current;
    int percent; // of the bar
    const char* german;
    const char* english;
};

TEST_F(frmMainTest, TheBarShowsWhatTheLabelSays)
{
    // Each row is a Progress(complete, current) call. A current value above the total fills the
    // bar to 100. Shares round down: 34,880 of 600,000 is 5.8 %, so 5, and 61,234 of 1,234,567 is
    // 4.96 %, so 4. German groups thousands with dots, English with commas.
    const ProgressCase cases[] = {
        {5000000, 2500000, 50, "2.500.000 / 5.000.000", "2,500,000 / 5,000,000"}, // the download
        {300000, 300000, 100, "300.000 / 300.000", "300,000 / 300,000"},         // unpacked, smaller
        {600000, 34880, 5, "34.880 / 600.000", "34,880 / 600,000"},              // unpacking, larger
        {600000, 0, 0, "0 / 600.000", "0 / 600,000"},
        {1000, 2000, 100, "2.000 / 1.000", "2,000 / 1,000"}, // more than announced
        {1234567, 61234, 4, "61.234 / 1.234.567", "61,234 / 1,234,567"},
    };
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        frmMain installer(processes, services);
        // Only a header is sent and the connection stays open, so the test drives progress itself
        // through the update object's signals.
        server.onRequest = [](QTcpSocket* socket) { socket->write("HTTP/1.0 200 OK\r\n\r\n"); };
        ASSERT_TRUE(installer.Start(commandLine(server.baseUrl() + "/setup.exe", "", language)));
        update* upd = installer.updateObject();
        emit upd->StartDownload();
        // A total of 0 is unknown: the bar uses a 0 to 100 range with the raw count as its value,
        // and the label shows "3 / 0".
        emit upd->Progress(0, 3);
        EXPECT_EQ(installer.progbar->maximum(), 100);
        EXPECT_EQ(installer.progbar->value(), 3);
        EXPECT_EQ(installer.labProgress->text(), "3 / 0");
        for (const ProgressCase& c : cases) {
            SCOPED_TRACE(c.german);
            emit upd->Progress(c.complete, c.current);
            EXPECT_EQ(installer.labProgress->text(), QString::fromUtf8(language == 1 ? c.german : c.english));
            const QProgressBar& bar = *installer.progbar;
            // The share is taken from the bar's own range, since that range need not equal the
            // announced total.
            EXPECT_EQ(100 * qint64(bar.value() - bar.minimum()) / (bar.maximum() - bar.minimum()), c.percent);
            if (language == 1 && c.complete == 1234567)
                saveScreenshot(installer, "installer-downloading-de");
        }
        installer.cmdCancel->click();
    }
}

// `update::run` starts "ZUpdate" from the calling program's folder: the
// build puts it beside the editor, and it runs from there.
TEST(InstallerPlace, TheInstallerIsBuiltBesideTheEditorAndRunsFromThere)
{
    // ZUPDATE_PATH and TLEDT56_PATH are paths defined by the build.
    const QFileInfo installer(QStringLiteral(ZUPDATE_PATH));
    const QFileInfo editor(QStringLiteral(TLEDT56_PATH));
    EXPECT_EQ(installer.absolutePath().toStdString(), editor.absolutePath().toStdString());
    EXPECT_EQ(installer.fileName(), "ZUpdate");
    ASSERT_TRUE(installer.isExecutable());
    // Without arguments it ends at once, silently.
    QProcess process;
    // An empty argument list matches the empty command line that makes Start refuse, so the
    // process exits normally with code 0.
    process.start(installer.filePath(), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

struct LanguageCase {
    const char* commandLine;
    qint16 language;
};

TEST(InstallerLanguage, TheLangSwitchToTheNearest16BitNumber)
{
    // Without "/lang" the language is 1. A number rounds to the nearest integer (1.4 gives 1), and
    // -2 is kept. Text, values beyond 16 bits such as 40000, exponents that overflow, and the hex
    // "&H1FFFFFFFF" all give 0.
    const std::vector<LanguageCase> cases = {
        {"/app=x", 1},          {"/lang=2", 2},          {"/lang=1.4", 1},
        {"/lang=English", 0},   {"/lang=40000", 0},      {"/lang=-2", -2},
        {"/lang=1e999", 0},     {"/lang=-1d999", 0},     {"/lang=&H1FFFFFFFF", 0},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ASSERT_TRUE(Profiles::ParseCommandLine(c.commandLine));
        EXPECT_EQ(InstallerLanguage(), c.language);
    }
}

struct FinishCase {
    const char* what;
    bool withDigest;
    bool rightDigest;
    // Most cases serve the zip under its own name.
    const char* served = "/setup.zip";
};

// Removes the download folder above the folder a setup was unpacked into.
void removeDownloadFolder(const QString& unpackedFolder)
{
    QDir folder(unpackedFolder);
    // The folder must be named like an unpacking folder before its parent is removed recursively.
    // A failed assertion returns from this function first, so removeRecursively never runs on an
    // unexpected path.
    ASSERT_TRUE(folder.dirName().startsWith("unpacked-")) << unpackedFolder.toStdString();
    ASSERT_TRUE(folder.cdUp());
    folder.removeRecursively();
}

TEST_F(frmMainTest, OnlyAVerifiedSetupIsOpened)
{
    const QString zipPath = work.filePath("setup.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{"setup.exe", "MZ setup"}, {"readme.txt", "read me"}}));
    QFile zipFile(zipPath);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QByteArray zip = zipFile.readAll();
    server.reply = LocalHttpServer::httpReply(zip, "Content-Type: application/zip");
    // The digest covers the whole zip as served, in lowercase hex, as the "/sha256" switch takes
    // it.
    const QString digest = QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex();

    const std::vector<FinishCase> cases = {
        {"matching digest", true, true}, {"no digest", false, false}, {"wrong digest", true, false},
        // A zip served under the setup's own name installs all the same.
        {"served as setup.exe", true, true, "/setup.exe"}, {"served as setup.exe, no digest", false, false, "/setup.exe"}};
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.what);
        services.opened.clear();
        services.shown.clear();
        dialogs.calls.clear();
        frmMain installer(processes, services);
        // 64 "b" characters form a valid-looking hex digest that cannot match the zip.
        const QString sha = c.rightDigest ? digest : QString(64, 'b');
        ASSERT_TRUE(installer.Start(commandLine(server.baseUrl() + c.served,
                                                c.withDigest ? " /sha256=\"" + sha + "\"" : QString())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return installer.unloaded(); }, testsupport::PatienceMs));
        if (c.withDigest && c.rightDigest) {
            ASSERT_EQ(services.opened.size(), 1);
            EXPECT_TRUE(services.opened.first().endsWith("/setup.exe"));
            QFile setup(services.opened.first());
            ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
            EXPECT_EQ(setup.readAll(), "MZ setup");
            EXPECT_TRUE(services.shown.isEmpty());
            EXPECT_TRUE(dialogs.callsOf("MessageBox").empty());
            removeDownloadFolder(QFileInfo(services.opened.first()).absolutePath());
        } else if (!c.withDigest) {
            EXPECT_TRUE(services.opened.isEmpty());
            ASSERT_EQ(services.shown.size(), 1);
            EXPECT_TRUE(QFile::exists(services.shown.first() + "setup.exe"));
            EXPECT_TRUE(boxText().startsWith("Das Programmupdate wurde heruntergeladen, konnte aber nicht geprüft"));
            EXPECT_TRUE(boxText().contains("Datei: setup.exe\r\nOrdner: " + services.shown.first()));
            removeDownloadFolder(services.shown.first());
        } else {
            // A wrong digest opens and shows nothing; the refusal is reported under
            // "src=winsock.close" in a box titled with the "/app" name.
            EXPECT_TRUE(services.opened.isEmpty());
            EXPECT_TRUE(services.shown.isEmpty());
            EXPECT_TRUE(boxText().startsWith("Fehler beim Programmupdate von 'Tabulon':\r\n\r\nsrc=winsock.close"));
            EXPECT_EQ(dialogs.callsOf("MessageBox").back().args.at(2).toString(), "Tabulon");
        }
    }
}

TEST_F(frmMainTest, AnErrorIsShownInTheLanguageAndEnds)
{
    // A 404 reply is reported under "src=winsock.dataarrival" with the status as "err", in an
    // exclamation box, and nothing is opened.
    server.reply = LocalHttpServer::httpReply("gone", "Content-Type: text/html", 404);
    ASSERT_TRUE(window.Start(commandLine(server.baseUrl() + "/setup.exe", "", 2)));
    ASSERT_TRUE(waitUntilUnloaded());
    EXPECT_TRUE(boxText().startsWith("Error at updating application 'Tabulon':\r\n\r\nsrc=winsock.dataarrival\r\nerr=404"));
    EXPECT_EQ(dialogs.callsOf("MessageBox").back().args.at(1).toInt(), UtilityGlobal::mbExclamation);
    EXPECT_TRUE(services.opened.isEmpty());
}

// An archive refused for a name that imitates another is told in the
// installer's language, as the rest of the box is.
TEST_F(frmMainTest, AnArchiveRefusalIsShownInTheLanguage)
{
    const QString zipPath = work.filePath("evil.zip");
    // The entry name holds U+2215, a slash look-alike. The message quotes it percent-encoded, as
    // its UTF-8 bytes.
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{QStringLiteral("dir\u2215evil.txt"), "x"}}));
    QFile zipFile(zipPath);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    server.reply = LocalHttpServer::httpReply(zipFile.readAll(), "Content-Type: application/zip");
    const struct {
        int language;
        const char* text;
    } cases[] = {
        {1, "Fehler beim Programmupdate von 'Tabulon':\r\n\r\nsrc=winsock.close\r\nerr=2\r\nmsg=Der Archiveintrag "
            "'dir%E2%88%95evil.txt' hat Zeichen im Namen, die wie andere Zeichen aussehen."},
        {2, "Error at updating application 'Tabulon':\r\n\r\nsrc=winsock.close\r\nerr=2\r\nmsg=The archive entry "
            "'dir%E2%88%95evil.txt' has characters in its name that look like other characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        frmMain installer(processes, services);
        ASSERT_TRUE(installer.Start(commandLine(server.baseUrl() + "/setup.zip", "", c.language)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return installer.unloaded(); }, testsupport::PatienceMs));
        EXPECT_EQ(boxText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(services.opened.isEmpty());
    }
}

// What the transfer tells of a failure is shown in the installer's
// language, as the box around it is: a refused connection, a connection
// closed before a reply, and the transfer's fixed text for a timeout.
TEST_F(frmMainTest, TransferFailuresAreShownInTheLanguage)
{
    // The server lives only inside this block, so its port is free afterwards and a connection to
    // it is refused.
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* what;
        std::function<QString()> url; // "" for the timeout, told by the update object
        const char* german;
        const char* english;
    } cases[] = {
        {"refused", [&] { return "http://127.0.0.1:" + QString::number(closedPort) + "/setup.exe"; },
         "msg=Der Server hat die Verbindung abgelehnt.", "msg=The server refused the connection."},
        {"closed at once",
         [&] {
             // An empty reply makes the server close the connection without answering; this runs
             // when the URL is taken, inside the loop.
             server.reply = QByteArray();
             return server.baseUrl() + "/setup.exe";
         },
         "msg=Die Verbindung wurde geschlossen, bevor eine Antwort kam.",
         "msg=The connection closed before a reply arrived."},
        {"timeout", [] { return QString(); }, ":\r\n\r\nZeitüberschreitung der Verbindung",
         ":\r\n\r\nConnection timeout"},
    };
    for (const Case& c : cases) {
        for (const int language : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << language);
            dialogs.calls.clear();
            frmMain installer(processes, services);
            const QString url = c.url();
            // For the timeout the program is kept running so no transfer starts, and the error
            // comes straight from the update object; the installer must still translate the fixed
            // English text.
            if (url.isEmpty()) {
                // Waits for the program: the transfer has not begun.
                processes.names = {QStringLiteral("tledt56.exe")};
                ASSERT_TRUE(installer.Start(commandLine(server.baseUrl() + "/setup.exe", "", language)));
                emit installer.updateObject()->Error(QStringLiteral("Connection timeout"));
                processes.names.clear();
            } else {
                ASSERT_TRUE(installer.Start(commandLine(url, "", language)));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return installer.unloaded(); }, testsupport::PatienceMs));
            EXPECT_TRUE(boxText().endsWith(QString::fromUtf8(language == 1 ? c.german : c.english)))
                << boxText().toStdString();
        }
    }
}

// From the editor's check to the setup: the check finds the newer version,
// the dialog starts the installer with its argument list, and the installer,
// started from that list, waits until the editor has ended, fetches the zip
// over https and opens the setup when the answer named its digest; without
// one it shows the setup in its folder and opens nothing.
TEST_F(frmMainTest, FromTheCheckToTheSetup)
{
    // Trusts the test certificate authority, so both TLS servers on localhost are accepted.
    TrustTestAuthority trust;
    const QString zipPath = work.filePath("setup.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{"setup.exe", "MZ setup"}}));
    QFile zipFile(zipPath);
    ASSERT_TRUE(zipFile.open(QIODevice::ReadOnly));
    const QByteArray zip = zipFile.readAll();
    LocalHttpServer files(LocalHttpServer::Tls::ForLocalhost);
    files.reply = LocalHttpServer::httpReply(zip, "Content-Type: application/zip");
    const QByteArray digest = QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex();

    for (const bool withDigest : {true, false}) {
        SCOPED_TRACE(withDigest ? "with digest" : "without digest");
        dialogs.calls.clear();
        services.opened.clear();
        services.shown.clear();
        LocalHttpServer updates(LocalHttpServer::Tls::ForLocalhost);
        // The update server's XML answer names the version, the zip's https address and, in the
        // first round only, its digest.
        updates.reply = LocalHttpServer::httpReply(
            "<app><name>Tabulon</name><version>5.06.0125</version><download>" + files.baseUrl().toUtf8()
            + "/setup.zip</download>" + (withDigest ? "<sha256>" + digest + "</sha256>" : QByteArray()) + "</app>");
        // Points the check at the local update server; it is cleared again once the check has
        // finished.
        SetUpdateServer(updates.baseUrl());

        FakeApplication editor;
        RecordingUpdateServices updateServices;
        update check;
        check.setServices(&updateServices);
        QStringList* events = RecordEvents(check);
        check.check(&editor);
        ASSERT_TRUE(WaitForTransferEnd(*events));
        SetUpdateServer(QString());
        ASSERT_EQ(events->last(), "UpdateFound:5.06.0125");
        // The dialog is run once per language and confirmed with Yes each time. The recorded
        // program and arguments are those of the last run, English, so the installer speaks
        // English.
        for (const int language : {1, 2}) {
            check.setLanguage(static_cast<qint16>(language));
            updateServices.onDialog = [language, withDigest](frmUpd& dialog) {
                if (withDigest)
                    saveScreenshot(dialog, language == 1 ? "frmUpd-de" : "frmUpd-en");
                dialog.cmdYes->click();
            };
            ASSERT_TRUE(check.run());
        }
        // The installer is expected as "ZUpdate" in the folder given for CSIDL_SYSTEMX86.
        EXPECT_EQ(updateServices.program,
                  Profiles::GetSpecialFolderPath(Profiles::CSIDL_SYSTEMX86) + QStringLiteral("/ZUpdate"));

        frmMain installer(processes, services);
        processes.names = {"tledt56.exe"};
        installer.timBlink.setInterval(5);
        // The installer is started from the exact argument list the dialog produced, joined with
        // spaces, and reads the name and version from it.
        ASSERT_TRUE(installer.Start(updateServices.arguments.join(' ')));
        EXPECT_FALSE(installer.picRunning->isHidden());
        EXPECT_EQ(installer.labName->text(), "Tabulon");
        EXPECT_EQ(installer.labRemote->text(), "5.06.0125");
        processes.names.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return installer.unloaded(); }, testsupport::PatienceMs));
        // The zip is fetched over https with an HTTP/1.0 GET, as the server records it.
        EXPECT_EQ(files.requests.last(), "GET https://127.0.0.1/setup.zip HTTP/1.0\n\n");
        if (withDigest) {
            EXPECT_EQ(boxText(), "");
            EXPECT_TRUE(services.shown.isEmpty());
            ASSERT_EQ(services.opened.size(), 1);
            EXPECT_TRUE(services.opened.first().endsWith("/setup.exe"));
            removeDownloadFolder(QFileInfo(services.opened.first()).absolutePath());
        } else {
            EXPECT_TRUE(services.opened.isEmpty());
            ASSERT_EQ(services.shown.size(), 1);
            EXPECT_TRUE(QFile::exists(services.shown.first() + "setup.exe"));
            // The last dialog was the English one: the installer speaks English.
            EXPECT_TRUE(boxText().contains("File: setup.exe\r\nFolder: " + services.shown.first()));
            removeDownloadFolder(services.shown.first());
        }
    }
}

} // namespace
