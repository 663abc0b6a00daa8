/*
 * Tests the zcResize scroll helper on a bare QWidget viewport. Values set from code are clamped to
 * the range from 0 to the maximum and raise no ScrollVert or ScrollHorz event, while a bar moved
 * as the user would move it raises one, and that handler may change the value. Frame wires a
 * 400x300 viewport with maxima of 100 horizontal and 200 vertical and logs every event value. The
 * other tests check where the bars lie along the edges, when they hide, and their step sizes.
 */
#include "common/controls/zcResize.h"

#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Members are built in declaration order, so the viewport exists before the constructor attaches
// resize to it.
struct Frame {
    QWidget viewport;
    zcResize resize;
    std::vector<qint32> vert;
    std::vector<qint32> horz;

    Frame()
    {
        viewport.resize(400, 300);
        resize.SetParentControl(&viewport);
        resize.SetMaxHorz(100);
        resize.SetMaxVert(200);
        // Handlers get the value by reference; these only record it, so each vector holds one
        // entry per raised event.
        QObject::connect(&resize, &zcResize::ScrollVert, [this](qint32& v) { vert.push_back(v); });
        QObject::connect(&resize, &zcResize::ScrollHorz, [this](qint32& v) { horz.push_back(v); });
    }
};

TEST(zcResize, ValuesSetByProgramAreClampedAndRaiseNoEvent)
{
    struct Case {
        qint32 set;
        qint32 expected;
        size_t events;
    } cases[] = {{50, 50, 0}, {-10, 0, 0}, {500, 200, 0}, {123, 123, 0}};
    Frame f;
    for (const Case& c : cases) {
        f.vert.clear();
        f.resize.SetValueVert(c.set);
        EXPECT_EQ(f.resize.ValueVert(), c.expected) << c.set;
        EXPECT_EQ(f.vert.size(), c.events) << c.set;
        EXPECT_EQ(f.resize.VerticalBar()->value(), c.expected);
    }
}

TEST(zcResize, AHandlerThatSnapsTheValueIsShownOnTheBar)
{
    QWidget viewport;
    viewport.resize(400, 300);
    zcResize resize;
    resize.SetParentControl(&viewport);
    resize.SetMaxVert(200);
    int calls = 0;
    // The handler snaps a dragged value down to a multiple of 5, so 12 becomes 10, and writes it
    // back with SetValueVert, which raises no second event; calls therefore stays at 1.
    QObject::connect(&resize, &zcResize::ScrollVert, [&](qint32& v) {
        ++calls;
        v = v / 5 * 5;
        resize.SetValueVert(v);
    });
    resize.VerticalBar()->setValue(12); // the user drags the bar
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(resize.ValueVert(), 10);
    EXPECT_EQ(resize.VerticalBar()->value(), 10);
}

TEST(zcResize, LoweringTheMaximumPullsTheValueBack)
{
    Frame f;
    f.resize.SetValueHorz(80);
    // Lowering the maximum below the current value of 80 clamps it to 30 without raising an event.
    f.resize.SetMaxHorz(30);
    EXPECT_EQ(f.resize.ValueHorz(), 30);
    EXPECT_TRUE(f.horz.empty());
}

TEST(zcResize, BarsLieAlongTheViewportEdgesAndShowOnlyWithRoomToScroll)
{
    Frame f;
    f.viewport.show();
    // e is the bar thickness; the vertical bar runs down the right edge and the horizontal one
    // along the bottom, each shortened by e so the two bars do not overlap in the corner.
    const int e = f.resize.BarExtent();
    EXPECT_EQ(f.resize.VerticalBar()->geometry(), QRect(400 - e, 0, e, 300 - e));
    EXPECT_EQ(f.resize.HorizontalBar()->geometry(), QRect(0, 300 - e, 400 - e, e));
    f.viewport.resize(500, 250);
    EXPECT_EQ(f.resize.VerticalBar()->geometry(), QRect(500 - e, 0, e, 250 - e));
    f.resize.SetMaxHorz(0);
    EXPECT_FALSE(f.resize.HorizontalBar()->isVisible());
    // With no horizontal range the bottom bar hides, and the vertical bar then takes the full
    // height of 250.
    EXPECT_EQ(f.resize.VerticalBar()->geometry(), QRect(500 - e, 0, e, 250));
    f.resize.SetActivated(false);
    EXPECT_FALSE(f.resize.VerticalBar()->isVisible());
}

TEST(zcResize, StepsFollowTheSettings)
{
    Frame f;
    f.resize.SetSmallChangeVert(5);
    f.resize.SetLargeChangeVert(40);
    EXPECT_EQ(f.resize.VerticalBar()->singleStep(), 5);
    EXPECT_EQ(f.resize.VerticalBar()->pageStep(), 40);
    EXPECT_EQ(f.resize.LargeChangeVert(), 40);
}

} // namespace
