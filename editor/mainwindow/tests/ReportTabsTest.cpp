// The report tabs and the active report window in the running main window:
// which tab and window follow a close, choosing and right-clicking tabs, the
// tab menu and the toolbars menu, the area's layout, and the one-shot change
// timer with the minimising on the last close.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/controls/CommonDialog.h"
#include "common/controls/TabStrip.h"
#include "common/controls/cZCMenuBar.h"
#include "common/engine/Report.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "editor/design/RectMarker.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Start.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Tab strip geometry is given in twips and widgets in pixels; this factor converts between the
// two.
constexpr int tpp = vb::TwipsPerPixel;

class ReportTabsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TheEditorSession().SetBatchOpening(false);
    }
    void TearDown() override
    {
        // Any menu a test left open is closed before the base fixture tears the window down.
        closePopup();
        MainWindowFixture::TearDown();
    }

    TabStrip* tabs() const { return m_main->tbsReports(); }
    MenuItem& item(const char* path) const { return m_main->mnuMain()->Item(QLatin1String(path)); }

    // New reports R1 ... Rn; each window in the list in the order opened.
    QList<frmReportEditor*> openReports(int count)
    {
        QList<frmReportEditor*> windows;
        for (int i = 0; i < count; ++i) {
            TheApplication().NewReportWindow();
            // Each new report window becomes the active one, so the list holds them in opening
            // order.
            windows << m_main->ActiveReportEditor();
        }
        // Settling once after all the opens lets the pending change-timer tick run before the test
        // acts.
        settle();
        return windows;
    }
    static QString key(frmReportEditor* editor)
    {
        return QStringLiteral("R%1").arg(editor->Document().Report()->ReportID());
    }
    static void close(frmReportEditor* editor)
    {
        // The changed flag is cleared so the window closes as unchanged, and the close is expected
        // to succeed.
        editor->Document().Report()->SetChanged(false);
        EXPECT_TRUE(editor->QueryUnload());
    }
    // The menu popped up, or nullptr.
    static QMenu* popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    static void closePopup()
    {
        // Popups are closed one at a time until none is left, which also covers a submenu opened
        // over its parent.
        while (QWidget* shown = QApplication::activePopupWidget())
            shown->close();
    }
    // The middle of a tab, in pixels on the strip.
    QPoint middleOf(int index) const { return tabs()->tabRect(index - 1).center(); }
    // The window in front: the one report window shown.
    frmReportEditor* front() const
    {
        frmReportEditor* shown = nullptr;
        // More than one visible report window is a failure; the result is null when none is
        // visible.
        for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows())
            if (editor->isVisible()) {
                EXPECT_FALSE(shown) << "one window in front";
                shown = editor;
            }
        return shown;
    }
};

TEST_F(ReportTabsTest, ANeighbourTakesTheClosedReportsPlace)
{
    // Indexes are 1-based. Closing the middle or the first of three selects the tab to its right;
    // closing the last selects the one to its left; closing the only one leaves nothing selected
    // and hides the strip.
    const struct {
        const char* what;
        int open;
        int closed;   // 1-based
        int selected; // 1-based among those opened, 0 none
    } cases[] = {
        {"the middle one", 3, 2, 3},
        {"the first one", 3, 1, 2},
        {"the last one", 3, 3, 2},
        {"the only one", 1, 1, 0},
    };
    for (const auto& c : cases) {
        const QList<frmReportEditor*> windows = openReports(c.open);
        ASSERT_EQ(tabs()->Tabs().Count(), c.open) << c.what;
        close(windows[c.closed - 1]);
        settle();
        ASSERT_EQ(tabs()->Tabs().Count(), c.open - 1) << c.what;
        if (c.selected == 0) {
            EXPECT_FALSE(tabs()->SelectedItem()) << c.what;
            EXPECT_FALSE(m_main->picTabStrip()->isVisible()) << c.what;
            EXPECT_FALSE(m_main->ActiveReportEditor()) << c.what;
        } else {
            frmReportEditor* expected = windows[c.selected - 1];
            EXPECT_EQ(tabs()->SelectedItem()->Key(), key(expected)) << c.what;
            EXPECT_EQ(m_main->ActiveReportEditor(), expected) << c.what;
            EXPECT_EQ(front(), expected) << c.what;
            EXPECT_TRUE(m_main->picTabStrip()->isVisible()) << c.what;
        }
        // Every remaining window is closed, so the next case starts with no reports open.
        for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows())
            close(editor);
        settle();
    }
}

// Two reports of the same name in different files: each tab also shows its
// file name; once one closes, the other shows the name alone again.
TEST_F(ReportTabsTest, TabsOfTheSameReportNameShowTheirFileNames)
{
    frmReportEditor* first = openSample();
    ASSERT_TRUE(first);
    const QString name = first->Document().Report()->GetProperty(QStringLiteral("Name")).toString();
    ASSERT_FALSE(name.isEmpty());
    QString copy = m_dir.filePath(QStringLiteral("kopie.tlp"));
    // The copy has the same Name as the sample, which is what makes the two tab captions clash.
    ASSERT_TRUE(QFile::copy(m_dir.filePath(QStringLiteral("sample.tlp")), copy));
    ASSERT_TRUE(m_app->OpenReport(copy, false, false));
    settle();
    ASSERT_EQ(tabs()->Tabs().Count(), 2);
    // Tabs().Item counts from 1 and tabText from 0, so Item(2) and tabText(1) are the same tab.
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), name + QStringLiteral(" (sample.tlp)"));
    EXPECT_EQ(tabs()->Tabs().Item(2).Caption(), name + QStringLiteral(" (kopie.tlp)"));
    EXPECT_EQ(tabs()->tabText(1), name + QStringLiteral(" (kopie.tlp)"));

    close(first);
    settle();
    ASSERT_EQ(tabs()->Tabs().Count(), 1);
    // Once the clash is gone, the remaining tab drops its file name.
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), name);
}

TEST_F(ReportTabsTest, ChoosingATabBringsItsWindowForwardAndTheMainWindowFollows)
{
    const QList<frmReportEditor*> windows = openReports(3);
    frmReportEditor* first = windows[0];
    // Only the first report has something to undo, a name of its own and a
    // band selected.
    first->Document().InitNewUndoGroup();
    first->Document().SetProperties(QStringLiteral("Name"), QStringLiteral("Umsatz"));
    // Selecting band 12 gives the first report a grid type of its own, "Section12", so the grid's
    // switch can be observed.
    first->Tools().Selection().SelectSectionBand(false, 12);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(PanelPropertiesPage, add, force, replace);
    // The last report opened is the active one.
    ASSERT_EQ(m_main->ActiveReportEditor(), windows[2]);
    QSignalSpy fired(m_main->timChangeForm(), &QTimer::timeout);

    // middleOf takes the tab's 1-based number. Clicking the tab that is already active neither
    // starts nor fires the change timer.
    QTest::mouseClick(tabs(), Qt::LeftButton, {}, middleOf(3));
    EXPECT_EQ(fired.count(), 0);
    EXPECT_FALSE(m_main->timChangeForm()->isActive()) << "the active window's tab changes nothing";
    EXPECT_EQ(front(), windows[2]);

    QTest::mouseClick(tabs(), Qt::LeftButton, {}, middleOf(1));
    EXPECT_EQ(front(), first);
    EXPECT_EQ(m_main->ActiveReportEditor(), first);
    // The window comes forward at once, but the property grid keeps its old type until the timer
    // has fired.
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Report")) << "the grid waits for the timer";
    settle();
    EXPECT_EQ(fired.count(), 1);
    // The menus are updated explicitly before EDIT|UNDO is read, so the item reflects the first
    // report's undo state.
    m_main->UpdateMenus();
    EXPECT_TRUE(item("EDIT|UNDO").Enabled());
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Section12"));
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("Umsatz")) << "the tab follows the report's name";
}

TEST_F(ReportTabsTest, ANewReportsTabSpeaksTheChosenLanguage)
{
    // The caption changes language in place whenever the language is switched, without the report
    // being reopened.
    m_main->SetLanguage(1);
    item("FILE|NEW").Action()->trigger();
    settle();
    ASSERT_EQ(tabs()->Tabs().Count(), 1);
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("Neuer Bericht"));
    m_main->SetLanguage(2);
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("New report"));
    m_main->SetLanguage(1);
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("Neuer Bericht"));
    // Every report is left unchanged when the test ends.
    for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows())
        editor->Document().Report()->SetChanged(false);
}

// A report without a name of its own goes by its file once it has one: after
// Save As and after the file was opened again.
TEST_F(ReportTabsTest, ANewReportSavedUnderAFileNameShowsItInItsTab)
{
    CommonDialogRecorder files;
    m_main->SetLanguage(1);
    // The main window is made active so that the Ctrl+N and Ctrl+Shift+S shortcuts reach it.
    QApplication::setActiveWindow(m_main.get());
    QTest::keyClick(m_main.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    ASSERT_EQ(tabs()->Tabs().Count(), 1);
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("Neuer Bericht"));

    const QString file = m_dir.filePath(QStringLiteral("new1.tlp"));
    files.answers = {file};
    // Save As is answered with new1.tlp; the unnamed report's tab then shows the file's base name.
    QTest::keyClick(m_main.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("new1"));
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("new1"));

    close(m_main->ReportHost()->ReportWindows().front());
    settle();
    QString opened = file;
    // After the close and the reopen, the tab still shows the file's base name.
    ASSERT_TRUE(m_app->OpenReport(opened, false, false));
    settle();
    ASSERT_EQ(tabs()->Tabs().Count(), 1);
    EXPECT_EQ(tabs()->Tabs().Item(1).Caption(), QStringLiteral("new1"));
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("new1"));
}

TEST_F(ReportTabsTest, TheTabMenuActsOnTheRightClickedReport)
{
    const QList<frmReportEditor*> windows = openReports(3);
    const TabStripTab last = tabs()->Tabs().Item(3);
    // Left and Width are in twips, so dividing by tpp gives pixels, and 20 pixels are added. With
    // 15 twips per pixel, a last tab spanning 3000 to 4500 twips gives x = 320.
    const QPoint rightOfTheTabs((last.Left() + last.Width()) / tpp + 20, middleOf(3).y());
    ASSERT_LT(rightOfTheTabs.x(), tabs()->width());
    MenuItem& closeItem = item("TABSTRIP|CLOSE");

    // hit -1 means nothing happens and the index is left as it was; 0 means the menu pops up over
    // no tab, with CLOSE disabled; 2 means the second tab.
    const struct {
        const char* what;
        QPoint at;
        Qt::KeyboardModifiers keys;
        bool pops;
        int hit;
    } presses[] = {
        {"with Shift nothing happens", middleOf(1), Qt::ShiftModifier, false, -1},
        {"right of the last tab", rightOfTheTabs, {}, true, 0},
        {"on the second tab", middleOf(2), {}, true, 2},
    };
    for (const auto& press : presses) {
        // The index from before the press is kept, so a press that does nothing can be shown to
        // leave it unchanged.
        const int before = m_main->ClickedTabIndex();
        QTest::mousePress(tabs(), Qt::RightButton, press.keys, press.at);
        QMenu* shown = popup();
        EXPECT_EQ(shown != nullptr, press.pops) << press.what;
        if (shown) {
            EXPECT_EQ(shown, item("TABSTRIP").Menu()) << press.what;
            EXPECT_EQ(closeItem.Enabled(), press.hit > 0) << press.what;
        }
        EXPECT_EQ(m_main->ClickedTabIndex(), press.hit < 0 ? before : press.hit) << press.what;
        closePopup();
        // A press left held would reach the next test's clicks as a drag.
        QTest::mouseRelease(tabs(), Qt::RightButton, press.keys, press.at);
    }
    // The second report is active now; CLOSE closes exactly that one.
    EXPECT_EQ(m_main->ActiveReportEditor(), windows[1]);
    // The report is marked unchanged, so CLOSE removes it without a question.
    windows[1]->Document().Report()->SetChanged(false);
    closeItem.Action()->trigger();
    settle();
    // The remaining windows keep their order, and the tab to the right of the closed one is
    // selected.
    EXPECT_EQ(m_main->ReportHost()->ReportWindows(), (QList<frmReportEditor*>{windows[0], windows[2]}));
    EXPECT_EQ(tabs()->SelectedItem()->Key(), key(windows[2]));
}

TEST_F(ReportTabsTest, AHitLiesStrictlyInsideATab)
{
    openReports(2);
    const TabStripTab second = tabs()->Tabs().Item(2);
    // All coordinates here are in twips, in the same units as the tab's Left, Top, Width and
    // Height.
    const int middleX = second.Left() + second.Width() / 2;
    const int middleY = second.Top() + second.Height() / 2;
    const struct {
        const char* what;
        int x;
        int y;
        int hit;
    } points[] = {
        {"middle", middleX, middleY, 2},
        {"on the left edge", second.Left(), middleY, 0},
        {"a twip right of it", second.Left() + 1, middleY, 2},
        {"on the top edge", middleX, second.Top(), 0},
        {"a twip below it", middleX, second.Top() + 1, 2},
        {"on the right edge", second.Left() + second.Width(), middleY, 0},
        {"on the bottom edge", middleX, second.Top() + second.Height(), 0},
    };
    for (const auto& point : points)
        EXPECT_EQ(m_main->ReportTabAt(point.x, point.y), point.hit) << point.what;
}

TEST_F(ReportTabsTest, BesideTheStripTheToolbarsMenuPopsUp)
{
    openReports(1);
    QWidget* area = m_main->picTabStrip();
    // The margin lets a press at y = 1 land on the area rather than on the strip.
    ASSERT_GT(tabs()->y(), 1) << "the strip leaves a margin above it";
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier}}) {
        // Plain and Shift right presses beside the strip both pop up the toolbars menu, unlike a
        // Shift press on a tab.
        QTest::mousePress(area, Qt::RightButton, keys, QPoint(area->width() / 2, 1));
        EXPECT_EQ(popup(), item("VIEW|TOOLBARS").Menu());
        closePopup();
        QTest::mouseRelease(area, Qt::RightButton, keys, QPoint(area->width() / 2, 1));
    }
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(area->width() / 2, 1));
    EXPECT_FALSE(popup()) << "only the right button";
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() / 2, 1));
}

TEST_F(ReportTabsTest, TheAreaIsAsHighAsTheRowOfTabsAndFourPixels)
{
    openReports(2);
    QWidget* area = m_main->picTabStrip();
    for (int height : {5, 30, 200}) {
        area->resize(area->width(), height);
        // Whatever height is asked for, the area settles to the strip's ClientTop plus 4 pixels.
        // For example, a ClientTop of 300 twips at 15 twips per pixel gives 24 pixels.
        EXPECT_EQ(area->height() * tpp, tabs()->ClientTop() + 4 * tpp) << height;
        // The strip is 120 twips wider than the area, and its bottom lies on the area's bottom
        // edge.
        EXPECT_EQ(tabs()->Width(), area->width() * tpp + 120) << height;
        EXPECT_EQ(tabs()->Top() + tabs()->Height(), area->height() * tpp) << height;
        EXPECT_EQ(m_main->rcmTabStrip()->geometry(), area->rect()) << height;
    }
}

// The tab area shows its raised frame: light left and top, dark right and
// bottom, over the strip, at every height the area is laid out to.
TEST_F(ReportTabsTest, TheAreaShowsItsFrame)
{
    openReports(2);
    QWidget* area = m_main->picTabStrip();
    for (int width : {0, 80}) {
        SCOPED_TRACE(width);
        // The area is grabbed at its full width and at 80 pixels narrower; the edge pixels are
        // checked at both widths.
        area->resize(area->width() - width, area->height());
        QApplication::processEvents();
        const QImage shot = area->grab().toImage();
        const int w = shot.width();
        const int h = shot.height();
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 4);
        // The expected colours are whatever oleToColor gives for these two codes, so they follow
        // the platform's colours.
        const QRgb light = vb::oleToColor(0x80000014).rgb();
        const QRgb dark = vb::oleToColor(0x80000010).rgb();
        EXPECT_EQ(shot.pixel(0, h / 2), light) << "left";
        EXPECT_EQ(shot.pixel(w / 2, 0), light) << "top";
        EXPECT_EQ(shot.pixel(w - 1, h / 2), dark) << "right";
        EXPECT_EQ(shot.pixel(w / 2, h - 1), dark) << "bottom";
    }
}

TEST_F(ReportTabsTest, ADeactivationAndAnActivationFireTheTimerOnce)
{
    const QList<frmReportEditor*> windows = openReports(2);
    QSignalSpy fired(m_main->timChangeForm(), &QTimer::timeout);
    // Deactivating the front window leaves no report active until another window is shown.
    windows[1]->Deactivate();
    EXPECT_FALSE(m_main->ActiveReportEditor());
    windows[0]->ShowReportWindow();
    EXPECT_EQ(m_main->ActiveReportEditor(), windows[0]);
    settle();
    // The deactivation and the activation together produce one timer tick, and that tick selects
    // the tab.
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(tabs()->SelectedItem()->Key(), key(windows[0])) << "the tick selects the active report's tab";
}

TEST_F(ReportTabsTest, TheLastCloseMinimisesWhenTheOptionAsksAndTheWindowIsShown)
{
    const struct {
        bool option;
        bool shown;
        bool minimised;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        // The window is restored at the start of each case, so a minimise from the previous case
        // does not carry over.
        m_main->showNormal();
        TheApplication().SetOption(QStringLiteral("minimizeonlast"), c.option);
        const QList<frmReportEditor*> windows = openReports(2);
        if (!c.shown)
            m_main->hide();
        close(windows[0]);
        settle();
        EXPECT_FALSE(m_main->isMinimized()) << "a report is left";
        close(windows[1]);
        settle();
        // The window is minimised only when the option is on and the main window was shown when
        // the last report closed.
        EXPECT_EQ(m_main->isMinimized(), c.minimised) << c.option << c.shown;
    }
}

} // namespace
