#pragma once
// A press that must not go on is stopped before any widget sees it. A
// press on a watched widget first asks whether it may go on; when not, the
// press is eaten, and so are the moves with its button held and its
// release: the widget under it begins nothing, so nothing is left half
// done when the box that told why takes the release. A press passes every
// widget from the one under the pointer up to the window; it is asked once.
// The gate sees every event of the application: an event that is no press
// and follows no stopped press costs it one look at its type.

#include <QEvent>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QMouseEvent;
class QWidget;

namespace interaction {

class PressGate : public QObject {
public:
    // watches: whether a press on the widget is asked about. mayGoOn: asked
    // once per press; false stops it.
    PressGate(QObject* parent, std::function<bool(const QWidget*)> watches, std::function<bool(const QMouseEvent&)> mayGoOn);

    // The gate's part of an application-wide filter that is in place
    // anyway: true stops the event. Installed as a filter of its own, the
    // gate does the same.
    bool Filter(QObject* watched, QEvent* event)
    {
        if (event->type() != QEvent::MouseButtonPress && m_stopped == Qt::NoButton)
            return false;
        return mouseEvent(watched, event);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return Filter(watched, event); }

private:
    bool mouseEvent(QObject* watched, QEvent* event);

    struct Mark {
        quint64 timestamp = 0;
        QPointF globalPos;
        bool operator==(const Mark&) const = default;
    };
    std::function<bool(const QWidget*)> m_watches;
    std::function<bool(const QMouseEvent&)> m_mayGoOn;
    // The press asked last and its answer.
    std::optional<Mark> m_asked;
    bool m_wentOn = true;
    // The button of a stopped press whose release has not come.
    Qt::MouseButton m_stopped = Qt::NoButton;
};

} // namespace interaction
