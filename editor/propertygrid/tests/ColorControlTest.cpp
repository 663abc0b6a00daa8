// The colour column: its rows only grow, colours outside its rows read -1,
// and Repaint places the squares by the grid's rows.

#include "common/controls/FlexGrid.h"
#include "editor/propertygrid/ColorControl.h"

#include <gtest/gtest.h>

namespace {

class ColorControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.SetFixedRows(0);
        grid.SetFixedCols(0);
        grid.SetCols(4);
        grid.SetRows(6);
        grid.SetRowHeight(-1, 17 * 15);
        grid.resize(300, 400);
    }
    FlexGrid grid;
    ColorControl column{&grid};
};

TEST_F(ColorControlTest, RowsOnlyGrowAndShrinkingClearsTheColours)
{
    column.SetRows(40);
    for (int row = 1; row <= 40; ++row)
        column.SetColor(row, row);
    column.Repaint();
    ASSERT_FALSE(column.SquareRect(5).isEmpty());
    column.SetRows(10);
    EXPECT_EQ(column.Rows(), 40);
    EXPECT_EQ(column.Color(10), 10);
    EXPECT_EQ(column.Color(11), -1);
    EXPECT_EQ(column.Color(40), -1);
    // Beyond the grid's six rows no square shows anyway; within them the
    // squares of cleared rows go at the next repaint.
    column.SetRows(3);
    EXPECT_FALSE(column.SquareRect(5).isEmpty());
    column.Repaint();
    EXPECT_TRUE(column.SquareRect(5).isEmpty());
    EXPECT_FALSE(column.SquareRect(3).isEmpty());
}

TEST_F(ColorControlTest, RowsOutsideTheColumnAreIgnored)
{
    column.SetRows(4);
    const int outside[] = {0, -1, 5, 100};
    for (int row : outside) {
        column.SetColor(row, 255);
        EXPECT_EQ(column.Color(row), -1) << row;
    }
    column.SetColor(4, 255);
    EXPECT_EQ(column.Color(4), 255);
    column.Reset();
    EXPECT_EQ(column.Color(4), -1);
}

TEST_F(ColorControlTest, SquaresFollowTheRowsHeightAndPlace)
{
    column.SetRows(6);
    column.SetColor(1, 0xFF);
    column.SetColor(3, 0xFF00);
    column.Repaint();
    // 17-pixel rows: 13 x 13 at 3 px, 1 px below the row's top.
    EXPECT_EQ(column.SquareRect(1), QRect(3, 1, 13, 13));
    EXPECT_EQ(column.SquareRect(3), QRect(3, 2 * 17 + 1, 13, 13));
    EXPECT_TRUE(column.SquareRect(2).isEmpty());
    EXPECT_EQ(column.height(), 6 * 17);

    // A collapsed row hides its square until a repaint after it opens.
    grid.SetRowHeight(2, 0);
    EXPECT_FALSE(column.SquareRect(3).isEmpty());
    column.Repaint();
    EXPECT_TRUE(column.SquareRect(3).isEmpty());
    grid.SetRowHeight(2, 17 * 15);
    column.Repaint();
    EXPECT_EQ(column.SquareRect(3), QRect(3, 2 * 17 + 1, 13, 13));
}

TEST_F(ColorControlTest, MoreColumnRowsThanGridRowsAndNoRows)
{
    column.SetRows(9);
    column.SetColor(6, 1);
    column.SetColor(8, 1);
    column.Repaint();
    EXPECT_FALSE(column.SquareRect(6).isEmpty());
    EXPECT_TRUE(column.SquareRect(8).isEmpty());

    // Without rows a repaint does nothing at all, not even resize.
    ColorControl empty(&grid);
    empty.resize(50, 77);
    empty.Repaint();
    EXPECT_EQ(empty.height(), 77);
    QVariantMap bag;
    empty.WriteProperties(bag);
    EXPECT_EQ(bag.value(QStringLiteral("Rows")), 0);
    empty.ReadProperties({{QStringLiteral("Rows"), 3}});
    EXPECT_EQ(empty.Rows(), 3);

    // Without a host a repaint ends quietly.
    ColorControl orphan(nullptr);
    orphan.SetRows(2);
    orphan.SetColor(1, 1);
    orphan.Repaint();
    EXPECT_TRUE(orphan.SquareRect(1).isEmpty());
}

} // namespace
