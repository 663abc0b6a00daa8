#pragma once
// The scroll frame of a drawing surface: a horizontal and a vertical scroll
// bar laid along the bottom and right edges of its parent control (the
// viewport), in whole millimetres. The owner moves the inner surface when
// ScrollHorz / ScrollVert arrive; a handler may change the value it is
// given (snap it), and the bar then shows the changed value.
//
// Setting ValueHorz / ValueVert by program clamps to 0..Max and only moves
// the bar: it raises no event, so the owner that sets it keeps the value
// it chose (unsnapped) and moves its view itself.

#include <QObject>
#include <QPointer>

#include <QScrollBar>
class QWidget;

class zcResize : public QObject {
    Q_OBJECT
public:
    explicit zcResize(QObject* parent = nullptr);
    ~zcResize() override;

    // Persisted settings.
    bool Activated() const { return m_activated; }
    void SetActivated(bool value);
    bool AutoResize() const { return m_autoResize; }
    void SetAutoResize(bool value) { m_autoResize = value; }
    QWidget* ParentControl() const { return m_parent; }
    void SetParentControl(QWidget* parent);
    qint32 SmallChangeHorz() const { return m_smallChangeHorz; }
    void SetSmallChangeHorz(qint32 value);
    qint32 SmallChangeVert() const { return m_smallChangeVert; }
    void SetSmallChangeVert(qint32 value);
    // One page: the viewport's extent in millimetres unless set.
    qint32 LargeChangeHorz() const;
    void SetLargeChangeHorz(qint32 value);
    qint32 LargeChangeVert() const;
    void SetLargeChangeVert(qint32 value);

    // Millimetres.
    qint32 ValueHorz() const { return m_valueHorz; }
    void SetValueHorz(qint32 value);
    qint32 ValueVert() const { return m_valueVert; }
    void SetValueVert(qint32 value);
    qint32 MaxHorz() const { return m_maxHorz; }
    void SetMaxHorz(qint32 value);
    qint32 MaxVert() const { return m_maxVert; }
    void SetMaxVert(qint32 value);

    // The bars, for layout checks; null before a parent control is set.
    QScrollBar* HorizontalBar() const { return m_horz; }
    QScrollBar* VerticalBar() const { return m_vert; }
    // Thickness of a bar in pixels.
    int BarExtent() const;

Q_SIGNALS:
    void ScrollHorz(qint32& Value);
    void ScrollVert(qint32& Value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBars();
    void syncBar(QScrollBar* bar, qint32 value, qint32 maximum, qint32 small, qint32 large);
    void changed(bool horizontal, qint32 value);

    QPointer<QWidget> m_parent;
    QPointer<QScrollBar> m_horz;
    QPointer<QScrollBar> m_vert;
    bool m_activated = true;
    bool m_autoResize = false;
    bool m_syncing = false;
    qint32 m_smallChangeHorz = 5;
    qint32 m_smallChangeVert = 5;
    qint32 m_largeChangeHorz = 0; // 0: the viewport's width
    qint32 m_largeChangeVert = 0;
    qint32 m_valueHorz = 0;
    qint32 m_valueVert = 0;
    qint32 m_maxHorz = 0;
    qint32 m_maxVert = 0;
};
