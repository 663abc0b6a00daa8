#pragma once
// The editor's session: the main window, the open report windows in the
// order they were opened, and the active one, whose selection the property
// model shows. It is the one place that state is kept; whoever needs it is
// handed the session and listens to its signals.

#include "editor/session/ReportWindowInterface.h"

#include <QList>
#include <QObject>

class MainWindowInterface;

class EditorSession : public QObject {
    Q_OBJECT
public:
    explicit EditorSession(QObject* parent = nullptr);

    // The main window the property model talks to, or none.
    MainWindowInterface* MainWindow() const { return m_mainWindow; }
    void SetMainWindow(MainWindowInterface* mainWindow);

    // The open report windows, oldest first. A window leaves the list when
    // it closes; the active one stops being active then.
    QList<ReportWindowInterface*> Windows() const { return m_windows; }
    void AddWindow(ReportWindowInterface* window);
    void RemoveWindow(ReportWindowInterface* window);

    // The active report window, or none. It need not be in the list: a
    // window made without a main window is active on its own.
    ReportWindowInterface* ActiveWindow() const { return m_active; }
    void SetActiveWindow(ReportWindowInterface* window);

Q_SIGNALS:
    void ActiveWindowChanged(ReportWindowInterface* window);
    void WindowsChanged();

private:
    MainWindowInterface* m_mainWindow = nullptr;
    QList<ReportWindowInterface*> m_windows;
    ReportWindowInterface* m_active = nullptr;
};

// The program's session: the one the program's wiring hands to the main
// window and the property model, and the one a window made without a main
// window reports to.
EditorSession& TheEditorSession();
