#pragma once
// The editor's session: the main window, the open report windows in the
// order they were opened, the active one, whose selection the property
// model shows, the editor options and whether several files are being
// opened in a row, the open side-panel pages. It is the one place that state
// is kept; whoever needs it is handed the session and listens to its own
// facts: which window is active, which windows are open, when a batch of
// openings is over. What happened to the active window's report is told by
// its document, and what the property model read by the model.

#include "editor/session/GroupLevel.h"
#include "editor/session/ReportWindowInterface.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// Side-panel page bits.
enum PanelPageBits : int {
    PanelProgramPage = 1,
    PanelPropertiesPage = 2,
    PanelGroupsPage = 4,
    PanelObjectLibraryPage = 8,
    PanelFieldListPage = 16,
    PanelStructurePage = 32,
};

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
    void SetBatchOpening(bool batch);

    // The open side-panel pages (PanelPageBits), as the side panel that
    // listens to the session keeps them; 0 without one.
    int PanelPages() const { return m_panelPages; }
    void SetPanelPages(int pages) { m_panelPages = pages; }

Q_SIGNALS:
    void ActiveWindowChanged(ReportWindowInterface* window);
    void WindowsChanged();
    // A batch of openings is over: what waited for its last file catches up.
    void BatchOpeningEnded();

private:
    MainWindowInterface* m_mainWindow = nullptr;
    QList<ReportWindowInterface*> m_windows;
    ReportWindowInterface* m_active = nullptr;
    EditorOptionStore* m_options = nullptr;
    bool m_batchOpening = false;
    int m_panelPages = 0;
};

// The program's session: the one the program's wiring hands to the main
// window and the property model, and the one a window made without a main
// window reports to.
EditorSession& TheEditorSession();
