#pragma once
// The colour strip of the property grid: a square in the colour of each
// colour property, drawn at the left of the row's value cell over the grid.
// Rows count from 1, as the grid's rows from 0 plus one.

#include <QWidget>

#include <optional>
#include <vector>

class FlexGrid;

class ColorControl : public QWidget {
    Q_OBJECT
public:
    // Lies over the grid's cells and follows its scrolling.
    explicit ColorControl(FlexGrid* grid);

    int Rows() const { return int(m_colors.size()); }
    void SetRows(int rows);
    // No square anywhere.
    void Reset();
    // The square of a row; nullopt when the row has none.
    std::optional<qint32> Color(int row) const;
    void SetColor(int row, qint32 oleColor);
    void Repaint() { update(); }

    // Where the square of a row stands now (empty when none shows).
    QRect SquareRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FlexGrid* m_grid;
    std::vector<std::optional<qint32>> m_colors;
};
