#pragma once
// A three-dimensional frame of four one-pixel lines along the edges of its
// area: raised (light left and top, dark right and bottom) or, while
// Selected, sunken. The main window lays one over its report tab strip.

#include <QPoint>
#include <QWidget>

class DesignControlSettings;

class RectMarker : public QWidget {
    Q_OBJECT
public:
    // One of the four lines: its end point is not drawn itself.
    struct Line {
        QPoint from;
        QPoint to;
        qint32 color = 0;
    };
    enum Edge { Left = 0, Top = 1, Right = 2, Bottom = 3 };

    explicit RectMarker(QWidget* parent = nullptr);

    // Lays out and colours the four lines (while Repaint is on).
    void Refresh();
    void SetRepaint(bool value);
    bool Repaint() const { return m_repaint; }
    bool Selected() const { return m_rectSelected; }
    void SetSelected(bool value);

    void InitProperties();
    void ReadProperties(const DesignControlSettings& bag);
    void WriteProperties(DesignControlSettings& bag) const;

    Line EdgeLine(Edge edge) const { return m_lines[edge]; }

signals:
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_repaint = false;
    bool m_rectSelected = false;
    Line m_lines[4];
};
