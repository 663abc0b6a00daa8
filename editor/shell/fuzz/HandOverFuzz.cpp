// Sends arbitrary bytes to the hand-over socket of a listening first copy,
// as any process of the user may, and closes the connection. The first copy
// takes whole messages, never more text than it accepts, and drops the
// connection once its peer is gone.
//
// The framing is read inside SingleInstance's socket handling, so the target
// drives it through its public side: Listen(), SetReceiver() and a client
// socket in the same process.

#include "common/testsupport/FuzzSupport.h"
#include "editor/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace {

SingleInstance* g_server = nullptr;

void processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize(fuzzsupport::Application::Core);
    // A peer that closed first must not end the process by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    g_server = new SingleInstance();
    if (g_server->Listen() != SingleInstance::ListenResult::First)
        fuzzsupport::fail(QStringLiteral("the hand-over socket cannot listen at ") + SingleInstance::ServerName());
    g_server->SetReceiver([](const QString& text) {
        if (text.toUtf8().size() > SingleInstance::MaxTextBytes)
            fuzzsupport::fail(QStringLiteral("a hand-over text longer than the socket accepts was taken"));
        return true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QLocalSocket client;
        client.connectToServer(SingleInstance::ServerName());
        if (!client.waitForConnected(2000))
            fuzzsupport::fail(QStringLiteral("the first copy does not accept a connection"));
        client.write(reinterpret_cast<const char*>(data), qint64(size));
        const QDeadlineTimer written(5000);
        while (client.bytesToWrite() > 0 && client.state() == QLocalSocket::ConnectedState && !written.hasExpired()) {
            client.waitForBytesWritten(0);
            processEvents();
        }
        // Whatever the first copy answered is read by nobody: the peer goes.
        processEvents();
        client.abort();
    }
    const QDeadlineTimer closed(5000);
    while (!g_server->findChildren<QLocalSocket*>().isEmpty()) {
        if (closed.hasExpired())
            fuzzsupport::fail(QStringLiteral("the first copy keeps a connection whose peer is gone"));
        processEvents();
    }
    if (!g_server->IsListening())
        fuzzsupport::fail(QStringLiteral("the first copy stopped listening"));
    if (!g_server->Pending().isEmpty())
        fuzzsupport::fail(QStringLiteral("a received text was not handed on"));
    return 0;
}
