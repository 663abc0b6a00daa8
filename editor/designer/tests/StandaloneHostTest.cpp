// A report window made without a main window: its host keeps the window's
// activation and the menu checks it sets, and asks nobody for a file name.

#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/session/EditorSession.h"

#include <gtest/gtest.h>

namespace {

TEST(StandaloneHost, KeepsActivationAndMenuChecks)
{
    EditorFixture f;
    SetDefaultReportEditorHost(nullptr);
    ReportEditorHost& host = DefaultReportEditorHost();
    f.editor = new frmReportEditor();
    frmReportEditor& e = *f.editor;
    ASSERT_EQ(&e.Host(), &host);
    e.resize(800, 600);
    e.NewReport();

    e.Activate();
    EXPECT_EQ(host.ActiveEditor(), &e);
    e.Deactivate();
    EXPECT_EQ(host.ActiveEditor(), nullptr);

    for (const char* path : {"EDIT|EDITPREVIEW", "FILE|PREVIEW", "VIEW|LAYOUT"})
        for (const bool checked : {true, false}) {
            host.SetMenuChecked(QLatin1String(path), checked);
            EXPECT_EQ(host.MenuChecked(QLatin1String(path)), checked) << path;
        }

    // The preview follows the editing switch the window set.
    host.SetMenuChecked(QStringLiteral("EDIT|EDITPREVIEW"), true);
    e.SetPreviewVisible(true);
    EXPECT_TRUE(e.Document().Report()->GetProperty(QStringLiteral("EditInPreview")).toBool());
    e.SetPreviewVisible(false);

    QString fileName;
    bool zipped = false;
    EXPECT_EQ(host.AskSaveFileName(&e, fileName, zipped), QString());
    EXPECT_FALSE(e.SaveReport(QString()));
}

// The active window is the program session's, the one the property model
// reads: a window stepping back leaves another active one in place, and a
// destroyed window leaves the session.
TEST(StandaloneHost, KeepsTheActiveWindowInTheSession)
{
    EditorFixture f;
    SetDefaultReportEditorHost(nullptr);
    ReportEditorHost& host = DefaultReportEditorHost();
    EditorSession& session = TheEditorSession();
    auto* first = new frmReportEditor();
    auto* second = new frmReportEditor();

    first->Activate();
    EXPECT_EQ(session.ActiveWindow(), static_cast<ReportWindowInterface*>(first));
    second->Activate();
    first->Deactivate();
    EXPECT_EQ(host.ActiveEditor(), second);
    EXPECT_EQ(session.ActiveWindow(), static_cast<ReportWindowInterface*>(second));

    delete second;
    EXPECT_EQ(session.ActiveWindow(), nullptr);
    EXPECT_EQ(host.ActiveEditor(), nullptr);
    delete first;
}

} // namespace
