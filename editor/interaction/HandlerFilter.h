#pragma once
// An event filter that hands every event it sees to a function; the
// function's true stops the event.

#include <QObject>

#include <functional>
#include <utility>

namespace interaction {

class HandlerFilter : public QObject {
public:
    HandlerFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_handler;
};

} // namespace interaction
