/*
 * Gives the design tests a host and helpers. FakeHost looks bands up by index and snaps positions
 * to its step, counting the calls. sendMouse delivers a mouse event straight to a widget, and
 * render grabs a widget as an RGB32 image. savePicture writes a widget's picture, plain and
 * enlarged, into the folder the environment names.
 */
#include "editor/design/tests/DesignTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <cmath>

SectionControl* FakeHost::TablSectionCtrl(int index) const
{
    const auto found = bands.find(index);
    // An index missing from bands gives null, and nothing is inserted.
    return found == bands.end() ? nullptr : found->second;
}

qint32 FakeHost::GridPosition(double orgPos, int) const
{
    ++gridCalls;
    // A step of 0 or less turns snapping off and only rounds to the nearest whole number.
    if (step <= 0)
        return qint32(std::lround(orgPos));
    // With step 57, 100 gives lround(1.75) = 2 and so 114.
    return qint32(std::lround(orgPos / step) * step);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    // sendEvent delivers synchronously, so the widget has handled the event by the time this
    // returns.
    QCoreApplication::sendEvent(widget, &event);
}

QImage render(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void savePicture(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TABULON_DESIGN_PICTURES");
    // With the variable unset or empty, nothing is written.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QPixmap picture = widget->grab();
    picture.save(dir + "/design-" + name + ".png");
    // A three-times enlargement shows single pixels.
    picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(dir + "/design-" + name + "-x3.png");
}
