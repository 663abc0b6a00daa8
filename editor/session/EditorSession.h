#pragma once
// The editor's session: the main window, the open report windows in the
// order they were opened, the active one, whose selection the property
// model shows, the editor options and whether several files are being
// opened in a row, the open side-panel pages. It is the one place that state
// is kept; whoever needs it is handed the session and listens to its signals:
// the session and the property model announce what happened (the active
// window, its selection, its fields and groups, the property set), and the
// property grid, the side panel, the structure views and the expression
// editor each decide what they show.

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

// A selection the property model has read: the active report window (none
// without one) and the number of its controls the property set was built
// for.
struct SelectionShown {
    ReportWindowInterface* Window = nullptr;
    qint16 Count = 0;
};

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

    // The open side-panel pages (PanelPageBits), as the side panel that
    // listens to the session keeps them; 0 without one.
    int PanelPages() const { return m_panelPages; }
    void SetPanelPages(int pages) { m_panelPages = pages; }

Q_SIGNALS:
    void ActiveWindowChanged(ReportWindowInterface* window);
    void WindowsChanged();

    // What happened to the active window's selection as the property model
    // reads it, in the order of its refresh. Each view listens and decides
    // at once what it shows, so a view's failure (a vb::Error) reaches the
    // model's step that raised it.
    // The model begins to read the selection anew together with the
    // report's lists; window is the active report window, none when no
    // report window is active.
    void SelectionChanging(ReportWindowInterface* window);
    // The fields the active window's report offers may have changed (none
    // without a window).
    void FieldsChanged(ReportWindowInterface* window);
    // The grouping levels of the active window's report may have changed;
    // band is the band the selection is on (-1: none).
    void GroupsChanged(ReportWindowInterface* window, int band);
    // The property set is being rebuilt (true) or stands again (false).
    void PropertiesChanging(bool changing);
    // The property set was emptied to be built for the selection.
    void PropertySetCleared();
    // The property set holds the selection's records and values.
    void PropertiesChanged();
    // The selection the set was built for: the window and the number of its
    // selected controls.
    void SelectionChanged(const SelectionShown& shown);
    // The refresh of the set is over: what shows its values may look again.
    void PropertiesSettled();
    // The current property is the set's ExpressionProperty again; asked:
    // the user asked to edit it (Enter in the structure selector).
    void CurrentPropertyChanged(bool asked);
    // The current property's expression as the expression editor takes it
    // (heading, ")|=" and value; "" for none), and whether it is editable.
    void ExpressionChanged(const QString& text, bool editable);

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
