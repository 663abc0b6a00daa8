#include "editor/shell/AutomationAdaptor.h"

#include "common/vb/Variant.h"
#include "editor/shell/Application.h"
#include "editor/shell/AutomationRegistration.h"

#include <QPointer>

namespace {

QString errorText(const vb::Error& error)
{
    return QStringLiteral("%1: error 0x%2: %3")
        .arg(error.source().isEmpty() ? QStringLiteral("Editor:Start") : error.source())
        .arg(quint32(error.number()), 8, 16, QLatin1Char('0'))
        .arg(error.description());
}

} // namespace

AutomationAdaptor::AutomationAdaptor(Application* application)
    : QDBusAbstractAdaptor(application), m_application(application), m_connection(QDBusConnection::sessionBus())
{
    setAutoRelaySignals(false);
}

int AutomationAdaptor::Result() const
{
    return int(m_application->Result());
}

QString AutomationAdaptor::Start(int Modal, const QString& FileName, bool NoSplash, bool OpenAsTemplate,
                                 bool ShowPreview, const QDBusMessage& message)
{
    QString fileName = FileName;
    const bool modal = Modal == 1;
    QDBusConnection connection = m_connection;
    if (modal)
        message.setDelayedReply(true);
    try {
        // Started without waiting: the reply waits instead of the call.
        m_application->Start(0, fileName, NoSplash, OpenAsTemplate, ShowPreview);
    } catch (const vb::Error& error) {
        message.setDelayedReply(true);
        connection.send(message.createErrorReply(QLatin1String(ErrorName), errorText(error)));
        return {};
    }
    if (!modal)
        return fileName;

    Application* waitingOn = TheApplicationIfAny() ? TheApplicationIfAny() : m_application;
    const QDBusMessage reply = message.createReply(fileName);
    if (!waitingOn->IsRunning()) {
        connection.send(reply);
        return {};
    }
    auto* once = new QObject(this);
    connect(waitingOn, &Application::Stopped, once, [connection, reply, once]() mutable {
        connection.send(reply);
        once->deleteLater();
    });
    return {};
}

void AutomationAdaptor::Quit()
{
    m_application->Quit();
}

bool RegisterAutomationService(Application* application, QDBusConnection connection)
{
    if (!connection.isConnected())
        return false;
    auto* adaptor = application->findChild<AutomationAdaptor*>();
    if (!adaptor)
        adaptor = new AutomationAdaptor(application);
    adaptor->SetConnection(connection);
    const QString path = QLatin1String(AutomationRegistration::ObjectPath);
    if (connection.objectRegisteredAt(path) != application
        && !connection.registerObject(path, application, QDBusConnection::ExportAdaptors))
        return false;
    return connection.registerService(QLatin1String(AutomationRegistration::ServiceName));
}
