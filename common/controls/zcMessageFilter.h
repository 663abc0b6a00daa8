#pragma once
// The maker's window-message filter: once attached to a window and active,
// it reports what happens outside the widget it guards (its owner) as
// window messages (WindowMessage with handle, message number, wParam and
// lParam). It is an application event filter; MessageOf turns a Qt event
// into the message number the owner decides by. Handles are the widgets'
// addresses (WindowHandle).

#include <QObject>
#include <QPointer>
#include <QString>

class QEvent;
class QWidget;

class zcMessageFilter : public QObject {
    Q_OBJECT
public:
    // Message numbers the filter reports.
    enum Message : int {
        WM_MOVE = 3,
        WM_SIZE = 5,
        WM_ACTIVATE = 6,
        WM_ERASEBKGND = 20,
        WM_SETCURSOR = 32,
        WM_KEYDOWN = 256,
        WM_MOUSEMOVE = 512,
        WM_LBUTTONDOWN = 513,
        WM_LBUTTONUP = 514,
        WM_LBUTTONDBLCLK = 515,
        WM_RBUTTONDOWN = 516,
        WM_RBUTTONUP = 517,
        WM_RBUTTONDBLCLK = 518,
        WM_MBUTTONDOWN = 519,
        WM_MBUTTONUP = 520,
        WM_MBUTTONDBLCLK = 521,
        WM_MOUSEWHEEL = 522,
    };

    // owner: the widget whose own events (and those of its children) are
    // not reported.
    explicit zcMessageFilter(QWidget* owner);
    ~zcMessageFilter() override;

    // Starts the delivery for the window (and switches the filter on).
    void AttachWindow(QWidget* window);
    QWidget* AttachedWindow() const { return m_window; }
    bool Active() const { return m_active; }
    void SetActive(bool active);
    // A readable name of a message number ("WM_LBUTTONDOWN"; the number in
    // decimal for one without a name).
    static QString MessageName(int message);
    static quintptr WindowHandle(const QObject* window) { return reinterpret_cast<quintptr>(window); }

    struct Delivery {
        int message = 0; // 0: not reported
        quintptr hWnd = 0;
        qint64 wParam = 0;
        qint64 lParam = 0;
    };
    // The message an event of a widget outside the owner stands for:
    // presses and double-clicks of the mouse 513 to 521 (releases 514, 517,
    // 520), moves and resizes of top-level windows 3 and 5, the activation
    // of a window 6 (lParam the activated window, 0 when the attached
    // window loses the activation), hover and pointer moves 512, paints 20,
    // pointer changes 32, keys 256, the wheel 522; anything else is not
    // reported.
    static Delivery MessageOf(QObject* receiver, QEvent* event, QWidget* attached);

signals:
    void WindowMessage(quintptr hWnd, int Msg, qint64 wParam, qint64 lParam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_window;
    bool m_active = false;
    bool m_installed = false;
};
