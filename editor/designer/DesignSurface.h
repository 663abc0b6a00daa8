#pragma once
// A picture box of the designer window measured in twips: the outer
// surfaces (viewports) and the inner surfaces (the scrolled drawing). The
// place is kept in twips as given, so a scroll position reads back exactly
// what was set; the widget itself stands on the nearest pixels.

#include <QWidget>

class DesignSurface : public QWidget {
    Q_OBJECT
public:
    explicit DesignSurface(const QString& name, QWidget* parent = nullptr);

    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void SetLeft(double twips) { Move(twips, m_top, m_width, m_height); }
    void SetTop(double twips) { Move(m_left, twips, m_width, m_height); }
    void SetWidth(double twips) { Move(m_left, m_top, twips, m_height); }
    void SetHeight(double twips) { Move(m_left, m_top, m_width, twips); }
    void Move(double left, double top, double width, double height);
    // OLE colour of the background.
    void SetBackColor(qint32 oleColor);

Q_SIGNALS:
    // The size changed (not the place).
    void Resized();

private:
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};
