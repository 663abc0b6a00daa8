/*
 * Drives the report designer's insert tool through simulated mouse clicks and drags, then checks
 * the control the engine ends up with. Each test checks some of its type, its place and size in
 * twips, the selection, the toolbox state, the in-place text box and the undo group. The Insert
 * fixture remembers the highest control index at construction, so made() can find the one new
 * control. bandY turns window pixels into the band-relative twips the engine stores. A fresh
 * fixture is built for every table case so no control or tool state carries over between cases.
 */
#include "DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Activates the editor window first so the simulated presses reach it.
struct Insert : DesignerFixture {
    Insert()
    {
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor);
    }
    // The design index of the control made last (0: none made).
    int made() const { return editor->TablCtlUBound() > before ? editor->TablCtlUBound() : 0; }
    // Initialised with the fixture, before any test step, so a later upper bound above it means a
    // control was added.
    int before = editor->TablCtlUBound();
    int prop(int index, const char* name) { return engineControl(index)->GetProperty(name).toInt(); }
    std::vector<int> place(int index)
    {
        // Left, Top, Width, Height as the report engine holds them, in twips.
        return {prop(index, "Left"), prop(index, "Top"), prop(index, "Width"), prop(index, "Height")};
    }
    void drag(int tool, QPoint from, QPoint to)
    {
        // The tool is chosen through the host before the press.
        host.insertControlType = tool;
        DesignerFixture::drag(from, to);
    }
    // The band-relative Y (twips) the band reports for a window point.
    int bandY(int band, QPoint p) const
    {
        const SectionControl* b = editor->TablSectionCtrl(band);
        // 15 twips per pixel: a point 30 px below the band area's top gives 450.
        return (p.y() - b->SectionArea()->mapTo(editor, QPoint()).y()) * 15;
    }
    // Twips to centimetres in the current locale with two decimals, matching the host's position
    // and size texts: 2010 twips gives 2010 / 1440 * 2.54 = 3.5454, shown as 3.55.
    static QString cm(double twips) { return QLocale().toString(twips / 1440.0 * 2.54, 'f', 2); }
};

// The size the engine gives a new control of a type.
std::pair<int, int> engineSize(int type)
{
    // The query runs on a report opened and closed here, with the control in band 12; only its
    // width and height are kept.
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    engine::ReportControl* control = report->AddControl(12, type);
    const std::pair<int, int> size{control->GetProperty("Width").toInt(), control->GetProperty("Height").toInt()};
    engine::ReportEngine::instance()->CloseReport(report);
    return size;
}

TEST(Insert, AClickGivesEachToolItsDefaultSize)
{
    // Width and height are in twips: 1134 is about 2 cm and 283 about 0.5 cm (1134 / 1440 * 2.54 =
    // 2.00). The tool 5 default height is 0.
    const struct {
        int tool, type, width, height; // -1: the engine's size
    } cases[] = {
        {1, 100, 1134, 283}, {2, 109, 1134, 283},  {3, 106, 240, 240},   {4, 105, 240, 240},
        {5, 102, 1701, 0},   {6, 101, 1134, 1134}, {7, 118, -1, -1},     {8, 103, 1134, 1134},
        {9, 114, 1134, 1134}, {10, 112, 1134, 1134}, {11, 160, -1, -1}, {12, 161, 1134, 283},
    };
    for (const auto& c : cases) {
        Insert f;
        f.host.insertControlType = c.tool;
        // A click with no drag, 1500 twips in and 450 down in band 12, gives the tool's default
        // size at that point.
        const QPoint point = f.at(12, 1500, 450);
        f.click(point);
        const int index = f.made();
        ASSERT_GT(index, 0) << c.tool;
        EXPECT_EQ(f.prop(index, "ControlType"), c.type) << c.tool;
        const auto own = engineSize(c.type);
        EXPECT_EQ(f.place(index), (std::vector<int>{1500, f.bandY(12, point), c.width < 0 ? own.first : c.width,
                                                    c.height < 0 ? own.second : c.height}))
            << c.tool;
        // Types 100 and 109 open the in-place text box at once, so the selection checks apply only
        // to the other tools.
        const bool inPlace = c.type == 100 || c.type == 109;
        if (!inPlace) {
            EXPECT_EQ(f.selected(), QList<int>{index}) << c.tool;
            EXPECT_EQ(f.editor->LastSelectedControl(), index) << c.tool << ": the new control is the reference";
        }
        EXPECT_EQ(f.host.insertControlType, 0) << c.tool << ": the toolbox is back at the pointer";
        EXPECT_FALSE(f.editor->picResizeRect()->isVisible()) << c.tool;
        EXPECT_EQ(f.editor->Tools().InPlace().txtInput()->isVisible(), inPlace) << c.tool;
        // Some types ask the host for more right after insertion: 103 opens the picture property
        // dialog, 161 the expression editor.
        if (c.type == 103) {
            EXPECT_TRUE(f.host.calls.contains("PropertyDialogClick Picture"));
        }
        if (c.type == 161) {
            EXPECT_TRUE(f.host.called("InitExprEdit"));
        }
        EXPECT_EQ(f.editor->Document().Undo().Records(f.editor->Document().Undo().CurrentGroup()).front().CommandType,
                  2)
            << c.tool;
    }
}

TEST(Insert, TheRectangleFollowsThePointerAroundThePressPoint)
{
    Insert f;
    // The band's top on the surface in twips; band-relative Y plus this gives the surface Y that
    // the rectangle and position text use.
    const double top = f.editor->TablSectionCtrl(12)->ExternalTopOfSection();
    const QPoint pressed = f.at(12, 3000, 810);
    const int pressY = f.bandY(12, pressed);
    f.host.insertControlType = 6;
    f.move(pressed);
    f.press(pressed);
    ASSERT_TRUE(f.editor->picResizeRect()->isVisible());
    const QPoint upLeft = f.at(12, 2010, 300);
    const int upY = f.bandY(12, upLeft);
    f.move(upLeft);
    QWidget* rect = f.editor->picResizeRect();
    const auto px = [](double twips) { return vb::twipsToPixels(twips); };
    // Above and left of the press point the rectangle runs from the pointer: 2010 / 15 = 134 px
    // left, (3000 - 2010) / 15 = 66 px wide.
    EXPECT_EQ(rect->geometry(), QRect(134, px(vb::CLng(top + upY)), 66, px(pressY - upY))) << "up and left: from the pointer";
    EXPECT_EQ(f.host.position, Insert::cm(2010) + " x " + Insert::cm(vb::CLng(top + upY))) << "the surface position";
    EXPECT_EQ(f.host.size, Insert::cm(990) + " x " + Insert::cm(pressY - upY));
    const QPoint downRight = f.at(12, 4500, 1200);
    const int downY = f.bandY(12, downRight);
    f.move(downRight);
    // Past the press point it starts at the press again: 3000 / 15 = 200 px left, 1500 / 15 = 100
    // px wide.
    EXPECT_EQ(rect->geometry(), QRect(200, px(vb::CLng(top + pressY)), 100, px(downY - pressY)))
        << "back past it: from the press point";
    EXPECT_EQ(f.host.size, Insert::cm(1500) + " x " + Insert::cm(downY - pressY));
    f.release(downRight);
    // The control takes the last rectangle, anchored at the press point.
    EXPECT_EQ(f.place(f.made()), (std::vector<int>{3000, pressY, 1500, downY - pressY}));
}

TEST(Insert, DrawnSizesLinesAndThinRectangles)
{
    const struct {
        const char* name;
        int tool;
        QPoint drawn; // pixels
        std::vector<int> size;
    } cases[] = {
        {"a line 3 px high is horizontal", 5, {60, 3}, {900, 0}},
        {"a line 4 px high keeps its height", 5, {60, 4}, {900, 60}},
        {"a line 3 px wide is vertical", 5, {3, 60}, {0, 900}},
        {"5 x 40 px is no click", 6, {5, 40}, {75, 600}},
    };
    for (const auto& c : cases) {
        Insert f;
        const QPoint from = f.at(12, 1500, 150);
        f.drag(c.tool, from, from + c.drawn);
        const int index = f.made();
        ASSERT_GT(index, 0) << c.name;
        EXPECT_EQ((std::vector<int>{f.prop(index, "Width"), f.prop(index, "Height")}), c.size) << c.name;
    }
}

TEST(Insert, APressOnTheCaptionBarCreatesNothingAndKeepsTheTool)
{
    Insert f;
    // The press at Y -100 lies above the band area, on its caption bar, so no rectangle starts and
    // the tool stays chosen.
    f.drag(1, f.at(12, 1500, -100), f.at(12, 3000, 600));
    EXPECT_EQ(f.made(), 0);
    EXPECT_FALSE(f.editor->picResizeRect()->isVisible());
    EXPECT_EQ(f.host.insertControlType, 1);
    EXPECT_FALSE(f.host.calls.contains("ResetInsertControlType"));
}

TEST(Insert, TheBandGrowsAroundTheNewControl)
{
    Insert f;
    const SectionControl* band = f.editor->TablSectionCtrl(12);
    // From 1200 to 1470 twips: the rectangle is 270 high.
    f.drag(6, f.at(12, 600, 1200), f.at(12, 3000, 1470));
    EXPECT_EQ(f.prop(f.made(), "Height"), 270);
    f.host.insertControlType = 1;
    f.click(f.at(12, 600, 1410));
    // A label at 1410 has the default height 283, so the band must reach at least 1693 to hold it.
    EXPECT_GE(band->SectionHeight(), 1410 + 283);
}

TEST(Insert, ALabelWithItsTypedCaptionUndoesAndRedoesInOneStep)
{
    Insert f;
    f.host.insertControlType = 1;
    f.click(f.at(12, 1500, 450));
    const int index = f.made();
    auto* box = static_cast<QPlainTextEdit*>(f.editor->Tools().InPlace().txtInput());
    ASSERT_TRUE(box->isVisible());
    // Typing and Return commit the caption into the same undo group as the insertion, which the
    // single undo step below checks.
    QTest::keyClicks(box, "Total");
    QTest::keyClick(box, Qt::Key_Return);
    // The control is looked up by name after undo and redo, so its name is read while it exists.
    const QString name = f.control(index)->Tag();
    EXPECT_EQ(f.engineControl(index)->GetProperty("Caption").toString(), "Total");
    const int count = f.editor->ControlCount();
    f.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(f.editor->ControlCount(), count - 1);
    EXPECT_FALSE(f.editor->Document().Report()->Controls()->Item(name));
    f.editor->Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(f.editor->ControlCount(), count);
    engine::ReportControl* back = f.editor->Document().Report()->Controls()->Item(name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetProperty("Caption").toString(), "Total");
}

} // namespace
