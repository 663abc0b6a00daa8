// The main window as home of the report windows: opening the sample report
// into the designer area, one window per file, closing, the main window's
// share of the options, the preview-mode refresh, and what the running
// main window gives the application: its hooks, the refresh of shown
// previews and the font-name box.

#include "MainWindowFixture.h"

#include "common/controls/zcCombo.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityWindows.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/document/frmReportEditor.h"
#include "editor/document/tests/DocumentTestSupport.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/PreviewModeUi.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/EditorSession.h"
#include "editor/properties/ReportWindowInterface.h"
#include "editor/shell/Application.h"
#include "editor/shell/PrinterFonts.h"
#include "editor/shell/Start.h"
#include "editor/sidepanel/SidePanel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    EXPECT_EQ(ActiveEditor(), editor);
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
    EXPECT_EQ(ActiveEditor(), nullptr);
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
        EXPECT_EQ(ActiveEditor(), editor);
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
    void UpdateCommandState() override { calls << QStringLiteral("UpdateCommandState"); }
    void SetToolbarButtonValue(const QString& key, int value) override { calls << QStringLiteral("%1 %2").arg(key).arg(value); }
    bool MenuChecked(const QString& path) override { return path == QLatin1String("FILE|PREVIEW"); }
    void SetMenuChecked(const QString& path, bool on) override { calls << QStringLiteral("%1 %2").arg(path).arg(on); }
    void RefreshProperties(bool, int) override { calls << QStringLiteral("RefreshProperties"); }
};

TEST(MainFrameReports, PreviewModeRefreshWithoutReportWindow)
{
    ButtonHost host;
    SetActiveEditor(nullptr);

    BatchOpening = true;
    Globals::UpdatePreviewModeUi(host);
    BatchOpening = false;
    EXPECT_TRUE(host.calls.isEmpty());

    Globals::UpdatePreviewModeUi(host);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("UpdateCommandState"), QStringLiteral("RefreshProperties"),
                                       QStringLiteral("PREVIEW 2"), QStringLiteral("LAYOUT 2"),
                                       QStringLiteral("FILE|PREVIEW 0")}));
}

class RunningMainWindow : public MainWindowFixture {
protected:
    void TearDown() override
    {
        BatchOpening = false;
        MainWindowFixture::TearDown();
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
        // The only member not listed: updateRecentFilesMenu, which comes
        // with the recent-files menu.
    };
    for (const auto& member : members)
        EXPECT_TRUE(member.installed) << member.name;
}

TEST_F(RunningMainWindow, EngineSettingRefreshesEveryShownPreview)
{
    frmReportEditor* shown = openSample();
    ASSERT_TRUE(shown);
    QString other = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    ASSERT_TRUE(m_app->OpenReport(other, false, false));
    frmReportEditor* hidden = m_main->ReportHost()->ReportWindows().value(1);
    ASSERT_TRUE(hidden);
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
    BatchOpening = true;
    QString first = m_dir.filePath(QStringLiteral("sample_customers.tlp"));
    ASSERT_TRUE(m_app->OpenReport(first, false, false));
    EXPECT_TRUE(fontNames().isEmpty()) << "the fonts wait for the last file";
    EXPECT_TRUE(UtilityGlobal::IsBusyPointer());
    BatchOpening = false;
    QString last = broken;
    EXPECT_FALSE(m_app->OpenReport(last, false, false));
    EXPECT_EQ(fontNames(), ThePrinterFontCache().Fonts());
    EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    EXPECT_EQ(m_main->StatusText(), QString());
}

} // namespace
