#pragma once
// One running copy of the editor per user. The first copy listens on a
// local socket that only its user can reach; a second copy sends its
// hand-over text there, waits for the first copy's answer and ends.
//
// Wire format: the hand-over text as UTF-8, preceded by its length as a
// 32-bit big-endian number; the first copy answers "OK\n" once it holds
// the text, or "NO\n" when it refuses it (longer than MaxTextBytes, not
// UTF-8, or a name longer than MaxNameChars): the sender keeps that text.
// A text whose sender has gone when the answer is written is not taken.
// An empty text only brings the first copy to the front.
//
// The socket lies in a folder that only the user can enter: the runtime
// folder, or a folder of the user's own in the temporary folder. Both ends
// check that the other end runs as the same user.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QTimer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class ListenResult {
        First,      // this copy listens now (a stale socket was recovered)
        SecondCopy, // another copy answers on the socket
        Failed,     // the socket could not be set up; run alone
    };
    enum class SendResult {
        Delivered,     // the first copy acknowledged the text
        NoFirstCopy,   // nobody listens, or there is no safe place for the socket
        NoAcknowledge, // a copy listens but did not answer in time
        Refused,       // the first copy refused the text
        OtherUser,     // the listener runs as another user: nothing was sent
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path, named after the product key and the user so two
    // users never meet; "" when no safe folder is there for it.
    static QString ServerName();
    // The folder of the socket: the runtime folder ($XDG_RUNTIME_DIR) when
    // it is private, else "tledt56-<uid>" in the temporary folder, made with
    // mode 0700 when missing; "" when neither is private.
    static QString SocketFolder();
    // True when path is a folder itself (not a link to one) owned by owner
    // that grants nothing to its group or others.
    static bool IsPrivateFolder(const QString& path, uid_t owner);

    ListenResult Listen();
    bool IsListening() const;

    // Takes each received text. Returns false while it cannot take texts
    // yet (no main window): the text then waits and is offered again.
    using Receiver = std::function<bool(const QString& text)>;
    void SetReceiver(Receiver receiver);
    // Texts received and not yet taken.
    QStringList Pending() const { return m_pending; }

    // A connection that has not delivered its text within timeoutMs is
    // closed.
    void SetConnectionTimeout(int timeoutMs) { m_connectionTimeoutMs = timeoutMs; }
    // Connections that wait for their text; beyond MaxConnections a new one
    // is closed at once.
    int WaitingConnections() const { return int(m_waiting.size()); }

    // Sends text to the listening copy: waits at most connectMs for the
    // connection and ackMs for the answer, sleeping on the socket. A copy
    // that is idle answers at once; one that is busy or hung for longer
    // than AnswerWaitMs is not waited for, so the user's start goes on (the
    // files are then opened by the starting copy; the busy copy, when it
    // comes to the text, finds its sender gone and leaves it).
    static constexpr int AnswerWaitMs = 3000;
    static SendResult SendHandOver(const QString& text, int connectMs = AnswerWaitMs, int ackMs = AnswerWaitMs);
    // True when a copy accepts connections on the socket.
    static bool AnotherCopyListens(int waitMs = 1000);

    // Reads the user id of the process at the other end of a connected
    // socket (nothing when it cannot be read). The program reads the
    // socket's peer credentials; tests put a stranger there.
    using PeerUserReader = std::function<std::optional<uid_t>(qintptr descriptor)>;
    static void SetPeerUserReader(PeerUserReader reader);
    static PeerUserReader DefaultPeerUserReader();

    static constexpr qint32 MaxTextBytes = 1 << 20;
    // Longer than any path the system opens.
    static constexpr int MaxNameChars = 4096;
    static constexpr int MaxConnections = 64;
    static constexpr int DefaultConnectionTimeoutMs = 5000;

private:
    void acceptConnection();
    void readFrom(QLocalSocket* socket);
    void dropConnection(QLocalSocket* socket);
    void deliverPending();
    void keepListening();

    QLocalServer* m_server = nullptr;
    QTimer* m_retry = nullptr;
    QTimer* m_watch = nullptr;
    Receiver m_receiver;
    QStringList m_pending;
    QSet<QLocalSocket*> m_waiting;
    int m_connectionTimeoutMs = DefaultConnectionTimeoutMs;
};
