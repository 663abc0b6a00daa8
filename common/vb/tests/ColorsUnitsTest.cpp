// OLE colours (RGB, round trips, system colours) and twip conversions.

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/tests/VbTestUtil.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace vb;
using vbtest::errorOf;

namespace {

TEST(OleColor, RgbPacksRedIntoTheLowByte)
{
    // Red goes in the low byte and blue in the high byte, so RGB(1, 2, 3) is 0x030201. A component
    // of 300 gives the same value as 255, and a negative component is error 5.
    EXPECT_EQ(RGB(255, 0, 0), 0x0000FF);
    EXPECT_EQ(RGB(0, 255, 0), 0x00FF00);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201);
    EXPECT_EQ(RGB(300, 0, 0), 0x0000FF);
    EXPECT_EQ(errorOf([] { RGB(-1, 0, 0); }), errInvalidCall);
}

TEST(OleColor, RoundTripsThroughQColor)
{
    // Each listed colour must survive colorToOle followed by oleToColor unchanged. All of them are
    // opaque because alpha is dropped on the way, as the QColor(10, 20, 30, 40) case shows.
    for (const QColor& c : {QColor(Qt::red), QColor(Qt::blue), QColor(1, 2, 3), QColor(255, 255, 255),
                            QColor(0, 0, 0), QColor(200, 100, 50)}) {
        EXPECT_EQ(oleToColor(colorToOle(c)), c) << c.name().toStdString();
    }
    EXPECT_EQ(colorToOle(QColor(Qt::red)), 0x0000FF);
    EXPECT_EQ(colorToOle(QColor(10, 20, 30, 40)), RGB(10, 20, 30)); // alpha dropped
    EXPECT_EQ(colorToOle(QColor::fromHsv(0, 255, 255)), 0x0000FF);
    // An invalid QColor is written as 0, which is the same value as black.
    EXPECT_EQ(colorToOle(QColor()), 0);
    // With a high byte of 2 the low three bytes still read as RGB. With a high byte of 1 the
    // result is an invalid colour.
    EXPECT_EQ(oleToColor(0x02FF0000), QColor(Qt::blue)); // palette-relative RGB
    EXPECT_FALSE(oleToColor(0x01000005).isValid());
}

// A colour property takes what paints as a colour: an RGB value or a
// system colour with a palette entry, in either spelling of a Long; what
// oleToColor cannot paint (-1 among them) is no colour.
TEST(OleColor, AKnownColourIsOneThatPaints)
{
    // The values sit on both sides of each boundary: the 32-bit range, high bytes of 0 and 0x80,
    // system indexes with and without a palette entry, and system colours spelt as negative Longs.
    const qint64 values[] = {0, 1, 0xFF, 0xFFFFFF, 0x1000000, -1, -2, 0xFFFFFFFFLL, 0x7FFFFFFF, 0x80000000LL,
                             0x8000000FLL, -2147483633LL, 0x8000001ELL, 0x8000001FLL, 0x800000FFLL, 0x80000100LL,
                             0x81000005LL, 0x01000005, -2147483649LL, 0x100000000LL, 0x180000005LL};
    for (const qint64 v : values) {
        // The expected answer restates the rule: the value lies within a signed or unsigned 32-bit
        // Long, has a high byte of 0 or 0x80, and is valid once read. For example, -2147483633 is
        // 0x8000000F as a quint32, so it is judged as that system colour.
        const bool paints = v >= -2147483648LL && v <= 0xFFFFFFFFLL && (quint32(v) >> 24 == 0 || quint32(v) >> 24 == 0x80)
            && oleToColor(v).isValid();
        EXPECT_EQ(isKnownColor(v), paints) << std::hex << v;
    }
    EXPECT_TRUE(isKnownColor(vbButtonFace));
    EXPECT_FALSE(isKnownColor(-1));
}

TEST(OleColor, SystemColoursFollowThePalette)
{
    // A palette where every role and group has a different colour.
    QPalette palette;
    // n rises by one for every role in every group, so each palette entry gets its own red
    // component. A wrong role or group therefore cannot read back as the expected colour.
    int n = 1;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            palette.setColor(group, QPalette::ColorRole(role), QColor(n++, 7 * role % 256, 100 + group));

    // Each system colour constant is listed with the palette group and role its colour comes from;
    // only grey text reads the Disabled group.
    const struct { quint32 ole; QPalette::ColorGroup group; QPalette::ColorRole role; } cases[] = {
        {vbButtonFace, QPalette::Active, QPalette::Button},
        {vbWindowBackground, QPalette::Active, QPalette::Base},
        {vbWindowText, QPalette::Active, QPalette::Text},
        {vbButtonText, QPalette::Active, QPalette::ButtonText},
        {vbHighlight, QPalette::Active, QPalette::Highlight},
        {vbHighlightText, QPalette::Active, QPalette::HighlightedText},
        {vbButtonShadow, QPalette::Active, QPalette::Dark},
        {vb3DHighlight, QPalette::Active, QPalette::Light},
        {vb3DLight, QPalette::Active, QPalette::Midlight},
        {vb3DDKShadow, QPalette::Active, QPalette::Shadow},
        {vbInfoBackground, QPalette::Active, QPalette::ToolTipBase},
        {vbInfoText, QPalette::Active, QPalette::ToolTipText},
        {vbGrayText, QPalette::Disabled, QPalette::Text},
        {vbApplicationWorkspace, QPalette::Active, QPalette::Mid},
    };
    for (const auto& c : cases) {
        // The unsigned value and the same bits as a negative qint32 must both read the same
        // palette colour.
        EXPECT_EQ(oleToColor(c.ole, palette), palette.color(c.group, c.role)) << std::hex << c.ole;
        EXPECT_EQ(oleToColor(qint32(c.ole), palette), palette.color(c.group, c.role)) << std::hex << c.ole;
        EXPECT_TRUE(isSystemColor(c.ole));
        // The entry a window fills with as a role is the colour read here.
        for (const qint64 spelling : {qint64(c.ole), qint64(qint32(c.ole))}) {
            // systemColorEntryOf gives the group and role a window fills with, and it must agree
            // with oleToColor for both spellings.
            const auto entry = systemColorEntryOf(spelling);
            ASSERT_TRUE(entry) << std::hex << spelling;
            EXPECT_EQ(entry->group, c.group) << std::hex << c.ole;
            EXPECT_EQ(entry->role, c.role) << std::hex << c.ole;
        }
    }
    // Every system index from 0 to 0x18 has an entry and paints, while index 0x40 has none.
    for (quint32 index = 0; index <= 0x18; ++index) {
        EXPECT_TRUE(oleToColor(0x80000000u + index, palette).isValid()) << index;
        EXPECT_TRUE(systemColorEntryOf(0x80000000u + index)) << index;
    }
    EXPECT_FALSE(oleToColor(0x80000040u, palette).isValid());
    // An RGB colour, one of another kind and a system index without an
    // entry stand for no role.
    for (const qint64 none : {qint64(0x00FFFFFF), qint64(0), qint64(0x02000080), qint64(0x80000040u), qint64(0x81000005u)})
        EXPECT_FALSE(systemColorEntryOf(none)) << std::hex << none;
    EXPECT_FALSE(isSystemColor(0x00FFFFFF));
    // Without a palette argument, oleToColor reads the application's palette.
    EXPECT_EQ(oleToColor(vbButtonFace), QGuiApplication::palette().color(QPalette::Button));
}

TEST(Units, WholeUnitsRoundHalvesToEven)
{
    // There are 15 twips per pixel (1440 twips is 96 pixels), and whole pixels round half to even.
    // So 7.5 twips is 0.5 pixel and gives 0, 22.5 is 1.5 and gives 2, 337.5 is 22.5 and gives 22,
    // and 352.5 is 23.5 and gives 24.
    const struct { double twips; int pixels; } toPixels[] = {
        {0, 0}, {15, 1}, {7.5, 0}, {22.5, 2}, {-7.5, 0}, {-22.5, -2}, {337.5, 22}, {352.5, 24},
        {337, 22}, {1440, 96},
    };
    for (const auto& c : toPixels)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;

    // Pixels to whole twips also round half to even: 22.5 pixels is 337.5 twips and gives 338, 0.5
    // is 7.5 and gives 8, and 0.3 is 4.5 and gives 4.
    const struct { double pixels; int twips; } toTwips[] = {{22.5, 338}, {0.5, 8}, {0.1, 2}, {0.3, 4}, {2, 30}};
    for (const auto& c : toTwips)
        EXPECT_EQ(pixelsToTwipsInt(c.pixels), c.twips) << c.pixels;

    EXPECT_DOUBLE_EQ(pixelsToTwips(22.5), 337.5);
    // 10 mm is 566.93 twips, which rounds to 567. The centimetre check divides by that same
    // factor, 566.929... twips per centimetre.
    EXPECT_EQ(millimetresToTwipsInt(10), 567);
    EXPECT_DOUBLE_EQ(millimetresToTwips(25.4), 1440);
    EXPECT_DOUBLE_EQ(twipsToMillimetres(1440), 25.4);
    EXPECT_DOUBLE_EQ(centimetresToTwips(2.54), 1440);
    EXPECT_DOUBLE_EQ(twipsToCentimetres(567), 567 / 566.9291338582677);
    // Himetric is hundredths of a millimetre, so one inch (1440 twips) is 2540. A single twip is
    // 1.76 himetric and comes back as 2.
    EXPECT_EQ(twipsToHimetric(1440), 2540);
    EXPECT_EQ(twipsToHimetric(1), 2);
    EXPECT_DOUBLE_EQ(himetricToTwips(2540), 1440);
    // 1e12 twips is about 6.7e10 pixels, which does not fit an int, so the conversion is error 6.
    EXPECT_EQ(errorOf([] { twipsToPixels(1e12); }), errOverflow);

    // Each member of the rectangle converts on its own: a width of 337 twips is 22.47 pixels and
    // becomes 22, and a height of 352 is 23.47 and becomes 23.
    EXPECT_EQ(twipsToPixels(QRect(15, 30, 337, 352)), QRect(1, 2, 22, 23));
    EXPECT_EQ(twipsToPixels(QPoint(-15, 7)), QPoint(-1, 0));
    EXPECT_EQ(twipsToPixels(QSize(1440, 22)), QSize(96, 1));
    EXPECT_EQ(pixelsToTwips(QRect(1, 2, 3, 4)), QRect(15, 30, 45, 60));
}

// Rectangles, points and sizes of whole twips convert in integers; every
// whole number of twips gives the pixels a single measure gives.
TEST(Units, WholeTwipsGiveThePixelsOfTheSingleMeasure)
{
    // The test covers every twip value from -4000 to 4000, plus 41 values around each far point,
    // up to the ends of int. For all of them, the integer overloads must give exactly what the
    // double overload gives.
    std::vector<int> twips;
    for (int t = -4000; t <= 4000; ++t)
        twips.push_back(t);
    constexpr int Max = std::numeric_limits<int>::max();
    // 32767 * 15 twips is 32767 pixels. The other far points lie near the int limits, where the
    // integer path must still agree.
    for (const int far : {32767 * 15, -32767 * 15, 1 << 30, -(1 << 30), Max - 20, -Max + 20})
        for (int d = -20; d <= 20; ++d)
            twips.push_back(far + d);
    twips.push_back(std::numeric_limits<int>::min());
    for (const int t : twips) {
        const int single = twipsToPixels(double(t));
        ASSERT_EQ(twipsToPixels(QPoint(t, 0)), QPoint(single, 0)) << t;
        // A width of 7 twips is under half a pixel and reads as 0.
        ASSERT_EQ(twipsToPixels(QSize(7, t)), QSize(0, single)) << t;
    }
    // The expected rectangle converts left, top, width and height each as a single measure, so the
    // width is not derived from a converted right edge.
    for (int t = -4000; t <= 4000; ++t)
        ASSERT_EQ(twipsToPixels(QRect(t, -t, 4000, 4000 + t)),
                  QRect(twipsToPixels(double(t)), twipsToPixels(double(-t)), twipsToPixels(4000.0), twipsToPixels(4000.0 + t)))
            << t;
}

TEST(Units, FractionalPixelsKeepWhatWholePixelsRound)
{
    // Text widths and clips on the page are laid out in fractions of a pixel;
    // nothing rounds, nothing overflows.
    const struct { double twips; double pixels; } cases[] = {
        {0, 0}, {15, 1}, {7.5, 0.5}, {22.5, 1.5}, {-7.5, -0.5}, {1, 1.0 / 15}, {1440, 96}, {1e12, 1e12 / 15},
    };
    // twipsToFractionalPixels divides by 15 without rounding, and pixelsToTwips must bring each
    // value back. For example, 1e12 twips, which overflows as whole pixels, is a plain fraction
    // here.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(twipsToFractionalPixels(c.twips), c.pixels) << c.twips;
        EXPECT_DOUBLE_EQ(pixelsToTwips(twipsToFractionalPixels(c.twips)), c.twips) << c.twips;
    }
}

} // namespace
