// The groups page and the field list page as the property model has them
// show: the levels, the quiet selection, the toolbar's buttons, and the
// field list that fills once per change of the report's fields; a panel
// that listens to a session follows the property model through it.

#include "editor/properties/tests/PropertyTestSupport.h"

#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/tests/GroupPageTestSupport.h"

#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct ListsFixture {
    SidePanel panel;
    FakeGroupPageHost host;
    QList<int>& selectedBands = host.shownBands;
    ListsFixture()
    {
        panel.SetGroupPageHost(&host);
        for (const char* key : {"ADD", "REMOVE", "MOVEUP", "MOVEDOWN"})
            panel.tlbGroups()->Buttons().Add(QString::fromLatin1(key), ToolbarButtonStyle::Button, 0, false, true);
    }
    // Levels on the header bands 2, 3, ...
    void showLevels(int count)
    {
        QList<GroupLevel> levels;
        for (int n = 1; n <= count; ++n)
            levels.append({n + 1, QStringLiteral("[f%1]").arg(n), n == 2});
        panel.ShowGroupLevels(levels);
    }
    QString selectedKey() const
    {
        const QList<QTreeWidgetItem*> items = panel.lvwGroups()->selectedItems();
        return items.size() == 1 ? SidePanel::GroupItemKey(items.front()) : QString();
    }
    bool enabled(const char* key) const { return panel.tlbGroups()->Buttons().Item(QString::fromLatin1(key)).Enabled(); }
};

} // namespace

TEST(SidePanelLists, GroupLevelsReplaceTheItems)
{
    ListsFixture f;
    f.showLevels(5);
    f.showLevels(3);
    QTreeWidget* list = f.panel.lvwGroups();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const char* const keys[] = {"G2", "G3", "G4"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SidePanel::GroupItemKey(list->topLevelItem(i)), QString::fromLatin1(keys[i]));
        EXPECT_EQ(list->topLevelItem(i)->text(0), QStringLiteral("[f%1]").arg(i + 1));
        EXPECT_EQ(SidePanel::GroupItemIcon(list->topLevelItem(i)), i == 1 ? "DESC" : "ASC");
    }
    f.panel.ShowGroupLevels({});
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST(SidePanelLists, GroupSelectionIsQuietAndSetsAddAndRemove)
{
    const struct {
        const char* what;
        int levels;
        std::optional<QString> key;
        bool reportWindow;
        const char* selected; // "" none
        bool add, remove;
    } cases[] = {
        {"a level", 3, QStringLiteral("G3"), true, "G3", true, true},
        {"the selection kept", 3, std::nullopt, true, "G2", true, true},
        {"none", 3, QString(), true, "", true, false},
        {"a level the list lacks", 3, QStringLiteral("G9"), true, "", true, false},
        {"ten levels", 10, QStringLiteral("G11"), true, "G11", false, true},
        {"nine levels", 9, QString(), true, "", true, false},
        {"no report window", 3, QStringLiteral("G4"), false, "G4", false, false},
    };
    for (const auto& c : cases) {
        ListsFixture f;
        f.showLevels(c.levels);
        f.panel.ShowGroupSelection(QStringLiteral("G2"), true);
        QSignalSpy changes(f.panel.lvwGroups(), &QTreeWidget::itemSelectionChanged);
        f.panel.ShowGroupSelection(c.key, c.reportWindow);
        EXPECT_EQ(f.selectedKey(), QString::fromLatin1(c.selected)) << c.what;
        EXPECT_EQ(f.enabled("ADD"), c.add) << c.what;
        EXPECT_EQ(f.enabled("REMOVE"), c.remove) << c.what;
        // The band follows the model, not the list: no band is chosen.
        EXPECT_TRUE(f.selectedBands.isEmpty()) << c.what;
        EXPECT_EQ(changes.count(), 0) << c.what;
    }
}

TEST(SidePanelLists, MoveButtonsFollowTheSelectedLevel)
{
    const struct {
        const char* key; // "" none
        bool up, down;
    } cases[] = {{"G2", false, true}, {"G4", true, false}, {"G3", true, true}, {"", false, false}};
    for (const auto& c : cases) {
        ListsFixture f;
        f.showLevels(3);
        f.panel.ShowGroupSelection(QString::fromLatin1(c.key), true);
        f.panel.UpdateGroupMoveButtons();
        EXPECT_EQ(f.enabled("MOVEUP"), c.up) << c.key;
        EXPECT_EQ(f.enabled("MOVEDOWN"), c.down) << c.key;
    }
}

TEST(SidePanelLists, TheFieldListFillsOncePerChangeOfTheFields)
{
    struct ReportWindow : proptest::FakeReportWindow {
        QList<QObject*> filled;
        void FillFieldListControl(QObject* list) override { filled << list; }
    } window;
    engine::Report* report = &window.Report();
    SidePanel panel;
    QTreeWidget* list = panel.lvwFieldList();

    list->setProperty("Tag", QStringLiteral("fields of another report"));
    panel.ShowFieldList(&window);
    panel.ShowFieldList(&window);
    EXPECT_EQ(window.filled, QList<QObject*>{list});
    EXPECT_EQ(list->property("Tag").toString(), report->GetProperty(QStringLiteral("Fields")).toString());

    // Without a report the list is emptied and forgets what it showed.
    list->setProperty("Tag", QStringLiteral("a|b"));
    new QTreeWidgetItem(list, QStringList{QStringLiteral("a")});
    panel.ShowFieldList(nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->property("Tag").toString(), QString());
    window.doc.ReleaseReport();
    list->setProperty("Tag", QStringLiteral("a|b"));
    panel.ShowFieldList(&window);
    EXPECT_EQ(list->property("Tag").toString(), QString());
    EXPECT_EQ(window.filled.size(), 1);
}

// A panel that listens to a session shows what the property model shows
// through it: the levels and the selected level of the groups page, its move
// buttons, the field list of the active window; its pages are the session's
// while it lives.
TEST(SidePanelLists, APanelListeningToASessionFollowsThePropertyModel)
{
    proptest::FakeReportWindow window;
    engine::Report* report = &window.Report();
    for (int level : {1, 2})
        ASSERT_TRUE(report->AddGroup(level + 1, QStringLiteral("[f%1]").arg(level)));
    EditorSession session;
    session.SetActiveWindow(&window);
    TablProperties model;
    model.SetSession(session);
    {
        ListsFixture f;
        bool add = false, force = true, replace = true;
        f.panel.SetPanelPages(PanelPropertiesPage | PanelGroupsPage, add, force, replace);
        EXPECT_EQ(session.PanelPages(), 0); // not listening yet
        f.panel.ListenTo(session);
        f.panel.ListenTo(model);
        EXPECT_EQ(session.PanelPages(), f.panel.GetPanelPages());
        f.panel.SetPanelPages(PanelPropertiesPage | PanelFieldListPage, add, force, replace);
        EXPECT_EQ(session.PanelPages(), f.panel.GetPanelPages());

        model.FillGroupList(3); // the header of the second level
        QTreeWidget* list = f.panel.lvwGroups();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("[f2]"));
        EXPECT_EQ(f.selectedKey(), QStringLiteral("G3"));
        EXPECT_TRUE(f.enabled("REMOVE"));
        // A set built anew with the groups page open: the panel brings the
        // move buttons in line with the list's selection.
        f.panel.SetPanelPages(PanelPropertiesPage | PanelFieldListPage | PanelGroupsPage, add, force, replace);
        Q_EMIT model.PropertiesChanged();
        EXPECT_TRUE(f.enabled("MOVEUP"));
        EXPECT_FALSE(f.enabled("MOVEDOWN"));

        f.panel.lvwFieldList()->setProperty("Tag", QStringLiteral("fields of another report"));
        model.RefreshFieldListPane();
        EXPECT_EQ(f.panel.lvwFieldList()->property("Tag").toString(), report->GetProperty(QStringLiteral("Fields")).toString());
    }
    EXPECT_EQ(session.PanelPages(), 0);
}
