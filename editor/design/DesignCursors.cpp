/*
 * Builds each design pointer as a 32 x 32 ARGB image on a transparent background, either from a
 * Shape of set pixels that paints itself in one colour with a computed rim in another, or from
 * character rows copied pixel by pixel. CursorImage picks the builder for an id, HotSpot gives the
 * matching click point, and LoadCursor joins the two into a QCursor and keeps it, so each id's
 * picture is drawn once.
 */
#include "editor/design/DesignCursors.h"

#include <QHash>
#include <QPixmap>

#include <cmath>

namespace DesignCursors {

namespace {

// Side of every image and Shape grid; set() and on() ignore coordinates outside it, so a rim that
// would fall past the edge is not drawn.
constexpr int kSize = 32;

// A shape as a set of pixels; the rim is every empty pixel that touches the
// shape (eight neighbours), which gives the hard one-pixel rim of a
// hand-drawn pointer.
class Shape {
public:
    // One flag per pixel in row-major order: pixel (x, y) is at index y * kSize + x.
    Shape() : m_on(kSize * kSize, false) {}

    void set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            m_on[y * kSize + x] = true;
    }
    bool on(int x, int y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize && m_on[y * kSize + x]; }

    void hline(int x1, int x2, int y)
    {
        for (int x = x1; x <= x2; ++x)
            set(x, y);
    }
    void vline(int x, int y1, int y2)
    {
        for (int y = y1; y <= y2; ++y)
            set(x, y);
    }
    // Arrow heads of `rows` rows whose tip is at (x, y).
    void headUp(int x, int y, int rows)
    {
        // Row r is 2r + 1 pixels wide, so headUp(9, 1, 4) sets x 9, 8..10, 7..11 and 6..12 on rows
        // 1 to 4.
        for (int r = 0; r < rows; ++r)
            hline(x - r, x + r, y + r);
    }
    void headDown(int x, int y, int rows)
    {
        for (int r = 0; r < rows; ++r)
            hline(x - r, x + r, y - r);
    }
    void headLeft(int x, int y, int rows)
    {
        for (int r = 0; r < rows; ++r)
            vline(x + r, y - r, y + r);
    }
    void headRight(int x, int y, int rows)
    {
        for (int r = 0; r < rows; ++r)
            vline(x - r, y - r, y + r);
    }

    // The pixel itself is checked first, so a shape pixel is never rim; neighbours off the grid
    // count as empty.
    bool rim(int x, int y) const
    {
        if (on(x, y))
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (on(x + dx, y + dy))
                    return true;
        return false;
    }

    // Paints the shape in `fill` and its rim in `rimColor` onto the image.
    void paint(QImage& image, QRgb fill, QRgb rimColor) const
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Shape pixels win over rim; pixels that are neither keep what the image had,
                // which is transparent on a blank().
                if (on(x, y))
                    image.setPixel(x, y, fill);
                else if (rim(x, y))
                    image.setPixel(x, y, rimColor);
            }
    }

private:
    std::vector<bool> m_on;
};

const QRgb kBlack = qRgba(0, 0, 0, 255);
const QRgb kWhite = qRgba(255, 255, 255, 255);

QImage blank()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Pictures given as rows of 'B' (black), 'W' (white) and '.' (screen).
void paintRows(QImage& image, const char* const* rows, int count, int left, int top)
{
    // Each row is read up to its terminating nul, so rows may differ in length; '.' leaves the
    // pixel untouched, letting what is already there show through.
    for (int y = 0; y < count; ++y)
        for (int x = 0; rows[y][x]; ++x) {
            if (rows[y][x] == 'B')
                image.setPixel(left + x, top + y, kBlack);
            else if (rows[y][x] == 'W')
                image.setPixel(left + x, top + y, kWhite);
        }
}

// The desktop's arrow pointer, tip at (0, 0) of its rows.
const char* const kArrow[] = {
    "B...........",
    "BB..........",
    "BWB.........",
    "BWWB........",
    "BWWWB.......",
    "BWWWWB......",
    "BWWWWWB.....",
    "BWWWWWWB....",
    "BWWWWWWWB...",
    "BWWWWWWWWB..",
    "BWWWWWWWWWB.",
    "BWWWWWWBBBBB",
    "BWWWBWWB....",
    "BWWBBWWB....",
    "BWB..BWWB...",
    "BB...BWWB...",
    "B.....BWWB..",
    "......BWWB..",
    ".......BB...",
};

QImage sizeVertical()
{
    // Centre at (9, 9): arrows up and down, a double bar across.
    Shape s;
    // The tips at y 1 and 17 and the shaft 5..13 meet the heads at centre 9; the bars at y 8 and
    // 10 span x 1..17, so with the rim the picture covers 0..18.
    s.headUp(9, 1, 4);
    s.headDown(9, 17, 4);
    s.vline(9, 5, 13);
    s.hline(1, 17, 8);
    s.hline(1, 17, 10);
    QImage image = blank();
    s.paint(image, kBlack, kWhite);
    return image;
}

QImage sizeHorizontal()
{
    Shape s;
    // The vertical pointer turned a quarter: the same numbers with x and y swapped.
    s.headLeft(1, 9, 4);
    s.headRight(17, 9, 4);
    s.hline(5, 13, 9);
    s.vline(8, 1, 17);
    s.vline(10, 1, 17);
    QImage image = blank();
    s.paint(image, kBlack, kWhite);
    return image;
}

QImage fourWay(int centre, int reach)
{
    Shape s;
    // The tips lie reach away from centre and the shafts start 4 pixels in, where the 4-row heads
    // end: fourWay(9, 8) gives tips at 1 and 17 and shafts 5..13, fourWay(11, 10) tips at 1 and 21
    // and shafts 5..17.
    s.headUp(centre, centre - reach, 4);
    s.headDown(centre, centre + reach, 4);
    s.headLeft(centre - reach, centre, 4);
    s.headRight(centre + reach, centre, 4);
    s.vline(centre, centre - reach + 4, centre + reach - 4);
    s.hline(centre - reach + 4, centre + reach - 4, centre);
    QImage image = blank();
    s.paint(image, kBlack, kWhite);
    return image;
}

QImage rubberBand()
{
    Shape s;
    s.vline(9, 1, 17);
    s.hline(1, 17, 9);
    QImage image = blank();
    s.paint(image, kBlack, kWhite);
    // A dotted frame beside the cross stands for the rectangle being drawn.
    for (int x = 13; x <= 25; ++x)
        for (int y : {14, 24})
            image.setPixel(x, y, (x % 2) ? kBlack : kWhite);
    // Along each edge odd coordinates are black and even ones white, so the dots alternate; each
    // corner takes the colour of this second pass.
    for (int y = 14; y <= 24; ++y)
        for (int x : {13, 25})
            image.setPixel(x, y, (y % 2) ? kBlack : kWhite);
    return image;
}

QImage dragAccept()
{
    QImage image = blank();
    paintRows(image, kArrow, int(std::size(kArrow)), 0, 0);
    // A small box with a plus below right of the arrow.
    const int left = 12, top = 18, side = 11;
    // Every pixel of the 11 x 11 box (x 12..22, y 18..28) is set opaque, edge and plus black and
    // the rest white, so nothing shows through its inside.
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            const bool edge = x == left || y == top || x == left + side - 1 || y == top + side - 1;
            // The plus is centred on (17, 23): its bars run y 21..25 at x 17 and x 15..19 at y 23,
            // leaving a gap to the box edge.
            const bool plus = (x == left + side / 2 && y > top + 2 && y < top + side - 3)
                || (y == top + side / 2 && x > left + 2 && x < left + side - 3);
            image.setPixel(x, y, edge || plus ? kBlack : kWhite);
        }
    return image;
}

QImage dragRefuse()
{
    QImage image = blank();
    paintRows(image, kArrow, int(std::size(kArrow)), 0, 0);
    // A no-entry sign: a ring with a slash, black with a white rim.
    Shape s;
    const double cx = 19.5, cy = 22.5, outer = 7.0, inner = 4.6;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Distances are taken from pixel centres: a pixel is ring at 4.6 to 7 from (19.5,
            // 22.5), and slash inside the ring within 1.3 of the diagonal dx = dy.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            const bool ring = d <= outer && d >= inner;
            const bool slash = d < inner && std::abs(dx - dy) <= 1.3;
            if (ring || slash)
                s.set(x, y);
        }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The sign is written over the arrow, its pixels black and its rim white, the rim only
            // on rows from 14 down.
            if (s.on(x, y))
                image.setPixel(x, y, kBlack);
            else if (s.rim(x, y) && y >= 14)
                image.setPixel(x, y, kWhite);
        }
    return image;
}

// The signs of the toolbox's control types (9 x 9), in toolbox order:
// label, text box, check box, option button, line, rectangle, page break,
// image, object frame, sub-report, barcode, rich-text field.
const char* const kInsertSigns[][9] = {
    {"....B....", "...B.B...", "...B.B...", "..B...B..", "..BBBBB..", ".B.....B.", ".B.....B.", "B.......B", "........."},
    {"BBBBBBBBB", "B.......B", "B.B.....B", "B.B.BBB.B", "B.B.....B", "B.B.BBB.B", "B.......B", "B.......B", "BBBBBBBBB"},
    {"BBBBBBBBB", "B.......B", "B.....B.B", "B....BB.B", "BB..BB..B", "B.BBB...B", "B..B....B", "B.......B", "BBBBBBBBB"},
    {"..BBBBB..", ".B.....B.", "B.......B", "B..BBB..B", "B..BBB..B", "B..BBB..B", "B.......B", ".B.....B.", "..BBBBB.."},
    {"B........", ".B.......", "..B......", "...B.....", "....B....", ".....B...", "......B..", ".......B.", "........B"},
    {"BBBBBBBBB", "B.......B", "B.......B", "B.......B", "B.......B", "B.......B", "B.......B", "B.......B", "BBBBBBBBB"},
    {"B........", "B........", "B........", "B........", "B.B.B.B.B", "B........", "B........", "B........", "B........"},
    {"BBBBBBBBB", "B.......B", "B....BB.B", "B....BB.B", "B..B....B", "B.BBB...B", "BBBBBB.BB", "BBBBBBBBB", "BBBBBBBBB"},
    {"BBBBBBBBB", "B.......B", "B.BBBBB.B", "B.B...B.B", "B.B...B.B", "B.BBBBB.B", "B.......B", "B.......B", "BBBBBBBBB"},
    {"BBBBBB...", "B....B...", "B..BBBBBB", "B..B....B", "BBBB....B", "...B....B", "...B....B", "...B....B", "...BBBBBB"},
    {"B.BB.B.BB", "B.BB.B.BB", "B.BB.B.BB", "B.BB.B.BB", "B.BB.B.BB", "B.BB.B.BB", "B.BB.B.BB", "B.BB.B.BB", "........."},
    {"BBBBBBBBB", "BBBBBBBBB", ".........", "BBBBBBB..", ".........", "BBBBBBBBB", ".........", "BBBBB....", "........."},
};

QImage insertPointer(int id)
{
    Shape s;
    // The cross hair is centred on (7, 7), the hot spot HotSpot gives for these ids.
    s.vline(7, 0, 14);
    s.hline(0, 14, 7);
    QImage image = blank();
    s.paint(image, kBlack, kWhite);
    // The sign on a white card with a black edge.
    const int left = 15, top = 15, side = 13;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            const bool edge = x == left || y == top || x == left + side - 1 || y == top + side - 1;
            image.setPixel(x, y, edge ? kBlack : kWhite);
        }
    // The table row is id - InsertFirst, so 302..313 map to entries 0..11; the 9 x 9 sign sits at
    // 17..25, inside the card's white interior 16..26.
    paintRows(image, kInsertSigns[id - InsertFirst], 9, left + 2, top + 2);
    return image;
}

} // namespace

std::optional<QImage> CursorImage(int id)
{
    switch (id) {
    case SizeVertical: return sizeVertical();
    case SizeHorizontal: return sizeHorizontal();
    case SizeAll: return fourWay(9, 8);
    case DragAccept: return dragAccept();
    case MovePan: return fourWay(11, 10);
    case RubberBand: return rubberBand();
    case DragRefuse: return dragRefuse();
    default:
        if (id >= InsertFirst && id <= InsertLast)
            return insertPointer(id);
        // Ids with no case and outside InsertFirst..InsertLast have no picture.
        return std::nullopt;
    }
}

QPoint HotSpot(int id)
{
    switch (id) {
    case SizeVertical:
    case SizeHorizontal:
    case SizeAll:
    case RubberBand: return {9, 9};
    case MovePan: return {11, 11};
    // DragAccept and DragRefuse fall through to here as well and click at the arrow's tip, like an
    // unknown id.
    default:
        if (id >= InsertFirst && id <= InsertLast)
            return {7, 7};
        return {0, 0}; // the arrow's tip
    }
}

std::optional<QCursor> LoadCursor(int id)
{
    // Keyed by id; only built cursors are stored, so an unknown id is looked up and answered with
    // nullopt on every call.
    static QHash<int, QCursor> cache;
    const auto found = cache.constFind(id);
    if (found != cache.constEnd())
        return *found;
    const auto image = CursorImage(id);
    if (!image)
        return std::nullopt;
    const QPoint hot = HotSpot(id);
    const QCursor cursor(QPixmap::fromImage(*image), hot.x(), hot.y());
    cache.insert(id, cursor);
    return cursor;
}

} // namespace DesignCursors
