#pragma once
// A web server of the tests on 127.0.0.1: plain TCP, or TLS with a
// certificate of the test authority (for 127.0.0.1 and localhost, or for
// another host name). It records each request (up to its empty line) and
// answers it through onRequest, which by default writes `reply` and closes.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

class LocalHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Tls { None, ForLocalhost, ForOtherHost };

    explicit LocalHttpServer(Tls tls = Tls::None);
    ~LocalHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString baseUrl() const;

    QList<QByteArray> requests;
    QByteArray reply;
    std::function<void(QTcpSocket* socket)> onRequest;
    // The connection of the last request, for replies written later.
    QPointer<QTcpSocket> lastSocket;

    // An HTTP/1.0 reply with a status line, headers and body.
    static QByteArray httpReply(const QByteArray& body, const QByteArray& headers = "Content-Type: text/plain",
                                int status = 200);

signals:
    void requestReceived();

private:
    void onConnection(QTcpSocket* socket);
    std::unique_ptr<QTcpServer> m_server;
};

// The test authority's certificate, trusted by every TLS client of the test
// process for the object's lifetime.
class TrustTestAuthority {
public:
    TrustTestAuthority();
    ~TrustTestAuthority();

private:
    QSslConfiguration m_previous;
};

QString TestCertificateFile(const QString& name);
