#pragma once
// What the property model asks of the main window: which side-panel pages
// are open, that it show the property set, the current property, the
// report's grouping levels and fields, the expression and the structure of
// the selection, and that it bring its commands in line. The main window
// answers with its property grid view and its side panel; tests use a
// small recording fake.

#include "editor/properties/GroupLevel.h"

#include <QList>
#include <QString>

#include <optional>

class QObject;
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

    // The groups page lists these grouping levels, in this order.
    virtual void ShowGroupLevels(const QList<GroupLevel>& levels) = 0;
    // The groups page selects the level of that key ("" none; nullopt
    // keeps the list's selection), enables adding while it lists fewer
    // than ten levels and removing while a level is selected, both only
    // with a report window, and lays its toolbar out again.
    virtual void ShowGroupSelection(const std::optional<QString>& key, bool reportWindow) = 0;
    // The groups page's move buttons follow its selection: up unless the
    // first level is selected, down unless the last; neither without one.
    virtual void UpdateGroupMoveButtons() = 0;
    // The field list page shows the fields of the window's report (empty
    // without one); it fills again only when the report's "Fields" changed
    // since it last filled.
    virtual void ShowFieldList(ReportWindowInterface* editor) = 0;

    // Whether the main window's expression editor is there and shown.
    virtual bool ExpressionEditorShown() = 0;
    // The expression editor takes that text (heading, ")|=" and value; ""
    // for none) and is enabled or disabled.
    virtual void ShowExpression(const QString& text, bool enabled) = 0;

    // The structure selector's object (a design control, a band, the report
    // window; nullptr shows nothing) and the structure tree at a key.
    virtual void SetStructureSelection(QObject* selection) = 0;
    virtual void ShowStructureTree(const QString& key) = 0;
    // The status text that names the selection.
    virtual void ShowSelectionStatus() = 0;
    // Recomputes the toolbar and menu state from the selection.
    virtual void UpdateCommandState() = 0;
};

// The main window of the program's session (TheEditorSession()), or none.
MainWindowInterface* MainFrame();
void SetMainFrame(MainWindowInterface* mainFrame);
