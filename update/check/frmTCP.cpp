/*
 * Downloads one file over HTTP or HTTPS and, when it is a zip archive, unpacks it and looks for an
 * installer. GetPage splits the URL and opens a socket; onConnected creates the download file and
 * sends the request; onReadyRead passes the bytes through HttpReplyReader, appends the body to the
 * file and feeds a SHA-256 digest. When the server closes, onRemoteClosed checks the length and
 * the digest and calls reportBody. Unpacking, and the removal of an unpacked folder that holds no
 * installer, run in steps from zero-interval timers. stopTransfer tears everything down and sets
 * m_closed, so late socket signals are ignored; each failure calls it before emitting Error.
 */
#include "update/check/frmTCP.h"

#include "update/check/FolderRemoval.h"
#include "update/check/UpdateTexts.h"
#include "common/utility/UtilityFiles.h"
#include "common/vb/SystemError.h"
#include "common/vb/Variant.h"
#include "common/zip/ZipExtractor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>

namespace {

// The error number reported with each failure to use the download folder or file.
constexpr qint64 FileAccessError = 75;

QString datedFileName()
{
    // Local time to the second, so two downloads in the same second get the same name.
    return QStringLiteral("ZUpdateFile.") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
           + QStringLiteral(".tmp");
}

// Only a plain base name is used as the download's file name.
bool isPlainName(const QString& name)
{
    // Rejects ".", "..", any "/" and NUL, so the name cannot leave the download folder through
    // those.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

qint32 clampedCount(qint64 value)
{
    // Progress takes 32-bit counts; anything larger is reported as the largest qint32.
    return static_cast<qint32>(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

} // namespace

QString UpdateErrorText(const QString& source, qint64 number, const QString& description)
{
    // Three lines joined by CR LF, such as "src=winsock.close", "err=0" and "msg=" followed by the
    // reason.
    return QStringLiteral("src=") + source + QStringLiteral("\r\nerr=") + QString::number(number)
           + QStringLiteral("\r\nmsg=") + description;
}

frmTCP::frmTCP(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TCP Communication"));
    m_timer.setSingleShot(true);
    // Single-shot and restarted after each read, so it measures silence rather than the transfer's
    // whole time.
    m_timer.setInterval(DefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &frmTCP::onTimeout);
    // An interval of 0 fires on each pass of the event loop, one step per pass.
    m_unpackTimer.setInterval(0);
    connect(&m_unpackTimer, &QTimer::timeout, this, &frmTCP::unpackStep);
    m_removalTimer.setInterval(0);
    connect(&m_removalTimer, &QTimer::timeout, this, &frmTCP::removalStep);
}

frmTCP::~frmTCP()
{
    stopTransfer();
}

void frmTCP::stopTransfer()
{
    m_timer.stop();
    // An unpacking under way stops, and what it wrote goes.
    m_unpackTimer.stop();
    m_removalTimer.stop();
    // Both exist only while unpacking is under way. Abandon stops the extractor, and autoRemove is
    // turned off so the QTemporaryDir's destructor does not remove the folder at once;
    // FolderRemoval removes it instead.
    if (m_zip && m_unpacked) {
        // What the unpacking wrote goes with its folder, in the background:
        // thousands of small files take long to remove.
        m_zip->Abandon();
        m_unpacked->setAutoRemove(false);
        m_removal = std::make_unique<FolderRemoval>(m_unpacked->path());
    }
    m_zip.reset();
    m_unpacked.reset();
    // A removal under way goes on without the window waiting for it.
    FolderRemoval::finishInBackground(std::move(m_removal));
    m_closed = true;
    if (m_socket) {
        // Disconnected first, so abort() sends no disconnected or error signal back here;
        // deleteLater because this may run inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void frmTCP::abort()
{
    stopTransfer();
}

void frmTCP::fail(const QString& source, qint64 number, const QString& description)
{
    stopTransfer();
    // The transfer is torn down before Error is emitted, so a slot of Error finds no transfer
    // under way.
    emit Error(UpdateErrorText(source, number, description));
}

void frmTCP::failTooLarge()
{
    stopTransfer();
    // Only this failure deletes the partial download; the other failures leave what was written.
    QFile::remove(m_downloadFile);
    emit Error(UpdateErrorText(QStringLiteral("winsock.dataarrival"), 0,
                               say("The reply is longer than %1 bytes.").arg(m_maxBytes)));
}

void frmTCP::GetPage(const QString& url)
{
    stopTransfer();
    QString u = url;
    m_tls = false;
    // Without "://" the whole text is read as host, optional port and path, over plain HTTP.
    const qsizetype scheme = u.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        m_tls = u.left(scheme).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        u = u.mid(scheme + 3);
    }
    m_path.clear();
    const qsizetype slash = u.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        m_path = u.mid(slash + 1);
        u = u.left(slash);
    }
    quint16 port = m_tls ? 443 : 80;
    const qsizetype colon = u.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const double value = vb::Val(u.mid(colon + 1));
        // vb::Val reads the leading number ("8080x" gives 8080); a value outside 0 to 65535 gives
        // port 0.
        port = value >= 0 && value <= 65535 ? static_cast<quint16>(std::lround(value)) : 0;
        u = u.left(colon);
    }
    m_host = u;
    m_fileName.clear();
    // The name is the last segment after "/", any query text included; a path without "/" is used
    // whole unless it holds "?". An empty name makes onConnected use datedFileName.
    if (m_path.contains(QLatin1Char('/')))
        m_fileName = m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
    else if (!m_path.contains(QLatin1Char('?')))
        m_fileName = m_path;

    // The timer covers the connection as well, and clearing m_closed lets the new socket's signals
    // through.
    m_timer.start();
    m_closed = false;
    if (m_tls) {
        auto* socket = new QSslSocket(this);
        m_socket = socket;
        // For TLS the request waits for encrypted() rather than connected(), so nothing is written
        // before the handshake ends.
        connect(socket, &QSslSocket::encrypted, this, &frmTCP::onConnected);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QAbstractSocket::connected, this, &frmTCP::onConnected);
    }
    connect(m_socket, &QIODevice::readyRead, this, &frmTCP::onReadyRead);
    connect(m_socket, &QAbstractSocket::disconnected, this, &frmTCP::onRemoteClosed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &frmTCP::onSocketError);
    if (m_tls)
        static_cast<QSslSocket*>(m_socket.data())->connectToHostEncrypted(m_host, port);
    else
        m_socket->connectToHost(m_host, port);
}

void frmTCP::onConnected()
{
    // Reset for each connection, so nothing of an earlier reply carries over.
    m_reply = HttpReplyReader();
    m_contentLength = 0;
    m_contentType.clear();
    m_received = 0;
    m_sha256.reset();
    // An empty or missing folder fails before any file is made.
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        fail(QStringLiteral("winsock.connect"), FileAccessError, say("The download folder is missing."));
        return;
    }
    m_downloadFile = UtilityGlobal::CombinePath(m_folder, isPlainName(m_fileName) ? m_fileName : datedFileName());
    QFile file(m_downloadFile);
    // errno is cleared so fileFailure reports this open's own reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("winsock.connect"), FileAccessError, fileFailure());
        return;
    }
    // Opened only to create or empty the file; each body chunk reopens it to append.
    file.close();
    const QString scheme = m_tls ? QStringLiteral("https://") : QStringLiteral("http://");
    // An HTTP/1.0 request, so the server closes the connection after the body, and onRemoteClosed
    // takes that close as the download's end.
    const QByteArray request =
        "GET " + (scheme + m_host + QLatin1Char('/') + m_path).toUtf8() + " HTTP/1.0\n\n";
    m_socket->write(request);
    emit StartDownload();
}

void frmTCP::onReadyRead()
{
    if (m_closed || !m_socket)
        return;
    // Stopped while the bytes are handled; it restarts at the end only if the transfer is still
    // open.
    m_timer.stop();
    const bool headerBefore = m_reply.headerRead();
    // The reader keeps back header bytes; what it returns is body.
    const QByteArray body = m_reply.feed(m_socket->readAll());
    if (m_reply.headerTooLong()) {
        fail(QStringLiteral("winsock.dataarrival"), 0, say("The reply's header block is too long."));
        return;
    }
    // Status, length and type are read once, on the read that completes the header block.
    if (m_reply.headerRead() && !headerBefore) {
        const int status = m_reply.statusCode();
        // Any status outside 200 to 299, a redirect included, fails with the status as its number.
        if (status < 200 || status > 299) {
            fail(QStringLiteral("winsock.dataarrival"), status,
                 say("The server answered: ") + m_reply.statusLine());
            return;
        }
        m_contentLength = m_reply.headerNumber(QStringLiteral("Content-Length"));
        m_contentType = m_reply.header(QStringLiteral("Content-Type"));
        // A declared length over the bound fails before any body byte is written.
        if (m_contentLength > m_maxBytes) {
            failTooLarge();
            return;
        }
    }
    // Compared against the room left, so no sum can overflow: with m_maxBytes 1000 and m_received
    // 900, a 101-byte body fails.
    if (body.size() > m_maxBytes - m_received) {
        failTooLarge();
        return;
    }
    if (!body.isEmpty()) {
        QFile file(m_downloadFile);
        errno = 0;
        // A short write counts as a failure, the same as a failed open.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(body) != body.size()) {
            fail(QStringLiteral("winsock.dataarrival"), FileAccessError, fileFailure());
            return;
        }
        // The digest covers exactly the bytes written, in the same order.
        m_sha256.addData(body);
        m_received += body.size();
    }
    // Progress starts once the header is read, even with no body yet; without a Content-Length
    // header the total is 0.
    if (m_reply.headerRead() || !body.isEmpty()) {
        // A slot of Progress may abort or delete this object: QPointer catches deletion, m_closed
        // catches abort, and in both cases the timer stays stopped.
        QPointer<frmTCP> alive(this);
        emit Progress(m_contentLength, clampedCount(m_received));
        if (!alive || m_closed)
            return;
    }
    m_timer.start();
}

void frmTCP::onRemoteClosed()
{
    if (m_closed)
        return; // the end of a transfer is reported once
    // Data still buffered at the close is read first, so the last chunk counts in the checks that
    // follow.
    if (m_socket && m_socket->bytesAvailable() > 0) {
        onReadyRead();
        if (m_closed)
            return;
    }
    // Torn down before the checks, so neither an Error slot nor a Finish slot sees an open socket.
    stopTransfer();
    const auto closeError = [this](qint64 number, const QString& text) {
        emit Error(UpdateErrorText(QStringLiteral("winsock.close"), number, text));
    };
    // The checks run in order (nothing arrived, header block cut off, body short, digest wrong),
    // and each failure is reported with number 0.
    if (!m_reply.anythingArrived()) {
        closeError(0, say("The connection closed before a reply arrived."));
        return;
    }
    if (m_reply.headerIncomplete()) {
        closeError(0, say("The connection closed inside the reply's header block."));
        return;
    }
    // With no Content-Length (0), any length is accepted.
    if (m_contentLength > 0 && m_received < m_contentLength) {
        closeError(0, say("The reply ended after %1 of %2 bytes.").arg(m_received).arg(m_contentLength));
        return;
    }
    // toHex gives lower case, so the expected digest is lowered to match; an empty expected digest
    // skips the check.
    if (!m_expectedSha256.isEmpty() && m_sha256.result().toHex() != m_expectedSha256.toLower()) {
        closeError(0, say("The download does not have the expected SHA-256 digest."));
        return;
    }
    reportBody();
}

void frmTCP::reportBody()
{
    // The Content-Type is compared whole, so "application/zip" with any parameter after it is
    // reported as a plain file.
    if (m_contentType.toLower() != QLatin1String("application/zip")) {
        emit Finish(m_downloadFile);
        return;
    }
    // The archive unpacks into a fresh folder of its own: an entry of the
    // archive's own name (a zip served as setup.exe) lands beside it, not on it.
    m_unpacked = std::make_unique<QTemporaryDir>(UtilityGlobal::CombinePath(m_folder, QStringLiteral("unpacked-XXXXXX")));
    if (!m_unpacked->isValid()) {
        const QString reason = m_unpacked->errorString();
        m_unpacked.reset();
        emit Error(UpdateErrorText(QStringLiteral("winsock.close"), FileAccessError,
                                   say("The folder to unpack the archive into could not be made: ") + reason));
        return;
    }
    m_zip = std::make_unique<ZipExtractor>();
    m_zip->ZipFile = m_downloadFile;
    m_zip->UseFolderNames = true;
    m_zip->Destination = m_unpacked->path();
    m_zip->Overwrite = true;
    // Unpacked data is held to the same byte bound as the download.
    m_zip->MaxBytes = m_maxBytes;
    m_zip->Language = m_language;
    // Unpacked in steps, each from the event loop as the download's reads
    // are: the progress shows and abort() is heard between them.
    const qint16 result = m_zip->Begin();
    // Begin may finish or fail at once, and then unpackEnded runs without the timer.
    if (result == ZipExtractor::Unpacking)
        m_unpackTimer.start();
    else
        unpackEnded(result);
}

void frmTCP::unpackStep()
{
    if (!m_zip)
        return;
    // Each pass unpacks at most UnpackStepBytes.
    const qint16 result = m_zip->Continue(UnpackStepBytes);
    emit Progress(clampedCount(m_zip->BytesTotal()), clampedCount(m_zip->BytesWritten()));
    // m_zip is tested again because a Progress slot that calls abort() resets it through
    // stopTransfer.
    if (!m_zip || result == ZipExtractor::Unpacking)
        return; // aborted from a slot of the progress, or more to come
    unpackEnded(result);
}

void frmTCP::unpackEnded(qint16 result)
{
    m_unpackTimer.stop();
    // An archive that cannot be read (damaged, cut short) is no setup:
    // its reason is told, as a refused one's is.
    if (result != ZipExtractor::Extracted) {
        // The reason is read before the extractor goes; resetting m_unpacked while autoRemove is
        // on removes what was written.
        const QString reason = m_zip->ErrorText();
        m_zip.reset();
        m_unpacked.reset();
        emit Error(UpdateErrorText(QStringLiteral("winsock.close"), result, reason));
        return;
    }
    // Looked up while m_zip and m_unpacked still exist, since unpackedSetup reads both.
    const QString found = unpackedSetup();
    // The entries plus the folder itself, the total that removalStep reports against.
    m_removalTotal = m_zip->EntryCount() + 1;
    m_zip.reset();
    // Kept on disk: a found installer lives inside it, and otherwise FolderRemoval removes it in
    // steps rather than the destructor at once.
    m_unpacked->setAutoRemove(false);
    const QString unpacked = m_unpacked->path();
    m_unpacked.reset();
    if (!found.isEmpty()) {
        emit Finish(found);
        return;
    }
    // Nothing to start: what was unpacked goes, in steps as it came (an
    // archive of many small files takes long to remove), and then the
    // archive itself is reported.
    m_removal = std::make_unique<FolderRemoval>(unpacked);
    m_removalTimer.start();
}

void frmTCP::removalStep()
{
    if (!m_removal)
        return;
    m_removal->step(RemovalStepEntries);
    const qint64 removed = m_removal->removed();
    // The total is raised to the removed count if more entries are removed than expected, so the
    // count never exceeds the total.
    emit Progress(clampedCount(std::max(m_removalTotal, removed)), clampedCount(removed));
    if (!m_removal || !m_removal->done())
        return; // aborted from a slot of the progress, or more to come
    m_removalTimer.stop();
    m_removal.reset();
    // With no installer found, the archive itself is reported.
    emit Finish(m_downloadFile);
}

QString frmTCP::unpackedSetup()
{
    // The entries listed are those the extractor judged: a name that shows
    // as another one (a look-alike of "setup.exe") had the archive refused.
    const ZipExtractor& zip = *m_zip;
    const auto findEntry = [&](auto matches) -> QString {
        // Entries are numbered from 1 to EntryCount, and the first match in archive order wins.
        for (qint32 i = 1; i <= zip.EntryCount(); ++i) {
            UtilityGlobal::PathParts parts;
            if (UtilityGlobal::SplitPath(zip.EntryName(i), parts) && matches(parts))
                return UtilityGlobal::CombinePath(m_unpacked->path(), zip.EntryName(i));
        }
        return QString();
    };
    // An entry whose FullPath is "setup.exe" (case ignored) is preferred; only without one is the
    // first entry with the extension "msi" taken.
    QString found = findEntry([](const UtilityGlobal::PathParts& p) { return p.FullPath.toLower() == "setup.exe"; });
    if (found.isEmpty())
        found = findEntry([](const UtilityGlobal::PathParts& p) { return p.Extension.toLower() == "msi"; });
    return found;
}

void frmTCP::onSocketError()
{
    if (m_closed || !m_socket)
        return;
    // A remote close is reported by disconnected(), after the last data.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    // The socket's error value is the reported number.
    fail(QStringLiteral("winsock.error"), m_socket->error(), socketFailure());
}

QString frmTCP::say(const char* english) const
{
    // m_language 1 gives German, any other value English.
    return UpdateText(english, m_language);
}

QString frmTCP::fileFailure() const
{
    // The system's reason, in the caller's language, not Qt's English.
    const int reason = errno != 0 ? errno : EIO;
    // A language of 1 passes 1 to SystemErrorText, and any other passes 2.
    return say("The download file could not be written: ") + vb::SystemErrorText(reason, m_language == 1 ? 1 : 2);
}

QString frmTCP::socketFailure() const
{
    // The common errors get their own translated text; the rest get the socket's errorString.
    switch (m_socket->error()) {
    case QAbstractSocket::HostNotFoundError:
        return say("The server was not found.");
    case QAbstractSocket::ConnectionRefusedError:
        return say("The server refused the connection.");
    case QAbstractSocket::NetworkError:
        return say("The network cannot be reached.");
    case QAbstractSocket::SslHandshakeFailedError:
        // The certificate's fault is the library's text: it names details.
        return say("The secure connection could not be set up: ") + m_socket->errorString();
    default:
        return m_socket->errorString();
    }
}

void frmTCP::onTimeout()
{
    // A timeout reports a fixed English text without the src, err and msg lines that other
    // failures carry.
    stopTransfer();
    emit Error(QStringLiteral("Connection timeout"));
}
