#pragma once
// The property grid as it shows the property set: its columns, the rows
// filled from the set's records (category rows, captions, shown values,
// the hidden data the grid's handlers read, open and closed categories,
// grey read-only values), the colour squares in the strip over it, the
// current row of the current property, its layout, and the busy flag that
// keeps the grid's handlers quiet while all this happens. The main window
// holds one over its grid and answers the property model's requests with it.
//
// Columns: 0 empty, 1 category name (and the open/closed picture on a
// category row), 2 caption, 3 shown value, 4 "RO"/"RW", 5 property or
// category name, 6 category description, 7 "GROUP" on a category row,
// 12 help id, 13 "EXPAND" on an open category, the clear text of code and
// scripts on a property row. Only columns 1 to 3 are visible.

class ColorControl;
class FlexGrid;
class QPixmap;
class TablProperties;

inline constexpr int PropertyGridColumns = 14;

class PropertyGridView {
public:
    PropertyGridView(FlexGrid& grid, ColorControl& strip);
    PropertyGridView(const PropertyGridView&) = delete;
    PropertyGridView& operator=(const PropertyGridView&) = delete;

    FlexGrid& Grid() const { return m_grid; }
    ColorControl& Strip() const { return m_strip; }

    // Columns, alignment and widths, once at start-up.
    void InitPropertyGrid();
    // Fits the value column to the rest of the grid and lays the colour
    // strip over the cells.
    void LayoutPropertyGrid();

    // Set while the grid is rebuilt or its current cell moved by code.
    bool PropertyGridBusy() const { return m_busy; }
    void SetPropertyGridBusy(bool busy) { m_busy = busy; }

    // Writes the set into the grid: category rows, captions, shown values,
    // colour squares, the grey look of read-only values and the categories
    // open for the set's kind of selection. The grid keeps its top row and
    // draws again whatever fails.
    void FillPropertyGrid(const TablProperties& set);
    // The current row goes to the row of the set's ExpressionProperty (row
    // 0 when the set has none), without the busy grid reloading the
    // expression editor; entering that row then hands its property over.
    void SelectCurrentProp(TablProperties& set);
    // Makes the colour strip visible over the grid.
    void ShowColorStrip();
    // The pictures of an open and of a closed category row.
    QPixmap CategoryPicture(bool open) const;

private:
    FlexGrid& m_grid;
    ColorControl& m_strip;
    bool m_busy = false;
};
