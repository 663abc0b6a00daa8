/*
 * Drives a SectionControl band with synthetic mouse, key and drop events, then checks what it
 * reports. The input tests cover the resize mode and pointer near the lower edge of the section
 * area, press positions converted to twips, click and double-click signals, key codes and answers
 * to drops. One fixture shows a single band for these input tests. A second fixture pairs a header
 * band and a footer band under a FakeHost and gives the footer a ManualTimer, so each flash tick
 * is fired by hand and checked one at a time.
 */
#include "editor/design/GridControl.h"
#include "editor/design/SectionControl.h"
#include "editor/design/tests/DesignTestSupport.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Surface = SectionControl::Surface;

// A shown band 600 x (18 + 102) pixels; its area is 401 x 102 pixels, so
// the resize zone is the area's rows 97 to 101.
class SectionInput : public ::testing::Test {
protected:
    // Sizes are given in twips at 15 per pixel: a width of 9000 gives the 600-pixel band, and a
    // section height of 1500 gives the 100 pixels of section inside the 102-pixel area.
    void SetUp() override
    {
        band.InitProperties();
        band.SetWidth(9000);
        band.SetSectionWidth(6000);
        band.SetSectionHeight(1500);
        band.show();
    }

    QWidget* area() { return band.SectionArea(); }
    QWidget* header() { return band.HeaderSurface(); }

    SectionControl band{12};
};

TEST_F(SectionInput, LowerEdgeShowsTheResizePointerAndMode)
{
    QSignalSpy moves(&band, &SectionControl::MouseMove);
    // Row 98 of the area lies in the resize zone of rows 97 to 101. The move sets the mode to 2
    // and shows cursor 201 as a bitmap pointer.
    sendMouse(area(), QEvent::MouseMove, {50, 98});
    EXPECT_EQ(band.ResizeMode(), 2);
    EXPECT_EQ(band.ShownCursorId(Surface::Area), 201);
    EXPECT_EQ(area()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(moves.count(), 1) << "moves on the band area are always reported";

    QSignalSpy presses(&band, &SectionControl::MouseDown);
    // The press does not test its own position: it takes the mode that the previous move left,
    // here 2.
    sendMouse(area(), QEvent::MouseButtonPress, {50, 98}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(band.ResizeMode(), 2) << "the press reads the zone of the last move";

    // With the left button held, moves inside the zone or out of it leave the mode alone, so a
    // resize drag keeps its mode until the release.
    sendMouse(area(), QEvent::MouseMove, {50, 99}, Qt::NoButton, Qt::LeftButton);
    sendMouse(area(), QEvent::MouseMove, {50, 20}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(band.ResizeMode(), 2) << "moves with a button held change nothing";
    sendMouse(area(), QEvent::MouseButtonRelease, {50, 20}, Qt::LeftButton, Qt::NoButton);

    // Row 96 is one row above the zone, so the mode and the cursor id go back to 0 and the widget
    // falls back to the arrow pointer.
    sendMouse(area(), QEvent::MouseMove, {50, 96});
    EXPECT_EQ(band.ResizeMode(), 0);
    EXPECT_EQ(band.ShownCursorId(Surface::Area), 0);
    EXPECT_EQ(area()->cursor().shape(), Qt::ArrowCursor);

    // The zone is entered from the area and then left by a move on the caption bar. That header
    // move clears the mode, and the header shows no cursor of its own.
    sendMouse(area(), QEvent::MouseMove, {50, 100});
    sendMouse(header(), QEvent::MouseMove, {50, 10});
    EXPECT_EQ(band.ResizeMode(), 0);
    EXPECT_EQ(band.ShownCursorId(Surface::Header), 0);
}

TEST_F(SectionInput, FixedBandKeepsModeExceptOnItsOwnSurface)
{
    // A band that is not moveable ignores the zone on its area surface.
    band.SetMoveable(false);
    sendMouse(area(), QEvent::MouseMove, {50, 98});
    EXPECT_EQ(band.ResizeMode(), 0);
    EXPECT_EQ(band.ShownCursorId(Surface::Area), 0);

    band.SetShowGrid(true); // over the grid the band's own surface takes the input
    sendMouse(area(), QEvent::MouseMove, {50, 98});
    // With the grid shown, the fixed band still reports mode 2, but cursor 201 is kept for the
    // Band surface rather than the Area one.
    EXPECT_EQ(band.ResizeMode(), 2);
    EXPECT_EQ(band.ShownCursorId(Surface::Band), 201);
    EXPECT_EQ(area()->cursor().shape(), Qt::BitmapCursor) << "the grid shows the band's pointer";
}

TEST_F(SectionInput, PositionsAreTwipsFromTheAreasTopLeftCorner)
{
    QSignalSpy presses(&band, &SectionControl::MouseDown);
    sendMouse(header(), QEvent::MouseButtonPress, {30, 13}, Qt::LeftButton, Qt::LeftButton);
    band.SetShowGrid(true);
    // Right button with Shift on the area gives button 2 and shift state 1. The point (10, 4)
    // becomes 150 and 60 twips, because the area's corner is the origin.
    sendMouse(area(), QEvent::MouseButtonPress, {10, 4}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    sendMouse(&band, QEvent::MouseButtonPress, {500, 40}, Qt::LeftButton, Qt::LeftButton);

    ASSERT_EQ(presses.count(), 3);
    const auto args = [&](int i) { return presses.at(i); };
    // The argument order is button, shift, x, y. The header press at (30, 13) becomes x = 30 * 15
    // = 450 and y = (13 - 18) * 15 = -75, because the 18-pixel header sits above the area.
    EXPECT_EQ(args(0).at(0).toInt(), 1);
    EXPECT_FLOAT_EQ(args(0).at(2).toFloat(), 450.0f);
    EXPECT_FLOAT_EQ(args(0).at(3).toFloat(), -75.0f) << "5 pixels above the area";
    EXPECT_EQ(args(1).at(0).toInt(), 2);
    EXPECT_EQ(args(1).at(1).toInt(), 1);
    EXPECT_FLOAT_EQ(args(1).at(2).toFloat(), 150.0f);
    EXPECT_FLOAT_EQ(args(1).at(3).toFloat(), 60.0f);
    // The band's own surface starts at the caption bar's top, so (500, 40) gives 7500 and (40 -
    // 18) * 15 = 330.
    EXPECT_FLOAT_EQ(args(2).at(2).toFloat(), 7500.0f) << "the band's own surface right of the area";
    EXPECT_FLOAT_EQ(args(2).at(3).toFloat(), 330.0f);
}

TEST_F(SectionInput, ClicksOfCaptionBarAndArea)
{
    QSignalSpy header(&band, &SectionControl::ClickOnHeader);
    QSignalSpy headerDouble(&band, &SectionControl::DblClickOnHeader);
    QSignalSpy click(&band, &SectionControl::Click);
    QSignalSpy dbl(&band, &SectionControl::DblClick);

    // Each surface gets press, release, double click and release, the order in which Qt delivers a
    // double click.
    sendMouse(this->header(), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(this->header(), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    sendMouse(this->header(), QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(this->header(), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    sendMouse(area(), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(area(), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    sendMouse(area(), QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(area(), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(header.count(), 1) << "the release ending a double click is no second click";
    EXPECT_EQ(headerDouble.count(), 1);
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(dbl.count(), 1);

    band.SetShowGrid(true); // the grid's surface raises no clicks
    // A lone release now reaches the grid surface, and the Click count stays at 1.
    sendMouse(area(), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(click.count(), 1);
}

TEST_F(SectionInput, KeysArriveAsKeyCodesWithShiftState)
{
    QSignalSpy down(&band, &SectionControl::KeyDown);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::sendEvent(&band, &key);
    ASSERT_EQ(down.count(), 1);
    // Delete arrives as key code 46 and Control as shift state 2, beside the Shift of 1 seen in
    // the press arguments above.
    EXPECT_EQ(down.at(0).at(0).toInt(), 46);
    EXPECT_EQ(down.at(0).at(1).toInt(), 2);
}

TEST(SectionInputEmpty, EmptySectionPutsTheZoneIntoTheCaptionBar)
{
    SectionControl band;
    band.InitProperties();
    band.SetWidth(9000);
    band.SetSectionWidth(6000);
    // A section height of 0 leaves an area only 2 pixels tall, so the resize zone moves into the
    // caption bar instead.
    band.SetSectionHeight(0);
    band.show();
    ASSERT_EQ(band.SectionArea()->height(), 2);

    QSignalSpy moves(&band, &SectionControl::MouseMove);
    // Row 16 of the 18-pixel caption bar is inside that zone. The mode becomes 2 with cursor 201
    // on the header, and no band move is reported.
    sendMouse(band.HeaderSurface(), QEvent::MouseMove, {40, 16});
    EXPECT_EQ(band.ResizeMode(), 2);
    EXPECT_EQ(band.ShownCursorId(Surface::Header), 201);
    EXPECT_EQ(moves.count(), 0) << "the zone's move is not the caption bar's";

    // Two rows higher, at 14, the pointer has left the zone: the mode is 0, and this move is
    // reported.
    sendMouse(band.HeaderSurface(), QEvent::MouseMove, {40, 14});
    EXPECT_EQ(band.ResizeMode(), 0);
    EXPECT_EQ(moves.count(), 1);
}

// Drop events straight to the widget's handler: outside a running drag
// the application does not route them.
void deliver(QWidget* widget, QDropEvent* event) { static_cast<QObject*>(widget)->event(event); }

TEST(SectionDrop, DropsReachTheHostInItsTwipsAndItsEffectIsAnswered)
{
    QWidget surface;
    surface.resize(700, 400);
    // The band sits in a parent surface so that drop positions can be checked in the parent's
    // twips.
    SectionControl band(12, &surface);
    band.InitProperties();
    band.SetWidth(9000);
    band.SetSectionWidth(6000);
    band.SetSectionHeight(1500);
    band.SetTop(1500); // 100 pixels down
    surface.show();

    // The handler writes this value back through the effect it receives by reference, and that
    // value decides whether the drop is accepted.
    int answer = SectionControl::vbDropEffectCopy;
    QList<QPointF> drops;
    QObject::connect(&band, &SectionControl::OLEDragDrop,
                     [&](const QMimeData*, int& effect, int, int, float x, float y) {
                         drops.append({x, y});
                         effect = answer;
                     });
    QMimeData data;
    data.setText("Kunde");
    QDropEvent accepted(QPointF(10, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    deliver(band.SectionArea(), &accepted);
    ASSERT_EQ(drops.size(), 1);
    // The point (10, 4) lies 100 pixels of band top plus 18 of caption below the parent's top, so
    // y is (100 + 18 + 4) * 15 = 1830. The band sits at the parent's left edge, so x is 10 * 15 =
    // 150.
    EXPECT_EQ(drops[0], QPointF(150, (100 + 18 + 4) * 15)) << "twips of the designer's surface";
    EXPECT_TRUE(accepted.isAccepted());
    // With a copy effect answered, the accepted action is Qt::CopyAction, taken from the copy and
    // move that were offered.
    EXPECT_EQ(accepted.dropAction(), Qt::CopyAction);

    // Answering no effect leaves the event unaccepted, but the handler still runs and records a
    // second drop.
    answer = SectionControl::vbDropEffectNone;
    QDropEvent refused(QPointF(10, 4), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    deliver(band.SectionArea(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    QDropEvent onCaption(QPointF(40, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    // Point (40, 5) on the band's own surface is the caption bar. The handler is not called, so
    // the count stays at the 2 drops made on the area.
    deliver(&band, &onCaption);
    EXPECT_EQ(drops.size(), 2) << "the caption bar takes no drops";
    EXPECT_FALSE(onCaption.isAccepted());
}

// --- flashing ---

class SectionFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both bands register in one FakeHost under their section types, and each band finds its
        // partner there: the band of type 22 finds the band of type 2.
        for (SectionControl* band : {&header, &footer}) {
            band->InitProperties();
            band->SetHost(&host);
            band->SetWidth(6000);
            band->SetSectionHeight(600);
            band->show();
        }
        host.bands = {{2, &header}, {22, &footer}};
        // The footer owns the timer, while the fixture keeps a raw pointer to it so the tests can
        // fire ticks by hand.
        auto owned = std::make_unique<ManualTimer>();
        timer = owned.get();
        footer.SetFlashTimer(std::move(owned));
        header.SetSelected(true); // the double-clicked band
    }

    FakeHost host;
    SectionControl header{2};
    SectionControl footer{22};
    ManualTimer* timer = nullptr;
};

TEST_F(SectionFlash, EightTicksThenOwnColoursAgain)
{
    // Flash starts the timer at an interval of 10.
    footer.Flash();
    ASSERT_TRUE(timer->IsActive());
    EXPECT_EQ(timer->Interval(), 10);

    QList<qint32> bars;
    // Ticks are fired until the footer stops the timer itself. The cap of 20 ends the loop if the
    // timer never stops.
    while (timer->IsActive() && bars.size() < 20) {
        timer->Fire();
        bars.append(footer.BarColor());
    }
    EXPECT_EQ(footer.FlashCount(), 8);
    // The first tick switches the interval from 10 to 80, so the first change comes quickly and
    // the rest follow at a steady pace.
    EXPECT_EQ(timer->intervals.mid(0, 2), (QList<int>{10, 80}));
    ASSERT_EQ(bars.size(), 8);
    // The bar alternates between two colours for seven ticks, starting with the selected one, and
    // tick 8 ends on the unselected colour.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bars[i], i % 2 == 0 ? qint32(0x8000000D) : qint32(0x8000000F)) << "tick " << i + 1;
    EXPECT_EQ(bars[7], qint32(0x8000000F)) << "ends with the unselected band's own bar";
}

TEST_F(SectionFlash, StopsAtOnceWhenThePartnerIsNotSelected)
{
    // The partner is checked on each tick. It is already unselected here, so the first tick counts
    // 1 and stops the timer.
    header.SetSelected(false);
    footer.Flash();
    timer->Fire();
    EXPECT_EQ(footer.FlashCount(), 1);
    EXPECT_FALSE(timer->IsActive());
}

TEST_F(SectionFlash, PartnerLosingSelectionEndsTheFlash)
{
    footer.Flash();
    timer->Fire();
    timer->Fire();
    // After two ticks the partner is deselected. The third tick sees this and stops, leaving a
    // count of 3.
    header.SetSelected(false);
    timer->Fire();
    EXPECT_FALSE(timer->IsActive());
    EXPECT_EQ(footer.FlashCount(), 3);
}

TEST_F(SectionFlash, SelectingTheFlashingBandStopsIt)
{
    footer.Flash();
    timer->Fire();
    // Selecting the footer itself stops the timer at once, without a tick, and leaves the selected
    // bar colour.
    footer.SetSelected(true);
    EXPECT_FALSE(timer->IsActive());
    EXPECT_EQ(footer.BarColor(), qint32(0x8000000D));
}

TEST_F(SectionFlash, ANewFlashStartsAgainAtTickZero)
{
    footer.Flash();
    timer->Fire();
    timer->Fire();
    // A second Flash in the middle of a run resets the count to 0 and the interval to 10 rather
    // than continuing the first run.
    footer.Flash();
    EXPECT_EQ(footer.FlashCount(), 0);
    EXPECT_EQ(timer->Interval(), 10);
}

TEST_F(SectionFlash, BandWithoutPartnerDoesNotFlash)
{
    // A band of type 25 has no partner, so Flash never starts its timer.
    SectionControl pageLayout(25);
    pageLayout.SetHost(&host);
    auto owned = std::make_unique<ManualTimer>();
    ManualTimer* own = owned.get();
    pageLayout.SetFlashTimer(std::move(owned));
    pageLayout.Flash();
    EXPECT_FALSE(own->IsActive());

    SectionControl orphan(3); // its footer 21 is not in the host
    orphan.SetHost(&host);
    auto second = std::make_unique<ManualTimer>();
    ManualTimer* orphanTimer = second.get();
    orphan.SetFlashTimer(std::move(second));
    orphan.Flash();
    EXPECT_FALSE(orphanTimer->IsActive());
}

} // namespace
