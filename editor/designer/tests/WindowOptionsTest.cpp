// Applying the editor options to a report window on the sample report:
// rulers off and on, selection colours, grid colour.

#include "DesignerTestSupport.h"

#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"

#include <gtest/gtest.h>

namespace {

// The sample report's window as the application's one report window; the
// options touched are put back at the end.
class WindowOptionsTest : public ::testing::Test {
protected:
    // Opens the sample report and copies the program's options before any test changes them.
    void SetUp() override
    {
        editor = fixture.openSample();
        ASSERT_NE(editor, nullptr);
        Application& app = TheApplication();
        saved = app.Options();
        Application::Hooks hooks = app.GetHooks();
        previousHooks = hooks;
        // The application's list of report windows now holds only this editor, so an option set on
        // the application reaches this window.
        hooks.reportWindows = [this] { return QList<ReportWindowApi*>{editor}; };
        app.SetHooks(hooks);
    }
    // Puts back the four options the tests change, using the values copied in SetUp, then the
    // hooks that were in place before.
    void TearDown() override
    {
        Application& app = TheApplication();
        for (const char* key : {"rulersize", "sectionselectioncolor", "controlselectioncolor", "gridcolor"})
            app.SetOption(QString::fromLatin1(key), GetEditorOption(saved, *FindEditorOption(QString::fromLatin1(key))));
        app.SetHooks(previousHooks);
    }

    EditorFixture fixture;
    frmReportEditor* editor = nullptr;
    EditorOptions saved;
    Application::Hooks previousHooks;
};

// The window draws with the options its host hands it, not with the
// program's.
TEST_F(WindowOptionsTest, TheHostsOptionsRuleTheWindow)
{
    // The program's ruler must be shown, so a hidden ruler below can only come from the host's own
    // copy.
    ASSERT_GT(TheApplication().Options().RulerSize, 0);
    EditorOptions own = TheApplication().Options();
    own.RulerSize = 0;
    // The host points at a local copy; it is cleared before the copy goes out of scope, and with
    // no copy the window draws with the program's options again.
    fixture.host.options = &own;
    editor->ApplyOptionsToWindow();
    EXPECT_TRUE(editor->rlrReport()->isHidden());
    EXPECT_EQ(editor->picForm()->Left(), 0);
    fixture.host.options = nullptr;
    editor->ApplyOptionsToWindow();
    EXPECT_FALSE(editor->rlrReport()->isHidden());
}

TEST_F(WindowOptionsTest, RulerSizeZeroHidesEveryRulerAndPositiveShowsThemAgain)
{
    Application& app = TheApplication();
    // Setting the option is enough: the hook hands the change to this window.
    app.SetOption(QStringLiteral("RulerSize"), 0);
    EXPECT_TRUE(editor->rlrReport()->isHidden());
    for (int i = 0; i < frmReportEditor::BandCount; ++i) {
        if (editor->rlrSection(i)) {
            EXPECT_TRUE(editor->rlrSection(i)->isHidden()) << i;
        }
    }
    EXPECT_EQ(editor->picForm()->Left(), 0);
    EXPECT_EQ(editor->picForm()->Top(), 0);
    EXPECT_EQ(editor->picPageForm()->Left(), 0);

    // With a ruler of 300, the form moves 300 right and down to make room for it.
    app.SetOption(QStringLiteral("RulerSize"), 300);
    EXPECT_FALSE(editor->rlrReport()->isHidden());
    EXPECT_EQ(editor->picForm()->Left(), 300);
    EXPECT_EQ(editor->picForm()->Top(), 300);
    EXPECT_EQ(editor->picPageForm()->Top(), 300);
    int shownBands = 0;
    // Only bands from 1 up to the layout band that exist and are shown are expected to show their
    // ruler.
    for (int i = 1; i < frmReportEditor::LayoutBand; ++i) {
        SectionControl* band = editor->TablSectionCtrl(i);
        if (!band || band->isHidden())
            continue;
        ++shownBands;
        EXPECT_FALSE(editor->rlrSection(i)->isHidden()) << i;
    }
    // Guards against passing with no band checked.
    EXPECT_GT(shownBands, 0);
}

TEST_F(WindowOptionsTest, SelectionAndGridColoursReachBandsAndControls)
{
    Application& app = TheApplication();
    app.SetOption(QStringLiteral("SectionSelectionColor"), 0x123456);
    app.SetOption(QStringLiteral("ControlSelectionColor"), 0x00FF00);
    app.SetOption(QStringLiteral("GridColor"), 0x0000FF);
    int controls = 0;
    for (int i = 1; i <= editor->TablCtlUBound(); ++i) {
        TablControl* control = editor->TablCtl(i);
        if (!control)
            continue;
        ++controls;
        EXPECT_EQ(control->MarkPointBack(), 0x00FF00) << i;
        EXPECT_EQ(control->MarkPointBorder(), 0) << i;
    }
    // Guards against passing with no control checked.
    EXPECT_GT(controls, 0);
    for (int i = 0; i < frmReportEditor::BandCount; ++i) {
        SectionControl* band = editor->TablSectionCtrl(i);
        // Unlike the ruler loop, every band index must have its section control here.
        ASSERT_NE(band, nullptr) << i;
        EXPECT_EQ(band->SelectedBarColor(), 0x123456) << i;
        EXPECT_EQ(band->GridColor(), 0x0000FF) << i;
    }
}

} // namespace
