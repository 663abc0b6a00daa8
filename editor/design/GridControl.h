#pragma once
// The millimetre grid of one band: a white field with a thin frame and
// lines every GridSize millimetres. It takes no input; the band lays it
// over its area and sets its size, visibility and colour.

#include <QImage>
#include <QList>
#include <QWidget>

class DesignControlSettings;

class GridControl : public QWidget {
    Q_OBJECT
public:
    explicit GridControl(QWidget* parent = nullptr);

    bool Border() const { return m_border; }
    void SetBorder(bool value); // not noted: it is persisted with the next write anyway

    qint32 GridColor() const { return m_GridColor; }
    void SetGridColor(qint32 value);

    // The step in whole millimetres; a stored 0 reads as (and becomes) 5.
    qint16 GridSize() const;
    void SetGridSize(qint16 value);

    void ReadProperties(const DesignControlSettings& bag);
    void WriteProperties(DesignControlSettings& bag) const;

    // Inner size in millimetres (the control's scale).
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Positions in millimetres of the lines laid out by the last layout.
    const QList<int>& VerticalLines() const { return m_vertical; }
    const QList<int>& HorizontalLines() const { return m_horizontal; }

    // The lines across an extent: step, 2 x step, ... up to the extent
    // rounded to a whole millimetre (halves to even); none for a step <= 0.
    static QList<int> LinePositions(double extentMm, int step);

signals:
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();
    // Rows of the field as every row between the horizontal lines looks:
    // white with the vertical lines' pixels, made again after a change of
    // the width, the lines or the colour.
    const QImage& plainRows();

    mutable qint16 m_GridSize = 0;
    qint32 m_GridColor = 0;
    bool m_border = true;
    QList<int> m_vertical;
    QList<int> m_horizontal;
    QImage m_plainRows;
};
