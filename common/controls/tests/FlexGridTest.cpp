// The property list's grid: cells and their errors, merging, twips
// geometry and scrolling, the current cell's events on code moves, clicks
// and keys, and the rule that Redraw False holds every repaint back.

#include "common/controls/FlexGrid.h"
#include "common/vb/Variant.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include "common/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

using testsupport::errorNumberOf;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The filter is installed on the given widget. It returns false, so every event, paint
    // included, still reaches the widget after being counted.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};


// The property list's shape: 14 columns, no fixed rows or columns.
struct PropertyGrid : ::testing::Test {
    FlexGrid grid;
    QStringList events;

    void SetUp() override
    {
        // Widths and heights are in twips, 15 per pixel. Setting column -1 to 0 zeroes every
        // column before columns 1 to 3 get their widths, so columns start at 0, 300, 2400 and
        // 3900.
        grid.SetCols(14);
        grid.SetFixedRows(0);
        grid.SetFixedCols(0);
        grid.SetRows(8);
        grid.SetColWidth(-1, 0);
        grid.SetColWidth(1, 300);
        grid.SetColWidth(2, 2100);
        grid.SetColWidth(3, 1500);
        grid.SetRowHeight(-1, 255); // 17 pixels
        // The widget is 300 by 100 pixels, which is 4500 twips across.
        grid.resize(300, 100);
        // Starting at 0,0 is why the first recorded move begins with "Leave 0,0".
        grid.SetRow(0);
        grid.SetCol(0);
    }

    // Each handler logs the current cell at the moment its signal is raised. Leave therefore shows
    // the cell being left and Enter the cell entered, and the mouse log shows which cell was
    // current at the press.
    void record()
    {
        QObject::connect(&grid, &FlexGrid::LeaveCell, [this] { events << QStringLiteral("Leave %1,%2").arg(grid.Row()).arg(grid.Col()); });
        QObject::connect(&grid, &FlexGrid::EnterCell, [this] { events << QStringLiteral("Enter %1,%2").arg(grid.Row()).arg(grid.Col()); });
        QObject::connect(&grid, &FlexGrid::MouseDown, [this](int button, int shift, float, float) {
            events << QStringLiteral("MouseDown %1 %2 at %3,%4").arg(button).arg(shift).arg(grid.Row()).arg(grid.Col());
        });
        QObject::connect(&grid, &FlexGrid::MouseUp, [this](int button, int, float, float) { events << QStringLiteral("MouseUp %1").arg(button); });
        QObject::connect(&grid, &FlexGrid::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(&grid, &FlexGrid::DblClick, [this] { events << QStringLiteral("DblClick"); });
    }

    // The centre of a cell in viewport pixels.
    QPoint centreOf(int row, int col) const
    {
        // Twips are divided by 15. For cell 2,3: x = (2400 + 750) / 15 = 210 and y = (510 + 127) /
        // 15 = 42.
        return QPoint((grid.ColPos(col) + grid.ColWidth(col) / 2) / 15, (grid.RowPos(row) + grid.RowHeight(row) / 2) / 15);
    }

    // Waits until the window is exposed and pending events are handled, so simulated mouse events
    // land on a laid-out viewport.
    void showGrid()
    {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QApplication::processEvents();
    }
};

} // namespace

// A new grid has 2 rows and 2 columns with one fixed row and one fixed column, so the first
// non-fixed cell, 1,1, is current; 960 twips is 64 pixels.
TEST(FlexGrid, StartsWithThePlatformDefaults)
{
    FlexGrid grid;
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_TRUE(grid.Redraw());
    EXPECT_EQ(grid.ColWidth(0), 960);
}

// Valid indexes here are rows 0..7 and columns 0..13; one past either end, or a negative index,
// must raise the matching vb::Error. errorNumberOf runs the call and returns the number it throws.
TEST_F(PropertyGrid, CellsOutsideTheGridAreTheRowAndColumnErrors)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    };
    const std::vector<Case> cases = {
        {"TextMatrix row", [&] { grid.TextMatrix(8, 0); }, FlexGrid::ErrInvalidRow},
        {"TextMatrix negative row", [&] { grid.SetTextMatrix(-1, 0, "x"); }, FlexGrid::ErrInvalidRow},
        {"TextMatrix col", [&] { grid.TextMatrix(0, 14); }, FlexGrid::ErrInvalidCol},
        {"Row", [&] { grid.SetRow(8); }, FlexGrid::ErrInvalidRow},
        {"Col", [&] { grid.SetCol(-1); }, FlexGrid::ErrInvalidCol},
        {"RowHeight", [&] { grid.RowHeight(99); }, FlexGrid::ErrInvalidRow},
        {"RowPos", [&] { grid.RowPos(8); }, FlexGrid::ErrInvalidRow},
        {"ColWidth", [&] { grid.SetColWidth(14, 10); }, FlexGrid::ErrInvalidCol},
        {"MergeRow", [&] { grid.SetMergeRow(8, true); }, FlexGrid::ErrInvalidRow},
        {"RemoveItem", [&] { grid.RemoveItem(8); }, FlexGrid::ErrInvalidRow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorNumberOf<vb::Error>(c.call), c.error) << c.what;
    // Even the failed RemoveItem(8) left the row count at 8.
    EXPECT_EQ(grid.Rows(), 8) << "a failed call changes nothing";

    grid.SetTextMatrix(7, 13, QStringLiteral("last"));
    EXPECT_EQ(grid.TextMatrix(7, 13), QStringLiteral("last"));
    // TextArray counts cells row by row: 7 * 14 + 13 = 111.
    EXPECT_EQ(grid.TextArray(7 * 14 + 13), QStringLiteral("last"));
}

TEST_F(PropertyGrid, RowsAndColumnsKeepTheirCellsWhenTheGridIsResized)
{
    grid.SetTextMatrix(2, 3, QStringLiteral("kept"));
    grid.SetRow(2);
    grid.SetCol(3);
    grid.SetCellBackColor(0xFF);
    grid.SetCols(20);
    grid.SetRows(30);
    EXPECT_EQ(grid.TextMatrix(2, 3), QStringLiteral("kept"));
    EXPECT_EQ(grid.CellBackColor(), 0xFF);
    grid.SetCols(3);
    // Only columns 0 to 2 remain, so column 3 is moved to the last one.
    EXPECT_EQ(grid.Col(), 2) << "the current column moves into the smaller grid";
    grid.SetCols(14);
    // Growing back to 14 columns brings empty cells, not the old text.
    EXPECT_EQ(grid.TextMatrix(2, 3), QString()) << "cells of removed columns are gone";

    // AddItem inserts at row 1 and splits its text at tabs into columns 0, 1 and 2; the rows below
    // shift down, 30 to 31.
    grid.AddItem(QStringLiteral("a\tb\tc"), 1);
    EXPECT_EQ(grid.Rows(), 31);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("c"));
    grid.RemoveItem(1);
    EXPECT_EQ(grid.Rows(), 30);
    // After RemoveItem, row 1 again holds the row that was there before, which was empty.
    EXPECT_EQ(grid.TextMatrix(1, 2), QString());
}

TEST_F(PropertyGrid, CellFormattingActsOnTheCurrentCellOrTheWholeSelection)
{
    grid.SetRow(1);
    grid.SetCol(2);
    EXPECT_EQ(grid.CellBackColor(), grid.BackColor()) << "an unset colour reads as the grid's";
    // The value has its top bit set and is given as qint64; it reads back as the qint32 with the
    // same bits.
    grid.SetCellBackColor(qint64(0x80000011u)); // GrayText, given unsigned
    grid.SetCellFontBold(true);
    QPixmap picture(9, 9);
    picture.fill(Qt::red);
    grid.SetCellPicture(picture);
    EXPECT_EQ(grid.CellBackColor(), qint32(0x80000011u));
    EXPECT_TRUE(grid.CellFontBold());
    EXPECT_EQ(grid.CellPicture().size(), QSize(9, 9));
    EXPECT_EQ(grid.CellPictureAlignment(), flexAlignGeneral) << "follows the column's alignment until set";
    grid.SetCol(3);
    EXPECT_FALSE(grid.CellFontBold());
    EXPECT_TRUE(grid.CellPicture().isNull());

    // flexFillRepeat makes the Cell and Text setters act on every cell from Row,Col to
    // RowSel,ColSel: rows 2 to 4 by columns 2 and 3, six cells.
    grid.SetFillStyle(flexFillRepeat);
    grid.SetRow(2);
    grid.SetCol(2);
    grid.SetRowSel(4);
    grid.SetColSel(3);
    grid.SetCellForeColor(0x00FF00);
    grid.SetText(QStringLiteral("all"));
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 3; ++c)
            EXPECT_EQ(grid.TextMatrix(r, c), QStringLiteral("all")) << r << "," << c;
    EXPECT_EQ(grid.TextMatrix(5, 2), QString());
    grid.SetRow(4);
    // Setting the current row resets RowSel to it, which leaves 4,2 with the colour given to the
    // range.
    EXPECT_EQ(grid.RowSel(), 4) << "moving the current row collapses the selection";
    EXPECT_EQ(grid.CellForeColor(), 0x00FF00);

    // Clear empties texts and formats, so colours read as the grid's again, but keeps the rows and
    // their heights.
    grid.Clear();
    EXPECT_EQ(grid.TextMatrix(2, 2), QString());
    EXPECT_EQ(grid.CellForeColor(), grid.ForeColor());
    EXPECT_EQ(grid.Rows(), 8) << "Clear keeps the rows";
    EXPECT_EQ(grid.RowHeight(3), 255) << "and their heights";
}

// A category row (texts as the property list writes them) above two
// property rows; column 1 merges down, the category's columns 2 and 3 across.
TEST_F(PropertyGrid, CategoryRowsMergeAcrossAndTheirColumnDown)
{
    const QString category = QStringLiteral("          Layout");
    grid.SetTextMatrix(0, 1, category);
    grid.SetTextMatrix(0, 2, QStringLiteral("Layout"));
    grid.SetTextMatrix(0, 3, QStringLiteral("Layout"));
    grid.SetTextMatrix(0, 7, QStringLiteral("GROUP"));
    for (int r = 1; r <= 2; ++r)
        grid.SetTextMatrix(r, 1, category);
    grid.SetTextMatrix(1, 2, QStringLiteral("Left"));
    grid.SetTextMatrix(1, 3, QStringLiteral("Left")); // a caption equal to its value
    grid.SetTextMatrix(2, 2, QStringLiteral("Top"));
    grid.SetTextMatrix(2, 3, QStringLiteral("1,00"));
    grid.SetTextMatrix(3, 1, QStringLiteral("          Data"));

    // MergedRange gives a QRect of column, row, width in columns and height in rows; a cell that
    // merges with nothing is its own 1x1 block.
    EXPECT_EQ(grid.MergedRange(0, 2), QRect(2, 0, 1, 1)) << "nothing merges before MergeCells is set";
    // Free merging joins neighbouring equal texts, but only across rows switched on with
    // SetMergeRow and down columns switched on with SetMergeCol.
    grid.SetMergeCells(flexMergeFree);
    grid.SetMergeRow(0, true);
    grid.SetMergeCol(1, true);

    struct Case {
        int row, col;
        QRect block;
    };
    const std::vector<Case> cases = {
        {0, 2, QRect(2, 0, 2, 1)}, // the category's description spans columns 2 and 3
        {0, 3, QRect(2, 0, 2, 1)},
        {0, 1, QRect(1, 0, 1, 3)}, // column 1: the category with its properties
        {2, 1, QRect(1, 0, 1, 3)},
        {3, 1, QRect(1, 3, 1, 1)}, // the next category starts a new block
        {1, 2, QRect(2, 1, 1, 1)}, // no row merge on a property row, equal texts or not
        {1, 3, QRect(3, 1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.MergedRange(c.row, c.col), c.block) << c.row << "," << c.col;

    // Current cell 0,3 reports the whole 0,2 to 0,3 block: its left edge is column 2's, and its
    // width is 2100 + 1500.
    grid.SetRow(0);
    grid.SetCol(3);
    EXPECT_EQ(grid.CellLeft(), grid.ColPos(2)) << "the current cell is its merged block";
    EXPECT_EQ(grid.CellWidth(), 2100 + 1500);

    // A refill writes a property row where the category stood: the old
    // row's merge switch must not merge its caption with an equal value.
    grid.Clear();
    grid.SetTextMatrix(0, 2, QStringLiteral("Name"));
    grid.SetTextMatrix(0, 3, QStringLiteral("Name"));
    EXPECT_FALSE(grid.MergeRow(0));
    EXPECT_EQ(grid.MergedRange(0, 2), QRect(2, 0, 1, 1));
    EXPECT_TRUE(grid.MergeCol(1)) << "column switches stay, as the columns do";
}

// Under flexMergeRestrictColumns, a cell merges down only where the columns to its left also
// merge. Column 2 is "x" in all four rows, but column 1 changes between rows 1 and 2, so column 2
// splits into rows 0-1 and 2-3.
TEST_F(PropertyGrid, RestrictedMergingFollowsTheColumnToTheLeft)
{
    grid.SetMergeCells(flexMergeRestrictColumns);
    grid.SetMergeCol(1, true);
    grid.SetMergeCol(2, true);
    const QStringList col1 = {"a", "a", "b", "b"};
    const QStringList col2 = {"x", "x", "x", "x"};
    for (int r = 0; r < 4; ++r) {
        grid.SetTextMatrix(r, 1, col1.at(r));
        grid.SetTextMatrix(r, 2, col2.at(r));
    }
    // Column 0 (empty everywhere) does not merge, so column 1 is the first
    // merging column of its own: restricted merges start at column 0 only.
    grid.SetMergeCol(0, true);
    EXPECT_EQ(grid.MergedRange(0, 2), QRect(2, 0, 1, 2)) << "column 2 breaks where column 1 breaks";
    EXPECT_EQ(grid.MergedRange(2, 2), QRect(2, 2, 1, 2));
    grid.SetMergeCells(flexMergeFree);
    // Free merging ignores column 1 and joins all four equal rows.
    EXPECT_EQ(grid.MergedRange(0, 2), QRect(2, 0, 1, 4));
}

// A size is rounded to the nearest whole pixel and read back as that pixel count times 15: 300 is
// 20 pixels, and 7 is 0.47 pixels, which rounds to 0.
TEST_F(PropertyGrid, SizesAndPositionsAreTwipsOfWholePixels)
{
    struct Case {
        int set, read;
    };
    // 250 twips are 16.7 pixels: the nearest whole pixel, 17, reads 255.
    const std::vector<Case> cases = {{300, 300}, {255, 255}, {250, 255}, {7, 0}, {0, 0}};
    for (const Case& c : cases) {
        grid.SetRowHeight(4, c.set);
        EXPECT_EQ(grid.RowHeight(4), c.read) << c.set;
        grid.SetColWidth(5, c.set);
        EXPECT_EQ(grid.ColWidth(5), c.read) << c.set;
    }

    // RowPos sums the heights of the rows above: row 2 is 2 * 255 = 510, row 3 is still 510
    // because row 2 has height 0, and row 4 is 765.
    grid.SetRowHeight(-1, 255);
    grid.SetRowHeight(2, 0); // a collapsed row
    EXPECT_EQ(grid.RowPos(0), 0);
    EXPECT_EQ(grid.RowPos(2), 510);
    EXPECT_EQ(grid.RowPos(3), 510) << "a hidden row takes no room";
    EXPECT_EQ(grid.RowPos(4), 765);
    EXPECT_EQ(grid.ColPos(2), 300);
    EXPECT_EQ(grid.ColPos(3), 2400);
    EXPECT_EQ(grid.ColPos(4), 3900);

    // RowHeightMin raises 255 to 330 but leaves height 0 alone, so collapsed rows stay collapsed.
    grid.SetRowHeightMin(330);
    EXPECT_EQ(grid.RowHeight(1), 330) << "the minimum lifts rows that have a height";
    EXPECT_EQ(grid.RowHeight(2), 0) << "and leaves hidden rows hidden";
    grid.SetRowHeightMin(0);

    // Scrolled: positions count from the top row; rows above read negative.
    grid.SetRows(40);
    grid.SetRowHeight(-1, 255);
    // The number of whole 17-pixel rows that fit in the client area.
    const int rowsShown = grid.ClientHeight() / 255;
    ASSERT_GT(rowsShown, 2);
    grid.SetTopRow(5);
    EXPECT_EQ(grid.TopRow(), 5);
    EXPECT_EQ(grid.RowPos(5), 0);
    EXPECT_EQ(grid.RowPos(7), 510);
    EXPECT_EQ(grid.RowPos(3), -510);
    EXPECT_TRUE(grid.RowIsVisible(5));
    EXPECT_FALSE(grid.RowIsVisible(4));
    EXPECT_FALSE(grid.RowIsVisible(5 + rowsShown)) << "a row cut off at the bottom is not visible";

    // The top row is clamped between 0 and Rows minus the rows shown, so the last page stays full.
    grid.SetTopRow(1000);
    EXPECT_EQ(grid.TopRow(), 40 - rowsShown) << "the top row stops where the last row is shown";
    grid.SetTopRow(-3);
    EXPECT_EQ(grid.TopRow(), 0);
}

TEST_F(PropertyGrid, TheClientAreaLeavesOutTheScrollBarOnceRowsOverflow)
{
    // Without a border the client area is the full widget: 5 rows of 17 pixels take 85 of the 100
    // pixels, so no scroll bar appears.
    grid.SetBorderStyle(0);
    grid.SetRows(5); // 85 of 100 pixels
    EXPECT_FALSE(grid.VerticalScrollBarShown());
    EXPECT_EQ(grid.ClientWidth(), 300 * 15);
    grid.SetRedraw(false);
    grid.SetRows(60);
    EXPECT_TRUE(grid.VerticalScrollBarShown()) << "known while drawing is off, before any layout";
    // ScrollBarWidth is in twips, the unit ClientWidth uses.
    EXPECT_EQ(grid.ClientWidth(), 300 * 15 - grid.ScrollBarWidth());
    grid.SetRedraw(true);
}

// A last column that reaches under the vertical scroll bar fits the grid:
// clicks and keys never scroll sideways. A column wider than the grid does.
TEST_F(PropertyGrid, ColumnsThatFitTheGridNeverScrollSideways)
{
    grid.SetBorderStyle(0);
    grid.SetRows(60);
    showGrid();
    ASSERT_TRUE(grid.VerticalScrollBarShown());
    struct Case {
        const char* name;
        int valueWidth; // twips
        bool scrolls;
    } const cases[] = {
        {"to the grid's right edge", 300 * 15 - 2400, false},
        {"one pixel wider than the grid", 300 * 15 - 2400 + 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetLeftCol(0);
        grid.SetColWidth(3, c.valueWidth);
        grid.SetRow(0);
        grid.SetCol(2);
        // x = 160 + 10 pixels lands inside column 3, which starts at 2400 twips, or 160 pixels.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2400 / 15 + 10, 5));
        EXPECT_EQ(grid.Col(), 3);
        EXPECT_EQ(grid.LeftCol() > 0, c.scrolls);
        if (!c.scrolls) {
            // Neither a Down key nor a click in the fitting last column may change LeftCol or the
            // column positions.
            QTest::keyClick(&grid, Qt::Key_Down);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(grid.Row(), 3));
            EXPECT_EQ(grid.LeftCol(), 0);
            EXPECT_EQ(grid.ColPos(2), 300);
        }
    }
}

// Setting a row or column that is already current raises nothing, so the repeated SetCol(2) and
// SetRow(3) add no events.
TEST_F(PropertyGrid, CodeMovesRaiseLeaveBeforeEnterAndOnlyOnAChange)
{
    record();
    grid.SetRow(3);
    grid.SetCol(2);
    grid.SetCol(2);
    grid.SetRow(3);
    EXPECT_EQ(events, (QStringList{"Leave 0,0", "Enter 3,0", "Leave 3,0", "Enter 3,2"}));
}

// The property list colours every row from its cell-entry handler, moving
// the current cell itself under a busy flag; nested moves must come out in
// order and leave the cell where the handler put it.
TEST_F(PropertyGrid, EnterCellHandlersMayMoveTheCellAgain)
{
    // busy stops the handler from running again for the EnterCell signals raised by its own SetCol
    // and SetRow calls.
    bool busy = false;
    QList<int> visited;
    QObject::connect(&grid, &FlexGrid::EnterCell, [&] {
        if (busy)
            return;
        busy = true;
        const int remembered = grid.Row();
        if (grid.Col() != 2)
            grid.SetCol(2);
        for (int r = 0; r < grid.Rows(); ++r) {
            grid.SetRow(r);
            visited << grid.Row();
        }
        grid.SetRow(remembered);
        busy = false;
    });
    grid.SetRow(5);
    // The nested moves visited every row in order, and the handler's final SetRow(5) decides where
    // the cell ends up.
    EXPECT_EQ(visited, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.Col(), 2);
}

// A left press moves the current cell before MouseDown, so MouseDown already reports 2,3; Click
// follows MouseUp, and X and Y are viewport pixels times 15.
TEST_F(PropertyGrid, APressMovesTheCellBeforeMouseDownAndTheReleaseClicks)
{
    showGrid();
    record();
    float x = -1, y = -1;
    QObject::connect(&grid, &FlexGrid::MouseUp, [&](int, int, float X, float Y) {
        x = X;
        y = Y;
    });
    const QPoint at = centreOf(2, 3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(events, (QStringList{"Leave 0,0", "Enter 2,3", "MouseDown 1 0 at 2,3", "MouseUp 1", "Click"}));
    EXPECT_EQ(x, float(at.x() * 15));
    EXPECT_EQ(y, float(at.y() * 15));
    EXPECT_EQ(grid.MouseRow(), 2);
    EXPECT_EQ(grid.MouseCol(), 3);

    events.clear();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier, centreOf(4, 2));
    // A right press leaves 2,3 current although the pointer is over 4,2.
    EXPECT_EQ(events, (QStringList{"MouseDown 2 0 at 2,3", "MouseUp 2"})) << "the right button moves nothing";

    events.clear();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(events.contains("DblClick"));

    // The pointer is put near the bottom, then the grid shrinks to 2 rows, leaving the next
    // position below the last row.
    QTest::mouseMove(grid.viewport(), QPoint(10, grid.viewport()->height() - 1));
    grid.SetRows(2);
    QTest::mouseMove(grid.viewport(), QPoint(10, grid.viewport()->height() - 2));
    EXPECT_EQ(grid.MouseRow(), -1) << "below the last row";
}

TEST_F(PropertyGrid, KeyDownCanSwallowAKeyBeforeTheGridMoves)
{
    grid.SetRow(1);
    grid.SetCol(2);
    // Row 2 has height 0, so Down from row 1 goes straight to row 3.
    grid.SetRowHeight(2, 0); // a collapsed row is passed over
    record();
    QList<int> codes, shifts, chars;
    // keyCode arrives by reference: setting it to 0 swallows the key before the grid acts, so
    // Right and Left leave the column and raise no cell events.
    QObject::connect(&grid, &FlexGrid::KeyDown, [&](int& keyCode, int shift) {
        codes << keyCode;
        shifts << shift;
        if (keyCode == 37 || keyCode == 39)
            keyCode = 0; // the property list keeps column 2
    });
    QObject::connect(&grid, &FlexGrid::KeyPress, [&](int& keyAscii) { chars << keyAscii; });

    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_TRUE(events.isEmpty());

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(events, (QStringList{"Leave 1,2", "Enter 3,2"}));
    QTest::keyClick(&grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.Row(), 1) << "Shift extends the selection";
    EXPECT_EQ(grid.RowSel(), 3);

    QTest::keyClick(&grid, Qt::Key_A);
    QTest::keyClick(&grid, Qt::Key_Return);
    // The modifier keys come down first, with their own codes (17 Ctrl, 16 Shift).
    EXPECT_EQ(codes, (QList<int>{39, 37, 40, 17, 38, 16, 40, 65, 13}));
    // In press order, Ctrl+Up and its Ctrl key report shift 2, the Shift key and Shift+Down report
    // 1, and plain keys report 0.
    EXPECT_EQ(shifts, (QList<int>{0, 0, 0, 2, 2, 1, 1, 0, 0}));
    // Only keys that make a character reach KeyPress: A without Shift gives 97, Return gives 13,
    // and the arrows give nothing.
    EXPECT_EQ(chars, (QList<int>{97, 13}));
}

TEST_F(PropertyGrid, KeysScrollTheCurrentRowIntoViewButCodeDoesNot)
{
    grid.SetRows(60);
    QList<int> tops;
    QObject::connect(&grid, &FlexGrid::Scroll, [&] { tops << grid.TopRow(); });
    // Setting row 50 from code leaves TopRow at 0 and raises no Scroll, although row 50 is off
    // screen.
    grid.SetRow(50);
    EXPECT_EQ(grid.TopRow(), 0);
    EXPECT_TRUE(tops.isEmpty());
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 51);
    EXPECT_TRUE(grid.RowIsVisible(51));
    // The Down key brings row 51 into view with a single Scroll signal, not one for each row
    // passed.
    EXPECT_EQ(tops.size(), 1) << "one scroll, straight to the row";
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.TopRow(), 0);
}

TEST_F(PropertyGrid, RedrawOffHoldsEveryRepaintUntilItIsOnAgain)
{
    showGrid();
    PaintCounter paints(grid.viewport());
    // Taken before drawing goes off, so the check below can show the scroll range was not laid out
    // again while drawing was off.
    const int rangeBefore = grid.verticalScrollBar()->maximum();

    grid.SetRedraw(false);
    grid.SetRows(300);
    for (int r = 0; r < 300; ++r) {
        grid.SetRow(r);
        grid.SetCol(2);
        grid.SetText(QStringLiteral("Property %1").arg(r));
        grid.SetCellBackColor(0xE0E0E0);
        grid.SetRowHeight(r, 255);
        // Handling events on every row shows that pending updates still produce no paint while
        // Redraw is false.
        QApplication::processEvents(); // as a fill that lets messages through would
    }
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), rangeBefore) << "no layout while drawing is off";

    grid.SetRedraw(true);
    grid.Refresh();
    QApplication::processEvents();
    // Turning drawing back on with a Refresh gives exactly one paint, and the scroll range then
    // covers the 300 rows.
    EXPECT_EQ(paints.count, 1);
    EXPECT_GT(grid.verticalScrollBar()->maximum(), rangeBefore);

    // The counter sees repaints: with drawing on, each let-through repaints.
    paints.count = 0;
    for (int r = 0; r < 5; ++r) {
        grid.SetTextMatrix(r, 2, QStringLiteral("again"));
        QApplication::processEvents();
    }
    // With drawing on, each change followed by event processing gives its own paint, so the
    // counter does register repaints.
    EXPECT_EQ(paints.count, 5);
}

TEST_F(PropertyGrid, FillingFiveHundredRowsStaysFast)
{
    constexpr int rows = 500;
    // The time this thread worked, so that a busy machine does not count.
    const qint64 start = testsupport::threadCpuMilliseconds();
    grid.SetRedraw(false);
    grid.Clear();
    grid.SetRows(rows);
    grid.SetMergeCells(flexMergeFree);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 14; ++c)
            grid.SetTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        for (int c = 1; c <= 3; ++c) {
            grid.SetRow(r);
            grid.SetCol(c);
            grid.SetCellBackColor(0xF0F0F0);
            grid.SetCellForeColor(0x202020);
        }
        // After the inner loop the current cell is r,3, so every tenth row's column 3 gets a bold
        // font.
        grid.SetCellFontBold(r % 10 == 0);
        // Each row is set to row 0's height, as a fill that sizes every row would do.
        grid.SetRowHeight(r, grid.RowHeight(0));
    }
    grid.SetMergeCol(1, true);
    grid.SetRow(0);
    grid.SetCol(2);
    grid.SetRedraw(true);
    const qint64 ms = testsupport::threadCpuMilliseconds() - start;
    std::cout << "[ measured ] 500 x 14 fill: " << ms << " ms\n";
    // RecordProperty stores the time in the test's XML report next to the printed line.
    RecordProperty("fill_ms", int(ms));
    EXPECT_LT(ms, 50);
    EXPECT_EQ(grid.TextMatrix(499, 13), QStringLiteral("r499c13"));
}
