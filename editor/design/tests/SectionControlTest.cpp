/*
 * Checks SectionControl, a report band made of a caption bar, a section area below it and a grid
 * inside that area. Sizes are set in twips and kept as whole pixels at 15 twips each, so they read
 * back rounded. The area is one pixel wider and two pixels taller than the section. The tests
 * cover the layout, the 3-D frame of the bar, grid visibility, changes held while Repaint is off,
 * selection, the glyph chosen by band index, and the settings round trip with its defaults.
 */
#include "editor/design/DesignControlSettings.h"
#include "editor/design/GridControl.h"
#include "editor/design/SectionControl.h"
#include "editor/design/tests/DesignTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>

namespace {

// A band laid out as the designer window does it: set up without
// settings, then given a width and a section size.
class SectionControlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        band.InitProperties();
        // 9000 twips make 600 pixels, and the section is 400 by 100 pixels.
        band.SetWidth(9000); // 600 pixels
        band.SetSectionWidth(6000);
        band.SetSectionHeight(1500);
    }

    SectionControl band{3};
};

// A section size in twips, the twips it reads back as, and the area pixels it gives.
struct SizeCase {
    qint32 given;
    qint32 readBack;
    int areaPixels; // width or height of the band area
};

// "Given1000", "Givenm50" for -50.
std::string sizeName(const ::testing::TestParamInfo<SizeCase>& info)
{
    const qint32 given = info.param.given;
    return "Given" + (given < 0 ? "m" + std::to_string(-given) : std::to_string(given));
}

class SectionWidthRoundTrip : public ::testing::TestWithParam<SizeCase> {};
class SectionHeightRoundTrip : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SectionWidthRoundTrip, ComesBackAsWholePixels)
{
    SectionControl band;
    band.SetWidth(20000);
    band.SetSectionWidth(GetParam().given);
    EXPECT_EQ(band.SectionWidth(), GetParam().readBack);
    EXPECT_EQ(band.SectionArea()->width(), GetParam().areaPixels);
}

TEST_P(SectionHeightRoundTrip, ComesBackAsWholePixels)
{
    SectionControl band;
    band.SetWidth(20000);
    band.SetSectionHeight(GetParam().given);
    EXPECT_EQ(band.SectionHeight(), GetParam().readBack);
    EXPECT_EQ(band.SectionArea()->height(), GetParam().areaPixels);
    // The band is as tall as its caption bar plus its area.
    EXPECT_EQ(band.height(), SectionControl::kCaptionBarPixels + GetParam().areaPixels);
}

// 1000 twips are 66.7 pixels, which round to 67; that reads back as 67 × 15 = 1005 and gives an
// area one pixel wider, 68. 7 twips round to 0 pixels and 8 twips to one pixel.
INSTANTIATE_TEST_SUITE_P(Table, SectionWidthRoundTrip,
    ::testing::Values(SizeCase{1000, 1005, 68}, SizeCase{300, 300, 21}, SizeCase{0, 0, 1},
                      SizeCase{7, 0, 1}, SizeCase{8, 15, 2}, SizeCase{15000, 15000, 1001}),
    sizeName);

// Heights give areas two pixels taller than the section: 1000 twips become 67 pixels and an area
// of 69. A negative height reads back as 0.
INSTANTIATE_TEST_SUITE_P(Table, SectionHeightRoundTrip,
    ::testing::Values(SizeCase{1000, 1005, 69}, SizeCase{300, 300, 22}, SizeCase{0, 0, 2},
                      SizeCase{-50, 0, 2}, SizeCase{2835, 2835, 191}),
    sizeName);

TEST_F(SectionControlFixture, LaysOutCaptionBarAreaAndGridInPixels)
{
    EXPECT_EQ(band.width(), 600);
    // The caption bar is 18 pixels high across the whole band. The area sits right under it, and
    // the grid fills the area from the area's own origin.
    EXPECT_EQ(band.HeaderSurface()->geometry(), QRect(0, 0, 600, 18));
    EXPECT_EQ(band.SectionArea()->geometry(), QRect(0, 18, 401, 102));
    EXPECT_EQ(band.Grid()->geometry(), QRect(0, 0, 401, 102));
    // 18 + 102 = 120 pixels, which Height reports as 1800 twips.
    EXPECT_EQ(band.height(), 120);
    EXPECT_FLOAT_EQ(band.Height(), 1800.0f);
    // 285 twips are 19 pixels, one pixel below the caption bar. ExternalTopOfSection adds the
    // band's Top to this value.
    EXPECT_FLOAT_EQ(band.InternalTopOfSection(), 285.0f);

    band.SetTop(3000);
    EXPECT_FLOAT_EQ(band.ExternalTopOfSection(), 3285.0f);
    // Bottom is Top plus the band height: 3000 + 1800.
    EXPECT_EQ(band.Bottom(), 4800);

    // The 3-D frame of the caption bar: R = width - 2.
    EXPECT_EQ(band.Frame(1).from, QPoint(1, 1));
    EXPECT_EQ(band.Frame(1).to, QPoint(1, 17));
    EXPECT_EQ(band.Frame(2).to, QPoint(598, 1));
    EXPECT_EQ(band.Frame(3).from, QPoint(598, 1));
    EXPECT_EQ(band.Frame(3).to, QPoint(598, 18));
    EXPECT_EQ(band.Frame(4).from, QPoint(1, 17));
}

TEST_F(SectionControlFixture, GridShowsOnlyWithShowGridAndASection)
{
    // ShowGrid is off after InitProperties, so the grid starts hidden.
    EXPECT_TRUE(band.Grid()->isHidden());
    band.SetShowGrid(true);
    EXPECT_FALSE(band.Grid()->isHidden());

    band.SetSectionHeight(0);
    // A zero height hides the grid even though ShowGrid stays on.
    EXPECT_TRUE(band.Grid()->isHidden());
    EXPECT_FALSE(band.CaptionEnabled()) << "an empty section shows its caption greyed";

    // ShowGrid itself does not look at the height.
    band.SetShowGrid(false);
    band.SetShowGrid(true);
    EXPECT_FALSE(band.Grid()->isHidden());
}

TEST_F(SectionControlFixture, RepaintOffHoldsTheLookUntilItIsOnAgain)
{
    const QRect area = band.SectionArea()->geometry();
    const QRect glyph = band.GlyphRect();
    // While Repaint is off, the area keeps its size and the bar keeps its colour.
    band.SetRepaint(false);

    band.SetSectionWidth(3000);
    band.SetSelectedBarColor(0x00FF0000);
    band.SetReset(true);
    band.SetSelected(true);
    EXPECT_EQ(band.SectionArea()->geometry(), area);
    EXPECT_NE(band.BarColor(), 0x00FF0000);
    EXPECT_EQ(band.GlyphRect(), glyph.translated(1, 1)) << "only the glyph moves";

    band.SetRepaint(true);
    // The held width takes effect at once: 3000 twips are 200 pixels, giving an area of 201.
    EXPECT_EQ(band.SectionArea()->width(), 201);
    EXPECT_EQ(band.BarColor(), 0x00FF0000);
}

TEST_F(SectionControlFixture, SelectionPressesTheBarAndIsReportedOnce)
{
    QSignalSpy selection(&band, &SectionControl::SelectionChanged);
    QSignalSpy notes(&band, &SectionControl::PropertyChanged);

    band.SetSelected(true);
    // The second identical call sends neither signal.
    band.SetSelected(true);
    ASSERT_EQ(selection.count(), 1);
    EXPECT_TRUE(selection.at(0).at(0).toBool());
    EXPECT_EQ(notes.count(), 1);
    EXPECT_EQ(band.BarColor(), qint32(0x8000000D));
    EXPECT_EQ(band.CaptionTextColor(), qint32(0x8000000E));
    EXPECT_EQ(band.Frame(1).color, qint32(0x80000015)) << "pressed: dark left edge";
    EXPECT_EQ(band.Frame(3).color, qint32(0x80000014));

    band.hide();
    EXPECT_FALSE(band.Selected()) << "a hidden band reads unselected";
    band.show();
    // Showing the band again brings the stored selection back.
    EXPECT_TRUE(band.Selected());
}

struct GlyphCase {
    int index;
    QList<int> codes;
};

class SectionGlyph : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(SectionGlyph, GroupBandsShareTheirNumberedCharacter)
{
    // Bands 2 and 22 share one leading code, and bands 11 and 13 share another. The other listed
    // bands have the last code alone.
    SectionControl band(GetParam().index);
    EXPECT_EQ(band.GlyphCodes(), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Table, SectionGlyph,
    ::testing::Values(GlyphCase{2, {140, ' ', 201}}, GlyphCase{22, {140, ' ', 201}},
                      GlyphCase{11, {149, ' ', 201}}, GlyphCase{13, {149, ' ', 201}},
                      GlyphCase{0, {201}}, GlyphCase{1, {201}}, GlyphCase{12, {201}},
                      GlyphCase{23, {201}}, GlyphCase{24, {201}}, GlyphCase{25, {201}}),
    [](const auto& info) { return "Band" + std::to_string(info.param.index); });

TEST(SectionControlSettings, GridColourReadsBackAsWritten)
{
    SectionControl missing;
    missing.ReadProperties(DesignControlSettings());
    // Without settings the grid colour reads as 0x80000015, while InitProperties sets 0x80000016,
    // as a later test shows.
    EXPECT_EQ(missing.GridColor(), qint32(0x80000015));

    // The value read from missing settings is among these colours, so it must read back as written
    // too.
    for (qint32 colour : {qint32(0x80000010), qint32(0x80000015), qint32(0x00C0C0C0)}) {
        SectionControl writer;
        writer.InitProperties();
        writer.SetGridColor(colour);
        DesignControlSettings bag;
        writer.WriteProperties(bag);
        SectionControl reader;
        reader.ReadProperties(bag);
        EXPECT_EQ(reader.GridColor(), colour) << std::hex << colour;
    }
}

TEST(SectionControlSettings, RoundTripKeepsEverySetting)
{
    SectionControl writer(12);
    writer.InitProperties();
    writer.SetWidth(9000);
    writer.SetSectionWidth(0);
    writer.SetSectionHeight(1005);
    writer.SetShowGrid(true);
    writer.SetMoveable(false);
    writer.SetIsLastSection(false);
    writer.SetBackColor(0x00EEFFFF);
    writer.SetSelectedBarColor(0x00804000);
    writer.SetCaption("Detailbereich");
    writer.SetSectionName("Detail");
    DesignControlSettings bag;
    writer.WriteProperties(bag);

    SectionControl reader(12);
    // The reader gets its width before the settings are read.
    reader.SetWidth(9000);
    QSignalSpy notes(&reader, &SectionControl::PropertyChanged);
    reader.ReadProperties(bag);
    EXPECT_EQ(reader.SectionWidth(), 0);
    EXPECT_EQ(reader.SectionHeight(), 1005);
    EXPECT_TRUE(reader.ShowGrid());
    EXPECT_FALSE(reader.Grid()->isHidden());
    EXPECT_FALSE(reader.Moveable());
    EXPECT_FALSE(reader.IsLastSection());
    EXPECT_EQ(reader.BackColor(), 0x00EEFFFF);
    EXPECT_EQ(reader.SelectedBarColor(), 0x00804000);
    EXPECT_EQ(reader.Caption(), "Detailbereich");
    EXPECT_EQ(reader.SectionName(), "Detail");
    EXPECT_GT(notes.count(), 0);
    // A width of 0 gives a one-pixel area. A height of 1005 twips is 67 pixels, which gives an
    // area of 69.
    EXPECT_EQ(reader.SectionArea()->geometry(), QRect(0, 18, 1, 69)) << "laid out once at the end";

    // Defaults are left out; the section sizes are always there.
    EXPECT_FALSE(bag.Contains("Selected"));
    EXPECT_FALSE(bag.Contains("SelectedTextColor"));
    EXPECT_TRUE(bag.Contains("SectionWidth"));
    EXPECT_TRUE(bag.Contains("SectionHeight"));
}

TEST(SectionControlSettings, NewBandWithoutSettings)
{
    SectionControl band;
    QSignalSpy notes(&band, &SectionControl::PropertyChanged);
    band.InitProperties();
    EXPECT_FALSE(band.Selected());
    EXPECT_TRUE(band.Repaint());
    EXPECT_TRUE(band.IsLastSection());
    EXPECT_TRUE(band.Moveable());
    EXPECT_FALSE(band.ShowGrid());
    EXPECT_EQ(band.GridColor(), qint32(0x80000016));
    EXPECT_EQ(band.SectionName(), "");
    EXPECT_EQ(band.Caption(), "TablSectionCtrl");
    // The read-back width is the area width less one pixel, times 15. An area of 0 pixels
    // therefore gives -15, just as an area of 68 gave 1005.
    EXPECT_EQ(band.SectionWidth(), -15) << "an area never sized counts 0 pixels";
}

} // namespace

// A band never selected shows the raised bar that a band shows after its
// selection ended, whichever way it was set up.
TEST(SectionControlLook, ANeverSelectedBandShowsTheRaisedBarOfAnEndedSelection)
{
    // The fresh band skips InitProperties, the initialized band calls it, and the cycled band is
    // selected and then unselected. Only the first two are sized before their colours are compared
    // with the cycled one.
    SectionControl fresh{3};
    SectionControl initialized{3};
    initialized.InitProperties();
    SectionControl cycled{3};
    cycled.SetSelected(true);
    cycled.SetSelected(false);
    for (SectionControl* band : {&fresh, &initialized}) {
        band->SetWidth(9000);
        band->SetSectionHeight(1500);
        for (int line = 1; line <= 4; ++line)
            EXPECT_EQ(band->Frame(line).color, cycled.Frame(line).color) << "line " << line;
        EXPECT_EQ(band->BarColor(), cycled.BarColor());
    }
    EXPECT_EQ(fresh.Frame(1).color, qint32(0x80000014)) << "raised: light left edge";
    EXPECT_EQ(fresh.Frame(4).color, qint32(0x80000015));
}
