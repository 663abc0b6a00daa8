#include "editor/design/DesignControlLayer.h"

#include "editor/design/CaptionLayout.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/design/TablControlTypes.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Units.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// The slots of the report controls a layer shows, by report control: the
// first slot for a control shown twice.
class Links {
public:
    explicit Links(size_t count)
    {
        // At most half full: a miss ends at an empty bucket soon.
        size_t buckets = 16;
        while (buckets < 2 * count + 2)
            buckets *= 2;
        m_buckets.assign(buckets, {nullptr, 0});
        m_mask = buckets - 1;
    }
    void add(const engine::ReportControl* source, size_t slot)
    {
        for (size_t at = bucket(source);; at = (at + 1) & m_mask) {
            if (m_buckets[at].first == source)
                return;
            if (!m_buckets[at].first) {
                m_buckets[at] = {source, slot};
                ++m_size;
                return;
            }
        }
    }
    const size_t* find(const engine::ReportControl* source) const
    {
        for (size_t at = bucket(source);; at = (at + 1) & m_mask) {
            if (m_buckets[at].first == source)
                return &m_buckets[at].second;
            if (!m_buckets[at].first)
                return nullptr;
        }
    }
    size_t size() const { return m_size; }

private:
    size_t bucket(const engine::ReportControl* source) const
    {
        // The pointer's bits spread over the table (its low bits are zero).
        return size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(source)) * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }
    std::vector<std::pair<const engine::ReportControl*, size_t>> m_buckets;
    size_t m_mask = 0;
    size_t m_size = 0;
};

// The container's property that names its layer: found without a walk over
// its thousands of children.
constexpr char LayerProperty[] = "designControlLayer";

// The layer asked for last and its container: a load asks for the layer of
// one band some thousands of times in a row, and a property is found by
// name.
struct LastLayer {
    QPointer<QWidget> container;
    QPointer<DesignControlLayer> layer;
};

LastLayer& lastLayer()
{
    static LastLayer last;
    return last;
}

DesignControlLayer* layerOf(const QWidget* container)
{
    LastLayer& last = lastLayer();
    if (last.layer && last.container == container)
        return last.layer;
    auto* layer = qobject_cast<DesignControlLayer*>(container->property(LayerProperty).value<QObject*>());
    if (layer) {
        last.container = const_cast<QWidget*>(container);
        last.layer = layer;
    }
    return layer;
}

// Up to this many changed rectangles are repainted each on its own; beyond,
// what they cover together. Each one is weighed by the windowing layer
// against all the others.
constexpr int SeparateRectangles = 16;

// Takes the mouse where a control lies, for the layer.
class PointerCover : public QWidget {
public:
    PointerCover(QWidget* container, DesignControlLayer* layer) : QWidget(container), m_layer(layer)
    {
        setObjectName(QStringLiteral("designControlCover"));
        // Neither painted nor repainted around when it moves.
        setAttribute(Qt::WA_DontShowOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setUpdatesEnabled(false);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(QRect());
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (m_layer && m_layer->route(this, static_cast<QMouseEvent*>(event)))
                return true;
            // What the layer does not route (it is hidden, or the control
            // that had the mouse went) goes on to the container.
            event->ignore();
            return false;
        default: return QWidget::event(event);
        }
    }

private:
    QPointer<DesignControlLayer> m_layer;
};

} // namespace

DesignControlLayer* DesignControlLayer::of(QWidget* container)
{
    if (!container)
        return nullptr;
    if (DesignControlLayer* layer = layerOf(container))
        return layer;
    return new DesignControlLayer(container);
}

DesignControlLayer* DesignControlLayer::existing(const QWidget* container)
{
    return container ? layerOf(container) : nullptr;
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
    m_cover = new PointerCover(container, this);
    restack();
    show();
    m_cover->show();
}

DesignControlLayer::~DesignControlLayer()
{
    // The controls on a container go with it.
    const std::vector<Entry> controls = std::exchange(m_controls, {});
    m_live = 0;
    for (const Entry& entry : controls) {
        if (!entry.control)
            continue;
        entry.control->m_stackSlot = -1;
        entry.control->m_layer = nullptr;
        entry.control->m_container = nullptr;
        delete entry.control;
    }
    if (lastLayer().layer == this)
        lastLayer() = LastLayer();
    if (QWidget* container = parentWidget())
        container->setProperty(LayerProperty, QVariant());
}

// --- The controls ----------------------------------------------------------------

void DesignControlLayer::add(TablControl* control)
{
    m_hitsValid = false;
    // The container's mouse events reach the controls on it before any
    // other filter of the container takes them for the container's own.
    if (m_live == 0)
        parentWidget()->installEventFilter(this);
    control->m_stackSlot = int(m_controls.size());
    m_controls.push_back({control, nullptr, ++m_arrivals});
    ++m_live;
    m_sorted = false;
}

void DesignControlLayer::remove(TablControl* control)
{
    const int slot = control->m_stackSlot;
    if (slot < 0 || size_t(slot) >= m_controls.size() || m_controls[size_t(slot)].control != control)
        return;
    control->m_stackSlot = -1;
    m_hitsValid = false;
    if (m_mouseOwner == control)
        m_mouseOwner = nullptr;
    // Its place is given up with the next read: a container that goes
    // removes its thousands of controls one by one.
    m_controls[size_t(slot)].control = nullptr;
    --m_live;
    m_gone = true;
}

void DesignControlLayer::link(TablControl* control, const engine::ReportControl* source)
{
    const int slot = control->m_stackSlot;
    if (slot < 0 || size_t(slot) >= m_controls.size() || m_controls[size_t(slot)].control != control)
        return;
    m_controls[size_t(slot)].source = source;
    if (source && source->Parent())
        m_order = source->Parent()->Controls();
    m_sorted = false;
    m_hitsValid = false;
}

bool DesignControlLayer::inOrder() const
{
    return m_sorted && !m_gone && (!m_order || m_order->orderStamp() == m_orderStamp);
}

void DesignControlLayer::follow() const
{
    if (inOrder())
        return;
    m_hitsValid = false;
    std::vector<Entry> controls;
    controls.reserve(m_live);
    const bool reorder = !m_sorted || (m_order && m_order->orderStamp() != m_orderStamp);
    if (!reorder) {
        // Only controls went: the others keep their order.
        for (const Entry& entry : m_controls)
            if (entry.control)
                controls.push_back(entry);
    } else {
        // The linked controls as the report orders them: its list is walked
        // once, each control looked up among those of this layer, in a table
        // of its own (open addressing, no node per control): the layer
        // follows a paste of a thousand controls at its next paint.
        Links linked(m_live);
        for (size_t slot = 0; slot < m_controls.size(); ++slot)
            if (m_controls[slot].control && m_controls[slot].source)
                linked.add(m_controls[slot].source, slot);
        std::vector<bool> placed(m_controls.size(), false);
        if (m_order && linked.size() > 0) {
            for (const engine::ReportControl* source : m_order->items()) {
                const size_t* found = linked.find(source);
                if (!found)
                    continue;
                controls.push_back(m_controls[*found]);
                placed[*found] = true;
                if (controls.size() == linked.size())
                    break;
            }
        }
        // Those that show no control of the report in front, as they came.
        const size_t unlinked = controls.size();
        for (size_t slot = 0; slot < m_controls.size(); ++slot)
            if (m_controls[slot].control && !placed[slot])
                controls.push_back(m_controls[slot]);
        std::sort(controls.begin() + std::ptrdiff_t(unlinked), controls.end(),
                  [](const Entry& a, const Entry& b) { return a.arrival < b.arrival; });
    }
    m_controls = std::move(controls);
    if (reorder)
        repaintMoved();
    for (size_t slot = 0; slot < m_controls.size(); ++slot)
        m_controls[slot].control->m_stackSlot = int(slot);
    m_sorted = true;
    m_gone = false;
    m_orderStamp = m_order ? m_order->orderStamp() : 0;
}

void DesignControlLayer::repaintMoved() const
{
    // Two overlapping controls that changed their order repaint where they
    // overlap: the longest run of controls that kept their order among
    // themselves (by their former places) stays as painted, each other
    // control repaints (for the controls put back among many, those few).
    const size_t count = m_controls.size();
    const auto was = [this](size_t slot) { return m_controls[slot].control->m_stackSlot; };
    std::vector<size_t> tails;            // slots ending the runs of each length
    std::vector<size_t> previous(count); // the slot before each in its run
    for (size_t slot = 0; slot < count; ++slot) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), was(slot),
                                         [&was](size_t tail, int value) { return was(tail) < value; });
        previous[slot] = at == tails.begin() ? SIZE_MAX : *(at - 1);
        if (at == tails.end())
            tails.push_back(slot);
        else
            *at = slot;
    }
    std::vector<bool> kept(count, false);
    for (size_t slot = tails.empty() ? SIZE_MAX : tails.back(); slot != SIZE_MAX; slot = previous[slot])
        kept[slot] = true;
    auto* self = const_cast<DesignControlLayer*>(this);
    for (size_t slot = 0; slot < count; ++slot)
        if (!kept[slot])
            self->invalidate(m_controls[slot].control->m_shownRect);
}

void DesignControlLayer::orderChanged()
{
    follow();
}

TablControl* DesignControlLayer::controlAt(const QPoint& pos, const TablControl* below) const
{
    follow();
    qsizetype i = qsizetype(m_controls.size()) - 1;
    if (below) {
        if (below->m_stackSlot < 0 || size_t(below->m_stackSlot) >= m_controls.size() ||
            m_controls[size_t(below->m_stackSlot)].control != below)
            return nullptr;
        i = below->m_stackSlot - 1;
    }
    for (; i >= 0; --i) {
        TablControl* control = m_controls[size_t(i)].control;
        if (control && !control->isHidden() && control->geometry().contains(pos))
            return control;
    }
    return nullptr;
}

// --- Hit test ----------------------------------------------------------------------

const std::vector<DesignControlLayer::Hit>& DesignControlLayer::hitTest(const QPoint& pos, quint64 timestamp)
{
    // A press or move passes several filters and handlers (the band's, the
    // control's, the surface's), each of which wants to know what lies
    // under the pointer; the controls change only after them. An event
    // without a time is asked again.
    follow();
    if (m_hitsValid && timestamp != 0 && pos == m_hitPos && timestamp == m_hitTimestamp)
        return m_hits;
    ++m_hitTests;
    m_hits.clear();
    for (TablControl* control = controlAt(pos); control; control = controlAt(pos, control)) {
        const QPoint local = pos - control->pos();
        m_hits.push_back({control, control->HitTestPoint(vb::pixelsToTwips(local.x()), vb::pixelsToTwips(local.y()))});
    }
    m_hitPos = pos;
    m_hitTimestamp = timestamp;
    m_hitsValid = true;
    return m_hits;
}

TablControl* DesignControlLayer::taker(const std::vector<Hit>& hits)
{
    for (const Hit& hit : hits)
        if (hit.result != TablControlTypes::HitTransparent)
            return hit.control;
    return nullptr;
}

// --- Mouse -------------------------------------------------------------------------

bool DesignControlLayer::route(QWidget* receiver, QMouseEvent* event)
{
    QWidget* container = parentWidget();
    if (!receiver || !container || !isVisible())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const QPointF inContainer = receiver == container ? event->position() : receiver->mapTo(container, event->position());
    TablControl* target = nullptr;
    const bool pressed = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (receiver == m_cover && m_belowOwner && !pressed) {
        // A press that went below the cover keeps the mouse there.
        QWidget* below = m_belowOwner;
        if (event->buttons() == Qt::NoButton)
            m_belowOwner = nullptr;
        deliver(below, inContainer, event);
        return true;
    }
    if (m_mouseOwner && !pressed) {
        // A press keeps the mouse for its control until the last button is up.
        target = m_mouseOwner;
        if (event->buttons() == Qt::NoButton)
            m_mouseOwner = nullptr;
    } else {
        m_mouseOwner = nullptr;
        // A button held since a press elsewhere keeps the mouse where it is.
        if (!pressed && event->buttons() != Qt::NoButton)
            return false;
        const std::vector<Hit>& hits = hitTest(inContainer.toPoint(), event->timestamp());
        target = taker(hits);
        // A double-click on a control is the control's even where it shows
        // nothing: the designer edits the control under the pointer.
        if (!target && type == QEvent::MouseButtonDblClick && !hits.empty())
            target = hits.front().control;
        if (type == QEvent::MouseMove)
            m_cover->setGeometry(target ? target->geometry() : QRect());
        if (!target) {
            // The one place where a point no control takes goes on to what
            // lies below: the cover hides it from the window system.
            if (receiver != m_cover)
                return false;
            QWidget* below = widgetBelow(inContainer.toPoint());
            m_belowOwner = pressed ? below : nullptr;
            deliver(below, inContainer, event);
            return true;
        }
        if (pressed)
            m_mouseOwner = target;
    }
    QMouseEvent local(type, inContainer - QPointF(target->pos()), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers(), event->source(), event->pointingDevice());
    local.setTimestamp(event->timestamp());
    local.setAccepted(true);
    QCoreApplication::sendEvent(target, &local);
    return true;
}

QWidget* DesignControlLayer::widgetBelow(const QPoint& pos) const
{
    QWidget* container = parentWidget();
    const QObjectList& children = container->children();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QObject* child = children.at(i);
        if (!child->isWidgetType() || child == this || child == m_cover)
            continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isHidden() || widget->testAttribute(Qt::WA_TransparentForMouseEvents) || !widget->geometry().contains(pos))
            continue;
        QWidget* inner = widget->childAt(pos - widget->pos());
        return inner ? inner : widget;
    }
    return container;
}

void DesignControlLayer::deliver(QWidget* target, const QPointF& pos, const QMouseEvent* event) const
{
    const QWidget* container = parentWidget();
    const QPointF local = target == container ? pos : target->mapFrom(container, pos);
    QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers(), event->source(), event->pointingDevice());
    copy.setTimestamp(event->timestamp());
    copy.setAccepted(true);
    QCoreApplication::sendEvent(target, &copy);
}

void DesignControlLayer::restack()
{
    placeAboveBands();
    // The cover lies right above the layer.
    const QObjectList& siblings = parentWidget()->children();
    const qsizetype self = siblings.indexOf(this);
    for (qsizetype i = self + 1; i < siblings.size(); ++i) {
        if (!siblings.at(i)->isWidgetType())
            continue;
        if (siblings.at(i) != m_cover)
            m_cover->stackUnder(static_cast<QWidget*>(siblings.at(i)));
        return;
    }
    m_cover->raise();
}

void DesignControlLayer::placeAboveBands()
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
        QWidget::lower();
        return;
    }
    // The widget right above the band, the layer and its cover aside.
    for (qsizetype i = band + 1; i < siblings.size(); ++i) {
        if (siblings.at(i) == this || siblings.at(i) == m_cover || !siblings.at(i)->isWidgetType())
            continue;
        stackUnder(static_cast<QWidget*>(siblings.at(i)));
        return;
    }
    QWidget::raise();
}

bool DesignControlLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            if (route(parentWidget(), static_cast<QMouseEvent*>(event)))
                return true;
            break;
        }
        default: break;
        }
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
    CaptionLayouts::beginPass();
    QPainter painter(this);
    const QPainter::RenderHints hints = painter.renderHints();
    // Back to front, as the report draws them.
    follow();
    for (const Entry& entry : m_controls) {
        TablControl* control = entry.control;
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
