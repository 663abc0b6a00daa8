/*
 * Checks the design pointers by id. Each listed id must give a 32 by 32 image whose hot spot falls
 * on an opaque pixel, and a loaded cursor with that same hot spot. The insert ids 302 to 313 must
 * each have a different image, and ids outside the tables give neither an image nor a cursor.
 * cursorName gives each parameterised instance a readable name.
 */
#include "editor/design/DesignCursors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture with no state of its own; its int parameter is the pointer id passed to every
// DesignCursors call in the test.
class DesignCursor : public ::testing::TestWithParam<int> {};

TEST_P(DesignCursor, IsAThirtyTwoPixelPictureWithItsHotSpotOnTheShape)
{
    const auto image = DesignCursors::CursorImage(GetParam());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(32, 32));
    const QPoint hot = DesignCursors::HotSpot(GetParam());
    // An alpha of 255 is fully opaque, so a hot spot on a transparent corner of the picture fails
    // here.
    EXPECT_EQ(qAlpha(image->pixel(hot)), 255) << "the hot spot lies on the drawn pointer";
    const auto cursor = DesignCursors::LoadCursor(GetParam());
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->hotSpot(), hot);
}

std::string cursorName(const ::testing::TestParamInfo<int>& info)
{
    return "Cursor" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Ids, DesignCursor, ::testing::Values(201, 202, 203, 205, 206, 210, 215), cursorName);
// Range is half-open, so this covers 302 through 313, the same ids the loop below walks.
INSTANTIATE_TEST_SUITE_P(InsertIds, DesignCursor, ::testing::Range(302, 314), cursorName);

TEST(DesignCursors, InsertPointersDifferByTheirSign)
{
    QList<QImage> seen;
    for (int id = 302; id <= 313; ++id) {
        const QImage image = *DesignCursors::CursorImage(id);
        EXPECT_FALSE(seen.contains(image)) << id;
        seen << image;
    }
    EXPECT_FALSE(DesignCursors::CursorImage(301)) << "the pointer has no insert pointer";
    EXPECT_FALSE(DesignCursors::CursorImage(314));
}

TEST(DesignCursors, SizingPointersAreBlackWithAWhiteRim)
{
    const QImage image = *DesignCursors::CursorImage(DesignCursors::SizeVertical);
    EXPECT_EQ(DesignCursors::HotSpot(201), QPoint(9, 9));
    // Pixel (9,1) is in the hot spot's column, eight rows above (9,9), at the arrow's tip; row 0
    // just above it must be the white rim.
    EXPECT_EQ(image.pixel(9, 1), qRgba(0, 0, 0, 255)) << "tip of the upper arrow";
    EXPECT_EQ(image.pixel(9, 0), qRgba(255, 255, 255, 255)) << "its rim";
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 0) << "the rest shows the screen";
}

TEST(DesignCursors, UnknownIdHasNoPointer)
{
    EXPECT_FALSE(DesignCursors::CursorImage(999).has_value());
    EXPECT_FALSE(DesignCursors::LoadCursor(999).has_value());
}

} // namespace
