/*
 * Checks GridControl, the millimetre grid inside a band. The static LinePositions turns an extent
 * and a step into line positions, and the tests also cover the defaults read from empty settings,
 * relayout on resize and on step change, the PropertyChanged notes, and the painted picture. The
 * picture tests build the expected image from the grid's own settings and line lists, then compare
 * it pixel for pixel with a whole render and with a render made in strips. A grid is shown before
 * it is resized so that its line lists follow the size.
 */
#include "editor/design/DesignControlSettings.h"
#include "editor/design/GridControl.h"
#include "editor/design/tests/DesignTestSupport.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QSignalSpy>

#include <functional>
#include <string>
#include <gtest/gtest.h>

namespace {

// One row of the table: an extent in millimetres, a step, and the line positions in millimetres
// that the step yields.
struct LinesCase {
    double extentMm;
    int step;
    QList<int> expected;
};

class GridLinePositions : public ::testing::TestWithParam<LinesCase> {};

// "Extent52_9mmStep5", "Extent30_0mmStepm5" for a step of -5.
std::string linesName(const ::testing::TestParamInfo<LinesCase>& info)
{
    // Test names may hold only letters, digits and underscores, so the extent is printed with one
    // decimal and its point becomes an underscore: 52.9 gives 52_9. A negative step is spelt with
    // an m.
    const QString extent = QString::number(info.param.extentMm, 'f', 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const int step = info.param.step;
    return "Extent" + extent.toStdString() + "mmStep" + (step < 0 ? "m" + std::to_string(-step) : std::to_string(step));
}

TEST_P(GridLinePositions, FromOneStepToTheRoundedExtent)
{
    const LinesCase& c = GetParam();
    // Lines start one step in and go up to the extent rounded to whole millimetres, with halves
    // going to the even neighbour, as the table shows: 54.5 rounds to 54 and gives ten lines,
    // while 54.6 rounds to 55 and gives eleven.
    EXPECT_EQ(GridControl::LinePositions(c.extentMm, c.step), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GridLinePositions,
    ::testing::Values(
        LinesCase{52.9, 5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}}, // 52.9 rounds to 53
        LinesCase{20.4, 5, {5, 10, 15, 20}},
        LinesCase{31.0, 5, {5, 10, 15, 20, 25, 30}},
        LinesCase{4.0, 5, {}},                 // narrower than one step
        LinesCase{54.5, 5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}}, // halves to even: 54
        LinesCase{55.5, 5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}}, // 56
        LinesCase{54.6, 5, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55}}, // 55
        LinesCase{12.5, 2, {2, 4, 6, 8, 10, 12}},
        LinesCase{20.0, 10, {10, 20}},         // a line on the edge of an exact multiple
        LinesCase{30.0, -5, {}}),              // a negative step draws nothing
    linesName);

// Converts millimetres to widget pixels by way of twips, the same route the expected images use
// for sizes and line columns.
int pixelsFor(double mm) { return vb::twipsToPixels(vb::millimetresToTwips(mm)); }

TEST(GridControl, EmptySettingsGiveFiveMillimetresGreyLinesAndFrame)
{
    GridControl grid;
    grid.ReadProperties(DesignControlSettings());
    EXPECT_EQ(grid.GridSize(), 5);
    EXPECT_EQ(grid.GridColor(), 0xE0E0E0);
    EXPECT_TRUE(grid.Border());

    DesignControlSettings zero;
    // A stored step of 0 reads back as 5, the same as a missing one.
    zero.WriteProperty("GridSize", 0);
    GridControl other;
    other.ReadProperties(zero);
    EXPECT_EQ(other.GridSize(), 5);
}

TEST(GridControl, GrowingAndShrinkingLaysOutExactlyTheLinesThatFit)
{
    GridControl grid;
    grid.SetGridSize(5);
    grid.show(); // a shown grid lays out on every resize
    grid.resize(pixelsFor(20), pixelsFor(10));
    // A 20 by 10 mm grid also puts lines on its far edges, because 20 and 10 are exact multiples
    // of 5.
    EXPECT_EQ(grid.VerticalLines(), (QList<int>{5, 10, 15, 20}));
    EXPECT_EQ(grid.HorizontalLines(), (QList<int>{5, 10}));

    grid.resize(pixelsFor(60), pixelsFor(10));
    EXPECT_EQ(grid.VerticalLines().size(), 12);
    EXPECT_EQ(grid.VerticalLines().last(), 60);

    // At 4 mm both sides are narrower than one step, so both lists are empty.
    grid.resize(pixelsFor(4), pixelsFor(4));
    EXPECT_TRUE(grid.VerticalLines().isEmpty());
    EXPECT_TRUE(grid.HorizontalLines().isEmpty());
}

TEST(GridControl, ColourChangeNotifiesOnceAndRecoloursTheLines)
{
    GridControl grid;
    grid.SetGridColor(0xE0E0E0);
    grid.resize(pixelsFor(20), pixelsFor(20));
    QSignalSpy spy(&grid, &GridControl::PropertyChanged);

    // Setting the colour it already has sends no note.
    grid.SetGridColor(0xE0E0E0);
    EXPECT_EQ(spy.count(), 0);

    // The value is an OLE colour with red in its low byte, so vb::oleToColor turns it into pure
    // red.
    grid.SetGridColor(0x0000FF); // red
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "GridColor");

    const QImage image = render(&grid);
    // The probes sit three pixels off the crossing at 5 mm. The first two each land on one line
    // only, and the third lands on neither.
    const int x = pixelsFor(5), y = pixelsFor(5);
    EXPECT_EQ(QColor(image.pixel(x, y + 3)), QColor(Qt::red)) << "vertical line";
    EXPECT_EQ(QColor(image.pixel(x + 3, y)), QColor(Qt::red)) << "horizontal line";
    EXPECT_EQ(QColor(image.pixel(x + 3, y + 3)), QColor(Qt::white)) << "between lines";
}

TEST(GridControl, BorderIsSilentButPersisted)
{
    GridControl grid;
    grid.resize(60, 40);
    QSignalSpy spy(&grid, &GridControl::PropertyChanged);
    // Turning the frame off sends no note, yet the pixel on the left edge turns white.
    grid.SetBorder(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(QColor(render(&grid).pixel(0, 10)), QColor(Qt::white));

    DesignControlSettings bag;
    grid.WriteProperties(bag);
    // The written settings hold Border even when it is false, next to the colour and the step.
    EXPECT_EQ(bag.Keys(), (QStringList{"Border", "GridColor", "GridSize"}));
    EXPECT_FALSE(bag.ReadProperty("Border").toBool());
}

TEST(GridControl, StepChangeNotifiesAndRelaysOut)
{
    GridControl grid;
    grid.SetGridSize(5);
    grid.show();
    grid.resize(pixelsFor(20), pixelsFor(10));
    QSignalSpy spy(&grid, &GridControl::PropertyChanged);
    // The new step sends one note, and the 20 mm width is laid out again with lines at 10 and 20.
    grid.SetGridSize(10);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(grid.VerticalLines(), (QList<int>{10, 20}));
    grid.SetGridSize(0); // stored and laid out as 5
    EXPECT_EQ(grid.GridSize(), 5);
    // Back at a step of 5, the 20 mm width gives four lines again.
    EXPECT_EQ(grid.VerticalLines().size(), 4);
}

} // namespace

namespace {

// The grid as its settings describe it, pixel by pixel: white, the lines
// at their pixels, the frame around.
QImage expectedGrid(const GridControl& grid)
{
    // Starts from white, the background the painted grid shows between its lines.
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRgb line = QColor(vb::oleToColor(grid.GridColor())).rgba();
    const QRgb frame = grid.palette().color(QPalette::WindowText).rgba();
    // A line whose pixel column falls at or past the width is skipped entirely, so a line on the
    // far edge only counts when it lands inside the image.
    for (int x : grid.VerticalLines())
        for (int y = 0; y < image.height() && pixelsFor(x) < image.width(); ++y)
            image.setPixel(pixelsFor(x), y, line);
    for (int y : grid.HorizontalLines())
        for (int x = 0; x < image.width() && pixelsFor(y) < image.height(); ++x)
            image.setPixel(x, pixelsFor(y), line);
    // The frame is drawn last, over the lines, on the outermost row and column of each side.
    if (grid.Border())
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                    image.setPixel(x, y, frame);
    return image;
}

// The grid painted in strips, each repaint reaching a part of it only, as
// the surface repaints it under a change of the controls on it.
QImage paintedInParts(GridControl& grid)
{
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // Black marks any pixel that no render reaches, so a part the grid fails to repaint shows up
    // as a mismatch against the white it should have.
    image.fill(Qt::black);
    // Each strip is a third of the height, but at least one pixel, so the loop still moves on for
    // a grid under three pixels high.
    const int strip = qMax(1, grid.height() / 3);
    for (int y = 0; y < grid.height(); y += strip)
        grid.render(&image, QPoint(3, y), QRegion(3, y, grid.width() - 3, strip), QWidget::DrawChildren);
    // The three left columns follow in one tall piece, so the frame and the lines are painted
    // across piece borders in both directions.
    grid.render(&image, QPoint(), QRegion(0, 0, 3, grid.height()), QWidget::DrawChildren);
    return image;
}

} // namespace

// What the grid keeps between paints follows every change of its size,
// step, colour and frame: each repaint, whole or in parts, shows the grid
// its settings describe.
TEST(GridControl, EveryPaintAfterAChangeShowsTheGridItsSettingsDescribe)
{
    GridControl grid;
    grid.SetGridSize(5);
    grid.SetGridColor(0xE0E0E0);
    grid.show();
    grid.resize(pixelsFor(40), pixelsFor(22));
    // The changes are applied in turn and build on each other, so the red colour is still set when
    // the frame goes and when it returns.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"as made", [] {}},
        {"wider", [&] { grid.resize(pixelsFor(63), grid.height()); }},
        {"narrower", [&] { grid.resize(pixelsFor(21), grid.height()); }},
        {"taller", [&] { grid.resize(grid.width(), pixelsFor(50)); }},
        {"a step of 2", [&] { grid.SetGridSize(2); }},
        {"a step of 10", [&] { grid.SetGridSize(10); }},
        {"red lines", [&] { grid.SetGridColor(0x0000FF); }},
        {"no frame", [&] { grid.SetBorder(false); }},
        {"wider again", [&] { grid.resize(pixelsFor(80), grid.height()); }},
        {"a frame", [&] { grid.SetBorder(true); }},
    };
    for (const auto& c : changes) {
        c.apply();
        const QImage expected = expectedGrid(grid);
        // The render is converted so that both images compare in one format.
        EXPECT_EQ(render(&grid).convertToFormat(QImage::Format_ARGB32_Premultiplied), expected) << c.change;
        EXPECT_EQ(paintedInParts(grid), expected) << c.change << ", painted in parts";
    }
}
