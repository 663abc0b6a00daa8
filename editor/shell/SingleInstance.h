#pragma once
// One running copy of the editor per user. The first copy listens on a
// local socket that only its user can reach; a second copy sends its
// hand-over text there, waits for the first copy's acknowledgement and ends.
//
// Wire format: the hand-over text as UTF-8, preceded by its length as a
// 32-bit big-endian number; the first copy answers "OK\n" once it holds
// the text. An empty text only brings the first copy to the front.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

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
        NoFirstCopy,   // nobody listens
        NoAcknowledge, // a copy listens but did not answer in time
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path: in the user's runtime folder, named after the
    // product key and the user, so two users never meet.
    static QString ServerName();

    ListenResult Listen();
    bool IsListening() const;

    // Takes each received text. Returns false while it cannot take texts
    // yet (no main window): the text then waits and is offered again.
    using Receiver = std::function<bool(const QString& text)>;
    void SetReceiver(Receiver receiver);
    // Texts received and not yet taken.
    QStringList Pending() const { return m_pending; }

    // Sends text to the listening copy: waits at most connectMs for the
    // connection and ackMs for the acknowledgement, sleeping on the socket.
    static SendResult SendHandOver(const QString& text, int connectMs = 20000, int ackMs = 10000);
    // True when a copy accepts connections on the socket.
    static bool AnotherCopyListens(int waitMs = 1000);

    static constexpr qint32 MaxTextBytes = 1 << 20;

private:
    void acceptConnection();
    void readFrom(QLocalSocket* socket);
    void deliverPending();

    QLocalServer* m_server = nullptr;
    QTimer* m_retry = nullptr;
    Receiver m_receiver;
    QStringList m_pending;
};
