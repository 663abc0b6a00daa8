#pragma once
// The docked side panel of the main window: the properties pane (program
// options or the selection's properties, frame fraProps) above the objects
// pane (groups, object library, field list, structure), each with its tab
// strip. The main window publishes its members; the panel keeps the pages.

#include "common/vb/Units.h"
#include "editor/interaction/DesignerViews.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/session/GroupLevel.h"
#include "editor/sidepanel/PanelGeometry.h"

#include <QList>
#include <QPointer>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

namespace pugi {
class xml_document;
}
class EditorSession;
class GroupPageHost;
class QMimeData;
namespace sidepanel {
class ObjectLibraryPage;
}
class QLabel;
class ReportWindowInterface;
class SelectionModel;
class TablProperties;
class QTabBar;
class StructureControl;
class zcToolbar;
class QTreeWidget;
class QTreeWidgetItem;

// The mime type of a drag out of the field list.

// It is the side panel the report windows ask directly for its pages and
// drag sources (interaction::DesignerPanel).
class SidePanel : public QWidget, public interaction::DesignerPanel {
    Q_OBJECT
public:
    explicit SidePanel(QWidget* parent = nullptr);
    ~SidePanel() override;
    QSize sizeHint() const override { return QSize(4400 / vb::TwipsPerPixel, 400); }
    QSize minimumSizeHint() const override { return QSize(40, 40); }

    // Whether a report window is active (the main window answers).
    void SetReportWindowActive(std::function<bool()> query);
    // The property model, read anew after the pages changed and after the
    // groups page changed the levels or the band (none: nothing to refresh).
    void SetPropertyModel(SelectionModel* model) { m_properties = model; }
    // The property grid, whose pending edit is written before the groups
    // page changes the levels and whose editors hide before the pages
    // change (none: there is no grid).
    void SetPropertyEditing(interaction::PropertyEditing* grid) { m_editing = grid; }
    // The grid's value dialogs, which open the expression editor on a
    // level's expression (none: there are none).
    void SetPropertyDialogs(interaction::PropertyDialogs* dialogs) { m_dialogs = dialogs; }
    // The session whose active window the object library page adds from.
    void SetSession(EditorSession* session);
    // The panel keeps the session's open pages (EditorSession::PanelPages)
    // from now on, 0 again when it goes, and follows the session's windows.
    void ListenTo(EditorSession& session);
    // The panel hears what the property model read of the active window's
    // fields, groups and selection, and decides itself what its pages show:
    // the pages applied again when no report window is left, the groups
    // page's levels, selection and move buttons, the field list and the
    // structure tree's key.
    void ListenTo(TablProperties& model);

    int GetPanelPages(int unused = 0) const;
    // Merges (PanelPages::Merge), applies and saves the pages; nothing when
    // they stay the same unless force. Errors are skipped.
    void SetPanelPages(int pages, bool& add, bool& force, bool& replace);
    // The pages as the report windows and the main window open them: the
    // grid's editors are hidden first; errors are skipped.
    int OpenPanelPages() const override { return GetPanelPages(); }
    void OpenPanelPages(int pages, bool add, bool force, bool replace) override;
    // Shows the panel and the controls of the open pages, rebuilds the
    // property set and selects the tabs. Not re-entered.
    void ApplyPanelPages();
    // Lays the panel, the properties pane and the objects pane out again
    // (the three Resize handlers), by PanelGeometry.
    void RefreshPanelLayout();
    // Which panes show: bit 1 the properties pane, bit 2 the objects pane.
    int PanelLayout() const { return m_panelLayout; }
    void SetPanelLayout(int bits);
    // The properties pane's height while both panes show, twips.
    int PanelSplit() const { return m_panelSplit; }
    void SetPanelSplit(int twips);
    bool SplitterDragging() const { return m_splitterDragging; }
    // The edge the panel docks on (3 left, 4 right): its inner edge, the
    // one that faces the designer area, is dragged.
    int PanelAlign() const { return m_align; }
    void SetPanelAlign(int edge) { m_align = edge; }
    // Whether x (pixels of the panel) lies in the inner edge's zone.
    bool InInnerEdge(int x) const;
    // The main window shows or hides the panel, and lays it out with its
    // dock buttons and report tabs.
    void SetMainWindowHooks(std::function<void(bool)> showPanel, std::function<void()> refreshPanelLayout);
    // A tab chosen by the user: the main window sets the pages, closing the
    // property grid's in-place editor first. Without it the panel sets them.
    void SetPageChoiceHook(std::function<void(int pages)> choosePages) { m_choosePages = std::move(choosePages); }
    // What the layout took for input last (twips).
    PanelGeometry::Input GeometryInput() const;
    // The tabs from the language texts' "idPropWindow" items ("number" the
    // page bit, "text" and "tooltip"): the objects strip is built anew, the
    // properties strip's tabs are renamed in place; the design tab "X"
    // goes.
    void LoadPanelTabs();
    void LoadPanelTabs(const pugi::xml_document& texts);
    // The tab of that key ("T" and the page bit), -1 when none.
    static int tabIndex(const QTabBar* strip, const QString& key);
    // The main window's frame for the property grid takes the place of the
    // panel's own.
    void SetPropertyFrame(QFrame* frame);

    QWidget* fraAll() const { return m_fraAll; }
    QWidget* shpProps() const { return m_shpProps; }
    QWidget* picTop() const { return m_picTop; }
    QWidget* picBottom() const { return m_picBottom; }
    QFrame* fraProps() const { return m_fraProps; }
    QTabBar* tbsProps() const { return m_tbsProps; }
    QTabBar* tbsObjects() const { return m_tbsObjects; }
    QTreeWidget* lvwGroups() const { return m_lvwGroups; }
    zcToolbar* tlbGroups() const { return m_tlbGroups; }
    QTreeWidget* tvwObjectList() const override { return m_tvwObjectList; }
    zcToolbar* tlbObjects() const { return m_tlbObjects; }
    QTreeWidget* lvwFieldList() const override { return m_lvwFieldList; }
    // The object library page on the program's library.
    sidepanel::ObjectLibraryPage* objectLibraryPage() const { return m_objectLibraryPage; }
    QFrame* fraImages() const { return m_fraImages; }
    QLabel* labProps() const { return m_labProps; }
    QLabel* labObjects() const { return m_labObjects; }
    QFrame* linPropsHorz() const { return m_linPropsHorz; }
    QFrame* linPropsVert() const { return m_linPropsVert; }
    StructureControl* stcControls() const { return m_stcControls; }
    // The default pointer again over the panel (after the sizing pointer).
    void ResetPointer();

    // Groups list (SidePanelGroups.cpp): items keyed "G" + header band.
    QTreeWidgetItem* AddGroupItem(int headerBand, const QString& text, bool descending);
    static QString GroupItemKey(const QTreeWidgetItem* item);
    static QString GroupItemIcon(const QTreeWidgetItem* item); // "ASC" / "DESC"
    // Makes the level of key ("G" and a band; a footer names its header)
    // current: the list's item (none when the list lacks it), the band in
    // the active window (a selected footer of the level stays selected; a
    // hidden header gives its footer), the toolbar and the grid. True when
    // an item was found.
    bool SelectGroupByKey(const QString& key);
    // The toolbar's commands "ADD", "REMOVE", "MOVEUP" and "MOVEDOWN".
    void GroupsButtonClick(const QString& key);
    // A double-click edits the current level's grouping expression.
    void GroupsDblClick();
    void SetSelectedGroupText(const QString& text);
    void SetSelectedGroupIcon(const QString& icon);
    // The program behind the groups page (none: the list alone changes).
    void SetGroupPageHost(GroupPageHost* host) { m_groupHost = host; }
    // The list shows these levels in place of its items.
    void ShowGroupLevels(const QList<GroupLevel>& levels);
    // Selects the item of that key quietly, without choosing its band ("" no
    // item; nullopt keeps the selection); enables "ADD" while fewer than ten
    // levels show and "REMOVE" while one is selected, both only with a
    // report window; lays the toolbar out again.
    void ShowGroupSelection(const std::optional<QString>& key, bool reportWindow);
    // "MOVEUP" and "MOVEDOWN" follow the selected item: up unless it is the
    // first, down unless it is the last; both off without a selection.
    void UpdateGroupMoveButtons();

    // Field list (SidePanelFieldList.cpp): the fields of the window's
    // report, filled by the window; empty without a report. The list's
    // "Tag" keeps the report's "Fields" of the last fill, so an unchanged
    // report is not filled again.
    void ShowFieldList(ReportWindowInterface* editor);
    // A click on the field list's column header (counted from 1): sorts by
    // it ascending, or flips the order when the list is sorted by it.
    void FieldListColumnClick(int position);
    // A field drag starts with the right button alone and no modifier (the
    // left button selects).
    static bool FieldDragStarts(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // The data of a field drag: the selected fields' names in the list's
    // order, one per line; nullptr when none is selected.
    QMimeData* FieldDragData() const;

    // The object library as the designer's band drops read it: the
    // program's library document at this moment (SidePanelObjectLibrary.cpp).
    const interaction::ObjectLibrary& ObjectLibrary() const override;

signals:
    // The inner edge was dragged: the panel's new width in pixels.
    void EdgeDragged(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Steps of the construction.
    void createGroupsPage();
    void createSplitHandle();
    // The groups page after the report's grouping levels may have changed:
    // their list, and the level of the selection's band.
    void showGroups(ReportWindowInterface* window, int band);
    // The groups page follows what each open window's document tells of its
    // grouping levels: a changed expression or order shows on the level's
    // item, a moved level stays the one selected.
    void followDocuments();
    void groupLevelChanged(int header, const QString& name, const QVariant& value);
    void groupLevelMoved(int to);
    // The property model lists the grouping levels again, that band's selected.
    void fillGroupList(int band);
    // A pending grid edit goes to what it was editing before the levels change.
    void commitPropertyEdit();
    // The current band's "ValueSource" in the expression editor.
    void editGroupExpression();
    enum class Drag { None, Splitter, Edge };
    void applyGeometry(const PanelGeometry::Result& geometry);
    // The open pages, told to the session listened to.
    void storePanelPages(int pages);
    void endDrag();
    void selectTab(QTabBar* strip, int groupBits);
    void tabClicked(QTabBar* strip, int index);

    std::function<bool()> m_reportWindowActive;
    SelectionModel* m_properties = nullptr;
    interaction::PropertyEditing* m_editing = nullptr;
    interaction::PropertyDialogs* m_dialogs = nullptr;
    // The documents whose grouping levels the groups page follows.
    QList<QPointer<QObject>> m_followedDocuments;
    // The report whose structure the docked tree was last built for.
    QPointer<QObject> m_structureDocument;
    // The docked tree names its nodes in a language no longer shown.
    bool m_structureTextsOwed = false;
    // The report the docked tree shows was changed where the tree reads it
    // (a control moved, hidden, renamed, added): rebuilt at the next
    // showing of the selection, which follows every edit.
    bool m_structureOwed = false;
    GroupPageHost* m_groupHost = nullptr;
    int m_panelPages = 0;
    QPointer<EditorSession> m_session;
    bool m_applyingPanelPages = false;
    int m_panelLayout = 3;
    int m_panelSplit = 0;
    int m_align = 3;
    bool m_splitterDragging = false;
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    int m_dragStartSize = 0;
    std::function<void(bool)> m_showPanel;
    std::function<void()> m_refreshPanelLayout;
    std::function<void(int)> m_choosePages;

    QFrame* m_fraAll = nullptr;
    QFrame* m_shpProps = nullptr;
    QLabel* m_labProps = nullptr;
    QLabel* m_labObjects = nullptr;
    QFrame* m_fraImages = nullptr;
    QLabel* m_imgUp = nullptr;
    QLabel* m_imgDown = nullptr;
    QFrame* m_linPropsHorz = nullptr;
    QFrame* m_linPropsVert = nullptr;
    QWidget* m_picTop = nullptr;
    QWidget* m_picBottom = nullptr;
    QFrame* m_fraProps = nullptr;
    QTabBar* m_tbsProps = nullptr;
    QTabBar* m_tbsObjects = nullptr;
    QTreeWidget* m_lvwGroups = nullptr;
    zcToolbar* m_tlbGroups = nullptr;
    QTreeWidget* m_tvwObjectList = nullptr;
    zcToolbar* m_tlbObjects = nullptr;
    QTreeWidget* m_lvwFieldList = nullptr;
    StructureControl* m_stcControls = nullptr;
    mutable interaction::ObjectLibrary m_objectLibrary;
    // The field list is one of the two drags a band takes.
    void RegisterDragSources();
    sidepanel::ObjectLibraryPage* m_objectLibraryPage = nullptr;
};
