// The redraw's layout in numbers: frames, effects, text, lines, glyphs and
// the picture.

#include "TablControlTestSupport.h"

#include "editor/design/TablControlGlyphs.h"
#include "editor/design/TablControlPicture.h"

#include "common/engine/ReportPicture.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace TablControlTest;
using namespace TablControlTypes;
using namespace TablControlItems;

namespace {

// Builds a control of the given type, sets its border width and special effect, and redraws it so
// Items holds the layout for those settings.
std::unique_ptr<TablControl> laidOut(int type, int borderWidth, int effect)
{
    auto control = makeControl(type);
    control->setBorderWidth(qint16(borderWidth));
    control->setSpecialEffect(effect);
    control->Redraw();
    return control;
}

} // namespace

TEST(TablControlLayout, WorkedNumbers)
{
    auto plain = laidOut(100, 2, 0);
    EXPECT_EQ(plain->Items().border.rect, QRect(45, 45, 1800, 600));
    // With border 2 and no effect, the frame fills the 1800 by 600 control at the 45-twip margin,
    // and the text sits 2 pixels, 30 twips, inside the frame.
    EXPECT_EQ(plain->Items().text.rect, QRect(75, 75, 1740, 540));
    EXPECT_FALSE(plain->Items().shadow.visible);

    auto shadow = laidOut(100, 2, 4);
    // Effect 4 draws a shadow. The frame loses 30 twips in each dimension, the shadow has the same
    // size offset by 30, the text moves to 1 pixel inside the frame, and the frame is drawn 1
    // wide.
    EXPECT_EQ(shadow->Items().border.rect, QRect(45, 45, 1770, 570));
    EXPECT_EQ(shadow->Items().shadow.rect, QRect(75, 75, 1770, 570));
    EXPECT_TRUE(shadow->Items().shadow.visible);
    EXPECT_EQ(shadow->Items().text.rect, QRect(60, 60, 1740, 540));
    EXPECT_EQ(shadow->Items().border.borderWidth, 1);

    // Idempotent: a second run starts again from the control's size.
    shadow->Redraw();
    EXPECT_EQ(shadow->Items().border.rect, QRect(45, 45, 1770, 570));
}

TEST(TablControlLayout, ContentInsetByBorderWidthAndEffect)
{
    struct Row {
        int borderWidth, effect, inset;
    };
    const Row rows[] = {{0, 0, 1}, {-2, 0, 1}, {1, 0, 1}, {3, 0, 3}, {5, 1, 2}, {0, 2, 2},
                        {7, 3, 2}, {4, 4, 1}, {2, 5, 2},  {2, 9, 2}};
    for (const Row& row : rows) {
        auto control = laidOut(109, row.borderWidth, row.effect);
        SCOPED_TRACE(::testing::Message() << row.borderWidth << "/" << row.effect);
        // Inset is counted in pixels, and the text rect is the frame shrunk by inset * 15 twips on
        // every side. From the rows: without an effect the inset follows the border width with a
        // floor of 1; effect 4 gives 1, and every other effect, unknown 9 included, gives 2.
        EXPECT_EQ(control->Items().inset, row.inset);
        const QRect frame = control->Items().border.rect;
        const int d = row.inset * 15;
        EXPECT_EQ(control->Items().text.rect, frame.adjusted(d, d, -d, -d));
    }
}

TEST(TablControlLayout, ShadowShrinksTheFrameByTheInset)
{
    struct Row {
        int borderWidth, shrink;
    };
    // The shrink is the border width in twips with a floor of one pixel: border 0 gives 15 and
    // border 4 gives 60. The shadow starts that far down and to the right of the frame's corner.
    for (const Row row : {Row{0, 15}, Row{4, 60}}) {
        auto control = laidOut(101, row.borderWidth, 4);
        EXPECT_EQ(control->Items().border.rect, QRect(45, 45, 1800 - row.shrink, 600 - row.shrink));
        EXPECT_EQ(control->Items().shadow.rect.topLeft(), QPoint(45 + row.shrink, 45 + row.shrink));
        EXPECT_EQ(control->Items().border.borderWidth, 1);
    }
}

TEST(TablControlLayout, BarEffectHidesTheFrame)
{
    // Effect 5 hides the frame and draws the shadow as a bar 30 twips high along the bottom, from
    // y 630 across the full width of 1800. The text keeps the border-2 offset of 75.
    auto control = laidOut(100, 2, 5);
    EXPECT_FALSE(control->Items().border.visible);
    EXPECT_TRUE(control->Items().shadow.visible);
    EXPECT_EQ(control->Items().shadow.rect, QRect(45, 630, 1800, 30));
    EXPECT_EQ(control->Items().text.rect.topLeft(), QPoint(75, 75));
}

TEST(TablControlLayout, LineRunsBetweenCornerHandles)
{
    auto line = makeControl(102);
    const QPoint middleHandle = line->Items().handles[1].rect.topLeft();
    // The line joins the control's top-left and bottom-right corners, and slanting it up swaps the
    // x values of its ends.
    EXPECT_EQ(line->Items().line.from, QPoint(45, 45));
    EXPECT_EQ(line->Items().line.to, QPoint(1845, 645));
    line->setSlantUp(true);
    EXPECT_EQ(line->Items().line.from, QPoint(1845, 45));
    EXPECT_EQ(line->Items().line.to, QPoint(45, 645));
    // Middle handles are not moved for a line; the corners are.
    line->Move(0, 0, 3000, 1500);
    EXPECT_EQ(line->Items().handles[1].rect.topLeft(), middleHandle);
    // Corner handle 7 follows the new 3000 by 1500 size, while handle 1 stays where it was.
    EXPECT_EQ(line->Items().handles[7].rect.topLeft(), QPoint(2895, 1395));
}

TEST(TablControlLayout, PageBreakKeepsTheSizeOfItsMarks)
{
    // Asked for 3000 by 900, a page break keeps its fixed 435 by 75 twips, and setWidth cannot
    // change that. Mark 4 is the last 75-twip square, at x 360, and handle 7 keeps its place.
    auto control = makeControl(118, 3000, 900);
    const QPoint corner = control->Items().handles[7].rect.topLeft();
    EXPECT_EQ(control->Width(), 435);
    EXPECT_EQ(control->Height(), 75);
    control->setWidth(2000);
    EXPECT_EQ(control->Width(), 435);
    EXPECT_EQ(control->Items().pageBreak[4].rect, QRect(360, 0, 75, 75));
    EXPECT_EQ(control->Items().handles[7].rect.topLeft(), corner);
}

TEST(TablControlLayout, FrameOnlyTypesAndSubReport)
{
    // Types 101 and 150 draw a frame and a shadow but no text.
    for (int type : {101, 150}) {
        auto control = laidOut(type, 1, 4);
        EXPECT_TRUE(control->Items().border.visible);
        EXPECT_TRUE(control->Items().shadow.visible);
        EXPECT_FALSE(control->Items().text.visible);
    }
    auto subReport = makeControl(112);
    // A sub-report's frame is drawn with back style 1 even when back style 0 is set, and its text
    // is disabled.
    subReport->setBackStyle(0);
    subReport->Redraw();
    EXPECT_EQ(subReport->Items().border.backStyle, 1);
    EXPECT_FALSE(subReport->Items().text.enabled);
}

TEST(TablControlLayout, CheckBoxWithoutGlyphShowsAnEmptyFrame)
{
    // A check box switches its font to the symbol family. With an empty caption nothing maps to a
    // glyph, so the frame shows empty and GlyphRect is null.
    auto control = makeControl(106);
    EXPECT_TRUE(control->Items().border.visible);
    EXPECT_EQ(control->FontName(), TablControlGlyphs::SymbolFontFamily());
    EXPECT_TRUE(control->Items().text.caption.isEmpty());
    EXPECT_TRUE(control->GlyphRect().isNull());
}

TEST(TablControlLayout, SymbolCodesMapToUnicodeSymbols)
{
    // GlyphFor maps a symbol-font code to a Unicode symbol. A longer string keeps only its first
    // character, which passes through unchanged when it is not a symbol code, and an empty string
    // stays empty.
    EXPECT_EQ(TablControlGlyphs::GlyphFor(QString(QChar(0xFE))), QString(QChar(0x2611)));
    EXPECT_EQ(TablControlGlyphs::GlyphFor(QString(QChar(0xA8))), QString(QChar(0x25FB)));
    EXPECT_EQ(TablControlGlyphs::GlyphFor(QString(QChar(0xA4))), QString(QChar(0x25C9)));
    EXPECT_EQ(TablControlGlyphs::GlyphFor(QStringLiteral("Qx")), QStringLiteral("Q"));
    EXPECT_EQ(TablControlGlyphs::GlyphFor(QString()), QString());
}

// --- Picture ----------------------------------------------------------------

namespace {

// One row holds the frame and the picture size in twips, the codes for size mode and alignment,
// and the image rect expected.
struct PictureCase {
    const char* name;
    QRect frame;
    QSizeF picture;
    int sizeMode;
    int alignment;
    QRect expected;
};

class PictureLayoutTable : public ::testing::TestWithParam<PictureCase> {};

// Each case runs compute with an inset of 1 pixel, so the box the picture may use is the frame
// shrunk by 15 twips on each side.
TEST_P(PictureLayoutTable, SizesAndPlaces)
{
    const PictureCase& c = GetParam();
    TablControlPicture::Input input;
    input.frame = c.frame;
    input.inset = 1;
    input.picture = c.picture;
    input.sizeMode = c.sizeMode;
    input.alignment = c.alignment;
    EXPECT_EQ(TablControlPicture::compute(input).image, c.expected);
}

// The frame (45, 45, 1800, 600) gives the box (60, 60, 1770, 570). The big picture is 2:1 and
// larger than that box, while the small one fits inside it.
const QRect wide(45, 45, 1800, 600);
const QSizeF big(2880, 1440);
const QSizeF small(600, 300);

// Zoom keeps 2:1 in the 570-high box, so it is 1140 wide: centred it starts at 60 + (1770 - 1140)
// / 2 = 375, aligned right at 690. Clip shows the small picture less its inset, 570 by 270:
// top-right at 60 + 1770 - 570 = 1260, bottom-left at y 60 + 570 - 270 = 360. Centring uses the
// whole frame, giving 45 + (1800 - 570) / 2 = 660 and 45 + (600 - 270) / 2 = 210.
const PictureCase pictureCases[] = {
    {"Stretch", wide, big, 1, 0, QRect(60, 60, 1770, 570)},
    {"ZoomCentre", wide, big, 2, 2, QRect(375, 60, 1140, 570)},
    {"ZoomBottomRight", wide, big, 2, 4, QRect(690, 60, 1140, 570)},
    {"ClipTopLeft", wide, big, 0, 0, QRect(60, 60, 1770, 570)},
    {"ClipBottomRightOfAClippedBox", wide, big, 0, 4, QRect(60, 60, 1770, 570)},
    {"ClipTopRight", wide, small, 0, 1, QRect(1260, 60, 570, 270)},
    {"ClipBottomLeft", wide, small, 0, 3, QRect(60, 360, 570, 270)},
    {"ClipCentreIgnoresInset", wide, small, 0, 2, QRect(660, 210, 570, 270)},
    {"UnknownAlignmentCentres", wide, small, 0, 9, QRect(660, 210, 570, 270)},
    {"ZoomInATallFrameFillsTheWidth", QRect(45, 45, 600, 1800), big, 2, 0, QRect(60, 60, 570, 285)},
    {"ZoomInAFrameOfHeightZero", QRect(45, 45, 600, 0), big, 2, 0, QRect(60, 60, 0, 0)},
};

// The name field becomes each instance's name, so it must stay a valid gtest name with no spaces.
INSTANTIATE_TEST_SUITE_P(TablControl, PictureLayoutTable, ::testing::ValuesIn(pictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(TablControlPicture, ClipPaintsTheWholePictureLessTheInset)
{
    TablControlPicture::Input input;
    input.frame = wide;
    input.picture = big;
    const auto layout = TablControlPicture::compute(input);
    // In clip mode the whole picture is painted, 2880 by 1440 less 30 twips in each dimension,
    // even though only the box shows.
    EXPECT_EQ(layout.painted, QSize(2850, 1410));
    EXPECT_EQ(layout.destLeft, 0);
    EXPECT_EQ(layout.destRight, 2850);

    input.flipHorizontal = true;
    input.flipVertical = true;
    const auto flipped = TablControlPicture::compute(input);
    // Flipping swaps the destination ends. Each pair behaves as a start and a signed extent: 0 and
    // 2850 plain, 2850 and -2850 mirrored.
    EXPECT_EQ(flipped.destLeft, 2850);
    EXPECT_EQ(flipped.destRight, -2850);
    EXPECT_EQ(flipped.destTop, 1410);
    EXPECT_EQ(flipped.destBottom, -1410);
}

TEST(TablControlPicture, HimetricSizeOfAPicture)
{
    // At 15 twips per pixel, 192 by 96 pixels give 2880 by 1440 twips.
    EXPECT_EQ(engine::pictureTwips(testPicture(192, 96)), QSizeF(2880, 1440));
}

TEST(TablControlPicture, ImageControlShowsAZoomedMirroredCopy)
{
    auto control = makeControl(103);
    control->setImage(testPicture(192, 96));
    control->setSizeMode(2);
    control->setPictureAlignment(2);
    // Zoomed and centred, the test picture takes the same 1140 by 570 rect as in the table. The
    // image the control holds is that rect in pixels, 76 by 38.
    EXPECT_EQ(control->Items().picture.rect, QRect(375, 60, 1140, 570));
    const QImage plain = control->Image();
    EXPECT_EQ(plain.size(), QSize(76, 38));
    EXPECT_EQ(plain.pixelColor(2, 2), QColor(240, 180, 40));

    control->setFlipHorizontal(true);
    // Each flip brings a different part of the picture under pixel (2, 2), so the colour read
    // there changes.
    EXPECT_EQ(control->Image().pixelColor(2, 2), QColor(40, 110, 200));
    control->setFlipVertical(true);
    EXPECT_EQ(control->Image().pixelColor(2, 2), QColor(200, 60, 60));
}

TEST(TablControlPicture, AlikeControlsShareOneCopyOfAPicture)
{
    // The engine hands one image to every control of one look: those that
    // show it the same way share one copy, a mirrored one has its own.
    const QImage picture = testPicture(192, 96);
    auto first = makeControl(103);
    auto second = makeControl(103);
    auto mirrored = makeControl(103);
    for (TablControl* control : {first.get(), second.get(), mirrored.get()}) {
        control->setImage(picture);
        control->setSizeMode(2);
    }
    mirrored->setFlipHorizontal(true);
    // cacheKey is equal only when images share their data. The two unflipped controls share one
    // image, while the mirrored control holds its own.
    const qint64 shared = first->Image().cacheKey();
    EXPECT_EQ(second->Image().cacheKey(), shared);
    EXPECT_NE(mirrored->Image().cacheKey(), shared);
    EXPECT_EQ(first->Image().pixelColor(2, 2), QColor(240, 180, 40));
    EXPECT_EQ(mirrored->Image().pixelColor(2, 2), QColor(40, 110, 200));
}

TEST(TablControlPicture, TransparentPartsShowTheWindowBackground)
{
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    auto control = makeControl(103);
    control->setBackColor(0x0000FF);
    control->setImage(picture);
    // BackColor does not show through: the transparent pixels are filled with the window
    // background colour.
    EXPECT_EQ(control->Image().pixelColor(5, 5), vb::oleToColor(vb::vbWindowBackground));
}

TEST(TablControlPicture, BarcodeAndRichTextSitTopLeft)
{
    for (int type : {160, 161}) {
        auto control = makeControl(type);
        // Types 160 and 161 ignore alignment 4 and place the picture at the box's top-left corner,
        // (60, 60).
        control->setPictureAlignment(4);
        control->setImage(testPicture(30, 20));
        EXPECT_EQ(control->Items().picture.rect.topLeft(), QPoint(60, 60)) << type;
    }
}

TEST(TablControlPicture, NoPictureLeavesTheFrameAlone)
{
    auto control = makeControl(114);
    control->setSpecialEffect(4);
    control->Redraw();
    EXPECT_TRUE(control->Image().isNull());
    // Type 114 with effect 4 and no picture holds no image, but its shadow is still drawn.
    EXPECT_TRUE(control->Items().shadow.visible);
    EXPECT_EQ(control->Items().picture.rect, QRect(360, 90, 555, 375));
}

TEST(TablControlPicture, ARichTextHoldsItsPictureOnceAndShowsItAsItsCopyWould)
{
    // The engine draws a rich text's picture for its control alone: the
    // control holds that picture, not a copy of it on the window's
    // background beside it, and paints it as the copy showed it, scaled
    // down into a smaller box or up into a larger one.
    QImage picture(90, 30, QImage::Format_ARGB32_Premultiplied);
    // A transparent background carries an opaque rectangle and a half-transparent antialiased
    // ellipse, so the pixels at the edges depend on how alpha is handled.
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(10, 5, 40, 10, QColor(200, 60, 60));
        painter.setBrush(QColor(40, 110, 200, 128));
        painter.drawEllipse(QRectF(30.5, 2.5, 50, 24));
    }
    // One box is smaller and one larger than the picture, which is 1350 by 450 twips.
    const QSize boxes[] = {QSize(1200, 285), QSize(2000, 600)};
    for (const QSize& box : boxes) {
        SCOPED_TRACE(box.width());
        auto control = makeControl(161, box.width(), box.height());
        control->setBackStyle(1);
        control->setBackColor(0x0000FF);
        control->setImage(picture);
        // The equal cacheKey shows that the control holds the given image itself, not a copy of
        // it.
        EXPECT_EQ(control->Image().cacheKey(), picture.cacheKey());

        QImage shown(control->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        control->render(&shown);
        // The copy as the control made it before: of the painted size its
        // layout gives, its visible part.
        const auto& item = control->Items().picture;
        const QRect px = vb::twipsToPixels(item.rect);
        ASSERT_FALSE(px.isEmpty());
        TablControlPicture::Input input;
        input.frame = control->Items().border.rect;
        input.inset = control->Items().inset;
        input.picture = engine::pictureTwips(picture);
        // The layout is recomputed from the control's frame and inset with the picture's size in
        // twips. The assertion below checks that it matches the control's own picture rect before
        // it is used to build the reference.
        const TablControlPicture::Layout layout = TablControlPicture::compute(input);
        const QSize painted = vb::twipsToPixels(layout.painted);
        ASSERT_EQ(layout.image, item.rect);
        QImage copied = shown.copy();
        QPainter painter(&copied);
        // The reference is renderCopy at the painted size, its visible part capped at that size
        // and set on the window background. It is drawn at the pixel corner of the picture rect
        // onto a copy of the render, clipped to that rect, and the control's own render must match
        // it pixel for pixel.
        painter.drawImage(px.topLeft(),
                          TablControlPicture::renderCopy(picture, painted,
                                                         vb::twipsToPixels(layout.image.size()).boundedTo(painted),
                                                         false, false, vb::oleToColor(vb::vbWindowBackground)),
                          QRect(QPoint(0, 0), px.size()));
        painter.end();
        EXPECT_EQ(shown, copied);
    }
}
