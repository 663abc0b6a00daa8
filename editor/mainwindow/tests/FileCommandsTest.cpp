// The File menu's commands: the save-name dialog, opening several files,
// save, save all, close all, preview, page setup, the File menu's state
// and the recent-files list.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/design/SectionControl.h"

#include "common/controls/CommonDialog.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcResize.h"
#include "common/controls/zcToolbar.h"
#include "common/controls/TabStrip.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityInput.h"
#include "common/engine/ui/ReportUi.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/vb/Colors.h"
#include "common/testsupport/TestSupport.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/shell/Start.h"
#include "editor/foundation/UiTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QPixmapCache>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace {

class FileCommandsTest : public MainWindowFixture {
protected:
    void run(const QString& key)
    {
        bool checked = false;
        bool cancel = false;
        QString tag;
        m_main->ExecuteCommand(key, checked, cancel, tag);
    }
    QString touch(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return file.fileName();
    }
    MenuItem& item(const QString& path) { return m_main->mnuMain()->Item(path); }
    QList<frmReportEditor*> windows() const
    {
        QList<frmReportEditor*> open;
        for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows())
            if (!editor->IsUnloaded())
                open.append(editor);
        return open;
    }

    CommonDialogRecorder m_files;
    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scope{&m_dialogs};
};

TEST_F(FileCommandsTest, SaveNameDialogProposesAndSettlesTheName)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    const QString folder = m_dir.path() + QLatin1Char('/');
    touch(QStringLiteral("e.tlz"));
    const struct {
        QString proposed;
        bool zipped;
        std::optional<QString> chosen;
        std::optional<bool> replace;
        QString initDir, fileName, defaultExt, filter;
        int filterIndex;
        QString result;
    } cases[] = {
        {folder + "a.tlz", true, folder + "b.tlp", {}, folder, "a", ".tlz", "idSaveFilterFree", 1, folder + "b.tlz"},
        {folder + "a.tlz", true, folder + "b.xml", {}, folder, "a", ".tlz", "idSaveFilterFree", 1, folder + "b.xml"},
        {folder + "a.tlp", false, folder + "b.tlp", {}, folder, "a", ".tlp", "idSaveFilter", 3, folder + "b.tlp"},
        {"   ", false, folder + "c.tlp", {}, folder, "   ", ".tlp", "idSaveFilter", 1, folder + "c.tlp"},
        {folder + "a.tlp", false, std::nullopt, {}, folder, "a", ".tlp", "idSaveFilter", 3, ""},
        // (An unsplittable name keeps the folder of the previous use.)
        // The compressed file of the chosen name exists: asked, and kept on No.
        {folder + "a.tlz", true, folder + "e.tlp", false, folder, "a", ".tlz", "idSaveFilterFree", 1, ""},
        {folder + "a.tlz", true, folder + "e.tlp", true, folder, "a", ".tlz", "idSaveFilterFree", 1, folder + "e.tlz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed.toStdString() + " -> " + c.chosen.value_or("cancel").toStdString());
        m_files.calls.clear();
        m_files.answers = {c.chosen};
        m_dialogs.calls.clear();
        if (c.replace)
            m_dialogs.answer(*c.replace);
        QString proposed = c.proposed;
        bool zipped = c.zipped;
        EXPECT_EQ(m_main->AskSaveFileName(editor, proposed, zipped), c.result);
        ASSERT_EQ(m_files.calls.size(), 1u);
        const CommonDialogRecorder::Call& call = m_files.calls[0];
        EXPECT_TRUE(call.save);
        EXPECT_EQ(call.initDir, c.initDir);
        EXPECT_EQ(call.fileName, c.fileName);
        EXPECT_EQ(call.defaultExt, c.defaultExt);
        EXPECT_EQ(call.filter, foundation::ResText(c.filter));
        EXPECT_EQ(call.filterIndex, c.filterIndex);
        EXPECT_EQ(call.title, foundation::ResText(QStringLiteral("idTitleSaveReportAs")));
        EXPECT_TRUE(call.flags & CommonDialog::cdlOFNOverwritePrompt);
        EXPECT_EQ(m_dialogs.callsOf(QStringLiteral("AskYesNo")).size(), c.replace ? 1u : 0u);
        EXPECT_TRUE(zipped == c.zipped);
    }
}

TEST_F(FileCommandsTest, NewReportProposesItsName)
{
    run(QStringLiteral("NEW"));
    frmReportEditor* editor = m_main->ActiveReportEditor();
    ASSERT_TRUE(editor);
    const QString name = QStringLiteral("Umsatz");
    editor->Document().Report()->SetProperty(QStringLiteral("Name"), name);
    QString proposed;
    bool zipped = false;
    m_main->AskSaveFileName(editor, proposed, zipped);
    EXPECT_EQ(proposed, name);
    ASSERT_EQ(m_files.calls.size(), 1u);
    EXPECT_EQ(m_files.calls[0].fileName, name);
}

// Records BatchOpening as each report window enters the designer area.
class BatchWatch : public QObject {
public:
    QList<bool> seen;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && qobject_cast<frmReportEditor*>(static_cast<QChildEvent*>(event)->child()))
            seen.append(TheEditorSession().BatchOpening());
        return false;
    }
};

TEST_F(FileCommandsTest, OpenDialogOpensEveryChosenFileAsAReport)
{
    ASSERT_TRUE(openSample());
    for (const char* name : {"b.tlp", "c.tlt"})
        QFile::copy(m_dir.filePath(QStringLiteral("sample_customers.tlp")), m_dir.filePath(QLatin1String(name)));
    BatchWatch watch;
    m_main->picForm()->installEventFilter(&watch);
    const QChar zero(0);
    // The sample is open already: its window comes to the front, no second.
    m_files.answers = {m_dir.path() + zero + "b.tlp" + zero + "sample.tlp" + zero + "c.tlt"};
    run(QStringLiteral("OPEN"));
    ASSERT_EQ(m_files.calls.size(), 1u);
    EXPECT_EQ(m_files.calls[0].filter, foundation::ResText(QStringLiteral("idOpenFilter")));
    EXPECT_TRUE(m_files.calls[0].flags & CommonDialog::cdlOFNAllowMultiselect);
    EXPECT_EQ(m_files.calls[0].initDir, QDir::currentPath());
    EXPECT_EQ(watch.seen, (QList<bool>{true, false}));
    EXPECT_FALSE(TheEditorSession().BatchOpening());
    const QList<frmReportEditor*> open = windows();
    ASSERT_EQ(open.size(), 3);
    QStringList names;
    for (frmReportEditor* editor : open)
        names << QFileInfo(editor->Document().Report()->FileName()).fileName();
    EXPECT_EQ(names, (QStringList{"sample.tlp", "b.tlp", "c.tlt"}));
    // The template was opened as itself, not as a new report from it.
    EXPECT_FALSE(open[2]->Document().IsNewReport());

    // One file: its full name; an open one comes to the front.
    m_files.answers = {m_dir.filePath(QStringLiteral("sample.tlp"))};
    run(QStringLiteral("OPEN"));
    EXPECT_EQ(windows().size(), 3);
    EXPECT_EQ(m_main->ActiveReportEditor(), open[0]);
    // Cancel opens nothing.
    run(QStringLiteral("OPEN"));
    EXPECT_EQ(windows().size(), 3);
}

TEST_F(FileCommandsTest, CtrlAltSaveAsksAndCancelSavesNothing)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    editor->Document().Report()->SetChanged(true);
    UtilityGlobal::ResetKeyTracker();
    UtilityGlobal::InstallKeyTracker();
    QTest::keyPress(m_main.get(), Qt::Key_Control);
    QTest::keyPress(m_main.get(), Qt::Key_Alt, Qt::ControlModifier);
    run(QStringLiteral("SAVE"));
    EXPECT_EQ(m_files.calls.size(), 1u);
    EXPECT_TRUE(editor->Document().Report()->Changed());
    // A chosen name is saved to.
    m_files.answers = {m_dir.filePath(QStringLiteral("copy.tlp"))};
    run(QStringLiteral("SAVE"));
    QTest::keyRelease(m_main.get(), Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(m_main.get(), Qt::Key_Control);
    EXPECT_FALSE(editor->Document().Report()->Changed());
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("copy.tlp"))));
}

TEST_F(FileCommandsTest, SaveAllSavesOnlyChangedReports)
{
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    run(QStringLiteral("NEW"));
    run(QStringLiteral("NEW"));
    const QList<frmReportEditor*> open = windows();
    ASSERT_EQ(open.size(), 3);
    for (frmReportEditor* editor : open)
        editor->Document().Report()->SetChanged(editor == sample);
    run(QStringLiteral("SAVEALL"));
    for (frmReportEditor* editor : open)
        EXPECT_FALSE(editor->Document().Report()->Changed());
    // The new reports were not saved: they would have asked for a name.
    EXPECT_TRUE(m_files.calls.empty());
}

TEST_F(FileCommandsTest, CloseAllGoesOnAfterACancel)
{
    ASSERT_TRUE(openSample());
    run(QStringLiteral("NEW"));
    const QList<frmReportEditor*> open = windows();
    ASSERT_EQ(open.size(), 2);
    for (frmReportEditor* editor : open)
        editor->Document().Report()->SetChanged(true);
    m_dialogs.answer(UtilityGlobal::idCancel);
    m_dialogs.answer(UtilityGlobal::idNo);
    run(QStringLiteral("CLOSEALL"));
    EXPECT_EQ(m_dialogs.callsOf(QStringLiteral("MessageBox")).size(), 2u);
    EXPECT_EQ(windows(), QList<frmReportEditor*>{open[0]});
    EXPECT_FALSE(TheEditorSession().BatchOpening());
}

// Quitting with changed reports of one name in two files: each question
// names its file, so the user knows which report the answer is for; a report
// without a file yet is asked about as before.
TEST_F(FileCommandsTest, QuittingAsksAboutEachChangedReportByItsFile)
{
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    QString copy = m_dir.filePath(QStringLiteral("kopie.tlp"));
    ASSERT_TRUE(QFile::copy(m_dir.filePath(QStringLiteral("sample.tlp")), copy));
    ASSERT_TRUE(m_app->OpenReport(copy, false, false));
    run(QStringLiteral("NEW"));
    const QList<frmReportEditor*> open = windows();
    ASSERT_EQ(open.size(), 3);
    for (frmReportEditor* editor : open)
        editor->Document().Report()->SetChanged(true);
    for (int i = 0; i < 3; ++i)
        m_dialogs.answer(UtilityGlobal::idNo);

    item(QStringLiteral("FILE|QUIT")).Action()->trigger();
    QTest::qWait(50);

    const auto asked = m_dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(asked.size(), 3u);
    QStringList questions;
    for (const auto& call : asked)
        questions << call.args.value(0).toString();
    const QString plain = foundation::ResText(QStringLiteral("idAskSaveReport"));
    EXPECT_EQ(questions.filter(m_dir.filePath(QStringLiteral("sample.tlp"))).size(), 1) << questions.join('\n').toStdString();
    EXPECT_EQ(questions.filter(copy).size(), 1) << questions.join('\n').toStdString();
    EXPECT_EQ(questions.count(plain), 1) << questions.join('\n').toStdString();
    EXPECT_TRUE(windows().isEmpty());
}

// Two files whose names differ only in letter case are two files on this
// file system: opening one after the other keeps both in the File menu.
TEST_F(FileCommandsTest, RecentFilesKeepFilesThatDifferInLetterCaseOnly)
{
    ASSERT_TRUE(openSample());
    run(QStringLiteral("CLOSEALL"));
    const QString lower = m_dir.filePath(QStringLiteral("f3.tlp"));
    const QString upper = m_dir.filePath(QStringLiteral("F3.tlp"));
    for (const QString& file : {lower, upper})
        ASSERT_TRUE(QFile::copy(m_dir.filePath(QStringLiteral("sample.tlp")), file));
    for (const QString& file : {lower, upper}) {
        m_files.answers = {file};
        run(QStringLiteral("OPEN"));
    }
    ASSERT_EQ(windows().size(), 2);
    QStringList tags;
    for (int i = 0; i < 20; ++i)
        if (MenuItem& slot = item(QStringLiteral("FILE|RECENT|RECENT_%1").arg(i)); slot.Visible())
            tags << slot.Tag();
    EXPECT_EQ(tags.mid(0, 2), (QStringList{upper, lower})) << tags.join('\n').toStdString();
}

TEST_F(FileCommandsTest, FailedSaveIsShownOnceAndKeepsTheChanges)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    editor->Document().Report()->SetChanged(true);
    // A folder that cannot be: a file stands in its place.
    const QString target = touch(QStringLiteral("plain")) + QStringLiteral("/report.tlp");
    m_files.answers = {target};
    run(QStringLiteral("SAVEAS"));
    EXPECT_TRUE(editor->Document().Report()->Changed());
    int shown = 0;
    for (const auto& call : m_dialogs.calls)
        if (call.kind == QLatin1String("ShowMessage") || call.kind == QLatin1String("MessageBox") || call.kind == QLatin1String("ShowError")) {
            ++shown;
            QString all;
            for (const QVariant& arg : call.args)
                all += arg.toString();
            EXPECT_TRUE(all.contains(QStringLiteral("report.tlp"))) << call.kind.toStdString() << ": " << all.toStdString();
        }
    EXPECT_EQ(shown, 1);
}

TEST_F(FileCommandsTest, PreviewTwiceAndTheFileMenu)
{
    run(QStringLiteral("FILE"));
    m_main->UpdateFileMenu();
    for (const char* path : {"FILE|PRINT", "FILE|SAVE", "FILE|CLOSEALL", "FILE|PREVIEW"})
        EXPECT_FALSE(item(QLatin1String(path)).Enabled()) << path;
    EXPECT_TRUE(item(QStringLiteral("FILE|NEW")).Enabled());
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->UpdateFileMenu();
    for (const char* path : {"FILE|PRINT", "FILE|SAVE", "FILE|CLOSEALL", "FILE|PREVIEW"})
        EXPECT_TRUE(item(QLatin1String(path)).Enabled()) << path;
    ToolbarButton& button = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("PREVIEW"));
    for (const bool shown : {true, false}) {
        m_main->TogglePreview();
        EXPECT_EQ(editor->PreviewVisible(), shown);
        EXPECT_EQ(button.Value(), shown ? 1 : 2);
        EXPECT_EQ(item(QStringLiteral("FILE|PREVIEW")).Checked(), shown);
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}

// A report whose record source counts without end, saved as `file`: its
// layout runs until it is cancelled.
bool saveEndlessReport(const QString& file)
{
    engine::Report* made = engine::ReportEngine::instance()->OpenReport();
    made->SetProperty(QStringLiteral("Connection"), QStringLiteral("sample.sqlite"));
    made->SetProperty(QStringLiteral("RecordSource"),
                      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS total FROM n"));
    made->AddControl(engine::SectionDetail, engine::ControlTypeTextBox, QStringLiteral("Total"))
        ->SetProperty(QStringLiteral("ValueSource"), QStringLiteral("total"));
    const bool saved = made->Save(file);
    made->SetChanged(false);
    engine::ReportEngine::instance()->CloseReport(made);
    return saved;
}

// Cancelling the preview's endless read in the progress window is what the
// user asked for: no error box, only a status line, in either language.
TEST_F(FileCommandsTest, ACancelledPreviewShowsNoErrorBox)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TABULON_EXAMPLES_DIR "/sample.sqlite"), m_dir.filePath(QStringLiteral("sample.sqlite"))));
    const QString file = m_dir.filePath(QStringLiteral("endless.tlp"));
    ASSERT_TRUE(saveEndlessReport(file));
    const struct {
        qint16 language;
        const char* status;
    } cases[] = {{2, "Cancelled."}, {1, "Abgebrochen."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        m_app->SetLanguage(c.language);
        // A window of its own per language, so each preview reads anew.
        QString name = m_dir.filePath(QStringLiteral("endless%1.tlp").arg(c.language));
        ASSERT_TRUE(QFile::copy(file, name));
        ASSERT_TRUE(m_app->OpenReport(name, false, false));
        m_dialogs.calls.clear();
        // Esc once the progress window is there and active, however long a
        // busy machine takes to show it.
        const testsupport::WhenShown escape([] { return testsupport::shownTopLevel<QProgressDialog>(nullptr, true); },
                                            [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
        m_main->TogglePreview();
        ASSERT_TRUE(escape.seen()) << "no progress window";
        EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("ShowMessage")).empty()) << "an error box for the user's cancel";
        EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).empty()) << "an error box for the user's cancel";
        EXPECT_EQ(m_main->StatusText(), QString::fromUtf8(c.status));
        m_main->TogglePreview();
    }
}

// The line that says a preview was cancelled tells of that moment: the
// user's next step (another report's tab, a click into a band, a command)
// shows its own text, and the cancel's line goes with it.
TEST_F(FileCommandsTest, ALineSaidInPassingGoesAtTheUsersNextStep)
{
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    const QString file = m_dir.filePath(QStringLiteral("endless.tlp"));
    ASSERT_TRUE(saveEndlessReport(file));
    const QString cancelled = foundation::ResText(QStringLiteral("idMsgCancelled"));
    ASSERT_FALSE(cancelled.isEmpty());
    TabStrip* tabs = m_main->tbsReports();
    const auto clickTabOf = [&](frmReportEditor* editor) {
        const int index = int(windows().indexOf(editor));
        ASSERT_GE(index, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        settle();
    };
    const struct {
        const char* step;
        std::function<void(frmReportEditor&)> take;
    } cases[] = {
        {"another report's tab", [&](frmReportEditor&) { clickTabOf(sample); }},
        {"a click into a band",
         [&](frmReportEditor& editor) {
             QWidget* area = editor.TablSectionCtrl(engine::SectionDetail)->SectionArea();
             clickInWindow(area->mapTo(m_main.get(), QPoint(area->width() - 4, area->height() / 2)));
             settle();
         }},
        {"a command",
         [&](frmReportEditor&) {
             ToolbarButton& button = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("EDITPREVIEW"));
             ASSERT_TRUE(button.Widget() && button.Widget()->isVisible());
             clickInWindow(button.Widget()->mapTo(m_main.get(), button.Widget()->rect().center()));
             settle();
         }},
    };
    // The engine's own status line (an expression it could not work out)
    // goes the same way.
    const QString engineLine = QStringLiteral("Ausdrucksfehler in Kunden");
    int n = 0;
    for (const bool byEngine : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.step) + (byEngine ? ", the engine's line" : ", the cancel's line"));
            // A window of its own each time, so each preview reads anew.
            QString name = m_dir.filePath(QStringLiteral("endless%1.tlp").arg(++n));
            ASSERT_TRUE(QFile::copy(file, name));
            ASSERT_TRUE(m_app->OpenReport(name, false, false));
            settle();
            frmReportEditor* endless = m_main->ActiveReportEditor();
            ASSERT_TRUE(endless && endless->ReportFileName() == name);
            const QString line = byEngine ? engineLine : cancelled;
            if (byEngine) {
                endless->OnError(engine::errStatus, engineLine);
            } else {
                const testsupport::WhenShown escape([] { return testsupport::shownTopLevel<QProgressDialog>(nullptr, true); },
                                                    [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
                m_main->TogglePreview();
                ASSERT_TRUE(escape.seen()) << "no progress window";
                m_main->TogglePreview();
            }
            settle();
            ASSERT_EQ(m_main->StatusText(), line);

            c.take(*endless);

            EXPECT_NE(m_main->StatusText(), line) << "the line stayed";
        }
    }
}

// The preview's line about an expression it could not work out is said in
// passing: the preview's own close button ends it, and the bar shows the
// selection's text again, which the next command leaves standing.
TEST_F(FileCommandsTest, ClosingThePreviewEndsItsLineSaidInPassing)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    TablControl* ort = nullptr;
    for (int i = 1; i <= editor->TablCtlUBound(); ++i)
        if (editor->TablCtl(i) && editor->TablCtl(i)->Tag() == QLatin1String("Ort"))
            ort = editor->TablCtl(i);
    ASSERT_TRUE(ort);
    editor->Document().InitNewUndoGroup();
    editor->Document().SetControlProps(QStringLiteral("ValueSource"), false, QStringLiteral("Ort"), QStringLiteral("=[city] +* ("));
    settle();
    clickInWindow(ort->mapTo(m_main.get(), ort->rect().center()));
    settle();
    ASSERT_EQ(editor->SelCount(), 1);
    const QString selectionLine = m_main->StatusText();
    ASSERT_FALSE(selectionLine.isEmpty());

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(), Qt::Key_F5);
    settle();
    ASSERT_TRUE(editor->PreviewVisible());
    ASSERT_TRUE(m_main->StatusText().contains(QLatin1String("Ort"))) << m_main->StatusText().toStdString();
    ASSERT_NE(m_main->StatusText(), selectionLine);
    auto* close = editor->findChild<QAbstractButton*>(QStringLiteral("PreviewClose"));
    ASSERT_TRUE(close && close->isVisible());
    clickInWindow(close->mapTo(m_main.get(), close->rect().center()));
    settle();
    ASSERT_FALSE(editor->PreviewVisible());
    EXPECT_EQ(m_main->StatusText(), selectionLine) << "closing the preview";

    ToolbarButton& italic = m_main->tlbMain(1)->Buttons().Item(QStringLiteral("FONTITALIC"));
    ASSERT_TRUE(italic.Widget() && italic.Widget()->isVisible());
    clickInWindow(italic.Widget()->mapTo(m_main.get(), italic.Widget()->rect().center()));
    settle();
    EXPECT_EQ(m_main->StatusText(), selectionLine) << "the next command";
}

TEST_F(FileCommandsTest, CancelledPageSetupChangesNothing)
{
    ASSERT_TRUE(openSample());
    // The new window's activation fills the font list on a timer of its own;
    // it runs first, so that only the page setup can fill the list again.
    QTest::qWait(400);
    m_main->cboFontName()->clear();
    // The page-setup dialog is cancelled as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closer.start(10);
    run(QStringLiteral("SETUP"));
    EXPECT_EQ(m_main->cboFontName()->count(), 0);
}

// After a confirmed page setup the font boxes show the selection's font
// again, whether the page changed or the user pressed OK untouched, though
// the name list was filled anew for the report's printer.
TEST_F(FileCommandsTest, ConfirmedPageSetupKeepsTheShownFont)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    bool add = true, force = true, replace = false;
    m_main->SetPanelPages(2, add, force, replace); // the properties page
    QTest::qWait(400);
    settle();
    const QString shownName = m_main->cboFontName()->currentText();
    const QString shownSize = m_main->cboFontSize()->currentText();
    ASSERT_FALSE(shownName.isEmpty());
    ASSERT_FALSE(shownSize.isEmpty());
    struct Case {
        const char* what;
        bool turnPage;
    };
    for (const Case& c : {Case{"OK untouched", false}, Case{"the page turned", true}}) {
        SCOPED_TRACE(c.what);
        const bool turn = c.turnPage;
        engine::ReportUi::setPageSetupDialogProvider([turn](QPrinter& printer, QWidget*) {
            if (turn) {
                QPageLayout layout = printer.pageLayout();
                layout.setOrientation(layout.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
                printer.setPageLayout(layout);
            }
            return true;
        });
        run(QStringLiteral("SETUP"));
        engine::ReportUi::setPageSetupDialogProvider({});
        settle();
        EXPECT_GT(m_main->cboFontName()->count(), 0);
        EXPECT_EQ(m_main->cboFontName()->currentText(), shownName);
        EXPECT_EQ(m_main->cboFontSize()->currentText(), shownSize);
    }
}

TEST_F(FileCommandsTest, RecentFilesMenu)
{
    QStringList files;
    for (int i = 0; i < 25; ++i)
        files << touch(QStringLiteral("r%1.tlp").arg(i));
    const auto shown = [this] {
        QStringList captions;
        for (int i = 0; i < 20; ++i)
            if (MenuItem& slot = item(QStringLiteral("FILE|RECENT|RECENT_%1").arg(i)); slot.Visible())
                captions << slot.Caption();
        return captions;
    };
    m_app->SetOption(QStringLiteral("maxrecentfiles"), 30);
    m_app->SetRecentFiles(files);
    m_main->UpdateRecentFilesMenu();
    QStringList captions = shown();
    ASSERT_EQ(captions.size(), 20);
    EXPECT_EQ(captions[0], "&1. " + files[0]);
    EXPECT_EQ(captions[8], "&9. " + files[8]);
    EXPECT_EQ(captions[9], "10. " + files[9]);
    EXPECT_EQ(item(QStringLiteral("FILE|RECENT|RECENT_3")).Tag(), files[3]);
    EXPECT_TRUE(item(QStringLiteral("FILE|RECENT")).Visible());
    // Without a window the list is written back unchanged.
    EXPECT_EQ(m_app->GetRecentFiles(), files);

    // A smaller maximum shortens the list at once.
    m_app->SetOption(QStringLiteral("maxrecentfiles"), 8);
    EXPECT_EQ(shown().size(), 8);
    EXPECT_EQ(m_app->GetRecentFiles(), files.mid(0, 8));

    // A deleted file vanishes from menu and registry.
    QFile::remove(files[2]);
    m_main->UpdateRecentFilesMenu();
    EXPECT_FALSE(shown().join('\n').contains(files[2]));
    m_app->SetOption(QStringLiteral("maxrecentfiles"), 30);
    EXPECT_FALSE(m_app->GetRecentFiles().contains(files[2]));

    // The active report's file goes first; with 8 at most 9 are written.
    m_app->SetOption(QStringLiteral("maxrecentfiles"), 8);
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    m_main->UpdateRecentFilesMenu();
    m_app->SetOption(QStringLiteral("maxrecentfiles"), 30);
    const QStringList stored = m_app->GetRecentFiles();
    EXPECT_LE(stored.size(), 9);
    EXPECT_EQ(stored.value(0), editor->Document().Report()->FileName());
    // Another name of the active report's file gives its place up to it.
    const QString active = editor->Document().Report()->FileName();
    const QString link = m_dir.filePath(QStringLiteral("link to sample.tlp"));
    ASSERT_TRUE(QFile::link(active, link));
    m_app->SetRecentFiles({link, files[0]});
    m_main->UpdateRecentFilesMenu();
    EXPECT_EQ(m_app->GetRecentFiles(), (QStringList{active, files[0]}));

    // No entries: separator and submenu hidden.
    m_app->SetRecentFiles({});
    run(QStringLiteral("CLOSEALL"));
    m_main->UpdateRecentFilesMenu();
    EXPECT_FALSE(item(QStringLiteral("FILE|RECENT")).Visible());
    EXPECT_FALSE(item(QStringLiteral("FILE|RECENT_SEP")).Visible());
}

} // namespace

namespace {

TEST_F(FileCommandsTest, SaveAsIntoAnotherFolderKeepsRelativePathsPointingAtTheSameFiles)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QString target = m_dir.filePath(QStringLiteral("sub/moved.tlp"));
    m_files.answers = {target};
    run(QStringLiteral("SAVEAS"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("connection=\"../sample.sqlite\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("sourceobject=\"../sample_customers.tlp\"")));
    // Saved again in the same folder, the paths stay.
    editor->Document().Report()->SetChanged(true);
    run(QStringLiteral("SAVE"));
    saved.close();
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("connection=\"../sample.sqlite\"")));
}

} // namespace

namespace {

// Save keeps the report's version; only a save under a name asked for
// (Save As) stamps the program's.
TEST_F(FileCommandsTest, OnlySaveAsStampsTheVersion)
{
    const qint32 stamp =
        foundation::ProgramMajorVersion() * 100000 + foundation::ProgramMinorVersion() * 1000 + foundation::ProgramRevision();
    const struct {
        const char* command;
        qint32 version;
    } cases[] = {{"SAVE", 123}, {"SAVEAS", stamp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        frmReportEditor* editor = openSample();
        ASSERT_TRUE(editor);
        editor->Document().Report()->SetProperty(QStringLiteral("Version"), 123);
        editor->Document().Report()->SetChanged(true);
        const QString target = editor->Document().Report()->FileName();
        m_files.answers = {target};
        run(QLatin1String(c.command));
        EXPECT_FALSE(editor->Document().Report()->Changed());
        EXPECT_EQ(vb::CLng(editor->Document().Report()->GetProperty(QStringLiteral("Version"))), c.version);
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("version=\"%1\"").arg(c.version)));
        run(QStringLiteral("CLOSEALL"));
    }
}

// Pictures given relative to the report's folder are found from the new
// folder after Save As: the report's own, a linked image's and an embedded
// image's, which keeps the picture it holds.
TEST_F(FileCommandsTest, SaveAsIntoAnotherFolderKeepsRelativePicturesPointingAtTheSameFiles)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(m_dir.filePath(QStringLiteral("logo.png"))));
    ReportDocument& document = editor->Document();
    document.SetProperties(QStringLiteral("Picture"), QStringLiteral("logo.png"));
    const auto image = [](qint32 pictureType) {
        return ReportDocument::NewControl{
            103, {}, {{QStringLiteral("PictureType"), pictureType}, {QStringLiteral("Picture"), QStringLiteral("logo.png")}}};
    };
    const std::vector<engine::ReportControl*> images = document.InsertControls(12, {image(1), image(0)});
    ASSERT_EQ(images.size(), 2u);
    ASSERT_FALSE(images[1]->embeddedImage().isNull()) << "the embedded image took the file's picture";

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    const QString target = m_dir.filePath(QStringLiteral("sub/moved.tlp"));
    m_files.answers = {target};
    run(QStringLiteral("SAVEAS"));
    ASSERT_EQ(editor->Document().Report()->FileName(), target);
    const QString moved = QStringLiteral("../logo.png");
    EXPECT_EQ(editor->Document().Report()->GetProperty(QStringLiteral("Picture")).toString(), moved);
    for (engine::ReportControl* control : images) {
        EXPECT_EQ(control->GetProperty(QStringLiteral("Picture")).toString(), moved);
        EXPECT_FALSE(control->Image().isNull()) << control->name().toStdString();
    }
    EXPECT_EQ(images[1]->embeddedImage().pixel(0, 0), logo.pixel(0, 0));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).count(QStringLiteral("picture=\"../logo.png\"")), 3);
}

// The page setup is one step of the report's history: the grid shows the
// new margin, and one Ctrl+Z brings the page back, not an edit made before.
TEST_F(FileCommandsTest, PageSetupIsOneUndoStep)
{
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    settle();
    engine::Report* report = editor->Document().Report();
    editor->Document().InitNewUndoGroup();
    editor->Document().SetProperties(QStringLiteral("Description"), QStringLiteral("before"));
    const QVariant left = report->GetProperty(QStringLiteral("LeftMargin"));
    const QVariant orientation = report->GetProperty(QStringLiteral("PageOrientation"));
    int edits = 0;
    QObject::connect(&editor->Document(), &ReportDocument::Edited, [&](const ReportChange& change) {
        edits += change.reportProperties.contains(QStringLiteral("LEFTMARGIN")) ? 1 : 0;
    });
    // The user widens the left margin to 2 inches and turns the page.
    engine::ReportUi::setPageSetupDialogProvider([](QPrinter& printer, QWidget*) {
        QPageLayout layout = printer.pageLayout();
        QMarginsF margins = layout.margins(QPageLayout::Point);
        margins.setLeft(144);
        layout.setMargins(margins);
        layout.setOrientation(QPageLayout::Landscape);
        printer.setPageLayout(layout);
        return true;
    });
    run(QStringLiteral("SETUP"));
    engine::ReportUi::setPageSetupDialogProvider({});
    ASSERT_EQ(vb::CLng(report->GetProperty(QStringLiteral("LeftMargin"))), 2880);
    EXPECT_EQ(vb::CLng(report->GetProperty(QStringLiteral("PageOrientation"))), 2);
    EXPECT_EQ(edits, 1) << "the listeners heard of the new margin";

    editor->picReport()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(report->GetProperty(QStringLiteral("LeftMargin")), left);
    EXPECT_EQ(report->GetProperty(QStringLiteral("PageOrientation")), orientation);
    EXPECT_EQ(report->GetProperty(QStringLiteral("Description")).toString(), QStringLiteral("before"));
}

} // namespace

namespace {

// Ctrl+S in the main window over a file that another program changed since
// the editor opened or last saved it asks before overwriting: No keeps the
// outside change (and the report's own changes), Yes saves over it. A file
// untouched, or gone, is saved without a word; after each save the file as
// saved is what counts.
TEST_F(FileCommandsTest, CtrlSaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    const QString path = editor->Document().Report()->FileName();
    const auto outsideEdit = [&](const char* how) {
        QByteArray text = testsupport::readFile(path);
        if (QLatin1String(how) == QLatin1String("grows"))
            text.replace("</report>", "<!-- a control added outside --></report>");
        if (QLatin1String(how) == QLatin1String("replaced")) {
            // Written beside it and renamed over it, as editors do: same size.
            ASSERT_TRUE(testsupport::writeFile(path + ".new", text));
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + ".new", path));
            return;
        }
        if (QLatin1String(how) == QLatin1String("gone")) {
            ASSERT_TRUE(QFile::remove(path));
            return;
        }
        ASSERT_TRUE(testsupport::writeFile(path, text));
        // A later time even on a coarse clock.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    };
    const struct {
        const char* name;
        const char* outside; // "" untouched
        std::optional<int> answer; // none: not asked
        bool saved;
    } cases[] = {
        {"untouched since opening", "", std::nullopt, true},
        {"untouched since the last save", "", std::nullopt, true},
        {"grown outside, No keeps it", "grows", UtilityGlobal::idNo, false},
        {"still changed outside, Yes saves over it", "", UtilityGlobal::idYes, true},
        {"rewritten at the same size", "touched", UtilityGlobal::idNo, false},
        {"replaced by another file", "replaced", UtilityGlobal::idYes, true},
        {"gone", "gone", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.outside)
            outsideEdit(c.outside);
        const QByteArray before = QFile::exists(path) ? testsupport::readFile(path) : QByteArray();
        m_dialogs.calls.clear();
        if (c.answer)
            m_dialogs.answer(*c.answer);
        editor->Document().Report()->SetProperty("Description", QString::fromLatin1(c.name));
        editor->Document().Report()->SetChanged(true);
        QTest::keyClick(m_main.get(), Qt::Key_S, Qt::ControlModifier);
        const auto asked = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_TRUE(asked[0].args[0].toString().contains(path)) << asked[0].args[0].toString().toStdString();
            EXPECT_EQ(asked[0].args[1].toInt(), UtilityGlobal::mbYesNo | UtilityGlobal::mbExclamation | UtilityGlobal::mbDefaultButton2);
        }
        EXPECT_EQ(editor->Document().Report()->Changed(), !c.saved);
        if (c.saved)
            EXPECT_TRUE(testsupport::readFile(path).contains(c.name));
        else
            EXPECT_EQ(testsupport::readFile(path), before) << "the outside change is kept";
    }
    // Save As is the way out: it asks for a name, not about the old file.
    outsideEdit("grows");
    m_dialogs.calls.clear();
    m_files.answers = {m_dir.filePath(QStringLiteral("kept.tlp"))};
    editor->Document().Report()->SetChanged(true);
    QTest::keyClick(m_main.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).empty());
    EXPECT_FALSE(editor->Document().Report()->Changed());
    EXPECT_TRUE(testsupport::readFile(path).contains("a control added outside"));
}

} // namespace

namespace {

// Ctrl+S in the German interface onto a disk that takes no more (here the
// process's file size bound, which stops root too): the failure is told with
// the warning icon and in German to its last word, the reason included.
TEST_F(FileCommandsTest, AFailedSaveIsToldInTheUsersLanguageWithAWarning)
{
    if (TheApplication().Language() != 1)
        m_main->SetLanguage(1);
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    const QString path = editor->Document().Report()->FileName();
    const QByteArray before = testsupport::readFile(path);
    QString noise;
    for (int i = 0; noise.size() < 8000; ++i)
        noise += QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toBase64());
    editor->Document().Report()->SetProperty("Description", noise);
    editor->Document().Report()->SetChanged(true);
    m_dialogs.calls.clear();
    {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = rlim_t(before.size() + 1024);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        QTest::keyClick(m_main.get(), Qt::Key_S, Qt::ControlModifier);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_TRUE(editor->Document().Report()->Changed());
    const auto shown = m_dialogs.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(shown.size(), 1u);
    const QString text = shown[0].args[1].toString();
    EXPECT_TRUE(text.contains(QStringLiteral("gespeichert werden"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Die Datei ist zu groß"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << text.toStdString();
    EXPECT_EQ(shown[0].args[2].toInt(), UtilityGlobal::mbExclamation) << "the warning icon";
}

} // namespace

// What the style cached while painting a report window is keyed by that
// window's palettes, which no later window shares: it was kept until the
// pixmap cache was full, about 40 kB more with each report opened and
// closed. The close (Ctrl+F4 runs the same command) gives it back.
TEST_F(FileCommandsTest, ClosingAReportGivesBackWhatItsPaintingCached)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frmReportEditor* editor = openSample();
        ASSERT_TRUE(editor);
        m_main->show();
        editor->grab(); // paints the window and its scroll bars
        // Stands for a pixmap the window's painting left in the cache.
        ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("painted by the window"), QPixmap(64, 64)));
        QPixmap found;
        ASSERT_TRUE(QPixmapCache::find(QStringLiteral("painted by the window"), &found));
        run(QStringLiteral("CLOSE"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(windows().isEmpty());
        EXPECT_FALSE(QPixmapCache::find(QStringLiteral("painted by the window"), &found));
    }
}

// The style keeps a key for each palette it drew a scroll bar, a combo box
// or a button with, for the rest of the run. A report window, its design
// view and its preview, draws them with the application's palette itself,
// so the windows opened one after another reuse the same keys; under a
// palette of the window's own (the workspace grey set as a colour) every
// window's controls had palettes of their own, and each report opened and
// closed left over a kilobyte behind. The workspace grey still fills the
// design view and the preview's bar.
TEST_F(FileCommandsTest, ReportWindowsDrawTheirControlsWithTheApplicationsPalette)
{
    m_main->show();
    const QRgb workspace = vb::oleToColor(vb::vbApplicationWorkspace).rgb();
    QSet<qint64> drawnWith[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frmReportEditor* editor = openSample();
        ASSERT_TRUE(editor);
        const QImage design = editor->picForm()->grab().toImage();
        const int bar = editor->Resizer()->BarExtent();
        EXPECT_EQ(design.pixel(design.width() - bar - 3, design.height() - bar - 3), workspace);
        m_main->TogglePreview();
        ASSERT_TRUE(editor->PreviewVisible());
        auto* preview = editor->findChild<engine::ReportPreviewWidget*>();
        ASSERT_TRUE(preview);
        const QImage shown = preview->grab().toImage();
        EXPECT_EQ(shown.pixel(shown.width() / 2, 0), workspace) << "the preview's bar";

        int styled = 0;
        for (QWidget* widget : editor->findChildren<QWidget*>()) {
            if (!qobject_cast<QScrollBar*>(widget) && !qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractButton*>(widget))
                continue;
            ++styled;
            EXPECT_EQ(widget->palette().cacheKey(), QApplication::palette(widget).cacheKey())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
            drawnWith[round].insert(widget->palette().cacheKey());
        }
        EXPECT_GE(styled, 6) << "the design view's scroll bars, the preview's buttons, combo box and scroll bars";
        m_main->TogglePreview();
        run(QStringLiteral("CLOSE"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(windows().isEmpty());
    }
    EXPECT_EQ(drawnWith[0], drawnWith[1]);
}
