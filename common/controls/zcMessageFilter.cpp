/*
 * Reports the events of widgets outside an owner widget as numbered window messages. An
 * application-wide event filter, installed by SetActive and removed there or in the destructor,
 * passes every event to MessageOf. MessageOf turns the event into a message number and a handle,
 * the widget's address. Events that map to 0 are dropped. Nothing is reported until AttachWindow
 * has given a window, and no event is ever consumed.
 */
#include "common/controls/zcMessageFilter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Maps a button to its message by an offset from the left button's message: with left = 513
// (press), a right press gives 516 and a middle press 519, and a middle double-click (515) gives
// 521; any other button counts as the left one.
int buttonMessage(Qt::MouseButton button, int left)
{
    // Each button has down, up and double-click in a row: left 513,
    // right 516, middle 519.
    switch (button) {
    case Qt::RightButton:
        return left + 3;
    case Qt::MiddleButton:
        return left + 6;
    default:
        return left;
    }
}

// True when widget is owner or one of its descendants; false when either is null, so once the
// owner is gone nothing is excluded.
bool inside(const QWidget* widget, const QWidget* owner)
{
    return owner && widget && (widget == owner || owner->isAncestorOf(widget));
}

} // namespace

zcMessageFilter::zcMessageFilter(QWidget* owner) : QObject(owner), m_owner(owner)
{
}

zcMessageFilter::~zcMessageFilter()
{
    // The filter sits on the application object, not on a widget, so it is taken off there; qApp
    // is checked because the application may already be gone.
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void zcMessageFilter::AttachWindow(QWidget* window)
{
    m_window = window;
    SetActive(true);
}

void zcMessageFilter::SetActive(bool active)
{
    m_active = active;
    // m_installed keeps installing and removing paired, so repeated SetActive(true) calls install
    // the filter only once.
    if (active && !m_installed) {
        qApp->installEventFilter(this);
        m_installed = true;
    } else if (!active && m_installed) {
        qApp->removeEventFilter(this);
        m_installed = false;
    }
}

QString zcMessageFilter::MessageName(int message)
{
    static const QHash<int, QString> names{
        {3, QStringLiteral("WM_MOVE")},
        {5, QStringLiteral("WM_SIZE")},
        {6, QStringLiteral("WM_ACTIVATE")},
        {13, QStringLiteral("WM_GETTEXT")},
        {20, QStringLiteral("WM_ERASEBKGND")},
        {31, QStringLiteral("WM_CANCELMODE")},
        {32, QStringLiteral("WM_SETCURSOR")},
        {70, QStringLiteral("WM_WINDOWPOSCHANGING")},
        {71, QStringLiteral("WM_WINDOWPOSCHANGED")},
        {127, QStringLiteral("WM_GETICON")},
        {131, QStringLiteral("WM_NCCALCSIZE")},
        {132, QStringLiteral("WM_NCHITTEST")},
        {133, QStringLiteral("WM_NCPAINT")},
        {134, QStringLiteral("WM_NCACTIVATE")},
        {160, QStringLiteral("WM_NCMOUSEMOVE")},
        {256, QStringLiteral("WM_KEYDOWN")},
        {512, QStringLiteral("WM_MOUSEMOVE")},
        {513, QStringLiteral("WM_LBUTTONDOWN")},
        {514, QStringLiteral("WM_LBUTTONUP")},
        {515, QStringLiteral("WM_LBUTTONDBLCLK")},
        {516, QStringLiteral("WM_RBUTTONDOWN")},
        {517, QStringLiteral("WM_RBUTTONUP")},
        {518, QStringLiteral("WM_RBUTTONDBLCLK")},
        {519, QStringLiteral("WM_MBUTTONDOWN")},
        {520, QStringLiteral("WM_MBUTTONUP")},
        {521, QStringLiteral("WM_MBUTTONDBLCLK")},
        {522, QStringLiteral("WM_MOUSEWHEEL")},
        {783, QStringLiteral("WM_QUERYNEWPALETTE")},
    };
    // A number without a name falls back to its decimal text, e.g. 999 gives "999".
    return names.value(message, QString::number(message));
}

zcMessageFilter::Delivery zcMessageFilter::MessageOf(QObject* receiver, QEvent* event, QWidget* attached)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    // A receiver that is not a widget gives an empty Delivery, message 0, which is not reported.
    if (!widget)
        return {};
    Delivery d;
    d.hWnd = WindowHandle(widget);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        d.message = buttonMessage(static_cast<QMouseEvent*>(event)->button(), WM_LBUTTONDOWN);
        break;
    case QEvent::MouseButtonRelease:
        d.message = buttonMessage(static_cast<QMouseEvent*>(event)->button(), WM_LBUTTONUP);
        break;
    case QEvent::MouseButtonDblClick:
        d.message = buttonMessage(static_cast<QMouseEvent*>(event)->button(), WM_LBUTTONDBLCLK);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Child widgets move with every layout pass; only windows count.
        if (!widget->isWindow())
            return {};
        d.message = event->type() == QEvent::Move ? WM_MOVE : WM_SIZE;
        break;
    case QEvent::WindowActivate:
        // Activation of the attached window's own top-level is not reported; activation of any
        // other window is, with that window's handle in lParam.
        if (!widget->isWindow() || (attached && widget == attached->window()))
            return {};
        d.message = WM_ACTIVATE;
        d.lParam = qint64(WindowHandle(widget));
        break;
    case QEvent::WindowDeactivate:
        // Deactivation is reported only for the attached window's top-level, as message 6 with
        // lParam left at 0.
        if (!attached || widget != attached->window())
            return {};
        d.message = WM_ACTIVATE;
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::MouseMove:
        d.message = WM_MOUSEMOVE;
        break;
    case QEvent::Paint:
        d.message = WM_ERASEBKGND;
        break;
    case QEvent::CursorChange:
        d.message = WM_SETCURSOR;
        break;
    case QEvent::KeyPress:
        d.message = WM_KEYDOWN;
        break;
    case QEvent::Wheel:
        d.message = WM_MOUSEWHEEL;
        break;
    default:
        return {};
    }
    return d;
}

bool zcMessageFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Every path returns false, so events always reach their receivers and the filter only
    // observes.
    if (!m_active || !m_window)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events of the owner and its children are never reported.
    if (!widget || inside(widget, m_owner))
        return false;
    const Delivery d = MessageOf(watched, event, m_window);
    if (d.message != 0) {
        // The top-level window stands for the attached window's own moves.
        const quintptr hWnd = (widget == m_window->window() && d.message != WM_ACTIVATE) ? WindowHandle(m_window) : d.hWnd;
        emit WindowMessage(hWnd, d.message, d.wParam, d.lParam);
    }
    return false;
}
