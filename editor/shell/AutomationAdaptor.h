#pragma once
// The Application on the session bus (service "TLEditor.Application",
// object "/Application"): Start, Quit and the property Result. A modal
// Start answers its client when the editor is closed (a delayed reply), so
// the process keeps serving other calls meanwhile.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>

class Application;

class AutomationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "TLEditor.Application")
    Q_PROPERTY(int Result READ Result)
public:
    explicit AutomationAdaptor(Application* application);

    int Result() const;
    // The connection the replies of modal Starts go out on.
    void SetConnection(const QDBusConnection& connection) { m_connection = connection; }

    // The error name a client receives; its message is
    // "Editor:Start: error 0x80040005: <description>".
    static constexpr const char* ErrorName = "TLEditor.Application.Error";

public Q_SLOTS:
    // Returns FileName as the engine reports it after opening.
    QString Start(int Modal, const QString& FileName, bool NoSplash, bool OpenAsTemplate, bool ShowPreview,
                  const QDBusMessage& message);
    void Quit();

private:
    Application* m_application;
    QDBusConnection m_connection;
};

// Puts application on the connection under the service name; false when
// the name is taken or the bus is not there.
bool RegisterAutomationService(Application* application, QDBusConnection connection = QDBusConnection::sessionBus());
