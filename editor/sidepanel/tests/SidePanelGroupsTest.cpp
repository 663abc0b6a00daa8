#include "editor/sidepanel/SidePanel.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct GroupsFixture {
    SidePanel panel;
    QList<int> selectedBands;
    GroupsFixture()
    {
        panel.SetGroupBandSelector([this](int band) { selectedBands << band; });
        panel.AddGroupItem(2, QStringLiteral("Country"), false);
        panel.AddGroupItem(3, QStringLiteral("City"), true);
        panel.AddGroupItem(4, QStringLiteral("Customer"), false);
    }
    QString selectedKey() const
    {
        const QList<QTreeWidgetItem*> items = panel.lvwGroups()->selectedItems();
        return items.size() == 1 ? SidePanel::GroupItemKey(items.front()) : QString();
    }
};

} // namespace

TEST(SidePanelGroups, SelectGroupByKeyTakesHeadersAndFootersAndClearsOnAMiss)
{
    const struct {
        const char* key;
        const char* selected; // "" no item
        int band;             // -1: no band selected
    } cases[] = {
        {"G3", "G3", 3},
        {"G21", "G3", 3},   // the footer of band 3
        {"G4", "G4", 4},
        {"G9", "", 9},      // a level the list lacks: no item, band still chosen
        {"G12", "", -1},    // the detail band is no group
        {"X3", "", -1},
        {"G", "", -1},
    };
    for (const auto& c : cases) {
        GroupsFixture f;
        f.panel.SelectGroupByKey(QStringLiteral("G2"));
        f.selectedBands.clear();
        f.panel.SelectGroupByKey(QString::fromLatin1(c.key));
        EXPECT_EQ(f.selectedKey(), QString::fromLatin1(c.selected)) << c.key;
        EXPECT_EQ(f.selectedBands, c.band < 0 ? QList<int>{} : QList<int>{c.band}) << c.key;
    }
}

TEST(SidePanelGroups, TheSelectedItemTakesTextAndSortIcon)
{
    GroupsFixture f;
    QTreeWidget* list = f.panel.lvwGroups();
    EXPECT_EQ(SidePanel::GroupItemIcon(list->topLevelItem(1)), QStringLiteral("DESC"));
    // Nothing selected: nothing changes.
    f.panel.SetSelectedGroupText(QStringLiteral("lost"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_NE(list->topLevelItem(i)->text(0), QStringLiteral("lost"));

    ASSERT_TRUE(f.panel.SelectGroupByKey(QStringLiteral("G2")));
    f.panel.SetSelectedGroupText(QStringLiteral("Region"));
    f.panel.SetSelectedGroupIcon(QStringLiteral("DESC"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Region"));
    EXPECT_EQ(SidePanel::GroupItemIcon(list->topLevelItem(0)), QStringLiteral("DESC"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("City"));
}
