#pragma once
// Stacks, paints and hands the mouse to the design controls (TablControl)
// of one container, above the bands of that container.
//
// The controls are no widgets: the layer paints them in one pass, back to
// front in the report's drawing order, where they changed (each
// control tells the layer the rectangles it was and is shown in), and finds
// the control under a point front to back. Neither painting nor input walks
// the controls recursively, so a container holds any number of them on one
// spot.
//
// Mouse events reach the controls as they would reach widgets of their own
// lying on top of the container: one hit test of the point finds the
// front-most shown control that takes it (a transparent part of a control
// takes nothing), that control takes a move or a press, and a press keeps
// the mouse for it until the last button is released. A point no control
// takes is left to the widget under the pointer (a band, the container);
// where the cover lies there, the layer hands the event on to the widget
// below it, which then keeps the mouse as the control would.
// The layer sees the container's own events; those of the widgets on it
// (the bands) are handed to it by route(). Over the control that takes the
// pointer lies an input-only cover, as the control's own widget would: the
// pointer shows the container's shape there, not that of the band below,
// and the window takes the place for the container's.
//
// The layer is a transparent child of the container as large as it, takes
// no input itself, and keeps its place right above the topmost band. It
// owns the controls on it: they go with the container.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QMouseEvent;
class TablControl;

namespace engine {
class ReportControl;
class ReportControls;
} // namespace engine

class DesignControlLayer : public QWidget {
    Q_OBJECT
public:
    // The container's layer, made on first use.
    static DesignControlLayer* of(QWidget* container);
    // The container's layer when it has one.
    static DesignControlLayer* existing(const QWidget* container);

    // A rectangle of the container to repaint; nothing for one out of view.
    void invalidate(const QRect& rect);
    // Puts the layer right above the topmost band of its container.
    void restack();

    // Rectangles asked for since the last paint, for inspection.
    int pendingRectangles() const { return m_pendingCount; }

    // --- The controls, in the report's drawing order -----------------------
    void add(TablControl* control);
    void remove(TablControl* control);
    // The report control `control` shows: its place in the report's drawing
    // order is its place among the controls of this layer. Controls that
    // show none (a control being made) lie in front, in the order they came.
    void link(TablControl* control, const engine::ReportControl* source);
    // The report's drawing order changed: the controls that took another
    // place among the others are repainted at once. (The layer reads the
    // order anew whenever the report's changed, also without being told.)
    void orderChanged();
    // Calls visit(control) for each control, back to front.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        follow();
        for (const Entry& entry : m_controls)
            if (entry.control)
                visit(entry.control);
    }
    // The controls, back to front.
    std::vector<TablControl*> stack() const
    {
        std::vector<TablControl*> controls;
        forEach([&controls](TablControl* control) { controls.push_back(control); });
        return controls;
    }
    // The front-most shown control whose place holds pos (pixels of the
    // container), only those behind `below` when given; nullptr for none.
    TablControl* controlAt(const QPoint& pos, const TablControl* below = nullptr) const;

    // --- Hit test -------------------------------------------------------------
    // What a point hits: a shown control whose place holds it, with the
    // control's own verdict there (TablControlTypes::HitResult).
    struct Hit {
        TablControl* control;
        int result;
    };
    // Every shown control whose place holds pos (pixels of the container),
    // front to back, with its verdict. The controls are asked once for an
    // event: the same point of the same event (its timestamp, when it has
    // one) is answered from the last test while the stack stays.
    const std::vector<Hit>& hitTest(const QPoint& pos, quint64 timestamp);
    // The control of hits that takes the point: the front-most whose verdict
    // is not transparent; nullptr for none.
    static TablControl* taker(const std::vector<Hit>& hits);
    // How many hit tests asked the controls, for inspection.
    quint64 hitTests() const { return m_hitTests; }

    // --- Mouse ------------------------------------------------------------------
    // Hands a mouse event that receiver (the container or a widget on it)
    // got to the control it belongs to. True when a control took it, or
    // when the layer's cover got it and the widget below took it; the
    // receiver then leaves it.
    bool route(QWidget* receiver, QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit DesignControlLayer(QWidget* container);
    ~DesignControlLayer() override;
    // The part of the layer the window can show, in the layer's pixels.
    QRect visibleArea() const;
    // One control on the layer and the report control it shows.
    struct Entry {
        TablControl* control; // nullptr once it went, until the next read
        const engine::ReportControl* source;
        quint64 arrival;
    };
    // Brings the controls into the report's drawing order when it or the
    // controls changed since the last read; those that took another place
    // among the others are repainted.
    void follow() const;
    void repaintMoved() const;
    bool inOrder() const;
    void placeAboveBands();
    // The widget the pointer would reach at pos (pixels of the container)
    // without the cover: a band's part, or the container itself.
    QWidget* widgetBelow(const QPoint& pos) const;
    // Sends a copy of event to target at pos (pixels of the container).
    void deliver(QWidget* target, const QPointF& pos, const QMouseEvent* event) const;

    QRect m_pendingBounds;
    int m_pendingCount = 0;
    // Back to front as the report's order stood at m_orderStamp, unless
    // m_sorted is false (a control came) or m_gone (one went).
    mutable std::vector<Entry> m_controls;
    QPointer<engine::ReportControls> m_order; // the report's drawing order
    mutable quint64 m_orderStamp = 0;
    mutable bool m_sorted = true;
    mutable bool m_gone = false;
    size_t m_live = 0;
    quint64 m_arrivals = 0;
    // The last hit test, for the event it was made for.
    std::vector<Hit> m_hits;
    QPoint m_hitPos;
    quint64 m_hitTimestamp = 0;
    mutable bool m_hitsValid = false;
    quint64 m_hitTests = 0;
    QPointer<TablControl> m_mouseOwner; // the control a press gave the mouse to
    QPointer<QWidget> m_belowOwner;      // the widget below the cover a press went to
    QWidget* m_cover = nullptr;         // lies over the control under the pointer
};
