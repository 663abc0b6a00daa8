// The main window's handlers of the structure views' events, with a
// recording report window and main window.

#include "editor/sidepanel/StructureEvents.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Recording : StructureEditor, StructureEventHost {
    // The report window.
    void SelectControls(bool invert, int index) override { log << QStringLiteral("controls %1 %2").arg(invert).arg(index); }
    void SelectSectionBand(bool invert, int index) override { log << QStringLiteral("bands %1 %2").arg(invert).arg(index); }
    void SelectControlByName(const QString& name) override { log << "by name " + name; }
    void SelectSectionAndShow(int type) override { log << QStringLiteral("show band %1").arg(type); }
    void SelectControlGroup(int group) override { log << QStringLiteral("group %1").arg(group); }
    void ToggleControlSelected(const QString& name) override { log << "toggle " + name; }
    bool ControlSelected(const QString& name) const override { return selected.contains(name); }
    bool GroupSelected(int group) const override { return selectedGroups.contains(group); }
    bool PreviewVisible() const override { return preview; }
    void RepaintPreview() override { log << "repaint"; }
    // The main window.
    StructureEditor* ActiveStructureEditor() override { return active ? this : nullptr; }
    bool ShiftKeyDown() override { return shift; }
    void UpdateEditMenu() override { log << "edit menu"; }
    bool DeleteEnabled() override { return deleteEnabled; }
    void DeleteSelection() override { log << "delete"; }
    bool SelectionVisibleInEditor() override { return visible; }
    void PopupStructMenu(bool checked, float x, float y) override { log << QStringLiteral("popup %1 %2 %3").arg(checked).arg(x).arg(y); }

    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
    bool active = true, preview = false, shift = false, deleteEnabled = true, visible = true;
    QStringList selected;
    QList<int> selectedGroups;
};

class Handlers : public ::testing::Test {
protected:
    Recording r;
    StructureEvents events{r};
};

TEST_F(Handlers, Selections)
{
    events.SelectReport();
    EXPECT_EQ(r.take(), (QStringList{"controls 0 -1", "bands 0 -1"}));
    events.SelectControl("txtA");
    EXPECT_EQ(r.take(), (QStringList{"bands 0 -1", "by name txtA"}));
    // Shift toggles the one control and keeps the others.
    r.shift = true;
    events.SelectControl("txtA");
    EXPECT_EQ(r.take(), (QStringList{"bands 0 -1", "toggle txtA"}));
    // A group adds to the selection with Shift, replaces it without.
    events.SelectGroup(3);
    EXPECT_EQ(r.take(), (QStringList{"bands 0 -1", "group 3", "edit menu"}));
    r.shift = false;
    r.preview = true;
    events.SelectGroup(3);
    EXPECT_EQ(r.take(), (QStringList{"bands 0 -1", "controls 0 -1", "group 3", "repaint", "edit menu"}));
    events.SelectSection(25);
    EXPECT_EQ(r.take(), (QStringList{"controls 0 -1", "show band 25", "repaint"}));
}

TEST_F(Handlers, NoActiveWindowDoesNothing)
{
    r.active = false;
    events.SelectReport();
    events.SelectControl("a");
    events.SelectGroup(1);
    events.SelectSection(1);
    events.DeleteControl("a");
    events.TreeMouseDown(2, 0, 10, 10);
    EXPECT_EQ(r.take(), QStringList{});
}

TEST_F(Handlers, DeleteFollowsTheEditMenu)
{
    events.DeleteControl("txtA");
    EXPECT_EQ(r.take(), (QStringList{"edit menu", "delete"}));
    // An in-place editor shown: "EDIT|DELETE" is disabled.
    r.deleteEnabled = false;
    events.DeleteControl("txtA");
    EXPECT_EQ(r.take(), QStringList{"edit menu"});
}

TEST_F(Handlers, PopupOnlyForTheRightButtonWithoutShiftKeys)
{
    events.TreeMouseDown(1, 0, 10, 20);
    events.TreeMouseDown(2, 1, 10, 20);
    EXPECT_EQ(r.take(), QStringList{});
    events.TreeMouseDown(2, 0, 10, 20);
    EXPECT_EQ(r.take(), QStringList{"popup 1 10 20"});
    r.visible = false;
    events.TreeMouseDown(2, 0, 15, 30);
    EXPECT_EQ(r.take(), QStringList{"popup 0 15 30"});
}

} // namespace

namespace {

// A right press over a control or group node outside the selection selects
// that node (as a click does) before the pop-up reads and acts on the
// selection; over a node of the selection it keeps the selection.
TEST_F(Handlers, ARightPressSelectsTheNodeOutsideTheSelectionFirst)
{
    const struct {
        const char* what;
        QString control;
        qint16 group;
        QStringList selected;
        QList<int> selectedGroups;
        QStringList expected;
    } cases[] = {
        {"control outside", QStringLiteral("txtB"), 0, {"txtA"}, {}, {"bands 0 -1", "by name txtB", "popup 1 10 20"}},
        {"control of a multiple selection", QStringLiteral("txtB"), 0, {"txtA", "txtB"}, {}, {"popup 1 10 20"}},
        {"group outside", QString(), 4, {"txtA"}, {3}, {"bands 0 -1", "controls 0 -1", "group 4", "edit menu", "popup 1 10 20"}},
        {"group selected", QString(), 3, {"txtA", "txtB"}, {3}, {"popup 1 10 20"}},
        {"neither", QString(), 0, {"txtA"}, {}, {"popup 1 10 20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.selected = c.selected;
        r.selectedGroups = c.selectedGroups;
        events.TreeMouseDown(2, 0, 10, 20, c.control, c.group);
        EXPECT_EQ(r.take(), c.expected);
        // The left button and a held Shift select nothing here.
        events.TreeMouseDown(1, 0, 10, 20, c.control, c.group);
        events.TreeMouseDown(2, 1, 10, 20, c.control, c.group);
        EXPECT_EQ(r.take(), QStringList{});
    }
}

} // namespace
