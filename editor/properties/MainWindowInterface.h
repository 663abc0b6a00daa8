#pragma once
// What the property model asks of the main window: the frame around the
// property grid, the side panel's pages, the groups page's move buttons and
// the command state. The main window implements it; tests use a small fake.

class ExpressionEditor;
class QObject;
class QWidget;
class QString;
class ReportWindowInterface;
class TablProperties;

// Side-panel page bits.
enum PanelPageBits : int {
    PanelProgramPage = 1,
    PanelPropertiesPage = 2,
    PanelGroupsPage = 4,
    PanelObjectLibraryPage = 8,
    PanelFieldListPage = 16,
    PanelStructurePage = 32,
};

class MainWindowInterface {
public:
    virtual ~MainWindowInterface() = default;

    // The open side-panel pages (PanelPageBits); the argument is ignored.
    virtual int GetPanelPages(int unused = 0) = 0;
    // Shows the side panel's pages and refreshes the grid (not re-entered).
    virtual void ApplyPanelPages() = 0;
    // The report window active on the screen, when the model has none.
    virtual ReportWindowInterface* ActiveFormReportWindow() = 0;

    // The property grid takes input (at every build of the set).
    virtual void EnablePropertyGrid() = 0;
    // Set while the model rebuilds the set and the grid: the grid's
    // handlers then do nothing.
    virtual void SetPropertyGridBusy(bool busy) = 0;
    // Shows the set's records in the property grid, as the set lays them
    // out in rows (TablProperties::GridRows).
    virtual void ShowProperties(const TablProperties& set) = 0;
    // Makes the row of the set's ExpressionProperty the grid's current row
    // (row 0 when the set has none); the set keeps its ExpressionProperty
    // while the grid moves, and entering that row hands it over again.
    virtual void ShowCurrentProperty(TablProperties& set) = 0;
    // Gives the property grid the focus.
    virtual void FocusPropertyGrid() = 0;
    // Shows the colour squares beside the grid's values.
    virtual void ShowColorStrip() = 0;

    // Groups list: the selected row counted from 1 (0 none), and the rows.
    virtual int lvwGroupsSelectedIndex() = 0;
    virtual int lvwGroupsCount() = 0;
    // Groups toolbar: enables the button of that key.
    virtual void tlbGroupsSetEnabled(const QString& key, bool enabled) = 0;
    // Field list page: the list control; its "Tag" property keeps the
    // report's "Fields" as they were when it was filled.
    virtual QWidget* lvwFieldList() = 0;
    // Groups page: the list's items ("G" + header band, the level's value
    // source and sort direction), its selection by key ("" none) and the
    // toolbar's relayout.
    virtual void lvwGroupsClear() = 0;
    virtual void lvwGroupsAdd(int headerBand, const QString& text, bool descending) = 0;
    virtual void lvwGroupsSelect(const QString& key) = 0;
    virtual void tlbGroupsRelayout() = 0;

    // The expression editor the main window holds, or none.
    virtual ExpressionEditor* oExprEdit() = 0;

    // The structure selector's object (a design control, a band, the report
    // window; nullptr shows nothing) and the structure tree at a key.
    virtual void SetStructureSelection(QObject* selection) = 0;
    virtual void ShowStructureTree(const QString& key) = 0;
    // The status text that names the selection.
    virtual void ShowSelectionStatus() = 0;
    // Recomputes the toolbar and menu state from the selection.
    virtual void UpdateCommandState() = 0;
};

// The one main window, or none.
MainWindowInterface* MainFrame();
void SetMainFrame(MainWindowInterface* mainFrame);
