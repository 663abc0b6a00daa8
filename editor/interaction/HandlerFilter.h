#pragma once
// An event filter that hands every event it sees to a function; the
// function's true stops the event. The function is kept as it is, not
// behind a std::function: a filter on the application sees every event,
// and most of them only have their type looked at.

#include <QObject>

#include <utility>

class QEvent;

namespace interaction {

template <typename Handler>
class HandlerFilter : public QObject {
public:
    HandlerFilter(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};

} // namespace interaction
