#pragma once
// What the property model asks of the main window: the frame around the
// property grid, the side panel's pages, the groups page's move buttons and
// the command state. The main window implements it; tests use a small fake.

class ExpressionEditor;
class FlexGrid;
class QObject;
class QPixmap;
class QWidget;
class QString;
class ReportWindowInterface;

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

    // The frame that holds the property grid; enabled at every build.
    virtual QWidget* fraProps() = 0;
    // The open side-panel pages (PanelPageBits); the argument is ignored.
    virtual int GetPanelPages(int unused = 0) = 0;
    // Groups list: the selected row counted from 1 (0 none), and the rows.
    virtual int lvwGroupsSelectedIndex() = 0;
    virtual int lvwGroupsCount() = 0;
    // Groups toolbar: enables the button of that key.
    virtual void tlbGroupsSetEnabled(const QString& key, bool enabled) = 0;
    // Recomputes the toolbar and menu state from the selection.
    virtual void UpdateCommandState() = 0;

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

    // The property grid and what the refresh cycle drives beside it.
    virtual FlexGrid* flxProperties() = 0;
    // Set while the model fills the grid: its handlers then do nothing.
    virtual void SetPropertyGridBusy(bool busy) = 0;
    // The colour strip beside the grid: rows, no square anywhere, the
    // square of a row (counted from 1), shown.
    virtual void ColorStripReset(int rows) = 0;
    virtual void ColorStripSetColor(int row, qint32 oleColor) = 0;
    virtual void ShowColorStrip() = 0;
    // The pictures of an open and of a closed category row.
    virtual QPixmap CategoryPicture(bool open) = 0;
    // Fits the grid to its frame and the value column to the rest.
    virtual void LayoutPropertyGrid() = 0;
    // Shows the side panel's pages and refreshes the grid (not re-entered).
    virtual void ApplyPanelPages() = 0;
    // The structure selector's object (a design control, a band, the report
    // window; nullptr shows nothing) and the structure tree at a key.
    virtual void SetStructureSelection(QObject* selection) = 0;
    virtual void ShowStructureTree(const QString& key) = 0;
    // The status text that names the selection.
    virtual void ShowSelectionStatus() = 0;
    // The report window active on the screen, when the model has none.
    virtual ReportWindowInterface* ActiveFormReportWindow() = 0;
};

// The one main window, or none.
MainWindowInterface* MainFrame();
void SetMainFrame(MainWindowInterface* mainFrame);
