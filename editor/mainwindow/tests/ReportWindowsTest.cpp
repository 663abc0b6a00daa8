// The main window as home of the report windows: opening the sample report
// into the designer area, one window per file, closing, the main window's
// share of the options, and the preview-mode refresh.

#include "common/testsupport/TestSupport.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/document/frmReportEditor.h"
#include "editor/document/tests/DocumentTestSupport.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/PreviewModeUi.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/ReportWindowInterface.h"
#include "editor/shell/Application.h"
#include "editor/shell/Start.h"
#include "editor/sidepanel/SidePanel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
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
    SetDefaultReportEditorHost(&host);
    SetActiveEditor(nullptr);

    BatchOpening = true;
    Globals::UpdatePreviewModeUi();
    BatchOpening = false;
    EXPECT_TRUE(host.calls.isEmpty());

    Globals::UpdatePreviewModeUi();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("UpdateCommandState"), QStringLiteral("RefreshProperties"),
                                       QStringLiteral("PREVIEW 2"), QStringLiteral("LAYOUT 2"),
                                       QStringLiteral("FILE|PREVIEW 0")}));
    SetDefaultReportEditorHost(nullptr);
}

} // namespace
