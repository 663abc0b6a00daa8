#include "update/check/tests/LocalHttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

QString TestCertificateFile(const QString& name)
{
    // UPDATE_TEST_CERTIFICATES must be a string literal, since it is joined with "/" at compile
    // time.
    return QStringLiteral(UPDATE_TEST_CERTIFICATES "/") + name;
}

namespace {

QSslConfiguration serverConfiguration(const QString& name)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile certificate(TestCertificateFile(name + QStringLiteral(".pem")));
    QFile key(TestCertificateFile(name + QStringLiteral(".key")));
    // If either file cannot be opened, the configuration goes on without a local certificate or
    // key.
    if (certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        configuration.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        // The key is read as an elliptic-curve key in PEM form.
        configuration.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace

LocalHttpServer::LocalHttpServer(Tls tls)
{
    if (tls == Tls::None) {
        m_server = std::make_unique<QTcpServer>();
        connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                onConnection(socket);
        });
    } else {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(
            serverConfiguration(tls == Tls::ForLocalhost ? QStringLiteral("localhost") : QStringLiteral("wronghost")));
        // QSslServer offers its connections through pendingConnectionAvailable, emitted once the
        // TLS handshake is done. The loop takes every waiting connection, because one signal may
        // stand for several.
        connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                onConnection(socket);
        });
        // The lambdas read m_server only when they run, so moving the server in after connecting
        // is enough.
        m_server = std::move(server);
    }
    // No port is given, so the system picks a free one, and port() reports it.
    m_server->listen(QHostAddress::LocalHost);
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QString LocalHttpServer::baseUrl() const
{
    // The scheme follows the type of server object, since the Tls value itself is not kept.
    const bool tls = qobject_cast<QSslServer*>(m_server.get()) != nullptr;
    return (tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) + QString::number(port());
}

QByteArray LocalHttpServer::httpReply(const QByteArray& body, const QByteArray& headers, int status)
{
    // For example, httpReply("hi") gives "HTTP/1.0 200 OK\r\nContent-Type:
    // text/plain\r\nContent-Length: 2\r\n\r\nhi". The headers argument carries no line break of
    // its own, so one is added before Content-Length.
    return "HTTP/1.0 " + QByteArray::number(status) + " " + (status == 200 ? "OK" : "Failed") + "\r\n" + headers
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void LocalHttpServer::onConnection(QTcpSocket* socket)
{
    // Parented to the server, each socket lives until the server is destroyed, which keeps
    // lastSocket usable for replies written later.
    socket->setParent(this);
    // The buffer is held by the lambda and keeps the bytes of a request that arrives over several
    // reads.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QIODevice::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        // A request counts as complete once the gathered bytes end in two line feeds, as
        // "\r\n\r\n" does. If more bytes follow the empty line in the same read, the request stays
        // unrecorded.
        if (!received->endsWith("\n\n"))
            return;
        requests.append(*received);
        received->clear();
        lastSocket = socket;
        if (onRequest) {
            onRequest(socket);
        } else {
            socket->write(reply);
            socket->disconnectFromHost();
        }
        emit requestReceived();
    });
}

// m_previous keeps the default configuration from before, so the destructor can restore it. The
// new default is a copy of it with the CA certificates of test-ca.pem added.
TrustTestAuthority::TrustTestAuthority() : m_previous(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration configuration = m_previous;
    configuration.addCaCertificates(TestCertificateFile(QStringLiteral("test-ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

TrustTestAuthority::~TrustTestAuthority()
{
    QSslConfiguration::setDefaultConfiguration(m_previous);
}
