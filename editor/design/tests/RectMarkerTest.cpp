/*
 * Checks the four edge lines that RectMarker places around its area: their end points for a given
 * size, their colours with and without selection, the settings round trip, and that the lines move
 * only while Repaint is on.
 */
#include "editor/design/DesignControlSettings.h"
#include "editor/design/RectMarker.h"
#include "editor/design/tests/DesignTestSupport.h"

#include "common/vb/Colors.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(RectMarker, LinesOfATabStripArea)
{
    RectMarker marker;
    // At 15 twips a pixel, 1860 by 300 twips make a 124 by 20 pixel marker. The right and top
    // lines end at column 123, the last one.
    marker.resize(1860 / 15, 300 / 15);
    marker.SetRepaint(true);
    const auto right = marker.EdgeLine(RectMarker::Right);
    const auto bottom = marker.EdgeLine(RectMarker::Bottom);
    EXPECT_EQ(right.from, QPoint(123, 0));
    EXPECT_EQ(right.to, QPoint(123, 19));
    EXPECT_EQ(bottom.from, QPoint(0, 19));
    EXPECT_EQ(bottom.to, QPoint(124, 19)) << "one further, to cover the corner";
    EXPECT_EQ(marker.EdgeLine(RectMarker::Left).to, QPoint(0, 19));
    EXPECT_EQ(marker.EdgeLine(RectMarker::Top).to, QPoint(123, 0));

    const QImage image = render(&marker);
    EXPECT_EQ(image.pixel(123, 19), vb::oleToColor(0x80000010).rgb()) << "the corner pixel is dark";
}

TEST(RectMarker, SelectedSwapsTheColoursAndRepeatsAreSilent)
{
    RectMarker marker;
    marker.resize(100, 20);
    marker.SetRepaint(true);
    EXPECT_EQ(marker.EdgeLine(RectMarker::Left).color, qint32(0x80000014));
    EXPECT_EQ(marker.EdgeLine(RectMarker::Right).color, qint32(0x80000010));

    QSignalSpy notes(&marker, &RectMarker::PropertyChanged);
    marker.SetSelected(true);
    marker.SetSelected(true);
    EXPECT_EQ(notes.count(), 1);
    EXPECT_EQ(marker.EdgeLine(RectMarker::Left).color, qint32(0x80000010));
    EXPECT_EQ(marker.EdgeLine(RectMarker::Right).color, qint32(0x80000014));

    DesignControlSettings bag;
    marker.WriteProperties(bag);
    RectMarker reader;
    reader.resize(100, 20);
    reader.ReadProperties(bag);
    EXPECT_TRUE(reader.Selected());
    EXPECT_TRUE(reader.Repaint()) << "a stored state draws at once";
    EXPECT_EQ(reader.EdgeLine(RectMarker::Right).from, QPoint(99, 0));
}

TEST(RectMarker, RepaintOffLeavesTheLinesWhereTheyWere)
{
    RectMarker marker;
    marker.resize(100, 20);
    EXPECT_EQ(marker.EdgeLine(RectMarker::Right).from, QPoint(0, 0)) << "nothing drawn before Repaint";
    marker.SetRepaint(true);
    marker.SetRepaint(false);
    // With Repaint off, a resize does not move the lines, so they stay where the 100 pixel width
    // put them.
    marker.resize(200, 40);
    EXPECT_EQ(marker.EdgeLine(RectMarker::Right).from, QPoint(99, 0));
}

} // namespace
