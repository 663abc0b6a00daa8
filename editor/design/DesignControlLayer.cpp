#include "editor/design/DesignControlLayer.h"

#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The container's property that names its layer: found without a walk over
// its thousands of children.
constexpr char LayerProperty[] = "designControlLayer";

// Up to this many changed rectangles are repainted each on its own; beyond,
// what they cover together. Each one is weighed by the windowing layer
// against all the others.
constexpr int SeparateRectangles = 16;

} // namespace

DesignControlLayer* DesignControlLayer::of(QWidget* container)
{
    if (!container)
        return nullptr;
    if (auto* layer = qobject_cast<DesignControlLayer*>(container->property(LayerProperty).value<QObject*>()))
        return layer;
    return new DesignControlLayer(container);
}

DesignControlLayer::DesignControlLayer(QWidget* container) : QWidget(container)
{
    setObjectName(QStringLiteral("designControlLayer"));
    // Input goes to the controls and bands below, as if the layer were not.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    container->setProperty(LayerProperty, QVariant::fromValue<QObject*>(this));
    container->installEventFilter(this);
    setGeometry(container->rect());
    restack();
    show();
}

DesignControlLayer::~DesignControlLayer()
{
    if (QWidget* container = parentWidget())
        container->setProperty(LayerProperty, QVariant());
}

void DesignControlLayer::restack()
{
    const QObjectList& siblings = parentWidget()->children();
    qsizetype band = -1;
    for (qsizetype i = siblings.size() - 1; i >= 0 && band < 0; --i)
        if (qobject_cast<const SectionControl*>(siblings.at(i)))
            band = i;
    const qsizetype self = siblings.indexOf(this);
    if (self == band + 1)
        return;
    if (band < 0) {
        lower();
        return;
    }
    // The widget right above the band, the layer aside.
    for (qsizetype i = band + 1; i < siblings.size(); ++i) {
        if (siblings.at(i) == this || !siblings.at(i)->isWidgetType())
            continue;
        stackUnder(static_cast<QWidget*>(siblings.at(i)));
        return;
    }
    raise();
}

bool DesignControlLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildPolished &&
                 qobject_cast<const SectionControl*>(static_cast<QChildEvent*>(event)->child()))
            restack();
    }
    return QWidget::eventFilter(watched, event);
}

QRect DesignControlLayer::visibleArea() const
{
    QRect area = rect();
    QPoint offset;
    for (const QWidget* widget = this; !widget->isWindow(); widget = widget->parentWidget()) {
        const QWidget* parent = widget->parentWidget();
        if (!parent)
            break;
        offset += widget->pos();
        area = area.translated(widget->pos()) & parent->rect();
        if (area.isEmpty())
            return QRect();
    }
    return area.translated(-offset);
}

void DesignControlLayer::invalidate(const QRect& rect)
{
    // A hidden surface is painted whole when it shows; a part out of view
    // when it scrolls into view.
    if (rect.isEmpty() || !isVisible())
        return;
    // Past the separate rectangles the bounds are asked for whole: a part
    // inside them, as a control marked and redrawn in one go asks again and
    // again, is asked for already.
    if (m_pendingCount > SeparateRectangles && m_pendingBounds.contains(rect))
        return;
    const QRect seen = rect & visibleArea();
    if (seen.isEmpty())
        return;
    m_pendingBounds |= seen;
    ++m_pendingCount;
    update(m_pendingCount <= SeparateRectangles ? seen : m_pendingBounds);
}

void DesignControlLayer::paintEvent(QPaintEvent* event)
{
    m_pendingBounds = QRect();
    m_pendingCount = 0;
    const QRegion& region = event->region();
    const QRect bounds = region.boundingRect();
    const bool oneRectangle = region.rectCount() == 1;
    QPainter painter(this);
    const QPainter::RenderHints hints = painter.renderHints();
    // Back to front, as the controls are stacked.
    for (QObject* child : parentWidget()->children()) {
        auto* control = qobject_cast<TablControl*>(child);
        if (!control || control->isHidden())
            continue;
        const QRect place = control->geometry();
        if (!place.intersects(bounds) || (!oneRectangle && !region.intersects(place)))
            continue;
        // Each control draws in its own pixels and no further, as a widget
        // of its own would. Most never reach beyond them: a clip of their
        // own would cost more than their drawing (the glyphs' blits set up
        // every clip line by line).
        painter.setTransform(QTransform::fromTranslate(place.x(), place.y()));
        const QRect own(QPoint(0, 0), place.size());
        if (own.contains(control->PaintedArea()))
            painter.setClipping(false);
        else
            painter.setClipRect(own);
        control->Paint(painter);
        if (painter.renderHints() != hints) {
            painter.setRenderHints(~hints, false);
            painter.setRenderHints(hints, true);
        }
    }
}
