/*
 * Tests the update check and download end to end against a local HTTP server. The cases cover
 * version numbers and their text, how an answer decides between UpdateFound and NoUpdateFound, the
 * query built from registry settings, errors in the caller's language, TLS for a server given
 * without a scheme, the private download folder, size bounds, the language captions, and COM
 * registration. The fixture points the Server setting at its own server in SetUp and clears it in
 * TearDown. checkWith sends one body and waits until the last event ends the transfer.
 */
#include "common/utility/UtilityRegistry.h"
#include "update/check/UpdateRegistration.h"
#include "update/check/UpdateAnswer.h"
#include "update/check/UpdateVersion.h"
#include "update/check/tests/LocalHttpServer.h"
#include "update/check/tests/UpdateTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(UpdateVersion, FormatReadAndCompare)
{
    // A version number packs major*1000000 + minor*10000 + revision, so 5*1000000 + 6*10000 + 120
    // = 5060120 reads 5.06.0120.
    EXPECT_EQ(UpdateVersionText(5060120), "5.06.0120");
    EXPECT_EQ(UpdateVersionText(0), "0.00.0000");
    EXPECT_EQ(UpdateVersionText(UpdateVersionNumber(12, 3, 4)), "12.03.0004");
    EXPECT_EQ(ReadUpdateVersion("5.06.0120"), 5060120);
    // As the results show, reading drops the dots and takes the digits as one number. Short fields
    // therefore give a smaller number: 5.6.121 is 56121, below 5060120.
    EXPECT_EQ(ReadUpdateVersion("5.6.121"), 56121);
    // Leading spaces are skipped and trailing text is ignored.
    EXPECT_EQ(ReadUpdateVersion("  5.06.0121x"), 5060121);
    EXPECT_EQ(ReadUpdateVersion("abc"), 0);
    // Too large to hold: no version, never an error.
    EXPECT_EQ(ReadUpdateVersion("5.06.0121d999"), 0);
    EXPECT_EQ(ReadUpdateVersion("-1.e999"), 0);
    // With the same major and minor, the change is the revision difference, padded to nine
    // characters. Otherwise, or from 0, it is the full new version text.
    EXPECT_EQ(UpdateVersionChange(5060125, 5060120), "        5");
    EXPECT_EQ(UpdateVersionChange(6000000, 5060120), "6.00.0000");
    EXPECT_EQ(UpdateVersionChange(5060120, 0), "5.06.0120");
}

class UpdateCheckTest : public ::testing::Test {
protected:
    LocalHttpServer server;
    FakeApplication app;
    update upd;
    // Members are initialised in order, after upd, so the connections attach to a fully built
    // object.
    QStringList* events = RecordEvents(upd);

    void SetUp() override { SetUpdateServer(server.baseUrl()); }
    void TearDown() override { SetUpdateServer(QString()); }

    QStringList checkWith(const QByteArray& body)
    {
        // Cleared first, so the returned list holds this check's events only.
        events->clear();
        server.reply = LocalHttpServer::httpReply(body, "Content-Type: text/xml");
        upd.check(&app);
        EXPECT_TRUE(WaitForTransferEnd(*events));
        return *events;
    }
};

struct AnswerCase {
    const char* what;
    QByteArray body;
    QString outcome;
};

TEST_F(UpdateCheckTest, TheAnswerDecidesWhetherAnUpdateIsFound)
{
    // "short digits" reads as 56121, which is not above the installed 5060120, so it is no update.
    // An HTML page, an answer without a version, and an unreadable version all give NoUpdateFound
    // rather than an error.
    const std::vector<AnswerCase> cases = {
        {"equal", AnswerXml("5.06.0120"), "NoUpdateFound"},
        {"newer", AnswerXml("5.06.0121"), "UpdateFound:5.06.0121"},
        {"short digits", AnswerXml("5.6.121"), "NoUpdateFound"},
        {"an HTML page", "<html><body><p>Server error<br></body></html>", "NoUpdateFound"},
        {"no version", "<app><name>Tabulon</name></app>", "NoUpdateFound"},
        {"a version too large to read", AnswerXml("5.06.0121e999"), "NoUpdateFound"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh update, so no offer from the case before remains.
        update fresh;
        QStringList* freshEvents = RecordEvents(fresh);
        server.reply = LocalHttpServer::httpReply(c.body, "Content-Type: text/xml");
        fresh.check(&app);
        ASSERT_TRUE(WaitForTransferEnd(*freshEvents));
        // RecordEvents folds consecutive Progress signals into one entry, so each check shows
        // exactly these three events.
        EXPECT_EQ(*freshEvents, (QStringList{"StartDownload", "Progress", c.outcome}));
    }
    // The first request shows the query's form: the default user and password from the settings
    // and the application's exe name as parameters, in an absolute HTTP/1.0 request line.
    EXPECT_EQ(server.requests.value(0),
              "GET http://127.0.0.1/index.php?user=zovit&pwd=plumfishgrv&app=tledt56 HTTP/1.0\n\n");
}

TEST_F(UpdateCheckTest, TheAnswerFillsTheOfferAndTheVersions)
{
    // The extra element adds a digest to the offer.
    checkWith(AnswerXml("5.06.0125", "<sha256>ABCDEF</sha256>"));
    EXPECT_EQ(upd.info().uiName, "Tabulon");
    EXPECT_EQ(upd.info().uiDesc, "Tabulon Report Editor");
    EXPECT_EQ(upd.info().uiExeName, "tledt56");
    EXPECT_EQ(upd.info().uiDownload, "https://example.test/setup.zip");
    EXPECT_EQ(upd.info().uiSha256, "ABCDEF");
    // The local version comes from FakeApplication and the remote one from the answer.
    EXPECT_EQ(upd.localVersion(), "5.06.0120");
    EXPECT_EQ(upd.remoteVersion(), "5.06.0125");
    // A later answer without a version leaves the offered version alone.
    checkWith("<app><name>Other</name></app>");
    // The name and the digest are replaced by the later answer, while the offered version keeps
    // its earlier value.
    EXPECT_EQ(upd.info().uiName, "Other");
    EXPECT_EQ(upd.remoteVersion(), "5.06.0125");
    EXPECT_EQ(upd.info().uiSha256, "");
}

TEST_F(UpdateCheckTest, SettingsMakeTheQueryAndNoServerMeansNoConnection)
{
    // A user value with a space and an ampersand tests the encoding of the query.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey, "User", "a b&c");
    app.exeName = "my app";
    checkWith(AnswerXml("1.00.0000"));
    // The space becomes %20 and the ampersand %26, in both the user and the exe name.
    EXPECT_EQ(server.requests.value(0),
              "GET http://127.0.0.1/index.php?user=a%20b%26c&pwd=plumfishgrv&app=my%20app HTTP/1.0\n\n");
    // Deleting the key brings the defaults back for later tests.
    UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey);

    server.requests.clear();
    events->clear();
    // With no server set, the check fails at once with a single Error event and makes no
    // connection.
    SetUpdateServer(QString());
    upd.check(&app);
    ASSERT_EQ(events->size(), 1);
    EXPECT_TRUE(events->first().startsWith("Error:src=update.check\r\nerr=")) << events->first().toStdString();
    events->clear();
    // A null application gives err=91.
    upd.check(nullptr);
    EXPECT_TRUE(events->value(0).startsWith("Error:src=update.check\r\nerr=91\r\n"));
    // Events are processed once, so any connection that was started would have reached the server
    // by now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());
}

// Every error the check, the download and their transfer tell is in the
// language the caller set.
TEST_F(UpdateCheckTest, ErrorsAreToldInTheCallersLanguage)
{
    // The port of a server that is destroyed at once, so a connection to it is refused.
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* german;
        const char* english;
    } cases[] = {
        {"no application", [&] { upd.check(nullptr); }, "msg=Es wurde kein Anwendungsobjekt übergeben.",
         "msg=No application object was given."},
        {"no server",
         [&] {
             SetUpdateServer(QString());
             upd.check(&app);
         },
         "msg=Es ist kein Update-Server eingestellt.", "msg=No update server is set."},
        {"a digest that is none",
         [&] {
             // An expected digest that is not 64 hex digits fails before any request is made. It
             // is reset afterwards, so later cases load without one.
             upd.setExpectedSha256("xyz");
             upd.loadFile(server.baseUrl() + "/setup.exe");
             upd.setExpectedSha256(QString());
         },
         "msg=Die erwartete SHA-256-Prüfsumme besteht nicht aus 64 Hexadezimalziffern.",
         "msg=The expected SHA-256 digest is not 64 hexadecimal digits."},
        {"refused",
         [&] {
             SetUpdateServer("http://127.0.0.1:" + QString::number(closedPort));
             upd.check(&app);
         },
         "msg=Der Server hat die Verbindung abgelehnt.", "msg=The server refused the connection."},
        {"closed at once",
         [&] {
             // An empty reply: the server closes without answering.
             server.reply = QByteArray();
             upd.check(&app);
         },
         "msg=Die Verbindung wurde geschlossen, bevor eine Antwort kam.",
         "msg=The connection closed before a reply arrived."},
        {"404",
         [&] {
             server.reply = LocalHttpServer::httpReply("gone", "Content-Type: text/html", 404);
             upd.loadFile(server.baseUrl() + "/setup.exe");
         },
         "msg=Der Server antwortete: HTTP/1.0 404", "msg=The server answered: HTTP/1.0 404"},
        {"short body",
         [&] {
             // Content-Length promises 10 bytes, but only 5 arrive before the close.
             server.reply = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello";
             upd.loadFile(server.baseUrl() + "/setup.exe");
         },
         "msg=Die Antwort endete nach 5 von 10 Bytes.", "msg=The reply ended after 5 of 10 bytes."},
    };
    for (const Case& c : cases) {
        // Language 1 is German and 2 English.
        for (const qint16 language : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << language);
            // Reset for every case, because the no-server and refused cases change the setting.
            SetUpdateServer(server.baseUrl());
            upd.setLanguage(language);
            events->clear();
            c.act();
            ASSERT_TRUE(WaitForTransferEnd(*events));
            ASSERT_TRUE(events->last().startsWith("Error:src=")) << events->last().toStdString();
            const QString expected = QString::fromUtf8(language == 1 ? c.german : c.english);
            // The message follows a CRLF after the src and err lines.
            EXPECT_TRUE(events->last().contains("\r\n" + expected)) << events->last().toStdString();
        }
    }
}

TEST_F(UpdateCheckTest, AServerWithoutSchemeIsAskedOverTls)
{
    // The test authority is trusted for this scope only.
    TrustTestAuthority trust;
    LocalHttpServer tls(LocalHttpServer::Tls::ForLocalhost);
    tls.reply = LocalHttpServer::httpReply(AnswerXml("5.06.0121"));
    // The server is given without a scheme; the request line below shows that https is used.
    SetUpdateServer("127.0.0.1:" + QString::number(tls.port()) + "/");
    upd.check(&app);
    ASSERT_TRUE(WaitForTransferEnd(*events));
    EXPECT_EQ(events->last(), "UpdateFound:5.06.0121");
    EXPECT_TRUE(tls.requests.value(0).startsWith("GET https://127.0.0.1/index.php?user="));
}

TEST_F(UpdateCheckTest, DownloadsAreCheckedAndKeptInAPrivateFolder)
{
    // A temporary folder of the test's own shows which folders the objects leave.
    QTemporaryDir tempRoot;
    // The previous value is kept so it can be restored at the end.
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tempRoot.path().toLocal8Bit());
    // Lists the folders that downloads and answers create under the temporary root.
    const auto leftFolders = [&] { return QDir(tempRoot.path()).entryList({"ZUpdate-*"}, QDir::Dirs); };
    const QByteArray body = "setup program";
    server.reply = LocalHttpServer::httpReply(body, "Content-Type: application/octet-stream");
    QString kept;
    {
        update loader;
        QStringList* loaded = RecordEvents(loader);
        QString finished;
        QObject::connect(&loader, &update::Finish, [&](const QString& path) { finished = path; });

        // A digest of four digits is rejected before any request.
        loader.setExpectedSha256("1234");
        loader.loadFile(server.baseUrl() + "/setup.exe");
        EXPECT_TRUE(loaded->value(0).startsWith("Error:src=update.loadfile\r\n"));
        EXPECT_TRUE(server.requests.isEmpty());

        loaded->clear();
        // A well-formed digest that does not match: the body is fetched, and the check at the
        // close fails.
        loader.setExpectedSha256(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
        loader.loadFile(server.baseUrl() + "/setup.exe");
        ASSERT_TRUE(WaitForTransferEnd(*loaded));
        EXPECT_TRUE(loaded->last().startsWith("Error:src=winsock.close"));

        loaded->clear();
        // Uppercase hex is accepted.
        loader.setExpectedSha256(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().toUpper());
        loader.loadFile(server.baseUrl() + "/setup.exe");
        ASSERT_TRUE(WaitForTransferEnd(*loaded));
        EXPECT_EQ(*loaded, (QStringList{"StartDownload", "Progress", "Finish"}));
        kept = QFileInfo(finished).absolutePath();
        // The file lies in a folder of its own directly under TMPDIR.
        EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(tempRoot.path()).absoluteFilePath());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        // The folder grants nothing to group or others, and its owner can write to it.
        EXPECT_EQ(QFileInfo(kept).permissions() & others, QFile::Permissions());
        EXPECT_TRUE(QFileInfo(kept).permissions().testFlag(QFile::WriteOwner));
    }
    // The folder of a file handed out stays; an answer's folder goes.
    EXPECT_TRUE(QFile::exists(kept + "/setup.exe"));
    // The test removes the folder itself, since the update leaves it with the caller.
    QDir(kept).removeRecursively();

    {
        update checker;
        QStringList* checked = RecordEvents(checker);
        server.reply = "not an XML answer";
        checker.check(&app);
        ASSERT_TRUE(WaitForTransferEnd(*checked));
        EXPECT_EQ(checked->last(), "NoUpdateFound");
        // While the checker lives, the folder of its answer is still there.
        EXPECT_EQ(leftFolders().size(), 1);
    }
    // The checker's destruction takes its answer's folder with it.
    EXPECT_TRUE(leftFolders().isEmpty());
    qputenv("TMPDIR", previousTemp);
    // Unset if there was no TMPDIR before, rather than leaving it empty.
    if (previousTemp.isEmpty())
        qunsetenv("TMPDIR");
}

TEST_F(UpdateCheckTest, AnswersAndDownloadsAreBoundedBeforeTheyFillTheDisk)
{
    // An answer longer than the parser reads is an error before it is
    // written out; a download is bounded by "MaxDownloadMB".
    QByteArray longAnswer = AnswerXml("5.06.0121");
    // A comment as long as MaxUpdateAnswerBytes pushes the answer past the bound before its app
    // element starts.
    longAnswer.insert(longAnswer.indexOf("<app>"), "<!--" + QByteArray(MaxUpdateAnswerBytes, '-') + "-->");
    const QStringList checked = checkWith(longAnswer);
    // Only two events come, and the last is an Error from data arrival, so the answer is never
    // parsed.
    ASSERT_EQ(checked.size(), 2);
    EXPECT_TRUE(checked.last().startsWith("Error:src=winsock.dataarrival")) << checked.last().toStdString();
    // A normal answer still works on the same update afterwards.
    EXPECT_EQ(checkWith(AnswerXml("5.06.0121")).last(), "UpdateFound:5.06.0121");

    struct Case {
        qint32 megabytes; // the setting; 0 and less give the default
        qsizetype body;
        bool finishes;
    };
    // 1 MB is 1048576 bytes: one byte more fails, exactly 1 MB finishes. Settings of 0 and -5 fall
    // back to a default that lets 2 MB through.
    const Case cases[] = {
        {1, 1024 * 1024 + 1, false},
        {1, 1024 * 1024, true},
        {0, 2 * 1024 * 1024, true},
        {-5, 2 * 1024 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey, "MaxDownloadMB",
                                          c.megabytes);
        // A fresh update per case reads the setting just written.
        update loader;
        QStringList* loaded = RecordEvents(loader);
        QString fetched;
        QObject::connect(&loader, &update::Finish, [&](const QString& path) { fetched = path; });
        server.reply = LocalHttpServer::httpReply(QByteArray(c.body, 's'), "Content-Type: application/octet-stream");
        loader.loadFile(server.baseUrl() + "/setup.exe");
        ASSERT_TRUE(WaitForTransferEnd(*loaded));
        EXPECT_EQ(loaded->last().startsWith("Finish"), c.finishes) << loaded->last().toStdString();
        // When Finish never came, fetched stays empty and its size is 0.
        EXPECT_EQ(QFileInfo(fetched).size(), c.finishes ? c.body : 0);
        // The folder of a handed-out file stays with the caller.
        if (!fetched.isEmpty())
            QDir(QFileInfo(fetched).absolutePath()).removeRecursively();
    }
    // Writing 0 restores the default bound for later tests.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey, "MaxDownloadMB", qint32(0));
}

TEST(UpdateClass, LanguagePropertiesAndAbort)
{
    update upd;
    QStringList* events = RecordEvents(upd);
    // Captions start in German, and auto-update starts on.
    EXPECT_EQ(upd.captions().formcaption, "Programmupdate verfügbar");
    EXPECT_TRUE(upd.autoUpdate());
    upd.setAutoUpdate(false);
    // A language change does not touch the auto-update setting.
    upd.setLanguage(2);
    EXPECT_EQ(upd.captions().formcaption, "Search for Updates ...");
    EXPECT_EQ(upd.captions().yesbutton, "Install now");
    EXPECT_EQ(upd.captions().availablever, "Available:");
    EXPECT_FALSE(upd.autoUpdate());
    upd.setLanguage(1);
    EXPECT_EQ(upd.captions().nobutton, "Später");
    upd.setProperties("any", 5);
    // A value set through setProperties does not come back from Properties, whatever the name.
    EXPECT_FALSE(upd.Properties("any").isValid());
    // abort with nothing under way emits no event.
    upd.abort();
    EXPECT_TRUE(events->isEmpty());
    // Before any check there is no application, so the local version reads 0.00.0000.
    EXPECT_EQ(upd.localVersion(), "0.00.0000");
}

TEST(UpdateRegistration, RegisterWritesTheClassAndMissingSettingsUnregisterRemovesTheClass)
{
    using namespace UtilityGlobal;
    // A Server value set before registration must survive it.
    WriteRegistryValue(HKEY_LOCAL_MACHINE, UpdateSettingsKey, "Server", "https://updates.example");
    ASSERT_EQ(DllRegisterServer(), S_OK_RESULT);
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, "ZUpdCheck.update\\CLSID", "", ""),
              "{5C5D8224-D969-4F4A-95A6-74BD2AA4DE49}");
    EXPECT_FALSE(
        ReadRegistryString(HKEY_CLASSES_ROOT, "CLSID\\{5C5D8224-D969-4F4A-95A6-74BD2AA4DE49}\\InprocServer32", "", "")
            .isEmpty());
    // Registration keeps the existing Server value and fills in the missing User and Password with
    // defaults.
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UpdateSettingsKey, "Server", "-"), "https://updates.example");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UpdateSettingsKey, "User", "-"), "zovit");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UpdateSettingsKey, "Password", "-"), "plumfishgrv");
    // Unregistering removes the class keys but leaves the settings key, which the test deletes
    // itself.
    ASSERT_EQ(DllUnregisterServer(), S_OK_RESULT);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "ZUpdCheck.update"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, "CLSID\\{5C5D8224-D969-4F4A-95A6-74BD2AA4DE49}"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UpdateSettingsKey));
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, UpdateSettingsKey);
}

} // namespace
