/*
 * Checks that the fast drawing paths in DesignPainting give, pixel for pixel, what Qt's cosmetic
 * pen gives. Each case paints twice through painted() on a white 40 by 40 image, once with the pen
 * and once with the DesignPainting call. It does so under no clip, one rectangle or a
 * three-rectangle region, with the painter shifted by (2, 1). The two images must be equal, and
 * differences() lists the mismatching pixels for the failure message. StraightOutline instead
 * compares outlineOpaque, writing through the MarkTarget taken from the painter, with four
 * fillRect calls.
 */
#include "editor/design/DesignPainting.h"
#include "editor/design/DirectPixels.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// The clips a paint event hands the painters: none, one rectangle, and a
// region of several (a repaint of controls in more than one place).
const QRegion& clipOf(int which)
{
    static const QRegion none;
    static const QRegion one(QRect(3, 2, 20, 17));
    static const QRegion several = QRegion(0, 0, 9, 40) + QRegion(12, 5, 7, 3) + QRegion(20, 10, 20, 4);
    // Any value other than 0 or 1 selects the three-rectangle region; the tests pass only 0 to 2.
    return which == 0 ? none : which == 1 ? one : several;
}

QImage painted(int clip, const std::function<void(QPainter&)>& draw)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    // Clipping to the empty region would hide everything, so the no-clip case skips setClipRegion
    // entirely.
    if (!clipOf(clip).isEmpty())
        p.setClipRegion(clipOf(clip));
    // The clip is set before the translate, so it stays in image coordinates while the drawing
    // moves by (2, 1).
    p.translate(2, 1); // a band's painter is moved to its place
    draw(p);
    return image;
}

const QColor kColour(0x80, 0x40, 0x20);

// The pixels two pictures differ in, for the failure's message.
std::string differences(const QImage& a, const QImage& b)
{
    std::string out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    // Returns "none" when every pixel matches, so the message is never blank.
    return out.empty() ? "none" : out;
}

struct LineCase {
    QPoint from, to;
};

// A coordinate in a test's name: "m3" for -3.
std::string coordinate(int value)
{
    // Test names may hold only letters, digits and underscores, so the minus sign becomes m: -3
    // gives "m3", 5 gives "5".
    return value < 0 ? "m" + std::to_string(-value) : std::to_string(value);
}

std::string pointName(QPoint p)
{
    return coordinate(p.x()) + "_" + coordinate(p.y());
}

std::string lineName(const ::testing::TestParamInfo<LineCase>& info)
{
    // The case from (-3,8) to (50,8) is named "Fromm3_8To50_8".
    return "From" + pointName(info.param.from) + "To" + pointName(info.param.to);
}

std::string rectName(const ::testing::TestParamInfo<QRect>& info)
{
    const QRect& r = info.param;
    // QRect(3,3,0,5) is named "At3_3Size0x5".
    return "At" + pointName(r.topLeft()) + "Size" + coordinate(r.width()) + "x" + coordinate(r.height());
}

// The fill gives exactly the pixels of the pen it stands for, every clip.
class Hairline : public ::testing::TestWithParam<LineCase> {};

TEST_P(Hairline, FillsThePixelsOfTheCosmeticPen)
{
    const LineCase c = GetParam();
    for (int clip = 0; clip < 3; ++clip) {
        const QImage pen = painted(clip, [&](QPainter& p) {
            // Width 0 makes a cosmetic one-pixel pen whatever the painter's transform, the
            // reference each fill is compared with.
            p.setPen(QPen(kColour, 0));
            p.drawLine(c.from, c.to);
        });
        const QImage fill = painted(clip, [&](QPainter& p) { DesignPainting::DrawHairline(p, c.from, c.to, kColour); });
        EXPECT_EQ(pen, fill) << "clip " << clip << ": " << differences(pen, fill);
        const QImage excludingEnd = painted(clip, [&](QPainter& p) {
            p.setPen(QPen(kColour, 0));
            // A zero-length line has no pixels once its end is left out, so the reference draws
            // nothing.
            if (c.from != c.to) {
                // Step is the sign of each axis's direction, -1, 0 or 1. From (20,3) to (2,15) it
                // is (-1,1), so the reference line ends at (3,14).
                const QPoint step((c.to.x() > c.from.x()) - (c.to.x() < c.from.x()),
                                  (c.to.y() > c.from.y()) - (c.to.y() < c.from.y()));
                p.drawLine(c.from, c.to - step);
            }
        });
        const QImage excludingEndFill = painted(clip, [&](QPainter& p) {
            DesignPainting::DrawLineExcludingEnd(p, c.from, c.to, kColour);
        });
        EXPECT_EQ(excludingEnd, excludingEndFill) << "clip " << clip << ": " << differences(excludingEnd, excludingEndFill);
    }
}

// Covers both directions along each axis, a single point, a two-pixel line, a line running off the
// image at both ends, and two diagonals.
INSTANTIATE_TEST_SUITE_P(Table, Hairline,
    ::testing::Values(LineCase{{1, 1}, {30, 1}}, LineCase{{30, 4}, {1, 4}}, LineCase{{5, 1}, {5, 17}},
                      LineCase{{6, 30}, {6, 2}}, LineCase{{4, 4}, {4, 4}}, LineCase{{4, 4}, {5, 4}},
                      LineCase{{-3, 8}, {50, 8}}, LineCase{{2, 3}, {20, 15}}, LineCase{{20, 3}, {2, 15}}),
    lineName);

// The four filled edges give exactly the pixels drawRect gives with the
// pen, every size from none up and every clip.
class Outline : public ::testing::TestWithParam<QRect> {};

TEST_P(Outline, FillsThePixelsOfTheCosmeticPensRectangle)
{
    const QRect r = GetParam();
    for (int clip = 0; clip < 3; ++clip) {
        const QImage pen = painted(clip, [&](QPainter& p) {
            p.setPen(QPen(kColour, 0));
            p.drawRect(r);
        });
        const QImage fill = painted(clip, [&](QPainter& p) { DesignPainting::DrawOutline(p, r, kColour); });
        EXPECT_EQ(pen, fill) << "clip " << clip << ": " << differences(pen, fill);
    }
}

// QRect(-5,-5,60,60) puts all four edges outside the image after the (2,1) shift, so both ways
// must paint nothing there; the zero sizes check degenerate outlines.
INSTANTIATE_TEST_SUITE_P(Table, Outline,
    ::testing::Values(QRect(1, 1, 30, 18), QRect(0, 0, 1, 1), QRect(3, 3, 1, 5), QRect(3, 3, 5, 1),
                      QRect(3, 3, 2, 2), QRect(3, 3, 0, 5), QRect(3, 3, 5, 0), QRect(3, 3, 0, 0),
                      QRect(-5, -5, 60, 60), QRect(10, 6, 25, 30)),
    rectName);

} // namespace

namespace {

// The four edges of an outline as the painter fills them.
void fillOutlineEdges(QPainter& p, const QRect& r)
{
    // The top row is filled for every height; with a height of 1 it is the whole outline.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), kColour);
    // The bottom row is filled only when it differs from the top: a height of 2 gives two rows and
    // no sides.
    if (r.height() > 1)
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kColour);
    if (r.height() > 2) {
        // The sides fill the height - 2 rows between top and bottom: at top 3 with height 5, rows
        // 4 to 6.
        p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), kColour);
        // With a width of 1 the right column is the left one, so it is filled only once.
        if (r.width() > 1)
            p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), kColour);
    }
}

// An outline set straight into the pixels gives the pixels of the
// painter's four fills, whole or cut by the clip on any side.
class StraightOutline : public ::testing::TestWithParam<QRect> {};

TEST_P(StraightOutline, SetsThePixelsOfTheFourFills)
{
    const QRect r = GetParam();
    // No clip, part of the image, the whole image and a thin strip; a null QRect means no clip is
    // set.
    for (const QRect& clip : {QRect(), QRect(3, 2, 20, 17), QRect(0, 0, 40, 40), QRect(10, 10, 2, 30)}) {
        const auto paint = [&](bool straight) {
            QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            if (!clip.isNull())
                p.setClipRect(clip);
            p.translate(2, 1);
            // The straight run requires a target from this shifted, clipped painter; the fill run
            // takes one too but does not use it.
            const std::optional<DesignPainting::MarkTarget> target = DesignPainting::markTarget(p);
            if (straight) {
                EXPECT_TRUE(target.has_value());
                if (target)
                    DesignPainting::outlineOpaque(*target, r, kColour.rgba64().toArgb32());
            } else {
                fillOutlineEdges(p, r);
            }
            return image;
        };
        const QImage filled = paint(false), straight = paint(true);
        EXPECT_EQ(filled, straight) << "clip " << clip.x() << "," << clip.y() << " " << clip.width() << "x"
                                    << clip.height() << ": " << differences(filled, straight);
    }
}

// QRect(-3,4,10,10) and QRect(30,30,20,20) reach past the left and the lower right edges after the
// shift, so outlineOpaque must cut them as the fills do.
INSTANTIATE_TEST_SUITE_P(Table, StraightOutline,
    ::testing::Values(QRect(1, 1, 30, 18), QRect(0, 0, 1, 5), QRect(3, 3, 5, 1), QRect(3, 3, 2, 2),
                      QRect(3, 3, 1, 2), QRect(3, 3, 2, 3), QRect(-5, -5, 60, 60), QRect(8, 6, 25, 30),
                      QRect(-3, 4, 10, 10), QRect(30, 30, 20, 20), QRect(3, 3, 1, 1)),
    rectName);

} // namespace
