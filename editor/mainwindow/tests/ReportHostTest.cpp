// What the report windows ask of the running main window: the UNDO and REDO
// state, the PREVIEW button and menu check, picks in the editable preview,
// the save dialog, the report tabs, the selection's status text and the
// property grid's pending edit.

#include "MainWindowFixture.h"
#include "editor/session/EditorSession.h"

#include "common/controls/CommonDialog.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ui/ReportPreviewWidget.h"
#include "common/engine/ReportRenderer.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Start.h"
#include "editor/foundation/UiTexts.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <functional>

namespace {

class ReportHostTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Runs after the base SetUp, so the session's batch-opening switch is off for every test
        // in this suite, whatever the fixture left it at.
        TheEditorSession().SetBatchOpening(false);
    }

    // Looks up a button of the first main toolbar (index 0) by its key; the reference is fetched
    // again on each call, so every check reads the button's current state.
    ToolbarButton& button(const char* key) const { return m_main->tlbMain(0)->Buttons().Item(QLatin1String(key)); }
    // Menu items are addressed by a '|'-separated path from the top menu, as in "EDIT|UNDO" or
    // "FILE|PREVIEW".
    MenuItem& item(const char* path) const { return m_main->mnuMain()->Item(QLatin1String(path)); }
    // The Edit menu as it opens.
    void openEditMenu() { m_main->MenuItemClick(&item("EDIT")); }
};

// The buttons and the Edit menu items, as the undo store of the window shown
// answers: UNDO button, REDO button, EDIT|UNDO, EDIT|REDO.
TEST_F(ReportHostTest, UndoAndRedoFollowTheUndoStoreOfTheWindowShown)
{
    // openSample yields the sample report's editor or null; the ASSERT stops the test before any
    // step touches a null editor.
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    using State = std::array<bool, 4>;
    // The array order is UNDO button, REDO button, EDIT|UNDO, EDIT|REDO. The Edit menu is opened
    // before reading, so the items carry the state computed for the window in front at that
    // moment.
    const auto state = [&] {
        openEditMenu();
        return State{button("UNDO").Enabled(), button("REDO").Enabled(), item("EDIT|UNDO").Enabled(),
                     item("EDIT|REDO").Enabled()};
    };
    // The steps run in table order, and each step relies on the one before it: "undone" needs the
    // change made in "changed". As the expected states show, RunUndoAction(1) undoes and
    // RunUndoAction(2) redoes. Showing a new report turns all four flags off, and showing the
    // sample again brings back its own undo state.
    const struct {
        const char* step;
        std::function<void()> act;
        State expected;
    } steps[] = {
        {"opened", [] {}, {false, false, false, false}},
        {"changed",
         [&] {
             // The undo group is opened first so that the description change is recorded as one
             // undoable action; after it, UNDO is on and REDO is off.
             sample->Document().InitNewUndoGroup();
             sample->Document().SetProperties(QStringLiteral("Description"), QStringLiteral("Umsatz je Kunde"));
         },
         {true, false, true, false}},
        {"undone", [&] { sample->Document().RunUndoAction(1); }, {false, true, false, true}},
        {"redone", [&] { sample->Document().RunUndoAction(2); }, {true, false, true, false}},
        {"a new report shown", [&] { m_app->NewReportWindow(); }, {false, false, false, false}},
        {"the sample shown again", [&] { sample->ShowReportWindow(); }, {true, false, true, false}},
        {"every report closed",
         [&] {
             for (frmReportEditor* editor : m_main->ReportHost()->ReportWindows()) {
                 // The changed flag is cleared before unloading, so each editor, including the
                 // edited sample, goes away as an unchanged report. With no window left, all four
                 // flags are expected off.
                 editor->Document().Report()->SetChanged(false);
                 editor->Unload();
             }
         },
         {false, false, false, false}},
    };
    // A failure message carries the step's label, so it names which step of the sequence went
    // wrong.
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(state(), step.expected) << step.step;
    }
}

// openSample(true) opens the sample with its preview shown, as the first step expects. While the
// preview shows, the PREVIEW button's value is 1; after it is closed, the value is 2.
TEST_F(ReportHostTest, PreviewButtonAndMenuFollowThePreview)
{
    frmReportEditor* editor = openSample(true);
    ASSERT_TRUE(editor);
    const struct {
        const char* step;
        std::function<void()> act;
        int buttonValue;
        bool menuChecked;
    } steps[] = {
        {"opened with the preview", [&] { settle(); }, 1, true},
        {"closed from inside",
         [&] {
             // The close button is looked up by its object name inside the editor, so the test
             // clicks the same control a user would use inside the preview.
             auto* close = editor->findChild<QToolButton*>(QStringLiteral("PreviewClose"));
             ASSERT_TRUE(close);
             close->click();
         },
         2, false},
    };
    for (const auto& step : steps) {
        step.act();
        // The FILE|PREVIEW check must match the editor's own PreviewVisible in both steps; the
        // table uses one flag for both.
        EXPECT_EQ(editor->PreviewVisible(), step.menuChecked) << step.step;
        EXPECT_EQ(button("PREVIEW").Value(), step.buttonValue) << step.step;
        EXPECT_EQ(item("FILE|PREVIEW").Checked(), step.menuChecked) << step.step;
        // The LAYOUT button keeps the value 2 whether or not the preview is shown.
        EXPECT_EQ(button("LAYOUT").Value(), 2) << step.step;
    }
}

TEST_F(ReportHostTest, ClicksInThePreviewReachTheDesignViewWhenEditInPreviewIsOn)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    settle();
    engine::Report* report = editor->Document().Report();

    // Shows the preview and clicks (or double-clicks) the first control of
    // the report on its page; the control's design index, 0 when none.
    const auto clickFirstControl = [&](bool twice) {
        // The preview is shown again on every call, because each loop pass hides it at its end.
        editor->SetPreviewVisible(true);
        auto* preview = editor->findChild<engine::ReportPreviewWidget*>(QStringLiteral("EnginePreview"));
        // -1 signals that no preview widget was found; the caller's ASSERT_GT then fails, as it
        // does for 0.
        if (!preview)
            return -1;
        // Pending events are processed so that the preview has laid out its page before its scale
        // and current page are read.
        QCoreApplication::processEvents();
        for (const engine::DrawItem& drawn : report->renderer().page(preview->currentPage()).items) {
            // Draw items without a control, or drawn for another report, are skipped; only a
            // control of this report can be mapped back to the design view.
            if (!drawn.control || drawn.report != report)
                continue;
            // DesignLink maps the rendered control to its index in the design view; this index is
            // what the selection is later compared against.
            const int index = editor->Document().DesignLink(*drawn.control);
            const double s = preview->scale();
            // The item's centre in page units is scaled to pixels and shifted by 12 pixels on both
            // axes. For example, a centre at (100, 50) with scale 1.5 gives the pixel (162, 87).
            const QPoint pixel(12 + int(drawn.rect.center().x() * s), 12 + int(drawn.rect.center().y() * s));
            // The click goes to the scroll area's inner widget, the page itself, not to the
            // preview widget around it.
            QWidget* page = preview->findChild<QScrollArea*>()->widget();
            if (twice)
                QTest::mouseDClick(page, Qt::LeftButton, {}, pixel);
            else
                QTest::mouseClick(page, Qt::LeftButton, {}, pixel);
            return index;
        }
        // 0 means the current page holds no control of this report.
        return 0;
    };

    // The switch is tried off, then on. The selection is cleared each time, so any selection seen
    // afterwards can only come from the click in the preview.
    for (const bool editInPreview : {false, true}) {
        editor->Tools().Selection().SelectControls(false, -1);
        // Setting the menu check also sets the report's EditInPreview property, which is checked
        // next.
        item("EDIT|EDITPREVIEW").SetChecked(editInPreview);
        const int picked = clickFirstControl(false);
        ASSERT_GT(picked, 0);
        EXPECT_EQ(report->GetProperty(QStringLiteral("EditInPreview")).toBool(), editInPreview);
        // With the switch off, a single click selects nothing; with it on, it selects exactly the
        // clicked control.
        EXPECT_EQ(editor->SelCount(), editInPreview ? 1 : 0) << editInPreview;
        if (editInPreview) {
            EXPECT_EQ(editor->FirstSelectedControl(), picked);
        }
        // The preview is hidden at the end of each pass so the next pass starts from the design
        // view.
        editor->SetPreviewVisible(false);
    }

    // A double click leaves the preview for the design view of the control.
    editor->Tools().Selection().SelectControls(false, -1);
    // The double click is made with EditInPreview left on from the last loop pass.
    const int shown = clickFirstControl(true);
    EXPECT_FALSE(editor->PreviewVisible());
    EXPECT_EQ(editor->FirstSelectedControl(), shown);
    // After the double click the button and the menu read as they do after the preview's own close
    // button: value 2 and unchecked.
    EXPECT_EQ(button("PREVIEW").Value(), 2);
    EXPECT_FALSE(item("FILE|PREVIEW").Checked());
}

TEST_F(ReportHostTest, TheEditInPreviewSwitchIsStoredAsTheMenuShowsIt)
{
    for (const bool on : {true, false}) {
        item("EDIT|EDITPREVIEW").SetChecked(on);
        // QueryUnload must succeed; the switch is written under the user's product key, and the
        // registry then holds "YES" or "NO" as the menu showed it.
        ASSERT_TRUE(m_main->QueryUnload());
        EXPECT_EQ(UtilityGlobal::ReadRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true),
                                                   QStringLiteral("EditInPreview"), QVariant(), false)
                      .toString(),
                  QLatin1String(on ? "YES" : "NO"));
    }
}

TEST_F(ReportHostTest, TheSaveDialogProposesTheReportsNameAndType)
{
    frmReportEditor* sample = openSample();
    ASSERT_TRUE(sample);
    m_app->NewReportWindow();
    frmReportEditor* unnamed = m_main->ReportHost()->ActiveEditor();
    m_app->NewReportWindow();
    frmReportEditor* named = m_main->ReportHost()->ActiveEditor();
    // Three distinct editors are needed: the sample with a file, a new report without a name, and
    // a new report named "Quartal".
    ASSERT_TRUE(unnamed && named && unnamed != sample && named != unnamed);
    named->Document().SetProperties(QStringLiteral("Name"), QStringLiteral("Quartal"));
    // The folder ends in '/', so that the answers below are plain concatenations such as folder +
    // "b.tlp".
    const QString folder = m_dir.path() + QLatin1Char('/');

    // The recorder logs each file-dialog request and answers it from `answers`; an empty optional
    // plays the part of Cancel.
    CommonDialogRecorder dialogs;
    // Each row gives the dialog's answer and the request the host is expected to make. For
    // example, "new compressed report" answers neu.tlp with filter 1 and expects neu.tlz back,
    // because the suffix is swapped. Under another name, b.xml is kept as given. New reports get
    // no start folder, and the sample gets its own folder.
    const struct {
        const char* name;
        frmReportEditor* editor;
        bool zipped;
        QVariant answer; // invalid: Cancel
        const char* filter;
        QString folder;
        // The proposed file name is the report's Name, empty for the unnamed report, and "sample"
        // for the report loaded from a file.
        QString proposed;
        const char* suffix;
        // The filter index is 3 in every case except the new compressed report and the unnamed
        // report, which get 1.
        int filterIndex;
        QString result;
    } cases[] = {
        {"new report", named, false, folder + "neu", "idSaveFilter", "", "Quartal", "tlp", 3, folder + "neu"},
        {"new compressed report", named, true, folder + "neu.tlp", "idSaveFilterFree", "", "Quartal", "tlz", 1, folder + "neu.tlz"},
        {"new report without a name", unnamed, false, folder + "neu.tlp", "idSaveFilter", "", "", "tlp", 1, folder + "neu.tlp"},
        {"report file", sample, false, folder + "b.tlp", "idSaveFilter", folder, "sample", "tlp", 3, folder + "b.tlp"},
        {"compressed under a definition's name", sample, true, folder + "b.tlp", "idSaveFilterFree", folder, "sample", "tlp", 3,
         folder + "b.tlz"},
        {"compressed under another name", sample, true, folder + "b.xml", "idSaveFilterFree", folder, "sample", "tlp", 3,
         folder + "b.xml"},
        {"cancelled", sample, false, QVariant(), "idSaveFilter", folder, "sample", "tlp", 3, ""},
    };
    for (const auto& c : cases) {
        dialogs.calls.clear();
        // One answer is queued per case, which matches the single dialog call asserted below.
        dialogs.answers = {c.answer.isValid() ? std::optional<QString>(c.answer.toString()) : std::nullopt};
        QString fileName;
        bool zipped = c.zipped;
        EXPECT_EQ(m_main->ReportHost()->AskSaveFileName(c.editor, fileName, zipped), c.result) << c.name;
        // The name passed back is the report's file name for the sample and the proposed name for
        // the new reports.
        EXPECT_EQ(fileName, c.editor == sample ? c.editor->Document().Report()->FileName() : c.proposed) << c.name;
        // The zipped flag comes back as it went in, in every case.
        EXPECT_EQ(zipped, c.zipped) << c.name;
        ASSERT_EQ(dialogs.calls.size(), 1u) << c.name;
        const CommonDialogRecorder::Call& request = dialogs.calls.front();
        EXPECT_EQ(request.filter, foundation::ResText(QLatin1String(c.filter))) << c.name;
        EXPECT_EQ(request.title, foundation::ResText(QStringLiteral("idTitleSaveReportAs"))) << c.name;
        EXPECT_TRUE(request.save) << c.name;
        EXPECT_EQ(request.initDir, c.folder) << c.name;
        EXPECT_EQ(request.fileName, c.proposed) << c.name;
        EXPECT_EQ(request.defaultExt, QLatin1Char('.') + QLatin1String(c.suffix)) << c.name;
        EXPECT_EQ(request.filterIndex, c.filterIndex) << c.name;
    }
    // Both filters offer the report definition third and the compressed
    // report.
    for (const char* id : {"idSaveFilter", "idSaveFilterFree"}) {
        // The filter text is a sequence of description|pattern pairs, so parts[5] is the pattern
        // of the third pair.
        const QStringList parts = foundation::ResText(QLatin1String(id)).split(QLatin1Char('|'));
        ASSERT_GE(parts.size(), 6) << id;
        EXPECT_EQ(parts[5], QStringLiteral("*.tlp")) << id;
        EXPECT_TRUE(parts.contains(QStringLiteral("*.tlz"))) << id;
    }
}

TEST_F(ReportHostTest, ANewReportIsSavedWhenTheUserSavesAtQuit)
{
    m_app->NewReportWindow();
    frmReportEditor* editor = m_main->ReportHost()->ActiveEditor();
    ASSERT_TRUE(editor);
    editor->Document().SetProperties(QStringLiteral("Description"), QStringLiteral("Quartalsbericht"));
    // The report must be marked as changed, or QueryUnload would have nothing to ask about.
    ASSERT_TRUE(editor->Document().Report()->Changed());

    UtilityGlobal::RecordingDialogProvider dialogs;
    // For this scope, message boxes go to the recording provider, which answers them with the
    // value queued by answer().
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    CommonDialogRecorder files;
    const QString path = m_dir.filePath(QStringLiteral("quartal.tlp"));
    dialogs.answer(6); // Yes, save
    files.answers = {path};
    // Quitting asks about the changed report. The "save" answer then opens a single file dialog,
    // which is answered with the path.
    EXPECT_TRUE(m_main->QueryUnload());
    EXPECT_EQ(files.calls.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(path));
    // After saving, the window is closed and the new file heads the recent-files list.
    EXPECT_TRUE(m_main->ReportHost()->ReportWindows().isEmpty());
    EXPECT_EQ(m_app->GetRecentFiles().value(0), path);
}

TEST_F(ReportHostTest, ReportTabsFollowTheReports)
{
    QTabBar* tabs = m_main->tbsReports();
    frmReportEditor* sample = nullptr;
    frmReportEditor* fresh = nullptr;
    // Each tab's data is "R" followed by the report's ID, so tab data can be matched to an editor
    // after other tabs close.
    const auto key = [](frmReportEditor* editor) {
        return QStringLiteral("R%1").arg(editor->Document().Report()->ReportID());
    };
    // The steps run in order and share the sample and fresh pointers that earlier steps set.
    const struct {
        const char* step;
        std::function<void()> act;
        int count;
        std::function<void()> check;
    } steps[] = {
        {"sample opened", [&] { sample = openSample(); }, 1,
         [&] {
             EXPECT_EQ(tabs->tabData(0).toString(), key(sample));
             // The tab shows the report's Name, not its file name; the full path appears as the
             // tooltip.
             EXPECT_EQ(tabs->tabText(0), QStringLiteral("Bestellungen"));
             EXPECT_EQ(tabs->tabToolTip(0), sample->Document().Report()->FileName());
         }},
        {"new report", [&] {
             m_app->NewReportWindow();
             fresh = m_main->ReportHost()->ActiveEditor();
         }, 2,
         [&] {
             EXPECT_EQ(tabs->currentIndex(), 1);
             EXPECT_EQ(tabs->tabData(1).toString(), key(fresh));
             // Until it has a name, the tab calls it a new report; its page
             // header, detail and page footer have room for controls.
             EXPECT_EQ(tabs->tabText(1), foundation::ResText(QStringLiteral("idNewReport")));
             EXPECT_FALSE(tabs->tabText(1).isEmpty());
             // The minimum height is checked both in the section's Height property and in the
             // on-screen area of each band's section control.
             for (const int band : {1, 12, 23}) {
                 EXPECT_GE(fresh->Document().SectionProps(band, QStringLiteral("Height")).toInt(), 567) << band;
                 EXPECT_GE(fresh->TablSectionCtrl(band)->SectionArea()->height(), 30) << band;
             }
             // A new report starts unchanged, so creating its bands does not count as an edit.
             EXPECT_FALSE(fresh->Document().Report()->Changed());
         }},
        {"new report named", [&] { fresh->Document().SetProperties(QStringLiteral("Name"), QStringLiteral("Quartal")); }, 2,
         [&] { EXPECT_EQ(tabs->tabText(1), QStringLiteral("Quartal")); }},
        {"the sample's tab chosen", [&] { tabs->setCurrentIndex(0); }, 2,
         [&] { EXPECT_EQ(m_main->ReportHost()->ActiveEditor(), sample); }},
        {"sample renamed and saved",
         [&] {
             sample->Document().SetProperties(QStringLiteral("Name"), QStringLiteral("Umsatz"));
             // After the rename and the save, the tab's text follows the new Name and its tooltip
             // follows the new path.
             sample->SaveReport(m_dir.filePath(QStringLiteral("umsatz.tlp")));
         },
         2,
         [&] {
             EXPECT_EQ(tabs->tabText(0), QStringLiteral("Umsatz"));
             EXPECT_EQ(tabs->tabToolTip(0), m_dir.filePath(QStringLiteral("umsatz.tlp")));
         }},
        {"sample closed", [&] { EXPECT_TRUE(sample->QueryUnload()); }, 1,
         [&] { EXPECT_EQ(tabs->tabData(0).toString(), key(fresh)); }},
        {"new report closed",
         [&] {
             // The changed flag is cleared so the renamed new report closes as unchanged.
             fresh->Document().Report()->SetChanged(false);
             EXPECT_TRUE(fresh->QueryUnload());
         },
         0, [] {}},
    };
    for (const auto& step : steps) {
        step.act();
        // The count is asserted first, because the step's check reads tabs by index.
        ASSERT_EQ(tabs->count(), step.count) << step.step;
        // The tab strip's area is visible exactly while at least one tab exists.
        EXPECT_EQ(m_main->picTabStrip()->isVisible(), step.count > 0) << step.step;
        step.check();
    }
}

TEST_F(ReportHostTest, OneSelectedControlNamesItselfInTheStatusBar)
{
    frmReportEditor* editor = openSample();
    ASSERT_TRUE(editor);
    // A positive result is the design index of the first control of the requested type; 0 or below
    // means none was found.
    const int label = firstControlOfType(*editor, 100);
    ASSERT_GT(label, 0);
    editor->Tools().Selection().SelectControls(false, label);
    // Refreshing the properties is what updates the status text; the text then equals the selected
    // control's own text.
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(m_main->StatusText(), editor->TablCtl(label)->Text());

    // With nothing selected the name goes: no control is selected.
    editor->Tools().Selection().SelectControls(false, -1);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(m_main->StatusText(), QString());
}

TEST_F(ReportHostTest, CommittingAPendingGridEditEndsIt)
{
    for (const bool pending : {false, true}) {
        m_main->PropertyGrid()->SetPropertyEditDirty(pending);
        // The grid's dirty flag ends up cleared whether or not an edit was pending.
        m_main->ReportHost()->Views().Grid.CommitPropertyEdit();
        EXPECT_FALSE(m_main->PropertyGrid()->PropertyEditDirty()) << pending;
    }
}

} // namespace
