/*
 * Decides each mouse event in mouseEvent, which Filter reaches only for presses and while a press
 * is stopped. A refused press leaves its button in m_stopped: that button's release clears it,
 * moves and double-clicks with it held are swallowed, and any new press ends it before being
 * judged itself.
 */
#include "editor/interaction/PressGate.h"

#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace interaction {

PressGate::PressGate(QObject* parent, std::function<bool(const QWidget*)> watches, std::function<bool(const QMouseEvent&)> mayGoOn)
    : QObject(parent), m_watches(std::move(watches)), m_mayGoOn(std::move(mayGoOn))
{
}

bool PressGate::mouseEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (m_stopped != Qt::NoButton) {
        // What belongs to the stopped press goes nowhere; a new press (its
        // release was taken by the box) ends it.
        if (type == QEvent::MouseButtonRelease && mouse->button() == m_stopped) {
            m_stopped = Qt::NoButton;
            return true;
        }
        if ((type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick) && (mouse->buttons() & m_stopped))
            return true;
        if (type == QEvent::MouseButtonPress)
            m_stopped = Qt::NoButton;
    }
    if (type != QEvent::MouseButtonPress || !watched->isWidgetType() || !m_watches(static_cast<QWidget*>(watched)))
        return false;
    // The same press reaches each ancestor with one timestamp and global position, so only the
    // first widget asks mayGoOn and the rest reuse m_wentOn.
    const Mark mark{mouse->timestamp(), mouse->globalPosition()};
    if (m_asked != mark) {
        m_asked = mark;
        m_wentOn = m_mayGoOn(*mouse);
    }
    if (m_wentOn)
        return false;
    m_stopped = mouse->button();
    return true;
}

} // namespace interaction
