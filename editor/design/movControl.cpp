#include "editor/design/movControl.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/DesignHost.h"
#include "editor/design/DesignUnits.h"
#include "editor/design/DirectPixels.h"
#include "editor/design/SectionControl.h"

#include <QPaintEvent>
#include <QPainter>

#include <optional>
#include <vector>

namespace {

constexpr qint32 kOutlineColor = 0x00808080;

} // namespace

using DesignUnits::ToLong;

movControl::movControl(QWidget* parent) : QWidget(parent)
{
    setObjectName("movCtrl");
    // The host keeps the mouse while it drags; the frame only shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

qint32 movControl::GroupRight() const { return m_left + m_width - vb::TwipsPerPixel; }

qint32 movControl::snapped(double position, int direction) const
{
    return m_host ? m_host->GridPosition(position, direction) : ToLong(position);
}

void movControl::placeWidget()
{
    try {
        setGeometry(vb::twipsToPixels(m_left), vb::twipsToPixels(m_top), vb::twipsToPixels(m_width),
                    vb::twipsToPixels(m_height));
    } catch (const vb::Error&) {
        // a place beyond the screen's range keeps the last one shown
    }
}

void movControl::AddControl(const MovableControl* control)
{
    if (!control)
        return;
    const qint32 section = control->OutlineSectionType();
    if (m_firstSection == -1)
        m_firstSection = section;
    if (section != m_firstSection)
        m_moreSections = true;
    if (!m_moreSections && m_host) {
        if (const SectionControl* band = m_host->TablSectionCtrl(m_firstSection))
            m_sectionTop = band->ExternalTopOfSection();
    }

    const float left = control->OutlineLeft(), top = control->OutlineTop();
    const float width = control->OutlineWidth(), height = control->OutlineHeight();
    if (control->OutlineControlType() == ControlTypeLine) {
        const bool slantUp = control->OutlineSlantUp();
        const double y1 = slantUp ? top + height : top;
        const double y2 = slantUp ? top : top + height;
        m_lines.append(QLineF(left, y1, left + width, y2));
    } else {
        m_rects.append(QRectF(left, top, width, height));
    }

    if (m_smallestLeft == -1 || left < m_smallestLeft)
        m_smallestLeft = ToLong(left);
    if (m_smallestTop == -1 || top < m_smallestTop)
        m_smallestTop = ToLong(top);

    bool grown = false;
    if (left + width > m_width - vb::TwipsPerPixel) {
        m_width = ToLong(left + width + vb::TwipsPerPixel);
        grown = true;
    }
    if (top + height > m_height - vb::TwipsPerPixel) {
        m_height = ToLong(top + height + vb::TwipsPerPixel);
        grown = true;
    }
    if (grown) {
        placeWidget();
        resized();
    }
    update();
}

void movControl::Clear()
{
    // The frame reaches from its container's origin, well above the
    // outlines: where it lay is repainted with the controls' own repaint
    // as one rectangle, not as a strip beside it (a region of several
    // rectangles paints every control the slow way).
    if (isVisible() && !geometry().isEmpty() && parentWidget())
        if (DesignControlLayer* layer = DesignControlLayer::existing(parentWidget()))
            layer->invalidate(geometry());
    m_showing = false;
    m_rects.clear();
    m_lines.clear();
    m_smallestTop = -1;
    m_smallestLeft = -1;
    m_offsetX = 0;
    m_offsetY = 0;
    m_left = m_top = m_width = m_height = 0;
    placeWidget();
    m_shownWidth = m_width;
    m_shownHeight = m_height;
    m_moreSections = false;
    m_firstSection = -1;
    update();
}

void movControl::Show()
{
    m_showing = false;
    m_left = 0;
    m_top = 0;
    placeWidget();
    raise();
    show();
    m_lastWidth = m_shownWidth = m_width;
    m_lastHeight = m_shownHeight = m_height;
    update();
    m_showing = true;
}

void movControl::MoveControls(qint32 X, qint32 Y, qint32 MaxRight)
{
    if (GroupLeft() + X < 0)
        m_offsetX = -m_smallestLeft; // the group's left edge stops at 0
    else if (GroupRight() + X > MaxRight)
        m_offsetX = MaxRight - (m_width - vb::TwipsPerPixel);
    else
        m_offsetX += X;

    if (GroupTop() + Y < 0)
        m_offsetY = -m_smallestTop;
    else
        m_offsetY += Y;

    m_left = snapped(double(m_smallestLeft) + m_offsetX, 0) - m_smallestLeft;
    if (!m_moreSections) {
        // Snapped from the inside top of the band, not from the container.
        m_top = ToLong(m_sectionTop + snapped(double(m_smallestTop) + m_offsetY - m_sectionTop, 1)) - m_smallestTop;
    }
    placeWidget();
}

void movControl::SetSize(qint32 width, qint32 height)
{
    m_width = width;
    m_height = height;
    placeWidget();
    resized();
}

void movControl::resized()
{
    if (!m_showing)
        return;
    emit Resize(m_left, m_top, m_lastWidth - m_width, m_lastHeight - m_height);
    const double dw = m_width - m_lastWidth, dh = m_height - m_lastHeight;
    for (QRectF& r : m_rects) {
        if (r.width() + dw > 0)
            r.setWidth(r.width() + dw);
        if (r.height() + dh > 0)
            r.setHeight(r.height() + dh);
    }
    m_lastWidth = m_width;
    m_lastHeight = m_height;
    update();
}

void movControl::paintEvent(QPaintEvent* event)
{
    // Only the outlines the repaint reaches, each as its four one-pixel
    // edges: the same pixels a cosmetic pen draws, at a fraction of its
    // cost when a thousand outlines repaint under every change beneath the
    // frame.
    const QRegion& region = event->region();
    const QRect bounds = region.boundingRect();
    const bool oneRectangle = region.rectCount() == 1;
    std::vector<QRect> outlines;
    outlines.reserve(size_t(m_rects.size()));
    for (const QRectF& r : m_rects) {
        const QRect px(vb::twipsToPixels(r.left()), vb::twipsToPixels(r.top()), vb::twipsToPixels(r.width()),
                       vb::twipsToPixels(r.height()));
        // An outline of a single pixel is a rectangle of no extent to the
        // pen, which draws nothing for it.
        if (px.width() <= 0 || px.height() <= 0 || (px.width() == 1 && px.height() == 1))
            continue;
        if (!px.intersects(bounds) || (!oneRectangle && !region.intersects(px)))
            continue;
        outlines.push_back(px);
    }
    const QColor color = vb::oleToColor(kOutlineColor);
    QPainter p(this);
    // Inside one rectangle of the surface's pixels the outlines are set
    // straight into them: a painter's fill of a one-pixel column sets up
    // each of its rows on its own.
    if (const std::optional<DesignPainting::MarkTarget> target = DesignPainting::markTarget(p)) {
        const QRgb pixel = color.rgba64().toArgb32();
        for (const QRect& px : outlines)
            DesignPainting::outlineOpaque(*target, px, pixel);
    } else {
        std::vector<QRect> edges;
        edges.reserve(outlines.size() * 4);
        for (const QRect& px : outlines) {
            edges.emplace_back(px.left(), px.top(), px.width(), 1);
            if (px.height() > 1)
                edges.emplace_back(px.left(), px.bottom(), px.width(), 1);
            if (px.height() > 2) {
                edges.emplace_back(px.left(), px.top() + 1, 1, px.height() - 2);
                if (px.width() > 1)
                    edges.emplace_back(px.right(), px.top() + 1, 1, px.height() - 2);
            }
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRects(edges.data(), int(edges.size()));
    }
    p.setPen(QPen(color, 0));
    for (const QLineF& l : m_lines)
        p.drawLine(QPoint(vb::twipsToPixels(l.x1()), vb::twipsToPixels(l.y1())),
                   QPoint(vb::twipsToPixels(l.x2()), vb::twipsToPixels(l.y2())));
}
