// The running main window as the program wires it: the update check of
// the update library, the application's hook that checks when the option
// is switched on, the design surfaces' forwarded drops and the help
// tracking on the pointer's moves, the guard that keeps an error of an
// event handler from ending the program, the views that follow the
// property model through the session, and the views the report windows and
// the side panel's pages ask directly.

#include "common/controls/FlexGrid.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/GuardedApplication.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityErrors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/app/EditorProgram.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/UpdateCheck.h"
#include "editor/mainwindow/tests/MainWindowFixture.h"
#include "editor/properties/SelectionReadings.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/PropertyValueDialogs.h"
#include "editor/session/EditorSession.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/RuntimeErrorBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

class ProgramWiringTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        EditorProgram::Install();
        MainWindowFixture::SetUp();
        m_previousSink = UtilityGlobal::setErrorSink([this](int number, const QString& description, const QString& source) {
            m_logged << QStringLiteral("%1|%2|%3").arg(number).arg(description, source);
        });
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        frmMainFrame::SetUpdateCheckerFactory({});
        GuardedApplication::SetReporter({});
        UtilityGlobal::setErrorSink(m_previousSink);
    }
    QStringList updateErrors() const { return m_logged.filter(QStringLiteral("|AutoUpdate")); }

    UtilityGlobal::ErrorSink m_previousSink;
    QStringList m_logged;
};

TEST_F(ProgramWiringTest, TheProgramsMainWindowChecksForUpdatesThroughTheUpdateLibrary)
{
    auto* checker = dynamic_cast<LibraryUpdateCheck*>(m_main->UpdateChecker());
    ASSERT_TRUE(checker);
    // The test installation names no update server: switching the option on
    // goes through the application's hook to the library, which tells the
    // user where the server is set instead of failing with an error.
    EXPECT_FALSE(checker->hasServer());
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scope(&dialogs);
    m_app->SetOption(QStringLiteral("autoupdate"), false);
    m_app->SetOption(QStringLiteral("autoupdate"), true);
    EXPECT_TRUE(updateErrors().isEmpty()) << m_logged.join(QLatin1Char('\n')).toStdString();
    const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().args.value(0).toString().contains(checker->serverSettingName()));
}

TEST_F(ProgramWiringTest, DropsOnADesignSurfaceReachTheMainWindowAndMovesTrackTheGrid)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("sample_customers.tlp")))});
    EXPECT_EQ(&editor->Host(), &DefaultReportEditorHost());
    EXPECT_EQ(dragOver(editor->Host(), data), 1);
    EXPECT_EQ(drop(editor->Host(), data), 1);
    EXPECT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);

    // A move over a grid row gives the grid that row's help id.
    FlexGrid* grid = m_main->flxProperties();
    const int row = firstRowWithHelpId();
    ASSERT_GE(row, 0);
    grid->SetWhatsThisHelpID(0);
    const QPoint local(grid->ColPos(1) / 15 + 5, grid->RowPos(row) / 15 + 4);
    const QPoint global = grid->viewport()->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_EQ(grid->WhatsThisHelpID(), grid->TextMatrix(row, 12).toInt());
}

// An error that leaves an event handler stops at the event dispatch: the
// log names it with its source, the runtime-error box shows it, and the
// program goes on with the next event.
TEST_F(ProgramWiringTest, AnErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scope(&dialogs);
    QTemporaryDir logs;
    EditorLog::instance().SetFolder(logs.path());
    const vb::ErrorSink previousSink = foundation::RouteRecordedErrorsToLog(); // as the program's start does
    QPushButton button(m_main.get());
    button.setObjectName(QStringLiteral("cmdFails"));
    button.setGeometry(10, 10, 80, 24);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] {
        if (++clicks == 1)
            throw vb::Error(13, QStringLiteral("Type mismatch"));
    });

    QTest::mouseClick(&button, Qt::LeftButton);
    vb::setErrorSink(previousSink);
    const auto shown = dialogs.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args[0].toString(), RuntimeErrorBox::Heading(13));
    EXPECT_TRUE(shown[0].args[1].toString().contains(QStringLiteral("frmMainFrame.cmdFails (MouseButtonRelease)")))
        << shown[0].args[1].toString().toStdString();
    EXPECT_TRUE(shown[0].args[1].toString().contains(QStringLiteral("Type mismatch")));
    QFile log(EditorLog::instance().Path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("frmMainFrame.cmdFails")) && logged.contains(QStringLiteral("ERR '13'")))
        << logged.toStdString();
    EditorLog::instance().SetFolder(QString());

    // Still running: the next click is handled as ever.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size(), 1u);
    EXPECT_TRUE(m_main->isVisible());
}

// Receives the events of the thread it lives on; the first one fails.
class FailingOnce : public QObject {
public:
    std::atomic<int> events{0};

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (events.fetch_add(1) == 0)
            throw vb::Error(13, QStringLiteral("Type mismatch"));
        return true;
    }
};

// The dialogs the tests answer, each with the thread that asked for it.
class ThreadRecordingDialogs : public UtilityGlobal::RecordingDialogProvider {
public:
    int messageCount()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_messages;
    }
    std::vector<std::thread::id> threads()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }
    void showMessage(const UtilityGlobal::MessageRequest& request) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_threads.push_back(std::this_thread::get_id());
        ++m_messages;
        RecordingDialogProvider::showMessage(request);
    }
    void closeProgress() override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_threads.push_back(std::this_thread::get_id());
        RecordingDialogProvider::closeProgress();
    }

private:
    std::mutex m_lock;
    std::vector<std::thread::id> m_threads;
    int m_messages = 0;
};

// An error that leaves an event handler on another thread (a socket's, the
// session bus's) never builds a window there: the runtime-error box shows
// it on the main thread, once, the log names it, and the other thread goes
// on with its next event.
TEST_F(ProgramWiringTest, AnErrorLeavingAWorkerThreadsEventHandlerIsShownOnTheMainThreadOnce)
{
    ThreadRecordingDialogs dialogs;
    UtilityGlobal::ScopedDialogProvider scope(&dialogs);
    QTemporaryDir logs;
    EditorLog::instance().SetFolder(logs.path());
    const vb::ErrorSink previousSink = foundation::RouteRecordedErrorsToLog();
    const std::thread::id mainThread = std::this_thread::get_id();

    QThread worker;
    auto receiver = std::make_unique<FailingOnce>();
    receiver->setObjectName(QStringLiteral("socketReader"));
    receiver->moveToThread(&worker);
    worker.start();
    QCoreApplication::postEvent(receiver.get(), new QEvent(QEvent::User));
    QCoreApplication::postEvent(receiver.get(), new QEvent(QEvent::User));
    QDeadlineTimer watchdog(30000);
    while ((receiver->events.load() < 2 || dialogs.messageCount() == 0) && !watchdog.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.quit();
    EXPECT_TRUE(worker.wait(QDeadlineTimer(30000)));
    EXPECT_EQ(receiver->events.load(), 2);
    receiver.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    vb::setErrorSink(previousSink);

    EXPECT_EQ(dialogs.messageCount(), 1);
    for (const std::thread::id asked : dialogs.threads())
        EXPECT_EQ(asked, mainThread);
    const auto shown = dialogs.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args[0].toString(), RuntimeErrorBox::Heading(13));
    EXPECT_TRUE(shown[0].args[1].toString().contains(QStringLiteral("socketReader (User)")))
        << shown[0].args[1].toString().toStdString();
    QFile log(EditorLog::instance().Path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_EQ(logged.count(QStringLiteral("ERR '13'")), 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("socketReader"))) << logged.toStdString();
    EditorLog::instance().SetFolder(QString());
    EXPECT_TRUE(m_main->isVisible());
}

} // namespace

namespace {

// The main window asks the application that serves its session, not the
// process's one: with none stored as the process's, a click on New still
// opens a report window of the session's application, and its options
// colour the window; no application is made on demand beside it.
TEST_F(ProgramWiringTest, TheMainWindowIsServedByTheApplicationOfItsSession)
{
    ASSERT_EQ(ServingApplication(m_main->Session()), m_app.get());
    SetTheApplication(nullptr);
    struct Restore {
        Application* app;
        ~Restore() { SetTheApplication(app); }
    } restore{m_app.get()};
    m_app->SetOption(QStringLiteral("gridcolor"), 0x123456);

    ToolbarButton& button = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("NEW"));
    ASSERT_TRUE(button.Widget() && button.Widget()->isVisible());
    clickInWindow(button.Widget()->mapTo(m_main.get(), button.Widget()->rect().center()));
    settle();

    EXPECT_EQ(TheApplicationIfAny(), nullptr);
    ASSERT_EQ(m_main->ReportHost()->ReportWindows().size(), 1);
    EXPECT_EQ(m_main->ReportHost()->Options().GridColor, 0x123456);
    EXPECT_EQ(m_app->ReportWindows().size(), 1);
}

// The grid, the side panel, the structure selector and the expression
// editor of the session's main window follow what the property model shows
// through the session; the views of a second main window do not, and its
// pages are not the session's.
TEST_F(ProgramWiringTest, TheMainWindowsViewsFollowThePropertyModelThroughTheSession)
{
    frmMainFrame second;
    ASSERT_EQ(MainFrame(), static_cast<MainWindowInterface*>(m_main.get()));
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(PanelPropertiesPage | PanelStructurePage, add, force, replace);
    EXPECT_EQ(TheEditorSession().PanelPages(), m_main->sidePanel()->GetPanelPages());
    EXPECT_TRUE(TheEditorSession().PanelPages() & PanelStructurePage);
    const int pages = TheEditorSession().PanelPages();
    second.SetPanelPages(PanelProgramPage, add, force, replace);
    EXPECT_EQ(TheEditorSession().PanelPages(), pages);

    const QString name = editor->TablCtl(firstControlOfType(*editor, 109))->Tag();
    editor->Tools().Selection().SelectControlByName(name);
    second.flxProperties()->SetRows(0);
    m_main->fraProps()->setEnabled(false);
    TheProperties().StoreExpressionProperty(QStringLiteral("left"));
    TheProperties().RefreshProperties(false, -1);

    // The grid shows the control's set, its current row is the property of
    // the expression editor, and it is enabled and no longer busy.
    FlexGrid* grid = m_main->flxProperties();
    const int leftRow = TheProperties().GridRowOf(QStringLiteral("left"));
    ASSERT_GT(leftRow, 0);
    EXPECT_EQ(grid->Rows(), int(TheProperties().GridRows().size()));
    EXPECT_EQ(grid->Row(), leftRow);
    QStringList shownValues;
    for (int row = 0; row < grid->Rows(); ++row)
        shownValues << grid->TextMatrix(row, 3);
    EXPECT_TRUE(shownValues.contains(name));
    EXPECT_TRUE(m_main->fraProps()->isEnabled());
    EXPECT_FALSE(m_main->PropertyGrid()->PropertyGridBusy());
    // The selector and the tree show the control.
    EXPECT_EQ(m_main->ctlStruct()->CurrentKey(), name);
    EXPECT_EQ(m_main->sidePanel()->stcControls()->CurrentKey(), name);
    // The second window's views heard nothing.
    EXPECT_EQ(second.flxProperties()->Rows(), 0);
    EXPECT_NE(second.ctlStruct()->CurrentKey(), name);

    // Asked for the keyboard, the grid of the session's main window takes it.
    QApplication::setActiveWindow(m_main.get());
    TheProperties().FocusCurrentProp();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(grid));
}

// A click on a design control of the running window changes the selection;
// the session tells what happened (the model read a selection of one
// control of that window, the set changed and settled), and each view
// decides on its own what it shows: the grid the control's properties, the
// structure selector and tree the control, the toolbar its copy command. A
// click on the band's empty area moves them all to the band.
TEST_F(ProgramWiringTest, ASelectionInTheDesignViewReachesEachViewAsFacts)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(PanelPropertiesPage | PanelStructurePage, add, force, replace);
    settle();
    const int index = firstControlOfType(*editor, 109);
    ASSERT_GT(index, 0);
    const QString name = editor->TablCtl(index)->Tag();
    ToolbarButton* copy = nullptr;
    for (int i = 0; i < 3 && !copy; ++i)
        copy = m_main->tlbMain(i)->Buttons().Find(QStringLiteral("COPY"));
    ASSERT_TRUE(copy);

    QList<SelectionShown> selections;
    QStringList facts;
    TablProperties& model = TheProperties();
    QObject listener;
    QObject::connect(&model, &TablProperties::SelectionChanged, &listener,
                     [&](const SelectionShown& shown) { selections << shown; facts << QStringLiteral("selection"); });
    QObject::connect(&model, &TablProperties::PropertiesChanged, &listener, [&] { facts << QStringLiteral("properties"); });

    clickInWindow(middleOf(*editor, index));
    settle();
    ASSERT_EQ(editor->SelCount(), 1);
    ASSERT_FALSE(selections.isEmpty());
    EXPECT_EQ(selections.last().Window, static_cast<ReportWindowInterface*>(editor));
    EXPECT_EQ(selections.last().Count, 1);
    // The selection is told last, once the set it was read for stands.
    EXPECT_GT(facts.indexOf(QStringLiteral("selection")), facts.indexOf(QStringLiteral("properties")));
    // The grid shows the control's name, the structure views the control,
    // the toolbar offers to copy it.
    const int nameRow = gridRowOf(QStringLiteral("NAME"));
    ASSERT_GE(nameRow, 0);
    EXPECT_EQ(m_main->flxProperties()->TextMatrix(nameRow, 3), name);
    EXPECT_EQ(m_main->ctlStruct()->CurrentKey(), name);
    EXPECT_EQ(m_main->ctlStruct()->Text(), name);
    EXPECT_EQ(m_main->sidePanel()->stcControls()->CurrentKey(), name);
    EXPECT_TRUE(copy->Enabled());

    // The band alone: nothing of the control is left anywhere.
    selections.clear();
    editor->Tools().Selection().SelectControls(false, -1);
    editor->Tools().Selection().SelectSectionAndShow(12);
    TheProperties().RefreshProperties(false, -1);
    ASSERT_FALSE(selections.isEmpty());
    EXPECT_EQ(selections.last().Count, 0);
    EXPECT_EQ(m_main->ctlStruct()->CurrentKey(), QStringLiteral("S12"));
    EXPECT_EQ(m_main->sidePanel()->stcControls()->CurrentKey(), QStringLiteral("S12"));
    // The grid's name row and the selector both name the band.
    const int bandNameRow = gridRowOf(QStringLiteral("NAME"));
    ASSERT_GE(bandNameRow, 0);
    EXPECT_NE(m_main->flxProperties()->TextMatrix(bandNameRow, 3), name);
    EXPECT_EQ(m_main->flxProperties()->TextMatrix(bandNameRow, 3), m_main->ctlStruct()->Text());
    EXPECT_FALSE(copy->Enabled());
}

// The structure selector is handed the window's design control with its
// own type: the window answers a TablControl, and what the selector is
// given for a selection of one control is that control, not an object it
// has to cast back.
TEST_F(ProgramWiringTest, TheStructureSelectorIsHandedTheTypedDesignControl)
{
    static_assert(std::is_same_v<decltype(std::declval<ReportWindowInterface&>().FirstSelectedDesignControl()), TablControl*>);
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    const int index = firstControlOfType(*editor, 109);
    ASSERT_GT(index, 0);
    std::optional<StructureItem> handed;
    QObject listener;
    QObject::connect(&TheProperties(), &TablProperties::SelectionChanged, &listener, [&](const SelectionShown& shown) {
        if (shown.Window)
            handed = StructureItemOf(*shown.Window, shown.Count);
    });
    editor->Tools().Selection().SelectControlByName(editor->TablCtl(index)->Tag());
    TheProperties().RefreshProperties(false, -1);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->Control, editor->TablCtl(index));
    EXPECT_FALSE(handed->Section);
    EXPECT_FALSE(handed->Window);
    EXPECT_EQ(m_main->ctlStruct()->CurrentKey(), editor->TablCtl(index)->Tag());
}

// A report window, the groups page and the structure tree ask the views
// beside them directly, not through the main window: the window is handed
// the main window's own property model, grid, value dialogs, expression
// editor and side panel; an expression applied from the expression editor
// and a window opening the properties page hide the grid's editor first; the groups page writes a pending grid edit, has the
// model list the new level and show its band, and opens the expression
// editor on a level's expression; a pick in the structure tree
// has the model read the selection, which the grid then shows.
TEST_F(ProgramWiringTest, TheWindowsAndPanelsAskTheViewsThatProvideThemDirectly)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    const interaction::DesignerViews views = editor->Host().Views();
    EXPECT_EQ(&views.Model, static_cast<SelectionModel*>(&m_main->PropertyModel()));
    EXPECT_EQ(&views.Grid, static_cast<interaction::PropertyEditing*>(m_main->PropertyGrid()));
    EXPECT_EQ(&views.Dialogs, static_cast<interaction::PropertyDialogs*>(&m_main->PropertyDialogs()));
    EXPECT_EQ(&views.Expression, static_cast<interaction::ExpressionEditing*>(m_main->ExpressionLink()));
    EXPECT_EQ(&views.Panel, static_cast<interaction::DesignerPanel*>(m_main->sidePanel()));

    const int index = firstControlOfType(*editor, 109);
    ASSERT_GT(index, 0);
    const QString name = editor->TablCtl(index)->Tag();
    editor->Tools().Selection().SelectControlByName(name);
    TheProperties().StoreExpressionProperty(QStringLiteral("name"));
    TheProperties().RefreshProperties(false, -1);
    settle();

    // The page opened from the window: the grid's editor goes first.
    PropertyGridView* grid = m_main->PropertyGrid();
    const int top = gridRowOf(QStringLiteral("TOP"));
    ASSERT_GE(top, 0);
    m_main->flxProperties()->SetRow(top);
    grid->ShowPropertyEditor(false, false);
    ASSERT_FALSE(grid->txtProperty()->isHidden());
    // An expression applied from the expression editor: the grid's editor goes too.
    m_main->ExpressionLink()->Apply(name);
    EXPECT_TRUE(grid->txtProperty()->isHidden());
    EXPECT_EQ(editor->TablCtl(index)->Tag(), name);
    grid->ShowPropertyEditor(false, false);
    ASSERT_FALSE(grid->txtProperty()->isHidden());
    views.Panel.OpenPanelPages(PanelPropertiesPage | PanelGroupsPage, false, true, true);
    EXPECT_TRUE(grid->txtProperty()->isHidden());
    EXPECT_EQ(TheEditorSession().PanelPages(), PanelPropertiesPage | PanelGroupsPage);
    EXPECT_EQ(views.Panel.OpenPanelPages(), PanelPropertiesPage | PanelGroupsPage);

    // A level added on the groups page.
    SidePanel* panel = m_main->sidePanel();
    const int levels = panel->lvwGroups()->topLevelItemCount();
    grid->SetPropertyEditDirty(true);
    panel->GroupsButtonClick(QStringLiteral("ADD"));
    settle();
    EXPECT_FALSE(grid->PropertyEditDirty());
    EXPECT_EQ(panel->lvwGroups()->topLevelItemCount(), levels + 1);
    EXPECT_EQ(TheProperties().CurrentSection, levels + 2);
    // Its expression, double-clicked, goes to the expression editor.
    m_main->ExpressionLink()->SetExpressionEditorOpen(false);
    panel->GroupsDblClick();
    settle();
    EXPECT_TRUE(m_main->ExpressionLink()->ExpressionEditorOpen());

    // A pick in the structure tree.
    Q_EMIT panel->stcControls()->SelectControl(name);
    settle();
    EXPECT_EQ(editor->SelCount(), 1);
    const int nameRow = gridRowOf(QStringLiteral("NAME"));
    ASSERT_GE(nameRow, 0);
    EXPECT_EQ(m_main->flxProperties()->TextMatrix(nameRow, 3), name);
}

// The side panel's pages are the session's while its main window lives.
TEST(MainWindowPages, TheSessionsPagesGoWithTheMainWindow)
{
    MainWindowInterface* before = MainFrame();
    SetMainFrame(nullptr);
    {
        frmMainFrame main;
        bool add = false, force = true, replace = true;
        main.SetPanelPages(PanelPropertiesPage, add, force, replace);
        EXPECT_EQ(TheEditorSession().PanelPages(), main.sidePanel()->GetPanelPages());
    }
    EXPECT_EQ(TheEditorSession().PanelPages(), 0);
    SetMainFrame(before);
}

} // namespace

// A value typed into the grid with real keys, as the user types it: the
// grid that made the edit is filled once with what the report took, and
// the commands are brought in line once, however many facts the write and
// the editor's going away told.
TEST_F(ProgramWiringTest, OneTypedValueRefillsTheGridOnceAndTheCommandsOnce)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2, add, force, replace);
    const int index = firstControlOfType(*editor, 109);
    ASSERT_GT(index, 0);
    const QString name = editor->TablCtl(index)->Tag();
    editor->Tools().Selection().SelectControlByName(name);
    settle();
    QTest::qWait(20);
    const int row = gridRowOf(QStringLiteral("NAME"));
    ASSERT_GE(row, 0);
    FlexGrid* grid = m_main->flxProperties();
    grid->SetRow(row);
    m_main->PropertyGrid()->ShowPropertyEditor(true, true);
    QLineEdit* box = m_main->PropertyGrid()->txtProperty();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible() && box->hasFocus(); }, testsupport::PatienceMs));
    QTest::qWait(20);

    // Each refill of the grid and each update of the commands, by the turn
    // of the event loop it came in.
    int turn = 0;
    QMap<int, int> refills, commands;
    QObject listener;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &listener, [&] { ++turn; });
    QObject::connect(&TheProperties(), &TablProperties::PropertiesChanged, &listener, [&] { ++refills[turn]; });
    QObject::connect(m_main.get(), &frmMainFrame::CommandStateUpdated, &listener, [&] { ++commands[turn]; });
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("Typed1"));
    QTest::keyClick(box, Qt::Key_Return);
    // Every turn the write and the editor's leaving brought about.
    QTest::qWait(100);
    QTest::qWait(100);

    const engine::ReportControl* control = editor->Document().Report()->Controls()->Item(QStringLiteral("Typed1"));
    ASSERT_TRUE(control) << "the report took the typed name";
    EXPECT_EQ(grid->TextMatrix(gridRowOf(QStringLiteral("NAME")), 3), QStringLiteral("Typed1"));
    // The grid that made the edit is filled once; the commands follow in
    // the same turn or later, never twice in one.
    EXPECT_EQ(refills.size(), 1);
    for (auto it = refills.cbegin(); it != refills.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "turn " << it.key();
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_GE(commands.firstKey(), refills.firstKey());
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "turn " << it.key();
}

// The commands follow what no document tells. An editor of the grid that
// holds the keyboard takes Copy and Cut from the selection until it goes,
// though nothing was written; a preview shown or closed from inside takes
// the control-type buttons away or gives them back.
TEST_F(ProgramWiringTest, TheCommandsFollowTheGridsEditorAndThePreview)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    TheEditorSession().SetBatchOpening(false);
    bool add = false, force = true, replace = true;
    m_main->SetPanelPages(2, add, force, replace);
    const int index = firstControlOfType(*editor, 109);
    ASSERT_GT(index, 0);
    editor->Tools().Selection().SelectControlByName(editor->TablCtl(index)->Tag());
    settle();
    const auto enabled = [this](const char* key) {
        for (int i = 0; i < 3; ++i)
            if (ToolbarButton* found = m_main->tlbMain(i)->Buttons().Find(QLatin1String(key)))
                return found->Enabled();
        ADD_FAILURE() << key;
        return false;
    };
    const auto becomes = [&](const char* key, bool on) {
        return QTest::qWaitFor([&] { return enabled(key) == on; }, testsupport::PatienceMs);
    };
    ASSERT_TRUE(becomes("COPY", true));

    const int row = gridRowOf(QStringLiteral("NAME"));
    ASSERT_GE(row, 0);
    m_main->flxProperties()->SetRow(row);
    m_main->PropertyGrid()->ShowPropertyEditor(true, true);
    QLineEdit* box = m_main->PropertyGrid()->txtProperty();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isVisible() && box->hasFocus(); }, testsupport::PatienceMs));
    EXPECT_TRUE(becomes("COPY", false));
    EXPECT_FALSE(enabled("CUT"));
    // Enter over the unchanged name: the editor goes, the report is as it was.
    const int undoGroup = editor->Document().Undo().CurrentGroup();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->isVisible(); }, testsupport::PatienceMs));
    EXPECT_TRUE(becomes("COPY", true));
    EXPECT_TRUE(enabled("CUT"));
    EXPECT_EQ(editor->Document().Undo().CurrentGroup(), undoGroup);

    ASSERT_TRUE(enabled("CONTROLTYPE_1"));
    editor->SetPreviewVisible(true);
    ASSERT_TRUE(editor->PreviewVisible());
    EXPECT_TRUE(becomes("CONTROLTYPE_1", false));
    bool cancel = false;
    Q_EMIT editor->Document().Report()->PreviewClosed(cancel);
    EXPECT_FALSE(editor->PreviewVisible());
    EXPECT_TRUE(becomes("CONTROLTYPE_1", true));
}
