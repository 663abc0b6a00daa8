#pragma once
// The colour column of the property grid: a square in the colour of each
// colour property, drawn at the left of the row's value cell over the grid.
// Rows count from 1 (row r belongs to the grid's row r - 1). The column only
// draws; the value cells under it keep the mouse.
//
// Colours and squares stay as they are until Repaint places them again:
// setting a colour only fills its square, and only Repaint shows or hides
// squares (after rows changed height, scrolled or were collapsed).

#include <QVariantMap>
#include <QWidget>

#include <vector>

class FlexGrid;

class ColorControl : public QWidget {
    Q_OBJECT
public:
    // host: the grid the column lies over; the column becomes a child of
    // its client area. Without a host, Repaint ends silently.
    explicit ColorControl(FlexGrid* host);

    // The rows the column knows. It only grows: a smaller count clears the
    // colours beyond it, and their squares vanish at the next Repaint.
    int Rows() const { return int(m_colors.size()) - 1; }
    void SetRows(int rows);
    // The colour of a row, -1 outside 1..Rows or without a square. Setting
    // a row outside is ignored.
    qint32 Color(int row) const;
    void SetColor(int row, qint32 oleColor);
    // Every colour -1.
    void Reset();
    // Places, colours, shows and hides the squares from the grid's rows.
    void Repaint();

    // The square of a row as the last Repaint left it, in the column's
    // pixels; empty when it is hidden.
    QRect SquareRect(int row) const;

    // The persisted settings ("Rows").
    void ReadProperties(const QVariantMap& bag);
    void WriteProperties(QVariantMap& bag) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Square {
        QRect rect;
        bool visible = false;
    };

    FlexGrid* m_grid;
    std::vector<qint32> m_colors{-1}; // element 0 is no row
    std::vector<Square> m_squares{Square{}};
};
