#pragma once
// frmTCP: the hidden transfer object of the update check. It fetches one URL
// with a single HTTP/1.0 GET into a file of a private download folder,
// reports progress, unpacks a zip reply into a fresh folder beside it (in
// steps from the event loop that report their progress and stop at abort) and
// reports the resulting file when the server has closed the connection. An
// unpacked folder without a setup is removed in steps as well; one left at
// abort is removed in the background.
//
// "https://" URLs go over TLS with the certificate and host-name checks of
// the system's trust store; every other URL (also one without a scheme) over
// plain TCP. A reply whose status is not 2xx, a connection closed before
// anything arrived, a header block cut off, a body shorter than its
// Content-Length, a body whose SHA-256 differs from the expected one and a
// body or unpacked zip longer than the bound are errors, never a finished
// download.

#include "update/check/HttpReplyReader.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class FolderRemoval;
class QAbstractSocket;
class QTemporaryDir;
class ZipExtractor;

class frmTCP : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr qint64 DefaultMaxBytes = 512LL * 1024 * 1024;

    explicit frmTCP(QObject* parent = nullptr);
    ~frmTCP() override;

    // Stops the timer, closes the socket and stops an unpacking under way
    // (what it wrote is removed); no event follows.
    void abort();
    // Starts a transfer of the URL (closing a running one); returns at once.
    void GetPage(const QString& url);

    // The folder the download goes to; the owner makes it private.
    void setDownloadFolder(const QString& folder) { m_folder = folder; }
    // The SHA-256 the body must have (lower-case hex), "" for none.
    void setExpectedSha256(const QByteArray& hex) { m_expectedSha256 = hex; }
    // The most bytes the body may hold, and a zip body's entries together
    // (0: DefaultMaxBytes). A longer reply ends in Error as soon as its
    // Content-Length or its received bytes pass the bound, and what was
    // written of it is removed.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes > 0 ? bytes : DefaultMaxBytes; }
    // Milliseconds without activity after which the transfer fails.
    void setTimeoutInterval(int ms) { m_timer.setInterval(ms); }
    // The language of the transfer's and the unpacking's texts: 1 German,
    // any other English. "Connection timeout" is told as it is.
    void setLanguage(qint16 language) { m_language = language; }

    // Where the body goes: the URL's file name, or the dated name.
    QString DownloadFile() const { return m_downloadFile; }

signals:
    void StartDownload();
    void Progress(qint32 complete, qint32 current);
    void Finish(const QString& tempfile);
    void Error(const QString& errormsg);

private:
    void onConnected();
    void onReadyRead();
    void onRemoteClosed();
    void onSocketError();
    void onTimeout();
    // Ends the transfer without any further event.
    void stopTransfer();
    void fail(const QString& source, qint64 number, const QString& description);
    void failTooLarge();
    // After the body was written: reports it, or unpacks a zip body in
    // steps (unpackStep) and reports the setup it holds.
    void reportBody();
    void unpackStep();
    void unpackEnded(qint16 result);
    // Removes an archive unpacked in vain in steps, then reports the archive.
    void removalStep();
    // The file to report once a zip body is unpacked.
    QString unpackedSetup();
    // A text of the transfer in its language.
    QString say(const char* english) const;
    // Why the download file could not be opened or written (errno).
    QString fileFailure() const;
    // Why the socket failed, in the transfer's language where it is known.
    QString socketFailure() const;

    QTimer m_timer;
    QPointer<QAbstractSocket> m_socket;
    bool m_tls = false;
    QString m_host;
    QString m_path;
    QString m_fileName;
    QString m_folder;
    QString m_downloadFile;
    QByteArray m_expectedSha256;
    QCryptographicHash m_sha256{QCryptographicHash::Sha256};
    HttpReplyReader m_reply;
    QString m_contentType;
    qint32 m_contentLength = 0;
    qint64 m_received = 0;
    qint64 m_maxBytes = DefaultMaxBytes;
    bool m_closed = true;
    qint16 m_language = 0;
    // The unpacking of a zip body, between its steps.
    static constexpr qint64 UnpackStepBytes = 4 * 1024 * 1024;
    std::unique_ptr<ZipExtractor> m_zip;
    std::unique_ptr<QTemporaryDir> m_unpacked;
    QTimer m_unpackTimer;
    // The removal of an unpacking that held no setup, between its steps.
    static constexpr qint64 RemovalStepEntries = 500;
    std::unique_ptr<FolderRemoval> m_removal;
    qint64 m_removalTotal = 0;
    QTimer m_removalTimer;
};

// The three-line error text of the update tools.
QString UpdateErrorText(const QString& source, qint64 number, const QString& description);
