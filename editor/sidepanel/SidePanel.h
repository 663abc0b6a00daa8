#pragma once
// The docked side panel of the main window: the properties pane (program
// options or the selection's properties, frame fraProps) above the objects
// pane (groups, object library, field list, structure), each with its tab
// strip. The main window publishes its members; the panel keeps the pages.

#include "editor/interaction/ObjectLibrary.h"
#include "editor/properties/GroupLevel.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class ReportWindowInterface;
class TablProperties;
class QTabBar;
class zcToolbar;
class QTreeWidget;
class QTreeWidgetItem;

class SidePanel : public QWidget {
    Q_OBJECT
public:
    explicit SidePanel(QWidget* parent = nullptr);

    // Whether a report window is active (the main window answers).
    void SetReportWindowActive(std::function<bool()> query);
    // The property model refreshed after the pages changed (none: nothing
    // to refresh).
    void SetPropertyModel(TablProperties* model) { m_properties = model; }

    int GetPanelPages(int unused = 0) const;
    // Merges (PanelPages::Merge), applies and saves the pages; nothing when
    // they stay the same unless force. Errors are skipped.
    void SetPanelPages(int pages, bool& add, bool& force, bool& replace);
    // Shows the panel and the controls of the open pages, rebuilds the
    // property set and selects the tabs. Not re-entered.
    void ApplyPanelPages();
    // Lays the panes out again.
    void RefreshPanelLayout();
    // The tab captions of both strips again, in the current language.
    void LoadPanelTabs();
    // Which panes show (bit 1 properties, bit 2 objects) and the height of
    // the properties pane in pixels while both show.
    void SetPaneLayout(int mode, int topHeight);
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
    QTreeWidget* tvwObjectList() const { return m_tvwObjectList; }
    zcToolbar* tlbObjects() const { return m_tlbObjects; }
    QTreeWidget* lvwFieldList() const { return m_lvwFieldList; }
    QWidget* stcControls() const { return m_stcControls; }

    // Groups list (SidePanelGroups.cpp): items keyed "G" + header band.
    QTreeWidgetItem* AddGroupItem(int headerBand, const QString& text, bool descending);
    static QString GroupItemKey(const QTreeWidgetItem* item);
    static QString GroupItemIcon(const QTreeWidgetItem* item); // "ASC" / "DESC"
    bool SelectGroupByKey(const QString& key);
    void SetSelectedGroupText(const QString& text);
    void SetSelectedGroupIcon(const QString& icon);
    // Selects a group's header band in the active report window.
    void SetGroupBandSelector(std::function<void(int band)> select) { m_selectGroupBand = std::move(select); }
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

    // Object library (SidePanelObjectLibrary.cpp): the library of that file
    // (empty when it is missing) shown in tvwObjectList, one node per folder
    // and per entry; the tree and the field list become drag sources whose
    // drags the designer's bands take.
    void LoadObjectLibrary(const QString& fileName);
    const interaction::ObjectLibrary& ObjectLibrary() const { return m_objectLibrary; }

private:
    void selectTab(QTabBar* strip, int groupBits);
    void tabClicked(QTabBar* strip, int index);

    std::function<bool()> m_reportWindowActive;
    TablProperties* m_properties = nullptr;
    std::function<void(int band)> m_selectGroupBand;
    int m_panelPages = 0;
    bool m_applyingPanelPages = false;

    QWidget* m_fraAll = nullptr;
    QWidget* m_shpProps = nullptr;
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
    QWidget* m_stcControls = nullptr;
    interaction::ObjectLibrary m_objectLibrary;
    QObject* m_dragStarter = nullptr;
};
