#pragma once
// Waits for the first paint of a report window's design view: a band or a
// control inside the view, once the paint pass that drew it is over.

#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace bench {

inline bool IsDesignViewContent(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* editor = qobject_cast<frmReportEditor*>(up)) {
            QWidget* view = editor->picReport();
            return view && view != widget && view->isAncestorOf(widget);
        }
    }
    return false;
}

// Watches every paint of the process from its construction on.
class FirstDesignPaint : public QObject {
public:
    static constexpr int TimeoutMs = 120000;

    FirstDesignPaint() { qApp->installEventFilter(this); }
    ~FirstDesignPaint() override { qApp->removeEventFilter(this); }

    // Waits in the event loop for the paint; false when it never came.
    bool Wait()
    {
        if (!m_done) {
            QTimer::singleShot(TimeoutMs, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_done;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && IsDesignViewContent(watched)) {
            m_painted = true;
            // Runs after the rest of this paint pass.
            QTimer::singleShot(0, this, [this] {
                m_done = true;
                m_loop.quit();
            });
        }
        return false;
    }

private:
    QEventLoop m_loop;
    bool m_painted = false;
    bool m_done = false;
};

} // namespace bench
