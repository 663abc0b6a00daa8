#pragma once
// The millimetre ruler of the designer window: ticks every 2.5 mm, longer
// ticks every 5 mm, a full line with the centimetre number every 10 mm.
// One horizontal ruler scrolls with the report; one vertical ruler stands
// beside each band. It can show one rectangle inverted (the mark), which
// the designer uses for the extent of the selection; the mark is part of
// every paint, so a repaint never loses it nor leaves a stale one behind.

#include <QHash>
#include <QList>
#include <QStaticText>
#include <QString>
#include <QWidget>

class DesignControlSettings;

class Ruler : public QWidget {
    Q_OBJECT
public:
    // One line of the scale, in millimetres of the ruler: `position` along
    // the scale (x for a horizontal ruler, y for a vertical one) and
    // `length` across it from the ruler's top (left) edge.
    struct Tick {
        enum Kind { Edge, Centimetre, Half, Quarter };
        Kind kind;
        double position;
        double length;
        QString number; // the centimetre number, only on centimetre lines
        bool operator==(const Tick&) const = default;
    };
    // Left, top, right and bottom in pixels; right and bottom exclusive.
    struct MarkRectangle {
        qint32 left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const MarkRectangle&) const = default;
    };

    explicit Ruler(QWidget* parent = nullptr);

    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool value);
    // Shows the rectangle (pixels of the ruler) inverted, replacing the
    // previous mark; a rectangle 0 to 2 pixels wide (high) is shown as
    // the two pixels around its left (top) edge.
    void MarkRuler(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2);
    void ClearRuler();
    // The scale's offset: the value 0 lies at x = MovePos(); a mouse
    // position x stands for the report position x - MovePos().
    float MovePos() const { return m_scrollOffset; }
    void MoveRuler(float millimetres);
    void Paint();
    qint32 BackColor() const { return m_backColor; }
    void SetBackColor(qint32 value);
    qint32 ForeColor() const { return m_foreColor; }
    void SetForeColor(qint32 value);

    void ReadProperties(const DesignControlSettings& bag);
    void WriteProperties(DesignControlSettings& bag) const;

    bool Marked() const { return m_marked; }
    MarkRectangle MarkRect() const { return m_markRect; }
    double ScaleWidth() const;  // millimetres
    double ScaleHeight() const; // millimetres

    // The scale for a ruler of the given size in millimetres. A horizontal
    // scale shows the report positions that fall on the ruler, each at
    // position + offset, so that it covers the whole width while scrolled.
    static QList<Tick> Scale(bool horizontal, double widthMm, double heightMm, double offsetMm);
    // The one-pixel widening of a mark.
    static MarkRectangle Widen(MarkRectangle r);

signals:
    void MouseDown(int Button, int Shift, float X, float Y); // millimetres of the ruler
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A number of the scale laid out once for the ruler's font: laying it
    // out again costs more than drawing it, each repaint.
    struct Number {
        QStaticText text;
        int advance = 0;
    };
    const Number& number(const QString& text, const QFontMetrics& metrics);

    bool m_horizontal = false;
    float m_scrollOffset = 0;
    // The pixels the mark inverts; empty without a mark.
    QRect markArea() const;
    // Repaints where the mark was and where it is, the rest of the ruler
    // being as it was.
    void markChanged(const QRect& before);

    MarkRectangle m_markRect;
    bool m_marked = false;
    qint32 m_backColor;
    qint32 m_foreColor;
    QHash<QString, Number> m_numbers;
};
