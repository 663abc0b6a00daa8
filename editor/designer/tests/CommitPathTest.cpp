// Edits as the property grid commits them: through the property model's
// write, one undo step each, shown on the design surface.

#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/properties/MainWindowInterface.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/tests/PropertyTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A main window whose side panel shows the properties page.
struct PropertiesPageOpen : proptest::FakeMainWindow {
    // The panel pages live in the shared editor session, so the constructor opens the properties
    // page and the destructor sets them back to 0.
    PropertiesPageOpen() { TheEditorSession().SetPanelPages(PanelPropertiesPage); }
    ~PropertiesPageOpen() override { TheEditorSession().SetPanelPages(0); }
};

// Members are built in declaration order and destroyed in reverse, so the fake main window exists
// before the editor fixture and outlives it.
struct CommitPath {
    PropertiesPageOpen main;
    EditorFixture f;
    frmReportEditor* e = nullptr;
    engine::Report* r = nullptr;
    CommitPath()
    {
        e = f.openSample();
        // openSample can fail. Then e and r stay null, and the test stops at ASSERT_TRUE(p.e)
        // before any helper uses them.
        if (!e)
            return;
        r = e->Document().Report();
        ::SetActiveEditor(e);
        SetMainFrame(&main);
    }
    ~CommitPath()
    {
        // The destructor body runs before the members are destroyed, so the main frame, the active
        // editor and the grid are cleared while the editor still exists.
        SetMainFrame(nullptr);
        ::SetActiveEditor(nullptr);
        TheProperties().Clear();
    }
    void selectControl(const QString& name)
    {
        interaction::SelectionTool& selection = e->Tools().Selection();
        // Both band and control selection are cleared first, so only the named control ends up
        // selected.
        selection.SelectSectionBand(false, -1);
        selection.SelectControls(false, -1);
        selection.SelectControls(false, e->Document().DesignLink(*r->Controls()->Item(name)));
        // The refresh makes the grid read the new selection, which CurrentType then reports.
        TheProperties().RefreshProperties(false, -1);
    }
    void selectBand(int band)
    {
        e->Tools().Selection().SelectControls(false, -1);
        e->Tools().Selection().SelectSectionBand(false, band);
        TheProperties().RefreshProperties(false, -1);
    }
    void selectReport()
    {
        e->Tools().Selection().SelectControls(false, -1);
        e->Tools().Selection().SelectSectionBand(false, -1);
        TheProperties().RefreshProperties(false, -1);
    }
    // One step undone and redone; `shown` reads what the surface shows.
    template <typename Shown>
    void undoRedo(Shown shown, const QVariant& before, const QVariant& after, const char* what)
    {
        // Only one undo and one redo are run, so all three checks pass only if the write was
        // recorded as a single step.
        EXPECT_TRUE(vb::equals(shown(), after)) << what << " after the write: " << vb::DisplayText(shown()).toStdString();
        e->Document().RunUndoAction(UndoActionUndo);
        EXPECT_TRUE(vb::equals(shown(), before)) << what << " after undo: " << vb::DisplayText(shown()).toStdString();
        e->Document().RunUndoAction(UndoActionRedo);
        EXPECT_TRUE(vb::equals(shown(), after)) << what << " after redo: " << vb::DisplayText(shown()).toStdString();
    }
};

} // namespace

TEST(CommitPath, GridWritesShowOnTheSurfaceAndUndoInOneStep)
{
    CommitPath p;
    ASSERT_TRUE(p.e);

    p.selectControl(QStringLiteral("Titel"));
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control100"));
    const TablControl* title = p.e->TablCtl(p.e->Document().DesignLink(*p.r->Controls()->Item("Titel")));
    const QString caption = title->Text();
    TheProperties().SetProperties(QStringLiteral("Caption"), QStringLiteral("Orders \"2026\""));
    // The lambda reads the design control's text on every call, so it sees what undo and redo put
    // on the surface.
    p.undoRedo([&] { return QVariant(title->Text()); }, caption, QStringLiteral("Orders \"2026\""), "caption");

    p.selectBand(12);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Section12"));
    const qint32 height = p.e->TablSectionCtrl(12)->SectionHeight();
    TheProperties().SetProperties(QStringLiteral("Height"), 1.5); // centimetres
    // 1.5 cm is 1.5 × 1440 / 2.54 ≈ 850 twips. The band shows whole pixels of 15 twips, so 57 × 15
    // = 855.
    p.undoRedo([&] { return QVariant(p.e->TablSectionCtrl(12)->SectionHeight()); }, height, 855, "band height"); // 850 twips in pixels

    p.selectBand(2);
    const QString groupCaption = p.e->TablSectionCtrl(2)->Caption();
    TheProperties().SetProperties(QStringLiteral("ValueSource"), QStringLiteral("city"));
    // The caption is cut at its first " - ", and only the part before it is compared.
    p.undoRedo([&] { return QVariant(p.e->TablSectionCtrl(2)->Caption().section(QStringLiteral(" - "), 0, 0)); },
               groupCaption.section(QStringLiteral(" - "), 0, 0), QStringLiteral("city"), "group caption");
    // The same step is checked again through band 22: the write on band 2 also changed its value
    // source from customer to city.
    p.undoRedo([&] { return p.r->Sections()->Item(22)->GetProperty(QStringLiteral("ValueSource")); },
               QStringLiteral("customer"), QStringLiteral("city"), "footer value source");

    p.selectReport();
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Report"));
    const qint32 width = p.e->TablSectionCtrl(0)->SectionWidth();
    TheProperties().SetProperties(QStringLiteral("ReportWidth"), 18.0);
    // 18 × 1440 / 2.54 ≈ 10204.7, which is stored as 10205 twips.
    const qint32 wide = 10205; // 18 cm, within the page
    EXPECT_EQ(p.r->ReportWidth(), wide);
    p.undoRedo([&] { return QVariant(p.e->TablSectionCtrl(0)->SectionWidth()); }, width,
               p.e->TablSectionCtrl(0)->SectionWidth(), "report width");
    EXPECT_NEAR(p.e->TablSectionCtrl(0)->SectionWidth(), wide, 15);
}
