/*
 * Checks the Ruler drawn beside the design surface. The static Scale turns an orientation, a
 * length along, a length across and a scroll offset, all in millimetres, into a list of ticks.
 * Each tick has a kind, a position, a length and sometimes a number, and the painted ruler is
 * compared with that list. MarkRuler inverts a rectangle, first widened by Widen; the mark
 * survives repaints until ClearRuler removes it. A mouse press reports its place in ruler
 * millimetres.
 */
#include "editor/design/DesignControlSettings.h"
#include "editor/design/Ruler.h"
#include "editor/design/tests/DesignTestSupport.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Tick = Ruler::Tick;

TEST(RulerScale, HorizontalThirtyByFourMillimetres)
{
    // There is a tick every 2.5 mm. Edges and centimetres reach the full 4 mm, halves 4/1.5 of it
    // and quarters 4/3 of it. Only the centimetres between the edges carry numbers, so 30 mm, an
    // edge, has none.
    const QList<Tick> ticks = Ruler::Scale(true, 30, 4, 0);
    const QList<Tick> expected{
        {Tick::Edge, 0, 4, {}},
        {Tick::Quarter, 2.5, 4 / 3.0, {}},
        {Tick::Half, 5, 4 / 1.5, {}},
        {Tick::Quarter, 7.5, 4 / 3.0, {}},
        {Tick::Centimetre, 10, 4, "1"},
        {Tick::Quarter, 12.5, 4 / 3.0, {}},
        {Tick::Half, 15, 4 / 1.5, {}},
        {Tick::Quarter, 17.5, 4 / 3.0, {}},
        {Tick::Centimetre, 20, 4, "2"},
        {Tick::Quarter, 22.5, 4 / 3.0, {}},
        {Tick::Half, 25, 4 / 1.5, {}},
        {Tick::Quarter, 27.5, 4 / 3.0, {}},
        {Tick::Edge, 30, 4, {}},
        {Tick::Edge, 30, 4, {}}, // the closing edge line
    };
    EXPECT_EQ(ticks, expected);
}

TEST(RulerScale, VerticalNumbersEveryCentimetreButNotAtTheEdges)
{
    QStringList numbers;
    // For a vertical ruler the first length runs across and the second along, here 62 mm, so the
    // numbers run from 1 to 6.
    for (const Tick& t : Ruler::Scale(false, 6, 62, 0))
        if (!t.number.isEmpty())
            numbers << QString("%1@%2").arg(t.number).arg(t.position);
    EXPECT_EQ(numbers, (QStringList{"1@10", "2@20", "3@30", "4@40", "5@50", "6@60"}));

    // At exactly 60 mm the last position is an edge, which takes the place of a numbered
    // centimetre, and the closing edge follows it.
    const QList<Tick> exact = Ruler::Scale(false, 6, 60, 0);
    ASSERT_GE(exact.size(), 2);
    EXPECT_EQ(exact[exact.size() - 2], (Tick{Tick::Edge, 60, 6, {}})) << "a ruler exactly 60 mm high";
    EXPECT_EQ(exact.front(), (Tick{Tick::Edge, 0, 6, {}}));
}

TEST(RulerScale, ScrolledScaleKeepsReportPositionsAndCoversTheWidth)
{
    Ruler ruler;
    // MoveRuler stores the offset negated, so a ruler position minus MovePos is the report
    // position: 10 + 25 = 35.
    ruler.MoveRuler(25);
    EXPECT_FLOAT_EQ(ruler.MovePos(), -25.0f);
    EXPECT_FLOAT_EQ(10.0f - ruler.MovePos(), 35.0f) << "10 mm on the ruler is the report's 35 mm";

    const QList<Tick> ticks = Ruler::Scale(true, 30, 4, ruler.MovePos());
    // Every tick stands at x = report position - 25 and the first one is at
    // the ruler's left edge.
    EXPECT_EQ(ticks.front(), (Tick{Tick::Half, 0, 4 / 1.5, {}}));
    // Finds the tick at a ruler position, or returns a sentinel at -1 that matches no expected
    // tick.
    const auto at = [&](double x) {
        for (const Tick& t : ticks)
            if (t.position == x)
                return t;
        return Tick{Tick::Edge, -1, 0, {}};
    };
    // Ruler 5 mm is report 30 mm, so the centimetre tick there carries the number 3.
    EXPECT_EQ(at(5), (Tick{Tick::Centimetre, 5, 4, "3"}));
    EXPECT_EQ(at(15), (Tick{Tick::Centimetre, 15, 4, "4"}));
    EXPECT_EQ(at(2.5), (Tick{Tick::Quarter, 2.5, 4 / 3.0, {}}));
    EXPECT_EQ(at(30).kind, Tick::Edge);
}

TEST(RulerMark, ThinMarksAreWidenedToTwoPixels)
{
    using R = Ruler::MarkRectangle;
    // Marks are given as left, top, right and bottom. A span of 0, 1 or 2 pixels across becomes
    // the span from one pixel before its start to one after it: 100..100 and 100..102 both give
    // 99..101, and 40..41 gives 39..41. A span of three pixels stays as it is.
    EXPECT_EQ(Ruler::Widen({100, 0, 100, 15}), (R{99, 0, 101, 15}));
    EXPECT_EQ(Ruler::Widen({100, 0, 102, 15}), (R{99, 0, 101, 15}));
    EXPECT_EQ(Ruler::Widen({100, 0, 103, 15}), (R{100, 0, 103, 15}));
    EXPECT_EQ(Ruler::Widen({0, 40, 20, 41}), (R{0, 39, 20, 41}));
}

class RulerPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A white back and a black fore make inversion and ink easy to read.
        ruler.SetBackColor(0x00FFFFFF);
        ruler.SetForeColor(0x00000000);
        ruler.SetHorizontal(true);
        ruler.resize(300, 20);
        // The unmarked picture that every marked render is measured against.
        plain = render(&ruler);
    }

    // Whether exactly the pixels of the rectangle are inverted against the
    // unmarked ruler.
    ::testing::AssertionResult invertedExactly(const QImage& image, QRect r)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is masked off. Inside the rectangle each pixel must be the bitwise inverse
                // of the plain one, and outside it must be unchanged.
                const QRgb was = plain.pixel(x, y) & 0xFFFFFF;
                const QRgb now = image.pixel(x, y) & 0xFFFFFF;
                const QRgb expected = r.contains(x, y) ? (~was & 0xFFFFFF) : was;
                if (now != expected)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
            }
        return ::testing::AssertionSuccess();
    }

    Ruler ruler;
    QImage plain;
};

TEST_F(RulerPicture, MarkIsInvertedAndSurvivesEveryRepaint)
{
    ruler.MarkRuler(100, 0, 100, 15);
    // The mark 99..101 by 0..15 shows as columns 99 and 100 and rows 0 to 14, so its right and
    // bottom ends are not painted.
    EXPECT_TRUE(invertedExactly(render(&ruler), QRect(99, 0, 2, 15)));

    // Neither Paint nor a widget repaint may lose the mark or invert it a second time.
    ruler.Paint();
    ruler.repaint();
    EXPECT_TRUE(invertedExactly(render(&ruler), QRect(99, 0, 2, 15))) << "after a repaint";

    // Marking the same rectangle again must not invert it back.
    ruler.MarkRuler(100, 0, 100, 15);
    EXPECT_TRUE(invertedExactly(render(&ruler), QRect(99, 0, 2, 15))) << "marked twice shows once";

    ruler.MarkRuler(150, 2, 200, 10);
    EXPECT_TRUE(invertedExactly(render(&ruler), QRect(150, 2, 50, 8))) << "the old mark is gone";

    ruler.ClearRuler();
    EXPECT_EQ(render(&ruler), plain);
}

TEST_F(RulerPicture, TicksStandAtTheirPixels)
{
    // 10 mm = 37.8 pixels: the centimetre line on column 38 spans the
    // height; the 2.5 mm tick on column 9 a third of it.
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(plain.pixel(38, 19), black);
    EXPECT_EQ(plain.pixel(9, 0), black);
    EXPECT_EQ(plain.pixel(9, 6), black);
    // Row 10 lies past the third of the 20 rows that the quarter tick spans, and column 12 lies
    // between ticks.
    EXPECT_NE(plain.pixel(9, 10), black);
    EXPECT_NE(plain.pixel(12, 10), black);
}

// Whether any pixel of the rectangle is dark.
bool inkIn(const QImage& image, QRect r)
{
    // The bounds are inclusive, and a pixel whose grey level is below 128 counts as ink.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(RulerNumbers, StandRightOfTheirLineOnTheBottomOrBelowItOnTheRight)
{
    Ruler horizontal;
    horizontal.SetBackColor(0x00FFFFFF);
    horizontal.SetForeColor(0);
    horizontal.SetHorizontal(true);
    horizontal.resize(120, 20);
    const QImage h = render(&horizontal);
    // "1" begins 0.3 mm right of the line at 10 mm (column 38) and sits on
    // the bottom edge.
    EXPECT_TRUE(inkIn(h, QRect(39, 10, 7, 10)));
    EXPECT_FALSE(inkIn(h, QRect(40, 0, 6, 5))) << "nothing above the number";

    Ruler vertical;
    vertical.SetBackColor(0x00FFFFFF);
    vertical.SetForeColor(0);
    // Horizontal is off by default, so this ruler is vertical.
    vertical.resize(40, 120);
    const QImage v = render(&vertical);
    // "1" hangs below the line at row 38, its right edge 0.5 mm (2 pixels)
    // from the ruler's right edge.
    EXPECT_TRUE(inkIn(v, QRect(28, 39, 10, 8)));
    EXPECT_FALSE(inkIn(v, QRect(38, 39, 2, 8))) << "right margin";
    EXPECT_FALSE(inkIn(v, QRect(28, 28, 10, 8))) << "nothing above the line";
}

TEST(RulerMembers, SettingsAndNotes)
{
    Ruler ruler;
    QSignalSpy notes(&ruler, &Ruler::PropertyChanged);
    // Horizontal starts false, so setting it to false again sends no note.
    ruler.SetHorizontal(false);
    EXPECT_EQ(notes.count(), 0) << "unchanged";
    ruler.SetHorizontal(true);
    EXPECT_EQ(notes.count(), 1);

    DesignControlSettings bag;
    ruler.WriteProperties(bag);
    EXPECT_EQ(bag.Keys(), QStringList{"Horizontal"}) << "colours at their defaults are left out";
    Ruler reader;
    reader.ReadProperties(bag);
    QSignalSpy presses(&reader, &Ruler::MouseDown);
    // Column 38 is 570 twips at 15 twips a pixel, which is about 10.05 mm. MouseDown carries these
    // millimetres as its third argument.
    sendMouse(&reader, QEvent::MouseButtonPress, {38, 5}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(presses.count(), 1);
    EXPECT_NEAR(presses.at(0).at(2).toFloat(), 10.05, 0.01) << "millimetres of the ruler";
    EXPECT_TRUE(reader.Horizontal());
    // A colour missing from the settings reads back as the default 0x80000005.
    EXPECT_EQ(reader.BackColor(), qint32(0x80000005));
}

} // namespace

// The end of a gesture clears every ruler: a ruler that shows no mark is
// left as it is, one that shows one repaints without it.
TEST(RulerMark, OnlyAMarkedRulerRepaintsWhenCleared)
{
    // A shown parent turns repaints into real paint events that the filter can count.
    QWidget window;
    window.resize(300, 40);
    Ruler ruler(&window);
    ruler.SetHorizontal(true);
    ruler.setGeometry(0, 0, 300, 20);
    window.show();
    // The paints from the first show are handled before the counter is installed, so they are not
    // counted.
    QCoreApplication::processEvents();
    PaintCount count;
    ruler.installEventFilter(&count);
    const struct {
        const char* step;
        void (*change)(Ruler&);
        bool repaints;
    } steps[] = {
        {"cleared without a mark", [](Ruler& r) { r.ClearRuler(); }, false},
        {"marked", [](Ruler& r) { r.MarkRuler(100, 0, 140, 15); }, true},
        {"cleared", [](Ruler& r) { r.ClearRuler(); }, true},
        {"cleared again", [](Ruler& r) { r.ClearRuler(); }, false},
    };
    // The steps run in order on the same ruler. Each step resets the count and flushes the event
    // queue, so any scheduled repaint is delivered before the check.
    for (const auto& s : steps) {
        count.paints = 0;
        s.change(ruler);
        QCoreApplication::processEvents();
        EXPECT_EQ(count.paints > 0, s.repaints) << s.step;
    }
    EXPECT_FALSE(ruler.Marked());
}

namespace {

// The ruler as its scale describes it, each number laid out and drawn by
// the painter's plain text drawing where the ruler puts it.
QImage expectedRuler(Ruler& ruler)
{
    QImage image(ruler.size(), QImage::Format_ARGB32_Premultiplied);
    // The back colour goes down first, and the pen of width 0 draws lines one pixel wide.
    image.fill(vb::oleToColor(ruler.BackColor()));
    QPainter p(&image);
    const QColor fore = vb::oleToColor(ruler.ForeColor());
    p.setPen(QPen(fore, 0));
    p.setFont(ruler.font());
    const QFontMetrics metrics(ruler.font());
    const auto px = [](double mm) { return vb::twipsToPixels(vb::millimetresToTwips(mm)); };
    const double w = ruler.ScaleWidth(), h = ruler.ScaleHeight();
    for (const Ruler::Tick& tick : Ruler::Scale(ruler.Horizontal(), w, h, ruler.MovePos())) {
        // A tick of N pixels covers pixels 0 to N-1 across. A tick whose length rounds to zero
        // pixels draws no line.
        const int along = px(tick.position), across = px(tick.length);
        if (across > 0) {
            if (ruler.Horizontal())
                p.drawLine(along, 0, along, across - 1);
            else
                p.drawLine(0, along, across - 1, along);
        }
        if (tick.number.isEmpty())
            continue;
        // Horizontal numbers begin 0.3 mm right of their line, with the baseline one descent above
        // the bottom, so the text sits on the bottom edge. Vertical numbers end 0.5 mm from the
        // right edge, with the baseline one ascent below the line, so the text hangs from it.
        if (ruler.Horizontal())
            p.drawText(QPoint(px(tick.position + 0.3), ruler.height() - metrics.descent()), tick.number);
        else
            p.drawText(QPoint(px(w - 0.5) - metrics.horizontalAdvance(tick.number), along + metrics.ascent()),
                       tick.number);
    }
    return image;
}

} // namespace

// The numbers a ruler lays out once show as the painter draws them anew,
// in either direction, scrolled, and after its font changes.
TEST(RulerNumbers, LaidOutOnceTheyShowAsDrawnAnew)
{
    // A second font changes the text metrics, so the numbers laid out before must be laid out
    // again to match the expected drawing.
    QFont large(QStringLiteral("DejaVu Sans"));
    large.setPointSizeF(9);
    const struct {
        const char* ruler;
        bool horizontal;
        QSize size;
        float scrolled;
    } cases[] = {
        {"horizontal", true, {700, 15}, 0},
        {"horizontal, scrolled", true, {700, 15}, -37.5f},
        {"vertical", false, {15, 500}, 0},
        {"vertical, wide", false, {40, 300}, 0},
    };
    // Each case builds a fresh ruler and renders it, then changes the font and renders it again.
    for (const auto& c : cases) {
        Ruler ruler;
        ruler.SetHorizontal(c.horizontal);
        ruler.resize(c.size);
        ruler.MoveRuler(c.scrolled);
        EXPECT_EQ(render(&ruler).convertToFormat(QImage::Format_ARGB32_Premultiplied), expectedRuler(ruler))
            << c.ruler;
        ruler.setFont(large);
        EXPECT_EQ(render(&ruler).convertToFormat(QImage::Format_ARGB32_Premultiplied), expectedRuler(ruler))
            << c.ruler << ", in a larger font";
    }
}
