#pragma once
// A restartable interval timer behind an interface, so that a control's
// timed behaviour (the band's flashing) can be driven tick by tick in tests.

#include <QTimer>

#include <functional>
#include <memory>

class DesignTimer {
public:
    virtual ~DesignTimer() = default;

    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    void SetTimeout(std::function<void()> handler) { m_timeout = std::move(handler); }
    // Runs the timeout handler as if the interval had passed.
    void Fire()
    {
        if (m_timeout)
            m_timeout();
    }

private:
    std::function<void()> m_timeout;
};

// The timer of the running program, on QTimer.
class QtDesignTimer final : public DesignTimer {
public:
    QtDesignTimer();
    void SetInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int Interval() const override { return m_timer.interval(); }
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
