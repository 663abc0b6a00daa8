/*
 * Exposes the editor's Application on D-Bus through the Start and Quit slots and the Result
 * property, forwarding each call to the Application it was built for. Start turns away file names
 * that are too long or relative with a D-Bus error reply, before any work is done. Otherwise it
 * starts the editor without blocking. A modal call gets its reply only once the application emits
 * Stopped. RegisterAutomationService attaches one adaptor to the application, exports it at the
 * object path and claims the service name, in that order.
 */
#include "editor/shell/AutomationAdaptor.h"

#include "common/vb/Variant.h"
#include "editor/shell/Application.h"
#include "editor/shell/AutomationRegistration.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/UiTexts.h"

#include "common/utility/UtilityText.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <climits>

namespace {

// The language's "Bad file name or number".
constexpr qint32 BadFileName = 52;

// Formats an error as "<source>: error 0x<8 hex digits>: <description>". The number is cast to
// quint32 so a negative number prints as its unsigned hex form, padded with zeros; an empty source
// falls back to "Editor:Start".
QString errorText(const vb::Error& error)
{
    return QStringLiteral("%1: error 0x%2: %3")
        .arg(error.source().isEmpty() ? QStringLiteral("Editor:Start") : error.source())
        .arg(quint32(error.number()), 8, 16, QLatin1Char('0'))
        .arg(error.description());
}

// A file name no path can be: longer than the system takes a path to be.
// Told before any work, whatever its length.
bool longerThanAnyPath(const QString& fileName)
{
    // Both the character count and the byte count of the local file-system encoding are checked,
    // since one character can encode into several bytes.
    return fileName.size() >= PATH_MAX || QFile::encodeName(fileName).size() >= PATH_MAX;
}

} // namespace

// The connection starts as the session bus; SetConnection replaces it when the adaptor is
// registered on another connection.
AutomationAdaptor::AutomationAdaptor(Application* application)
    : QDBusAbstractAdaptor(application), m_application(application), m_connection(QDBusConnection::sessionBus())
{
    // No signal of the application is relayed onto the bus, so Stopped stays internal.
    setAutoRelaySignals(false);
}

int AutomationAdaptor::Result() const
{
    return int(m_application->Result());
}

QString AutomationAdaptor::Start(int Modal, const QString& FileName, bool NoSplash, bool OpenAsTemplate,
                                 bool ShowPreview, const QDBusMessage& message)
{
    // A local copy, so the lambdas below can hold the connection without touching the member.
    QDBusConnection connection = m_connection;
    // Refused before any work, with an error the client can read.
    const auto refuse = [&](const QString& textId, const QString& detail) {
        const vb::Error refused(shell::AutomationErrorNumber(BadFileName),
                                UtilityGlobal::FormatText(foundation::ResText(textId), QStringList{detail}),
                                QStringLiteral("Editor:Start"));
        // Marking the reply delayed stops Qt from also sending the slot's empty return value as a
        // normal reply; the error reply takes its place.
        message.setDelayedReply(true);
        connection.send(message.createErrorReply(QLatin1String(ErrorName), errorText(refused)));
    };
    if (longerThanAnyPath(FileName)) {
        const QString length = QString::number(FileName.size());
        foundation::WriteLog(QStringLiteral("Editor.Start (a file name of %1 characters refused)").arg(length));
        refuse(QStringLiteral("idFileNameTooLong"), length);
        return {};
    }
    // A service has no folder of its caller's to read a relative path in;
    // the editor's own folder would open another file than the one meant.
    if (!FileName.isEmpty() && QDir::isRelativePath(FileName)) {
        foundation::WriteLog(QStringLiteral("Editor.Start (the relative file name '%1' refused)").arg(FileName));
        refuse(QStringLiteral("idFileNameRelative"), FileName);
        return {};
    }
    QString fileName = FileName;
    // Only the value 1 means modal; 0, -1 or any other value is treated as non-modal.
    const bool modal = Modal == 1;
    // Delayed before Start so that, on success, the slot's return value is not sent automatically
    // and the reply can wait for Stopped.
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
    // For a non-modal call, Qt sends the returned fileName, as it stands after Start, as the
    // reply.
    if (!modal)
        return fileName;

    // TheApplicationIfAny() is preferred when it returns an object; m_application is the fallback.
    Application* waitingOn = TheApplicationIfAny() ? TheApplicationIfAny() : m_application;
    // The reply is built now, while the incoming message is at hand, and kept by value for later.
    const QDBusMessage reply = message.createReply(fileName);
    // The editor may already have stopped during Start; then Stopped would never come, so the
    // reply goes out at once.
    if (!waitingOn->IsRunning()) {
        connection.send(reply);
        return {};
    }
    // A child of the adaptor used as the connection's context object. Deleting it after the first
    // Stopped drops the connection, so the reply is sent once. If the adaptor goes away first, the
    // connection goes with it.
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
    // Reuses an adaptor already attached to the application, so repeated registration never
    // attaches a second interface.
    auto* adaptor = application->findChild<AutomationAdaptor*>();
    if (!adaptor)
        adaptor = new AutomationAdaptor(application);
    adaptor->SetConnection(connection);
    const QString path = QLatin1String(AutomationRegistration::ObjectPath);
    // Registration is skipped when the application is already exported at the path. The call fails
    // when another object holds the path or export fails.
    if (connection.objectRegisteredAt(path) != application
        && !connection.registerObject(path, application, QDBusConnection::ExportAdaptors))
        return false;
    // False when the service name cannot be claimed, for example when another process owns it.
    return connection.registerService(QLatin1String(AutomationRegistration::ServiceName));
}
