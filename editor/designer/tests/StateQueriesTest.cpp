/*
 * Builds a new report with four controls in two bands and runs each selection of a table through
 * the window's selection queries: count, common type, the label and text box count, first and last
 * selected, and whether the selection spans bands. A second test runs the same queries on a window
 * with no controls. Each case first clears the selection, then marks its controls in list order
 * and sets the last-selected index alongside.
 */
#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <gtest/gtest.h>

namespace {

TEST(StateQueries, SelectionsAgainstEveryQuery)
{
    EditorFixture f;
    f.editor = new frmReportEditor(&f.host);
    f.editor->NewReport();
    frmReportEditor& e = *f.editor;
    engine::Report* r = e.Document().Report();
    // index: 1 label in 12, 2 text box in 12, 3 label in 1, 4 rectangle in 12
    const struct {
        int band, type;
    } controls[] = {{12, 100}, {12, 109}, {1, 100}, {12, 101}};
    for (const auto& c : controls)
        e.CreateDesignControl(r->AddControl(c.band, c.type));
    // In these cases type is 0 for none and -1 for mixed types; text counts labels and text boxes
    // but not the rectangle; first is the lowest index, so {4, 3} gives 3; more is true only when
    // bands 1 and 12 are both selected.
    struct Case {
        const char* name;
        QList<int> selected;
        int count, type, text, first;
        bool more;
    } cases[] = {
        {"nothing", {}, 0, 0, 0, -1, false},
        {"a label and a text box", {1, 2}, 2, -1, 2, 1, false},
        {"two labels in two bands", {1, 3}, 2, 100, 2, 1, true},
        {"one rectangle", {4}, 1, 101, 0, 4, false},
        {"all in band 12", {1, 2, 4}, 3, -1, 2, 1, false},
        {"the first by index, not by joining", {4, 3}, 2, -1, 1, 3, true},
    };
    EXPECT_EQ(e.ControlCount(), 4);
    for (const Case& c : cases) {
        // Deselects every control so a case never inherits the previous one's selection.
        e.Tools().Selection().SelectControls(false, -1);
        for (int i : c.selected) {
            e.TablCtl(i)->setSelected(true);
            // The last-selected index follows the list's order, which is what the check below
            // compares against.
            e.SetLastSelectedControl(qint16(i));
        }
        EXPECT_EQ(e.SelCount(), c.count) << c.name;
        EXPECT_EQ(e.SelectedControlType(), c.type) << c.name;
        EXPECT_EQ(e.SelCountText(), c.text) << c.name;
        EXPECT_EQ(e.FirstSelectedControl(), c.first) << c.name;
        EXPECT_EQ(e.SelMoreSections(), c.more) << c.name;
        EXPECT_EQ(e.LastSelectedControl(), c.selected.isEmpty() ? -1 : c.selected.last()) << c.name;
    }
    // No band is selected until one is chosen by the selection tool.
    EXPECT_EQ(e.SelectedSection(), -1);
    e.Tools().Selection().SelectSectionBand(false, 12);
    EXPECT_EQ(e.SelectedSection(), 12);
    e.SetCopySection(-1);
    EXPECT_EQ(e.CopySection(), -1);
    e.SetObjListState("|a|b|");
    EXPECT_EQ(e.ObjListState(), "|a|b|");
    EXPECT_EQ(e.MaxVisibleGroupHeader(), 1);
}

TEST(StateQueries, AWindowWithoutControls)
{
    EditorFixture f;
    f.editor = new frmReportEditor(&f.host);
    f.editor->NewReport();
    frmReportEditor& e = *f.editor;
    EXPECT_EQ(e.ControlCount(), 0);
    EXPECT_EQ(e.SelCount(), 0);
    EXPECT_EQ(e.SelectedControlType(), 0);
    EXPECT_EQ(e.FirstSelectedControl(), -1);
    EXPECT_EQ(e.SelectedSection(), -1);
    EXPECT_FALSE(e.SelMoreSections());
}

} // namespace
