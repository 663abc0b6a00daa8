// Hit tests and mouse delivery. The layer asks overlapping controls front
// to back and hands the mouse to the first that takes the point; a
// transparent part of a control takes nothing.

#include "TablControl.h"

#include "common/vb/Units.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/DesignInput.h"

#include <QMouseEvent>

using namespace TablControlTypes;

// --- Hit test ------------------------------------------------------------------

int TablControl::HitTestPoint(double x, double y) const
{
    int result = HitControl;
    constexpr int edge = 8 * vb::TwipsPerPixel;
    if (x < edge || y < edge || x > m_ExtWidth - edge || y > m_ExtHeight - edge) {
        result = HitEdge;
    } else if (m_look.backStyle == 0) {
        auto inside = [x, y](const QRect& r) {
            return x >= r.left() && x <= r.left() + r.width() && y >= r.top() && y <= r.top() + r.height();
        };
        switch (m_look.type) {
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
    return result;
}

// --- Mouse ---------------------------------------------------------------------

bool TablControl::event(QEvent* event)
{
    using Mouse = DesignControlListener::Mouse;
    Mouse what;
    switch (event->type()) {
    // A double-click is a press to the control itself.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: what = Mouse::Down; break;
    case QEvent::MouseMove: what = Mouse::Move; break;
    case QEvent::MouseButtonRelease: what = Mouse::Up; break;
    default: return QObject::event(event);
    }
    // The layer hands a control only the events of points it takes.
    if (DesignControlListener* heard = listener(); heard && !heard->controlMouseEvent(*this, event))
        tellMouse(*heard, what, static_cast<QMouseEvent*>(event));
    return true;
}

// Tells the listener of a mouse event on the control itself.
void TablControl::tellMouse(DesignControlListener& heard, DesignControlListener::Mouse what, const QMouseEvent* event)
{
    const int button = DesignInput::ButtonCode(what == DesignControlListener::Mouse::Move ? event->buttons() : event->button());
    const int shift = DesignInput::ShiftCode(event->modifiers());
    const QPointF p = event->position();
    heard.controlMouse(*this, what, button, shift, float(vb::pixelsToTwips(p.x())), float(vb::pixelsToTwips(p.y())));
}
