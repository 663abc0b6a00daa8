#pragma once
// What the property model asks of the main window: the frame around the
// property grid, the side panel's pages, the groups page's move buttons and
// the command state. The main window overrides what it has; the defaults
// stand for a main window without that part (no pages open, nothing to
// enable or update).

class QWidget;
class QString;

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
    virtual QWidget* fraProps() { return nullptr; }
    // The open side-panel pages (PanelPageBits); the argument is ignored.
    virtual int GetPanelPages(int /*unused*/ = 0) { return 0; }
    // Groups list: the selected row counted from 1 (0 none), and the rows.
    virtual int lvwGroupsSelectedIndex() { return 0; }
    virtual int lvwGroupsCount() { return 0; }
    // Groups toolbar: enables the button of that key.
    virtual void tlbGroupsSetEnabled(const QString& /*key*/, bool /*enabled*/) {}
    // Recomputes the toolbar and menu state from the selection.
    virtual void UpdateCommandState() {}

    // Field list page: the list control; its "Tag" property keeps the
    // report's "Fields" as they were when it was filled.
    virtual QWidget* lvwFieldList() { return nullptr; }
    // Groups page: the list's items ("G" + header band, the level's value
    // source and sort direction), its selection by key ("" none) and the
    // toolbar's relayout.
    virtual void lvwGroupsClear() {}
    virtual void lvwGroupsAdd(int /*headerBand*/, const QString& /*text*/, bool /*descending*/) {}
    virtual void lvwGroupsSelect(const QString& /*key*/) {}
    virtual void tlbGroupsRelayout() {}
};

// The one main window, or none.
MainWindowInterface* MainFrame();
void SetMainFrame(MainWindowInterface* mainFrame);
