#include "editor/shell/SingleInstance.h"

#include "editor/foundation/EditorOptions.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Acknowledge = QByteArrayLiteral("OK\n");
const QByteArray Refusal = QByteArrayLiteral("NO\n");

// How often the first copy checks that its socket still listens.
constexpr int ListenCheckMs = 1000;

std::optional<uid_t> readPeerUser(qintptr descriptor)
{
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
#else
    Q_UNUSED(descriptor);
    return std::nullopt;
#endif
}

SingleInstance::PeerUserReader& peerUserReader()
{
    static SingleInstance::PeerUserReader reader = &readPeerUser;
    return reader;
}

// The process at the other end, read from the socket itself: another
// user's process is refused even where the socket's file could be reached.
bool peerIsSameUser(QLocalSocket& socket)
{
    const std::optional<uid_t> peer = peerUserReader()(socket.socketDescriptor());
    return peer && *peer == getuid();
}

// Every name of a hand-over text ("|" between names) within the bound.
bool namesFit(const QString& text)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('|'), start);
        if (end < 0)
            end = text.size();
        if (end - start > SingleInstance::MaxNameChars)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent)
{
    m_retry = new QTimer(this);
    m_retry->setInterval(100);
    connect(m_retry, &QTimer::timeout, this, &SingleInstance::deliverPending);
    m_watch = new QTimer(this);
    m_watch->setInterval(ListenCheckMs);
    connect(m_watch, &QTimer::timeout, this, &SingleInstance::keepListening);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

void SingleInstance::SetPeerUserReader(PeerUserReader reader)
{
    peerUserReader() = reader ? std::move(reader) : DefaultPeerUserReader();
}

SingleInstance::PeerUserReader SingleInstance::DefaultPeerUserReader()
{
    return &readPeerUser;
}

bool SingleInstance::IsPrivateFolder(const QString& path, uid_t owner)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == owner && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString SingleInstance::SocketFolder()
{
    const uid_t user = getuid();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, user))
        return QDir::cleanPath(runtime);
    // The temporary folder is shared: a folder of the user's own in it, never
    // one that someone else made or may enter.
    const QString folder = QDir::tempPath() + QStringLiteral("/tledt56-") + QString::number(user);
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder, user) ? folder : QString();
}

QString SingleInstance::ServerName()
{
    const QString folder = SocketFolder();
    if (folder.isEmpty())
        return {};
    const QString user = QString::number(getuid());
    const QByteArray hash = QCryptographicHash::hash((foundation::ProductRegistryKey(true) + QLatin1Char('|') + user).toUtf8(),
                                                     QCryptographicHash::Sha256).toHex().left(16);
    return folder + QStringLiteral("/tledt56-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

bool SingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::AnotherCopyListens(int waitMs)
{
    const QString name = ServerName();
    if (name.isEmpty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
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
    if (name.isEmpty())
        return ListenResult::Failed;
    // Listening with access options puts a new socket in place of an
    // existing one, so the check for a running copy and the listen must not
    // interleave with another starting copy: a lock file orders them.
    QLockFile lock(name + QStringLiteral(".lock"));
    lock.tryLock(3000);
    if (AnotherCopyListens())
        return ListenResult::SecondCopy;
    // Left behind by a copy that ended without closing it.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name))
        return ListenResult::Failed;
    m_watch->start();
    return ListenResult::First;
}

void SingleInstance::keepListening()
{
    // The local server gives its socket up for good when accepting fails
    // (no file descriptors left, for one): listen again as soon as it can.
    if (!m_server || m_server->isListening())
        return;
    if (Listen() == ListenResult::SecondCopy)
        m_watch->stop();
}

void SingleInstance::SetReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    deliverPending();
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_waiting.size() >= MaxConnections || !peerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_waiting.insert(socket);
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] { dropConnection(socket); });
        deadline->start(m_connectionTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { dropConnection(socket); });
        readFrom(socket);
    }
}

void SingleInstance::dropConnection(QLocalSocket* socket)
{
    m_waiting.remove(socket);
    socket->disconnect(this);
    if (socket->state() != QLocalSocket::UnconnectedState)
        socket->abort();
    socket->deleteLater();
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (!m_waiting.contains(socket) || socket->bytesAvailable() < 4)
        return;
    // False when the answer did not reach the sender: it is gone.
    const auto answer = [this, socket](const QByteArray& word) {
        m_waiting.remove(socket);
        const bool reached = socket->write(word) == word.size() && socket->flush();
        socket->disconnectFromServer();
        return reached;
    };
    const QByteArray head = socket->peek(4);
    const qint32 length = qFromBigEndian<qint32>(head.constData());
    if (length < 0 || length > MaxTextBytes) {
        answer(Refusal);
        return;
    }
    if (socket->bytesAvailable() < 4 + length)
        return;
    socket->read(4);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(socket->read(length));
    if (decoder.hasError() || !namesFit(text)) {
        answer(Refusal);
        return;
    }
    // A sender that stopped waiting before this copy came to its text has
    // opened its files itself: taking them here too would open them twice.
    if (!answer(Acknowledge))
        return;
    m_pending << text;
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
    const QString name = ServerName();
    if (name.isEmpty())
        return SendResult::NoFirstCopy;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectMs))
        return SendResult::NoFirstCopy;
    // The user's file names go to no one else.
    if (!peerIsSameUser(socket)) {
        socket.abort();
        return SendResult::OtherUser;
    }

    const QByteArray bytes = text.toUtf8();
    QByteArray frame(4, '\0');
    qToBigEndian<qint32>(qint32(qMin<qsizetype>(bytes.size(), std::numeric_limits<qint32>::max())), frame.data());
    frame += bytes;
    QDeadlineTimer deadline(ackMs);
    socket.write(frame);
    // A refusing copy may answer and close before the whole text is out.
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }

    QByteArray answer;
    while (answer.size() < Acknowledge.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.read(Acknowledge.size() - answer.size());
        if (deadline.hasExpired())
            break;
    }
    if (answer == Acknowledge)
        return SendResult::Delivered;
    return answer == Refusal ? SendResult::Refused : SendResult::NoAcknowledge;
}
