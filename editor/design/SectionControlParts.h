#pragma once
// The band's two input parts: the caption bar's transparent surface
// (labMousePointer) and the band area (labSection). Both hand their input
// to the band, which routes it as one of its surfaces.

#include <QWidget>

class SectionControl;

class SectionHeaderSurface : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeaderSurface(SectionControl* band);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SectionControl* m_band;
    bool m_doubleClicked = false; // the release that ends a double click is no click
};

class SectionAreaSurface : public QWidget {
    Q_OBJECT
public:
    explicit SectionAreaSurface(SectionControl* band);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Over the grid the input belongs to the band's own surface.
    bool overGrid(QPointF pos) const;
    QPointF toBand(QPointF pos) const { return pos + QPointF(geometry().topLeft()); }

    SectionControl* m_band;
    bool m_doubleClicked = false;
};
