/*
 * Tests movControl, the outline frame dragged over selected controls, with fake controls and real
 * TablControls in two bands of one FakeHost. The tests check that an empty frame stays empty and
 * that a group stops at the left edge, at the top and at MaxRight. They check that moves snap to
 * the grid measured from a band's inside top, and that a group spanning bands only moves sideways.
 * They also check that line outlines follow their slant, that a resize is signalled only while
 * showing, and that painted outlines match a cosmetic pen pixel for pixel.
 */
#include "editor/design/DesignControlSettings.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/movControl.h"
#include "editor/design/tests/DesignTestSupport.h"

#include "common/vb/Units.h"

#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Two bands in one container: band 0 at 0 (inside top 285), band 12 at
// 1500 twips (inside top 1785).
class Outlines : public ::testing::Test {
protected:
    // Each test starts with the two bands placed, the host handed to the frame, and the frame
    // cleared of controls.
    void SetUp() override
    {
        container.resize(800, 600);
        header.SetTop(0);
        detail.SetTop(1500);
        // Pairs band numbers 0 and 12 with their section controls, so the fake controls below can
        // name their band by number.
        host.bands = {{0, &header}, {12, &detail}};
        frame.SetHost(&host);
        frame.Clear();
    }

    QWidget container;
    SectionControl header{0, &container};
    SectionControl detail{12, &container};
    FakeHost host;
    movControl frame{&container};
};

TEST_F(Outlines, EmptyFrameStaysEmpty)
{
    // A null control adds nothing: the frame keeps no controls and zero size.
    frame.AddControl(nullptr);
    frame.Show();
    EXPECT_FALSE(frame.HasControls());
    EXPECT_EQ(frame.Width(), 0);
    EXPECT_EQ(frame.Height(), 0);
}

TEST_F(Outlines, GroupStopsAtTheLeftEdge)
{
    // The farthest right edge is b at 300 + 300 = 600, or c at 900 + 300 = 1200. So the width is
    // 1200 + 15 = 1215, one pixel beyond it.
    FakeControl a(12, 600, 2000, 300, 200), b(12, 300, 2100, 300, 200), c(12, 900, 1900, 300, 200);
    for (const FakeControl* control : {&a, &b, &c})
        frame.AddControl(control);
    frame.Show();
    EXPECT_EQ(frame.SmallestLeft(), 300);
    EXPECT_FALSE(frame.HasMoved());
    EXPECT_EQ(frame.ChangedWidth(), 0);
    EXPECT_EQ(frame.ChangedHeight(), 0);
    EXPECT_EQ(frame.Width(), 1215) << "one pixel beyond the farthest outline";

    // A move of -500 would put the leftmost outline at -200, so the offset is held at -300, which
    // brings it exactly to 0.
    frame.MoveControls(-500, 0, 100000);
    EXPECT_EQ(frame.OffsetX(), -300);
    EXPECT_EQ(frame.Left(), -300);
    EXPECT_TRUE(frame.HasMoved());
}

TEST_F(Outlines, SlowDragSnapsToTheGridFromTheBandsInsideTop)
{
    host.step = 100;
    FakeControl a(12, 310, 1885, 500, 300); // 100 twips below the band's inside top
    frame.AddControl(&a);
    frame.Show();

    // Left: 310 + 30 = 340, which rounds to the nearest step, 300. Top: 1885 + 20 = 1905 is 120
    // below 1785, which rounds to 100, so Top stays 0.
    frame.MoveControls(30, 20, 100000);
    EXPECT_EQ(frame.Left(), 300 - 310) << "340 snaps back to 300";
    EXPECT_EQ(frame.Top(), 0) << "120 below the inside top snaps to 100";
    // The raw offsets build up. Left 310 + 60 = 370 rounds to 400. Top is 140 below the inside
    // top, which still rounds to 100. After the third move it is 160 below, which rounds to 200.
    frame.MoveControls(30, 20, 100000);
    EXPECT_EQ(frame.Left(), 400 - 310) << "the collected 60 twips reach the next step";
    EXPECT_EQ(frame.Top(), 1785 + 100 - 1885);
    frame.MoveControls(0, 20, 100000);
    EXPECT_EQ(frame.Top(), 1785 + 200 - 1885);
    EXPECT_GT(host.gridCalls, 0);
}

TEST_F(Outlines, GroupStopsAtTheTopAndAtMaxRight)
{
    // Right edge 1000 + 3985 = 4985, plus one pixel, gives width 5000.
    FakeControl a(12, 1000, 1800, 3985, 200);
    frame.AddControl(&a);
    frame.Show();
    EXPECT_EQ(frame.Width(), 5000);

    // Moving 2000 right would pass MaxRight, so the offset stops at 6000 - 4985 = 1015.
    frame.MoveControls(2000, 0, 6000);
    EXPECT_EQ(frame.OffsetX(), 6000 - (5000 - 15));
    EXPECT_EQ(frame.Left() + frame.Width() - 15, 6000) << "right edge less a pixel at MaxRight";

    // The top 1800 cannot go above 0, so the offset stops at -1800.
    frame.MoveControls(0, -5000, 6000);
    EXPECT_EQ(frame.OffsetY(), -1800);
    EXPECT_EQ(frame.Top(), -1800);
}

TEST_F(Outlines, GroupAcrossBandsMovesOnlySideways)
{
    FakeControl a(0, 500, 400, 300, 200), b(12, 800, 1900, 300, 200);
    frame.AddControl(&a);
    frame.AddControl(&b);
    frame.Show();
    EXPECT_TRUE(frame.MoreSections());

    // A move across bands keeps only its sideways part. A purely vertical move therefore leaves
    // the frame unmoved, and the second move shifts it 200 to the side with Top still 0.
    frame.MoveControls(0, 300, 100000);
    EXPECT_FALSE(frame.HasMoved());
    frame.MoveControls(200, 300, 100000);
    EXPECT_EQ(frame.Left(), 200);
    EXPECT_EQ(frame.Top(), 0);
}

TEST_F(Outlines, LineOutlinesFollowTheirSlant)
{
    // The last argument sets the slant. Without it the line runs from top left to bottom right.
    FakeControl down(12, 100, 2000, 600, 300, movControl::ControlTypeLine, false);
    FakeControl up(12, 100, 2000, 600, 300, movControl::ControlTypeLine, true);
    frame.AddControl(&down);
    frame.AddControl(&up);
    ASSERT_EQ(frame.LineOutlines().size(), 2);
    EXPECT_EQ(frame.LineOutlines()[0], QLineF(100, 2000, 700, 2300));
    EXPECT_EQ(frame.LineOutlines()[1], QLineF(100, 2300, 700, 2000)) << "bottom left to top right";
    EXPECT_TRUE(frame.RectangleOutlines().isEmpty());
}

TEST_F(Outlines, ResizeWhileShowingIsReportedAndOutlinesFollow)
{
    FakeControl a(12, 100, 2000, 600, 300);
    frame.AddControl(&a);
    QSignalSpy resized(&frame, &movControl::Resize);
    // The frame is not showing yet, so setting a size emits nothing.
    frame.SetSize(frame.Width(), frame.Height()); // not showing: nothing
    EXPECT_EQ(resized.count(), 0);

    frame.Show();
    // Shrinking by 300 emits Resize once, with 300 in its third argument and 0 in its fourth. The
    // rectangle outline narrows from 600 to 300.
    frame.SetSize(frame.Width() - 300, frame.Height());
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(2).toInt(), 300);
    EXPECT_EQ(resized.at(0).at(3).toInt(), 0);
    EXPECT_EQ(frame.RectangleOutlines()[0].width(), 300);
    EXPECT_EQ(frame.ChangedWidth(), -300);
}

// Report controls in the detail band: the outlines lie on them, and the
// snapped displacement moves both by the same amount.
TEST_F(Outlines, ReportControlsMoveAsAGroup)
{
    host.step = 100;
    TablControl a(&container), b(&container);
    const auto place = [](TablControl& control, double left, double top, double width, double height) {
        control.ReadProperties(DesignControlSettings());
        control.setIndex(1);
        // Both controls sit in band 12, whose inside top is 1785, so snapping is measured from
        // there.
        control.setSectionType(1785, 12);
        control.setControlLeft(left);
        control.setControlTop(top);
        control.setControlWidth(width);
        control.setControlHeight(height);
    };
    place(a, 300, 1885, 600, 300);
    place(b, 1000, 2085, 400, 200);
    frame.AddControl(&a);
    frame.AddControl(&b);
    frame.Show();
    EXPECT_FALSE(frame.MoreSections());
    EXPECT_EQ(frame.RectangleOutlines(), (QList<QRectF>{QRectF(300, 1885, 600, 300), QRectF(1000, 2085, 400, 200)}));
    // The outlines span from 0 to 1000 + 400 = 1400 across and 2085 + 200 = 2285 down, each plus
    // one pixel.
    EXPECT_EQ(frame.Width(), 1400 + 15);
    EXPECT_EQ(frame.Height(), 2285 + 15);

    // Left edge 300 + 130 = 430 snaps to 400, an offset of 100. Top 1885 + 120 = 2005 is 220 below
    // 1785, which snaps to 200, also an offset of 100.
    frame.MoveControls(130, 120, 100000);
    EXPECT_EQ(frame.Left(), 100) << "the group's left edge 430 snaps to 400";
    EXPECT_EQ(frame.Top(), 100) << "220 below the band's inside top snaps to 200";

    for (TablControl* control : {&a, &b}) {
        // Each control applies the frame's snapped offset from its saved position, so both shift
        // by 100 and 100 and keep their sizes.
        control->SavePos();
        control->ChangePosAndSize(frame.Left(), frame.Top(), 0, 0);
    }
    EXPECT_EQ(QRectF(a.ControlLeft(), a.ControlTop(), a.ControlWidth(), a.ControlHeight()),
              QRectF(400, 1985, 600, 300));
    EXPECT_EQ(QRectF(b.ControlLeft(), b.ControlTop(), b.ControlWidth(), b.ControlHeight()),
              QRectF(1100, 2185, 400, 200));
}

} // namespace

// The outlines as a one-pixel cosmetic pen draws each rectangle's border,
// pixel for pixel, whatever part of the frame repaints: outlines of one and
// two pixels, ones across each other, and repaints that cut through them,
// of one rectangle or of two apart.
TEST_F(Outlines, OutlinesShowAsAPenDrawsTheirBorders)
{
    // The sizes cover one pixel (15 twips), two pixels (30), three pixels (45) and less than a
    // pixel (7). Some outlines overlap others, and the big one at 2000 reaches past the frame.
    const std::vector<FakeControl> boxes{
        {12, 15, 1800, 15, 15},   {12, 60, 1800, 15, 150},   {12, 120, 1800, 150, 15},  {12, 300, 1800, 30, 30},
        {12, 360, 1800, 30, 150}, {12, 420, 1800, 150, 30},  {12, 600, 1800, 45, 45},   {12, 700, 1850, 600, 300},
        {12, 900, 1900, 600, 450}, {12, 2000, 1790, 3000, 2000}, {12, 1500, 2200, 7, 7}, {12, 1600, 2200, 22, 37},
    };
    for (const FakeControl& box : boxes)
        frame.AddControl(&box);
    frame.Show();
    ASSERT_EQ(frame.RectangleOutlines().size(), qsizetype(boxes.size()));

    const QSize size = frame.size();
    // The repaints cover the whole frame, one rectangle cutting through outlines, two separate
    // rectangles, and a 3 by 3 patch.
    const QRegion repaints[] = {QRegion(QRect(QPoint(0, 0), size)), QRegion(QRect(50, 118, 60, 40)),
                                QRegion(QRect(0, 110, 30, 30)) + QRegion(QRect(40, 140, 90, 60)),
                                QRegion(QRect(140, 125, 3, 3))};
    for (const QRegion& repaint : repaints) {
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setClipRegion(repaint);
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
            for (const QRectF& r : frame.RectangleOutlines()) {
                const QRect px(vb::twipsToPixels(r.left()), vb::twipsToPixels(r.top()), vb::twipsToPixels(r.width()),
                               vb::twipsToPixels(r.height()));
                // Rectangles that round to no pixels draw nothing. The others lose a pixel on the
                // right and bottom so the pen's border falls inside the rectangle.
                if (px.width() > 0 && px.height() > 0)
                    p.drawRect(px.adjusted(0, 0, -1, -1));
            }
        }
        QImage shown(size, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        // Only the repaint region is rendered, at the same place in the image, so pixels outside
        // it stay white on both sides of the comparison.
        frame.render(&shown, repaint.boundingRect().topLeft(), repaint, QWidget::RenderFlags());
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "in a repaint of " << repaint.boundingRect().x() << "," << repaint.boundingRect().y()
                                << " " << repaint.boundingRect().width() << "x" << repaint.boundingRect().height();
    }
}
