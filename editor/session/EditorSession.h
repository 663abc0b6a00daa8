#pragma once
// The editor's session: the main window, the open report windows in the
// order they were opened, the active one, whose selection the property
// model shows, the editor options and whether several files are being
// opened in a row, the open side-panel pages. It is the one place that state
// is kept; whoever needs it is handed the session and listens to its signals:
// the property grid, the side panel, the structure selector and the
// expression editor follow what the property model shows through them.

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
    void SetBatchOpening(bool batch) { m_batchOpening = batch; }

    // The open side-panel pages (PanelPageBits), as the side panel that
    // listens to the session keeps them; 0 without one.
    int PanelPages() const { return m_panelPages; }
    void SetPanelPages(int pages) { m_panelPages = pages; }

Q_SIGNALS:
    void ActiveWindowChanged(ReportWindowInterface* window);
    void WindowsChanged();

    // What the property model shows for the active window's selection, in
    // the order of its refresh. The views listen and do the work at once, so
    // a view's failure (a vb::Error) reaches the model's step that raised it.
    // A build of the property set begins: the grid takes input again.
    void PropertySetBuilding();
    // The model rebuilds the set and the grid: the grid's handlers do nothing
    // while busy.
    void PropertiesBusy(bool busy);
    // The set's records are to be shown, as the set lays them out in rows.
    void PropertiesShown();
    // The grid's current row goes to the set's ExpressionProperty (row 0 when
    // the set has none); with focus the grid takes the keyboard too.
    void CurrentPropertyShown(bool focus);
    // The colour squares beside the grid's values are to be shown.
    void ColorStripShown();
    // No report window is active: the side panel shows its pages again.
    void PanelPagesOutdated();
    // The groups page lists these grouping levels, in this order.
    void GroupLevelsShown(const QList<GroupLevel>& levels);
    // The groups page selects the level of that key ("" none; nullopt keeps
    // the list's selection), enables adding while it lists fewer than ten
    // levels and removing while a level is selected, both only with a
    // report window, and lays its toolbar out again.
    void GroupSelectionShown(const std::optional<QString>& key, bool reportWindow);
    // The groups page's move buttons follow its selection.
    void GroupMoveButtonsOutdated();
    // The field list page shows the fields of the window's report (empty
    // without one).
    void FieldListShown(ReportWindowInterface* window);
    // The expression editor takes that text (heading, ")|=" and value; ""
    // for none) and is enabled or disabled.
    void ExpressionShown(const QString& text, bool enabled);
    // The structure selector's object (a design control, a band, the report
    // window; nullptr shows nothing) and the structure tree at a key.
    void StructureSelectionShown(QObject* selection);
    void StructureTreeShown(const QString& key);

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
