#pragma once
// The editor's session: the main window, the open report windows in the
// order they were opened, the active one, whose selection the property
// model shows, the editor options and whether several files are being
// opened in a row. It is the one place that state is kept; whoever needs it
// is handed the session and listens to its signals.

#include "editor/session/ReportWindowInterface.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class MainWindowInterface;

// The editor options by key (any case), as the program's application keeps
// them: a write converts, stores, saves and applies, or throws vb::Error and
// changes nothing.
class EditorOptionStore {
public:
    virtual ~EditorOptionStore() = default;
    virtual QVariant GetOption(const QString& name) const = 0;
    virtual void SetOption(const QString& name, const QVariant& value) = 0;
};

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

    // The editor options; none until an application serves them.
    EditorOptionStore* Options() const { return m_options; }
    void SetOptions(EditorOptionStore* options) { m_options = options; }

    // True while several files are opened in a row and more follow the
    // current one: refresh work waits for the last.
    bool BatchOpening() const { return m_batchOpening; }
    void SetBatchOpening(bool batch) { m_batchOpening = batch; }

Q_SIGNALS:
    void ActiveWindowChanged(ReportWindowInterface* window);
    void WindowsChanged();

private:
    MainWindowInterface* m_mainWindow = nullptr;
    QList<ReportWindowInterface*> m_windows;
    ReportWindowInterface* m_active = nullptr;
    EditorOptionStore* m_options = nullptr;
    bool m_batchOpening = false;
};

// The program's session: the one the program's wiring hands to the main
// window and the property model, and the one a window made without a main
// window reports to.
EditorSession& TheEditorSession();
