// Command keys: every menu item and toolbar button reaches the dispatcher,
// the dispatcher's own commands, the toolbox choice, and the status text
// with the busy pointer.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/TablControl.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"
#include "editor/sidepanel/SidePanel.h"

#include <QLabel>
#include <QTest>

#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A timer the test fires by hand.
class ManualTimer final : public DesignTimer {
public:
    // Start and Stop only flip m_active and no clock runs, so this timer never elapses by itself;
    // the test decides when the delay is over by firing it.
    void SetInterval(int ms) override { m_interval = ms; }
    int Interval() const override { return m_interval; }
    void Start() override { m_active = true; }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }

private:
    // The stored interval is only handed back by Interval(); nothing here counts it down.
    int m_interval = 0;
    bool m_active = false;
};

// Records each command key the main frame announces through BeforeCommand, as "KEY" or "KEY=tag",
// and by default also intercepts it, so the dispatcher sees the key but the command itself does
// not run.
class CommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The handler writes m_intercept into the by-reference intercept flag, so a test that sets
        // m_intercept to false lets the command run after it has been recorded.
        QObject::connect(m_main.get(), &frmMainFrame::BeforeCommand, [this](const QString& key, const QString& tag, bool& intercept) {
            m_commands << (tag.isEmpty() ? key : key + QLatin1Char('=') + tag);
            intercept = m_intercept;
        });
    }

    // ExecuteCommand takes its checked flag, cancel flag and tag by reference, so copies are made
    // here; anything the command writes back into them is dropped by this helper.
    void run(const QString& key, bool checked = false, const QString& tagText = QString())
    {
        bool isChecked = checked;
        bool cancel = false;
        QString tag = tagText;
        m_main->ExecuteCommand(key, isChecked, cancel, tag);
    }

    QStringList m_commands;
    bool m_intercept = true;
};

// Walks the menu tree depth first, appending only entries of kind Item but descending into every
// child, so the list's order is the order in which the test later triggers and expects the keys.
void collectItems(const MenuItem& item, QList<const MenuItem*>& out)
{
    for (const auto& child : item.Items()) {
        if (child->ItemKind() == MenuItem::Kind::Item)
            out.append(child.get());
        collectItems(*child, out);
    }
}

TEST_F(CommandsTest, EveryMenuItemAndToolbarButtonReachesTheDispatcher)
{
    QList<const MenuItem*> items;
    for (const auto& top : m_main->mnuMain()->TopItems())
        collectItems(*top, items);
    // A guard that the menu really was built; with fewer than 81 items the comparison below would
    // prove little.
    ASSERT_GT(items.size(), 80);
    QStringList expected;
    for (const MenuItem* item : items) {
        // Disabled items take no click; their keys must reach it all the same.
        const_cast<MenuItem*>(item)->SetEnabled(true);
        // Commands are intercepted here, so triggering every item records its key without opening
        // dialogs or closing the window.
        item->Action()->trigger();
        expected << (item->Tag().isEmpty() ? item->Key() : item->Key() + QLatin1Char('=') + item->Tag());
    }
    EXPECT_EQ(m_commands, expected);

    // Opening a top-level menu refreshes it; it is no command.
    m_commands.clear();
    // Only entries of kind Menu that own a QMenu are announced; aboutToShow is emitted by hand as
    // if the menu were opened.
    for (const auto& top : m_main->mnuMain()->TopItems())
        if (top->Menu() && top->ItemKind() == MenuItem::Kind::Menu)
            emit top->Menu()->aboutToShow();
    EXPECT_TRUE(m_commands.isEmpty());

    // Toolbar buttons, upper-cased and without a tag; the toolbox and the
    // colour buttons are handled before the dispatcher.
    m_commands.clear();
    expected.clear();
    // Covers toolbars 0, 1 and 2; entries whose style is not Button are skipped and expect
    // nothing.
    for (int i = 0; i < 3; ++i)
        for (const auto& button : m_main->tlbMain(i)->Buttons()) {
            if (button->Style() != ToolbarButtonStyle::Button)
                continue;
            m_main->ToolbarButtonClick(i, button.get());
            const QString key = button->Key();
            // Toolbox keys (CONTROLTYPE_) and keys ending in COLOR are clicked too but are left
            // out of the expected list, because they never reach the dispatcher.
            if (!key.startsWith(QLatin1String("CONTROLTYPE_")) && !key.endsWith(QLatin1String("COLOR")))
                expected << key;
        }
    // Closes the colour list a COLOR button may have dropped down, so the checks below and the
    // next test start without it.
    m_main->ccbColProp()->CloseList();
    EXPECT_EQ(m_commands, expected);
    // After every button has been clicked, the main toolbar must still be enabled and no busy
    // pointer may be left behind.
    EXPECT_TRUE(m_main->tlbMain(0)->Enabled());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
}

TEST_F(CommandsTest, PanelCommandsDockAndShowPanes)
{
    // Commands run for real from here on, so each panel key changes the docked panes.
    m_intercept = false;
    run(QStringLiteral("TBALIGNRIGHT"));
    // Aligning right reads back as 4 and docks the info pane right; the pressed toolbar button
    // reads Value 1.
    EXPECT_EQ(m_main->PanelAlign(), 4);
    EXPECT_EQ(m_main->dockWidgetArea(m_main->picInfo()), Qt::RightDockWidgetArea);
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBALIGNRIGHT")).Value(), 1);
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBALIGNLEFT")).Value(), 2);
    run(QStringLiteral("TBBOTTOM"));
    // Bottom only reads 2: the top area hides and the bottom one shows; TBNONE reads 0 and hides
    // the whole pane.
    EXPECT_EQ(m_main->PanelLayout(), 2);
    EXPECT_FALSE(m_main->sidePanel()->picTop()->isVisible());
    EXPECT_TRUE(m_main->sidePanel()->picBottom()->isVisible());
    run(QStringLiteral("TBNONE"));
    EXPECT_EQ(m_main->PanelLayout(), 0);
    EXPECT_FALSE(m_main->picInfo()->isVisible());
    run(QStringLiteral("TBBOTH"));
    EXPECT_TRUE(m_main->picInfo()->isVisible());
    EXPECT_EQ(m_main->tlbMain(0)->Buttons().Item(QStringLiteral("TBBOTH")).Value(), 1);
    run(QStringLiteral("TBALIGNLEFT"));
    EXPECT_EQ(m_main->dockWidgetArea(m_main->picInfo()), Qt::LeftDockWidgetArea);
}

TEST_F(CommandsTest, PatternKeysAndKeysThatMatchNothing)
{
    m_intercept = false;
    // TBAR_ with its tag toggles a toolbar; a tag that is no number does nothing.
    run(QStringLiteral("TBAR_1"), false, QStringLiteral("1"));
    EXPECT_FALSE(m_main->ToolbarVisible(1));
    run(QStringLiteral("TBAR_1"), false, QStringLiteral("one"));
    EXPECT_FALSE(m_main->ToolbarVisible(1));
    run(QStringLiteral("TBAR_1"), false, QStringLiteral("1"));
    EXPECT_TRUE(m_main->ToolbarVisible(1));
    // Keys compare with case; "HELP" and HORZ10 match nothing.
    for (const char* key : {"tbar_1", "HORZ10", "HORZ", "RECENT_", "RECENT_SEP", "HELP"})
        run(QString::fromLatin1(key), false, QStringLiteral("1"));
    // None of the keys in the loop toggled anything, even with tag "1", so toolbar 1 is still
    // shown.
    EXPECT_TRUE(m_main->ToolbarVisible(1));
    // QUIT sets Cancel; the close runs after the command.
    bool checked = false;
    bool cancel = false;
    QString tag;
    m_intercept = true;
    // With interception on, QUIT is recorded but never runs, so cancel keeps its false.
    m_main->ExecuteCommand(QStringLiteral("QUIT"), checked, cancel, tag);
    EXPECT_FALSE(cancel); // intercepted before it ran
    m_intercept = false;
    // Run for real, QUIT writes true into cancel.
    m_main->ExecuteCommand(QStringLiteral("QUIT"), checked, cancel, tag);
    EXPECT_TRUE(cancel);
}

TEST_F(CommandsTest, ToolboxChoiceFollowsTheActiveWindow)
{
    zcToolbar* toolbox = m_main->tlbMain(2);
    const auto pressed = [&] {
        QStringList keys;
        for (const auto& button : toolbox->Buttons())
            if (button->Key().startsWith(QLatin1String("CONTROLTYPE_")) && button->Value() == 1)
                keys << button->Key();
        return keys;
    };
    // Without a report the choice stays the pointer.
    m_main->ToolbarButtonClick(2, &toolbox->Buttons().Item(QStringLiteral("CONTROLTYPE_3")));
    EXPECT_EQ(m_main->InsertControlType(), 0);
    EXPECT_EQ(pressed(), QStringList{QStringLiteral("CONTROLTYPE_0")});

    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->ToolbarButtonClick(2, &toolbox->Buttons().Item(QStringLiteral("CONTROLTYPE_3")));
    EXPECT_EQ(m_main->InsertControlType(), 3);
    EXPECT_EQ(pressed(), QStringList{QStringLiteral("CONTROLTYPE_3")});
    // With a report open, choosing a type presses only its button and the editor's pointer reads
    // 99; after the reset it reads 0 again.
    EXPECT_EQ(editor->MousePointer(), 99);
    m_main->ToolbarButtonClick(2, &toolbox->Buttons().Item(QStringLiteral("CONTROLTYPE_12")));
    EXPECT_EQ(m_main->InsertControlType(), 12);
    // The window services read the same type as the main frame.
    EXPECT_EQ(WindowServices::InsertControlType(), 12);
    m_main->ResetInsertControlType();
    EXPECT_EQ(m_main->InsertControlType(), 0);
    EXPECT_EQ(pressed(), QStringList{QStringLiteral("CONTROLTYPE_0")});
    EXPECT_EQ(editor->MousePointer(), 0);
}

TEST_F(CommandsTest, FontStyleAlignmentAndVisibilityWriteTheSelection)
{
    m_intercept = false;
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    // The first label of the report, alone in the selection.
    const int label = firstControlOfType(*editor, 100);
    ASSERT_GT(label, 0);
    editor->Tools().Selection().SelectControls(false, label);
    // Turned off before the page refresh, so the properties are built as in normal work.
    TheEditorSession().SetBatchOpening(false);
    // The properties page shows the selection's properties.
    bool add = false, force = true, replace = true;
    // Page 2 is asked for with force and replace set, and the refresh after it fills the page with
    // the label's properties, which IsProperty below depends on.
    m_main->SetPanelPages(2, add, force, replace);
    TheProperties().RefreshProperties(false, -1);
    engine::ReportControl* control = editor->Document().Report()->Controls()->Item(editor->TablCtl(label)->Tag());
    ASSERT_TRUE(control);

    ASSERT_EQ(editor->SelCount(), 1);
    ASSERT_TRUE(TheProperties().IsProperty(QStringLiteral("Alignment")));
    // The checked flag is the button state: pressed writes Alignment 3, released writes 0.
    run(QStringLiteral("TEXTALIGNRIGHT"), true);
    EXPECT_EQ(control->GetProperty(QStringLiteral("Alignment")).toInt(), 3);
    run(QStringLiteral("TEXTALIGNRIGHT"), false); // released: back to 0
    EXPECT_EQ(control->GetProperty(QStringLiteral("Alignment")).toInt(), 0);

    // FONTBOLD writes FontWeight 700 where the catalog offers FontWeight, and FontBold true
    // otherwise, so the test checks whichever property exists.
    const bool hasWeight = TheProperties().IsProperty(QStringLiteral("FontWeight"));
    run(QStringLiteral("FONTBOLD"), true);
    if (hasWeight)
        EXPECT_EQ(control->GetProperty(QStringLiteral("FontWeight")).toInt(), 700);
    else
        EXPECT_TRUE(control->GetProperty(QStringLiteral("FontBold")).toBool());
    run(QStringLiteral("FONTITALIC"), true);
    EXPECT_TRUE(control->GetProperty(QStringLiteral("FontItalic")).toBool());

    // LAYOUT deselects and switches the view.
    ASSERT_FALSE(editor->IsLayoutView());
    // LAYOUT both empties the selection and switches to the layout view.
    run(QStringLiteral("LAYOUT"));
    EXPECT_TRUE(editor->IsLayoutView());
    EXPECT_EQ(editor->SelCount(), 0);
    // The menu's check marks are set only when the view menu is refreshed, so it is refreshed
    // before the item is read.
    m_main->UpdateViewMenu();
    EXPECT_TRUE(m_main->mnuMain()->Item(QStringLiteral("VIEW|LAYOUT")).Checked());
    EXPECT_TRUE(m_main->mnuMain()->Item(QStringLiteral("VIEW|LAYOUT")).Enabled());
}

TEST_F(CommandsTest, StatusTextRemembersTheTextBefore)
{
    m_main->SetStatusText(QStringLiteral("a"));
    m_main->SetStatusText(QStringLiteral("b"));
    // Setting the same text again does not replace the remembered one: current "b", previous still
    // "a".
    m_main->SetStatusText(QStringLiteral("b")); // the same again keeps "a" as before
    EXPECT_EQ(m_main->PreviousStatusText(), QStringLiteral("a"));
    // Restoring swaps the two texts: the first restore gives "a" with "b" remembered, the second
    // gives "b" back.
    m_main->RestoreStatusText();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral("a"));
    m_main->RestoreStatusText();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral("b"));
    EXPECT_EQ(m_main->StatusPanel(2)->text(), QStringLiteral("NUM"));
    EXPECT_FALSE(m_main->StatusPanel(5)->text().isEmpty());
}

TEST_F(CommandsTest, BusyPhasesNestAndShowThePointerOnlyWhenLong)
{
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer* hourglass = timer.get();
    m_main->SetHourglassTimer(std::move(timer));

    // Phases nest: two starts give depth 2 and start the hourglass timer; one end gives depth 1
    // and the timer keeps running.
    m_main->SetBusy(true);
    m_main->SetBusy(true);
    EXPECT_TRUE(hourglass->IsActive());
    m_main->SetBusy(false);
    EXPECT_EQ(m_main->BusyDepth(), 1);
    EXPECT_TRUE(hourglass->IsActive());
    // Firing stands in for the delay passing: the timer stops and the busy pointer is shown until
    // the outer phase ends.
    hourglass->Fire(); // the outer phase has lasted 500 ms
    EXPECT_FALSE(hourglass->IsActive());
    EXPECT_TRUE(m_main->BusyPointerShown());
    EXPECT_TRUE(UtilityGlobal::IsBusyPointer());
    m_main->SetBusy(false);
    EXPECT_FALSE(m_main->BusyPointerShown());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    // An end too many never takes the depth below zero.
    m_main->SetBusy(false);
    EXPECT_EQ(m_main->BusyDepth(), 0);
    m_main->SetBusy(true);
    EXPECT_EQ(m_main->BusyDepth(), 1);
    m_main->SetBusy(false);

    // A pointer someone else holds survives a short phase.
    UtilityGlobal::SetBusyPointer(nullptr, true);
    m_main->SetBusy(true);
    m_main->SetBusy(false);
    EXPECT_TRUE(UtilityGlobal::IsBusyPointer());
    UtilityGlobal::SetBusyPointer(nullptr, false);
}

TEST_F(CommandsTest, BusyPointerWithTheRealTimer)
{
    // With the real timer, a 300 ms phase ends before the pointer appears, while an 800 ms one
    // outlasts the 500 ms delay and shows it.
    m_main->SetHourglassTimer(std::make_unique<QtDesignTimer>());
    m_main->SetBusy(true);
    QTest::qWait(300);
    m_main->SetBusy(false);
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());

    m_main->SetBusy(true);
    QTest::qWait(800);
    EXPECT_TRUE(m_main->BusyPointerShown());
    EXPECT_TRUE(UtilityGlobal::IsBusyPointer());
    m_main->SetBusy(false);
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
}

} // namespace

// The designer's mouse side in the running main window: a click on a
// control selects it and shows its place on the main window's read-out;
// the align command lines the selection up against the reference.
TEST_F(CommandsTest, ClicksReachTheReadOutAndAlignCommandsAct)
{
    // Commands run for real here, so ALIGNLEFT below moves the controls.
    m_intercept = false;
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    const int label = firstControlOfType(*editor, 100);
    ASSERT_GT(label, 0);
    const TablControl* design = editor->TablCtl(label);
    QWidget* window = editor->window();
    const QPoint at = design->mapTo(window, design->rect().center());
    // Moving first to one pixel below the centre and then onto it gives the window a real move
    // ending on the control before the click.
    QTest::mouseMove(window->windowHandle(), at + QPoint(0, 1));
    QTest::mouseMove(window->windowHandle(), at);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(editor->SelCount(), 1);
    EXPECT_EQ(editor->LastSelectedControl(), label);
    // The click alone fills the main window's position and size read-outs.
    EXPECT_FALSE(m_main->labShowPos()->text().isEmpty());
    EXPECT_FALSE(m_main->labShowSize()->text().isEmpty());

    // The call with true and -1 widens the selection, and the label is made the last selected
    // control, which ALIGNLEFT uses as the reference.
    editor->Tools().Selection().SelectControls(true, -1);
    editor->SetLastSelectedControl(qint16(label));
    run(QStringLiteral("ALIGNLEFT"));
    const qint32 left = qint32(design->ControlLeft());
    // Every selected control must now share the label's left edge; unselected ones are not
    // checked.
    for (int i = 1; i <= editor->TablCtlUBound(); ++i)
        if (const TablControl* c = editor->TablCtl(i); c && c->Selected()) {
            EXPECT_EQ(qint32(c->ControlLeft()), left) << i;
        }
    // One undo step takes back the alignment, leaving the sample as it was opened.
    editor->Document().RunUndoAction(1);
}
