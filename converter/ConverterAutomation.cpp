#include "converter/ConverterAutomation.h"

#include "converter/ConverterLog.h"
#include "converter/ConverterRegistration.h"
#include "converter/Globals.h"
#include "converter/Run.h"
#include "converter/frmMain.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace converter {

bool ConverterWindowOpen()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmMain*>(window) && window->isVisible())
            return true;
    }
    return false;
}

AutomationServer::AutomationServer(QObject* parent)
    : QObject(parent), m_connection(QDBusConnection::sessionBus())
{
    new AutomationAdaptor(this);
}

AutomationServer::~AutomationServer()
{
    if (!m_registered)
        return;
    if (m_ownsName)
        m_connection.unregisterService(QLatin1String(ConverterRegistration::ServiceName));
    m_connection.unregisterObject(QLatin1String(ConverterRegistration::ObjectPath));
}

bool AutomationServer::Register(QDBusConnection connection)
{
    if (!connection.isConnected())
        return false;
    m_connection = connection;
    delete m_watcher;
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
        m_clients.remove(name);
        m_watcher->removeWatchedService(name);
        CheckIdle();
    });
    const QString path = QLatin1String(ConverterRegistration::ObjectPath);
    if (connection.objectRegisteredAt(path) != this
        && !connection.registerObject(path, this, QDBusConnection::ExportAdaptors))
        return false;
    m_registered = connection.registerService(QLatin1String(ConverterRegistration::ServiceName));
    m_ownsName = m_registered;
    // A server whose bus has gone has nobody left to serve.
    if (m_registered && !m_busWatch) {
        m_busWatch = new QTimer(this);
        m_busWatch->setInterval(kBusWatchMs);
        connect(m_busWatch, &QTimer::timeout, this, [this] {
            if (!m_connection.isConnected()) {
                m_busWatch->stop();
                emit BusGone();
            }
        });
        m_busWatch->start();
    }
    return m_registered;
}

void AutomationServer::NoteCaller(const QDBusMessage& message)
{
    const QString caller = message.service();
    if (caller.isEmpty() || m_clients.contains(caller) || !m_watcher)
        return;
    // A call that reached this server while it retired: it stays, and takes
    // its name back unless a new instance has it by now, so that the
    // caller's next calls find the same object.
    if (m_registered && !m_ownsName)
        m_ownsName = m_connection.registerService(QLatin1String(ConverterRegistration::ServiceName));
    m_clients.insert(caller);
    m_watcher->addWatchedService(caller);
    // A caller that left before it was watched is gone already. Asked
    // without waiting: a call that blocked here would hold back the calls
    // that arrive meanwhile (a second Start) until the run ends.
    auto* asked = new QDBusPendingCallWatcher(
        m_connection.interface()->asyncCall(QStringLiteral("NameHasOwner"), caller), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, caller](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<bool> reply = *call;
        if (!reply.isError() && !reply.value() && m_clients.remove(caller)) {
            m_watcher->removeWatchedService(caller);
            CheckIdle();
        }
    });
}

bool AutomationServer::IsIdle() const
{
    return m_clients.isEmpty() && RunsGoing() == 0 && !ConverterWindowOpen();
}

void AutomationServer::CheckIdle()
{
    if (IsIdle())
        emit Idle();
}

void AutomationServer::Retire(int waitMs)
{
    if (!m_retire) {
        m_retire = new QTimer(this);
        m_retire->setSingleShot(true);
        connect(m_retire, &QTimer::timeout, this, [this, waitMs] {
            // A caller that came meanwhile keeps the server; its leaving
            // starts the retirement again.
            if (!IsIdle())
                return;
            if (m_ownsName) {
                // Answered only when the bus has done it: every call routed
                // to this instance before has reached its queue by then.
                m_connection.unregisterService(QLatin1String(ConverterRegistration::ServiceName));
                m_ownsName = false;
                m_retire->start(waitMs);
                return;
            }
            emit Retired();
        });
    }
    m_retire->start(waitMs);
}

AutomationAdaptor::AutomationAdaptor(AutomationServer* server) : QDBusAbstractAdaptor(server), m_server(server)
{
    setAutoRelaySignals(false);
}

QString AutomationAdaptor::SubReports() const
{
    return m_server->application().SubReports();
}

void AutomationAdaptor::Show(const QDBusMessage& message)
{
    m_server->NoteCaller(message);
    m_server->application().Show();
    // A window shown for a client keeps the server until it closes.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<frmMain*>(window))
            connect(form, &QObject::destroyed, m_server, &AutomationServer::CheckIdle, Qt::UniqueConnection);
    }
}

void AutomationAdaptor::Start(const QString& Database, const QString& SystemDB, const QString& User,
                              const QString& Password, const QString& TargetDirectory, const QString& ReportFilter,
                              const QString& AccessVersion, const QDBusMessage& message)
{
    m_server->NoteCaller(message);
    // Runs never nest: one run's lines would land in the other's log.
    if (RunsGoing() > 0) {
        message.setDelayedReply(true);
        m_server->connection().send(
            message.createErrorReply(QLatin1String(ConverterRegistration::BusyError), converter::LoadLangString(1400)));
        return;
    }
    const std::optional<vb::Error> failure = m_server->application().Start(
        Database, SystemDB, User, Password, TargetDirectory, ReportFilter, AccessVersion);
    if (failure) {
        message.setDelayedReply(true);
        m_server->connection().send(
            message.createErrorReply(QLatin1String(ConverterRegistration::RunFailedError),
                                     ErrorText(failure->number(), failure->source(), failure->description())));
    }
    // The caller may have left during the run.
    QTimer::singleShot(0, m_server, &AutomationServer::CheckIdle);
}

void AutomationAdaptor::AddMsg(const QString& sMessage, bool bNewLog, const QDBusMessage& message)
{
    m_server->NoteCaller(message);
    // A new log would take the running conversion's first lines with it.
    if (bNewLog && RunsGoing() > 0) {
        message.setDelayedReply(true);
        m_server->connection().send(
            message.createErrorReply(QLatin1String(ConverterRegistration::BusyError), converter::LoadLangString(1700)));
        return;
    }
    m_server->application().AddMsg(sMessage, bNewLog);
}

void AutomationAdaptor::AddSubReport(const QString& sReportName, const QDBusMessage& message)
{
    m_server->NoteCaller(message);
    m_server->application().AddSubReport(sReportName);
}

} // namespace converter
