/*
 * Tests the side panel's groups page against one fake host. The page selects levels by band key,
 * with a footer key reaching its header's level, and edits the selected item's text and sort icon.
 * It adds and removes levels through the toolbar, turns the add, remove and move buttons on and
 * off, and handles help ids and the pointer. GroupsFixture plugs the same FakeGroupPageHost into
 * all four of the panel's host roles, adds the four buttons and three levels, so every panel call
 * to the host lands in the one calls list whose order the tests check. fillFromReport makes later
 * list rebuilds come from the host's report sections instead of the fixed three levels.
 */
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/tests/GroupPageTestSupport.h"

#include "common/controls/ListView.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct GroupsFixture {
    SidePanel panel;
    FakeGroupPageHost host;
    // A reference into the host's shownBands, so clearing it here also clears what the host has
    // recorded.
    QList<int>& selectedBands = host.shownBands;
    GroupsFixture()
    {
        panel.SetGroupPageHost(&host);
        panel.SetPropertyModel(&host);
        panel.SetPropertyEditing(&host);
        panel.SetPropertyDialogs(&host);
        // enabled() looks these buttons up by key, so all four must exist before any test reads or
        // clicks them.
        for (const char* key : {"ADD", "REMOVE", "MOVEUP", "MOVEDOWN"})
            panel.tlbGroups()->Buttons().Add(QString::fromLatin1(key), ToolbarButtonStyle::Button, 0, false, true);
        // Levels sit on header bands 2, 3 and 4, and only City on band 3 is descending, which
        // gives the ASC, DESC, ASC icons the sort icon test expects.
        panel.AddGroupItem(2, QStringLiteral("Country"), false);
        panel.AddGroupItem(3, QStringLiteral("City"), true);
        panel.AddGroupItem(4, QStringLiteral("Customer"), false);
    }
    bool enabled(const char* key) const { return panel.tlbGroups()->Buttons().Item(QString::fromLatin1(key)).Enabled(); }
    // The property model's rebuild: one item per level of the report.
    void fillFromReport()
    {
        // The host calls fill when the panel asks for a rebuild; a band of 0 or more reselects
        // item G<band>, a negative band leaves no level selected.
        host.fill = [this](int band) {
            QList<GroupLevel> levels;
            // Only the header bands the report actually has become levels; an absent section is
            // skipped, so a report without groups gives an empty list.
            for (int h = engine::SectionFirstGroupHeader; h <= engine::SectionLastGroupHeader; ++h)
                if (engine::ReportSection* section = host.report->Sections()->Item(h))
                    levels.append({h, section->GetProperty(QStringLiteral("ValueSource")).toString(), false});
            panel.ShowGroupLevels(levels);
            panel.ShowGroupSelection(band < 0 ? QString() : QStringLiteral("G%1").arg(band), true);
        };
        // The first fill uses -1, so the list starts with no selected level; for a new report it
        // is empty, as the add test asserts.
        host.fill(-1);
    }
    QString selectedKey() const
    {
        const QList<QTreeWidgetItem*> items = panel.lvwGroups()->selectedItems();
        // Yields an empty key unless exactly one item is selected, so no selection and several
        // selections read the same.
        return items.size() == 1 ? SidePanel::GroupItemKey(items.front()) : QString();
    }
};

int bandOfCase(const char* key)
{
    // Drops the first character and parses the rest: "G20" gives 20, "X3" gives 3, and "G" gives 0
    // because an empty number parses as 0.
    return QString::fromLatin1(key).mid(1).toInt();
}

} // namespace

// A footer key selects its header's level, a band the list lacks still chooses the band but no
// item, and a key that does not start with G, or has no number, chooses no band and clears the
// selection.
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
        {"G12", "", 12},    // the detail band: no item, the band still chosen
        {"X3", "", -1},
        {"G", "", -1},
    };
    for (const auto& c : cases) {
        GroupsFixture f;
        // Selecting G2 first means a miss must clear an existing selection rather than find the
        // list already empty.
        f.panel.SelectGroupByKey(QStringLiteral("G2"));
        // Only the bands chosen by the second call are compared.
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
    // Row 1 is City, the one level added as descending.
    EXPECT_EQ(SidePanel::GroupItemIcon(list->topLevelItem(1)), QStringLiteral("DESC"));
    // Nothing selected: nothing changes.
    f.panel.SetSelectedGroupText(QStringLiteral("lost"));
    // With nothing selected, setting the text must reach no item at all.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_NE(list->topLevelItem(i)->text(0), QStringLiteral("lost"));

    ASSERT_TRUE(f.panel.SelectGroupByKey(QStringLiteral("G2")));
    f.panel.SetSelectedGroupText(QStringLiteral("Region"));
    f.panel.SetSelectedGroupIcon(QStringLiteral("DESC"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Region"));
    EXPECT_EQ(SidePanel::GroupItemIcon(list->topLevelItem(0)), QStringLiteral("DESC"));
    // Only the selected row changed; the neighbouring level keeps its text.
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("City"));
}

// The level's item is selected whenever the list has it. A band is handed on only when the window
// does not already have a band of that level selected. A hidden header hands on its footer as
// well, so band 3 gives 3 and 21. Without a report window nothing is shown or deselected and both
// buttons stay off.
TEST(SidePanelGroups, SelectGroupByKeyChoosesTheBandInTheWindow)
{
    const struct {
        const char* what;
        const char* key;
        bool window;
        int selectedBefore;
        int hidden;
        const char* item;
        QList<int> shown;
        bool add, remove;
    } cases[] = {
        {"a footer key selects its level", "G20", true, -1, -1, "G4", {4}, true, true},
        {"a selected footer of the level stays", "G4", true, 20, -1, "G4", {}, true, true},
        {"a selected header of the level stays", "G21", true, 3, -1, "G3", {}, true, true},
        {"a hidden header gives its footer", "G3", true, 2, 3, "G3", {3, 21}, true, true},
        {"an unknown key still handles the band", "G9", true, 2, -1, "", {9}, true, false},
        {"no window", "G3", false, 2, -1, "G3", {}, false, false},
    };
    for (const auto& c : cases) {
        GroupsFixture f;
        f.host.window = c.window;
        f.host.selected = c.selectedBefore;
        if (c.hidden >= 0)
            f.host.hidden.insert(c.hidden);
        f.panel.SelectGroupByKey(QString::fromLatin1(c.key));
        EXPECT_EQ(f.selectedKey(), QString::fromLatin1(c.item)) << c.what;
        EXPECT_EQ(f.host.shownBands, c.shown) << c.what;
        EXPECT_EQ(f.host.calls.contains(QStringLiteral("DeselectControls")), c.window) << c.what;
        // In every case, with or without a window, exactly one refresh is asked for, always for
        // the header of the key's band, footer keys included.
        EXPECT_EQ(f.host.refreshed, QList<int>{engine::groupHeaderOf(bandOfCase(c.key))}) << c.what;
        EXPECT_EQ(f.enabled("ADD"), c.add) << c.what;
        // REMOVE needs a selected item, so the unknown band 9 leaves it off even though ADD is on.
        EXPECT_EQ(f.enabled("REMOVE"), c.remove) << c.what;
    }
}

TEST(SidePanelGroups, AddAppendsAnExpressionLevelAndMarksTheReportChanged)
{
    GroupsFixture f;
    f.fillFromReport();
    ASSERT_EQ(f.panel.lvwGroups()->topLevelItemCount(), 0);
    f.host.report->SetChanged(false);
    // ADD appends a level on header band 2, the first free one, with "{Expression}" as its source
    // and GroupBy 0.
    f.panel.GroupsButtonClick(QStringLiteral("ADD"));
    engine::ReportSection* header = f.host.report->Sections()->Item(2);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetProperty(QStringLiteral("ValueSource")).toString(), QStringLiteral("{Expression}"));
    EXPECT_EQ(header->GetProperty(QStringLiteral("GroupBy")).toInt(), 0);
    EXPECT_TRUE(f.host.report->Changed());
    EXPECT_EQ(f.selectedKey(), QStringLiteral("G2"));
    // From the busy flag on, the order is: commit the pending edit, add the group on band 2, clear
    // the busy flag, refill the list with band 2 selected, then deselect the window's controls.
    EXPECT_EQ(f.host.calls.mid(f.host.calls.indexOf(QStringLiteral("Busy 1"))),
              (QStringList{"Busy 1", "Commit", "Add 2", "Busy 0", "Fill 2", "DeselectControls"}));
    EXPECT_TRUE(f.enabled("ADD"));

    // Adds up to MaxGroupLevels levels; the last one lands on G11 and ADD turns off at the limit,
    // and removing one level turns it back on.
    for (int n = 2; n <= engine::MaxGroupLevels; ++n)
        f.panel.GroupsButtonClick(QStringLiteral("ADD"));
    EXPECT_EQ(f.panel.lvwGroups()->topLevelItemCount(), engine::MaxGroupLevels);
    EXPECT_EQ(f.selectedKey(), QStringLiteral("G11"));
    EXPECT_FALSE(f.enabled("ADD"));
    f.panel.GroupsButtonClick(QStringLiteral("REMOVE"));
    EXPECT_TRUE(f.enabled("ADD"));
}

TEST(SidePanelGroups, RemovingTheFirstLevelSelectsThePageHeaderOrFooter)
{
    // Removing the only level selects the page header band 1, and also its footer 23 when the
    // header is hidden.
    for (const bool headerHidden : {false, true}) {
        GroupsFixture f;
        f.host.report->AddGroup(2, QStringLiteral("[Country]"));
        f.fillFromReport();
        ASSERT_TRUE(f.panel.SelectGroupByKey(QStringLiteral("G2")));
        f.host.report->SetChanged(false);
        // Clearing here leaves only the bands chosen by the removal.
        f.host.shownBands.clear();
        if (headerHidden)
            f.host.hidden.insert(engine::SectionPageHeader);
        f.panel.GroupsButtonClick(QStringLiteral("REMOVE"));
        EXPECT_EQ(f.host.report->Sections()->Item(2), nullptr);
        EXPECT_TRUE(f.host.report->Changed());
        EXPECT_EQ(f.panel.lvwGroups()->topLevelItemCount(), 0);
        EXPECT_EQ(f.selectedKey(), QString());
        EXPECT_EQ(f.host.shownBands, (headerHidden ? QList<int>{1, 23} : QList<int>{1})) << headerHidden;
        // The last refresh is for band 1, where the selection moved.
        EXPECT_EQ(f.host.refreshed.last(), 1);
        EXPECT_FALSE(f.enabled("REMOVE"));
    }
}

TEST(SidePanelGroups, MoveButtonsStayOffUntilTheNextRebuildAndDoubleClickEdits)
{
    GroupsFixture f;
    // With no selected level, a double click and MOVEUP reach the host as no call.
    f.panel.GroupsDblClick();
    EXPECT_FALSE(f.host.calls.contains(QStringLiteral("EditExpression")));
    f.panel.GroupsButtonClick(QStringLiteral("MOVEUP"));
    EXPECT_TRUE(f.host.calls.filter(QStringLiteral("Move")).isEmpty());

    ASSERT_TRUE(f.panel.SelectGroupByKey(QStringLiteral("G3")));
    // G3 is the middle of three levels, so once the buttons are recomputed both moves are
    // possible.
    f.panel.UpdateGroupMoveButtons();
    EXPECT_TRUE(f.enabled("MOVEUP"));
    EXPECT_TRUE(f.enabled("MOVEDOWN"));
    f.panel.GroupsButtonClick(QStringLiteral("MOVEDOWN"));
    // The move is recorded as band 3 and a second argument of 0.
    EXPECT_TRUE(f.host.calls.contains(QStringLiteral("Move 3 0")));
    // Selecting through the panel switches both move buttons off; only UpdateGroupMoveButtons
    // switches them on again.
    f.panel.SelectGroupByKey(QStringLiteral("G3"));
    EXPECT_FALSE(f.enabled("MOVEUP"));
    EXPECT_FALSE(f.enabled("MOVEDOWN"));
    f.panel.UpdateGroupMoveButtons();
    EXPECT_TRUE(f.enabled("MOVEUP"));

    f.panel.GroupsDblClick();
    EXPECT_TRUE(f.host.calls.contains(QStringLiteral("EditExpression")));
}

// The move buttons follow the list at each new property set, and only
// while the groups page is open.
TEST(SidePanelGroups, MoveButtonsFollowEachNewSetOnlyWithTheGroupsPageOpen)
{
    // The buttons follow a new property set exactly when the pages include the groups page,
    // whichever other page is open.
    const struct {
        int pages;
        bool follows;
    } cases[] = {{PanelPropertiesPage | PanelGroupsPage, true},
                 {PanelPropertiesPage, false},
                 {PanelProgramPage | PanelGroupsPage, true}};
    for (const auto& c : cases) {
        GroupsFixture f;
        EditorSession session;
        TablProperties model;
        f.panel.ListenTo(session);
        f.panel.ListenTo(model);
        // The pages reach the panel through the session it listens to, not through SetPanelPages.
        session.SetPanelPages(c.pages);
        ASSERT_TRUE(f.panel.SelectGroupByKey(QStringLiteral("G3")));
        // Both buttons are forced off so that only the model's new property set can switch them
        // on.
        for (const char* key : {"MOVEUP", "MOVEDOWN"})
            f.panel.tlbGroups()->Buttons().Item(QString::fromLatin1(key)).SetEnabled(false);
        model.FillPropertyGrid();
        EXPECT_EQ(f.enabled("MOVEUP"), c.follows) << c.pages;
        EXPECT_EQ(f.enabled("MOVEDOWN"), c.follows) << c.pages;
    }
}

TEST(SidePanelGroups, TheSortIconsAreTheListsOwnPictures)
{
    GroupsFixture f;
    QTreeWidget* list = f.panel.lvwGroups();
    auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const struct {
        int row;
        const char* picture;
    } cases[] = {{0, "ASC"}, {1, "DESC"}, {2, "ASC"}};
    for (const auto& c : cases) {
        // Each item's icon is compared pixel for pixel with the 16 by 16 rendering of the
        // structure resource of the same name.
        const QImage wanted = image(QIcon(QStringLiteral(":/structure/%1.svg").arg(QLatin1String(c.picture))));
        // Without this check a missing resource would give a null image, and the comparison would
        // say nothing.
        ASSERT_FALSE(wanted.isNull()) << c.picture;
        EXPECT_EQ(image(list->topLevelItem(c.row)->icon(0)), wanted) << c.row;
    }
    // ASC and DESC must render differently, or the equalities above could hold for any icon.
    EXPECT_NE(image(list->topLevelItem(0)->icon(0)), image(list->topLevelItem(1)->icon(0)));
}

TEST(SidePanelGroups, F1HeldOverTheListClearsTheWhatsThisIdUntilReleased)
{
    GroupsFixture f;
    auto* list = qobject_cast<ListView*>(f.panel.lvwGroups());
    ASSERT_NE(list, nullptr);
    list->SetHelpContextID(4711);
    list->SetWhatsThisHelpID(815);
    const struct {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qint32 whatsThis;
    } steps[] = {
        {QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier, 815},
        {QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, 815},
        {QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, 0},
        {QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, 0},
        {QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, 4711},
    };
    for (const auto& step : steps) {
        QKeyEvent event(step.type, step.key, step.modifiers);
        QApplication::sendEvent(list, &event);
        EXPECT_EQ(list->WhatsThisHelpID(), step.whatsThis) << int(step.type) << " " << step.key;
    }
}

TEST(SidePanelGroups, MovingOverTheListOrItsToolbarResetsThePanelPointer)
{
    GroupsFixture f;
    // Both the list's viewport and the groups toolbar reset the pointer, and each target is
    // checked separately.
    for (QWidget* target : {f.panel.lvwGroups()->viewport(), static_cast<QWidget*>(f.panel.tlbGroups())}) {
        // The panel gets a resize pointer before every move, so each reset is seen on its own.
        f.panel.setCursor(Qt::SizeHorCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        EXPECT_EQ(f.panel.cursor().shape(), Qt::ArrowCursor) << target->objectName().toStdString();
    }
}
