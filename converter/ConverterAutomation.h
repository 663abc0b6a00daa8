#pragma once
// The class Application on the session bus (service and interface
// "TLConvert.Application", object "/Application"): Show, Start with its
// seven arguments (answered when the run has ended), AddMsg, the property
// SubReports and AddSubReport. A Start whose run fails answers the error
// "TLConvert.Error.RunFailed" with the reason; a Start while a run goes is
// refused with "TLConvert.Error.Busy", as is an AddMsg that would begin a
// new log during a run. The server follows the clients that called
// it and says when it is idle: every one of them has left the bus, no run
// is going and no converter window is open.

#include "converter/Application.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QSet>

class QDBusServiceWatcher;
class QTimer;

namespace converter {

class AutomationServer : public QObject {
    Q_OBJECT
public:
    explicit AutomationServer(QObject* parent = nullptr);
    // Gives the name and the object up again.
    ~AutomationServer() override;

    Application& application() { return m_application; }
    QDBusConnection connection() const { return m_connection; }

    // Puts the object and the service name on the connection; false when
    // the bus is not there or the name is taken.
    bool Register(QDBusConnection connection);

    // Follows the caller of a call until it leaves the bus.
    void NoteCaller(const QDBusMessage& message);
    bool HasClients() const { return !m_clients.isEmpty(); }
    // Emits Idle when nothing keeps the server.
    void CheckIdle();
    // Gives the service name up at once, so that the bus starts a new
    // instance for the next call, and goes on serving the calls that reached
    // this one before; emits Retired when, graceMs later, still nothing
    // keeps it. A call meanwhile keeps it until its caller leaves, and takes
    // the name back when no new instance has it.
    void Retire(int graceMs);

signals:
    void Idle();
    void Retired();
    // The connection to the bus has closed.
    void BusGone();

private:
    static constexpr int kBusWatchMs = 1000;
    Application m_application;
    QDBusConnection m_connection;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_busWatch = nullptr;
    QTimer* m_retire = nullptr;
    QSet<QString> m_clients;
    bool m_registered = false;
    bool m_ownsName = false;
};

class AutomationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "TLConvert.Application")
    Q_PROPERTY(QString SubReports READ SubReports)
public:
    explicit AutomationAdaptor(AutomationServer* server);

    QString SubReports() const;

public Q_SLOTS:
    void Show(const QDBusMessage& message);
    void Start(const QString& Database, const QString& SystemDB, const QString& User, const QString& Password,
               const QString& TargetDirectory, const QString& ReportFilter, const QString& AccessVersion,
               const QDBusMessage& message);
    void AddMsg(const QString& sMessage, bool bNewLog, const QDBusMessage& message);
    void AddSubReport(const QString& sReportName, const QDBusMessage& message);

private:
    AutomationServer* m_server;
};

// Whether a converter window is open in this process.
bool ConverterWindowOpen();

} // namespace converter
