#pragma once
// Fakes and helpers the design tests share: a designer window that holds
// bands and snaps to a grid, a timer ticked by hand, synthetic mouse input.

#include "editor/design/DesignHost.h"
#include "editor/design/DesignTimer.h"
#include "editor/design/movControl.h"

#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>
#include <map>

class QWidget;

class FakeHost : public DesignHost {
public:
    SectionControl* TablSectionCtrl(int index) const override;
    qint32 GridPosition(double orgPos, int direction) const override;

    std::map<int, SectionControl*> bands;
    // Snapping step in twips; 0 rounds to whole twips.
    int step = 0;
    mutable int gridCalls = 0;
};

// A report control as the outlines read it.
struct FakeControl : MovableControl {
    FakeControl(qint32 section, float left, float top, float width, float height, qint32 type = 100,
                bool slantUp = false)
        : section(section), type(type), left(left), top(top), width(width), height(height), slantUp(slantUp)
    {
    }
    qint32 OutlineSectionType() const override { return section; }
    qint32 OutlineControlType() const override { return type; }
    float OutlineLeft() const override { return left; }
    float OutlineTop() const override { return top; }
    float OutlineWidth() const override { return width; }
    float OutlineHeight() const override { return height; }
    bool OutlineSlantUp() const override { return slantUp; }

    qint32 section, type;
    float left, top, width, height;
    bool slantUp;
};

class ManualTimer : public DesignTimer {
public:
    void SetInterval(int milliseconds) override
    {
        m_interval = milliseconds;
        intervals.append(milliseconds);
    }
    int Interval() const override { return m_interval; }
    void Start() override { m_active = true; }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }

    QList<int> intervals; // every interval set, in order

private:
    int m_interval = 0;
    bool m_active = false;
};

// Sends a mouse event to the widget at `pos` (its own pixels).
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

QImage render(QWidget* widget);

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Saves a picture of the widget when TABULON_DESIGN_PICTURES names a folder.
void savePicture(QWidget* widget, const QString& name);
