#pragma once
// The grey outlines of the selected report controls while they are
// dragged. The host clears the frame, adds every selected control, shows
// it, passes the mouse movement to MoveControls and at the release reads
// how far the group moved (HasMoved, MoreSections, Left, Top).
//
// The frame starts at its container's origin and reaches one pixel beyond
// the farthest outline; a move changes only the frame's Left and Top, so
// dragging many controls costs the same as dragging one. It shares the
// container of the report controls and takes no input.

#include "common/engine/EngineTypes.h"
#include "editor/design/MovableControl.h"

#include <QList>
#include <QLineF>
#include <QRectF>
#include <QWidget>

class DesignHost;

class movControl : public QWidget {
    Q_OBJECT
public:
    static constexpr qint32 ControlTypeLine = engine::ControlTypeLine;

    explicit movControl(QWidget* parent = nullptr);
    void SetHost(DesignHost* host) { m_host = host; }

    void AddControl(const MovableControl* control);
    void Clear();
    bool HasMoved() const { return m_left != 0 || m_top != 0; }
    bool HasControls() const { return !m_rects.isEmpty() || !m_lines.isEmpty(); }
    void Refresh() { update(); }
    bool MoreSections() const { return m_moreSections; }
    // X, Y: the mouse movement in twips since the last call; MaxRight: the
    // farthest place the frame's right edge less one pixel may reach.
    void MoveControls(qint32 X, qint32 Y, qint32 MaxRight);
    qint32 ChangedWidth() const { return m_width - m_shownWidth; }
    qint32 ChangedHeight() const { return m_height - m_shownHeight; }
    void Show();

    // The frame's place and size in its container, twips.
    qint32 Left() const { return m_left; }
    qint32 Top() const { return m_top; }
    qint32 Width() const { return m_width; }
    qint32 Height() const { return m_height; }
    // The host resizes the frame (while showing, the outlines follow).
    void SetSize(qint32 width, qint32 height);

    // The outlines in twips of the container, as added.
    const QList<QRectF>& RectangleOutlines() const { return m_rects; }
    const QList<QLineF>& LineOutlines() const { return m_lines; }
    qint32 SmallestLeft() const { return m_smallestLeft; }
    qint32 OffsetX() const { return m_offsetX; }
    qint32 OffsetY() const { return m_offsetY; }

signals:
    // The frame was resized while showing: its place and how much narrower
    // and lower it became.
    void Resize(qint32 Left, qint32 Top, qint32 Width, qint32 Height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint32 GroupLeft() const { return m_smallestLeft + m_left; }
    qint32 GroupRight() const;
    qint32 GroupTop() const { return m_smallestTop + m_top; }
    qint32 snapped(double position, int direction) const;
    void resized();
    void placeWidget();

    DesignHost* m_host = nullptr;
    QList<QRectF> m_rects;
    QList<QLineF> m_lines;
    qint32 m_firstSection = 0;
    bool m_showing = false;
    bool m_moreSections = false;
    qint32 m_lastWidth = 0, m_lastHeight = 0;
    qint32 m_shownWidth = 0, m_shownHeight = 0;
    qint32 m_offsetX = 0, m_offsetY = 0;
    qint32 m_smallestLeft = -1, m_smallestTop = -1;
    float m_sectionTop = 0;
    qint32 m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};
