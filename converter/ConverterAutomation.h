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
    // Whether nothing keeps the server: no caller, no run, no window.
    bool IsIdle() const;
    // Emits Idle when nothing keeps the server.
    void CheckIdle();
    // Ends the server's service in two steps of waitMs, each only while it
    // stays idle: it serves on under its name (a caller that comes keeps
    // it), then gives the name up, so that the bus starts a new instance for
    // the next call, and serves what reached it before; then emits Retired.
    // A caller that comes after the name went takes it back unless a new
    // instance has it.
    void Retire(int waitMs);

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
