#pragma once
// Paints the design controls (TablControl) of one container in a single
// pass, in their stacking order, above the bands of that container.
//
// Each design control stays a child widget of the container: it keeps its
// place, its input and its stacking among its siblings, but the windowing
// layer neither paints it nor repaints around it (a surface of a thousand
// controls would otherwise weigh every one of them, in every repaint,
// against all the controls above it). The control tells the layer the
// rectangles that changed; the layer repaints them, drawing every control
// that lies there as the control would draw itself.
//
// The layer is a transparent child of the container as large as it, takes
// no input, and keeps its place right above the topmost band.

#include <QRect>
#include <QWidget>

class DesignControlLayer : public QWidget {
    Q_OBJECT
public:
    // The container's layer, made on first use.
    static DesignControlLayer* of(QWidget* container);

    // A rectangle of the container to repaint; nothing for one out of view.
    void invalidate(const QRect& rect);
    // Puts the layer right above the topmost band of its container.
    void restack();

    // Rectangles asked for since the last paint, for inspection.
    int pendingRectangles() const { return m_pendingCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit DesignControlLayer(QWidget* container);
    ~DesignControlLayer() override;
    // The part of the layer the window can show, in the layer's pixels.
    QRect visibleArea() const;

    QRect m_pendingBounds;
    int m_pendingCount = 0;
};
