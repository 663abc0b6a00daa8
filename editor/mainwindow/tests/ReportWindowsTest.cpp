// The main window as home of the report windows: opening the sample report
// into the designer area, one window per file, closing, the main window's
// share of the options, the preview-mode refresh, and what the running
// main window gives the application: its hooks, the refresh of shown
// previews and the font-name box.

#include "MainWindowFixture.h"

#include "common/controls/TabStrip.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/ResumeNext.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityWindows.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/document/UndoStore.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/designer/frmSearchReplace.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/designer/tests/DesignerTestSupport.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/controls/FlexGrid.h"
#include "common/expredit/ExpressionEditor.h"
#include "editor/mainwindow/PreviewModeUi.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/shell/Application.h"
#include "editor/shell/PrinterFonts.h"
#include "editor/shell/Start.h"
#include "common/controls/zcXPButton.h"
#include "editor/sidepanel/SidePanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString copySample(const QTemporaryDir& dir)
{
    for (const char* name : {"sample.tlp", "sample.sqlite"})
        QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name)));
    return dir.filePath(QStringLiteral("sample.tlp"));
}

TEST(MainFrameReports, SampleOpensIntoTheDesignerAreaOncePerFile)
{
    QTemporaryDir dir;
    Application app;
    frmMainFrame main;
    main.resize(1000, 700);
    main.show();
    QString fileName = copySample(dir);
    ASSERT_TRUE(app.OpenReport(fileName, false, false));

    const QList<frmReportEditor*> windows = main.ReportHost()->ReportWindows();
    ASSERT_EQ(windows.size(), 1);
    frmReportEditor* editor = windows.front();
    EXPECT_EQ(editor->parentWidget(), main.picForm());
    EXPECT_EQ(main.Session().ActiveWindow(), editor);
    // The main window catches up with the new active window shortly after.
    EXPECT_TRUE(main.ReportHost()->timActiveChanged()->isActive());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->size(), main.picForm()->size());
    EXPECT_GT(editor->TablCtlUBound(), 0);
    int shownBands = 0;
    for (int i = 1; i < frmReportEditor::LayoutBand; ++i)
        shownBands += editor->TablSectionCtrl(i) && editor->TablSectionCtrl(i)->isVisible() ? 1 : 0;
    EXPECT_GT(shownBands, 1);
    EXPECT_EQ(app.GetRecentFiles().value(0), fileName);

    // Through a ".." path: the same window comes forward.
    QString again = dir.path() + QStringLiteral("/../") + QFileInfo(dir.path()).fileName() + QStringLiteral("/sample.tlp");
    ASSERT_TRUE(app.OpenReport(again, false, false));
    EXPECT_EQ(main.ReportHost()->ReportWindows().size(), 1);

    // Unloading: the window goes, and with it the active reference.
    QPointer<frmReportEditor> gone = editor;
    editor->Unload();
    EXPECT_TRUE(main.ReportHost()->ReportWindows().isEmpty());
    EXPECT_EQ(main.Session().ActiveWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(MainFrameReports, SessionFollowsTheActiveWindow)
{
    QTemporaryDir dir;
    Application app;
    frmMainFrame main;
    main.resize(1000, 700);
    main.show();
    EditorSession& session = main.Session();
    QSignalSpy activeChanged(&session, &EditorSession::ActiveWindowChanged);
    QString first = copySample(dir);
    QString second = dir.filePath(QStringLiteral("second.tlp"));
    ASSERT_TRUE(QFile::copy(first, second));
    ASSERT_TRUE(app.OpenReport(first, false, false));
    ASSERT_TRUE(app.OpenReport(second, false, false));

    const QList<frmReportEditor*> windows = main.ReportHost()->ReportWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(session.Windows(), (QList<ReportWindowInterface*>{windows[0], windows[1]}));
    // Every reader sees the one active window.
    const auto expectActive = [&](frmReportEditor* editor) {
        EXPECT_EQ(session.ActiveWindow(), editor);
        EXPECT_EQ(main.ReportHost()->ActiveEditor(), editor);
        EXPECT_EQ(app.ActiveEditor(), editor);
        ASSERT_FALSE(activeChanged.isEmpty());
        EXPECT_EQ(activeChanged.last().value(0).value<ReportWindowInterface*>(), editor);
    };
    expectActive(windows[1]);

    windows[0]->Activate();
    expectActive(windows[0]);
    windows[1]->Activate();
    expectActive(windows[1]);

    // Closing the window behind keeps the active one; closing the active
    // one leaves the session without an active window until another comes
    // forward.
    windows[0]->Unload();
    EXPECT_EQ(session.Windows(), (QList<ReportWindowInterface*>{windows[1]}));
    expectActive(windows[1]);
    windows[1]->Unload();
    EXPECT_TRUE(session.Windows().isEmpty());
    expectActive(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MainFrameReports, FontOptionsKeepFontOnABadStringAndStayShared)
{
    Application app;
    frmMainFrame main;
    QTreeWidget* tree = main.sidePanel()->tvwObjectList();
    QTreeWidget* fields = main.sidePanel()->lvwFieldList();
    const QString saved = app.GetOption(QStringLiteral("ListFont")).toString();

    app.SetOption(QStringLiteral("ListFont"), QStringLiteral("FONT;DejaVu Sans;12;1;0"));
    EXPECT_EQ(tree->font().pointSize(), 12);
    EXPECT_TRUE(tree->font().bold());
    EXPECT_EQ(fields->font(), tree->font());

    const QFont before = tree->font();
    app.SetOption(QStringLiteral("ListFont"), QStringLiteral("DejaVu Sans;8;0;0"));
    EXPECT_EQ(tree->font(), before);
    EXPECT_EQ(fields->font(), before);

    app.SetOption(QStringLiteral("ListFont"), saved);
}

struct ButtonHost : RecordingHost {
    void SetToolbarButtonValue(const QString& key, int value) override { calls << QStringLiteral("%1 %2").arg(key).arg(value); }
    bool MenuChecked(const QString& path) override { return path == QLatin1String("FILE|PREVIEW"); }
    void SetMenuChecked(const QString& path, bool on) override { calls << QStringLiteral("%1 %2").arg(path).arg(on); }
    void RefreshProperties(bool, int) override { calls << QStringLiteral("RefreshProperties"); }
};

TEST(MainFrameReports, PreviewModeRefreshWithoutReportWindow)
{
    ButtonHost host;
    SetActiveEditor(nullptr);
    EditorSession session;

    session.SetBatchOpening(true);
    mainwindow::UpdatePreviewModeUi(host, session);
    session.SetBatchOpening(false);
    EXPECT_TRUE(host.calls.isEmpty());

    mainwindow::UpdatePreviewModeUi(host, session);
    // The grid and the commands follow the active window through the
    // property model: nobody asks them here.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("ExpressionEditorEnabled 0"),
                                       QStringLiteral("PREVIEW 2"), QStringLiteral("LAYOUT 2"),
                                       QStringLiteral("FILE|PREVIEW 0")}));
}

class RunningMainWindow : public MainWindowFixture {
protected:
    void TearDown() override
    {
        TheEditorSession().SetBatchOpening(false);
        MainWindowFixture::TearDown();
    }

    // The sample report and then the customers' report, each in a window;
    // nullptrs when either does not open.
    std::pair<frmReportEditor*, frmReportEditor*> openTwoReports()
    {
        frmReportEditor* first = openSample();
        QString other = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
        if (!first || !m_app->OpenReport(other, false, false))
            return {nullptr, nullptr};
        return {first, m_main->ReportHost()->ReportWindows().value(1)};
    }

    QStringList fontNames() const
    {
        QStringList names;
        for (int i = 0; i < m_main->cboFontName()->ListCount(); ++i)
            names << m_main->cboFontName()->List(i);
        return names;
    }
};

TEST_F(RunningMainWindow, EveryHookTheProgramHasBuiltIsInstalled)
{
    const Application::Hooks& hooks = m_app->GetHooks();
    const struct {
        const char* name;
        bool installed;
    } members[] = {
        {"refreshVisiblePreviews", bool(hooks.refreshVisiblePreviews)},
        {"applyOptions", bool(hooks.applyOptions)},
        {"getEngineSetting", bool(hooks.getEngineSetting)},
        {"setEngineSetting", bool(hooks.setEngineSetting)},
        {"createReportWindow", bool(hooks.createReportWindow)},
        {"reportWindows", bool(hooks.reportWindows)},
        {"activeEditor", bool(hooks.activeEditor)},
        {"setActiveEditor", bool(hooks.setActiveEditor)},
        {"fillFontNames", bool(hooks.fillFontNames)},
        {"checkForUpdate", bool(hooks.checkForUpdate)},
        {"updateRecentFilesMenu", bool(hooks.updateRecentFilesMenu)},
    };
    for (const auto& member : members)
        EXPECT_TRUE(member.installed) << member.name;
}

// After a change of the active window the expression editor shows the
// "ValueSource" of that window's selection; with no window left it is
// disabled. The side panel is hidden, so the property grid (which hands the
// editor its current property when shown) stays out of it.
TEST_F(RunningMainWindow, TheExpressionEditorFollowsTheActiveWindowsSelection)
{
    const auto [first, second] = openTwoReports();
    ASSERT_TRUE(first && second);
    TheEditorSession().SetBatchOpening(false);
    m_main->SetPanelLayout(0);
    m_main->timChangeForm_Timer();
    ASSERT_FALSE(m_main->flxProperties()->isVisible());
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    exprEdit->SetProperty(QStringLiteral("Visible"), true);
    const auto text = [&] { return exprEdit->GetProperty(QStringLiteral("Text")).toString(); };

    for (frmReportEditor* window : {first, second}) {
        const int textBox = firstControlOfType(*window, 109);
        ASSERT_GT(textBox, 0);
        window->Tools().Selection().SelectControls(false, textBox);
        const QString valueSource = window->Document().Report()
                                        ->Controls()
                                        ->Item(window->TablCtl(textBox)->Tag())
                                        ->GetProperty(QStringLiteral("ValueSource"))
                                        .toString();
        ASSERT_FALSE(valueSource.isEmpty());
        exprEdit->SetEnabled(false);
        exprEdit->SetText(QStringLiteral("before"));
        m_main->ReportHost()->SetActiveEditor(window);
        m_main->timChangeForm_Timer();
        EXPECT_EQ(text(), valueSource);
        EXPECT_TRUE(exprEdit->Enabled());
    }

    exprEdit->SetEnabled(true);
    for (frmReportEditor* window : {first, second}) {
        window->Document().Report()->SetChanged(false);
        ASSERT_TRUE(window->QueryUnload());
    }
    m_main->timChangeForm_Timer();
    ASSERT_FALSE(m_main->ActiveReportEditor());
    EXPECT_FALSE(exprEdit->Enabled());
    exprEdit->Hide();
}

// The expression editor's text belongs to what it was opened for: once that
// report is closed an applied text goes nowhere, whichever report and
// selection are active then, and the editor is no longer editable.
TEST_F(RunningMainWindow, AnAppliedExpressionNeverReachesAnotherReport)
{
    const auto [first, second] = openTwoReports();
    ASSERT_TRUE(first && second);
    TheEditorSession().SetBatchOpening(false);
    first->Tools().Selection().SelectControlByName(QStringLiteral("KopfDatum"));
    m_main->ReportHost()->SetActiveEditor(second);
    m_main->timChangeForm_Timer();
    second->Tools().Selection().SelectControlByName(QStringLiteral("Name"));
    TheProperties().RefreshProperties(false, -1);
    TheProperties().SetExpressionProperty(QStringLiteral("ValueSource"));
    second->Tools().InPlace().EditExpression(QStringLiteral("=[name]"));
    settle();
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit && m_main->ExpressionEditorShown());
    ASSERT_TRUE(exprEdit->Enabled());
    ASSERT_FALSE(first->Document().CanUndo());

    bool checked = false, cancel = false;
    QString tag;
    m_main->ExecuteCommand(QStringLiteral("CLOSE"), checked, cancel, tag);
    settle();
    m_main->timChangeForm_Timer();
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), first);
    ASSERT_EQ(first->SelCount(), 1);
    EXPECT_FALSE(exprEdit->Enabled());
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    Q_EMIT exprEdit->Apply(QStringLiteral("Hallo"));
    settle();
    engine::Report* report = first->Document().Report();
    EXPECT_TRUE(report->Controls()->Item(QStringLiteral("KopfDatum")));
    EXPECT_FALSE(report->Controls()->Item(QStringLiteral("=Hallo")));
    EXPECT_FALSE(first->Document().CanUndo());
    EXPECT_FALSE(report->Changed());
    exprEdit->Hide();
}

// The expression editor opened on a control's value source shows the same
// heading and text after its report was left and became active again: the
// window's return does not put the stored text in its place.
TEST_F(RunningMainWindow, TheExpressionEditorShowsItsTextAlikeAfterItsReportIsActiveAgain)
{
    const auto [first, second] = openTwoReports();
    ASSERT_TRUE(first && second);
    TheEditorSession().SetBatchOpening(false);
    m_main->ReportHost()->SetActiveEditor(second);
    m_main->timChangeForm_Timer();
    second->Tools().Selection().SelectControlByName(QStringLiteral("Name"));
    TheProperties().RefreshProperties(false, -1);
    second->Tools().InPlace().EditExpression(QStringLiteral("=[name]"));
    settle();
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit && m_main->ExpressionEditorShown());
    // As the grid's "..." on the row opens it: with the property's heading.
    TheProperties().SetExpressionProperty(QStringLiteral("ValueSource"));
    settle();
    const QString heading = exprEdit->GetProperty(QStringLiteral("Heading")).toString();
    const QString text = exprEdit->GetText();
    ASSERT_FALSE(heading.isEmpty());
    const auto leaveAndComeBack = [&] {
        for (frmReportEditor* active : {first, second}) {
            m_main->ReportHost()->SetActiveEditor(active);
            settle();
            m_main->timChangeForm_Timer();
            settle();
        }
        ASSERT_EQ(m_main->ActiveReportEditor(), second);
    };
    ASSERT_NO_FATAL_FAILURE(leaveAndComeBack());
    EXPECT_EQ(exprEdit->GetProperty(QStringLiteral("Heading")).toString(), heading);
    EXPECT_EQ(exprEdit->GetText(), text);
    EXPECT_TRUE(exprEdit->Enabled());
    // With the grid on another row the editor shows what it showed for
    // that row before the window was left, not the stored value source.
    TheProperties().SetExpressionProperty(QStringLiteral("Name"));
    settle();
    const QString onName = exprEdit->GetText();
    const bool enabledOnName = exprEdit->Enabled();
    ASSERT_NO_FATAL_FAILURE(leaveAndComeBack());
    EXPECT_EQ(exprEdit->GetText(), onName);
    EXPECT_EQ(exprEdit->Enabled(), enabledOnName);
    EXPECT_FALSE(second->Document().CanUndo());
    exprEdit->Hide();
}

// A window that becomes active while its report is still opening has no
// tab yet: the change timer then logs nothing, and the tab, once added, is
// the one selected.
TEST_F(RunningMainWindow, TheChangeTimerWaitsForTheTabOfAnOpeningReport)
{
    const auto [first, second] = openTwoReports();
    ASSERT_TRUE(first && second);
    TheEditorSession().SetBatchOpening(false);
    QStringList logged;
    const vb::ErrorSink previous = vb::setErrorSink([&](int number, const QString& description, const QString& source) {
        logged << QStringLiteral("%1 %2 %3").arg(source).arg(number).arg(description);
    });
    const qint32 id = second->Document().Report()->ReportID();
    m_main->RemoveReportTab(id);
    m_main->ReportHost()->SetActiveEditor(first);
    m_main->timChangeForm_Timer();
    m_main->ReportHost()->SetActiveEditor(second);
    m_main->timChangeForm_Timer();
    vb::setErrorSink(previous);
    EXPECT_EQ(logged, QStringList());

    m_main->InsertReportTab(second->Document().Report());
    m_main->timChangeForm_Timer();
    ASSERT_TRUE(m_main->tbsReports()->SelectedItem());
    EXPECT_EQ(m_main->tbsReports()->SelectedItem()->Key(), QStringLiteral("R%1").arg(id));
}

TEST_F(RunningMainWindow, EngineSettingRefreshesEveryShownPreview)
{
    const auto [shown, hidden] = openTwoReports();
    ASSERT_TRUE(shown && hidden);
    shown->SetPreviewVisible(true);
    ASSERT_TRUE(shown->PreviewVisible());
    ASSERT_FALSE(hidden->PreviewVisible());
    QCoreApplication::processEvents();
    shown->timRefresh()->stop();
    hidden->timRefresh()->stop();

    // A name that is no editor option is one of the engine's settings.
    m_app->SetOption(QStringLiteral("ShowErrorMessages"), m_app->GetOption(QStringLiteral("ShowErrorMessages")));
    EXPECT_TRUE(shown->timRefresh()->isActive());
    EXPECT_FALSE(hidden->timRefresh()->isActive());
    shown->SetPreviewVisible(false);
}

TEST_F(RunningMainWindow, FontNameBoxHoldsThePrinterFontsAfterEveryBatch)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    ASSERT_TRUE(openSample());
    ASSERT_FALSE(ThePrinterFontCache().Fonts().isEmpty());
    EXPECT_EQ(fontNames(), ThePrinterFontCache().Fonts());

    // A batch whose last file does not open still ends as a batch does.
    const QString broken = m_dir.filePath(QStringLiteral("broken.tlp"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a report");
    file.close();
    m_main->cboFontName()->Clear();
    TheEditorSession().SetBatchOpening(true);
    QString first = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    ASSERT_TRUE(m_app->OpenReport(first, false, false));
    EXPECT_TRUE(fontNames().isEmpty()) << "the fonts wait for the last file";
    EXPECT_TRUE(UtilityGlobal::IsBusyPointer());
    TheEditorSession().SetBatchOpening(false);
    QString last = broken;
    EXPECT_FALSE(m_app->OpenReport(last, false, false));
    EXPECT_EQ(fontNames(), ThePrinterFontCache().Fonts());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    EXPECT_EQ(m_main->StatusText(), QString());
}

// The designer's editing in the running main window: the toolbox, the
// in-place text, a sub-report and a rich text opened by double-click, the
// keys, and the spacing and group commands.
TEST_F(RunningMainWindow, DesignerEditingReachesTheMainWindow)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    QCoreApplication::processEvents();
    QWindow* window = m_main->windowHandle();
    const auto arrive = [&](QPoint p) {
        QTest::mouseMove(window, p + QPoint(1, 0));
        QTest::mouseMove(window, p);
    };
    const auto middleOf = [&](int index) {
        const TablControl* c = editor->TablCtl(index);
        return c->mapTo(m_main.get(), QPoint(c->width() / 2, c->height() / 2));
    };
    const auto doubleClick = [&](QPoint p) {
        arrive(p);
        QTest::mouseDClick(window, Qt::LeftButton, {}, p, 1000);
    };
    engine::Report* report = editor->Document().Report();

    // A label from the toolbox, its caption typed in place.
    m_main->SetInsertControlType(1);
    const int before = editor->TablCtlUBound();
    const QPoint free = editor->TablSectionCtrl(24)->SectionArea()->mapTo(m_main.get(), QPoint(545, 45));
    arrive(free);
    QTest::mouseClick(window, Qt::LeftButton, {}, free, 1000);
    ASSERT_EQ(editor->TablCtlUBound(), before + 1);
    EXPECT_EQ(m_main->InsertControlType(), 0) << "the toolbox is back at the pointer";
    ASSERT_TRUE(editor->Tools().InPlace().txtInput()->isVisible());
    QTest::keyClicks(editor->Tools().InPlace().txtInput(), "Total");
    QTest::keyClick(editor->Tools().InPlace().txtInput(), Qt::Key_Return);
    const QString label = editor->TablCtl(before + 1)->Tag();
    EXPECT_EQ(report->Controls()->Item(label)->GetProperty("Caption").toString(), "Total");

    // A rich-text field opens the expression editor on its value.
    doubleClick(middleOf(firstControlOfType(*editor, 161)));
    EXPECT_TRUE(m_main->ExpressionEditorShown());
    EXPECT_TRUE(m_main->oExprEdit()->GetProperty("Expression").toString().startsWith("{\\rtf"));

    // The keys: an arrow moves the selection and writes it before a command.
    const int title = editor->ControlCount() > 0 ? firstControlOfType(*editor, 100) : -1;
    editor->Tools().Selection().SelectControls(false, title);
    const QString titleName = editor->TablCtl(title)->Tag();
    const int left = report->Controls()->Item(titleName)->GetProperty("Left").toInt();
    // The expression editor keeps the focus: the key reaches the window itself.
    QTest::keyPress(editor, Qt::Key_Right);
    EXPECT_TRUE(editor->Tools().Keyboard().KeyMovesPending());
    bool checked = false, cancel = false;
    QString tag;
    m_main->ExecuteCommand("GROUPDEL", checked, cancel, tag);
    EXPECT_FALSE(editor->Tools().Keyboard().KeyMovesPending());
    EXPECT_EQ(report->Controls()->Item(titleName)->GetProperty("Left").toInt(), left + 57);
    QTest::keyRelease(editor, Qt::Key_Right);

    // Spacing and grouping through their command keys.
    editor->Tools().Selection().SelectControls(false, -1);
    const QStringList heads{"KopfDatum", "KopfArtikel", "KopfMenge"};
    for (int i = 1; i <= editor->TablCtlUBound(); ++i)
        if (TablControl* c = editor->TablCtl(i); c && heads.contains(c->Tag()))
            c->setSelected(true);
    tag = "4";
    m_main->ExecuteCommand("HORZ4", checked, cancel, tag);
    EXPECT_EQ(report->Controls()->Item("KopfArtikel")->GetProperty("Left").toInt(), 1600);
    EXPECT_EQ(report->Controls()->Item("KopfMenge")->GetProperty("Left").toInt(), 5100);
    tag.clear();
    m_main->ExecuteCommand("GROUPADD", checked, cancel, tag);
    const int group = report->Controls()->Item("KopfDatum")->GetProperty("Group").toInt();
    EXPECT_GT(group, 0);
    for (const QString& name : heads)
        EXPECT_EQ(report->Controls()->Item(name)->GetProperty("Group").toInt(), group) << name.toStdString();

    // A sub-report opens in a window of its own, a child of this report;
    // asked again, its window only comes forward.
    const int sub = firstControlOfType(*editor, 112);
    doubleClick(middleOf(sub));
    ASSERT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);
    frmReportEditor* child = m_main->ReportHost()->ReportWindows().value(1);
    EXPECT_EQ(child->Document().ParentReportID(), report->GetProperty("ReportID").toInt());
    EXPECT_TRUE(child->ReportFileName().endsWith("sample_customers.tlp"));
    editor->ShowReportWindow();
    doubleClick(middleOf(sub));
    EXPECT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);
    EXPECT_EQ(m_main->ReportHost()->ActiveEditor(), child);
}

} // namespace

namespace {

// Sends a drop to a band's area at a point of it, as the window system would.
bool dropOnBand(frmReportEditor* editor, int band, QPoint at, const QMimeData* data)
{
    QWidget* area = editor->TablSectionCtrl(band)->SectionArea();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &drop);
    return drop.isAccepted();
}

} // namespace

// Drops and the search dialog in the running main window: text from
// outside, fields and a library folder out of the side panel, a report file
// on the empty surface, and search and replace through the SEARCH command.
// A caption in two lines with CR LF, edited in place and left without a
// change: nothing is written, no undo step, the report stays unchanged;
// Enter and a click elsewhere alike.
TEST_F(RunningMainWindow, AnInPlaceEditWithoutTypingWritesNothing)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    QCoreApplication::processEvents();
    const int label = firstControlOfType(*editor, 100);
    ASSERT_GT(label, 0);
    engine::ReportControl* control = editor->Document().Report()->Controls()->Item(editor->TablCtl(label)->Tag());
    const QString caption = QStringLiteral("first line\r\nsecond line");
    editor->Document().SetControlProperty(control, QStringLiteral("Caption"), caption);
    QWindow* window = m_main->windowHandle();
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "click elsewhere");
        editor->Document().InitNewUndoGroup();
        editor->Document().Report()->SetChanged(false);
        const bool couldUndo = editor->Document().CanUndo();
        const int records = editor->Document().Undo().RecordCount(editor->Document().Undo().CurrentGroup());
        const TablControl* design = editor->TablCtl(label);
        const QPoint middle = design->mapTo(m_main.get(), QPoint(design->width() / 2, design->height() / 2));
        QTest::mouseMove(window, middle + QPoint(1, 0));
        QTest::mouseMove(window, middle);
        QTest::mouseDClick(window, Qt::LeftButton, {}, middle, 1000);
        ASSERT_TRUE(editor->Tools().InPlace().txtInput()->isVisible());
        if (byEnter) {
            QTest::keyClick(editor->Tools().InPlace().txtInput(), Qt::Key_Return);
        } else {
            const QPoint free = editor->TablSectionCtrl(24)->SectionArea()->mapTo(m_main.get(), QPoint(545, 45));
            QTest::mouseMove(window, free);
            QTest::mouseClick(window, Qt::LeftButton, {}, free, 1000);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor->Tools().InPlace().txtInput()->isVisible());
        EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), caption);
        EXPECT_FALSE(editor->Document().Report()->Changed());
        EXPECT_EQ(editor->Document().CanUndo(), couldUndo);
        EXPECT_EQ(editor->Document().Undo().RecordCount(editor->Document().Undo().CurrentGroup()), records);
    }
}

TEST_F(RunningMainWindow, DropsAndSearchReachTheMainWindow)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->show();
    QCoreApplication::processEvents();
    engine::Report* report = editor->Document().Report();
    auto count = [&] { return report->Controls()->Count(); };

    // Text from another program.
    int before = count();
    QMimeData text;
    text.setText(QStringLiteral("Gesamtbetrag"));
    EXPECT_TRUE(dropOnBand(editor, 12, QPoint(30, 10), &text));
    ASSERT_EQ(count(), before + 1);
    const QString label = editor->TablCtl(editor->TablCtlUBound())->Tag();

    // Two fields of the side panel's field list.
    SidePanel* panel = m_main->sidePanel();
    QTreeWidget* fields = panel->lvwFieldList();
    if (fields->topLevelItemCount() == 0)
        panel->ShowFieldList(editor);
    ASSERT_GE(fields->topLevelItemCount(), 2);
    fields->clearSelection();
    fields->topLevelItem(0)->setSelected(true);
    fields->topLevelItem(1)->setSelected(true);
    before = count();
    std::unique_ptr<QMimeData> fromFields(interaction::SidePanelDragData(fields));
    EXPECT_TRUE(dropOnBand(editor, 12, QPoint(200, 10), fromFields.get()));
    EXPECT_EQ(count(), before + 2);
    EXPECT_TRUE(fields->selectedItems().isEmpty());

    // A library folder holding three of the report's controls, stored
    // through the library page's commands.
    editor->Tools().Selection().SelectControls(false, 1);
    editor->TablCtl(2)->setSelected(true);
    editor->TablCtl(3)->setSelected(true);
    sidepanel::ObjectLibraryPage* page = panel->objectLibraryPage();
    QTreeWidget* library = panel->tvwObjectList();
    page->ButtonClick(QStringLiteral("ADDGRP"));
    QTreeWidgetItem* folder = library->currentItem();
    ASSERT_NE(folder, nullptr);
    library->closePersistentEditor(folder);
    page->NodeClick(folder);
    page->ButtonClick(QStringLiteral("ADD"));
    ASSERT_EQ(folder->childCount(), 3);
    library->setCurrentItem(folder);
    before = count();
    std::unique_ptr<QMimeData> fromLibrary(interaction::SidePanelDragData(library));
    EXPECT_TRUE(dropOnBand(editor, 0, QPoint(10, 5), fromLibrary.get()));
    EXPECT_EQ(count(), before + 3);

    // A report file on the empty surface opens in its own window.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("sample_customers.tlp")))});
    QWidget* surface = editor->picReport();
    const QPoint empty(5, surface->height() - 5);
    ASSERT_EQ(surface->childAt(empty), nullptr);
    QDragEnterEvent enter(empty, Qt::CopyAction, &file, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &enter);
    QDragMoveEvent move(empty, Qt::CopyAction, &file, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(empty), Qt::CopyAction, &file, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &drop);
    EXPECT_EQ(m_main->ReportHost()->ReportWindows().size(), 2);
    editor->ShowReportWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_main->ReportHost()->ActiveEditor(), editor);

    // SEARCH: "betrag" replaced everywhere, undone in one step.
    editor->Tools().Selection().SelectControls(false, -1);
    ASSERT_EQ(report->Controls()->Item(label)->GetProperty("Caption").toString(), "Gesamtbetrag");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmSearchReplace*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        shown = true;
        QObject::connect(dialog, &frmSearchReplace::FindShown, dialog, [dialog] { dialog->cmdReplaceAll()->click(); });
        dialog->txtSearch()->setText(QStringLiteral("betrag"));
        dialog->txtReplace()->setText(QStringLiteral("summe"));
        dialog->cmdSearch()->click();
        dialog->close();
    });
    bool checked = false, cancel = false;
    QString tag;
    m_main->ExecuteCommand("SEARCH", checked, cancel, tag);
    EXPECT_TRUE(shown);
    EXPECT_EQ(report->Controls()->Item(label)->GetProperty("Caption").toString(), "Gesamtsumme");
    editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(report->Controls()->Item(label)->GetProperty("Caption").toString(), "Gesamtbetrag");
}

TEST_F(RunningMainWindow, ReportsSwitchAndControlsTravelBetweenThem)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    bool checked = false, cancel = false;
    QString tag;
    m_main->ExecuteCommand("NEW", checked, cancel, tag);
    frmReportEditor* fresh = m_main->ActiveReportEditor();
    ASSERT_TRUE(fresh && fresh != sample);

    // Back to the sample through its tab: it shows, the other hides.
    const auto tabOf = [&](frmReportEditor* editor) {
        return m_main->tbsReports()->Tabs().Item(QStringLiteral("R%1").arg(editor->Document().Report()->ReportID()));
    };
    m_main->tbsReports()->SetSelectedItem(tabOf(sample));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_main->ActiveReportEditor(), sample);
    EXPECT_TRUE(sample->isVisible());
    EXPECT_FALSE(fresh->isVisible());

    // Copy a label there, paste it into the new report through the tabs.
    const int label = firstControlOfType(*sample, 100);
    sample->Tools().Selection().SelectSectionBand(false, -1);
    sample->Tools().Selection().SelectControls(false, label);
    m_main->ExecuteCommand("COPY", checked, cancel, tag);
    m_main->tbsReports()->SetSelectedItem(tabOf(fresh));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_main->ActiveReportEditor(), fresh);
    EXPECT_TRUE(fresh->isVisible());
    const int before = fresh->Document().Report()->Controls()->Count();
    m_main->ExecuteCommand("PASTE", checked, cancel, tag);
    EXPECT_EQ(fresh->Document().Report()->Controls()->Count(), before + 1);
    m_main->UpdateEditMenu();
    EXPECT_TRUE(m_main->mnuMain()->Item("EDIT|UNDO").Enabled());
    m_main->ExecuteCommand("UNDO", checked, cancel, tag);
    EXPECT_EQ(fresh->Document().Report()->Controls()->Count(), before);
}
