// Pictures of the design surface as a user sees it, for looking at: saved
// when TABULON_DESIGN_PICTURES names a folder. Each also checks the one
// thing the picture is about.

#include "editor/design/DesignCursors.h"
#include "editor/design/GridControl.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/movControl.h"
#include "editor/design/tests/DesignTestSupport.h"

#include "common/vb/Colors.h"

#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Every band gets the same width, grid and grid colour; only caption, section height and selection
// differ between bands. The setters run between SetRepaint(false) and SetRepaint(true).
void setUpBand(SectionControl& band, const QString& caption, qint32 height, bool selected)
{
    band.InitProperties();
    band.SetRepaint(false);
    band.SetCaption(caption);
    band.SetWidth(7500);
    band.SetSectionWidth(6000);
    band.SetSectionHeight(height);
    band.SetShowGrid(true);
    band.SetGridColor(0x00E0E0E0);
    band.SetSelected(selected);
    band.SetRepaint(true);
}

TEST(DesignPictures, BandsWithGridAndCaption)
{
    QWidget surface;
    surface.resize(500, 260);
    SectionControl pageHeader(1, &surface), groupHeader(2, &surface), detail(12, &surface), empty(22, &surface);
    setUpBand(pageHeader, "Seitenkopf", 600, false);
    setUpBand(groupHeader, "Gruppenkopf Kunde", 450, true);
    setUpBand(detail, "Detailbereich", 900, false);
    // A section height of 0 gives the empty band at the bottom of the stack.
    setUpBand(empty, "Gruppenfuß Kunde", 0, false);
    int top = 0;
    // Each top is the sum of the pixel heights above it, passed to SetTop at fifteen per pixel:
    // after a 40-pixel band the next gets SetTop(600).
    for (SectionControl* band : {&pageHeader, &groupHeader, &detail, &empty}) {
        band->SetTop(float(top * 15));
        top += band->height();
    }
    // The surface is cut to the total height, so the picture ends at the last band.
    surface.resize(500, top);
    surface.show();
    savePicture(&surface, "bands");

    const QImage image = render(&surface);
    // The selected band's caption bar is in the highlight colour.
    EXPECT_EQ(image.pixel(300, pageHeader.height() + 9), vb::oleToColor(0x8000000D).rgb());
    EXPECT_EQ(image.pixel(300, 9), vb::oleToColor(0x8000000F).rgb());
}

TEST(DesignPictures, RulersWithAMark)
{
    QWidget surface;
    surface.resize(420, 140);
    Ruler horizontal(&surface), vertical(&surface);
    horizontal.SetHorizontal(true);
    horizontal.setGeometry(15, 0, 400, 15);
    vertical.setGeometry(0, 15, 15, 120);
    horizontal.MarkRuler(76, 0, 190, 15);
    vertical.MarkRuler(0, 38, 15, 38);
    surface.show();
    savePicture(&surface, "rulers");

    const QImage image = horizontal.grab().toImage();
    // Column 150 lies between the 76 and 190 passed to MarkRuler.
    EXPECT_EQ(QColor(image.pixel(150, 2)).lightness() < 128, true) << "inside the mark the ruler is dark";
}

TEST(DesignPictures, OutlinesOverABand)
{
    QWidget surface;
    surface.resize(420, 160);
    SectionControl detail(12, &surface);
    setUpBand(detail, "Detailbereich", 1800, false);
    FakeHost host;
    host.bands = {{12, &detail}};
    // With a step of 57, GridPosition rounds every position to a multiple of 57.
    host.step = 57;
    movControl frame(&surface);
    frame.SetHost(&host);
    frame.Clear();
    const FakeControl a(12, 600, 700, 1500, 300), b(12, 600, 1100, 2400, 300), c(12, 3300, 700, 1200, 700);
    const FakeControl line(12, 600, 1600, 3900, 0, movControl::ControlTypeLine);
    for (const FakeControl* box : {&a, &b, &c, &line})
        frame.AddControl(box);
    frame.Show();
    frame.MoveControls(400, 200, 100000);
    surface.show();
    savePicture(&surface, "outlines");

    EXPECT_TRUE(frame.HasMoved());
    // Either the offset itself or the offset added to SmallestLeft must be a multiple of the 57
    // step.
    EXPECT_EQ(frame.Left() % 57 == 0 || (frame.SmallestLeft() + frame.Left()) % 57 == 0, true);
}

TEST(DesignPictures, Pointers)
{
    const QList<int> ids{201, 202, 203, 205, 206, 210, 215};
    // One 40-pixel cell per id; each 32-pixel pointer is drawn 4 pixels in, leaving a 4-pixel
    // margin on every side.
    QPixmap sheet(40 * int(ids.size()), 40);
    sheet.fill(QColor(0xC0, 0xC8, 0xD0));
    QPainter p(&sheet);
    for (int i = 0; i < ids.size(); ++i) {
        const auto image = DesignCursors::CursorImage(ids[i]);
        ASSERT_TRUE(image.has_value());
        p.drawImage(40 * i + 4, 4, *image);
    }
    // Painting on the sheet ends before setPixmap takes it.
    p.end();
    QLabel label;
    label.setPixmap(sheet);
    label.resize(sheet.size());
    savePicture(&label, "pointers");
}

} // namespace
