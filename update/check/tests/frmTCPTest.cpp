/*
 * Tests frmTCP, which fetches a URL over HTTP or HTTPS into a download folder and reports
 * StartDownload, Progress, Finish with the file's path, or Error with a text of src, err and msg
 * lines. Each test points it at a LocalHttpServer and watches its signals through spies; fetch
 * starts GetPage and waits until Finish or Error has come. The cases cover request lines and file
 * names, TLS trust, reply framing, timeouts, abort, zip replies that are unpacked with their setup
 * reported, digests checked before unpacking, and bounds on reply and unpacked sizes.
 */
#include "update/check/frmTCP.h"
#include "common/testsupport/TestSupport.h"
#include "common/zip/tests/ZipWriter.h"
#include "update/check/tests/LocalHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing file gives "<missing>", so it never equals an expected body, not even an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class frmTCPTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    frmTCP tcp;
    // The spies are built after tcp, by member order, so they see every signal from the first call
    // on.
    QSignalSpy started{&tcp, &frmTCP::StartDownload};
    QSignalSpy progress{&tcp, &frmTCP::Progress};
    QSignalSpy finished{&tcp, &frmTCP::Finish};
    QSignalSpy failed{&tcp, &frmTCP::Error};

    // Every download lands in the test's own temporary folder unless a test sets another.
    frmTCPTest() { tcp.setDownloadFolder(folder.path()); }

    // Fetches the URL; true when the transfer ended (by Finish or Error).
    bool fetch(const QString& url)
    {
        tcp.GetPage(url);
        return waitForEnd();
    }
    bool waitForEnd()
    {
        // At most 100 waits of 50 ms, about five seconds in all. A wait returns early when Finish
        // comes; an Error ends the loop at the next check.
        for (int i = 0; i < 100 && finished.isEmpty() && failed.isEmpty(); ++i)
            finished.wait(50);
        return !finished.isEmpty() || !failed.isEmpty();
    }
    // The first argument of the first Finish or Error signal.
    QString finishedPath() const { return finished.isEmpty() ? QString() : finished.first().first().toString(); }
    QString errorText() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }
};

struct UrlCase {
    QString path; // after "127.0.0.1:<port>"
    QByteArray requestPath;
    QString fileName; // "" for the dated name
};

TEST_F(frmTCPTest, UrlsGiveTheRequestAndTheFileName)
{
    LocalHttpServer server;
    server.reply = LocalHttpServer::httpReply("x");
    const QString hostPort = QStringLiteral("127.0.0.1:") + QString::number(server.port());
    // A URL without a scheme is fetched over plain HTTP. A query string, a trailing slash, a bare
    // host, or a last segment of ".." gives no usable name, so the file gets the temporary name
    // ZUpdateFile.*.tmp.
    const std::vector<UrlCase> cases = {
        {"http://" + hostPort + "/dir/setup.zip", "/dir/setup.zip", "setup.zip"},
        {hostPort + "/setup.exe", "/setup.exe", "setup.exe"},
        {"http://" + hostPort + "/index.php?x=1", "/index.php?x=1", ""},
        {"http://" + hostPort + "/dir/", "/dir/", ""},
        {"http://" + hostPort, "/", ""},
        {"http://" + hostPort + "/dir/..", "/dir/..", ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        finished.clear();
        server.requests.clear();
        ASSERT_TRUE(fetch(c.path)) << errorText().toStdString();
        ASSERT_EQ(server.requests.size(), 1);
        // The request line carries the absolute URL with HTTP/1.0, and the header block ends with
        // two line feeds.
        EXPECT_EQ(server.requests.first(), "GET http://127.0.0.1" + c.requestPath + " HTTP/1.0\n\n");
        const QFileInfo file(finishedPath());
        EXPECT_EQ(file.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        if (c.fileName.isEmpty())
            EXPECT_TRUE(file.fileName().startsWith("ZUpdateFile.") && file.fileName().endsWith(".tmp"))
                << file.fileName().toStdString();
        else
            EXPECT_EQ(file.fileName(), c.fileName);
        EXPECT_EQ(fileBytes(finishedPath()), "x");
    }
    // One StartDownload comes per fetch.
    EXPECT_EQ(started.size(), static_cast<qsizetype>(cases.size()));
}

TEST_F(frmTCPTest, HttpsIsFetchedOverTlsWithTheTestAuthorityTrusted)
{
    TrustTestAuthority trust;
    LocalHttpServer server(LocalHttpServer::Tls::ForLocalhost);
    server.reply = LocalHttpServer::httpReply("secret");
    ASSERT_TRUE(fetch(server.baseUrl() + "/setup.exe")) << errorText().toStdString();
    ASSERT_EQ(errorText(), "");
    // The request line shows the https scheme.
    EXPECT_EQ(server.requests.value(0), "GET https://127.0.0.1/setup.exe HTTP/1.0\n\n");
    EXPECT_EQ(fileBytes(finishedPath()), "secret");
}

TEST_F(frmTCPTest, UntrustedCertificatesAndWrongHostNamesFail)
{
    {
        // Without TrustTestAuthority, the test certificate is not trusted, and the handshake fails
        // before any request is sent.
        LocalHttpServer untrusted(LocalHttpServer::Tls::ForLocalhost);
        untrusted.reply = LocalHttpServer::httpReply("secret");
        ASSERT_TRUE(fetch(untrusted.baseUrl() + "/setup.exe"));
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_TRUE(errorText().startsWith("src=winsock.error\r\nerr=")) << errorText().toStdString();
        EXPECT_TRUE(untrusted.requests.isEmpty());
    }
    failed.clear();
    TrustTestAuthority trust;
    // A trusted certificate issued for another host name is refused as well.
    LocalHttpServer otherHost(LocalHttpServer::Tls::ForOtherHost);
    otherHost.reply = LocalHttpServer::httpReply("secret");
    ASSERT_TRUE(fetch(otherHost.baseUrl() + "/setup.exe"));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(errorText().startsWith("src=winsock.error")) << errorText().toStdString();
    EXPECT_TRUE(otherHost.requests.isEmpty());
}

struct ReplyCase {
    const char* what;
    QByteArray reply;
    QByteArray body;      // the file's bytes after Finish
    qint32 complete = 0;  // Progress's first argument
    QString errorStart;   // "" when the transfer finishes
};

TEST_F(frmTCPTest, RepliesEndInFinishOrError)
{
    // A reply without Content-Length, or without any header block, reports a whole of 0 and is
    // read until the close; a body longer than announced is kept whole while its whole stays 2.
    // Header names are matched regardless of case. A 404 fails with err=404 at data arrival. An
    // empty reply, a short body, or a cut-off header block fail at the close, and a length too
    // large to hold fails at data arrival.
    const std::vector<ReplyCase> cases = {
        {"with Content-Length", LocalHttpServer::httpReply("hello"), "hello", 5, ""},
        {"without Content-Length", "HTTP/1.0 200 OK\r\nX-A: b\r\n\r\nhello", "hello", 0, ""},
        {"header names in any case", "HTTP/1.1 200 OK\r\nCONTENT-length: 5\r\nX-Url: http://h:1/\r\n\r\nhello", "hello", 5, ""},
        {"no header block", "plain body", "plain body", 0, ""},
        {"a longer body than announced", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhello", "hello", 2, ""},
        {"404", LocalHttpServer::httpReply("missing", "Content-Type: text/html", 404), "", 0,
         "src=winsock.dataarrival\r\nerr=404\r\nmsg="},
        {"closed before any data", "", "", 0, "src=winsock.close\r\nerr=0\r\n"},
        {"short body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello", "", 10, "src=winsock.close"},
        {"a length too large to hold", "HTTP/1.0 200 OK\r\nContent-Length: 1e999\r\n\r\nhello", "", 0,
         "src=winsock.dataarrival\r\nerr=0\r\nmsg=The reply is longer than"},
        {"header block cut off", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n", "", 0, "src=winsock.close"},
    };
    LocalHttpServer server;
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        finished.clear();
        failed.clear();
        progress.clear();
        server.reply = c.reply;
        ASSERT_TRUE(fetch(server.baseUrl() + "/file.bin"));
        if (c.errorStart.isEmpty()) {
            ASSERT_EQ(errorText(), "");
            EXPECT_EQ(fileBytes(finishedPath()), c.body);
            ASSERT_FALSE(progress.isEmpty());
            // Progress reports the announced whole first and the bytes received so far second.
            EXPECT_EQ(progress.last().at(0).toInt(), c.complete);
            EXPECT_EQ(progress.last().at(1).toInt(), c.body.size());
        } else {
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_TRUE(errorText().startsWith(c.errorStart)) << errorText().toStdString();
        }
    }
}

TEST_F(frmTCPTest, ProgressReportsEveryChunkAndTheTimeoutEndsAStalledTransfer)
{
    LocalHttpServer server;
    // Only 3 of the 7 announced bytes are sent at first; the connection stays open for the rest.
    server.onRequest = [](QTcpSocket* socket) { socket->write("HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nabc"); };
    tcp.GetPage(server.baseUrl() + "/f");
    ASSERT_TRUE(progress.wait(testsupport::PatienceMs));
    // Progress arrives per chunk: 3 of 7.
    EXPECT_EQ(progress.last(), (QList<QVariant>{7, 3}));
    // lastSocket is the server's side of this connection, so the test can send the rest when it
    // likes.
    server.lastSocket->write("defg");
    ASSERT_TRUE(progress.wait(testsupport::PatienceMs));
    EXPECT_EQ(progress.last(), (QList<QVariant>{7, 7}));
    // The close ends the transfer and the file is written.
    server.lastSocket->disconnectFromHost();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(fileBytes(finishedPath()), "abcdefg");
    // Exactly two Progress signals, one per chunk written.
    EXPECT_EQ(progress.size(), 2);

    // A server that stops sending: the short injected interval runs out.
    finished.clear();
    // The interval is shortened so the stalled transfer runs out quickly.
    tcp.setTimeoutInterval(50);
    // Without Content-Length, only the close or the timeout can end this reply.
    server.onRequest = [](QTcpSocket* socket) { socket->write("HTTP/1.0 200 OK\r\n\r\nab"); };
    ASSERT_TRUE(fetch(server.baseUrl() + "/f"));
    EXPECT_EQ(errorText(), "Connection timeout");
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(frmTCPTest, ARefusedConnectionIsASocketErrorAndAbortIsSilent)
{
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    // A closed port is reported as a socket error.
    ASSERT_TRUE(fetch("http://127.0.0.1:" + QString::number(closedPort) + "/x"));
    EXPECT_TRUE(errorText().startsWith("src=winsock.error\r\nerr=")) << errorText().toStdString();

    failed.clear();
    started.clear();
    LocalHttpServer server;
    // The server reads the request and never answers, so the transfer stays open until abort.
    server.onRequest = [](QTcpSocket*) {};
    QSignalSpy requested(&server, &LocalHttpServer::requestReceived);
    tcp.GetPage(server.baseUrl() + "/x");
    // Waiting for the request makes sure abort hits a transfer that is under way.
    ASSERT_TRUE(requested.wait(testsupport::PatienceMs));
    EXPECT_EQ(started.size(), 1);
    tcp.abort();
    ASSERT_TRUE(server.lastSocket);
    // A late reply and close after abort must produce no signal.
    server.lastSocket->write(LocalHttpServer::httpReply("late"));
    server.lastSocket->disconnectFromHost();
    // No Error comes within 100 ms, and neither Finish nor Progress is seen.
    EXPECT_FALSE(failed.wait(100));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(progress.isEmpty());
}

struct ZipCase {
    const char* what;
    std::vector<ziptest::ZipEntry> entries;
    QByteArray contentType;
    QString reported; // entry reported, "" for an error, kArchive for the archive itself
    // The last segment of the URL, under which the archive is saved.
    QString served = QStringLiteral("pkg.zip");
};

// Marks cases in which the archive file itself is reported as the result.
const QString kArchive = QStringLiteral("(the archive)");

// The folders an archive was unpacked into, beside it.
QStringList unpackedFolders(const QDir& folder)
{
    // Only folders are listed, so the archive file is never counted.
    return folder.entryList({QStringLiteral("unpacked-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST_F(frmTCPTest, ZipRepliesAreUnpackedAndTheSetupReported)
{
    // setup.exe is preferred over a package; otherwise the first .msi is taken, with the extension
    // and the content type matched regardless of case. An archive with neither, or one served with
    // a parameter in its content type, is reported as the archive itself. Entries with a parent
    // step, an absolute path, or a link are refused.
    const std::vector<ZipCase> cases = {
        {"setup.exe wins", {{"readme.msi", "m"}, {"setup.exe", "s"}}, "application/zip", "setup.exe"},
        {"the first package", {{"a.txt", "t"}, {"one.msi", "1"}, {"two.MSI", "2"}}, "Application/ZIP", "one.msi"},
        {"neither", {{"a.txt", "t"}}, "application/zip", kArchive},
        {"a type with a parameter", {{"setup.exe", "s"}}, "application/zip; charset=binary", kArchive},
        {"parent folder", {{"setup.exe", "s"}, {"../x", "x"}}, "application/zip", ""},
        {"absolute path", {{"/abs/x", "x"}, {"setup.exe", "s"}}, "application/zip", ""},
        {"link", {{"setup.exe", "/etc/passwd", true}}, "application/zip", ""},
        // The archive's own name among its entries: they unpack beside it.
        {"a zip served as setup.exe", {{"setup.exe", "s"}, {"readme.txt", "r"}}, "application/zip", "setup.exe",
         "setup.exe"},
        {"a zip served as its package", {{"a.txt", "t"}, {"one.msi", "1"}}, "application/zip", "one.msi", "one.msi"},
    };
    LocalHttpServer server;
    for (const ZipCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own inside the test's folder, so "../x" would land in the latter.
        QDir(folder.path()).mkpath(c.what);
        // The archive source lies in the outer folder, outside caseFolder, so it is never reported
        // by mistake.
        QDir caseFolder(folder.filePath(c.what));
        tcp.setDownloadFolder(caseFolder.path());
        finished.clear();
        failed.clear();
        const QString zipPath = folder.filePath("source.zip");
        ASSERT_TRUE(ziptest::writeZip(zipPath, c.entries));
        server.reply = LocalHttpServer::httpReply(fileBytes(zipPath), "Content-Type: " + c.contentType);
        ASSERT_TRUE(fetch(server.baseUrl() + "/" + c.served));
        // The archive itself stays as it came.
        EXPECT_EQ(fileBytes(caseFolder.filePath(c.served)), fileBytes(zipPath));
        if (c.reported.isEmpty()) {
            EXPECT_TRUE(finished.isEmpty());
            // A refused entry fails at the close with err=2 and names the entry.
            EXPECT_TRUE(errorText().startsWith("src=winsock.close\r\nerr=2\r\nmsg=The archive entry '"))
                << errorText().toStdString();
            EXPECT_TRUE(errorText().endsWith("' would leave the destination folder.")) << errorText().toStdString();
            EXPECT_EQ(unpackedFolders(caseFolder), QStringList()) << "nothing unpacked stays";
            // The parent-step entry did not land in the outer folder, and the absolute one was not
            // written either.
            EXPECT_FALSE(QFile::exists(folder.filePath("x")));
            EXPECT_FALSE(QFile::exists("/abs/x"));
        } else if (c.reported == kArchive) {
            ASSERT_EQ(errorText(), "");
            EXPECT_EQ(finishedPath(), caseFolder.filePath(c.served));
            EXPECT_EQ(unpackedFolders(caseFolder), QStringList()) << "nothing unpacked stays";
        } else {
            ASSERT_EQ(errorText(), "");
            const QStringList unpacked = unpackedFolders(caseFolder);
            ASSERT_EQ(unpacked.size(), 1);
            // The reported setup lies inside the single unpacked folder and holds the entry's
            // bytes.
            EXPECT_EQ(finishedPath(), QDir(caseFolder.filePath(unpacked.first())).filePath(c.reported));
            const auto entry = std::find_if(c.entries.begin(), c.entries.end(),
                                            [&](const ziptest::ZipEntry& e) { return e.name == c.reported; });
            ASSERT_NE(entry, c.entries.end());
            EXPECT_EQ(fileBytes(finishedPath()), entry->data);
        }
    }
}

// Unpacking a large archive reports its progress in steps and hears abort()
// between them, as the download does: nothing follows and nothing unpacked
// stays. Unabandoned, the same archive ends with the setup.
TEST_F(frmTCPTest, UnpackingReportsProgressAndStopsAtAbort)
{
    // Three entries of 5 MB of zeros: a small reply that unpacks to 15 MB.
    const QByteArray zeros(5 * 1024 * 1024, '\0');
    // 15 MB is 15728640 bytes, which fits a qint32.
    const qint32 unpacked = qint32(3 * zeros.size());
    const QString zipPath = folder.filePath("source.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{"a.bin", zeros}, {"b.bin", zeros}, {"setup.exe", zeros}}));
    LocalHttpServer server;
    server.reply = LocalHttpServer::httpReply(fileBytes(zipPath), "Content-Type: application/zip");
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "whole");
        const QString caseFolder = folder.filePath(abandon ? "abandoned" : "whole");
        QDir().mkpath(caseFolder);
        tcp.setDownloadFolder(caseFolder);
        finished.clear();
        failed.clear();
        QList<qint32> steps; // bytes unpacked at each progress of the unpacking
        const QMetaObject::Connection watch =
            QObject::connect(&tcp, &frmTCP::Progress, [&](qint32 complete, qint32 current) {
                // Progress whose whole is the unpacked total belongs to the unpacking; the
                // download's progress has the reply's length as its whole.
                if (complete != unpacked)
                    return;
                steps << current;
                // The first unpacking step before the end triggers the abort.
                if (abandon && current < complete)
                    tcp.abort();
            });
        tcp.GetPage(server.baseUrl() + "/pkg.zip");
        // Polled until the transfer ended or, abandoned, its unpacking stopped.
        for (int i = 0; i < 2000 && finished.isEmpty() && failed.isEmpty() && (!abandon || steps.isEmpty()); ++i)
            finished.wait(10);
        QObject::disconnect(watch);
        if (abandon) {
            // Only one step is recorded, so abort was heard before the next one.
            ASSERT_EQ(steps.size(), 1);
            EXPECT_LT(steps.first(), unpacked);
            // No Error follows within 200 ms.
            EXPECT_FALSE(failed.wait(200));
            EXPECT_TRUE(finished.isEmpty());
            // What was unpacked goes without the window waiting for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return unpackedFolders(QDir(caseFolder)).isEmpty(); },
                                        testsupport::PatienceMs))
                << "nothing unpacked stays";
        } else {
            ASSERT_EQ(errorText(), "");
            // At least three steps, rising, ending at the full total.
            EXPECT_GE(steps.size(), 3);
            EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
            EXPECT_EQ(steps.last(), unpacked);
            EXPECT_TRUE(finishedPath().endsWith("/setup.exe")) << finishedPath().toStdString();
        }
    }
}

// An archive of many empty entries unpacks in steps as a large one does:
// progress comes at least every so many entries, and abort() is heard
// within as many; nothing follows it and nothing unpacked stays behind.
TEST_F(frmTCPTest, ManyEmptyEntriesShowProgressAndStopAtAbort)
{
    constexpr int Entries = 5000;
    constexpr int MostEntriesBetweenProgress = 1000;
    std::vector<ziptest::ZipEntry> entries;
    // 4999 empty entries come first and setup.exe last, so the setup exists only after every entry
    // is written.
    for (int i = 0; i < Entries - 1; ++i)
        entries.push_back({QStringLiteral("e%1.txt").arg(i), QByteArray()});
    entries.push_back({QStringLiteral("setup.exe"), QByteArray()});
    const QString zipPath = folder.filePath("source.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, entries));
    LocalHttpServer server;
    server.reply = LocalHttpServer::httpReply(fileBytes(zipPath), "Content-Type: application/zip");
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "whole");
        const QDir caseFolder(folder.filePath(abandon ? "abandoned" : "whole"));
        QDir().mkpath(caseFolder.path());
        tcp.setDownloadFolder(caseFolder.path());
        finished.clear();
        failed.clear();
        // At each progress of the unpacking (the download's own has the
        // reply's length as its whole), the entries written so far: they
        // are written in order, so those up to the first missing one.
        int written = 0;
        int steps = 0;
        int mostBetween = 0;
        bool aborted = false;
        int progressAfterAbort = 0;
        const QMetaObject::Connection watch = QObject::connect(&tcp, &frmTCP::Progress, [&](qint32 complete, qint32) {
            // Empty entries unpack to a whole of 0 bytes, so a whole of 0 marks the unpacking's
            // progress.
            if (complete != 0)
                return;
            // Progress seen after abort is counted and must stay at zero.
            if (aborted) {
                ++progressAfterAbort;
                return;
            }
            ++steps;
            const QStringList unpacked = unpackedFolders(caseFolder);
            const QDir into(unpacked.isEmpty() ? QString() : caseFolder.filePath(unpacked.first()));
            const int before = written;
            // Walks forward through the entries in order while their files exist, which counts
            // those written up to this progress.
            while (!unpacked.isEmpty() && written < Entries
                   && QFile::exists(into.filePath(entries[size_t(written)].name)))
                ++written;
            // The largest number of entries written between two progress calls.
            mostBetween = std::max(mostBetween, written - before);
            // The abort comes at the first progress after some entry has been written.
            if (abandon && written > 0) {
                tcp.abort();
                aborted = true;
            }
        });
        tcp.GetPage(server.baseUrl() + "/pkg.zip");
        QElapsedTimer watchdog;
        watchdog.start();
        while (watchdog.elapsed() < testsupport::PatienceMs && finished.isEmpty() && failed.isEmpty() && !aborted)
            finished.wait(10);
        EXPECT_LE(mostBetween, MostEntriesBetweenProgress);
        if (abandon) {
            ASSERT_TRUE(aborted);
            // The abort came within the first 1000 entries.
            EXPECT_LE(written, MostEntriesBetweenProgress);
            EXPECT_FALSE(failed.wait(200));
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_EQ(progressAfterAbort, 0);
            // What was unpacked goes without the window waiting for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return unpackedFolders(caseFolder).isEmpty(); },
                                        testsupport::PatienceMs))
                << "nothing unpacked stays";
        } else {
            ASSERT_EQ(errorText(), "");
            EXPECT_EQ(written, Entries);
            // 5000 entries at no more than 1000 per step need at least 5 steps.
            EXPECT_GE(steps, Entries / MostEntriesBetweenProgress);
            EXPECT_TRUE(finishedPath().endsWith("/setup.exe")) << finishedPath().toStdString();
        }
        QObject::disconnect(watch);
    }
}

// An archive of many small files without a setup is removed again in steps
// that show progress, as it was unpacked: so many entries at most between two
// progress calls, and abort() is heard between them. Aborted, no event
// follows, and the rest of the folder still goes.
TEST_F(frmTCPTest, AnUnpackingWithoutSetupIsRemovedInStepsThatHearAbort)
{
    constexpr int Entries = 5000;
    constexpr int MostEntriesPerStep = 1000;
    std::vector<ziptest::ZipEntry> entries;
    // Ten subfolders of 500 empty files each, with no setup, so the archive is reported and the
    // unpacked folder is removed again.
    for (int i = 0; i < Entries; ++i)
        entries.push_back({QStringLiteral("d%1/e%2.txt").arg(i % 10).arg(i), QByteArray()});
    const QString zipPath = folder.filePath("source.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, entries));
    LocalHttpServer server;
    server.reply = LocalHttpServer::httpReply(fileBytes(zipPath), "Content-Type: application/zip");
    // The files left in the one unpacked folder.
    const auto filesLeft = [](const QDir& caseFolder) {
        const QStringList unpacked = unpackedFolders(caseFolder);
        int count = 0;
        if (!unpacked.isEmpty()) {
            QDirIterator it(caseFolder.filePath(unpacked.first()), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                ++count;
            }
        }
        return count;
    };
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "whole");
        const QDir caseFolder(folder.filePath(abandon ? "abandoned" : "whole"));
        QDir().mkpath(caseFolder.path());
        tcp.setDownloadFolder(caseFolder.path());
        finished.clear();
        failed.clear();
        bool unpacked = false;
        int left = Entries;
        int steps = 0;
        int mostPerStep = 0;
        bool aborted = false;
        int progressAfterAbort = 0;
        const QMetaObject::Connection watch =
            QObject::connect(&tcp, &frmTCP::Progress, [&](qint32 complete, qint32) {
                if (aborted) {
                    ++progressAfterAbort;
                    return;
                }
                // The unpacking of empty entries counts against a whole of 0
                // bytes, the download and the removal against others.
                if (complete == 0) {
                    unpacked = true;
                    return;
                }
                // Progress before unpacking has begun belongs to the download and is skipped.
                if (!unpacked)
                    return;
                ++steps;
                // Each removal step counts the files removed since the step before.
                const int now = filesLeft(caseFolder);
                mostPerStep = std::max(mostPerStep, left - now);
                left = now;
                // The abort comes at the first removal step.
                if (abandon) {
                    tcp.abort();
                    aborted = true;
                }
            });
        tcp.GetPage(server.baseUrl() + "/pkg.zip");
        QElapsedTimer watchdog;
        watchdog.start();
        while (watchdog.elapsed() < testsupport::PatienceMs && finished.isEmpty() && failed.isEmpty() && !aborted)
            finished.wait(10);
        QObject::disconnect(watch);
        ASSERT_TRUE(unpacked);
        EXPECT_LE(mostPerStep, MostEntriesPerStep);
        if (abandon) {
            ASSERT_TRUE(aborted);
            // Files still remained when abort was called.
            EXPECT_GT(left, 0) << "the removal was under way when abort() came";
            EXPECT_FALSE(failed.wait(100));
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_EQ(progressAfterAbort, 0);
            // The rest goes without the window waiting for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return unpackedFolders(caseFolder).isEmpty(); },
                                        testsupport::PatienceMs))
                << "nothing unpacked stays";
        } else {
            ASSERT_EQ(errorText(), "");
            EXPECT_EQ(left, 0);
            EXPECT_GE(steps, Entries / MostEntriesPerStep);
            // With no setup inside, the archive itself is reported.
            EXPECT_EQ(finishedPath(), caseFolder.filePath("pkg.zip"));
            EXPECT_EQ(unpackedFolders(caseFolder), QStringList()) << "nothing unpacked stays";
        }
    }
}

// A setup whose name shows as another one is never reported: the archive
// is refused naming the entry, and nothing unpacked stays. A name of other
// scripts, or with an emoji, is a name as any other.
TEST_F(frmTCPTest, ASetupWhoseNameShowsAsAnotherIsRefused)
{
    const struct {
        const char* what;
        QString name;
        bool refused;
    } cases[] = {
        {"fullwidth letters", QString::fromUtf8("\uFF53\uFF45\uFF54\uFF55\uFF50.msi"), true},
        {"a Cyrillic е", QString::fromUtf8("s\u0435tup.exe"), true},
        {"division slashes", QString::fromUtf8("a\u2215..\u2215b.msi"), true},
        {"a folder of fullwidth full stops", QString::fromUtf8("a/\uFF0E\uFF0E/b.msi"), true},
        {"a no-break space", QString::fromUtf8("setup\u00A0.msi"), true},
        {"an emoji", QString::fromUtf8("Paket \U0001F4E6.msi"), false},
        {"a Chinese package", QString::fromUtf8("安装程序.msi"), false},
    };
    LocalHttpServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        tcp.setDownloadFolder(target.path());
        finished.clear();
        failed.clear();
        const QString zipPath = folder.filePath("source.zip");
        // A readme plus the case's entry, whose name is checked as a possible setup.
        ASSERT_TRUE(ziptest::writeZip(zipPath, {{"readme.txt", "r"}, {c.name, "MZ"}}));
        server.reply = LocalHttpServer::httpReply(fileBytes(zipPath), "Content-Type: application/zip");
        ASSERT_TRUE(fetch(server.baseUrl() + "/pkg.zip"));
        if (c.refused) {
            EXPECT_TRUE(finished.isEmpty());
            // The error shows the name percent-encoded from its UTF-8 bytes, with slash and space
            // left as they are, so lookalike characters appear as escapes.
            const QString shown = QString::fromLatin1(c.name.toUtf8().toPercentEncoding("/ "));
            EXPECT_TRUE(errorText().startsWith("src=winsock.close\r\nerr=2\r\nmsg=The archive entry '" + shown + "' "))
                << errorText().toStdString();
            EXPECT_EQ(unpackedFolders(QDir(target.path())), QStringList()) << "nothing unpacked stays";
        } else {
            ASSERT_EQ(errorText(), "");
            // A name in another script, or with an emoji, is reported as it is.
            EXPECT_TRUE(finishedPath().endsWith("/" + c.name)) << finishedPath().toStdString();
            EXPECT_EQ(fileBytes(finishedPath()), "MZ");
        }
    }
}

// A reply served as a zip that is none, or one cut short, is no setup: the
// transfer fails naming the archive's fault, and nothing unpacked stays.
TEST_F(frmTCPTest, AZipThatCannotBeReadFailsWithItsReason)
{
    const QString zipPath = folder.filePath("source.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{"setup.exe", "MZ setup"}, {"readme.txt", "read me"}}));
    const QByteArray zip = fileBytes(zipPath);
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {{"no zip", "PK\x03\x04 no archive at all"}, {"cut short", zip.left(zip.size() / 2)}};
    LocalHttpServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        tcp.setDownloadFolder(target.path());
        finished.clear();
        failed.clear();
        server.reply = LocalHttpServer::httpReply(c.body, "Content-Type: application/zip");
        ASSERT_TRUE(fetch(server.baseUrl() + "/setup.exe"));
        EXPECT_TRUE(finished.isEmpty()) << finishedPath().toStdString();
        // An unreadable archive fails at the close with err=1.
        EXPECT_TRUE(errorText().startsWith("src=winsock.close\r\nerr=1\r\nmsg=")) << errorText().toStdString();
        // The message says more than a few characters about the archive's fault.
        EXPECT_GT(errorText().size(), QStringLiteral("src=winsock.close\r\nerr=1\r\nmsg=").size() + 5);
        EXPECT_EQ(unpackedFolders(QDir(target.path())), QStringList()) << "nothing unpacked stays";
    }
}

TEST_F(frmTCPTest, TheBodyMustHaveTheExpectedDigestBeforeItIsUnpacked)
{
    const QString zipPath = folder.filePath("source.zip");
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{"setup.exe", "s"}}));
    const QByteArray zip = fileBytes(zipPath);
    LocalHttpServer server;
    server.reply = LocalHttpServer::httpReply(zip, "Content-Type: application/zip");
    QTemporaryDir target;
    tcp.setDownloadFolder(target.path());

    // A digest of other bytes: the body fails at the close, and nothing is unpacked.
    tcp.setExpectedSha256(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
    ASSERT_TRUE(fetch(server.baseUrl() + "/pkg.zip"));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(errorText().startsWith("src=winsock.close")) << errorText().toStdString();
    EXPECT_FALSE(QFile::exists(target.filePath("setup.exe")));

    failed.clear();
    // With the body's own digest, in lowercase hex, the setup is reported.
    tcp.setExpectedSha256(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
    ASSERT_TRUE(fetch(server.baseUrl() + "/pkg.zip"));
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(QFileInfo(finishedPath()).fileName(), "setup.exe");
    // The setup lies in an unpacked folder directly under the download folder.
    EXPECT_EQ(QFileInfo(QFileInfo(finishedPath()).absolutePath()).absolutePath(), target.path());
}

TEST_F(frmTCPTest, RepliesAndArchivesBeyondTheBoundAreErrorsAndLeaveNoFile)
{
    // Every body was once written to disk however long it was, and a small
    // zip could unpack to any size.
    const QString zipPath = folder.filePath("source.zip");
    // 100000 zero bytes compress to under 1000 bytes, so the archive passes the reply bound but
    // not the unpacked one.
    ASSERT_TRUE(ziptest::writeZip(zipPath, {{"setup.exe", QByteArray(100000, 0)}}));
    const QByteArray bomb = fileBytes(zipPath);
    ASSERT_LT(bomb.size(), 1000);
    struct Case {
        const char* what;
        QByteArray reply;
        QString errorStart; // "" when the transfer finishes
        QString leftFile;   // the file that stays, "" for none
    };
    // Exactly 1000 bytes finishes. 1001 bytes with Content-Length is refused from the header, and
    // a longer body without it once it passes the bound; a reply with no header block is refused
    // too. The small zip stays as big.bin but fails with err=3 when it would unpack past the
    // bound.
    const Case cases[] = {
        {"exactly the bound", LocalHttpServer::httpReply(QByteArray(1000, 'x')), "", "big.bin"},
        {"a Content-Length beyond the bound", LocalHttpServer::httpReply(QByteArray(1001, 'x')),
         "src=winsock.dataarrival\r\nerr=0\r\nmsg=The reply is longer than 1000 bytes.", ""},
        {"a body beyond the bound without Content-Length", "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(300000, 'x'),
         "src=winsock.dataarrival\r\nerr=0\r\nmsg=The reply is longer than 1000 bytes.", ""},
        {"no header block", QByteArray(5000, 'x'), "src=winsock.dataarrival\r\nerr=0\r\n", ""},
        {"a zip unpacking beyond the bound", LocalHttpServer::httpReply(bomb, "Content-Type: application/zip"),
         "src=winsock.close\r\nerr=3\r\nmsg=The archive unpacks to more than 1,000 bytes.", "big.bin"},
    };
    LocalHttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        tcp.setDownloadFolder(target.path());
        // Set for each case, since the bound applies to every transfer that follows.
        tcp.setMaxBytes(1000);
        finished.clear();
        failed.clear();
        server.reply = c.reply;
        ASSERT_TRUE(fetch(server.baseUrl() + "/big.bin"));
        if (c.errorStart.isEmpty()) {
            EXPECT_EQ(errorText(), "");
            EXPECT_EQ(QFileInfo(finishedPath()).size(), 1000);
        } else {
            EXPECT_TRUE(finished.isEmpty());
            EXPECT_TRUE(errorText().startsWith(c.errorStart)) << errorText().toStdString();
        }
        // Only files directly in the download folder count; the unpacked folders are checked
        // elsewhere.
        const QStringList left = QDir(target.path()).entryList(QDir::Files);
        EXPECT_EQ(left, c.leftFile.isEmpty() ? QStringList() : QStringList{c.leftFile});
    }
    // A bound of 0 is the default one.
    tcp.setDownloadFolder(folder.path());
    // With the default bound, the same archive unpacks its 100000-byte setup.
    tcp.setMaxBytes(0);
    finished.clear();
    failed.clear();
    server.reply = LocalHttpServer::httpReply(bomb, "Content-Type: application/zip");
    ASSERT_TRUE(fetch(server.baseUrl() + "/pkg.zip"));
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(QFileInfo(finishedPath()).size(), 100000);
}

} // namespace
