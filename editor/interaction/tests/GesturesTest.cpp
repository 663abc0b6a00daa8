#include "DesignerFixture.h"

#include "common/engine/PropertyTable.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/movControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/GestureController.h"
#include "editor/interaction/GridPosition.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"
#include "common/engine/EngineTypes.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>
#include <algorithm>

namespace {

constexpr int Line = 102;

// Three labels: a and b in the detail band, c in the report header.
struct Gestures : DesignerFixture {
    int a = add(12, engine::ControlTypeLabel, 600, 300, 1500, 600);
    int b = add(12, engine::ControlTypeLabel, 3000, 300, 1500, 600);
    int c = add(0, engine::ControlTypeLabel, 600, 300, 1500, 600);
    QPoint middle(int index) { return on(index, control(index)->ControlWidth() / 2, control(index)->ControlHeight() / 2); }
    int prop(int index, const char* name) { return engineControl(index)->GetProperty(name).toInt(); }
};

TEST(Gestures, ClicksSelectToggleAndReduce)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    f.click(f.middle(f.a));
    EXPECT_EQ(f.selected(), QList<int>{f.a}) << "an unselected control is selected alone";
    EXPECT_EQ(e.SelectedSection(), 12);
    f.click(f.middle(f.b), Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), (QList<int>{f.a, f.b})) << "Shift adds";
    EXPECT_EQ(e.LastSelectedControl(), f.b) << "and sets the reference";
    f.move(f.middle(f.a));
    f.press(f.middle(f.a));
    EXPECT_EQ(f.selected(), (QList<int>{f.a, f.b})) << "a press in a multi-selection keeps it";
    EXPECT_EQ(e.LastSelectedControl(), f.a);
    f.release(f.middle(f.a));
    EXPECT_EQ(f.selected(), QList<int>{f.a}) << "the unmoved release reduces it";
    f.click(f.middle(f.b), Qt::ShiftModifier);
    f.click(f.middle(f.b), Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), QList<int>{f.a}) << "Shift toggles off";
    EXPECT_EQ(e.LastSelectedControl(), f.a) << "the first remaining becomes the reference";
    EXPECT_EQ(f.host.position, QStringLiteral("1.06 x 0.53"));
}

TEST(Gestures, CtrlAltClickSelectsTheGroup)
{
    Gestures f;
    f.engineControl(f.a)->SetProperty("Group", 3);
    f.engineControl(f.c)->SetProperty("Group", 3);
    QTest::keyPress(f.editor, Qt::Key_Control);
    QTest::keyPress(f.editor, Qt::Key_Alt, Qt::ControlModifier);
    f.click(f.middle(f.a), Qt::ControlModifier | Qt::AltModifier);
    QTest::keyRelease(f.editor, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(f.editor, Qt::Key_Control);
    EXPECT_EQ(f.selected(), (QList<int>{f.a, f.c}));
}

TEST(Gestures, RightPressPopsTheEditMenuAndSelectsNothing)
{
    Gestures f;
    f.editor->Tools().Selection().SelectControls(false, f.b);
    f.host.calls.clear();
    f.move(f.middle(f.a));
    f.press(f.middle(f.a), Qt::NoModifier, Qt::RightButton);
    f.release(f.middle(f.a), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(f.host.calls.contains("PopupEditMenu"));
    EXPECT_EQ(f.selected(), QList<int>{f.b});
}

TEST(Gestures, AToolPressOnTheCaptionBarCreatesNothing)
{
    Gestures f;
    f.host.insertControlType = 1;
    const int count = f.editor->ControlCount();
    f.click(f.at(12, 4000, -100));
    EXPECT_EQ(f.editor->ControlCount(), count);
    EXPECT_FALSE(f.editor->Tools().Gestures().LeftButtonDown());
}

TEST(Gestures, AfterAnAltPanTheNextPressBehavesNormally)
{
    Gestures f;
    const double top = f.editor->picReport()->Top();
    f.move(f.at(12, 5000, 1000));
    f.press(f.at(12, 5000, 1000), Qt::AltModifier);
    EXPECT_FALSE(f.editor->Tools().Gestures().LeftButtonDown());
    f.move(f.at(12, 5000, 1000) + QPoint(0, -40));
    f.release(f.at(12, 5000, 1000) + QPoint(0, -40), Qt::AltModifier);
    EXPECT_NE(f.editor->picReport()->Top(), top) << "the surface was dragged";
    f.click(f.middle(f.a));
    EXPECT_EQ(f.selected(), QList<int>{f.a});
    EXPECT_FALSE(f.editor->Tools().Gestures().LeftButtonDown());
}

TEST(Gestures, FreeAreaPressClearsControlsAndBand)
{
    Gestures f;
    f.editor->Tools().Selection().SelectSectionBand(false, 12);
    f.editor->Tools().Selection().SelectControls(false, f.a);
    const SectionControl* last = f.editor->TablSectionCtrl(24);
    const QPoint below = f.editor->picReport()->mapTo(f.editor, QPoint(100, last->geometry().bottom() + 30));
    f.click(below);
    EXPECT_TRUE(f.selected().isEmpty());
    EXPECT_EQ(f.editor->SelectedSection(), -1);
}

TEST(Gestures, HoverPointersOverTheHandlesOfABoxAndALine)
{
    DesignerFixture f;
    const int box = f.add(12, engine::ControlTypeLabel, 600, 300, 1500, 600);
    const int line = f.add(12, Line, 3000, 300, 1500, 600);
    f.editor->Tools().Selection().SelectControls(true, -1);
    struct Case {
        int control;
        double x, y; // fractions of the extender
        Qt::CursorShape shape;
        int handle;
    } cases[] = {
        {box, 0, 0, Qt::SizeFDiagCursor, 3}, {box, 0.5, 0, Qt::SizeVerCursor, 1}, {box, 1, 0, Qt::SizeBDiagCursor, 5},
        {box, 0, 0.5, Qt::SizeHorCursor, 2}, {box, 1, 0.5, Qt::SizeHorCursor, 4}, {box, 0, 1, Qt::SizeBDiagCursor, 10},
        {box, 0.5, 1, Qt::SizeVerCursor, 8}, {box, 1, 1, Qt::SizeFDiagCursor, 12},
        {line, 0, 0, Qt::CrossCursor, 3}, {line, 1, 1, Qt::CrossCursor, 12}, {line, 0.5, 0, Qt::ArrowCursor, 0},
    };
    for (const Case& c : cases) {
        const TablControl* t = f.control(c.control);
        const QRect g = t->geometry();
        const QPoint handle(g.left() + 3 + int(c.x * (g.width() - 7)), g.top() + 3 + int(c.y * (g.height() - 7)));
        f.move(f.editor->picReport()->mapTo(f.editor, handle));
        EXPECT_EQ(f.editor->Tools().Gestures().HandleBits(), c.handle) << c.control << " " << c.x << "," << c.y;
        const Qt::CursorShape shown = f.editor->picReport()->testAttribute(Qt::WA_SetCursor)
                                          ? f.editor->picReport()->cursor().shape()
                                          : Qt::ArrowCursor;
        EXPECT_EQ(shown, c.shape) << c.control << " " << c.x << "," << c.y;
    }
}

TEST(Gestures, RubberBandBothWaysWithAndWithoutShiftAndTheUnmovedClick)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    const QPoint topLeft = f.at(12, 300, 100), bottomRight = f.at(12, 2500, 1200);
    f.drag(topLeft, bottomRight);
    EXPECT_EQ(f.selected(), QList<int>{f.a});
    EXPECT_FALSE(e.Tools().Gestures().RubberBandActive());
    f.drag(bottomRight, topLeft);
    EXPECT_EQ(f.selected(), QList<int>{f.a}) << "drawn the other way";
    f.drag(f.at(12, 2800, 100), f.at(12, 5000, 1200), Qt::ShiftModifier);
    EXPECT_EQ(f.selected(), (QList<int>{f.a, f.b})) << "Shift adds";
    f.drag(f.at(12, 2800, 100), f.at(12, 5000, 1200));
    EXPECT_EQ(f.selected(), QList<int>{f.b}) << "without Shift only what it touches";
    f.click(f.at(12, 6000, 1200));
    EXPECT_EQ(e.SelectedSection(), 12) << "an unmoved click inside selects the band";
    EXPECT_TRUE(f.selected().isEmpty());
    f.click(f.at(12, 9500, 1200));
    EXPECT_EQ(e.SelectedSection(), -1) << "to the right of the band's width: no band";
}

TEST(Gestures, TheRulerKeepsItsPlaceAndTheGuideBarsShowABlackShape)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    e.resize(1200, 700);
    QCoreApplication::processEvents();
    // The horizontal ruler stands beside the band rulers, as high as they are wide.
    EXPECT_EQ(e.rlrReport()->geometry().topLeft(), QPoint(15, 0));
    EXPECT_EQ(e.rlrReport()->height(), 15);
    const SectionControl* band = e.TablSectionCtrl(12);
    EXPECT_EQ(band->SectionArea()->geometry().top(), band->HeaderSurface()->height());
    // Each guide bar of the report view shows a black shape along its
    // middle, as long as the bar.
    const auto inner = [](QWidget* bar) {
        const QWidget* shape = bar->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return shape ? shape->geometry() : QRect();
    };
    for (int i = 0; i < 2; ++i) {
        QWidget* vertical = e.picResizeVert(i);
        vertical->resize(4, 300);
        vertical->show();
        EXPECT_EQ(inner(vertical), QRect(1, 0, 2, 300)) << i;
        QWidget* horizontal = e.picResizeHorz(i);
        horizontal->resize(500, 4);
        horizontal->show();
        EXPECT_EQ(inner(horizontal), QRect(0, 1, 500, 2)) << i;
        EXPECT_EQ(horizontal->grab().toImage().pixelColor(250, 1), QColor(Qt::black)) << i;
        EXPECT_EQ(horizontal->grab().toImage().pixelColor(250, 0), QColor(Qt::white)) << i;
    }
}

TEST(Gestures, OneMoveAwayFromAClickedControlStartsARubberBand)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    f.click(f.middle(f.a));
    ASSERT_EQ(f.selected(), QList<int>{f.a});
    // A single move off the control, as a quick flick of the mouse gives.
    const QPoint from = f.at(12, 5000, 100), to = f.at(12, 7000, 1200);
    QTest::mouseMove(e.windowHandle(), from);
    EXPECT_EQ(e.Tools().Gestures().ControlUnderMouse(), 0);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    EXPECT_TRUE(e.Tools().Gestures().RubberBandActive()) << "a press on the empty band draws a rubber band";
    EXPECT_FALSE(e.movCtrl()->HasControls()) << "and no outlines of a moved selection";
    EXPECT_TRUE(f.selected().isEmpty()) << "the old selection is cleared at the press";
    f.release(to);
    EXPECT_EQ(f.prop(f.a, "Left"), 600);
    EXPECT_EQ(f.prop(f.a, "Top"), 300);
}

TEST(Gestures, TheBandBarSetsTheHeightAndAnUnmovedPressChangesNothing)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    const SectionControl* band = e.TablSectionCtrl(12);
    const double edge = band->SectionHeight() - 30;
    f.move(f.at(12, 6000, edge - 150));
    f.move(f.at(12, 6000, edge));
    ASSERT_EQ(band->ResizeMode(), 2);
    f.press(f.at(12, 6000, edge));
    f.release(f.at(12, 6000, edge));
    EXPECT_EQ(e.Document().Report()->Sections()->Item(12)->GetProperty("Height", false).toInt(), 1500);
    f.move(f.at(12, 6000, edge + 15));
    f.move(f.at(12, 6000, edge));
    f.press(f.at(12, 6000, edge));
    f.move(f.at(12, 6000, 1800));
    f.move(f.at(12, 6000, 2100));
    EXPECT_TRUE(e.picResizeHorz(0)->isVisible());
    // The pointer's Y in the band at the last move, in whole pixels.
    const int y = band->SectionArea()->mapFrom(&e, f.at(12, 6000, 2100)).y() * 15;
    EXPECT_EQ(f.host.size, QStringLiteral("15.88 x ") + QLocale().toString(y / (1440 / 2.54), 'f', 2));
    f.release(f.at(12, 6000, 2100));
    EXPECT_FALSE(e.picResizeHorz(0)->isVisible());
    EXPECT_EQ(e.Document().Report()->Sections()->Item(12)->GetProperty("Height", false).toInt(), y);
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(e.Document().Report()->Sections()->Item(12)->GetProperty("Height", false).toInt(), 1500);
}

// Where a drag of the detail band's lower edge ends, in window pixels,
// and how: with Shift held, with Esc pressed before the release.
struct BandBarEnd {
    const char* name;
    // The end from the edge's window point and the window's size.
    QPoint (*end)(QPoint edge, QSize window);
    Qt::KeyboardModifiers modifiers;
    bool escape;
};

class BandBarEnds : public ::testing::TestWithParam<BandBarEnd> {};

// Takes the lower edge of band 12 with the pointer (the bar shows it is a
// resize) and drags it to the case's end, with Esc pressed on the way when
// the case asks for it.
static void dragBandEdge(Gestures& f, const BandBarEnd& c)
{
    frmReportEditor& e = *f.editor;
    const double edge = e.TablSectionCtrl(12)->SectionHeight() - 30;
    const QPoint from = f.at(12, 6000, edge);
    f.move(f.at(12, 6000, edge - 150));
    f.move(from);
    ASSERT_EQ(e.TablSectionCtrl(12)->ResizeMode(), 2);
    const QPoint to = c.end(from, e.size());
    f.press(from, c.modifiers);
    f.move(from + QPoint(0, -4));
    f.move(to);
    if (c.escape)
        QTest::keyClick(&e, Qt::Key_Escape, c.modifiers);
    f.release(to, c.modifiers);
}

TEST_P(BandBarEnds, UndoPutsEveryBandsHeightBackAndRedoTheHeightWritten)
{
    const BandBarEnd& c = GetParam();
    Gestures f;
    frmReportEditor& e = *f.editor;
    engine::ReportSections* sections = e.Document().Report()->Sections();
    const auto heights = [&] {
        QList<int> all;
        for (int band : {0, 12, 24})
            all << sections->Item(band)->GetProperty("Height", false).toInt();
        return all;
    };
    const QList<int> before = heights();
    dragBandEdge(f, c);
    if (::testing::Test::HasFatalFailure())
        return;
    const QList<int> written = heights();
    // The band never ends lower than its controls reach (300 + 600).
    EXPECT_GE(written[1], 900);
    for (const int index : {f.a, f.b})
        EXPECT_EQ(f.control(index)->SectionType(), 12);
    while (e.Document().CanUndo())
        e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(e.TablSectionCtrl(12)->SectionHeight(), before[1]);
    while (e.Document().CanRedo())
        e.Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(heights(), written);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BandBarEnds,
    ::testing::Values(
        BandBarEnd{"AboveTheWindow", [](QPoint p, QSize) { return QPoint(p.x(), -40); }, Qt::NoModifier, false},
        BandBarEnd{"AboveTheWindowWithShift", [](QPoint p, QSize) { return QPoint(p.x(), -40); }, Qt::ShiftModifier, false},
        BandBarEnd{"LeftOfTheWindowWithShift", [](QPoint p, QSize) { return QPoint(-80, p.y() - 60); }, Qt::ShiftModifier, false},
        BandBarEnd{"RightOfTheWindow", [](QPoint p, QSize w) { return QPoint(w.width() + 80, p.y() - 70); }, Qt::NoModifier, false},
        BandBarEnd{"BelowTheWindow", [](QPoint p, QSize w) { return QPoint(p.x(), w.height() + 80); }, Qt::NoModifier, false},
        BandBarEnd{"AboveTheBandWithEsc", [](QPoint p, QSize) { return p - QPoint(0, 90); }, Qt::NoModifier, true},
        BandBarEnd{"LeftOfTheWindowWithShiftAndEsc", [](QPoint p, QSize) { return QPoint(-80, p.y() - 60); }, Qt::ShiftModifier, true}),
    [](const ::testing::TestParamInfo<BandBarEnd>& info) { return std::string(info.param.name); });

// However a drag of the band's edge ends, the next press on a control of
// that band is a press on the control: it selects it and drags it, and a
// Delete pressed during that drag deletes it, not what was selected before.
class BandBarEndsThenControls : public ::testing::TestWithParam<BandBarEnd> {};

TEST_P(BandBarEndsThenControls, APressOnAControlSelectsAndMovesIt)
{
    const BandBarEnd& c = GetParam();
    Gestures f;
    frmReportEditor& e = *f.editor;
    f.click(f.middle(f.c));
    ASSERT_EQ(f.selected(), QList<int>{f.c});
    dragBandEdge(f, c);
    if (::testing::Test::HasFatalFailure())
        return;
    // Straight onto the controls: the band's own surface sees no move.
    f.click(f.middle(f.a));
    EXPECT_EQ(f.selected(), QList<int>{f.a});
    const int left = f.prop(f.b, "Left");
    const QPoint start = f.middle(f.b);
    f.move(start);
    f.press(start);
    f.move(start + QPoint(20, 0));
    f.move(start + QPoint(40, 0));
    f.host.calls.clear();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && e.isAncestorOf(focus) ? focus : &e, Qt::Key_Delete);
    f.release(start + QPoint(40, 0));
    EXPECT_EQ(f.selected(), QList<int>{f.b}) << "the dragged control is what Delete deletes";
    EXPECT_EQ(f.host.count("DeleteSelection"), 1);
    EXPECT_GT(f.prop(f.b, "Left"), left) << "the control moved";
    EXPECT_FALSE(e.picResizeHorz(0)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BandBarEndsThenControls,
    ::testing::Values(
        BandBarEnd{"InTheBand", [](QPoint p, QSize) { return p + QPoint(0, 60); }, Qt::NoModifier, false},
        BandBarEnd{"InTheBandWithEsc", [](QPoint p, QSize) { return p + QPoint(0, 60); }, Qt::NoModifier, true},
        BandBarEnd{"AboveTheBandWithEsc", [](QPoint p, QSize) { return p - QPoint(0, 90); }, Qt::NoModifier, true},
        BandBarEnd{"AboveTheWindow", [](QPoint p, QSize) { return QPoint(p.x(), -40); }, Qt::NoModifier, false},
        BandBarEnd{"BelowTheWindowWithShiftAndEsc", [](QPoint p, QSize w) { return QPoint(p.x(), w.height() + 80); }, Qt::ShiftModifier, true}),
    [](const ::testing::TestParamInfo<BandBarEnd>& info) { return std::string(info.param.name); });

// Everything a report holds that a gesture or a key could change.
QString reportState(frmReportEditor& e)
{
    QString state;
    for (engine::ReportControl* c : *e.Document().Report()->Controls())
        state += c->xmlStream();
    for (int band : {0, 12, 24})
        state += QString::number(e.Document().Report()->Sections()->Item(band)->GetProperty("Height", false).toInt()) + QLatin1Char(' ');
    return state;
}

// A drag that starts with label a selected: where it is pressed, where it
// goes, and whether the press is on a's right handle (hovered first).
struct KeyDuringDrag {
    const char* name;
    QPoint (*from)(Gestures& f);
    QPoint (*to)(Gestures& f);
    bool writes; // whether the drag changes the report (a rubber band selects)
};

class KeysDuringDrags : public ::testing::TestWithParam<KeyDuringDrag> {};

TEST_P(KeysDuringDrags, DeleteWaitsForTheReleaseAndEveryUndoStepChangesTheReport)
{
    const KeyDuringDrag& c = GetParam();
    Gestures f;
    frmReportEditor& e = *f.editor;
    f.click(f.middle(f.a));
    ASSERT_EQ(f.selected(), QList<int>{f.a});
    const QString start = reportState(e);
    const QPoint from = c.from(f);
    const QPoint to = c.to(f);
    f.move(from + QPoint(0, -3));
    f.move(from);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    f.host.calls.clear();
    // Where a key reaches the window: its focus widget.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && e.isAncestorOf(focus) ? focus : &e, Qt::Key_Delete);
    // Nothing is deleted under the drag.
    EXPECT_EQ(f.host.count("DeleteSelection"), 0);
    EXPECT_EQ(reportState(e), start);
    f.release(to);
    // The drag ended and wrote what it did, then the key ran once; no
    // outline stays.
    EXPECT_EQ(f.host.count("DeleteSelection"), 1);
    EXPECT_EQ(reportState(e) != start, c.writes);
    EXPECT_FALSE(e.movCtrl()->HasControls());
    EXPECT_FALSE(e.picResizeHorz(0)->isVisible());
    for (const QWidget* band : e.findChildren<QWidget*>(QStringLiteral("rubberBand")))
        EXPECT_FALSE(band->isVisible());
    // Each step undone changes the report, and the last brings back its start.
    int steps = 0;
    while (e.Document().CanUndo() && steps < 10) {
        const QString before = reportState(e);
        e.Document().RunUndoAction(UndoActionUndo);
        EXPECT_NE(reportState(e), before) << "step " << steps;
        ++steps;
    }
    EXPECT_EQ(reportState(e), start);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, KeysDuringDrags,
    ::testing::Values(
        KeyDuringDrag{"Move", [](Gestures& f) { return f.middle(f.a); },
                      [](Gestures& f) { return f.middle(f.a) + QPoint(40, 12); }, true},
        KeyDuringDrag{"Resize", [](Gestures& f) { return f.on(f.a, f.control(f.a)->ControlWidth(), 300); },
                      [](Gestures& f) { return f.on(f.a, f.control(f.a)->ControlWidth(), 300) + QPoint(-30, 0); }, true},
        KeyDuringDrag{"BandBar", [](Gestures& f) { return f.at(12, 6000, f.editor->TablSectionCtrl(12)->SectionHeight() - 30); },
                      [](Gestures& f) { return f.at(12, 6000, f.editor->TablSectionCtrl(12)->SectionHeight() + 300); }, true},
        KeyDuringDrag{"RubberBand", [](Gestures& f) { return f.at(12, 150, 150); },
                      [](Gestures& f) { return f.at(12, 2400, 1200); }, false}),
    [](const ::testing::TestParamInfo<KeyDuringDrag>& info) { return std::string(info.param.name); });

TEST(Gestures, RulerStripsSelectWhatCrossesThem)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    Ruler* ruler = e.rlrReport();
    const auto mm = [](double twips) { return QPoint(int(twips / 1440 * 25.4 * 96 / 25.4), 5); };
    // A click without drag on the horizontal ruler: the line at x 1000 crosses a and c.
    QTest::mouseMove(ruler, mm(1000));
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, mm(1000));
    EXPECT_TRUE(e.picResizeVert(0)->isVisible());
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, mm(1000));
    EXPECT_EQ(f.selected(), (QList<int>{f.a, f.c}));
    EXPECT_FALSE(e.picResizeVert(0)->isVisible());
    // The reference is the first control the strip meets from the top: c, in the report header.
    EXPECT_EQ(e.LastSelectedControl(), f.c);
    // Leftwards across b only.
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, mm(4400));
    QTest::mouseMove(ruler, mm(3800));
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, mm(2800));
    EXPECT_EQ(f.selected(), QList<int>{f.b});
    // Another button or a modifier does nothing.
    QTest::mousePress(ruler, Qt::LeftButton, Qt::ShiftModifier, mm(1000));
    EXPECT_FALSE(e.picResizeVert(0)->isVisible());
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::ShiftModifier, mm(1000));
    EXPECT_EQ(f.selected(), QList<int>{f.b});
    // Marks: the horizontal extent and each band's own.
    e.Tools().Selection().SelectControls(true, -1);
    e.Tools().Rulers().MarkSelectionOnRulers(0, 0);
    EXPECT_EQ(ruler->MarkRect().left, 40);
    EXPECT_EQ(ruler->MarkRect().right, 300);
    EXPECT_EQ(e.rlrSection(12)->MarkRect().top, 20);
    EXPECT_EQ(e.rlrSection(12)->MarkRect().bottom, 60);
    EXPECT_EQ(e.rlrSection(0)->MarkRect().top, 20);
    EXPECT_FALSE(e.rlrSection(24)->Marked());
}

// --- Moving and resizing ----------------------------------------------------------------

TEST(MoveResize, AMoveIntoAnotherBandUndoesInOneStep)
{
    Gestures f;
    frmReportEditor& e = *f.editor;
    f.editor->Tools().Selection().SelectControls(false, f.a);
    f.click(f.middle(f.b), Qt::ShiftModifier);
    const QPoint from = f.middle(f.a);
    // Released in the report footer, above the controls' new tops: they
    // shift down so that the topmost starts at the band's top.
    const QPoint to = f.at(24, 1350, 100);
    f.move(from);
    f.press(from);
    f.move(from + QPoint(10, 10));
    f.move(to);
    EXPECT_TRUE(e.rlrReport()->Marked()) << "the rulers follow the drag";
    f.release(to);
    for (int i : {f.a, f.b}) {
        EXPECT_EQ(f.prop(i, "SectionType"), 24) << i;
        EXPECT_EQ(f.control(i)->SectionType(), 24) << i;
        EXPECT_EQ(f.prop(i, "Top"), 0) << i;
    }
    EXPECT_EQ(f.prop(f.b, "Left") - f.prop(f.a, "Left"), 2400);
    e.Document().RunUndoAction(UndoActionUndo);
    for (int i : {f.a, f.b}) {
        EXPECT_EQ(f.prop(i, "SectionType"), 12) << i;
        EXPECT_EQ(f.control(i)->SectionType(), 12) << i;
        EXPECT_EQ(f.prop(i, "Top"), 300) << i;
    }
    EXPECT_EQ(f.prop(f.a, "Left"), 600);
    // The design controls show the places put back.
    EXPECT_EQ(f.control(f.a)->ControlLeft(), 600);
    EXPECT_EQ(f.control(f.a)->RelativeTop(), 300);
    EXPECT_EQ(f.control(f.b)->ControlLeft(), 3000);
    e.Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(f.prop(f.a, "SectionType"), 24);
}

// The design controls of the detail band, back to front.
QList<int> stacking(const DesignerFixture& f, int anyOfTheBand)
{
    QList<int> order;
    const DesignControlLayer* layer = DesignControlLayer::existing(f.control(anyOfTheBand)->parentWidget());
    for (const TablControl* stacked : layer ? layer->stack() : std::vector<TablControl*>())
        for (int i = 1; i <= f.editor->TablCtlUBound(); ++i)
            if (f.control(i) == stacked && f.control(i)->SectionType() == 12)
                order << i;
    return order;
}

// The design controls of the detail band in the order the report draws them.
QList<int> drawingOrder(const DesignerFixture& f)
{
    QList<int> order;
    for (const engine::ReportControl* control : f.editor->Document().Report()->Controls()->items())
        for (int i = 1; i <= f.editor->TablCtlUBound(); ++i)
            if (f.control(i) && f.control(i)->Tag() == control->name() && f.control(i)->SectionType() == 12)
                order << i;
    return order;
}

// A drag moves controls and leaves their stacking alone: the design view
// stacks them as the report prints them, before and after the move, so a
// line the report draws over a moved label stays over it.
TEST(MoveResize, AMovedSelectionKeepsTheStackingTheReportPrints)
{
    Gestures f;
    const int line = f.add(12, engine::ControlTypeLine, 300, 400, 6000, 0);
    const struct {
        const char* what;
        std::vector<int> moved;
        QPoint by;
    } cases[] = {
        {"one label under the line", {f.a}, {0, 20}},
        {"two labels", {f.a, f.b}, {0, -20}},
        {"the line and a label", {line, f.a}, {10, 0}},
        {"the line alone", {line}, {0, 10}},
    };
    ASSERT_EQ(stacking(f, f.a), (QList<int>{f.a, f.b, line}));
    for (const auto& c : cases) {
        f.editor->Tools().Selection().SelectControls(false, c.moved.front());
        for (size_t i = 1; i < c.moved.size(); ++i)
            f.click(f.middle(c.moved[i]), Qt::ShiftModifier);
        const int top = f.prop(c.moved.front(), "Top");
        const int left = f.prop(c.moved.front(), "Left");
        f.drag(f.middle(c.moved.front()), f.middle(c.moved.front()) + c.by);
        EXPECT_TRUE(f.prop(c.moved.front(), "Top") != top || f.prop(c.moved.front(), "Left") != left) << c.what << ": moved";
        EXPECT_EQ(stacking(f, f.a), drawingOrder(f)) << c.what;
        EXPECT_EQ(stacking(f, f.a), (QList<int>{f.a, f.b, line})) << c.what;
    }
}

TEST(MoveResize, ASelectionOverTwoBandsMovesHorizontallyOnly)
{
    Gestures f;
    f.editor->Tools().Selection().SelectControls(false, f.a);
    f.click(f.middle(f.c), Qt::ShiftModifier);
    const QPoint from = f.middle(f.a);
    f.drag(from, from + QPoint(40, 60));
    EXPECT_EQ(f.prop(f.a, "SectionType"), 12);
    EXPECT_EQ(f.prop(f.c, "SectionType"), 0);
    EXPECT_EQ(f.prop(f.a, "Top"), 300);
    EXPECT_EQ(f.prop(f.c, "Top"), 300);
    EXPECT_EQ(f.prop(f.a, "Left"), 1200);
    EXPECT_EQ(f.prop(f.c, "Left"), 1200);
}

TEST(MoveResize, HandlesStopAtTheLimitsAndTheLeftEdgeAtZero)
{
    struct Case {
        const char* name;
        int band;
        double handleX, handleY; // fractions
        QPoint by;               // pixels
        const char* property;
        int expected;
    } cases[] = {
        {"right edge stops at the report width", 0, 1, 0.5, {600, 0}, "Width", 9000 - 600},
        {"right edge in the detail band stops at the column width", 12, 1, 0.5, {600, 0}, "Width", 7000 - 600},
        {"left edge never below 0", 12, 0, 0.5, {-50, 0}, "Left", 0},
        {"top edge never above the band", 12, 0.5, 0, {0, -30}, "Top", 0},
    };
    for (const Case& c : cases) {
        DesignerFixture f;
        f.editor->Document().Report()->SetProperty("ColumnWidth", 7000);
        const int i = f.add(c.band, engine::ControlTypeLabel, 600, 300, 1500, 600);
        f.editor->Tools().Selection().SelectControls(false, i);
        const QRect g = f.control(i)->geometry();
        const QPoint handle = f.editor->picReport()->mapTo(
            f.editor, QPoint(g.left() + 3 + int(c.handleX * (g.width() - 7)), g.top() + 3 + int(c.handleY * (g.height() - 7))));
        f.drag(handle, handle + c.by);
        EXPECT_EQ(f.engineControl(i)->GetProperty(c.property).toInt(), c.expected) << c.name;
    }
}

// A click on a handle changes nothing; a drag of it by a pixel snaps only
// the edges it moves.
TEST(MoveResize, ADragOfAHandleSnapsItsEdgesOnly)
{
    DesignerFixture f;
    f.setAlignToGrid(true);
    const int i = f.add(12, engine::ControlTypeLabel, 610, 310, 1510, 610);
    f.editor->Tools().Selection().SelectControls(false, i);
    const QRect g = f.control(i)->geometry();
    const QPoint right = f.editor->picReport()->mapTo(f.editor, QPoint(g.right() - 3, g.top() + g.height() / 2));
    f.editor->InitNewUndoGroup();
    const qint16 group = f.editor->Document().Undo().CurrentGroup();
    f.click(right);
    EXPECT_EQ(f.engineControl(i)->GetProperty("Width").toInt(), 1510);
    EXPECT_EQ(f.editor->Document().Undo().CurrentGroup(), group) << "a click leaves nothing to undo";
    f.editor->InitNewUndoGroup();
    f.drag(right, right + QPoint(1, 0));
    EXPECT_EQ(f.engineControl(i)->GetProperty("Width").toInt(), 1531);
    EXPECT_EQ(f.engineControl(i)->GetProperty("Left").toInt(), 610);
    EXPECT_EQ(f.engineControl(i)->GetProperty("Height").toInt(), 610);
    const auto& records = f.editor->Document().Undo().Records(f.editor->Document().Undo().CurrentGroup());
    ASSERT_EQ(records.size(), 1u) << "no records for unchanged values";
    EXPECT_EQ(records[0].PropertyName, "Width");
}

// The design control shows the size the report holds once the handle is
// let go: also when the grid snaps the dragged edge back to where it was.
TEST(MoveResize, AnEdgeSnappedBackShowsTheSizeTheReportHolds)
{
    DesignerFixture f;
    f.setAlignToGrid(true);
    const int i = f.add(12, engine::ControlTypeLabel, 610, 310, 1510, 610);
    f.editor->Tools().Selection().SelectControls(false, i);
    const auto rightHandle = [&] {
        const QRect g = f.control(i)->geometry();
        return f.editor->picReport()->mapTo(f.editor, QPoint(g.right() - 3, g.top() + g.height() / 2));
    };
    f.drag(rightHandle(), rightHandle() + QPoint(1, 0));
    const int snapped = f.engineControl(i)->GetProperty("Width").toInt();
    ASSERT_EQ(snapped, 1531);
    ASSERT_EQ(f.control(i)->ControlWidth(), snapped);
    struct Case {
        const char* name;
        QPoint by;
        int width;
    } cases[] = {
        {"a pixel wider snaps back", {1, 0}, snapped},
        {"a pixel narrower snaps back", {-1, 0}, snapped},
    };
    const qint16 group = f.editor->Document().Undo().CurrentGroup();
    for (const Case& c : cases) {
        f.editor->InitNewUndoGroup();
        const QPoint from = rightHandle();
        f.drag(from, from + c.by);
        EXPECT_EQ(f.engineControl(i)->GetProperty("Width").toInt(), c.width) << c.name;
        EXPECT_EQ(f.control(i)->ControlWidth(), c.width) << c.name;
        EXPECT_EQ(f.editor->Document().Undo().CurrentGroup(), group) << c.name << ": nothing to undo";
    }
    // A drag the grid keeps: the design control and the report agree.
    const QPoint from = rightHandle();
    f.drag(from, from + QPoint(40, 0));
    EXPECT_GT(f.engineControl(i)->GetProperty("Width").toInt(), snapped);
    EXPECT_EQ(f.control(i)->ControlWidth(), f.engineControl(i)->GetProperty("Width").toInt());
}

TEST(MoveResize, ALineDraggedPastItsOtherEndFlips)
{
    DesignerFixture f;
    const int i = f.add(12, Line, 3000, 300, 1500, 600);
    f.editor->Tools().Selection().SelectControls(false, i);
    ASSERT_FALSE(f.control(i)->SlantUp());
    const QRect g = f.control(i)->geometry();
    const QPoint end = f.editor->picReport()->mapTo(f.editor, QPoint(g.right() - 3, g.bottom() - 3));
    // The bottom-right end is dragged left past the other end.
    f.drag(end, end + QPoint(-160, 0));
    EXPECT_TRUE(f.engineControl(i)->GetProperty("SlantUp").toBool());
    EXPECT_EQ(f.engineControl(i)->GetProperty("Left").toInt(), 3000 - 900);
    const auto& records = f.editor->Document().Undo().Records(f.editor->Document().Undo().CurrentGroup());
    // The turn is one record of the release's step, kept with its old value
    // (the geometry is asked about and written first, so a resize given up
    // for want of undo turns nothing over).
    const auto slant = std::find_if(records.begin(), records.end(),
                                    [](const auto& record) { return record.PropertyName == "SlantUp"; });
    ASSERT_NE(slant, records.end());
    EXPECT_EQ(slant->OldValue.toBool(), false);
    // One undo brings the line back as it was.
    f.editor->Document().RunUndoAction(UndoActionUndo);
    EXPECT_FALSE(f.engineControl(i)->GetProperty("SlantUp").toBool());
    EXPECT_EQ(f.engineControl(i)->GetProperty("Left").toInt(), 3000);
}

// A level or upright line is lengthened by either end, whichever way it is
// slanted: the other end stays where it was.
TEST(MoveResize, ALevelOrUprightLineIsLengthenedByEitherEnd)
{
    const struct {
        const char* name;
        int width, height;
        bool slantUp;
        bool firstEnd; // the left (level) or top (upright) end
    } cases[] = {
        {"level, right end", 1500, 0, false, false},  {"level, left end", 1500, 0, false, true},
        {"level slanted up, right end", 1500, 0, true, false}, {"level slanted up, left end", 1500, 0, true, true},
        {"upright, bottom end", 0, 900, false, false}, {"upright, top end", 0, 900, false, true},
        {"upright slanted up, bottom end", 0, 900, true, false}, {"upright slanted up, top end", 0, 900, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignerFixture f;
        const int i = f.add(12, Line, 3000, 600, c.width, c.height);
        if (c.slantUp) {
            f.editor->Document().SetControlProperty(f.engineControl(i), QStringLiteral("SlantUp"), true);
            ASSERT_TRUE(f.control(i)->SlantUp());
        }
        f.editor->Tools().Selection().SelectControls(false, i);
        const QRect g = f.control(i)->geometry();
        const bool level = c.height == 0;
        const QPoint onEnd = level ? QPoint(c.firstEnd ? g.left() + 3 : g.right() - 3, g.top() + g.height() / 2)
                                   : QPoint(g.left() + g.width() / 2, c.firstEnd ? g.top() + 3 : g.bottom() - 3);
        const QPoint end = f.editor->picReport()->mapTo(f.editor, onEnd);
        const QPoint outwards = level ? QPoint(c.firstEnd ? -20 : 20, 0) : QPoint(0, c.firstEnd ? -20 : 20);
        f.drag(end, end + outwards);
        const auto prop = [&](const char* name) { return f.engineControl(i)->GetProperty(name).toInt(); };
        const int left = prop("Left"), top = prop("Top"), width = prop("Width"), height = prop("Height");
        if (level) {
            EXPECT_GT(width, c.width) << "lengthened";
            EXPECT_EQ(c.firstEnd ? left + width : left, c.firstEnd ? 3000 + c.width : 3000) << "the other end stays";
            EXPECT_EQ(top, 600);
        } else {
            EXPECT_GT(height, c.height) << "lengthened";
            EXPECT_EQ(c.firstEnd ? top + height : top, c.firstEnd ? 600 + c.height : 600) << "the other end stays";
            EXPECT_EQ(left, 3000);
        }
        EXPECT_EQ(f.control(i)->SlantUp(), c.slantUp);
    }
}

// A line's end dragged anywhere, past the other end too, ends where the
// pointer let it go, and the other end stays where it was; with the grid on,
// only the dragged end snaps, and a level or upright line stays so.
TEST(MoveResize, ALinesDraggedEndFollowsThePointerAndTheOtherEndStays)
{
    using End = std::pair<int, int>; // twips of the band
    const auto ends = [](engine::ReportControl* line) {
        const int left = line->GetProperty("Left").toInt(), top = line->GetProperty("Top").toInt();
        const int right = left + line->GetProperty("Width").toInt(), bottom = top + line->GetProperty("Height").toInt();
        return line->GetProperty("SlantUp").toBool() ? std::pair{End{left, bottom}, End{right, top}}
                                                      : std::pair{End{left, top}, End{right, bottom}};
    };
    const struct {
        const char* name;
        int width, height;
        bool slantUp;
        bool firstEnd; // the end on the left (an upright line's top)
        QPoint by;     // pixels
        bool grid;
    } cases[] = {
        {"slanted down, first end right past the other", 1500, 600, false, true, {140, 0}, false},
        {"slanted down, second end left past the other", 1500, 600, false, false, {-140, 0}, false},
        {"slanted down, first end down past the other", 1500, 600, false, true, {0, 80}, false},
        {"slanted down, second end up past the other", 1500, 600, false, false, {0, -50}, false},
        {"slanted down, first end across both ways", 1500, 600, false, true, {140, 80}, false},
        {"slanted up, first end right past the other", 1500, 600, true, true, {140, 0}, false},
        {"slanted up, second end left and down past the other", 1500, 600, true, false, {-140, 60}, false},
        {"level, second end left past the other", 1500, 0, false, false, {-160, 0}, false},
        {"level, first end right past the other", 1500, 0, false, true, {160, 0}, false},
        {"upright, first end down past the other", 0, 900, false, true, {0, 100}, false},
        {"upright, second end up past the other", 0, 600, false, false, {0, -60}, false},
        {"level on the grid, first end", 1500, 0, false, true, {-17, 0}, true},
        {"level on the grid, second end", 1500, 0, false, false, {23, 0}, true},
        {"upright on the grid, second end", 0, 900, true, false, {0, 17}, true},
        {"slanted on the grid, first end", 1510, 610, false, true, {-17, 11}, true},
        {"slanted up on the grid, second end", 1510, 610, true, false, {23, 13}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignerFixture f;
        f.setAlignToGrid(c.grid);
        const int i = f.add(12, Line, 3000, 1200, c.width, c.height);
        if (c.slantUp)
            f.editor->Document().SetControlProperty(f.engineControl(i), QStringLiteral("SlantUp"), true);
        ASSERT_EQ(f.control(i)->SlantUp(), c.slantUp);
        f.editor->Tools().Selection().SelectControls(false, i);
        const auto [first, second] = ends(f.engineControl(i));
        const End dragged = c.firstEnd ? first : second;
        const End other = c.firstEnd ? second : first;
        const QRect g = f.control(i)->geometry();
        // The window point of a band point on the control's drawn frame.
        const auto windowPoint = [&](End p) {
            return f.editor->picReport()->mapTo(
                f.editor, QPoint(g.left() + 3 + (p.first - 3000) / 15, g.top() + 3 + (p.second - 1200) / 15));
        };
        const QPoint from = windowPoint(dragged);
        f.drag(from, from + c.by);
        const auto [newFirst, newSecond] = ends(f.engineControl(i));
        const bool otherIsFirst = newFirst == other;
        EXPECT_TRUE(otherIsFirst || newSecond == other) << "the other end stays";
        const End now = otherIsFirst ? newSecond : newFirst;
        if (!c.grid) {
            EXPECT_EQ(now, End(dragged.first + c.by.x() * 15, dragged.second + c.by.y() * 15)) << "under the pointer";
        } else {
            if (c.height == 0) {
                EXPECT_EQ(f.engineControl(i)->GetProperty("Height").toInt(), 0) << "level";
                EXPECT_EQ(now.second, dragged.second);
            }
            if (c.width == 0) {
                EXPECT_EQ(f.engineControl(i)->GetProperty("Width").toInt(), 0) << "upright";
                EXPECT_EQ(now.first, dragged.first);
            }
            EXPECT_NE(now, dragged) << "the end moved";
        }
        // One undo gives the line back as it was.
        f.editor->Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(ends(f.engineControl(i)), std::pair(first, second));
        EXPECT_EQ(f.control(i)->SlantUp(), c.slantUp);
    }
}

// An edge or a line's end dragged past the report's left edge, the band's
// top or the control's other edge is held there, and follows the pointer
// again once it comes back within the same drag; the other edge stays.
TEST(MoveResize, AnEdgeHeldAtALimitFollowsThePointerBack)
{
    enum Handle { LeftMiddle, TopMiddle, LineRightEnd, LineTopEnd };
    const struct {
        const char* name;
        int type, width, height;
        Handle handle;
        QPoint past, back; // pixels from the handle
        int left, top, expectedWidth, expectedHeight;
    } cases[] = {
        {"box, left edge past the report's edge", engine::ControlTypeLabel, 1500, 600, LeftMiddle, {-200, 0}, {-40, 0}, 900, 1200, 2100, 600},
        {"box, left edge past the right edge", engine::ControlTypeLabel, 1500, 600, LeftMiddle, {150, 0}, {40, 0}, 2100, 1200, 900, 600},
        {"box, top edge above the band", engine::ControlTypeLabel, 1500, 600, TopMiddle, {0, -120}, {0, -40}, 1500, 600, 1500, 1200},
        {"box, top edge past the bottom edge", engine::ControlTypeLabel, 1500, 600, TopMiddle, {0, 80}, {0, 20}, 1500, 1500, 1500, 300},
        {"level line, end past the report's edge", Line, 1500, 0, LineRightEnd, {-250, 0}, {-60, 0}, 1500, 1200, 600, 0},
        {"upright line, end above the band", Line, 0, 900, LineTopEnd, {0, -150}, {0, -40}, 1500, 600, 0, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignerFixture f;
        const int i = f.add(12, c.type, 1500, 1200, c.width, c.height);
        f.editor->Tools().Selection().SelectControls(false, i);
        const QRect g = f.control(i)->geometry();
        QPoint onHandle;
        switch (c.handle) {
        case LeftMiddle: onHandle = QPoint(g.left() + 3, g.top() + g.height() / 2); break;
        case TopMiddle: onHandle = QPoint(g.left() + g.width() / 2, g.top() + 3); break;
        case LineRightEnd: onHandle = QPoint(g.right() - 3, g.top() + 3); break;
        case LineTopEnd: onHandle = QPoint(g.left() + 3, g.top() + 3); break;
        }
        const QPoint from = f.editor->picReport()->mapTo(f.editor, onHandle);
        f.move(from);
        f.press(from);
        f.move(from + c.past / 2);
        f.move(from + c.past);
        f.move(from + c.back);
        f.release(from + c.back);
        const auto prop = [&](const char* name) { return f.engineControl(i)->GetProperty(name).toInt(); };
        EXPECT_EQ(prop("Left"), c.left);
        EXPECT_EQ(prop("Top"), c.top);
        EXPECT_EQ(prop("Width"), c.expectedWidth);
        EXPECT_EQ(prop("Height"), c.expectedHeight);
    }
}

// With the grid on, an edge held at the report's width stays there: the
// grid never takes it past. A selected control's grab handle takes the
// drag also where the frame of a control stacked over it lies.
TEST(MoveResize, AHandleHeldAtTheLimitOrUnderAnotherFrameResizesItsControl)
{
    {
        DesignerFixture f;
        f.setAlignToGrid(true);
        const int i = f.add(0, engine::ControlTypeLabel, 620, 300, 1500, 600);
        f.editor->Tools().Selection().SelectControls(false, i);
        const QRect g = f.control(i)->geometry();
        const QPoint right = f.editor->picReport()->mapTo(f.editor, QPoint(g.right() - 3, g.top() + g.height() / 2));
        f.drag(right, right + QPoint(700, 0));
        const auto prop = [&](const char* name) { return f.engineControl(i)->GetProperty(name).toInt(); };
        EXPECT_LE(prop("Left") + prop("Width"), 9000) << "past the report's width";
        EXPECT_GE(prop("Left") + prop("Width"), 9000 - 60) << "held at it";
        // The left handle then moves the left edge only: the right one stays
        // at the limit, whatever the grid makes of the width.
        const int rightEdge = prop("Left") + prop("Width");
        const QRect h = f.control(i)->geometry();
        const QPoint left = f.editor->picReport()->mapTo(f.editor, QPoint(h.left() + 3, h.top() + h.height() / 2));
        f.drag(left, left + QPoint(7, 0));
        EXPECT_GT(prop("Left"), 620);
        EXPECT_LE(prop("Left") + prop("Width"), 9000) << "past the report's width";
        EXPECT_NEAR(prop("Left") + prop("Width"), rightEdge, 15) << "the right edge stays";
    }
    {
        DesignerFixture f;
        const int box = f.add(12, 101, 600, 300, 1500, 600);
        const int line = f.add(12, Line, 1800, 0, 600, 1200);
        ASSERT_GT(line, 0);
        f.editor->Tools().Selection().SelectControls(false, box);
        const QRect g = f.control(box)->geometry();
        const QPoint right = f.editor->picReport()->mapTo(f.editor, QPoint(g.right() - 3, g.top() + g.height() / 2));
        f.drag(right, right + QPoint(20, 0));
        EXPECT_EQ(f.engineControl(box)->GetProperty("Left").toInt(), 600) << "resized, not moved";
        EXPECT_EQ(f.engineControl(box)->GetProperty("Width").toInt(), 1800);
        EXPECT_EQ(f.engineControl(line)->GetProperty("Left").toInt(), 1800);
    }
}

TEST(MoveResize, TheLayoutViewKeepsEveryBand)
{
    DesignerFixture f;
    const int i = f.add(25, engine::ControlTypeLabel, 600, 300, 1500, 600);
    f.editor->ToggleLayoutView();
    f.editor->Tools().Selection().SelectControls(false, i);
    const QPoint from = f.on(i, 700, 300);
    f.drag(from, from + QPoint(60, 60));
    EXPECT_EQ(f.engineControl(i)->GetProperty("SectionType").toInt(), 25);
    EXPECT_EQ(f.engineControl(i)->GetProperty("Left").toInt(), 1500);
    EXPECT_EQ(f.engineControl(i)->GetProperty("Top").toInt(), 1200);
}

} // namespace

namespace {

struct UndoState {
    qint16 current, redoTop;
    bool canUndo, canRedo;
    bool operator==(const UndoState&) const = default;
};

UndoState undoState(frmReportEditor& e)
{
    return {e.Document().Undo().CurrentGroup(), e.Document().Undo().RedoTop(), e.Document().CanUndo(),
            e.Document().Undo().CanRedo()};
}

TEST(MoveResize, AHandleClickThatChangesNothingLeavesTheUndoState)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    const int i = f.add(12, engine::ControlTypeLabel, 600, 300, 1500, 600);
    const int j = f.add(12, engine::ControlTypeLabel, 3000, 900, 1500, 600);
    e.Tools().Selection().SelectControls(true, -1);
    e.SetLastSelectedControl(qint16(i));
    e.Tools().Arrange().AlignControls(0);
    e.Tools().Arrange().AlignControls(1);
    e.Document().RunUndoAction(UndoActionUndo);
    const UndoState before = undoState(e);
    ASSERT_TRUE(before.canRedo);
    e.Tools().Selection().SelectControls(false, i);
    const QRect g = f.control(i)->geometry();
    f.click(e.picReport()->mapTo(&e, QPoint(g.right() - 3, g.top() + g.height() / 2)));
    EXPECT_EQ(f.engineControl(i)->GetProperty("Width").toInt(), 1500);
    EXPECT_TRUE(undoState(e) == before) << "no empty group, redo kept";
    e.Document().RunUndoAction(UndoActionRedo);
    EXPECT_EQ(f.engineControl(j)->GetProperty("Top").toInt(), 300) << "the redo still repeats the top alignment";
}

// The move of 1,000 controls in one band writes 2,000 records (Left and
// Top of each), and the band that grows to hold them one more: the one
// gesture is one step, and one Undo takes all of it back.
TEST(MoveResize, AMoveOfAThousandControlsUndoesInOneStep)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    QList<int> controls;
    for (int k = 0; k < 1000; ++k)
        controls << f.add(12, engine::ControlTypeLabel, 150 + (k % 40) * 210, 150 + (k / 40) * 210, 150, 150);
    e.Tools().Selection().SelectControls(true, -1);
    const int height = e.Document().Report()->Sections()->Item(12)->GetProperty("Height", false).toInt();
    const QPoint from = f.on(controls.first(), 75, 75);
    f.drag(from, from + QPoint(4, 4));
    ASSERT_EQ(f.engineControl(controls.first())->GetProperty("Left").toInt(), 210);
    ASSERT_GT(e.Document().Report()->Sections()->Item(12)->GetProperty("Height", false).toInt(), height);
    EXPECT_EQ(e.Document().Undo().RecordCount(e.Document().Undo().CurrentGroup()), 2001);
    const auto back = [&] {
        int n = 0;
        for (int k = 0; k < 1000; ++k)
            n += f.engineControl(controls[k])->GetProperty("Left").toInt() == 150 + (k % 40) * 210;
        return n;
    };
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(back(), 1000);
    EXPECT_EQ(e.Document().Report()->Sections()->Item(12)->GetProperty("Height", false).toInt(), height);
}

// Where the bands stand and the design controls lie: each band's top,
// height and whether it shows, each control's band and place.
QList<QList<double>> layoutOf(const DesignerFixture& f)
{
    QList<QList<double>> layout;
    for (int band = 0; band < frmReportEditor::BandCount; ++band)
        if (const SectionControl* b = f.editor->TablSectionCtrl(band))
            layout << QList<double>{double(band), b->Top(), double(b->SectionHeight()), double(b->IsVisible())};
    for (int i = 1; i <= f.editor->TablCtlUBound(); ++i)
        if (const TablControl* c = f.control(i))
            layout << QList<double>{double(c->SectionType()), c->ControlLeft(), c->ControlTop(), c->RelativeTop()};
    return layout;
}

// The release of a drag of n controls and its undo do the same work
// whatever n: the history's merge index is made at most once, and an undo
// of a move within the bands leaves them standing (one across bands stacks
// them anew). The bands and controls stand after the undo where they stood
// before the move and where a restack puts them. (What a release and an
// undo cost per control, BM_MoveCommitAllSelected and BM_UndoMoveAllSelected
// measure.)
TEST(MoveResize, AReleaseAndItsUndoBuildTheMergeIndexOnceAndRestackOnlyAcrossBands)
{
    struct Work {
        int indexBuilds = 0;
        int restacks = 0;
    };
    const auto run = [](int n, int toBand, Work& work) {
        DesignerFixture f;
        frmReportEditor& e = *f.editor;
        QList<int> controls;
        for (int k = 0; k < n; ++k)
            controls << f.add(12, engine::ControlTypeLabel, 150 + (k % 20) * 210, 150 + (k / 20) * 210, 150, 150);
        e.Tools().Selection().SelectControls(true, -1);
        const QList<QList<double>> before = layoutOf(f);
        const QPoint from = f.on(controls.first(), 75, 75);
        const QPoint to = toBand == 12 ? from + QPoint(8, 4) : f.at(toBand, 300, 100);
        f.move(from);
        f.press(from);
        f.move(from + QPoint(4, 4));
        f.move(to);
        const int builds = e.Document().Undo().MergeIndexBuilds();
        f.release(to);
        work.indexBuilds = e.Document().Undo().MergeIndexBuilds() - builds;
        EXPECT_EQ(f.control(controls.first())->SectionType(), toBand) << n;
        EXPECT_EQ(f.engineControl(controls.first())->GetProperty("SectionType").toInt(), toBand) << n;
        EXPECT_NE(layoutOf(f), before) << n;

        const int restacks = e.RestackCount();
        e.Document().RunUndoAction(UndoActionUndo);
        work.restacks = e.RestackCount() - restacks;
        for (int i : controls) {
            EXPECT_EQ(f.engineControl(i)->GetProperty("SectionType").toInt(), 12) << n << " " << i;
            EXPECT_EQ(f.control(i)->SectionType(), 12) << n << " " << i;
        }
        const QList<QList<double>> undone = layoutOf(f);
        EXPECT_EQ(undone, before) << n << " to band " << toBand;
        e.ReorgSections(-1);
        EXPECT_EQ(layoutOf(f), undone) << n << " to band " << toBand;
    };
    for (const int toBand : {12, 24}) {
        Work few, many;
        run(10, toBand, few);
        run(40, toBand, many);
        SCOPED_TRACE(toBand);
        EXPECT_LE(many.indexBuilds, 1);
        EXPECT_LE(few.indexBuilds, 1);
        EXPECT_EQ(many.restacks, toBand == 12 ? 0 : 1);
        EXPECT_EQ(few.restacks, many.restacks);
    }
}

} // namespace

// With the grid on, a control's place snaps within its band, where the grid
// is drawn: in a band whose top is off the grid too, and in the band a
// control is moved into.
TEST(MoveResize, PlacesSnapToTheGridOfTheirBand)
{
    enum Grab { TopHandle, BottomHandle, LineEnd, Middle };
    const struct {
        const char* name;
        int type;
        Grab grab;
        int toBand;  // -1: a drag by `by` within its band
        QPoint by;   // pixels; in another band: where released, in twips of it
    } cases[] = {
        {"top handle of a box", engine::ControlTypeLabel, TopHandle, -1, {0, -13}},
        {"bottom handle of a box", engine::ControlTypeLabel, BottomHandle, -1, {0, 13}},
        {"end of a slanted line", Line, LineEnd, -1, {9, 11}},
        {"end of a level line dragged a pixel off its row", Line, LineEnd, -1, {20, 1}},
        {"move within the band", engine::ControlTypeLabel, Middle, -1, {7, 9}},
        {"move into another band", engine::ControlTypeLabel, Middle, 24, {2000, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignerFixture f;
        f.setAlignToGrid(true);
        interaction::GridOptions grid;
        grid.alignToGrid = true;
        grid.gridX = f.options.GridX;
        grid.gridY = f.options.GridY;
        const auto onGrid = [&](int twips) {
            return interaction::GridPosition(twips, interaction::GridVertical, grid, false) == twips;
        };
        for (int band : {12, 24}) {
            const int bandTop = vb::CLng(f.editor->TablSectionCtrl(band)->ExternalTopOfSection());
            ASSERT_FALSE(onGrid(bandTop)) << "band " << band << " starts off the grid at " << bandTop;
        }
        const bool level = c.type == Line && c.by.y() == 1;
        // 2.0 cm and 1.0 cm: the control starts on the grid of its band.
        const int i = f.add(12, c.type, 3000, 1134, 1500, level ? 0 : 567);
        f.editor->Tools().Selection().SelectControls(false, i);
        const QRect g = f.control(i)->geometry();
        QPoint grab;
        switch (c.grab) {
        case TopHandle: grab = QPoint(g.left() + g.width() / 2, g.top() + 3); break;
        case BottomHandle: grab = QPoint(g.left() + g.width() / 2, g.bottom() - 3); break;
        case LineEnd: grab = QPoint(g.right() - 3, level ? g.top() + g.height() / 2 : g.bottom() - 3); break;
        case Middle: grab = QPoint(g.left() + g.width() / 2, g.top() + g.height() / 2); break;
        }
        const QPoint from = f.editor->picReport()->mapTo(f.editor, grab);
        if (c.toBand == -1) {
            f.drag(from, from + c.by);
        } else {
            f.move(from);
            f.press(from);
            f.move(from + QPoint(10, 10));
            const QPoint to = f.at(c.toBand, c.by.x(), c.by.y());
            f.move(to);
            f.release(to);
            EXPECT_EQ(f.engineControl(i)->GetProperty("SectionType").toInt(), c.toBand);
        }
        const int top = f.engineControl(i)->GetProperty("Top").toInt();
        const int bottom = top + f.engineControl(i)->GetProperty("Height").toInt();
        EXPECT_TRUE(top != 1134 || bottom != 1701 || c.grab == LineEnd) << "the gesture changed the control";
        EXPECT_TRUE(onGrid(top)) << "top " << top;
        EXPECT_TRUE(onGrid(bottom)) << "bottom " << bottom;
        if (level)
            EXPECT_EQ(f.engineControl(i)->GetProperty("Height").toInt(), 0) << "the level line stays level";
    }
}
