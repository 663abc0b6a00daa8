// Hit tests and mouse delivery. Overlapping controls are asked front to
// back; a transparent part of one hands the click to what lies below it.

#include "TablControl.h"

#include "common/vb/Units.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/DesignInput.h"

#include <QCoreApplication>
#include <QMouseEvent>

using namespace TablControlTypes;

// --- Hit test ------------------------------------------------------------------

int TablControl::HitTestPoint(double x, double y)
{
    int result = HitControl;
    constexpr int edge = 8 * vb::TwipsPerPixel;
    if (x < edge || y < edge || x > m_ExtWidth - edge || y > m_ExtHeight - edge) {
        result = HitEdge;
    } else if (m_BackStyle == 0) {
        auto inside = [x, y](const QRect& r) {
            return x >= r.left() && x <= r.left() + r.width() && y >= r.top() && y <= r.top() + r.height();
        };
        switch (m_ControlType) {
        case ControlTypeLabel:
        case ControlTypeTextBox: result = inside(m_Items.text.rect) ? HitControl : HitTransparent; break;
        case ControlTypeRectangle:
        case ControlTypeLine:
        case ControlTypeSubReport: result = HitTransparent; break;
        case ControlTypeImage:
        case ControlTypeObjectFrame:
        case ControlTypeBarcode:
        case ControlTypeRichText: result = inside(m_Items.picture.rect) ? HitControl : HitTransparent; break;
        default: break;
        }
    }
    Q_EMIT HitTest(float(x), float(y), result);
    if (DesignControlListener* heard = listener())
        heard->controlHitTest(*this, float(x), float(y), result);
    return result;
}

TablControl* TablControl::ControlAt(QWidget* container, const QPoint& pos, const TablControl* below)
{
    const DesignControlLayer* layer = DesignControlLayer::existing(container);
    if (!layer)
        return nullptr;
    // Front to back from the front, or from just behind `below`.
    for (TablControl* control = layer->controlAt(pos, below); control; control = layer->controlAt(pos, control)) {
        const QPoint local = pos - control->pos();
        if (control->HitTestPoint(vb::pixelsToTwips(local.x()), vb::pixelsToTwips(local.y())) != HitTransparent)
            return control;
    }
    return nullptr;
}

// --- Mouse ---------------------------------------------------------------------

bool TablControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (DesignControlListener* heard = listener(); heard && heard->controlMouseEvent(*this, event))
            return true;
        break;
    default: break;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double-click is a press to the control itself.
    case QEvent::MouseButtonDblClick: mousePress(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseMove: mouseMove(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: mouseRelease(static_cast<QMouseEvent*>(event)); return true;
    default: return QObject::event(event);
    }
}

// Hands a mouse event on to another control at the same container point.
static void sendMouse(TablControl* target, const QMouseEvent* event, const QPointF& inContainer)
{
    QMouseEvent forwarded(event->type(), inContainer - QPointF(target->pos()), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(target, &forwarded);
}

// A press on a transparent part belongs to what lies below: the next control
// behind this one that takes the point, else the container. Returns false
// when the event is left to the container.
bool TablControl::forwardMouse(QMouseEvent* event)
{
    if (!m_container)
        return false;
    const QPoint inContainer = mapToParent(event->position().toPoint());
    TablControl* target = ControlAt(m_container, inContainer, this);
    if (!target)
        return false;
    m_MouseTarget = target;
    sendMouse(target, event, QPointF(inContainer));
    return true;
}

// Tells the signals and the listener of a mouse event on the control itself.
void TablControl::tellMouse(DesignControlListener::Mouse what, const QMouseEvent* event)
{
    const int button = DesignInput::ButtonCode(what == DesignControlListener::Mouse::Move ? event->buttons() : event->button());
    const int shift = DesignInput::ShiftCode(event->modifiers());
    const QPointF p = event->position();
    const float x = float(vb::pixelsToTwips(p.x()));
    const float y = float(vb::pixelsToTwips(p.y()));
    switch (what) {
    case DesignControlListener::Mouse::Down: Q_EMIT MouseDown(button, shift, x, y); break;
    case DesignControlListener::Mouse::Move: Q_EMIT MouseMove(button, shift, x, y); break;
    case DesignControlListener::Mouse::Up: Q_EMIT MouseUp(button, shift, x, y); break;
    }
    if (DesignControlListener* heard = listener())
        heard->controlMouse(*this, what, button, shift, x, y);
}

void TablControl::mousePress(QMouseEvent* event)
{
    const QPointF p = event->position();
    if (HitTestPoint(vb::pixelsToTwips(p.x()), vb::pixelsToTwips(p.y())) == HitTransparent) {
        if (!forwardMouse(event))
            event->ignore();
        return;
    }
    m_MouseTarget = nullptr;
    tellMouse(DesignControlListener::Mouse::Down, event);
}

void TablControl::mouseMove(QMouseEvent* event)
{
    if (m_MouseTarget && event->buttons() != Qt::NoButton) {
        sendMouse(m_MouseTarget, event, mapToParent(event->position()));
        return;
    }
    tellMouse(DesignControlListener::Mouse::Move, event);
}

void TablControl::mouseRelease(QMouseEvent* event)
{
    if (m_MouseTarget) {
        sendMouse(m_MouseTarget, event, mapToParent(event->position()));
        m_MouseTarget = nullptr;
        return;
    }
    tellMouse(DesignControlListener::Mouse::Up, event);
}
