#pragma once
// The grid control of the property list: rows and columns of text cells,
// fixed (header) rows and columns, per-cell colours, bold, picture and
// alignment, merged cells, a current cell with a selection range, and
// row-wise scrolling. Sizes and positions cross the interface in twips
// (15 a pixel); the grid keeps them in whole pixels, so a size reads back
// as the nearest whole pixel in twips.
//
// Cell formatting members (CellBackColor, CellFontBold, CellPicture ...)
// act on the current cell (Row, Col), or on the whole selection
// (Row..RowSel, Col..ColSel) when FillStyle is flexFillRepeat.
//
// Redraw False suspends painting and all layout work (scroll ranges,
// scroll bar visibility); Redraw True then lays out and repaints once.
//
// Errors: a row index out of range is vb::Error 30009, a column index out
// of range 30010.

#include "common/controls/ShownText.h"
#include "common/vb/Units.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

// Cell and column alignment (CellAlignment, ColAlignment, FixedAlignment).
enum FlexAlignment {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9, // text left, numbers right, both centred vertically
};

// CellPictureAlignment: the nine places of FlexAlignment, and these two.
enum FlexPictureAlignment { flexPicAlignStretch = 9, flexPicAlignTile = 10 };

enum FlexMergeCells {
    flexMergeNever = 0,
    flexMergeFree = 1,
    flexMergeRestrictRows = 2,    // a row merges only where the row above merged too
    flexMergeRestrictColumns = 3, // a column merges only where the column left of it merged too
    flexMergeRestrictAll = 4,
};

enum FlexGridLines { flexGridNone = 0, flexGridFlat = 1, flexGridInset = 2, flexGridRaised = 3 };
enum FlexFocusRect { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };
enum FlexHighLight { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
enum FlexScrollBars { flexScrollBarNone = 0, flexScrollBarHorizontal = 1, flexScrollBarVertical = 2, flexScrollBarBoth = 3 };
enum FlexFillStyle { flexFillSingle = 0, flexFillRepeat = 1 };
enum FlexSelectionMode { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };

class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int ErrInvalidRow = 30009;
    static constexpr int ErrInvalidCol = 30010;

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // --- dimensions (platform defaults: 2 rows, 2 columns, 1 fixed each) ---
    int Rows() const { return m_rows; }
    void SetRows(int rows);
    int Cols() const { return m_cols; }
    void SetCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int cols);

    // --- current cell and selection ---
    // Setting Row or Col to another value raises LeaveCell, then EnterCell,
    // RowColChange and SelChange; it also collapses RowSel (ColSel) onto it.
    // Code never scrolls; the user's keys and clicks do.
    int Row() const { return m_row; }
    void SetRow(int row);
    int Col() const { return m_col; }
    void SetCol(int col);
    int RowSel() const { return m_rowSel; }
    void SetRowSel(int row);
    int ColSel() const { return m_colSel; }
    void SetColSel(int col);

    // --- scrolling ---
    // The first non-fixed row (column) shown. Setting clamps into the range
    // the scroll bar allows and raises Scroll when it changes.
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col);
    int BottomRow() const; // last row at least partly shown
    int RightCol() const;
    // The whole row (column) lies in the shown area and has a size.
    bool RowIsVisible(int row) const;
    bool ColIsVisible(int col) const;

    // --- text ---
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    QString TextArray(int index) const; // row * Cols + col
    void SetTextArray(int index, const QString& text);
    QString Text() const;                 // current cell
    void SetText(const QString& text);    // current cell or selection (FillStyle)

    // --- geometry in twips ---
    // RowHeight(-1) / ColWidth(-1) set every row / column; ColWidth -1 sets
    // the default width. A row of height 0 is hidden but stays in the grid.
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    // Rows with a height are at least this high; height 0 still hides.
    int RowHeightMin() const { return m_rowHeightMinPx * vb::TwipsPerPixel; }
    void SetRowHeightMin(int twips);
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    // Distance from the grid's top (left) client edge to the row's (column's)
    // edge. Non-fixed rows count from TopRow, so a row scrolled out above
    // reads negative.
    int RowPos(int row) const;
    int ColPos(int col) const;
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment); // col -1: every column
    int FixedAlignment(int col) const;
    void SetFixedAlignment(int col, int alignment);
    // The current cell's place and size (merged block included), twips.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // --- cell formatting (current cell or selection) ---
    qint32 CellBackColor() const;
    void SetCellBackColor(qint64 oleColor);
    qint32 CellForeColor() const;
    void SetCellForeColor(qint64 oleColor);
    bool CellFontBold() const;
    void SetCellFontBold(bool bold);
    bool CellFontItalic() const;
    void SetCellFontItalic(bool italic);
    int CellAlignment() const;
    void SetCellAlignment(int alignment);
    QPixmap CellPicture() const;
    void SetCellPicture(const QPixmap& picture); // a null pixmap removes it
    // Where the picture sits; unset, it follows the cell's alignment.
    int CellPictureAlignment() const;
    void SetCellPictureAlignment(int alignment);
    int FillStyle() const { return m_fillStyle; }
    void SetFillStyle(int style) { m_fillStyle = style; }

    // --- merging ---
    // Cells of equal text merge across a row whose MergeRow is set and down
    // a column whose MergeCol is set; a row merge wins over a column merge.
    // Merges never cross from fixed into non-fixed cells.
    int MergeCells() const { return m_mergeCells; }
    void SetMergeCells(int mode);
    bool MergeRow(int row) const;
    void SetMergeRow(int row, bool merge); // row -1: every row
    bool MergeCol(int col) const;
    void SetMergeCol(int col, bool merge); // col -1: every column
    // The merged block the cell belongs to: x/width are columns, y/height rows.
    QRect MergedRange(int row, int col) const;

    // --- appearance ---
    bool Redraw() const { return m_redraw; }
    void SetRedraw(bool redraw);
    // OLE colours (system colours as 0x800000nn).
    qint32 BackColor() const { return m_backColor; }
    void SetBackColor(qint64 c);
    qint32 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint64 c);
    qint32 BackColorFixed() const { return m_backColorFixed; }
    void SetBackColorFixed(qint64 c);
    qint32 ForeColorFixed() const { return m_foreColorFixed; }
    void SetForeColorFixed(qint64 c);
    qint32 BackColorSel() const { return m_backColorSel; }
    void SetBackColorSel(qint64 c);
    qint32 ForeColorSel() const { return m_foreColorSel; }
    void SetForeColorSel(qint64 c);
    qint32 BackColorBkg() const { return m_backColorBkg; } // the area without cells
    void SetBackColorBkg(qint64 c);
    qint32 GridColor() const { return m_gridColor; }
    void SetGridColor(qint64 c);
    qint32 GridColorFixed() const { return m_gridColorFixed; }
    void SetGridColorFixed(qint64 c);
    int GridLines() const { return m_gridLines; }
    void SetGridLines(int lines);
    int GridLinesFixed() const { return m_gridLinesFixed; }
    void SetGridLinesFixed(int lines);
    int FocusRect() const { return m_focusRect; }
    void SetFocusRect(int style);
    int HighLight() const { return m_highLight; }
    void SetHighLight(int mode);
    int SelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(int mode);
    int ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(int bars);
    int BorderStyle() const; // 0 none, 1 single
    void SetBorderStyle(int style);
    QString ToolTipText() const { return toolTip(); }
    void SetToolTipText(const QString& text) { setToolTip(Controls::ShownText(text, Controls::ShownTipLength)); }
    int HelpContextID() const { return m_helpContextId; }
    void SetHelpContextID(int id) { m_helpContextId = id; }
    int WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void SetWhatsThisHelpID(int id) { m_whatsThisHelpId = id; }
    bool Visible() const { return !isHidden(); }

    // --- the mouse: the cell under the pointer at the last mouse event,
    // -1 beyond the last row (column) ---
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // --- methods ---
    // Empties every cell: text, colours, fonts, pictures and the rows' merge
    // switches. Rows, columns, sizes and the current cell stay.
    void Clear();
    // Adds a row at index (the end when -1) with the tab-separated texts.
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Refresh();

    // --- the control's place and client area, twips ---
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void Move(int left, int top, int width, int height);
    // The client area: the grid without its border and scroll bars, as the
    // rows stand now (also while Redraw is off).
    int ClientWidth() const;
    int ClientHeight() const;
    bool VerticalScrollBarShown() const;
    bool HorizontalScrollBarShown() const;
    int ScrollBarWidth() const; // the vertical scroll bar's width, twips

signals:
    void EnterCell();
    void LeaveCell();
    void RowColChange();
    void SelChange();
    void Scroll();
    void Click();
    void DblClick();
    // KeyCode set to 0 swallows the key (no movement in the grid).
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int Shift);
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt;
    // X and Y in twips of the client area. A left press moves the current
    // cell first, so Row and Col name the pressed cell in MouseDown.
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void GotFocus();
    void LostFocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Cell;
    struct Layout;

    Cell& cell(int row, int col);
    const Cell& cell(int row, int col) const;
    const Cell& currentCell() const; // checks Row and Col
    void checkRow(int row) const;
    void checkCol(int col) const;
    // The cells the formatting members act on.
    template <typename F> void forTargetCells(F&& apply);

    void moveCurrent(int row, int col, bool userMove);
    void ensureShown(int row, int col);
    // Something changed: repaint (and lay out) unless Redraw is off.
    void contentChanged();
    void geometryChanged();
    void layoutNow();
    void scheduleLayout();

    int rowHeightPx(int row) const;
    int colWidthPx(int col) const;
    int defaultRowHeightPx() const;
    void buildRowTops() const;
    void buildColLefts() const;
    int rowTopPx(int row) const;  // from the top edge of the client area
    int colLeftPx(int col) const;
    int fixedHeightPx() const;
    int fixedWidthPx() const;
    int maxTopRow() const;
    int maxLeftCol() const;
    Layout logicalLayout() const;
    int rowAtPx(int y) const;
    int colAtPx(int x) const;

    bool horizontalJoin(int row, int col) const; // (row, col-1) and (row, col) merge
    bool verticalJoin(int row, int col) const;   // (row-1, col) and (row, col) merge
    bool horizontallyMerged(int row, int col) const;

    void paintBlock(QPainter& p, const QRect& block, const QRect& rect, bool fixed) const;

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<Cell> m_cells;
    std::vector<int> m_rowHeights; // pixels, -1 the default height
    std::vector<int> m_colWidths;  // pixels, -1 the default width
    std::vector<int> m_colAlign;
    std::vector<int> m_fixedAlign;
    std::vector<char> m_mergeRow;
    std::vector<char> m_mergeCol;
    mutable std::vector<int> m_rowTops; // prefix sums of the heights
    mutable std::vector<int> m_colLefts;
    mutable bool m_rowTopsDirty = true;
    mutable bool m_colLeftsDirty = true;
    int m_rowHeightMinPx = 0;
    int m_defaultRowHeightPx = 16; // follows the font

    int m_row = 0;
    int m_col = 0;
    int m_rowSel = 0;
    int m_colSel = 0;
    int m_topRow = 0;
    int m_leftCol = 0;
    int m_mouseRow = -1;
    int m_mouseCol = -1;

    int m_fillStyle = flexFillSingle;
    int m_mergeCells = flexMergeNever;
    bool m_redraw = true;
    bool m_layoutDirty = true;
    bool m_layoutPending = false;
    bool m_inLayout = false;
    bool m_leftPressed = false;

    qint32 m_backColor;
    qint32 m_foreColor;
    qint32 m_backColorFixed;
    qint32 m_foreColorFixed;
    qint32 m_backColorSel;
    qint32 m_foreColorSel;
    qint32 m_backColorBkg;
    qint32 m_gridColor;
    qint32 m_gridColorFixed;
    int m_gridLines = flexGridFlat;
    int m_gridLinesFixed = flexGridInset;
    int m_focusRect = flexFocusLight;
    int m_highLight = flexHighlightAlways;
    int m_selectionMode = flexSelectionFree;
    int m_scrollBars = flexScrollBarBoth;
    int m_helpContextId = 0;
    int m_whatsThisHelpId = 0;
};
