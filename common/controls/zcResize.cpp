/*
 * Keeps two scroll bars along the bottom and right edges of a parent widget in step with the
 * millimetre values, maxima and steps held here. Every setter stores its value and calls
 * placeBars, which positions, syncs and shows the bars. An event filter on the parent repeats this
 * on each resize and each added child. User scrolling reaches changed, which emits ScrollHorz or
 * ScrollVert, while the m_syncing flag set by syncBar keeps updates made by program from being
 * reported.
 */
#include "common/controls/zcResize.h"

#include "common/vb/Units.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

zcResize::zcResize(QObject* parent) : QObject(parent) {}

zcResize::~zcResize()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    // The bars are children of the parent; the QPointers read null if the parent has already
    // deleted them, so no bar is deleted twice.
    delete m_horz.data();
    delete m_vert.data();
}

void zcResize::SetParentControl(QWidget* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->removeEventFilter(this);
    // Bars made on the previous parent are discarded before new ones are created on the new
    // parent.
    delete m_horz.data();
    delete m_vert.data();
    m_parent = parent;
    if (!parent)
        return;
    m_horz = new QScrollBar(Qt::Horizontal, parent);
    m_vert = new QScrollBar(Qt::Vertical, parent);
    m_horz->setObjectName(QStringLiteral("zcResizeHorz"));
    m_vert->setObjectName(QStringLiteral("zcResizeVert"));
    // While syncBar writes a bar, m_syncing suppresses these, so only user scrolling reaches
    // changed.
    connect(m_horz, &QScrollBar::valueChanged, this, [this](int v) { if (!m_syncing) changed(true, v); });
    connect(m_vert, &QScrollBar::valueChanged, this, [this](int v) { if (!m_syncing) changed(false, v); });
    parent->installEventFilter(this);
    placeBars();
}

void zcResize::SetActivated(bool value)
{
    m_activated = value;
    placeBars();
}

void zcResize::SetSmallChangeHorz(qint32 value)
{
    // Steps below 1 are raised to 1.
    m_smallChangeHorz = std::max(1, value);
    placeBars();
}

void zcResize::SetSmallChangeVert(qint32 value)
{
    m_smallChangeVert = std::max(1, value);
    placeBars();
}

qint32 zcResize::LargeChangeHorz() const
{
    // A set value above 0 wins, and with no parent the result is still at least 1; otherwise the
    // viewport's pixel width is converted through twips to whole millimetres, never below 1.
    if (m_largeChangeHorz > 0 || !m_parent)
        return std::max(1, m_largeChangeHorz);
    return std::max(1, qint32(vb::twipsToMillimetres(vb::pixelsToTwips(m_parent->width()))));
}

void zcResize::SetLargeChangeHorz(qint32 value)
{
    m_largeChangeHorz = value;
    placeBars();
}

qint32 zcResize::LargeChangeVert() const
{
    if (m_largeChangeVert > 0 || !m_parent)
        return std::max(1, m_largeChangeVert);
    return std::max(1, qint32(vb::twipsToMillimetres(vb::pixelsToTwips(m_parent->height()))));
}

void zcResize::SetLargeChangeVert(qint32 value)
{
    m_largeChangeVert = value;
    placeBars();
}

void zcResize::SetMaxHorz(qint32 value)
{
    m_maxHorz = std::max(0, value);
    // Lowering the maximum pulls the value down with it: max 50 with value 80 leaves 50; a
    // negative maximum becomes 0.
    m_valueHorz = std::min(m_valueHorz, m_maxHorz);
    placeBars();
}

void zcResize::SetMaxVert(qint32 value)
{
    m_maxVert = std::max(0, value);
    m_valueVert = std::min(m_valueVert, m_maxVert);
    placeBars();
}

void zcResize::SetValueHorz(qint32 value)
{
    m_valueHorz = std::clamp(value, 0, m_maxHorz);
    placeBars();
}

void zcResize::SetValueVert(qint32 value)
{
    m_valueVert = std::clamp(value, 0, m_maxVert);
    placeBars();
}

void zcResize::changed(bool horizontal, qint32 value)
{
    // The value counts as current while the handler runs, so a handler that
    // writes it back unchanged does not raise the event again.
    qint32& current = horizontal ? m_valueHorz : m_valueVert;
    current = value;
    if (horizontal)
        Q_EMIT ScrollHorz(value);
    else
        Q_EMIT ScrollVert(value);
    // The value a handler may have changed is clamped and then written to the bar by placeBars, so
    // a snapped value is what the bar shows.
    current = std::clamp(value, 0, horizontal ? m_maxHorz : m_maxVert);
    placeBars();
}

int zcResize::BarExtent() const
{
    const QWidget* w = m_parent ? m_parent.data() : nullptr;
    const QStyle* style = w ? w->style() : nullptr;
    // Falls back to 16 pixels when there is no parent or no style.
    return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w) : 16;
}

void zcResize::syncBar(QScrollBar* bar, qint32 value, qint32 maximum, qint32 small, qint32 large)
{
    m_syncing = true;
    bar->setRange(0, maximum);
    bar->setSingleStep(small);
    bar->setPageStep(large);
    bar->setValue(value);
    m_syncing = false;
}

void zcResize::placeBars()
{
    if (!m_parent || !m_horz || !m_vert)
        return;
    const int extent = BarExtent();
    const bool showHorz = m_activated && m_maxHorz > 0;
    const bool showVert = m_activated && m_maxVert > 0;
    const int w = m_parent->width();
    const int h = m_parent->height();
    // Each bar stops short of the corner when the other is shown: in a 400×300 viewport with
    // 16-pixel bars, both shown, the horizontal bar is 384 wide at y 284 and the vertical bar 284
    // high at x 384.
    m_horz->setGeometry(0, h - extent, showVert ? w - extent : w, extent);
    m_vert->setGeometry(w - extent, 0, extent, showHorz ? h - extent : h);
    syncBar(m_horz, m_valueHorz, m_maxHorz, m_smallChangeHorz, LargeChangeHorz());
    syncBar(m_vert, m_valueVert, m_maxVert, m_smallChangeVert, LargeChangeVert());
    // A bar is shown only when activated with a maximum above 0; both are raised above the
    // parent's other children, which is why each ChildAdded repeats the placement.
    m_horz->setVisible(showHorz);
    m_vert->setVisible(showVert);
    m_horz->raise();
    m_vert->raise();
}

bool zcResize::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        placeBars();
    return QObject::eventFilter(watched, event);
}
