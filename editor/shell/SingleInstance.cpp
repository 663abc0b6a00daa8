#include "editor/shell/SingleInstance.h"

#include "editor/shell/EditorOptions.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray Acknowledge = QByteArrayLiteral("OK\n");

// The peer's user, read from the socket itself; another user's process is
// refused even if the socket's file mode were loosened.
bool peerIsSameUser(QLocalSocket* socket)
{
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent)
{
    m_retry = new QTimer(this);
    m_retry->setInterval(100);
    connect(m_retry, &QTimer::timeout, this, &SingleInstance::deliverPending);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::ServerName()
{
    const QString user = QString::number(getuid());
    const QByteArray hash = QCryptographicHash::hash((Globals::ProductRegistryKey(true) + QLatin1Char('|') + user).toUtf8(),
                                                     QCryptographicHash::Sha256).toHex().left(16);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/tledt56-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
    return QDir::tempPath() + QStringLiteral("/tledt56-") + user + QLatin1Char('-') + QString::fromLatin1(hash)
        + QStringLiteral(".sock");
}

bool SingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::AnotherCopyListens(int waitMs)
{
    QLocalSocket probe;
    probe.connectToServer(ServerName());
    const bool connected = probe.waitForConnected(waitMs);
    probe.abort();
    return connected;
}

SingleInstance::ListenResult SingleInstance::Listen()
{
    if (IsListening())
        return ListenResult::First;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    }
    const QString name = ServerName();
    // Listening with access options puts a new socket in place of an
    // existing one, so the check for a running copy and the listen must not
    // interleave with another starting copy: a lock file orders them.
    QLockFile lock(name + QStringLiteral(".lock"));
    lock.tryLock(3000);
    if (AnotherCopyListens())
        return ListenResult::SecondCopy;
    // Left behind by a copy that ended without closing it.
    QLocalServer::removeServer(name);
    return m_server->listen(name) ? ListenResult::First : ListenResult::Failed;
}

void SingleInstance::SetReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    deliverPending();
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->property("done").toBool() || socket->bytesAvailable() < 4)
        return;
    QByteArray head = socket->peek(4);
    const qint32 length = qFromBigEndian<qint32>(head.constData());
    if (length < 0 || length > MaxTextBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + length)
        return;
    socket->read(4);
    const QString text = QString::fromUtf8(socket->read(length));
    socket->setProperty("done", true);
    m_pending << text;
    socket->write(Acknowledge);
    socket->flush();
    socket->disconnectFromServer();
    deliverPending();
}

void SingleInstance::deliverPending()
{
    while (!m_pending.isEmpty() && m_receiver) {
        if (!m_receiver(m_pending.first()))
            break;
        m_pending.removeFirst();
    }
    if (m_pending.isEmpty())
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
}

SingleInstance::SendResult SingleInstance::SendHandOver(const QString& text, int connectMs, int ackMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(connectMs))
        return SendResult::NoFirstCopy;

    const QByteArray bytes = text.toUtf8();
    QByteArray frame(4, '\0');
    qToBigEndian<qint32>(qint32(bytes.size()), frame.data());
    frame += bytes;
    QDeadlineTimer deadline(ackMs);
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return SendResult::NoAcknowledge;
    }

    QByteArray answer;
    while (answer.size() < Acknowledge.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.read(Acknowledge.size() - answer.size());
        if (deadline.hasExpired())
            break;
    }
    return answer == Acknowledge ? SendResult::Delivered : SendResult::NoAcknowledge;
}
