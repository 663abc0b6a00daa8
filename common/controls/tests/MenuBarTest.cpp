// The menu bar built from a menu definition: key paths, item states, the
// item event for clicks, shortcuts and opening menus, and broken input.

#include "common/controls/cZCMenuBar.h"
#include "common/vb/Variant.h"
#include "common/testsupport/TestSupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::errorNumberOf;

// One definition serves every test. FILE holds an item with a shortcut and an image, a separator,
// and a hidden sub-menu whose item carries a tag. EDIT holds a checked checkable item and a
// sub-menu with a disabled item. TABSTRIP is a popup with one item.
const char* const definition = R"(<?xml version="1.0" encoding="UTF-8"?>
<menubar>
  <menu key="FILE" caption="&amp;File">
    <item key="NEW" caption="&amp;New" shortcut="Ctrl+N" image="0"/>
    <separator key="SEP1"/>
    <menu key="RECENT" caption="&amp;Recent" visible="0">
      <item key="RECENT_0" caption="" visible="0" tag="/tmp/a.tlp"/>
    </menu>
  </menu>
  <menu key="EDIT" caption="&amp;Edit">
    <item key="SHOWGRID" caption="&amp;Grid" checkable="1" checked="1"/>
    <menu key="ALIGN" caption="&amp;Align">
      <item key="ALIGNTOP" caption="&amp;Top" enabled="0"/>
    </menu>
  </menu>
  <popup key="TABSTRIP" caption="Tabs">
    <item key="CLOSE" caption="&amp;Close"/>
  </popup>
</menubar>)";


} // namespace

TEST(MenuBar, KeyPathsFindItemsDirectlyAndBelowSubMenus)
{
    cZCMenuBar bar;
    QList<int> asked;
    // The image-strip callback records each index it is asked for; only NEW has an image
    // attribute, so loading is expected to ask for index 0 exactly once.
    bar.SetImageStrip([&](int index) {
        asked << index;
        return QIcon();
    });
    bar.LoadFromXml(QString::fromUtf8(definition));

    // Each case pairs a lookup path with the full key path of the item it should resolve to.
    struct Case {
        const char* path;
        const char* foundPath; // empty: not found
    } const cases[] = {
        {"FILE", "FILE"},
        {"FILE|RECENT|RECENT_0", "FILE|RECENT|RECENT_0"},
        {"FILE|RECENT_0", "FILE|RECENT|RECENT_0"}, // a sub-menu step may be left out
        {"EDIT|ALIGNTOP", "EDIT|ALIGN|ALIGNTOP"},
        {"TABSTRIP|CLOSE", "TABSTRIP|CLOSE"},
        {"EDIT|NEW", ""},   // lookups stay below their menu
        {"file|NEW", ""},   // keys compare exactly
        {"VIEW", ""},
        {"FILE|", ""},
    };
    for (const Case& c : cases) {
        MenuItem* item = bar.Find(QString::fromLatin1(c.path));
        // An empty foundPath marks a miss, where Find returns null while Item throws vb::Error
        // with number 5.
        if (*c.foundPath) {
            ASSERT_TRUE(item) << c.path;
            EXPECT_EQ(item->KeyPath(), QString::fromLatin1(c.foundPath)) << c.path;
        } else {
            EXPECT_FALSE(item) << c.path;
            EXPECT_EQ(errorNumberOf<vb::Error>([&] { bar.Item(QString::fromLatin1(c.path)); }), 5) << c.path;
        }
    }
    EXPECT_EQ(bar.Item(QStringLiteral("FILE|RECENT|RECENT_0")).Tag(), QStringLiteral("/tmp/a.tlp"));
    EXPECT_EQ(asked, QList<int>{0});
    // Pop-ups are not in the bar.
    EXPECT_EQ(bar.actions().size(), 2);
}

TEST(MenuBar, ItemStatesFollowTheDefinitionAndTheProgram)
{
    cZCMenuBar bar;
    bar.LoadFromXml(QString::fromUtf8(definition));
    MenuItem& grid = bar.Item(QStringLiteral("EDIT|SHOWGRID"));
    MenuItem& top = bar.Item(QStringLiteral("EDIT|ALIGN|ALIGNTOP"));
    MenuItem& recent = bar.Item(QStringLiteral("FILE|RECENT"));
    // Each state is checked on the item and also on its QAction, so the definition's attributes
    // must reach the action itself.
    EXPECT_TRUE(grid.Checked());
    EXPECT_TRUE(grid.Action()->isChecked());
    EXPECT_FALSE(top.Enabled());
    EXPECT_FALSE(top.Action()->isEnabled());
    EXPECT_FALSE(recent.Visible());
    EXPECT_FALSE(recent.Action()->isVisible());
    EXPECT_EQ(bar.Item(QStringLiteral("FILE|NEW")).Action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));

    // Setters on the item are expected to reach the QAction at once, without a reload.
    top.SetEnabled(true);
    recent.SetVisible(true);
    // An item the definition did not mark as checkable can still show a check.
    MenuItem& fresh = bar.Item(QStringLiteral("FILE|NEW"));
    fresh.SetChecked(true);
    EXPECT_TRUE(top.Action()->isEnabled());
    EXPECT_TRUE(recent.Action()->isVisible());
    EXPECT_TRUE(fresh.Action()->isChecked());
}

TEST(MenuBar, ClicksRaiseTheItemEventWithoutTogglingTheCheck)
{
    cZCMenuBar bar;
    bar.LoadFromXml(QString::fromUtf8(definition));
    QList<QPair<QString, bool>> events;
    // The handler records the check state at the moment of the signal; the expected true shows
    // that clicking the checked SHOWGRID leaves it checked.
    QObject::connect(&bar, &cZCMenuBar::ItemClick, [&](MenuItem* item) { events.append({item->Key(), item->Checked()}); });

    bar.Item(QStringLiteral("EDIT|SHOWGRID")).Action()->trigger();
    bar.Item(QStringLiteral("TABSTRIP|CLOSE")).Action()->trigger();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0), qMakePair(QStringLiteral("SHOWGRID"), true));
    EXPECT_TRUE(bar.Item(QStringLiteral("EDIT|SHOWGRID")).Action()->isChecked());
    EXPECT_EQ(events.at(1).first, QStringLiteral("CLOSE"));

    // Opening a top-level menu is an item event of its own.
    emit bar.Item(QStringLiteral("EDIT")).Menu()->aboutToShow();
    // Emitting aboutToShow on EDIT's menu adds one more event, which carries EDIT's key.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events.at(2).first, QStringLiteral("EDIT"));
}

TEST(MenuBar, ShortcutOfAnItemReachesTheItemEvent)
{
    // The bar sits in a real main window that is shown and activated, so Ctrl+N travels through
    // Qt's shortcut handling rather than a direct trigger.
    QMainWindow window;
    auto* bar = new cZCMenuBar(&window);
    window.setMenuBar(bar);
    bar->LoadFromXml(QString::fromUtf8(definition));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QSignalSpy clicks(bar, &cZCMenuBar::ItemClick);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(clicks.size(), 1);
    // The spy holds the MenuItem pointer in a QVariant, which value<MenuItem*>() reads back.
    EXPECT_EQ(clicks.at(0).at(0).value<MenuItem*>()->Key(), QStringLiteral("NEW"));
}

TEST(MenuBar, ABrokenDefinitionLeavesTheMenuAsItWas)
{
    cZCMenuBar bar;
    bar.LoadFromXml(QString::fromUtf8(definition));
    // Each broken string is loaded over the good definition. The load must throw number 5, and
    // EDIT|ALIGN|ALIGNTOP must still be found afterwards, so the old items survive a failed load.
    const char* const broken[] = {
        "<menubar><menu key=\"X\">",                                    // not well-formed
        "<menu><menu key=\"X\" caption=\"x\"/></menu>",                   // wrong root
        "<menubar><menu caption=\"no key\"/></menubar>",                 // element without key
        "<menubar><item key=\"LOOSE\"/></menubar>",                      // item at the top
        "<menubar><menu key=\"M\"><frobnicate key=\"F\"/></menu></menubar>", // unknown element
    };
    for (const char* xml : broken) {
        EXPECT_EQ(errorNumberOf<vb::Error>([&] { bar.LoadFromXml(QString::fromLatin1(xml)); }), 5) << xml;
        EXPECT_TRUE(bar.Find(QStringLiteral("EDIT|ALIGN|ALIGNTOP"))) << xml;
    }
}

TEST(MenuBar, ClearFromAnItemsOwnClickIsSafe)
{
    // The language switch rebuilds the menu from inside a menu click.
    cZCMenuBar bar;
    bar.LoadFromXml(QString::fromUtf8(definition));
    int rebuilt = 0;
    // The handler clears and reloads the bar while the triggered FILE|NEW action is still inside
    // its own trigger call.
    QObject::connect(&bar, &cZCMenuBar::ItemClick, [&](MenuItem* item) {
        if (item->Key() != QLatin1String("NEW"))
            return;
        bar.Clear();
        bar.LoadFromXml(QString::fromUtf8(definition));
        ++rebuilt;
    });
    bar.Item(QStringLiteral("FILE|NEW")).Action()->trigger();
    // Delivering the pending DeferredDelete events runs any deletions that were deferred, before
    // the rebuilt menu is used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rebuilt, 1);
    // Two top-level actions again, FILE and EDIT, show that the reload replaced the old menus
    // rather than adding to them.
    EXPECT_EQ(bar.actions().size(), 2);
    // Triggering the rebuilt NEW reaches the same handler, so the connection to ItemClick still
    // works after the rebuild.
    bar.Item(QStringLiteral("FILE|NEW")).Action()->trigger();
    EXPECT_EQ(rebuilt, 2);
}
