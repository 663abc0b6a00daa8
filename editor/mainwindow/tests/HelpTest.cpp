// The help commands of the main window and the help ids that follow the
// pointer over the property grid and the design surface.

#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityWindows.h"
#include "editor/design/tests/DesignTestSupport.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/mainwindow/ContextHelpTracking.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"
#include "editor/properties/TablProperties.h"
#include "editor/resources/help/EditorHelp.h"
#include "editor/shell/ContextHelp.h"
#include "editor/shell/HelpViewer.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ContextHelpTracking;

// Reads the widget's help context id as an int, so a widget that never got the property reads as
// 0. A null widget gives -99, which matches no expected id, not even the 0 used for "no page".
qint32 helpIdOf(const QWidget* widget)
{
    return widget ? widget->property(shell::HelpContextIdProperty).toInt() : -99;
}

// Maps control types and band indices to help ids. The ten group-header bands 2–11 all share 7046,
// and the group-footer bands 13–22 share 7047. Band -1, outside every band, gives 822. Unknown
// types (160, 107, -1) and bands beyond the range (26, -2) give 0.
TEST(ContextHelpTrackingTest, IdsOfControlsAndBands)
{
    struct Case {
        const char* place;
        qint32 id;
        qint32 expected;
    } cases[] = {
        {"label", ControlHelpId(100), 823},         {"text box", ControlHelpId(109), 824},
        {"line", ControlHelpId(102), 825},          {"rectangle", ControlHelpId(101), 826},
        {"page break", ControlHelpId(118), 827},    {"image", ControlHelpId(103), 828},
        {"object frame", ControlHelpId(114), 829},  {"sub-report", ControlHelpId(112), 830},
        {"check box", ControlHelpId(106), 831},     {"option button", ControlHelpId(105), 832},
        {"rich text", ControlHelpId(161), 833},     {"barcode", ControlHelpId(160), 0},
        {"type 107", ControlHelpId(107), 0},        {"no type", ControlHelpId(-1), 0},
        {"outside every band", BandHelpId(-1), 822}, {"report header", BandHelpId(0), 711},
        {"page header", BandHelpId(1), 712},        {"group header 2", BandHelpId(2), 7046},
        {"group header 11", BandHelpId(11), 7046},  {"detail", BandHelpId(12), 713},
        {"group footer 13", BandHelpId(13), 7047},  {"group footer 22", BandHelpId(22), 7047},
        {"page footer", BandHelpId(23), 714},       {"report footer", BandHelpId(24), 715},
        {"page layout", BandHelpId(25), 794},       {"band 26", BandHelpId(26), 0},
        {"band -2", BandHelpId(-2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, c.expected) << c.place;
}

// Gathers the id of every band from -1 to 25 and of the eleven control types that have an id. It
// first checks that the shared and special ids are among them, then that each id has a help page
// in both languages, 1 and 2.
TEST(ContextHelpTrackingTest, EveryTrackedIdHasAPageInBothLanguages)
{
    QList<qint32> ids;
    for (int band = -1; band <= 25; ++band)
        ids << BandHelpId(band);
    for (int type : {100, 101, 102, 103, 105, 106, 109, 112, 114, 118, 161})
        ids << ControlHelpId(type);
    for (qint32 required : {794, 822, 7046, 7047})
        EXPECT_TRUE(ids.contains(required)) << required;
    for (int language : {1, 2})
        for (qint32 id : ids)
            EXPECT_TRUE(EditorHelp::HasPage(language, EditorHelp::ContextPage(id))) << id << " in " << language;
}

TEST(ContextHelpTrackingTest, TheGridRowUnderThePointerGivesTheGridItsId)
{
    FlexGrid grid;
    grid.resize(300, 400);
    grid.SetCols(13);
    grid.SetRows(6);
    grid.SetFixedRows(0);
    // Row -1 sets every row to 17*15 = 255 twips.
    grid.SetRowHeight(-1, 17 * 15);
    grid.SetRowHeight(3, 0); // a collapsed row
    // The help column holds 100 + row, so the id the grid takes names the row it came from.
    for (int r = 0; r < 6; ++r)
        grid.SetTextMatrix(r, GridHelpIdColumn, QString::number(100 + r));
    struct Case {
        int y;
        std::optional<int> row;
    } cases[] = {
        {0, 0}, {255, 0}, {256, 1}, {510, 1}, {600, 2}, {765, 2}, {766, 4}, {1275, 5}, {1276, std::nullopt}, {9000, std::nullopt},
    };
    // The y values are twips. By these cases row 0 spans 0–255, row 1 256–510 and row 2 511–765.
    // Collapsed row 3 takes no space, so 766 already falls in row 4. Row 5 ends at 1275, and
    // anything lower is no row.
    for (const Case& c : cases)
        EXPECT_EQ(GridRowAt(grid, c.y), c.row) << c.y;

    // 300 twips lies in row 1, whose help cell holds 101.
    TrackGrid(grid, 300);
    EXPECT_EQ(grid.WhatsThisHelpID(), 101);
    TrackGrid(grid, 9000); // below the last row: the id stays
    EXPECT_EQ(grid.WhatsThisHelpID(), 101);
}

class HelpTest : public MainWindowFixture {
protected:
    // Resets the key tracker and closes the viewer before the base teardown, so a held F1 or an
    // open help page does not carry into the next test.
    void TearDown() override
    {
        UtilityGlobal::ResetKeyTracker();
        HelpViewer::CloseHelp();
        MainWindowFixture::TearDown();
    }
    // Installs the key tracker, then sends a synthetic F1 press or release to the application. The
    // tracker then records whether F1 counts as held, and ShowHelpAt and ShowHelp read that state.
    static void setF1(bool down)
    {
        UtilityGlobal::InstallKeyTracker();
        QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(qApp, &key);
    }
    static QString shownPage()
    {
        HelpViewer* viewer = HelpViewer::InstanceIfAny();
        // A hidden or absent viewer gives an empty string, so "no help shown" compares as "".
        return viewer && viewer->isVisible() ? viewer->CurrentPage() : QString();
    }
    // A point inside band (twips on the design surface) where no control is.
    static std::optional<QPoint> emptySpotOf(const frmReportEditor& editor, int band)
    {
        const SectionControl* section = editor.TablSectionCtrl(band);
        // Probes 30 twips below the section's top, stepping x by 60 twips up to 30000.
        // SectionAtPosition must also agree, which rules out a y that lies in another band.
        const int y = int(section->ExternalTopOfSection()) + 30;
        for (int x = 30; x < 30000; x += 60)
            if (editor.ControlAtPoint(x, y, band).isEmpty() && editor.SectionAtPosition(y) == band)
                return QPoint(x, y);
        return std::nullopt;
    }
    // Where a design-surface point (twips) lies on the screen.
    static QPoint onScreen(const frmReportEditor& editor, int x, int y)
    {
        // Twips to pixels at 15 twips per pixel, e.g. (1500, 300) becomes (100, 20) inside
        // picReport.
        return editor.picReport()->mapToGlobal(QPoint(x / 15, y / 15));
    }
    // A text box that no other control covers at its top left, and that
    // point (twips on the design surface); nullptr when there is none.
    static TablControl* uncoveredTextBox(const frmReportEditor& editor, int& x, int& y)
    {
        // Control slots run from 1 to TablCtlUBound and may be null. x and y are overwritten on
        // every pass, even when nothing is found. A point 30 twips inside the control counts only
        // if ControlAtPoint names this very control there, so the control is topmost at that
        // point. Type 109 is the text box.
        for (int i = 1; i <= editor.TablCtlUBound(); ++i) {
            TablControl* c = editor.TablCtl(i);
            x = c ? int(c->ControlLeft()) + 30 : 0;
            y = c ? int(c->ControlTop()) + 30 : 0;
            if (c && c->ControlType() == 109 && editor.ControlAtPoint(x, y, c->SectionType()) == c->Tag())
                return c;
        }
        return nullptr;
    }
    // F1 pressed and released on a widget with the pointer over it, as the
    // user does: the help page it opens, "" for none.
    static QString pressF1(QWidget* target)
    {
        // The viewer is closed first so the target's window can become active again. If activation
        // fails, a sentinel text is returned, and the comparison then fails with that message.
        HelpViewer::CloseHelp();
        target->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(target->window()))
            return QStringLiteral("window not active");
        // The cursor is moved to the widget's centre because the help follows the pointer as well
        // as the focus.
        QCursor::setPos(target->mapToGlobal(target->rect().center()));
        QTest::keyClick(target, Qt::Key_F1);
        QApplication::processEvents();
        return shownPage();
    }
    static void savePicture(QWidget* widget, const QString& name)
    {
        // Pictures are saved only when the environment variable names a folder; otherwise nothing
        // is written.
        const QString folder = qEnvironmentVariable("TABULON_MAIN_SHEET");
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + name);
    }
};

TEST_F(HelpTest, ThePlaceUnderThePointerGivesTheDesignSurfaceOrTheBandItsId)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    int x = 0;
    int y = 0;
    TablControl* control = uncoveredTextBox(*editor, x, y);
    ASSERT_TRUE(control);
    const int band = control->SectionType();
    ASSERT_EQ(editor->SectionAtPosition(y), band);

    // Tracking sets the id on the band's section control: here the text box's type id 824, not the
    // band's own id.
    TrackDesigner(*editor, x, y);
    EXPECT_EQ(helpIdOf(editor->TablSectionCtrl(band)), 824);
    const auto empty = emptySpotOf(*editor, 12);
    ASSERT_TRUE(empty);
    TrackDesigner(*editor, empty->x(), empty->y());
    EXPECT_EQ(helpIdOf(editor->TablSectionCtrl(12)), 713);
    // A y beyond every band is tracked as the report footer, band 24.
    TrackDesigner(*editor, 100, 2000000); // below every band: the report footer
    EXPECT_EQ(helpIdOf(editor->TablSectionCtrl(24)), 715);
    // A negative y lies outside every band, so the design surface itself takes 822.
    TrackDesigner(*editor, 100, -10);
    EXPECT_EQ(helpIdOf(editor->picReport()), 822);

    // The same through the pointer, found from the screen position.
    editor->TablSectionCtrl(band)->setProperty(shell::HelpContextIdProperty, 0);
    QTest::qWait(50);
    const QPoint over = onScreen(*editor, x, y);
    // widgetAt gives the innermost widget at the point, which is what TrackPointer gets during
    // real pointer moves.
    QWidget* under = QApplication::widgetAt(over);
    ASSERT_TRUE(under);
    m_main->TrackPointer(under, over);
    EXPECT_EQ(helpIdOf(editor->TablSectionCtrl(band)), 824);
    // Over a toolbar nothing changes.
    const int before = m_main->flxProperties()->WhatsThisHelpID();
    m_main->TrackPointer(m_main->tlbMain(0), m_main->tlbMain(0)->mapToGlobal(QPoint(2, 2)));
    EXPECT_EQ(m_main->flxProperties()->WhatsThisHelpID(), before);
}

TEST_F(HelpTest, HelpStartOpensTheToolbarsPageTheContextHelpOrTheContents)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    QTest::qWait(50);
    // The pages expected for toolbars 0, 1 and 2, in that order.
    const qint32 toolbarIds[] = {30309, 30310, 821};
    // With F1 held, ShowHelpAt uses the widget under the pointer.
    setF1(true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        zcToolbar* bar = m_main->tlbMain(i);
        ASSERT_TRUE(bar->isVisible());
        const QPoint pointer = bar->mapToGlobal(QPoint(3, bar->height() / 2));
        HelpViewer::CloseHelp(); // offscreen windows lie on top of each other
        ASSERT_TRUE(QApplication::widgetAt(pointer));
        m_main->ShowHelpAt(pointer);
        EXPECT_EQ(shownPage(), QString::number(toolbarIds[i]));
    }
    // Elsewhere: the help of the active report's selection (the report).
    HelpViewer::CloseHelp();
    m_main->ShowHelpAt(m_main->StatusPanel(1)->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(shownPage(), QStringLiteral("681"));
    // From the menu, F1 not held: the contents.
    setF1(false);
    m_main->ShowHelp();
    EXPECT_EQ(shownPage(), QStringLiteral("index"));
}

TEST_F(HelpTest, WhatsThisOnABandAndOnAGridRowOpensTheirPagesAndTrackingGoesOn)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    QTest::qWait(50);
    const auto empty = emptySpotOf(*editor, 12);
    ASSERT_TRUE(empty);

    // Entering the mode marks every toolbar with the WHATSTHISMODE tag. The click below must end
    // the mode and clear the tag.
    m_main->RunWhatsThisMode();
    EXPECT_TRUE(m_main->WhatsThisModeActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_main->tlbMain(i)->Tag(), QStringLiteral("WHATSTHISMODE"));
    QPoint at = onScreen(*editor, empty->x(), empty->y());
    QWidget* band = QApplication::widgetAt(at);
    ASSERT_TRUE(band);
    QTest::mouseClick(band, Qt::LeftButton, {}, band->mapFromGlobal(at));
    QTest::qWait(20);
    EXPECT_EQ(shownPage(), QStringLiteral("713"));
    EXPECT_EQ(helpIdOf(editor->TablSectionCtrl(12)), 713);
    EXPECT_FALSE(m_main->WhatsThisModeActive());
    EXPECT_EQ(m_main->tlbMain(0)->Tag(), QString());
    savePicture(HelpViewer::InstanceIfAny(), QStringLiteral("whatsthis-band.png"));

    // A row of the property grid.
    FlexGrid* grid = m_main->flxProperties();
    const int row = firstRowWithHelpId();
    ASSERT_GE(row, 0);
    // Column 1 and the row's top in twips, converted to viewport pixels and nudged a few pixels
    // into the cell.
    const QPoint rowPoint(grid->ColPos(1) / 15 + 5, grid->RowPos(row) / 15 + 4);
    m_main->RunWhatsThisMode();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowPoint);
    QTest::qWait(20);
    // The page opened is the one named in that row's help column.
    EXPECT_EQ(shownPage(), grid->TextMatrix(row, GridHelpIdColumn));
    EXPECT_FALSE(m_main->WhatsThisModeActive());
    savePicture(HelpViewer::InstanceIfAny(), QStringLiteral("whatsthis-grid-row.png"));

    // The tracking goes on after the mode: a move over the band counts.
    HelpViewer::CloseHelp();
    // An id of 1 makes the check below show that the move event recomputed 713.
    editor->TablSectionCtrl(12)->setProperty(shell::HelpContextIdProperty, 1);
    at = onScreen(*editor, empty->x(), empty->y());
    band = QApplication::widgetAt(at);
    QMouseEvent move(QEvent::MouseMove, QPointF(band->mapFromGlobal(at)), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(band, &move);
    EXPECT_EQ(helpIdOf(editor->TablSectionCtrl(12)), 713);
}

TEST_F(HelpTest, TheAboutBoxShowsTheBusyPointerWhenOpenLong)
{
    // The manual timer replaces the hourglass timer, so the test decides when it fires.
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer* hourglass = timer.get();
    m_main->SetHourglassTimer(std::move(timer));
    bool busyWhileOpen = false;
    // ShowAboutBox blocks in the dialog's event loop, so this zero-delay callback runs while the
    // box is open.
    QTimer::singleShot(0, [&] {
        hourglass->Fire(); // open for 500 ms
        busyWhileOpen = m_main->BusyPointerShown() && UtilityGlobal::IsBusyPointer();
        // Rejecting the box lets ShowAboutBox return to the checks below.
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
    });
    m_main->ShowAboutBox();
    EXPECT_TRUE(busyWhileOpen);
    // Once the box is closed, the busy pointer is gone and the busy count is back to 0.
    EXPECT_FALSE(m_main->BusyPointerShown());
    EXPECT_EQ(m_main->BusyDepth(), 0);
}

// F1 has one owner in the main window: no two of its actions and shortcuts
// share a key (Qt fires neither of two that do).
TEST_F(HelpTest, NoTwoActionsOfTheMainWindowShareAShortcut)
{
    ASSERT_TRUE(openSample());
    QMap<QString, QStringList> owners;
    // Keys are grouped by their text form, and each action or shortcut owning a key is listed
    // under it.
    for (const QAction* action : m_main->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts())
            owners[key.toString()] << action->text();
    for (const QShortcut* shortcut : m_main->findChildren<QShortcut*>())
        for (const QKeySequence& key : shortcut->keys())
            owners[key.toString()] << shortcut->objectName();
    EXPECT_TRUE(owners.contains(QStringLiteral("F1")));
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(QStringLiteral(", ")).toStdString();
}

// F1 pressed as the user does, a real key on the focused widget: on a clicked design control it opens the help of
// that control's type; in an editor of the property grid the help of the
// row's property.
TEST_F(HelpTest, F1OpensTheContextHelpOfTheDesignViewAndOfTheGrid)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2, add, force, replace);
    settle();
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    // 109 is the text box type.
    const int textBox = firstControlOfType(*editor, 109);
    ASSERT_GT(textBox, 0);
    clickInWindow(middleOf(*editor, textBox));
    ASSERT_TRUE(editor->TablCtl(textBox)->Selected());
    settle();
    EXPECT_EQ(pressF1(QApplication::focusWidget()), QStringLiteral("824")) << "on a text box";

    FlexGrid* grid = m_main->flxProperties();
    struct Row {
        const char* property;
        std::function<QWidget*()> editor;
    };
    // Each property and the editor the grid shows for it: a line edit, a combo box and a color
    // input.
    const Row rows[] = {
        {"LEFT", [this] { return static_cast<QWidget*>(m_main->PropertyGrid()->txtProperty()); }},
        {"FONTSIZE", [this] { return static_cast<QWidget*>(m_main->PropertyGrid()->cboProperty()); }},
        {"FORECOLOR", [this] { return static_cast<QWidget*>(m_main->PropertyGrid()->cliProperty()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        HelpViewer::CloseHelp(); // the main window is the active one again
        m_main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
        ASSERT_TRUE(clickGridValue(QString::fromLatin1(row.property)));
        QWidget* shown = row.editor();
        ASSERT_TRUE(shown->isVisible());
        // Focus may sit on a child inside the editor rather than on the editor itself.
        ASSERT_TRUE(shown->isAncestorOf(QApplication::focusWidget()) || shown->hasFocus());
        // The expected page is that row's entry in the help column, so it must be a positive id.
        const QString id = grid->TextMatrix(gridRowOf(QString::fromLatin1(row.property)), GridHelpIdColumn);
        ASSERT_GT(id.toInt(), 0);
        EXPECT_EQ(pressF1(QApplication::focusWidget()), id);
        // Escape leaves the editor before the next row is clicked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

} // namespace
