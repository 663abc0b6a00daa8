// The main window's start-up from the registry, its toolbars against their
// tables, the View menu, the language switch, docking, and the close
// request with the settings it writes.

#include "common/controls/cZCMenuBar.h"
#include "editor/session/EditorSession.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/ResumeNext.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/tests/FakeUpdateCheck.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/SidePanel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QPushButton>
#include <QTabBar>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QLabel>
#include <QToolButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using UtilityGlobal::HKEY_CURRENT_USER;

QString editorKey()
{
    // ProductRegistryKey(true) is the key under which the editor stores its window settings. SetUp
    // writes the language under ProductRegistryKey(false) instead.
    return foundation::ProductRegistryKey(true);
}

QString positionsKey()
{
    // The Positions subkey holds the panel's alignment, width, split and layout.
    return editorKey() + QStringLiteral("\\Positions");
}

QVariant stored(const QString& key, const QString& name)
{
    // Reads a value under HKEY_CURRENT_USER. A missing value comes back as an invalid QVariant,
    // whose toInt() gives 0 and whose toString() gives an empty string.
    return UtilityGlobal::ReadRegistryValue(HKEY_CURRENT_USER, key, name, QVariant(), false);
}

// Each test starts with the editor key deleted and language 1 stored, so the window reads only
// defaults plus what the test writes itself.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, editorKey());
        UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, foundation::ProductRegistryKey(false), QStringLiteral("Language"), qint16(1));
        m_app = std::make_unique<Application>();
    }
    // The window goes before the application, which it uses while it is torn down.
    void TearDown() override
    {
        m_main.reset();
        m_app.reset();
    }

    // Assigning a new window destroys any earlier one. WA_DeleteOnClose is off because the
    // unique_ptr owns the window. The wait for exposure lets visibility and geometry checks see a
    // shown, laid-out window.
    frmMainFrame& start()
    {
        m_main = std::make_unique<frmMainFrame>();
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        m_main->InitMainWindow();
        m_main->resize(1100, 760);
        m_main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
        return *m_main;
    }

    void closeWindow()
    {
        // QueryUnload must agree to the close. Only a close it accepts writes the window's
        // settings, which the tests read back after this call.
        ASSERT_TRUE(m_main->QueryUnload());
        m_main.reset();
    }

    // Menu paths join item keys with "|" from the top menu down, for example "VIEW|LANG|LANG_1".
    MenuItem& item(const char* path) { return m_main->mnuMain()->Item(QString::fromLatin1(path)); }

    std::unique_ptr<Application> m_app;
    std::unique_ptr<frmMainFrame> m_main;
};

TEST_F(MainWindowTest, FirstStartWithAnEmptyRegistryGivesTheDefaults)
{
    frmMainFrame& main = start();
    EXPECT_EQ(main.windowTitle(), foundation::ResText(QStringLiteral("idPrgDescription1")));
    EXPECT_EQ(main.PanelWidth(), 4400);
    // Align 3 goes with the left dock area, and in the next test 4 goes with the right one. Layout
    // 3 shows both the top and bottom parts of the panel.
    EXPECT_EQ(main.PanelAlign(), 3);
    EXPECT_EQ(main.dockWidgetArea(main.picInfo()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main.PanelLayout(), 3);
    EXPECT_TRUE(main.sidePanel()->picTop()->isVisible());
    EXPECT_TRUE(main.sidePanel()->picBottom()->isVisible());
    EXPECT_GT(main.sidePanel()->PanelSplit(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(main.ToolbarVisible(i)) << i;
        EXPECT_TRUE(main.tlbMain(i)->isVisible()) << i;
    }
    // The tab strip is wanted but waits for the first report tab.
    EXPECT_TRUE(main.TabStripVisible());
    EXPECT_FALSE(main.picTabStrip()->isVisible());
    // TBAR_3 is the tab strip's item: checked because the strip is wanted, greyed because no tab
    // exists yet.
    EXPECT_TRUE(item("VIEW|TOOLBARS|TBAR_3").Checked());
    EXPECT_FALSE(item("VIEW|TOOLBARS|TBAR_3").Enabled());
    EXPECT_FALSE(item("EDIT|EDITPREVIEW").Checked());
    // A button's Value of 2 means off and 1 means on, as with EditInPreview "YES" in the next
    // test.
    EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("EDITPREVIEW")).Value(), 2);
    // Dock and pane buttons follow the panel.
    EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("TBALIGNLEFT")).Value(), 1);
    EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("TBBOTH")).Value(), 1);
    // With layout 3 current, TBBOTH is on and TBNONE is off.
    EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("TBNONE")).Value(), 2);
    // The language items show the languages offered, the current one checked.
    EXPECT_TRUE(item("VIEW|LANG|LANG_1").Visible());
    EXPECT_TRUE(item("VIEW|LANG|LANG_1").Checked());
    EXPECT_FALSE(item("VIEW|LANG|LANG_2").Checked());
    // Placeholders hold their frames.
    EXPECT_TRUE(main.fraToolbar(0)->isVisible());
    EXPECT_TRUE(main.cboFontName()->isVisible());
    EXPECT_TRUE(main.labShowPos()->isVisible());
}

TEST_F(MainWindowTest, StoredValuesShapeTheWindowAndReadBackAfterClose)
{
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("PropsAlign"), qint32(4));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("PropsWidth"), qint32(5100));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("PropsSplit"), qint32(3000));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("Layout"), qint16(1));
    // ToolbarVisible1 hides toolbar 1 alone. The other toolbars keep their default of visible.
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QStringLiteral("ToolbarVisible1"), qint16(0));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QStringLiteral("TabStripVisible"), qint16(7));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QStringLiteral("EditInPreview"), QStringLiteral("YES"));

    {
        frmMainFrame& main = start();
        EXPECT_EQ(main.PanelAlign(), 4);
        EXPECT_EQ(main.dockWidgetArea(main.picInfo()), Qt::RightDockWidgetArea);
        EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("TBALIGNRIGHT")).Value(), 1);
        EXPECT_EQ(main.sidePanel()->PanelSplit(), 3000);
        EXPECT_EQ(main.PanelLayout(), 1);
        EXPECT_FALSE(main.sidePanel()->picBottom()->isVisible());
        EXPECT_FALSE(main.ToolbarVisible(1));
        EXPECT_FALSE(main.tlbMain(1)->isVisible());
        EXPECT_FALSE(item("VIEW|TOOLBARS|TBAR_1").Checked());
        EXPECT_FALSE(main.TabStripVisible()); // any number but 1 counts as hidden
        EXPECT_TRUE(item("EDIT|EDITPREVIEW").Checked());
        EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("EDITPREVIEW")).Value(), 1);
        main.UpdateViewMenu();
        EXPECT_TRUE(item("VIEW|TOOLBARS|TBAR_1").Enabled());
        EXPECT_TRUE(item("VIEW|PROPWINDOW|TBALIGNRIGHT").Checked());
        EXPECT_TRUE(item("VIEW|PROPWINDOW|TBTOP").Checked());
        EXPECT_FALSE(item("VIEW|PROPWINDOW|TBBOTH").Checked());
        closeWindow();
    }
    // After the close, the values read at start come back. ToolbarVisible0 was never written
    // before and is now stored as 1, and the tab strip's 7 is stored back as 0.
    EXPECT_EQ(stored(positionsKey(), QStringLiteral("PropsAlign")).toInt(), 4);
    EXPECT_EQ(stored(positionsKey(), QStringLiteral("PropsSplit")).toInt(), 3000);
    EXPECT_EQ(stored(positionsKey(), QStringLiteral("Layout")).toInt(), 1);
    EXPECT_EQ(stored(editorKey(), QStringLiteral("ToolbarVisible0")).toInt(), 1);
    EXPECT_EQ(stored(editorKey(), QStringLiteral("ToolbarVisible1")).toInt(), 0);
    EXPECT_EQ(stored(editorKey(), QStringLiteral("TabStripVisible")).toInt(), 0);
    EXPECT_EQ(stored(editorKey(), QStringLiteral("EditInPreview")).toString(), QStringLiteral("YES"));
    // The width is checked only as positive because the window's own layout may change the 5100 it
    // read.
    EXPECT_GT(stored(positionsKey(), QStringLiteral("PropsWidth")).toInt(), 0);

    // A second start reads the same state back.
    frmMainFrame& again = start();
    EXPECT_EQ(again.PanelAlign(), 4);
    EXPECT_EQ(again.PanelLayout(), 1);
    EXPECT_FALSE(again.ToolbarVisible(1));
    EXPECT_FALSE(again.TabStripVisible());
    EXPECT_TRUE(item("EDIT|EDITPREVIEW").Checked());
}

TEST_F(MainWindowTest, ACancelledCloseUnloadsNothingAndWritesNothing)
{
    QTemporaryDir dir;
    for (const char* name : {"sample.tlp", "sample.sqlite"})
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QPointer<UpdateCheck> checker;
    // The factory gives the window a FakeUpdateCheck. The QPointer becomes null if that object is
    // deleted, so it shows later whether the checker outlived the cancelled close. The factory is
    // cleared right after start, so later windows get the normal checker.
    frmMainFrame::SetUpdateCheckerFactory([&](QObject* parent) {
        checker = new FakeUpdateCheck(parent);
        return checker.data();
    });
    frmMainFrame& main = start();
    frmMainFrame::SetUpdateCheckerFactory({});
    QString fileName = dir.filePath(QStringLiteral("sample.tlp"));
    ASSERT_TRUE(m_app->OpenReport(fileName, false, false));
    frmReportEditor* editor = main.ReportHost()->ReportWindows().value(0);
    ASSERT_TRUE(editor);
    // A changed report makes QueryUnload ask the save question that the recorder answers.
    editor->Document().Report()->SetChanged(true);
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QStringLiteral("LastReport"), QStringLiteral("/old.tlp"));

    // Changes that a close would write.
    main.ToggleToolbar(1);
    // The toolbar and layout changes are made only in memory, so the registry still holds the
    // values from before them. The checks below show that a cancelled close wrote none of them.
    main.SetPanelLayout(2);

    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    dialogs.answer(2); // Cancel at the save question
    EXPECT_FALSE(main.QueryUnload());
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(main.ReportHost()->ReportWindows().size(), 1);
    EXPECT_FALSE(editor->IsUnloaded());
    EXPECT_EQ(stored(editorKey(), QStringLiteral("ToolbarVisible1")).toInt(), 1);
    EXPECT_EQ(stored(positionsKey(), QStringLiteral("Layout")).toInt(), 3);
    EXPECT_EQ(stored(editorKey(), QStringLiteral("EditInPreview")).toString(), QStringLiteral("NO"));
    EXPECT_EQ(stored(editorKey(), QStringLiteral("LastReport")).toString(), QStringLiteral("/old.tlp"));
    EXPECT_TRUE(main.isVisible());
    // A cancelled close leaves the session out of its batch-opening state.
    EXPECT_FALSE(TheEditorSession().BatchOpening());
    // The update check still works after a cancelled close.
    EXPECT_TRUE(checker);
    EXPECT_EQ(main.UpdateChecker(), checker.data());

    // Answered No: the report closes unsaved and its file is remembered.
    dialogs.answer(7);
    // The same window is asked again after the cancel, so the first QueryUnload must have left it
    // ready for another close.
    EXPECT_TRUE(main.QueryUnload());
    EXPECT_TRUE(main.ReportHost()->ReportWindows().isEmpty());
    EXPECT_EQ(stored(editorKey(), QStringLiteral("LastReport")).toString(), fileName);
}

// Closed while the change of the active window still waits to refresh the
// properties: the shut-down makes no application object of its own, and
// every report it unloads leaves the report engine.
TEST_F(MainWindowTest, ClosingMakesNothingAndClosesEveryReport)
{
    QTemporaryDir dir;
    for (const char* name : {"sample.tlp", "sample.sqlite", "sample_customers.tlp"})
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name)));
    // The application is made global, so the check after the close shows that the shut-down
    // cleared it and made no new one.
    SetTheApplication(m_app.get());
    frmMainFrame& main = start();
    const int before = engine::ReportEngine::instance()->Reports().Count();
    for (const char* name : {"sample.tlp", "sample_customers.tlp"}) {
        QString fileName = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(m_app->OpenReport(fileName, false, false));
    }
    ASSERT_EQ(main.ReportHost()->ReportWindows().size(), 2);
    // Both reports are marked unchanged, so the close asks no save question and unloads them
    // directly.
    for (frmReportEditor* editor : main.ReportHost()->ReportWindows())
        editor->Document().Report()->SetChanged(false);
    ASSERT_GT(engine::ReportEngine::instance()->Reports().Count(), before);

    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(main.ReportHost()->ReportWindows().isEmpty());
    // The engine's report count is back at its value from before the opening, so both unloaded
    // reports have left the engine.
    EXPECT_EQ(engine::ReportEngine::instance()->Reports().Count(), before);
    EXPECT_EQ(TheApplicationIfAny(), nullptr);
    // Longer than the change timer waits.
    QTest::qWait(300);
    EXPECT_EQ(TheApplicationIfAny(), nullptr);
}

TEST_F(MainWindowTest, NeverSavedReportsKeepTheRememberedReport)
{
    frmMainFrame& main = start();
    // The new report window has never been saved, so its unload has no file to remember and
    // LastReport keeps "/kept.tlp".
    m_app->NewReportWindow();
    ASSERT_EQ(main.ReportHost()->ReportWindows().size(), 1);
    main.ReportHost()->ReportWindows().front()->Document().Report()->SetChanged(false);
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QStringLiteral("LastReport"), QStringLiteral("/kept.tlp"));
    EXPECT_TRUE(main.QueryUnload());
    EXPECT_EQ(stored(editorKey(), QStringLiteral("LastReport")).toString(), QStringLiteral("/kept.tlp"));
}

TEST_F(MainWindowTest, TabStripToggleShowsTheStripAtOnce)
{
    frmMainFrame& main = start();
    main.ToggleToolbar(3); // not wanted any more
    EXPECT_FALSE(main.TabStripVisible());
    // The item's check and enabled state are read after UpdateViewMenu, which sets them from the
    // toggled state.
    main.UpdateViewMenu();
    EXPECT_FALSE(item("VIEW|TOOLBARS|TBAR_3").Checked());
    EXPECT_TRUE(item("VIEW|TOOLBARS|TBAR_3").Enabled());
    main.ToggleToolbar(3); // wanted again: an empty strip shows at once
    EXPECT_TRUE(main.picTabStrip()->isVisible());
    main.UpdateViewMenu();
    EXPECT_TRUE(item("VIEW|TOOLBARS|TBAR_3").Checked());
    EXPECT_TRUE(item("VIEW|TOOLBARS|TBAR_3").Enabled());
    // A tab-strip update without tabs hides it again and greys the item.
    main.UpdateTabStrip(false);
    EXPECT_FALSE(main.picTabStrip()->isVisible());
    EXPECT_FALSE(item("VIEW|TOOLBARS|TBAR_3").Enabled());
}

TEST_F(MainWindowTest, TheViewMenuUpdatesWithoutRecordedErrors)
{
    frmMainFrame& main = start();
    QStringList logged;
    // setErrorSink returns the sink it replaces. That sink is put back before the assertion, so a
    // failure does not leave this test's lambda installed.
    const vb::ErrorSink sink = vb::setErrorSink([&](int number, const QString& description, const QString& source) {
        logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
    });
    main.UpdateViewMenu(); // languages the menu does not offer have no item to check
    vb::setErrorSink(sink);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowTest, ToggledToolbarsKeepTheirEdges)
{
    // One toolbar was docked at an edge before (1: none moved), then one is
    // toggled off and on again.
    const struct {
        // Edges are numbered 1 top, 2 bottom, 3 left and 4 right, as DockEdgeForDrop yields in the
        // next test.
        int moved, edge, toggled;
    } cases[] = {
        {2, 1, 1}, // nothing moved: toolbar 1 comes back between 0 and 2
        {2, 3, 1},
        {0, 4, 1},
        {1, 2, 0},
        {2, 2, 2}, // the moved toolbar itself comes back at its edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "moved " << c.moved << " to " << c.edge << ", toggled " << c.toggled);
        // Each case gets a fresh window, and the window is destroyed at the end of the case, so
        // one case's docking does not carry into the next.
        frmMainFrame& main = start();
        main.tlbMain(c.moved)->SetAlign(c.edge);
        main.ToggleToolbar(c.toggled);
        EXPECT_FALSE(main.tlbMain(c.toggled)->isVisible());
        main.ToggleToolbar(c.toggled);
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.tlbMain(c.toggled)->isVisible());
        EXPECT_EQ(main.tlbMain(c.moved)->Align(), c.edge);

        // The toolbars at the top stand under the menu bar in their order,
        // one row each, above the tab strip and the designer area.
        int previousBottom = main.menuBar()->geometry().bottom();
        for (int i = 0; i < 3; ++i) {
            zcToolbar* bar = main.tlbMain(i);
            // Only the moved toolbar is skipped, and only when it left the top, since it no longer
            // stands in the row of top bars.
            if (i == c.moved && c.edge != 1)
                continue;
            EXPECT_EQ(bar->Align(), 1) << i;
            // Each bar's top must lie strictly below the bottom of the bar before it, so two bars
            // never share a row.
            EXPECT_GT(bar->geometry().top(), previousBottom) << i;
            previousBottom = bar->geometry().bottom();
        }
        EXPECT_GT(main.centralWidget()->geometry().top(), previousBottom);
        m_main.reset();
    }
}

TEST_F(MainWindowTest, DroppedToolbarDocksByTheEdgeTable)
{
    // Coordinates are in the same units as the window's width times 15. An edge zone is 1500 wide.
    // For width 15000: x below 1500 gives 3, x above 13500 gives 4, and otherwise y at most half
    // the height (4500 of 9000) gives 1 and anything lower gives 2. {0, 9000} gives 3, so the left
    // zone wins over the lower half.
    struct Case {
        int x, y, expected;
    } const cases[] = {
        {1499, 100, 3},   // left edge zone
        {0, 9000, 3},
        {1500, 100, 1},   // middle, upper half
        {1500, 4500, 1},  // exactly half the height: top
        {1500, 4501, 2},  // lower half
        {13500, 100, 1},  // width - 1500 is not yet the right zone
        {13501, 100, 4},  // right edge zone
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmMainFrame::DockEdgeForDrop(c.x, c.y, 15000, 9000), c.expected) << c.x << "," << c.y;

    frmMainFrame& main = start();
    // The window's pixel width is multiplied by 15 to give the units DockDroppedToolbar takes. The
    // drop at width - 100 therefore lies in the right zone.
    const int width = main.frameGeometry().width() * 15;
    main.DockDroppedToolbar(main.tlbMain(1), width - 100, 300);
    EXPECT_EQ(main.tlbMain(1)->Align(), 4);
    main.DockDroppedToolbar(main.tlbMain(1), 100, 300);
    EXPECT_EQ(main.tlbMain(1)->Align(), 3);
    QObject notABar;
    // A drop of an object that is not a toolbar changes nothing, so the alignment stays 3 from the
    // drop before.
    main.DockDroppedToolbar(&notABar, 100, 300); // ignored
    EXPECT_EQ(main.tlbMain(1)->Align(), 3);
}

TEST_F(MainWindowTest, LanguageSwitchRebuildsTheMenuAndKeepsSwitches)
{
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QStringLiteral("EditInPreview"), QStringLiteral("YES"));
    frmMainFrame& main = start();
    // Language 1, set in SetUp, gives the German captions. The caption is kept to show that the
    // switch changes it and that the switch back restores it.
    const QString germanFile = item("FILE").Caption();
    // An equal button count after the switch shows that the rebuild made no extra buttons.
    const int buttons = main.tlbMain(0)->Buttons().Count();
    main.SetLanguage(2);
    EXPECT_EQ(m_app->Language(), 2);
    EXPECT_NE(item("FILE").Caption(), germanFile);
    EXPECT_TRUE(item("VIEW|LANG|LANG_2").Checked());
    EXPECT_FALSE(item("VIEW|LANG|LANG_1").Checked());
    EXPECT_TRUE(item("VIEW|LANG|LANG_1").Visible());
    EXPECT_TRUE(item("EDIT|EDITPREVIEW").Checked());
    EXPECT_TRUE(item("VIEW|TOOLBARS|TBAR_0").Checked());
    EXPECT_EQ(main.tlbMain(0)->Buttons().Count(), buttons);
    // Through the menu item itself, as the user switches.
    item("VIEW|LANG|LANG_1").Action()->trigger();
    // Deletions queued by the switch run here, before the menu items are read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_app->Language(), 1);
    EXPECT_EQ(item("FILE").Caption(), germanFile);
    EXPECT_TRUE(item("VIEW|LANG|LANG_1").Checked());
}

// A disabled menu item shows its text, greyed: the File menu with no report
// open, in the menu colours of the options.
TEST_F(MainWindowTest, DisabledMenuItemsShowTheirTextGreyed)
{
    frmMainFrame& main = start();
    QMenu* menu = item("FILE").Menu();
    ASSERT_TRUE(menu);
    menu->popup(main.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* disabledAction = nullptr;
    QAction* enabledAction = nullptr;
    for (QAction* action : menu->actions()) {
        // Only plain captioned actions count. Separators, hidden actions, submenus and actions
        // without text are skipped.
        if (action->isSeparator() || !action->isVisible() || action->menu() || action->text().isEmpty())
            continue;
        // The reference points at whichever of the two slots fits the action's state, so each slot
        // keeps the first action that filled it.
        QAction*& first = action->isEnabled() ? enabledAction : disabledAction;
        if (!first)
            first = action;
    }
    ASSERT_TRUE(disabledAction);
    ASSERT_TRUE(enabledAction);
    const QImage shown = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    menu->hide();
    // When TABULON_MAIN_SHEET names a folder, the grabbed menu image is saved there.
    if (const QString folder = qEnvironmentVariable("TABULON_MAIN_SHEET"); !folder.isEmpty())
        shown.save(folder + QStringLiteral("/file_menu_disabled.png"));
    // The text's pixels: those of the caption part of the row that differ
    // from the row's fill at its right end; their darkest grey.
    struct Ink {
        int count = 0;
        int darkest = 255;
    };
    const auto ink = [&](QAction* action) {
        const QRect row = menu->actionGeometry(action);
        // The row's fill is sampled 2 pixels in from its right end and half way down, a point the
        // scan below does not reach.
        const QRgb fill = shown.pixel(row.right() - 2, row.center().y());
        Ink found;
        for (int y = row.top() + 1; y < row.bottom(); ++y)
            for (int x = row.left() + row.width() / 5; x < row.right() - 4; ++x) {
                const QRgb pixel = shown.pixel(x, y);
                // The distance sums the differences of the three channels. Above 60 a pixel counts
                // as ink: black on white gives 765, while a faint edge of 15 per channel gives 45
                // and does not count.
                const int distance = std::abs(qRed(pixel) - qRed(fill)) + std::abs(qGreen(pixel) - qGreen(fill)) +
                                     std::abs(qBlue(pixel) - qBlue(fill));
                if (distance > 60) {
                    ++found.count;
                    found.darkest = std::min(found.darkest, qGray(pixel));
                }
            }
        return found;
    };
    const Ink enabled = ink(enabledAction);
    const Ink disabled = ink(disabledAction);
    EXPECT_GT(enabled.count, 20);
    // The disabled caption needs more than a quarter of the enabled caption's ink. For example,
    // 200 enabled pixels need more than 50 disabled ones.
    EXPECT_GT(disabled.count, enabled.count / 4) << "the disabled caption is readable";
    // Greyed means that even the disabled text's darkest pixel is lighter than the enabled text's
    // darkest.
    EXPECT_GT(disabled.darkest, enabled.darkest) << "and greyed";
}

// One language at a time: Qt's own buttons, the engine's preview, the window's
// title and the side panel's marked tab all follow a switch at once.
TEST_F(MainWindowTest, OneLanguageForQtTheEngineTheTitleAndTheTabs)
{
    frmMainFrame& main = start();
    // A fresh button box is built on each call, so the texts come from Qt's translation in force
    // at that moment.
    const auto yes = [] {
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        return QStringList{box.button(QDialogButtonBox::Yes)->text(), box.button(QDialogButtonBox::No)->text(),
                           box.button(QDialogButtonBox::Cancel)->text()};
    };
    // The preview is made outside the main window, yet its close button must still follow each
    // switch.
    engine::ReportPreviewWidget preview(nullptr, nullptr);
    auto* close = preview.findChild<QToolButton*>(QStringLiteral("PreviewClose"));
    ASSERT_TRUE(close);
    bool add = false, force = true, replace = true;
    // The tab marked after setting pages 2 and 8 must keep its data "T8" through both switches
    // while its text changes language.
    main.SetPanelPages(2 | 8, add, force, replace);
    auto* objects = main.findChild<QTabBar*>(QStringLiteral("tbsObjects"));
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->tabData(objects->currentIndex()).toString(), QStringLiteral("T8"));

    EXPECT_EQ(yes(), QStringList({"&Ja", "&Nein", "Abbrechen"}));
    EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tabulon Berichtsdesigner"));

    main.SetLanguage(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(yes(), QStringList({"&Yes", "&No", "Cancel"}));
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tabulon Report Designer"));
    EXPECT_EQ(objects->tabData(objects->currentIndex()).toString(), QStringLiteral("T8"));
    EXPECT_EQ(objects->tabText(objects->currentIndex()), QStringLiteral("Objects"));

    main.SetLanguage(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(yes(), QStringList({"&Ja", "&Nein", "Abbrechen"}));
    EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tabulon Berichtsdesigner"));
    EXPECT_EQ(objects->tabData(objects->currentIndex()).toString(), QStringLiteral("T8"));
}

// The buttons of every toolbar against their tables.
struct ButtonRow {
    // Rows are listed in the toolbar's order. The key is compared with the button's Key().
    const char* key;
    // Style codes are 1 for a button, 2 for a separator and 3 for a placeholder (B, S and P in the
    // test).
    int style;
    int image;
    bool toggle;
    bool enabled;
    int helpId;
    const char* tag;
};

void expectButtons(zcToolbar* bar, std::initializer_list<ButtonRow> rows, const char* name)
{
    // A wrong count stops only this helper, since ASSERT returns from the function it is in. The
    // calling test goes on with the next bar.
    ASSERT_EQ(bar->Buttons().Count(), int(rows.size())) << name;
    int i = 0;
    for (const ButtonRow& row : rows) {
        ToolbarButton* button = bar->Buttons().At(i++);
        // The position is 1-based because i has already been incremented, for example "tlbMain(0)
        // #3 NEW".
        const QString where = QStringLiteral("%1 #%2 %3").arg(QLatin1String(name)).arg(i).arg(QLatin1String(row.key));
        EXPECT_EQ(button->Key(), QLatin1String(row.key)) << where.toStdString();
        EXPECT_EQ(int(button->Style()), row.style) << where.toStdString();
        // A separator is checked only for its key and style. Its other fields in the tables are
        // fillers.
        if (row.style == 2)
            continue;
        EXPECT_EQ(button->Image(), row.image) << where.toStdString();
        EXPECT_EQ(button->Toggle(), row.toggle) << where.toStdString();
        EXPECT_EQ(button->HelpContextID(), row.helpId) << where.toStdString();
        EXPECT_EQ(button->Tag(), QLatin1String(row.tag)) << where.toStdString();
        // Enabled is checked only for buttons, not for placeholders.
        if (row.style == 1) {
            EXPECT_EQ(button->Enabled(), row.enabled) << where.toStdString();
        }
    }
}

TEST(MainWindowToolbars, ButtonsMatchTheirTables)
{
    // No settings from earlier tests reach this window. It gets only CreateToolbars, without
    // InitMainWindow or show.
    UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, editorKey());
    Application app;
    frmMainFrame main;
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    main.CreateToolbars();
    constexpr int B = 1, S = 2, P = 3;
    expectButtons(main.tlbMain(0), {
        {"QUIT", B, 15, false, true, 0, ""}, {"SEP_CLOSE", S, 0, false, true, 0, ""},
        {"NEW", B, 0, false, true, 0, ""}, {"OPEN", B, 1, false, true, 0, ""},
        {"CLOSE", B, 43, false, true, 731, ""}, {"SAVE", B, 2, false, false, 703, ""},
        {"SEPARATOR1", S, 0, false, true, 0, ""}, {"PRINT", B, 5, false, false, 730, ""},
        {"EXPORT", B, 52, false, false, 1, ""}, {"SETUP", B, 3, false, false, 682, ""},
        {"SEP_PRINT", S, 0, false, true, 0, ""}, {"PREVIEW", B, 4, true, false, 702, ""},
        {"EDITPREVIEW", B, 11, true, false, 733, ""}, {"LAYOUT", B, 16, true, false, 755, ""},
        {"SEPARATOR2", S, 0, false, true, 0, ""}, {"CUT", B, 6, false, false, 732, ""},
        {"COPY", B, 7, false, false, 684, ""}, {"PASTE", B, 8, false, false, 685, ""},
        {"SEPARATOR3", S, 0, false, true, 0, ""}, {"UNDO", B, 9, false, false, 704, ""},
        {"REDO", B, 10, false, false, 705, ""}, {"SEPARATOR4", S, 0, false, true, 0, ""},
        {"TBALIGNLEFT", B, 18, true, true, 0, ""}, {"TBALIGNRIGHT", B, 19, true, true, 0, ""},
        {"SEPARATOR7", S, 0, false, true, 0, ""}, {"TBNONE", B, 13, true, true, 0, ""},
        {"TBTOP", B, 20, true, true, 0, ""}, {"TBBOTTOM", B, 17, true, true, 0, ""},
        {"TBBOTH", B, 21, true, true, 0, ""}, {"SEPARATOR8", S, 0, false, true, 0, ""},
        {"COMBOS", P, 0, false, true, 0, ""}, {"HELPSEP", S, 0, false, true, 0, ""},
        {"HELP", B, 14, false, true, 759, ""},
    }, "tlbMain(0)");
    // The COMBOS placeholder is exactly as wide as the frame it holds.
    EXPECT_EQ(main.tlbMain(0)->Buttons().Item(QStringLiteral("COMBOS")).Widget()->maximumWidth(),
              main.fraToolbar(0)->maximumWidth());
    EXPECT_EQ(main.tlbMain(0)->HelpContextID(), 30309);
    EXPECT_EQ(main.tlbMain(0)->WhatsThisHelpID(), 30309);

    expectButtons(main.tlbMain(1), {
        {"FONT", P, 0, false, true, 0, ""}, {"SEPARATOR1", S, 0, false, true, 0, ""},
        {"FONTBOLD", B, 0, true, false, 765, ""}, {"FONTITALIC", B, 1, true, false, 766, ""},
        {"FONTUNDERLINE", B, 2, true, false, 767, ""}, {"SEPARATOR2", S, 0, false, true, 0, ""},
        {"TEXTALIGNLEFT", B, 3, true, false, 768, ""}, {"TEXTALIGNCENTER", B, 4, true, false, 769, ""},
        {"TEXTALIGNRIGHT", B, 5, true, false, 770, ""}, {"TEXTALIGNJUSTIFY", B, 9, true, false, 770, ""},
        {"SEPARATOR3", S, 0, false, true, 0, ""}, {"BACKCOLOR", B, 6, false, false, 771, ""},
        {"FORECOLOR", B, 7, false, false, 772, ""}, {"BORDERCOLOR", B, 8, false, false, 773, ""},
    }, "tlbMain(1)");
    EXPECT_EQ(main.tlbMain(1)->Buttons().Item(QStringLiteral("FONT")).Widget()->maximumWidth(), 244);
    EXPECT_EQ(main.tlbMain(1)->HelpContextID(), 30310);

    expectButtons(main.tlbMain(2), {
        {"CONTROLTYPE_0", B, 0, true, false, 822, ""}, {"SEPARATOR1", S, 0, false, true, 0, ""},
        {"CONTROLTYPE_1", B, 1, true, false, 823, "1"}, {"CONTROLTYPE_2", B, 2, true, false, 824, "2"},
        {"CONTROLTYPE_3", B, 3, true, false, 831, "3"}, {"CONTROLTYPE_4", B, 4, true, false, 832, "4"},
        {"CONTROLTYPE_5", B, 5, true, false, 825, "5"}, {"CONTROLTYPE_6", B, 6, true, false, 826, "6"},
        {"CONTROLTYPE_7", B, 7, true, false, 827, "7"}, {"CONTROLTYPE_8", B, 8, true, false, 828, "8"},
        {"CONTROLTYPE_9", B, 9, true, false, 829, "9"}, {"CONTROLTYPE_10", B, 10, true, false, 830, "10"},
        {"CONTROLTYPE_11", B, 11, true, false, -1, "11"}, {"CONTROLTYPE_12", B, 12, true, false, 833, "12"},
        {"SEPARATOR2", S, 0, false, true, 0, ""}, {"ALIGNLEFT", B, 13, false, false, 689, ""},
        {"ALIGNRIGHT", B, 14, false, false, 690, ""}, {"ALIGNTOP", B, 15, false, false, 691, ""},
        {"ALIGNBOTTOM", B, 16, false, false, 692, ""}, {"ALIGNGRID", B, 17, false, false, 695, ""},
        {"ALIGNSEP", S, 0, false, true, 0, ""}, {"SIZEHEIGHT", B, 18, false, false, 709, ""},
        {"SIZEWIDTH", B, 19, false, false, 707, ""}, {"SIZEBOTH", B, 20, false, false, 710, ""},
        {"SEPARATOR4", S, 0, false, true, 0, ""}, {"SHOWPOS", P, 0, false, true, 0, ""},
    }, "tlbMain(2)");
    EXPECT_EQ(main.tlbMain(2)->Buttons().Item(QStringLiteral("SHOWPOS")).Widget()->maximumWidth(), 240);
    EXPECT_EQ(main.tlbMain(2)->HelpContextID(), 30311);
    // Toolbar 2's What's This id, 821, differs from its help context id, 30311, while toolbar 0
    // uses 30309 for both.
    EXPECT_EQ(main.tlbMain(2)->WhatsThisHelpID(), 821);

    expectButtons(main.sidePanel()->tlbGroups(), {
        {"MOVEUP", B, 4, false, true, 802, ""}, {"MOVEDOWN", B, 5, false, true, 809, ""},
        {"MOVE_SEP", S, 0, false, true, 0, ""}, {"ADD", B, 6, false, true, 811, ""},
        {"REMOVE", B, 7, false, true, 812, ""},
    }, "tlbGroups");
    expectButtons(main.sidePanel()->tlbObjects(), {
        {"ADDGRP", B, 3, false, true, 0, ""}, {"SEP1", S, 0, false, true, 0, ""},
        {"ADD", B, 0, false, false, 0, ""}, {"DEL", B, 1, false, false, 0, ""},
        {"SEP3", S, 0, false, true, 0, ""}, {"SAVE", B, 2, false, false, 0, ""},
    }, "tlbObjects");

    // No button with a picture is blank.
    for (int i = 0; i < 3; ++i)
        for (const auto& button : main.tlbMain(i)->Buttons())
            if (button->Style() == ToolbarButtonStyle::Button) {
                // The cast expects each button's widget to be a QToolButton, and the test expects
                // its icon to be set.
                EXPECT_FALSE(qobject_cast<QToolButton*>(button->Widget())->icon().isNull()) << button->Key().toStdString();
            }
}

} // namespace
