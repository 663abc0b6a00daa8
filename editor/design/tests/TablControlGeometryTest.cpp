// Geometry of the report control inside its extender, selection, grab
// handles, hit tests and click-through.

#include "TablControlTestSupport.h"

#include "editor/design/DesignControlLayer.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"

#include <QCoreApplication>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <malloc.h>

#include <vector>

using namespace TablControlTest;
using namespace TablControlTypes;

TEST(TablControlGeometry, ResizePosFindsEveryHandle)
{
    // Move places the extender at (300, 600), 1905 by 705 twips. The control inside it starts 45
    // twips further in on each axis, at (345, 645).
    auto control = makeControl(100);
    control->Move(300, 600, 1905, 705);
    // Unselected: no handle anywhere.
    EXPECT_EQ(control->ResizePos(2160, 1260), 0);
    // Once the control is selected, ResizePos codes the handle under a point, as the table shows:
    // top-left 3, top middle 1, top-right 5, left 2, right 4, bottom-left 10, bottom middle 8,
    // bottom-right 12, and 0 elsewhere.
    control->setSelected(true);
    struct Row {
        double x, y;
        qint32 expected;
    };
    // Handle centres: columns 45, 952, 1860 and rows 45, 352, 660 from the extender's corner.
    const Row rows[] = {
        {345, 645, 3},   {1252, 645, 1},  {2160, 645, 5},   {345, 952, 2},    {2160, 952, 4},
        {345, 1260, 10}, {1252, 1260, 8}, {2160, 1260, 12}, {1252, 952, 0},   {375, 675, 3},
        {376, 645, 0},   {315, 615, 3},   {314, 645, 0},    {2190, 1290, 12}, {800, 645, 0},
    };
    // A point counts for a handle up to 30 twips from its centre. (375, 675) and (315, 615) still
    // give 3 at the top-left corner, while 376 or 314 on the same row give 0, and (800, 645) falls
    // between handles.
    for (const Row& row : rows)
        EXPECT_EQ(control->ResizePos(row.x, row.y), row.expected) << row.x << "," << row.y;
}

TEST(TablControlGeometry, ResizePosOnANarrowControlReportsOverlappingColumns)
{
    auto control = makeControl(101, 135, 705);
    control->setSelected(true);
    // On a control 135 twips wide the handles of the three columns overlap at (60, 45). The code 7
    // is the bitwise or of the top-left 3, the top middle 1 and the top-right 5.
    EXPECT_EQ(control->ResizePos(60, 45), 7);
}

TEST(TablControlGeometry, ResizePosTreatsALineLikeAnyControl)
{
    auto control = makeControl(102);
    control->setSelected(true);
    // A line of type 102 gives the same code as any control: its top middle handle gives 1.
    EXPECT_EQ(control->ResizePos(952, 45), 1);
}

TEST(TablControlGeometry, HandlesAreOneHandleWideAndSitOnTheFrame)
{
    auto control = makeControl(100);
    const auto& handles = control->Items().handles;
    // Every handle's rect is HandleSize square, whatever the size of the control.
    for (const auto& handle : handles)
        EXPECT_EQ(handle.rect.size(), QSize(HandleSize, HandleSize));
    EXPECT_EQ(control->ControlWidth(), 1800);
    EXPECT_EQ(control->ControlHeight(), 600);
    // Handle rects are placed by their top-left corners at 0, half and the full size of the 1800
    // by 600 control, on both axes.
    EXPECT_EQ(handles[1].rect.topLeft(), QPoint(900, 0));
    EXPECT_EQ(handles[2].rect.topLeft(), QPoint(1800, 0));
    EXPECT_EQ(handles[3].rect.topLeft(), QPoint(0, 300));
    EXPECT_EQ(handles[4].rect.topLeft(), QPoint(1800, 300));
    EXPECT_EQ(handles[5].rect.topLeft(), QPoint(0, 600));
    EXPECT_EQ(handles[6].rect.topLeft(), QPoint(900, 600));
    EXPECT_EQ(handles[7].rect.topLeft(), QPoint(1800, 600));
}

TEST(TablControlGeometry, HitTestOverATableOfPoints)
{
    struct Row {
        int type;
        int backStyle;
        double x, y;
        int expected;
    };
    const Row rows[] = {
        // 5 pixels inside any edge is the edge for every type.
        {100, 0, 75, 352, HitEdge},
        {101, 1, 952, 75, HitEdge},
        {102, 0, 1830, 352, HitEdge},
        {103, 0, 952, 630, HitEdge},
        {118, 0, 75, 30, HitEdge},
        // The middle.
        {101, 0, 952, 352, HitTransparent},
        {101, 1, 952, 352, HitControl},
        {102, 0, 952, 352, HitTransparent},
        {112, 0, 952, 352, HitTransparent},
        {112, 1, 952, 352, HitControl},
        {100, 0, 952, 352, HitControl},
        {109, 0, 952, 352, HitControl},
        {105, 0, 952, 352, HitControl},
        {106, 0, 952, 352, HitControl},
        {-1, 0, 952, 352, HitControl},
        {150, 0, 952, 352, HitControl},
        // A picture control without a picture: the image's design place.
        {103, 0, 600, 300, HitControl},
        {103, 0, 1500, 300, HitTransparent},
        {160, 1, 1500, 300, HitControl},
    };
    // Each row builds a fresh control, so neither type nor back style carries over from one row to
    // the next.
    for (const Row& row : rows) {
        auto control = makeControl(row.type);
        // Back style 0 is the transparent case in these rows. For types 101 and 112 the middle
        // then passes the hit through, while back style 1 makes it a control hit.
        control->setBackStyle(row.backStyle);
        SCOPED_TRACE(::testing::Message() << row.type << " at " << row.x << "," << row.y);
        // With back style 0, types 100, 105, 106, 109, 150 and -1 still give HitControl in the
        // middle. A line, type 102, passes the hit through there.
        EXPECT_EQ(control->HitTestPoint(row.x, row.y), row.expected);
    }
}

TEST(TablControlGeometry, TransparentLabelHitsOnItsTextOnly)
{
    auto control = makeControl(100);
    control->setBackStyle(0);
    control->setBorderWidth(8);
    // Redraw lays out the text again, so the hit test uses the 8-pixel border.
    control->Redraw();
    // The text starts 8 pixels inside the frame, at 45 + 120 twips.
    EXPECT_EQ(control->HitTestPoint(140, 352), HitTransparent);
    // Point 140 falls short of the text's start and passes through, while 165 is the first point
    // of the text.
    EXPECT_EQ(control->HitTestPoint(165, 352), HitControl);
}

TEST(TablControlGeometry, ControlLeftClampsAtTheMargin)
{
    auto control = makeControl(100);
    // A left of 30 is inside the 45-twip margin, so the control snaps to 0 and the extender moves
    // to -45 to keep the margin around it.
    control->setControlLeft(30);
    EXPECT_EQ(control->ControlLeft(), 0);
    EXPECT_EQ(control->Left(), -45);
    control->setControlLeft(45);
    EXPECT_EQ(control->ControlLeft(), 45);
    // Fractional twips are cut toward zero, so 1000.5 becomes 1000.
    control->setControlLeft(1000.5);
    EXPECT_EQ(control->ControlLeft(), 1000);

    auto pageBreak = makeControl(118);
    // A page break's left stays 0, whatever left it is asked for.
    pageBreak->setControlLeft(500);
    EXPECT_EQ(pageBreak->ControlLeft(), 0);
}

TEST(TablControlGeometry, ControlTopStaysInsideItsBand)
{
    auto control = makeControl(100);
    // The band of type 12 starts at 1000 twips. A top above the band is raised to the band's top,
    // so 500 becomes 1000, and RelativeTop, measured from the band, is 0.
    control->setSectionType(1000, 12);
    control->setControlTop(500);
    EXPECT_EQ(control->ControlTop(), 1000);
    EXPECT_EQ(control->RelativeTop(), 0);
    // RelativeTop adds to the band's top, so 240 gives 1240.
    control->setRelativeTop(240);
    EXPECT_EQ(control->ControlTop(), 1240);
}

TEST(TablControlGeometry, BandTopInsideTheMarginEndsTheClamp)
{
    auto control = makeControl(100);
    // The band's top, 30, is less than the 45-twip margin, so the control is not raised to the
    // band. Asked for 10, it lands at 0, the same snap as the left edge.
    control->setSectionType(30, 12);
    control->setControlTop(10); // must return
    EXPECT_EQ(control->ControlTop(), 0);
}

// A place given at once lands where the two setters put it, on the
// widget too, with one move of the widget.
TEST(TablControlGeometry, PlaceAtOnceEqualsLeftThenTop)
{
    struct Case {
        const char* what;
        int type;
        double bandTop, left, top;
    } cases[] = {
        {"inside its band", 100, 1000, 1500, 1300},
        {"above its band", 100, 1000, 1500, 500},
        {"band top inside the margin", 100, 30, 700, 10},
        {"left of the surface", 101, 0, -200, 400},
        {"page break", 118, 0, 500, 600},
    };
    for (const Case& c : cases) {
        // Two identical controls are built: one is placed by the two setters and the other by
        // setControlPlace. The cases cover the clamps above, a page break included.
        auto apart = makeControl(c.type);
        auto atOnce = makeControl(c.type);
        for (TablControl* control : {apart.get(), atOnce.get()}) {
            control->setSectionType(qint32(c.bandTop), 12);
            control->show();
        }
        apart->setControlLeft(c.left);
        apart->setControlTop(c.top);
        int moves = 0;
        // The filter counts Move events reaching the widget, and returning false lets each event
        // through unchanged.
        struct MoveCounter : QObject {
            int& count;
            explicit MoveCounter(int& n) : count(n) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                count += event->type() == QEvent::Move;
                return false;
            }
        } counter(moves);
        atOnce->installEventFilter(&counter);
        atOnce->setControlPlace(c.left, c.top);
        EXPECT_EQ(atOnce->ControlLeft(), apart->ControlLeft()) << c.what;
        EXPECT_EQ(atOnce->ControlTop(), apart->ControlTop()) << c.what;
        EXPECT_EQ(atOnce->geometry(), apart->geometry()) << c.what;
        // setControlPlace moves the widget once or not at all, never once for each coordinate.
        EXPECT_LE(moves, 1) << c.what;
        // Nothing stays held: a later single change reaches the widget.
        atOnce->setControlLeft(c.left + 1500);
        apart->setControlLeft(c.left + 1500);
        EXPECT_EQ(atOnce->geometry(), apart->geometry()) << c.what;
    }
}

TEST(TablControlGeometry, SectionTypeMovesTheControlWithItsBand)
{
    auto control = makeControl(100);
    // Setting the section type together with a band top moves the control onto that band's top,
    // 2000.
    control->setSectionType(2000, 5);
    EXPECT_EQ(control->SectionType(), 5);
    EXPECT_EQ(control->ControlTop(), 2000);
    // Changing only the type, with the same band top, leaves the top at 2000.
    control->setSectionType(2000, 6);
    EXPECT_EQ(control->ControlTop(), 2000);
}

TEST(TablControlGeometry, NegativeWidthTurnsALineOver)
{
    auto line = makeControl(102);
    line->Move(1000, 0, 1905, 705);
    line->setControlWidth(-300);
    // Turned over at its other end, it reaches as far beyond it as it was
    // asked to: the end dragged past the other stays where it was taken.
    EXPECT_EQ(line->Left(), 700);
    EXPECT_TRUE(line->SlantUp());
    EXPECT_EQ(line->ControlWidth(), 300);
    // Never beyond the report's left edge.
    auto nearEdge = makeControl(102);
    nearEdge->Move(100, 0, 1905, 705);
    // From a left of 100, a width of -1000 would reach past 0, so the flipped line stops at
    // ControlLeft 0 and still slants up.
    nearEdge->setControlWidth(-1000);
    EXPECT_EQ(nearEdge->ControlLeft(), 0);
    EXPECT_TRUE(nearEdge->SlantUp());

    auto rectangle = makeControl(101);
    rectangle->Move(1000, 0, 1905, 705);
    // A rectangle has no turned-over form: a negative width leaves it at width 0 with its left
    // unchanged.
    rectangle->setControlWidth(-300);
    EXPECT_EQ(rectangle->Left(), 1000);
    EXPECT_EQ(rectangle->ControlWidth(), 0);
}

TEST(TablControlGeometry, ChangePosAndSizeKeepsTheRightEdgeWhenTheLeftStops)
{
    auto control = makeControl(100);
    control->setControlLeft(200);
    // SavePos records the starting rect (200, 45, 1800, 600), and ChangePosAndSize applies its
    // deltas to that rect.
    control->SavePos();
    EXPECT_EQ(control->SavedRect(), QRect(200, 45, 1800, 600));
    // The deltas are for left, top, width and height. The left, 200 - 500 = -300, is clamped to 0.
    control->ChangePosAndSize(-500, 0, 500, 0);
    // The left edge stopped 300 twips early, so 300 less width is added.
    EXPECT_EQ(control->ControlLeft(), 0);
    EXPECT_EQ(control->ControlWidth(), 2000);
    EXPECT_EQ(control->ControlLeft() + control->ControlWidth(), 200 + 1800);
}

TEST(TablControlGeometry, ChangePosAndSizeKeepsVisibility)
{
    QWidget container;
    auto shown = makeControl(100);
    auto hidden = makeControl(100);
    shown->setContainer(&container);
    hidden->setContainer(&container);
    shown->show();
    hidden->hide();
    for (TablControl* control : {shown.get(), hidden.get()}) {
        control->SavePos();
        // Left, top, width and height each grow by 100 from the saved rect: ControlLeft becomes 45
        // + 100 = 145 and the height 600 + 100 = 700.
        control->ChangePosAndSize(100, 100, 100, 100);
    }
    EXPECT_TRUE(shown->Visible());
    EXPECT_FALSE(hidden->Visible());
    EXPECT_EQ(shown->ControlLeft(), 145);
    EXPECT_EQ(shown->ControlHeight(), 700);
}

TEST(TablControlGeometry, TheTemplateIsNeverSelected)
{
    // The fourth argument, 0, makes this control the template.
    auto control = makeControl(100, 1905, 705, 0);
    // Heard collects what the control reports, so its empty selections list shows that selecting
    // the template reported nothing.
    const Heard* heard = new Heard(*control);
    control->setSelected(true);
    EXPECT_FALSE(control->Selected());
    EXPECT_EQ(heard->selections.size(), 0);
    EXPECT_TRUE(visibleHandles(*control).isEmpty());
}

TEST(TablControlGeometry, TheHandlesFollowTheSelectionItReads)
{
    auto control = makeControl(100);
    OwnSelection* selection = nullptr;
    // The control's selection store is found among its QObject children by its type.
    for (QObject* child : control->children())
        if (auto* own = dynamic_cast<OwnSelection*>(child))
            selection = own;
    ASSERT_NE(selection, nullptr);
    const Heard* heard = new Heard(*control);
    // Changed elsewhere, the selection is read at once; the handles follow
    // when the control is told.
    selection->SelectControl(control->Tag(), true);
    EXPECT_TRUE(control->Selected());
    EXPECT_TRUE(visibleHandles(*control).isEmpty());
    // ShowSelection compares with what it last showed, so the first call shows the eight handles
    // and reports once.
    control->ShowSelection();
    EXPECT_EQ(visibleHandles(*control), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(heard->selections.size(), 1);
    control->ShowSelection();
    EXPECT_EQ(heard->selections.size(), 1) << "told again without a change, it tells nothing";
    // Deselecting through the control writes back to the store, hides the handles and reports a
    // second time.
    control->setSelected(false);
    EXPECT_FALSE(selection->IsControlSelected(control->Tag()));
    EXPECT_TRUE(visibleHandles(*control).isEmpty());
    EXPECT_EQ(heard->selections.size(), 2);
}

TEST(TablControlGeometry, SelectingALineShowsItsEnds)
{
    auto line = makeControl(102);
    line->setSelected(true);
    // A line shows only handles 1 and 8, the two ends it runs between.
    EXPECT_EQ(visibleHandles(*line), (QList<int>{1, 8}));
}

TEST(TablControlGeometry, SelectingAPageBreakRecoloursItsMarks)
{
    auto control = makeControl(118);
    // MarkPointBack sets the fill of the page-break marks while the control is selected, and a
    // page break shows no grab handles.
    control->setMarkPointBack(0x00FF00);
    control->setSelected(true);
    for (const auto& mark : control->Items().pageBreak)
        EXPECT_EQ(mark.fill, 0x00FF00);
    EXPECT_TRUE(visibleHandles(*control).isEmpty());
    // Once deselected, the marks return to fill 0.
    control->setSelected(false);
    for (const auto& mark : control->Items().pageBreak)
        EXPECT_EQ(mark.fill, 0);
}

TEST(TablControlGeometry, ControlRectIsTheExtenderLessTheMargin)
{
    auto control = makeControl(100);
    control->Move(300, 600, 1905, 705);
    // This is the extender at (300, 600), 1905 by 705, less the 45-twip margin: left 345, top 645,
    // right 300 + 1860 = 2160 and bottom 600 + 660 = 1260.
    const TablRect expected{345, 645, 2160, 1260};
    EXPECT_EQ(control->GetControlRect(), expected);
}

TEST(TablControlGeometry, ClicksPassThroughTransparentParts)
{
    QWidget container;
    container.resize(400, 200);
    auto back = makeControl(101, 3000, 1500);
    auto front = makeControl(101, 3000, 1500);
    back->setContainer(&container);
    front->setContainer(&container);
    // Both controls cover the same place. The front one, created second, lies above and is
    // transparent in its middle, while the back one is opaque.
    back->setBackStyle(1);
    front->setBackStyle(0);
    back->show();
    front->show();
    container.show();

    const QPoint middle(100, 50);
    // One hit test asks every control under the point, front to back.
    DesignControlLayer* layer = DesignControlLayer::existing(&container);
    ASSERT_TRUE(layer);
    const quint64 tests = layer->hitTests();
    // The second argument identifies the event, and hitTests counts the tests actually run.
    const auto& hits = layer->hitTest(middle, 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].control, front.get());
    EXPECT_EQ(hits[0].result, HitTransparent);
    EXPECT_EQ(hits[1].control, back.get());
    EXPECT_EQ(hits[1].result, HitControl);
    // taker picks the first control, from front to back, whose result is not HitTransparent: here
    // the back control.
    EXPECT_EQ(DesignControlLayer::taker(hits), back.get());
    // Asking again with the same point and event id is answered from the earlier result, so no new
    // test is run.
    layer->hitTest(middle, 1);
    EXPECT_EQ(layer->hitTests(), tests + 1) << "the same point of the same event is asked once";
    // A new event id at (2, 50) runs a new test. That point is on the front control's edge, which
    // counts as a hit even on a transparent control.
    EXPECT_EQ(DesignControlLayer::taker(layer->hitTest(QPoint(2, 50), 2)), front.get()) << "the front control's edge takes the point";

    using Mouse = DesignControlListener::Mouse;
    const Heard* backHeard = new Heard(*back);
    const Heard* frontHeard = new Heard(*front);
    // The container hands its mouse events to the controls on it.
    QTest::mousePress(&container, Qt::LeftButton, Qt::ShiftModifier, front->mapToParent(middle));
    QTest::mouseRelease(&container, Qt::LeftButton, Qt::ShiftModifier, front->mapToParent(middle));
    EXPECT_EQ(frontHeard->count(Mouse::Down), 0);
    ASSERT_EQ(backHeard->count(Mouse::Down), 1);
    const Heard::Press down = backHeard->mouse.at(0);
    EXPECT_EQ(down.what, Mouse::Down);
    // The left button is reported as 1 and Shift as 1. The x of 100 pixels becomes 100 * 15 = 1500
    // twips in the back control.
    EXPECT_EQ(down.button, 1);
    EXPECT_EQ(down.shift, 1);
    EXPECT_FLOAT_EQ(down.x, 1500);
    EXPECT_EQ(backHeard->count(Mouse::Up), 1);

    // A right press on the front control's edge goes to the front control with button 2.
    QTest::mousePress(&container, Qt::RightButton, Qt::NoModifier, front->mapToParent(QPoint(2, 50)));
    ASSERT_EQ(frontHeard->count(Mouse::Down), 1);
    EXPECT_EQ(frontHeard->mouse.at(0).button, 2);
}

// One step of a gesture asks its layer for one repaint where the control
// was and now is, when the two meet.
TEST(TablControlGeometry, EachStepOfAGestureAsksOneRepaint)
{
    const struct {
        const char* step;
        void (*change)(TablControl&);
        int rectangles;
    } cases[] = {
        {"widened by a pixel", [](TablControl& c) { c.setControlWidth(c.ControlWidth() + 15); }, 1},
        {"made lower by a pixel", [](TablControl& c) { c.setControlHeight(c.ControlHeight() + 15); }, 1},
        {"moved by eight pixels", [](TablControl& c) { c.setControlLeft(c.ControlLeft() + 120); }, 1},
        {"placed and sized at once", [](TablControl& c) { c.Move(600, 700, 2100, 900); }, 1},
        {"moved clear of where it was", [](TablControl& c) { c.setControlTop(c.ControlTop() + 3000); }, 2},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.resize(400, 400);
        QWidget surface(&window);
        surface.setGeometry(0, 0, 400, 400);
        // Each case gets a fresh window, surface and control, so no repaint left pending by one
        // case reaches the next.
        auto control = makeControl();
        control->setParent(&surface);
        control->Move(450, 600, 1905, 705);
        control->show();
        DesignControlLayer* layer = DesignControlLayer::of(&surface);
        ASSERT_NE(layer, nullptr);
        window.show();
        // Processing events lets the first paint take up whatever the show queued, so the pending
        // count starts at 0.
        QCoreApplication::processEvents();
        ASSERT_EQ(layer->pendingRectangles(), 0);
        const QRect before = control->geometry();
        c.change(*control);
        // A change whose old and new rects meet asks for one rectangle. A move of 3000 twips, 200
        // pixels, down takes the control clear of its old place, so two rectangles are pending.
        EXPECT_EQ(layer->pendingRectangles(), c.rectangles) << c.step;
        EXPECT_NE(control->geometry(), before) << c.step;
    }
}

// What a report of thousands of controls holds in memory is mostly its
// design controls: each is the state it shows of its report's control,
// with nothing of a window element of its own. Counted in heap bytes, on a
// shown container, beside the report's controls made before.
TEST(TablControlGeometry, ADesignControlHoldsLittleMemory)
{
    constexpr int Count = 2000;
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    ASSERT_NE(report, nullptr);
    // Index 0 holds nullptr, so shown[i] is the report control made in step i, with the numbering
    // starting at 1.
    std::vector<engine::ReportControl*> shown{nullptr};
    for (int i = 1; i <= Count + 1; ++i) {
        engine::ReportControl* made = report->AddControl(engine::SectionDetail, ControlTypeLabel, QStringLiteral("L%1").arg(i));
        ASSERT_NE(made, nullptr);
        // The lefts run across 20 columns and the tops down 20 rows, 150 twips apart, so the
        // pattern repeats every 400 controls.
        made->SetProperty(QStringLiteral("Left"), 150 * (i % 20));
        made->SetProperty(QStringLiteral("Top"), 150 * (i / 20 % 20));
        made->SetProperty(QStringLiteral("Width"), 1500);
        made->SetProperty(QStringLiteral("Height"), 300);
        made->SetProperty(QStringLiteral("FontName"), QStringLiteral("DejaVu Sans"));
        shown.push_back(made);
    }
    QWidget container;
    container.resize(400, 400);
    container.show();
    std::vector<TablControl*> controls;
    // The vector is reserved in advance, so its growth is not counted in the controls' heap.
    controls.reserve(Count + 1);
    const auto make = [&container, &controls, &shown](int index) {
        auto* control = new TablControl(&container);
        control->setIndex(index);
        control->ApplyProperties(shown[size_t(index)], 0);
        control->show();
        controls.push_back(control);
    };
    make(1); // the container's layer and what is made once
    QCoreApplication::processEvents();
    // The uordblks field of glibc's mallinfo2 gives the bytes in use from malloc. The difference
    // therefore covers only the 2000 controls made after the first.
    const size_t before = mallinfo2().uordblks;
    for (int i = 2; i <= Count + 1; ++i)
        make(i);
    const size_t after = mallinfo2().uordblks;
    const double perControl = double(after - before) / Count;
    // RecordProperty stores the measured figure with the test's result.
    RecordProperty("bytes_per_control", int(perControl));
    // A control of its own window element took more than 2,900 bytes; one
    // with every item unpacked, its caption layout and page-break marks
    // held whether used or not, 1,841.
    EXPECT_LT(perControl, 1200.0);
    // The controls are deleted before the report they were made from is closed.
    for (TablControl* control : controls)
        delete control;
    engine::ReportEngine::instance()->CloseReport(report);
}
