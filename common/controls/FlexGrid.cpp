/*
 * Implements a scrolling grid of text cells, stored row by row in one flat vector. Fixed rows and
 * columns stay in place while the rest scrolls by whole rows and columns. Setters change cell data
 * and call contentChanged, which repaints, or change sizes and call geometryChanged.
 * geometryChanged marks the layout dirty and queues one layoutNow. With Redraw off, both are
 * deferred. Pixel offsets of rows and columns are cached in m_rowTops and m_colLefts and rebuilt
 * lazily; painting, hit tests, scrolling and key moves all go through them and through
 * MergedRange.
 */
#include "common/controls/FlexGrid.h"
#include "common/controls/ShownText.h"

#include "common/controls/KeyCodes.h"
#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace {
// Width used for a column whose width was never set, or was set negative.
constexpr int DefaultColWidthPx = 64; // 960 twips
// Text is inset this far from the cell's left and right edges.
constexpr int CellTextPaddingPx = 2;

// Values from 0 to flexAlignRightBottom index a 3×3 table, horizontal by value/3 and vertical by
// value%3: 4 gives HCenter|VCenter. General puts numbers right and other text left. Any other
// value falls back to left-centred.
Qt::Alignment qtAlignment(int flexAlignment, bool number)
{
    if (flexAlignment == flexAlignGeneral)
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (flexAlignment < 0 || flexAlignment > flexAlignRightBottom)
        return Qt::AlignLeft | Qt::AlignVCenter;
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[flexAlignment / 3] | vertical[flexAlignment % 3];
}

bool looksNumeric(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

// Everything one cell holds. A default Cell is empty and has no format of its own, which is what
// Clear resets each cell to.
struct FlexGrid::Cell {
    QString text;
    // Shared, so a picture applied to a range of cells is stored once for all of them.
    std::shared_ptr<const QPixmap> picture;
    // back and fore count only while hasBack or hasFore is set; otherwise the grid's colours for
    // fixed or scrolling cells apply.
    qint32 back = 0;
    qint32 fore = 0;
    bool hasBack = false;
    bool hasFore = false;
    bool bold = false;
    bool italic = false;
    qint8 alignment = -1;        // -1: the column's
    qint8 pictureAlignment = -1; // -1: the cell's alignment
};

// The scroll bars the client area needs, and the pixel size left for cells beside them.
struct FlexGrid::Layout {
    bool vbar = false;
    bool hbar = false;
    int clientWidth = 0; // pixels
    int clientHeight = 0;
};

// Colours are kept as OLE values and turned into QColor with the palette only when painted.
FlexGrid::FlexGrid(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_backColor(qint32(vb::vbWindowBackground)),
      m_foreColor(qint32(vb::vbWindowText)),
      m_backColorFixed(qint32(vb::vbButtonFace)),
      m_foreColorFixed(qint32(vb::vbButtonText)),
      m_backColorSel(qint32(vb::vbHighlight)),
      m_foreColorSel(qint32(vb::vbHighlightText)),
      m_backColorBkg(qint32(vb::vbApplicationWorkspace)),
      m_gridColor(0xC0C0C0),
      m_gridColorFixed(0)
{
    setFocusPolicy(Qt::StrongFocus);
    // A character composed by an input method (a dead key and its letter)
    // is typed into the grid as a key that shows it.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    // The grid paints every pixel of its viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Bars start hidden; layoutNow switches each one on only when the sizes need it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Default row height is the font's line height plus two pixels; changeEvent recomputes it.
    m_defaultRowHeightPx = fontMetrics().height() + 2;
    // Order matters: SetFixedRows and SetFixedCols refuse counts larger than the rows and columns,
    // so those come first. The grid starts 2×2 with one fixed row and column, and the current cell
    // at (1,1).
    SetCols(2);
    SetRows(2);
    SetFixedRows(1);
    SetFixedCols(1);
}

FlexGrid::~FlexGrid() = default;

// --- cells and checks ---

FlexGrid::Cell& FlexGrid::cell(int row, int col)
{
    // Row-major order: in a 3-column grid, cell (2,1) is at index 2*3+1 = 7. No bounds check is
    // done here; callers check the row and column first.
    return m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
}

const FlexGrid::Cell& FlexGrid::cell(int row, int col) const
{
    return m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
}

const FlexGrid::Cell& FlexGrid::currentCell() const
{
    // Throws on a grid with no rows or columns, where m_row and m_col stay 0 without naming a
    // cell.
    checkRow(m_row);
    checkCol(m_col);
    return cell(m_row, m_col);
}

void FlexGrid::checkRow(int row) const
{
    if (row < 0 || row >= m_rows)
        throw vb::Error(ErrInvalidRow, QStringLiteral("Invalid Row value"));
}

void FlexGrid::checkCol(int col) const
{
    if (col < 0 || col >= m_cols)
        throw vb::Error(ErrInvalidCol, QStringLiteral("Invalid Col value"));
}

// Applies one change to the cells a setter targets. With flexFillRepeat that is the whole
// rectangle between (m_row, m_col) and (m_rowSel, m_colSel), in either direction; otherwise it is
// only the current cell. The grid repaints once afterwards.
template <typename F> void FlexGrid::forTargetCells(F&& apply)
{
    checkRow(m_row);
    checkCol(m_col);
    if (m_fillStyle == flexFillRepeat) {
        const int r1 = std::max(m_row, m_rowSel), c1 = std::max(m_col, m_colSel);
        for (int r = std::min(m_row, m_rowSel); r <= r1; ++r)
            for (int c = std::min(m_col, m_colSel); c <= c1; ++c)
                apply(cell(r, c));
    } else {
        apply(cell(m_row, m_col));
    }
    contentChanged();
}

// --- dimensions ---

void FlexGrid::SetRows(int rows)
{
    if (rows < 0)
        throw vb::Error(ErrInvalidRow, QStringLiteral("Invalid Row value"));
    if (rows == m_rows)
        return;
    // Because storage is row-major, changing the row count only adds or drops whole rows at the
    // end without moving the others. New rows take the default height (-1) and no merge.
    m_cells.resize(size_t(rows) * size_t(m_cols));
    m_rowHeights.resize(size_t(rows), -1);
    m_mergeRow.resize(size_t(rows), 0);
    m_rows = rows;
    // The fixed count, current row, selection end and top row are pulled back inside the new
    // range. With 0 rows the current row becomes 0, though no such row exists.
    m_fixedRows = std::min(m_fixedRows, rows);
    const int last = std::max(0, rows - 1);
    m_row = std::min(m_row, last);
    m_rowSel = std::min(m_rowSel, last);
    // The top row is never a fixed row. With 1 fixed row and the rows cut to 3, a top row of 5
    // becomes 2.
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, last));
    m_rowTopsDirty = true;
    geometryChanged();
}

void FlexGrid::SetCols(int cols)
{
    if (cols < 0)
        throw vb::Error(ErrInvalidCol, QStringLiteral("Invalid Col value"));
    if (cols == m_cols)
        return;
    // A new column count changes every row's stride, so cells are moved into a new vector. When 3
    // columns become 2, cell (1,2) is dropped and cell (1,1) moves from index 4 to index 3.
    std::vector<Cell> cells(size_t(m_rows) * size_t(cols));
    const int keep = std::min(cols, m_cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[size_t(r) * size_t(cols) + size_t(c)] = std::move(cell(r, c));
    m_cells = std::move(cells);
    m_colWidths.resize(size_t(cols), -1);
    m_colAlign.resize(size_t(cols), flexAlignGeneral);
    m_fixedAlign.resize(size_t(cols), -1);
    m_mergeCol.resize(size_t(cols), 0);
    m_cols = cols;
    m_fixedCols = std::min(m_fixedCols, cols);
    const int last = std::max(0, cols - 1);
    m_col = std::min(m_col, last);
    m_colSel = std::min(m_colSel, last);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, last));
    m_colLeftsDirty = true;
    geometryChanged();
}

void FlexGrid::SetFixedRows(int rows)
{
    // The fixed count may equal the row count, which leaves no scrolling rows.
    if (rows < 0 || rows > m_rows)
        throw vb::Error(ErrInvalidRow, QStringLiteral("Invalid Row value"));
    // An unscrolled grid stays unscrolled; a scrolled one keeps its top row.
    const bool scrolled = m_topRow > m_fixedRows;
    m_fixedRows = rows;
    // A current cell that would fall in the fixed part moves to the first scrolling row, with the
    // selection collapsed onto it. When every row is fixed, it stays where it is.
    if (m_row < rows && rows < m_rows)
        m_row = m_rowSel = rows;
    // When fixed rows go from 1 to 2: a top row of 1 (unscrolled) becomes 2, while a top row of 5
    // stays 5.
    m_topRow = scrolled ? std::clamp(m_topRow, rows, std::max(rows, m_rows - 1)) : rows;
    geometryChanged();
}

void FlexGrid::SetFixedCols(int cols)
{
    if (cols < 0 || cols > m_cols)
        throw vb::Error(ErrInvalidCol, QStringLiteral("Invalid Col value"));
    const bool scrolled = m_leftCol > m_fixedCols;
    m_fixedCols = cols;
    // Same rule as for rows: a current column that would become fixed moves to the first scrolling
    // column.
    if (m_col < cols && cols < m_cols)
        m_col = m_colSel = cols;
    m_leftCol = scrolled ? std::clamp(m_leftCol, cols, std::max(cols, m_cols - 1)) : cols;
    geometryChanged();
}

// --- current cell and selection ---

void FlexGrid::moveCurrent(int row, int col, bool userMove)
{
    // Same cell: only a selection that spread beyond it is collapsed, raising SelChange but no
    // LeaveCell or EnterCell.
    if (row == m_row && col == m_col) {
        if (m_rowSel != row || m_colSel != col) {
            m_rowSel = row;
            m_colSel = col;
            contentChanged();
            emit SelChange();
        }
        if (userMove)
            ensureShown(row, col);
        return;
    }
    // Raised while m_row and m_col still name the old cell, so a handler reads the cell being
    // left.
    emit LeaveCell();
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    // Only user moves by mouse or key scroll the cell into view; Row and Col set by code do not
    // scroll.
    if (userMove)
        ensureShown(row, col);
    contentChanged();
    // A handler may move the cell again; each move raises its own events.
    emit EnterCell();
    emit RowColChange();
    emit SelChange();
}

void FlexGrid::SetRow(int row)
{
    checkRow(row);
    moveCurrent(row, m_col, false);
}

void FlexGrid::SetCol(int col)
{
    checkCol(col);
    moveCurrent(m_row, col, false);
}

void FlexGrid::SetRowSel(int row)
{
    checkRow(row);
    if (row == m_rowSel)
        return;
    m_rowSel = row;
    contentChanged();
    emit SelChange();
}

void FlexGrid::SetColSel(int col)
{
    checkCol(col);
    if (col == m_colSel)
        return;
    m_colSel = col;
    contentChanged();
    emit SelChange();
}

// --- scrolling ---

void FlexGrid::SetTopRow(int row)
{
    // Clamped between the first scrolling row and the last top row that still fills the view, so
    // asking for a row past the end scrolls only as far as maxTopRow.
    const int top = std::clamp(row, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    if (top == m_topRow)
        return;
    m_topRow = top;
    // The bar is set with its signals blocked, so scrollContentsBy does not handle the same move
    // again. While the layout is dirty or Redraw is off, layoutNow sets the bar later.
    if (m_redraw && !m_layoutDirty) {
        const QSignalBlocker block(verticalScrollBar());
        verticalScrollBar()->setValue(top);
    }
    contentChanged();
    emit Scroll();
}

void FlexGrid::SetLeftCol(int col)
{
    const int left = std::clamp(col, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    if (left == m_leftCol)
        return;
    m_leftCol = left;
    if (m_redraw && !m_layoutDirty) {
        const QSignalBlocker block(horizontalScrollBar());
        horizontalScrollBar()->setValue(left);
    }
    contentChanged();
    emit Scroll();
}

// The last row whose top lies inside the client height, counting a row that is only partly shown;
// never less than m_topRow.
int FlexGrid::BottomRow() const
{
    const int height = logicalLayout().clientHeight;
    int bottom = m_topRow;
    for (int r = m_topRow; r < m_rows && rowTopPx(r) < height; ++r)
        bottom = r;
    // Kept to a valid index; with no rows it is 0.
    return std::min(bottom, std::max(0, m_rows - 1));
}

int FlexGrid::RightCol() const
{
    const int width = logicalLayout().clientWidth;
    int right = m_leftCol;
    for (int c = m_leftCol; c < m_cols && colLeftPx(c) < width; ++c)
        right = c;
    return std::min(right, std::max(0, m_cols - 1));
}

bool FlexGrid::RowIsVisible(int row) const
{
    checkRow(row);
    const int height = rowHeightPx(row);
    // Hidden rows, scrolling rows above the top row, and rows cut off at the bottom all count as
    // not visible.
    if (height == 0 || (row >= m_fixedRows && row < m_topRow))
        return false;
    return rowTopPx(row) + height <= logicalLayout().clientHeight;
}

bool FlexGrid::ColIsVisible(int col) const
{
    checkCol(col);
    const int width = colWidthPx(col);
    if (width == 0 || (col >= m_fixedCols && col < m_leftCol))
        return false;
    return colLeftPx(col) + width <= logicalLayout().clientWidth;
}

void FlexGrid::ensureShown(int row, int col)
{
    // Straight to the nearest top row (left column) that shows the cell
    // whole, so one move raises one Scroll.
    if (row >= m_fixedRows) {
        // A row above the view becomes the top row.
        if (row < m_topRow) {
            SetTopRow(row);
        } else {
            // Picks the lowest top row whose offset is at least need, which keeps the row's bottom
            // inside room. With rows of 20, no fixed rows, room 100 and row 9: need = 200 - 100 =
            // 100, so row 5 becomes the top and rows 5 to 9 show. If the row is already in view,
            // the top stays unchanged. A row taller than room becomes the top row itself.
            buildRowTops();
            const int room = logicalLayout().clientHeight - fixedHeightPx();
            const int need = m_rowTops[size_t(row) + 1] - room;
            const auto first = m_rowTops.begin() + m_topRow, last = m_rowTops.begin() + row;
            SetTopRow(int(std::lower_bound(first, last, need) - m_rowTops.begin()));
        }
    }
    // Columns that fit the grid's whole width (a last column may reach under
    // the vertical scroll bar) never scroll sideways.
    buildColLefts();
    const bool colsFit = m_colLefts[size_t(m_cols)] <= contentsRect().width();
    if (col >= m_fixedCols && !colsFit) {
        if (col < m_leftCol) {
            SetLeftCol(col);
        } else {
            // The same search as for rows, run on column offsets.
            buildColLefts();
            const int room = logicalLayout().clientWidth - fixedWidthPx();
            const int need = m_colLefts[size_t(col) + 1] - room;
            const auto first = m_colLefts.begin() + m_leftCol, last = m_colLefts.begin() + col;
            SetLeftCol(int(std::lower_bound(first, last, need) - m_colLefts.begin()));
        }
    }
}

// --- text ---

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return cell(row, col).text;
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    checkRow(row);
    checkCol(col);
    cell(row, col).text = text;
    contentChanged();
}

QString FlexGrid::TextArray(int index) const
{
    // checkCol(0) throws, so a grid with no columns never divides by zero below.
    if (m_cols == 0)
        checkCol(0);
    // The index runs row by row: with 3 columns, index 7 is row 2, column 1. An index past the
    // last row throws from TextMatrix.
    return TextMatrix(index / m_cols, index % m_cols);
}

void FlexGrid::SetTextArray(int index, const QString& text)
{
    if (m_cols == 0)
        checkCol(0);
    SetTextMatrix(index / m_cols, index % m_cols, text);
}

QString FlexGrid::Text() const
{
    return TextMatrix(m_row, m_col);
}

void FlexGrid::SetText(const QString& text)
{
    // Unlike SetTextMatrix, this follows FillStyle: with flexFillRepeat it fills the whole
    // selection.
    forTargetCells([&](Cell& c) { c.text = text; });
}

// --- geometry ---

int FlexGrid::defaultRowHeightPx() const
{
    return m_defaultRowHeightPx;
}

int FlexGrid::rowHeightPx(int row) const
{
    // -1 means the default font height. Any other height above 0 is raised to RowHeightMin, while
    // 0 stays 0 so a hidden row stays hidden.
    int height = m_rowHeights[size_t(row)];
    if (height < 0)
        height = defaultRowHeightPx();
    if (height > 0 && height < m_rowHeightMinPx)
        height = m_rowHeightMinPx;
    return height;
}

int FlexGrid::colWidthPx(int col) const
{
    const int width = m_colWidths[size_t(col)];
    return width < 0 ? DefaultColWidthPx : width;
}

void FlexGrid::buildRowTops() const
{
    // m_rowTops holds m_rows+1 offsets: the unscrolled top of each row, then the total height.
    // Heights 20, 0 and 30 give 0, 20, 20, 50. The cache is also rebuilt when its size does not
    // match the row count.
    if (!m_rowTopsDirty && m_rowTops.size() == size_t(m_rows) + 1)
        return;
    m_rowTops.resize(size_t(m_rows) + 1);
    const int defaultHeight = defaultRowHeightPx();
    int top = 0;
    for (int r = 0; r < m_rows; ++r) {
        m_rowTops[size_t(r)] = top;
        // The same height rule as rowHeightPx, with the default height read once for the whole
        // loop.
        int height = m_rowHeights[size_t(r)];
        if (height < 0)
            height = defaultHeight;
        if (height > 0 && height < m_rowHeightMinPx)
            height = m_rowHeightMinPx;
        top += height;
    }
    m_rowTops[size_t(m_rows)] = top;
    m_rowTopsDirty = false;
}

void FlexGrid::buildColLefts() const
{
    if (!m_colLeftsDirty && m_colLefts.size() == size_t(m_cols) + 1)
        return;
    // Same layout as m_rowTops: left offsets of each column, then the total width.
    m_colLefts.resize(size_t(m_cols) + 1);
    int left = 0;
    for (int c = 0; c < m_cols; ++c) {
        m_colLefts[size_t(c)] = left;
        left += colWidthPx(c);
    }
    m_colLefts[size_t(m_cols)] = left;
    m_colLeftsDirty = false;
}

int FlexGrid::fixedHeightPx() const
{
    buildRowTops();
    // The height of all fixed rows, which is the offset of the first scrolling row.
    return m_rowTops[size_t(m_fixedRows)];
}

int FlexGrid::fixedWidthPx() const
{
    buildColLefts();
    return m_colLefts[size_t(m_fixedCols)];
}

int FlexGrid::rowTopPx(int row) const
{
    buildRowTops();
    // Fixed rows keep their own offsets. A scrolling row sits below the fixed rows, moved up by
    // the rows scrolled past. With one fixed row of 20, rows of 20 and top row 3, row 5 lands at
    // 20 + 100 - 60 = 60. Rows above the top row get a value above the fixed part's bottom.
    if (row < m_fixedRows)
        return m_rowTops[size_t(row)];
    const int top = std::min(m_topRow, m_rows);
    return m_rowTops[size_t(m_fixedRows)] + m_rowTops[size_t(row)] - m_rowTops[size_t(top)];
}

int FlexGrid::colLeftPx(int col) const
{
    buildColLefts();
    if (col < m_fixedCols)
        return m_colLefts[size_t(col)];
    const int left = std::min(m_leftCol, m_cols);
    return m_colLefts[size_t(m_fixedCols)] + m_colLefts[size_t(col)] - m_colLefts[size_t(left)];
}

int FlexGrid::RowHeight(int row) const
{
    checkRow(row);
    // Twips are pixels times vb::TwipsPerPixel, so a set height reads back rounded to whole
    // pixels.
    return rowHeightPx(row) * vb::TwipsPerPixel;
}

void FlexGrid::SetRowHeight(int row, int twips)
{
    // A negative height stays one: the row follows the font.
    const int pixels = twips < 0 ? -1 : vb::twipsToPixels(twips);
    // Row -1 sets every row. A height of 0 hides the row.
    if (row == -1) {
        std::fill(m_rowHeights.begin(), m_rowHeights.end(), pixels);
    } else {
        checkRow(row);
        if (m_rowHeights[size_t(row)] == pixels)
            return;
        m_rowHeights[size_t(row)] = pixels;
    }
    m_rowTopsDirty = true;
    geometryChanged();
}

void FlexGrid::SetRowHeightMin(int twips)
{
    // A negative minimum counts as 0, meaning no minimum.
    m_rowHeightMinPx = std::max(0, vb::twipsToPixels(twips));
    m_rowTopsDirty = true;
    geometryChanged();
}

int FlexGrid::ColWidth(int col) const
{
    checkCol(col);
    return colWidthPx(col) * vb::TwipsPerPixel;
}

void FlexGrid::SetColWidth(int col, int twips)
{
    // A negative width stays one: the column takes the default width.
    const int pixels = twips < 0 ? -1 : vb::twipsToPixels(twips);
    // Column -1 sets every column. A width of 0 hides the column.
    if (col == -1) {
        std::fill(m_colWidths.begin(), m_colWidths.end(), pixels);
    } else {
        checkCol(col);
        if (m_colWidths[size_t(col)] == pixels)
            return;
        m_colWidths[size_t(col)] = pixels;
    }
    m_colLeftsDirty = true;
    geometryChanged();
}

int FlexGrid::RowPos(int row) const
{
    checkRow(row);
    // The row's top in the client area, after scrolling, in twips.
    return rowTopPx(row) * vb::TwipsPerPixel;
}

int FlexGrid::ColPos(int col) const
{
    checkCol(col);
    return colLeftPx(col) * vb::TwipsPerPixel;
}

int FlexGrid::ColAlignment(int col) const
{
    checkCol(col);
    return m_colAlign[size_t(col)];
}

void FlexGrid::SetColAlignment(int col, int alignment)
{
    // Column -1 sets every column.
    if (col == -1) {
        std::fill(m_colAlign.begin(), m_colAlign.end(), alignment);
    } else {
        checkCol(col);
        m_colAlign[size_t(col)] = alignment;
    }
    contentChanged();
}

int FlexGrid::FixedAlignment(int col) const
{
    checkCol(col);
    const int alignment = m_fixedAlign[size_t(col)];
    // A column whose fixed alignment was never set (-1) takes its ordinary alignment.
    return alignment < 0 ? m_colAlign[size_t(col)] : alignment;
}

void FlexGrid::SetFixedAlignment(int col, int alignment)
{
    if (col == -1) {
        std::fill(m_fixedAlign.begin(), m_fixedAlign.end(), alignment);
    } else {
        checkCol(col);
        m_fixedAlign[size_t(col)] = alignment;
    }
    contentChanged();
}

int FlexGrid::CellLeft() const
{
    // The current cell is placed at the top-left cell of the merged block that holds it.
    return ColPos(MergedRange(m_row, m_col).left());
}

int FlexGrid::CellTop() const
{
    return RowPos(MergedRange(m_row, m_col).top());
}

int FlexGrid::CellWidth() const
{
    // Sums the widths of every column the merged block spans.
    const QRect block = MergedRange(m_row, m_col);
    int width = 0;
    for (int c = block.left(); c <= block.right(); ++c)
        width += colWidthPx(c);
    return width * vb::TwipsPerPixel;
}

int FlexGrid::CellHeight() const
{
    const QRect block = MergedRange(m_row, m_col);
    int height = 0;
    for (int r = block.top(); r <= block.bottom(); ++r)
        height += rowHeightPx(r);
    return height * vb::TwipsPerPixel;
}

// --- cell formatting ---

qint32 FlexGrid::CellBackColor() const
{
    const Cell& c = currentCell();
    if (c.hasBack)
        return c.back;
    // A cell with no colour of its own reports the grid colour for its kind. It counts as fixed
    // when it is in a fixed row or a fixed column.
    return (m_row < m_fixedRows || m_col < m_fixedCols) ? m_backColorFixed : m_backColor;
}

void FlexGrid::SetCellBackColor(qint64 oleColor)
{
    forTargetCells([&](Cell& c) {
        c.back = qint32(oleColor);
        c.hasBack = true;
    });
}

qint32 FlexGrid::CellForeColor() const
{
    const Cell& c = currentCell();
    if (c.hasFore)
        return c.fore;
    return (m_row < m_fixedRows || m_col < m_fixedCols) ? m_foreColorFixed : m_foreColor;
}

void FlexGrid::SetCellForeColor(qint64 oleColor)
{
    forTargetCells([&](Cell& c) {
        c.fore = qint32(oleColor);
        c.hasFore = true;
    });
}

bool FlexGrid::CellFontBold() const
{
    return currentCell().bold;
}

void FlexGrid::SetCellFontBold(bool bold)
{
    forTargetCells([&](Cell& c) { c.bold = bold; });
}

bool FlexGrid::CellFontItalic() const
{
    return currentCell().italic;
}

void FlexGrid::SetCellFontItalic(bool italic)
{
    forTargetCells([&](Cell& c) { c.italic = italic; });
}

int FlexGrid::CellAlignment() const
{
    const Cell& c = currentCell();
    if (c.alignment >= 0)
        return c.alignment;
    // The cell's own alignment comes first. Otherwise a fixed row uses FixedAlignment, and every
    // other row, including its fixed columns, uses the column's alignment.
    return (m_row < m_fixedRows) ? FixedAlignment(m_col) : m_colAlign[size_t(m_col)];
}

void FlexGrid::SetCellAlignment(int alignment)
{
    forTargetCells([&](Cell& c) { c.alignment = qint8(alignment); });
}

QPixmap FlexGrid::CellPicture() const
{
    const Cell& c = currentCell();
    return c.picture ? *c.picture : QPixmap();
}

void FlexGrid::SetCellPicture(const QPixmap& picture)
{
    // A null picture is stored as no picture, so CellPicture returns a null pixmap and nothing is
    // drawn.
    std::shared_ptr<const QPixmap> shared;
    if (!picture.isNull())
        shared = std::make_shared<const QPixmap>(picture);
    forTargetCells([&](Cell& c) { c.picture = shared; });
}

int FlexGrid::CellPictureAlignment() const
{
    const Cell& c = currentCell();
    // Without its own picture alignment, the cell's effective alignment is used, through
    // CellAlignment's fallbacks.
    return c.pictureAlignment >= 0 ? c.pictureAlignment : CellAlignment();
}

void FlexGrid::SetCellPictureAlignment(int alignment)
{
    forTargetCells([&](Cell& c) { c.pictureAlignment = qint8(alignment); });
}

// --- merging ---

void FlexGrid::SetMergeCells(int mode)
{
    m_mergeCells = mode;
    contentChanged();
}

bool FlexGrid::MergeRow(int row) const
{
    checkRow(row);
    return m_mergeRow[size_t(row)];
}

void FlexGrid::SetMergeRow(int row, bool merge)
{
    if (row == -1) {
        std::fill(m_mergeRow.begin(), m_mergeRow.end(), char(merge));
    } else {
        checkRow(row);
        m_mergeRow[size_t(row)] = merge;
    }
    contentChanged();
}

bool FlexGrid::MergeCol(int col) const
{
    checkCol(col);
    return m_mergeCol[size_t(col)];
}

void FlexGrid::SetMergeCol(int col, bool merge)
{
    if (col == -1) {
        std::fill(m_mergeCol.begin(), m_mergeCol.end(), char(merge));
    } else {
        checkCol(col);
        m_mergeCol[size_t(col)] = merge;
    }
    contentChanged();
}

// True when (row, col) joins the cell to its left. That needs merging switched on, the row's merge
// switch set, equal texts, and no fixed/scrolling boundary between the two. In restricted modes
// the row above must join at the same place too, up to row 0 or the first scrolling row.
bool FlexGrid::horizontalJoin(int row, int col) const
{
    if (m_mergeCells == flexMergeNever || col <= 0 || col >= m_cols || col == m_fixedCols
        || !m_mergeRow[size_t(row)] || cell(row, col - 1).text != cell(row, col).text)
        return false;
    const bool restricted = m_mergeCells == flexMergeRestrictRows || m_mergeCells == flexMergeRestrictAll;
    if (restricted && row != 0 && row != m_fixedRows)
        return horizontalJoin(row - 1, col);
    return true;
}

bool FlexGrid::horizontallyMerged(int row, int col) const
{
    // A cell is in a horizontal run if it joins either neighbour.
    return horizontalJoin(row, col) || horizontalJoin(row, col + 1);
}

// The vertical counterpart, with one more rule: a cell in a horizontal run, or directly below one,
// never merges vertically, so horizontal runs win.
bool FlexGrid::verticalJoin(int row, int col) const
{
    if (m_mergeCells == flexMergeNever || row <= 0 || row >= m_rows || row == m_fixedRows
        || !m_mergeCol[size_t(col)] || cell(row - 1, col).text != cell(row, col).text
        || horizontallyMerged(row, col) || horizontallyMerged(row - 1, col))
        return false;
    // In restricted modes the cell to the left must join vertically too, back to column 0 or the
    // first scrolling column.
    const bool restricted = m_mergeCells == flexMergeRestrictColumns || m_mergeCells == flexMergeRestrictAll;
    if (restricted && col != 0 && col != m_fixedCols)
        return verticalJoin(row, col - 1);
    return true;
}

// Returns the block as x = column, y = row. A horizontal run is found by walking left and right
// while cells join; otherwise a vertical run is found up and down. With no fixed columns and texts
// A A B in a merging row, column 1 gives columns 0 to 1.
QRect FlexGrid::MergedRange(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    if (m_mergeCells == flexMergeNever)
        return QRect(col, row, 1, 1);
    if (horizontallyMerged(row, col)) {
        int first = col, last = col;
        while (horizontalJoin(row, first))
            --first;
        while (horizontalJoin(row, last + 1))
            ++last;
        return QRect(first, row, last - first + 1, 1);
    }
    int first = row, last = row;
    while (verticalJoin(first, col))
        --first;
    while (verticalJoin(last + 1, col))
        ++last;
    return QRect(col, first, 1, last - first + 1);
}

// --- appearance ---

void FlexGrid::SetRedraw(bool redraw)
{
    // Turning Redraw off defers layouts and paints. Turning it on runs any pending layout at once
    // and repaints.
    if (redraw == m_redraw)
        return;
    m_redraw = redraw;
    if (!redraw)
        return;
    if (m_layoutDirty)
        layoutNow();
    viewport()->update();
}

// Each colour setter stores the OLE value as given and repaints; the colour is resolved only when
// painted.
#define FLEXGRID_COLOR_SETTER(Name, member)                                                                  \
    void FlexGrid::Set##Name(qint64 c)                                                                       \
    {                                                                                                        \
        member = qint32(c);                                                                                  \
        contentChanged();                                                                                    \
    }
FLEXGRID_COLOR_SETTER(BackColor, m_backColor)
FLEXGRID_COLOR_SETTER(ForeColor, m_foreColor)
FLEXGRID_COLOR_SETTER(BackColorFixed, m_backColorFixed)
FLEXGRID_COLOR_SETTER(ForeColorFixed, m_foreColorFixed)
FLEXGRID_COLOR_SETTER(BackColorSel, m_backColorSel)
FLEXGRID_COLOR_SETTER(ForeColorSel, m_foreColorSel)
FLEXGRID_COLOR_SETTER(BackColorBkg, m_backColorBkg)
FLEXGRID_COLOR_SETTER(GridColor, m_gridColor)
FLEXGRID_COLOR_SETTER(GridColorFixed, m_gridColorFixed)
#undef FLEXGRID_COLOR_SETTER

void FlexGrid::SetGridLines(int lines)
{
    m_gridLines = lines;
    contentChanged();
}

void FlexGrid::SetGridLinesFixed(int lines)
{
    m_gridLinesFixed = lines;
    contentChanged();
}

void FlexGrid::SetFocusRect(int style)
{
    m_focusRect = style;
    contentChanged();
}

void FlexGrid::SetHighLight(int mode)
{
    m_highLight = mode;
    contentChanged();
}

void FlexGrid::SetSelectionMode(int mode)
{
    m_selectionMode = mode;
    contentChanged();
}

void FlexGrid::SetScrollBars(int bars)
{
    m_scrollBars = bars;
    geometryChanged();
}

int FlexGrid::BorderStyle() const
{
    // Only two styles exist: no frame reads 0, and any frame reads 1.
    return frameShape() == QFrame::NoFrame ? 0 : 1;
}

void FlexGrid::SetBorderStyle(int style)
{
    // The frame changes the contents rectangle, so the layout is redone.
    setFrameShape(style ? QFrame::StyledPanel : QFrame::NoFrame);
    geometryChanged();
}

// --- methods ---

void FlexGrid::Clear()
{
    // Clears texts, pictures and cell formats, but keeps rows, columns, sizes, alignments and
    // column merge switches.
    for (Cell& c : m_cells)
        c = Cell{};
    // A row's merge switch belongs to the content it was set for: a refill
    // must not merge a new row because an earlier row there was merged.
    std::fill(m_mergeRow.begin(), m_mergeRow.end(), 0);
    contentChanged();
}

void FlexGrid::AddItem(const QString& item, int index)
{
    // -1 appends, as does an index equal to Rows.
    if (index == -1)
        index = m_rows;
    if (index < 0 || index > m_rows)
        throw vb::Error(ErrInvalidRow, QStringLiteral("Invalid Row value"));
    std::vector<Cell> row(static_cast<size_t>(m_cols));
    // Tabs split the item into columns starting at column 0. Parts beyond the last column are
    // dropped; missing parts leave empty cells.
    const QStringList parts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < m_cols && c < parts.size(); ++c)
        row[size_t(c)].text = parts.at(c);
    // Row-major storage lets the row go in as one block of m_cols cells at index*m_cols.
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(size_t(index) * size_t(m_cols)),
                   std::make_move_iterator(row.begin()), std::make_move_iterator(row.end()));
    m_rowHeights.insert(m_rowHeights.begin() + index, -1);
    m_mergeRow.insert(m_mergeRow.begin() + index, 0);
    // The current row, selection and top row keep their numbers; after an insertion at or above
    // them, those numbers name different rows.
    ++m_rows;
    m_rowTopsDirty = true;
    geometryChanged();
}

void FlexGrid::RemoveItem(int index)
{
    checkRow(index);
    const auto first = m_cells.begin() + std::ptrdiff_t(size_t(index) * size_t(m_cols));
    m_cells.erase(first, first + m_cols);
    m_rowHeights.erase(m_rowHeights.begin() + index);
    m_mergeRow.erase(m_mergeRow.begin() + index);
    --m_rows;
    // Removing a fixed row lowers the fixed count, so the remaining fixed rows stay fixed.
    if (index < m_fixedRows)
        --m_fixedRows;
    const int last = std::max(0, m_rows - 1);
    m_row = std::min(m_row, last);
    m_rowSel = std::min(m_rowSel, last);
    // The same pull-back into range as in SetRows.
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, last));
    m_rowTopsDirty = true;
    geometryChanged();
}

void FlexGrid::Refresh()
{
    // With Redraw off, Refresh does nothing.
    if (!m_redraw)
        return;
    if (m_layoutDirty)
        layoutNow();
    viewport()->update();
}

// --- place and client area ---

int FlexGrid::Left() const { return x() * vb::TwipsPerPixel; }
int FlexGrid::Top() const { return y() * vb::TwipsPerPixel; }
int FlexGrid::Width() const { return width() * vb::TwipsPerPixel; }
int FlexGrid::Height() const { return height() * vb::TwipsPerPixel; }

void FlexGrid::Move(int left, int top, int width, int height)
{
    // Arguments are in twips; negative sizes count as 0.
    setGeometry(vb::twipsToPixels(left), vb::twipsToPixels(top), std::max(0, vb::twipsToPixels(width)),
                std::max(0, vb::twipsToPixels(height)));
}

// Decides the bars from pixel sizes, since each bar takes room from the other direction. With
// contents 200×100, extent 16, no fixed parts, scrolling height 90 and width 300: the vertical bar
// is not needed at first (90 ≤ 100). The horizontal bar is needed (300 > 200), and it leaves 84 in
// height, so the vertical bar comes in after all.
FlexGrid::Layout FlexGrid::logicalLayout() const
{
    const QRect contents = contentsRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    buildRowTops();
    buildColLefts();
    const int fixedHeight = m_rowTops[size_t(m_fixedRows)];
    const int fixedWidth = m_colLefts[size_t(m_fixedCols)];
    const int scrollHeight = m_rowTops[size_t(m_rows)] - fixedHeight;
    const int scrollWidth = m_colLefts[size_t(m_cols)] - fixedWidth;
    const bool mayV = m_scrollBars & flexScrollBarVertical;
    const bool mayH = m_scrollBars & flexScrollBarHorizontal;
    Layout layout;
    layout.vbar = mayV && scrollHeight > contents.height() - fixedHeight;
    layout.hbar = mayH && scrollWidth > contents.width() - (layout.vbar ? extent : 0) - fixedWidth;
    if (layout.hbar && !layout.vbar)
        layout.vbar = mayV && scrollHeight > contents.height() - extent - fixedHeight;
    // The client area is the contents minus the bars, never negative.
    layout.clientWidth = std::max(0, contents.width() - (layout.vbar ? extent : 0));
    layout.clientHeight = std::max(0, contents.height() - (layout.hbar ? extent : 0));
    return layout;
}

int FlexGrid::ClientWidth() const { return logicalLayout().clientWidth * vb::TwipsPerPixel; }
int FlexGrid::ClientHeight() const { return logicalLayout().clientHeight * vb::TwipsPerPixel; }
bool FlexGrid::VerticalScrollBarShown() const { return logicalLayout().vbar; }
bool FlexGrid::HorizontalScrollBarShown() const { return logicalLayout().hbar; }

int FlexGrid::ScrollBarWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) * vb::TwipsPerPixel;
}

// With 10 rows of 20, no fixed rows and client height 100: the total is 200, and row 5 is the
// first where 200 - 100 ≤ 100, so scrolling stops with rows 5 to 9 in view.
int FlexGrid::maxTopRow() const
{
    buildRowTops();
    const int available = logicalLayout().clientHeight - m_rowTops[size_t(m_fixedRows)];
    const int total = m_rowTops[size_t(m_rows)];
    // The first row from which the rest fits; the last row when none does.
    for (int r = m_fixedRows; r < m_rows; ++r)
        if (total - m_rowTops[size_t(r)] <= available)
            return r;
    return std::max(m_fixedRows, m_rows - 1);
}

int FlexGrid::maxLeftCol() const
{
    buildColLefts();
    const int available = logicalLayout().clientWidth - m_colLefts[size_t(m_fixedCols)];
    const int total = m_colLefts[size_t(m_cols)];
    for (int c = m_fixedCols; c < m_cols; ++c)
        if (total - m_colLefts[size_t(c)] <= available)
            return c;
    return std::max(m_fixedCols, m_cols - 1);
}

// --- layout and repaint ---

void FlexGrid::contentChanged()
{
    // With Redraw off nothing repaints; turning Redraw on repaints the whole viewport.
    if (m_redraw)
        viewport()->update();
}

void FlexGrid::geometryChanged()
{
    // The flag is set even with Redraw off, so SetRedraw or Refresh lays out later.
    m_layoutDirty = true;
    if (!m_redraw)
        return;
    scheduleLayout();
    viewport()->update();
}

// However many geometry changes come before the event loop runs, one queued layoutNow follows. It
// is skipped if a resize or SetRedraw has already laid out, or if Redraw is off by then.
void FlexGrid::scheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutPending = false;
            if (m_redraw && m_layoutDirty)
                layoutNow();
        },
        Qt::QueuedConnection);
}

void FlexGrid::layoutNow()
{
    // A call that arrives while this one is running returns at once.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const Layout layout = logicalLayout();
    setVerticalScrollBarPolicy(layout.vbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(layout.hbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int maxTop = std::max(m_fixedRows, maxTopRow());
    const int maxLeft = std::max(m_fixedCols, maxLeftCol());
    const int top = std::clamp(m_topRow, m_fixedRows, maxTop);
    const int left = std::clamp(m_leftCol, m_fixedCols, maxLeft);
    {
        const QSignalBlocker blockV(verticalScrollBar());
        verticalScrollBar()->setRange(m_fixedRows, maxTop);
        // Bar values are row and column numbers. The range runs from the first scrolling row to
        // the last useful top row, and the page step is the rows shown minus one.
        verticalScrollBar()->setPageStep(std::max(1, BottomRow() - m_topRow));
        verticalScrollBar()->setValue(top);
        const QSignalBlocker blockH(horizontalScrollBar());
        horizontalScrollBar()->setRange(m_fixedCols, maxLeft);
        horizontalScrollBar()->setPageStep(std::max(1, RightCol() - m_leftCol));
        horizontalScrollBar()->setValue(left);
    }
    m_layoutDirty = false;
    m_inLayout = false;
    // A top row or left column pulled back into range counts as a scroll and raises Scroll once
    // the bars are set.
    const bool scrolled = top != m_topRow || left != m_leftCol;
    m_topRow = top;
    m_leftCol = left;
    if (scrolled)
        emit Scroll();
}

void FlexGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Laid out at once rather than queued, so the bars are right before the resized grid paints.
    m_layoutDirty = true;
    if (m_redraw)
        layoutNow();
}

// QAbstractScrollArea calls this when a bar's value changes. The grid's own code sets the bars
// with signals blocked, so only user scrolling reaches here.
void FlexGrid::scrollContentsBy(int, int)
{
    // The scroll bars count rows and columns, not pixels.
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    if (top == m_topRow && left == m_leftCol)
        return;
    m_topRow = top;
    m_leftCol = left;
    contentChanged();
    emit Scroll();
}

void FlexGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font or style changes the default row height, so offsets and layout are redone.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_defaultRowHeightPx = fontMetrics().height() + 2;
        m_rowTopsDirty = true;
        geometryChanged();
    }
}

// --- painting ---

void FlexGrid::paintEvent(QPaintEvent*)
{
    if (!m_redraw)
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    // BackColorBkg fills the whole viewport first, and shows beyond the last row and column.
    painter.fillRect(area, vb::oleToColor(m_backColorBkg, palette()));
    if (m_rows == 0 || m_cols == 0)
        return;

    buildRowTops();
    buildColLefts();
    const int fixedHeight = fixedHeightPx();
    const int fixedWidth = fixedWidthPx();
    std::vector<int> fixedRows, scrollRows, fixedCols, scrollCols;
    // Only fixed rows and columns, and those from the top row or left column on, that start inside
    // the viewport are painted.
    for (int r = 0; r < m_fixedRows && rowTopPx(r) < area.height(); ++r)
        fixedRows.push_back(r);
    for (int r = m_topRow; r < m_rows && rowTopPx(r) < area.height(); ++r)
        scrollRows.push_back(r);
    for (int c = 0; c < m_fixedCols && colLeftPx(c) < area.width(); ++c)
        fixedCols.push_back(c);
    for (int c = m_leftCol; c < m_cols && colLeftPx(c) < area.width(); ++c)
        scrollCols.push_back(c);

    // Each of the four regions is painted under its own clip, so scrolling cells never draw over
    // the fixed part. A merged block met from several of its cells is painted once, keyed by its
    // top-left cell. Its rectangle spans all of its rows and columns, and the clip cuts whatever
    // lies outside the region.
    auto paintRegion = [&](const std::vector<int>& rows, const std::vector<int>& cols, const QRect& clip) {
        if (rows.empty() || cols.empty() || clip.isEmpty())
            return;
        painter.setClipRect(clip);
        QSet<quint64> painted;
        for (int r : rows) {
            for (int c : cols) {
                const QRect block = MergedRange(r, c);
                // The block's top row goes in the high 32 bits and its left column in the low 32
                // bits.
                const quint64 id = (quint64(quint32(block.top())) << 32) | quint32(block.left());
                if (painted.contains(id))
                    continue;
                painted.insert(id);
                int width = 0, height = 0;
                for (int bc = block.left(); bc <= block.right(); ++bc)
                    width += colWidthPx(bc);
                for (int br = block.top(); br <= block.bottom(); ++br)
                    height += rowHeightPx(br);
                // A block whose rows or columns are all hidden draws nothing.
                if (width == 0 || height == 0)
                    continue;
                const QRect rect(colLeftPx(block.left()), rowTopPx(block.top()), width, height);
                paintBlock(painter, block, rect, r < m_fixedRows || c < m_fixedCols);
            }
        }
    };
    paintRegion(scrollRows, scrollCols, QRect(fixedWidth, fixedHeight, area.width() - fixedWidth, area.height() - fixedHeight));
    paintRegion(fixedRows, scrollCols, QRect(fixedWidth, 0, area.width() - fixedWidth, fixedHeight));
    paintRegion(scrollRows, fixedCols, QRect(0, fixedHeight, fixedWidth, area.height() - fixedHeight));
    paintRegion(fixedRows, fixedCols, QRect(0, 0, fixedWidth, fixedHeight));
}

void FlexGrid::paintBlock(QPainter& p, const QRect& block, const QRect& rect, bool fixed) const
{
    const int row = block.top(), col = block.left();
    const Cell& c = cell(row, col);
    const QPalette& pal = palette();

    // QRect takes x before y, so the current cell is tested as (column, row).
    const bool current = block.contains(m_col, m_row);
    bool highlighted = false;
    // Fixed cells are never highlighted. The selection is the rectangle between the current cell
    // and RowSel/ColSel. Selecting by row widens it to all scrolling columns; selecting by column
    // widens it to all scrolling rows.
    if (!fixed && (m_highLight == flexHighlightAlways || (m_highLight == flexHighlightWithFocus && hasFocus()))) {
        int r0 = std::min(m_row, m_rowSel), r1 = std::max(m_row, m_rowSel);
        int c0 = std::min(m_col, m_colSel), c1 = std::max(m_col, m_colSel);
        if (m_selectionMode == flexSelectionByRow) {
            c0 = m_fixedCols;
            c1 = m_cols - 1;
        } else if (m_selectionMode == flexSelectionByColumn) {
            r0 = m_fixedRows;
            r1 = m_rows - 1;
        }
        const bool inSelection = block.intersects(QRect(c0, r0, c1 - c0 + 1, r1 - r0 + 1));
        // The current cell shows the focus frame, not the selection colour,
        // unless whole rows or columns are selected.
        highlighted = inSelection && (!current || m_selectionMode != flexSelectionFree);
    }

    // The cell's own colour comes first, else the fixed or ordinary grid colour. Highlighting
    // overrides both, including a cell's own colour.
    qint32 back = c.hasBack ? c.back : (fixed ? m_backColorFixed : m_backColor);
    qint32 fore = c.hasFore ? c.fore : (fixed ? m_foreColorFixed : m_foreColor);
    if (highlighted) {
        back = m_backColorSel;
        fore = m_foreColorSel;
    }
    p.fillRect(rect, vb::oleToColor(back, pal));

    int alignment = c.alignment;
    if (alignment < 0)
        alignment = row < m_fixedRows ? FixedAlignment(col) : m_colAlign[size_t(col)];

    if (c.picture) {
        const QPixmap& picture = *c.picture;
        // A picture follows the cell's picture alignment, else its text alignment; General places
        // it left-centred. Placed pictures are drawn at their device-independent size and clipped
        // to the cell.
        int pictureAlignment = c.pictureAlignment >= 0 ? c.pictureAlignment : alignment;
        if (pictureAlignment == flexPicAlignStretch) {
            p.drawPixmap(rect, picture);
        } else if (pictureAlignment == flexPicAlignTile) {
            p.drawTiledPixmap(rect, picture);
        } else {
            if (pictureAlignment == flexAlignGeneral)
                pictureAlignment = flexAlignLeftCenter;
            const QRect placed = QStyle::alignedRect(Qt::LeftToRight, qtAlignment(pictureAlignment, false),
                                                     picture.deviceIndependentSize().toSize(), rect);
            p.save();
            p.setClipRect(rect, Qt::IntersectClip);
            p.drawPixmap(placed, picture);
            p.restore();
        }
    }

    if (!c.text.isEmpty()) {
        QFont cellFont = font();
        // A cell with neither flag keeps the grid font unchanged. A cell with either flag sets
        // both, so a bold cell is drawn upright even when the grid font is italic.
        if (c.bold || c.italic) {
            cellFont.setBold(c.bold);
            cellFont.setItalic(c.italic);
        }
        p.setFont(cellFont);
        p.setPen(vb::oleToColor(fore, pal));
        // A cell shows one line: only its start is laid out.
        const QString shown = Controls::ShownText(c.text);
        // With General alignment, text that looks numeric goes right; this is judged on the text
        // actually shown.
        const bool number = alignment == flexAlignGeneral && looksNumeric(shown);
        p.drawText(rect.adjusted(CellTextPaddingPx, 0, -CellTextPaddingPx, 0), int(qtAlignment(alignment, number)),
                   shown);
    }

    // Each cell draws its own right and bottom edges. Inset draws the top and left edges light and
    // the right and bottom edges dark; raised draws them the other way round.
    const int lines = fixed ? m_gridLinesFixed : m_gridLines;
    if (lines != flexGridNone) {
        QColor lineColor = vb::oleToColor(fixed ? m_gridColorFixed : m_gridColor, pal);
        if (lines == flexGridInset || lines == flexGridRaised) {
            const QColor dark = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
            p.setPen(lines == flexGridInset ? light : dark);
            p.drawLine(rect.topLeft(), rect.topRight());
            p.drawLine(rect.topLeft(), rect.bottomLeft());
            lineColor = lines == flexGridInset ? dark : light;
        }
        p.setPen(lineColor);
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    // The focus frame is drawn only on the current scrolling cell while the grid has focus, in
    // ForeColor. It is dotted for the light style and 2 pixels wide for the heavy one.
    if (current && !fixed && m_focusRect != flexFocusNone && hasFocus()) {
        QPen pen(vb::oleToColor(m_foreColor, pal));
        pen.setStyle(m_focusRect == flexFocusLight ? Qt::DotLine : Qt::SolidLine);
        pen.setWidth(m_focusRect == flexFocusHeavy ? 2 : 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// --- mouse ---

int FlexGrid::rowAtPx(int y) const
{
    // A y below the fixed rows is turned into an unscrolled offset, then searched from the top row
    // on. With one fixed row of 20, rows of 20 and top row 3, y 45 gives 45 - 20 + 60 = 85, which
    // is row 4. upper_bound skips hidden rows.
    buildRowTops();
    if (y < 0 || m_rows == 0)
        return -1;
    const int fixedHeight = m_rowTops[size_t(m_fixedRows)];
    int target = y;
    auto from = m_rowTops.begin();
    if (y >= fixedHeight) {
        target = y - fixedHeight + m_rowTops[size_t(std::min(m_topRow, m_rows))];
        from += std::min(m_topRow, m_rows);
    }
    const auto found = std::upper_bound(from, m_rowTops.end(), target);
    const int row = int(found - m_rowTops.begin()) - 1;
    // Past the last row, or above the top, this gives -1.
    return row >= 0 && row < m_rows ? row : -1;
}

int FlexGrid::colAtPx(int x) const
{
    buildColLefts();
    if (x < 0 || m_cols == 0)
        return -1;
    const int fixedWidth = m_colLefts[size_t(m_fixedCols)];
    int target = x;
    auto from = m_colLefts.begin();
    if (x >= fixedWidth) {
        target = x - fixedWidth + m_colLefts[size_t(std::min(m_leftCol, m_cols))];
        from += std::min(m_leftCol, m_cols);
    }
    const auto found = std::upper_bound(from, m_colLefts.end(), target);
    const int col = int(found - m_colLefts.begin()) - 1;
    return col >= 0 && col < m_cols ? col : -1;
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_mouseRow = rowAtPx(at.y());
    m_mouseCol = colAtPx(at.x());
    const int shift = Controls::ShiftBits(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        // Presses on fixed cells or outside any cell still raise MouseDown but do not move the
        // current cell.
        if (m_mouseRow >= m_fixedRows && m_mouseCol >= m_fixedCols) {
            // With bit 1 of the shift state set in free selection mode, the press extends the
            // selection instead of moving the current cell.
            if ((shift & 1) && m_selectionMode == flexSelectionFree) {
                SetRowSel(m_mouseRow);
                SetColSel(m_mouseCol);
            } else {
                moveCurrent(m_mouseRow, m_mouseCol, true);
            }
        }
    }
    // Positions reach the handler in twips.
    emit MouseDown(Controls::ButtonBits(event->button()), shift, float(event->position().x() * vb::TwipsPerPixel),
                   float(event->position().y() * vb::TwipsPerPixel));
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_mouseRow = rowAtPx(at.y());
    m_mouseCol = colAtPx(at.x());
    // Dragging after a left press in this grid extends a free selection to the cell under the
    // mouse.
    if (m_leftPressed && (event->buttons() & Qt::LeftButton) && m_selectionMode == flexSelectionFree
        && m_mouseRow >= m_fixedRows && m_mouseCol >= m_fixedCols) {
        SetRowSel(m_mouseRow);
        SetColSel(m_mouseCol);
    }
    emit MouseMove(Controls::ButtonBits(event->buttons()), Controls::ShiftBits(event->modifiers()),
                   float(event->position().x() * vb::TwipsPerPixel), float(event->position().y() * vb::TwipsPerPixel));
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_mouseRow = rowAtPx(at.y());
    m_mouseCol = colAtPx(at.x());
    emit MouseUp(Controls::ButtonBits(event->button()), Controls::ShiftBits(event->modifiers()),
                 float(event->position().x() * vb::TwipsPerPixel), float(event->position().y() * vb::TwipsPerPixel));
    // Click follows MouseUp, and only for a left press made in this grid since the last release or
    // double-click.
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        emit Click();
    }
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click raises DblClick in place of
    // MouseDown; its release raises MouseUp but no second Click.
    const QPoint at = event->position().toPoint();
    m_mouseRow = rowAtPx(at.y());
    m_mouseCol = colAtPx(at.x());
    m_leftPressed = false;
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

// --- keys and focus ---

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    // Handlers see KeyDown and KeyPress first, and a key they swallow does not move the cell. The
    // key is accepted in every case, so it never reaches the parent.
    const bool swallowed = Controls::DeliverKeyEvents(
        event, [this](int& keyCode, int shift) { emit KeyDown(keyCode, shift); },
        [this](int& keyAscii) { emit KeyPress(keyAscii); });
    event->accept();
    if (swallowed || m_rows <= m_fixedRows || m_cols <= m_fixedCols)
        return;

    const int shift = Controls::ShiftBits(event->modifiers());
    const bool extend = (shift & 1) && m_selectionMode == flexSelectionFree;
    // Extending moves the far corner of the selection, not the current cell.
    int row = extend ? m_rowSel : m_row;
    int col = extend ? m_colSel : m_col;
    // Hidden rows and columns (size 0) are passed over.
    auto stepRow = [&](int from, int step) {
        // Steps over hidden rows and never onto fixed rows. If no row can be reached, the position
        // stays where it was.
        for (int r = from + step; r >= m_fixedRows && r < m_rows; r += step)
            if (rowHeightPx(r) > 0)
                return r;
        return from;
    };
    auto stepCol = [&](int from, int step) {
        for (int c = from + step; c >= m_fixedCols && c < m_cols; c += step)
            if (colWidthPx(c) > 0)
                return c;
        return from;
    };
    // A page is the rows shown minus one, never less than 1.
    const int page = std::max(1, BottomRow() - m_topRow);
    // Each code from VirtualKey does one thing: a single step by row or column, a step of one page
    // of rows, or a move to the first or last visible column. With bit 2 of the shift state set,
    // those last moves go to the first or last row as well. Any other code leaves the grid alone.
    switch (Controls::VirtualKey(event)) {
    case 38: row = stepRow(row, -1); break;
    case 40: row = stepRow(row, 1); break;
    case 37: col = stepCol(col, -1); break;
    case 39: col = stepCol(col, 1); break;
    case 33:
        for (int i = 0; i < page; ++i)
            row = stepRow(row, -1);
        break;
    case 34:
        for (int i = 0; i < page; ++i)
            row = stepRow(row, 1);
        break;
    case 36:
        // Starting one before the first scrolling row and stepping forward lands on the first row
        // that is not hidden.
        if (shift & 2)
            row = stepRow(m_fixedRows - 1, 1);
        col = stepCol(m_fixedCols - 1, 1);
        break;
    case 35:
        if (shift & 2)
            row = stepRow(m_rows, -1);
        col = stepCol(m_cols, -1);
        break;
    default:
        return;
    }
    if (extend) {
        SetRowSel(row);
        SetColSel(col);
        // moveCurrent is not called here, so the new corner is scrolled into view directly.
        ensureShown(row, col);
    } else {
        moveCurrent(row, col, true);
    }
}

void FlexGrid::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
    const QString text = event->commitString();
    // Focus is checked before each character, and each committed character becomes a KeyPress.
    // Control characters below 32 are dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != this) {
            // A handler opened an editor for the first character: the rest
            // of the composed text is the editor's, as further keys are.
            QInputMethodEvent rest;
            rest.setCommitString(text.mid(i));
            QCoreApplication::sendEvent(focus, &rest);
            return;
        }
        int ascii = text.at(i).unicode();
        if (ascii >= 32)
            emit KeyPress(ascii);
    }
}

void FlexGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Keys for which VirtualKey gives 0 raise no KeyUp.
    int keyCode = Controls::VirtualKey(event);
    if (keyCode != 0)
        emit KeyUp(keyCode, Controls::ShiftBits(event->modifiers()));
    event->accept();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints so that the focus frame and focus-only highlighting appear.
    contentChanged();
    emit GotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    contentChanged();
    emit LostFocus();
}
