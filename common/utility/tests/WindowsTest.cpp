/*
 * Tests the window helpers of UtilityGlobal: saving and restoring form placement in the registry,
 * finding widgets by class or name pattern and caption, the counted busy pointer, waiting with the
 * event loop, list view styles and column sizing, focus and selection, owner and parent changes,
 * and form initialisation. Placement values sit under Positions\Forms\<form name> below the given
 * key, and the Placement fixture deletes that key before each test. Sizes in twips are 15 per
 * pixel in every check here.
 */
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace UtilityGlobal;

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\UtilityTest\\Editor");

class Placement : public ::testing::Test {
protected:
    void SetUp() override { DeleteRegistryKey(HKEY_CURRENT_USER, kKey); }
};

} // namespace

TEST_F(Placement, SaveAndRestoreInTwips)
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    // 400 by 300 pixels are stored as 6000 by 4500 twips, and a window that is not maximised
    // stores Maximized as 0.
    ASSERT_TRUE(SaveWindowPlacement(&window, "frmTest", HKEY_CURRENT_USER, kKey));
    const QString k = kKey + "\\Positions\\Forms\\frmTest";
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, k, "Width", 0), 400 * 15);
    EXPECT_EQ(ReadRegistryLong(HKEY_CURRENT_USER, k, "Height", 0), 300 * 15);
    EXPECT_EQ(ReadRegistryInteger(HKEY_CURRENT_USER, k, "Maximized", -1), 0);

    QWidget other;
    other.resize(50, 50);
    // Restoring onto another widget gives back the saved size and position, and the stored
    // maximised state is reported through GetStateValue.
    ASSERT_TRUE(RestoreWindowPlacement(&other, "frmTest", HKEY_CURRENT_USER, kKey, false));
    EXPECT_EQ(other.size(), QSize(400, 300));
    EXPECT_EQ(other.pos(), window.pos());
    EXPECT_FALSE(GetStateValue("Maximized"));
}

TEST_F(Placement, StoredStateAndFirstDefaults)
{
    // the first defaults a program leaves: zero sizes, maximised
    const QString k = kKey + "\\Positions\\Forms\\frmMainFrame";
    // Written through the reader's flag, so each value is stored with its Int16 type.
    for (const char* name : {"Left", "Top", "Height", "Width", "Minimized"})
        ReadRegistryValue(HKEY_CURRENT_USER, k, name, qint16(0), true);
    ReadRegistryValue(HKEY_CURRENT_USER, k, "Maximized", qint16(1), true);

    QWidget window;
    window.resize(320, 200);
    // With the last argument false the stored maximised state is only reported by GetStateValue;
    // with true it is also applied to the window.
    ASSERT_TRUE(RestoreWindowPlacement(&window, "frmMainFrame", HKEY_CURRENT_USER, kKey, false));
    EXPECT_EQ(window.size(), QSize(320, 200)) << "a stored size of 0 keeps the size";
    EXPECT_TRUE(GetStateValue("Maximized"));
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized) << "flag False leaves the state to the caller";

    ASSERT_TRUE(RestoreWindowPlacement(&window, "frmMainFrame", HKEY_CURRENT_USER, kKey, true));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    // A form with nothing stored returns false and clears the reported Maximized state.
    EXPECT_FALSE(RestoreWindowPlacement(&window, "frmNever", HKEY_CURRENT_USER, kKey, true));
    EXPECT_FALSE(GetStateValue("Maximized"));
}

TEST_F(Placement, OffScreenPlaceIsPulledBack)
{
    const QString k = kKey + "\\Positions\\Forms\\frmLost";
    // A place far off any screen is moved back, and 3000 twips give 200 pixels.
    WriteRegistryValue(HKEY_CURRENT_USER, k, "Left", qint32(-900000));
    WriteRegistryValue(HKEY_CURRENT_USER, k, "Top", qint32(-900000));
    WriteRegistryValue(HKEY_CURRENT_USER, k, "Width", qint32(3000));
    WriteRegistryValue(HKEY_CURRENT_USER, k, "Height", qint32(3000));
    QWidget window;
    RestoreWindowPlacement(&window, "frmLost", HKEY_CURRENT_USER, kKey, false);
    EXPECT_EQ(window.size(), QSize(200, 200));
    EXPECT_GT(window.pos().x(), -1000);
}

TEST(FindWindowByPattern, SearchesOwnWidgets)
{
    QMainWindow main;
    main.setObjectName("frmMainFrame");
    main.setWindowTitle("Tabulon Editor");
    auto* handOver = new QLineEdit("{TLEDT_OPENREPORT}", &main);
    handOver->setObjectName("txtHandOver");
    handOver->hide();
    QWidget tool;
    tool.setWindowTitle("Other");

    // The class pattern matches the class name or the object name, with * as a wildcard and
    // ignoring case. The caption must match exactly unless it is *.
    EXPECT_EQ(FindWindowByPattern(nullptr, "QMainWindow", "Tabulon Editor"), &main);
    EXPECT_EQ(FindWindowByPattern(nullptr, "frm*", "Tabulon Editor"), &main);
    EXPECT_EQ(FindWindowByPattern(nullptr, "FRMMAIN*", "*"), &main) << "class patterns ignore case";
    EXPECT_EQ(FindWindowByPattern(nullptr, "*", "tabulon editor"), nullptr) << "captions match exactly";
    EXPECT_EQ(FindWindowByPattern(nullptr, "Q*Edit", "{TLEDT_OPENREPORT}"), handOver) << "hidden children too";
    EXPECT_EQ(FindWindowByPattern(&main, "txt*", "*"), handOver);
    EXPECT_EQ(FindWindowByPattern(&main, "QMainWindow", "*"), nullptr) << "only below the parent";
    EXPECT_EQ(FindWindowByPattern(nullptr, "Thunder*Main", "Tabulon Editor"), nullptr);
    QWidget* first = FindWindowByPattern(nullptr, "QWidget", "*");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(FindWindowByPattern(nullptr, "QWidget", "*", first), first) << "start continues after it";
}

TEST(Windows, BusyPointerCounts)
{
    ASSERT_FALSE(IsBusyPointer());
    SetBusyPointer(nullptr, false); // an off without an on does nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The pointer is counted: two on calls, through both overloads, need two off calls before the
    // override cursor is removed.
    SetBusyPointer(nullptr, true);
    SetBusyPointer(nullptr, nullptr, true);
    SetBusyPointer(nullptr, false);
    EXPECT_TRUE(IsBusyPointer());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetBusyPointer(nullptr, false);
    EXPECT_FALSE(IsBusyPointer());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Windows, WaitRunsTheEventLoop)
{
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    // The wait processes events, so the 10 ms timer fires within the 50 ms wait. The lower bound
    // of 45 leaves room for timer slack.
    WaitMilliseconds(50, true);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.elapsed(), 45);
}

TEST(Windows, ListStylesAndColumns)
{
    QTreeWidget tree;
    tree.setHeaderLabels({"Name", "A much longer header text"});
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"a very long field name indeed", "x"}));
    // The flag sets or clears the given bits: 33 is set, clearing 24 touches no set bit and leaves
    // 33, and clearing 32 leaves 1. While 32 is set, whole rows are selected and the focus covers
    // all columns.
    SetListViewStyle(&tree, 33, true);
    SetListViewStyle(&tree, 24, false);
    EXPECT_EQ(GetListViewStyle(&tree), 33);
    EXPECT_EQ(tree.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(tree.allColumnsShowFocus());
    SetListViewStyle(&tree, 32, false);
    EXPECT_EQ(GetListViewStyle(&tree), 1);
    EXPECT_EQ(tree.selectionBehavior(), QAbstractItemView::SelectItems);

    // Column numbers are 1-based here: 1 sizes tree column 0, and 2 sizes column 1 to at least its
    // header's hint. An unknown column or a null widget does nothing.
    tree.setColumnWidth(0, 5);
    AutoSizeColumn(&tree, 1, true);
    EXPECT_GT(tree.columnWidth(0), 50);
    tree.setColumnWidth(1, 5);
    AutoSizeColumn(&tree, 2, true);
    EXPECT_GE(tree.columnWidth(1), tree.header()->sectionSizeHint(1)) << "the header text fits";
    AutoSizeColumn(&tree, 9, true); // no such column: nothing
    AutoSizeColumn(nullptr, 1, true);

    QTableWidget table(1, 1);
    // On a table, clearing bit 1 hides the grid.
    SetListViewStyle(&table, 1, false);
    EXPECT_FALSE(table.showGrid());
}

TEST(Windows, FocusSelectionClientSize)
{
    // SetFocusTo fails for null, a hidden widget and a shown widget that takes no focus. It
    // succeeds once the focus proxy is an inner box that does take focus.
    EXPECT_FALSE(SetFocusTo(nullptr));
    QLineEdit hidden;
    EXPECT_FALSE(SetFocusTo(&hidden));
    // A shown control that takes no focus, and one that hands it on to an
    // inner box that does.
    QWidget outer;
    auto* inner = new QLineEdit(&outer);
    outer.show();
    EXPECT_FALSE(SetFocusTo(&outer));
    outer.setFocusProxy(inner);
    EXPECT_TRUE(SetFocusTo(&outer));

    QLineEdit box("select me");
    // The start is 0-based: 0 selects all, 7 selects from the m of me to the end, and a null
    // widget is ignored.
    SelectAllText(&box, 0, nullptr);
    EXPECT_EQ(box.selectedText(), "select me");
    SelectAllText(&box, 7, nullptr);
    EXPECT_EQ(box.selectedText(), "me");
    SelectAllText(nullptr);

    QWidget window;
    window.resize(200, 100);
    QSize size;
    // The client size comes back in twips: 200 by 100 pixels give 3000 by 1500.
    GetClientSize(&window, size);
    EXPECT_EQ(size, QSize(3000, 1500));
}

TEST(Windows, OwnerParentDetach)
{
    QWidget owner;
    owner.setGeometry(10, 10, 300, 300);
    QWidget splash;
    splash.setWindowTitle("Splash");
    // An owned window gets the owner as its parent yet stays a top-level window, and the last
    // argument true shows it.
    SetOwnerWindow(&splash, &owner, true);
    EXPECT_EQ(splash.parentWidget(), &owner);
    EXPECT_TRUE(splash.isWindow()) << "an owned window stays a window";
    EXPECT_TRUE(splash.isVisible());

    QWidget other; // outlives child, its new parent deletes it otherwise
    QWidget child(&owner);
    child.move(20, 30);
    // Reparenting turns the child into a plain child widget, no longer a window.
    SetParentWindow(&child, &other);
    EXPECT_EQ(child.parentWidget(), &other);
    EXPECT_FALSE(child.isWindow());

    // Detaching clears the parent and leaves a top-level window. Null arguments are ignored.
    DetachWindow(&splash);
    EXPECT_EQ(splash.parentWidget(), nullptr);
    EXPECT_TRUE(splash.isWindow());
    DetachWindow(nullptr);
    SetParentWindow(nullptr, &owner);
}

TEST(Windows, InitializeFormMarksLanguage)
{
    QWidget form;
    // A product key that does not exist gives language 1, the same fallback as GetLanguage, and
    // the key is kept on the form as the productKey property.
    InitializeForm(&form, 3, "SOFTWARE\\UtilityTest\\NoSuchProduct");
    EXPECT_EQ(form.property("language").toInt(), 1);
    EXPECT_EQ(form.property("productKey").toString(), "SOFTWARE\\UtilityTest\\NoSuchProduct");
    InitializeForm(nullptr, 3, "");
}
