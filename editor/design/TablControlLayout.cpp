// The redraw: places handles, frame, shadow, line, text and picture inside
// the extender. It only moves and sizes items; painting reads them.

#include "TablControl.h"

#include "TablControlGlyphs.h"

#include "editor/design/DesignControlLayer.h"

#include "common/vb/Units.h"
#include "editor/design/DesignUnits.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>

using namespace TablControlTypes;
using namespace TablControlItems;

using DesignUnits::ToLong;

void TablControl::updateInView()
{
    // A control not shown yet (one being made) has nothing to repaint; the
    // layer leaves what lies out of view, and all of a hidden container;
    // a load repaints once at its end.
    if (m_layer && !m_hidden && !m_repaintHeld)
        m_layer->invalidate(m_geometry);
}

void TablControl::attachToLayer()
{
    m_layer = DesignControlLayer::of(m_container);
    if (m_layer)
        m_layer->add(this);
}

void TablControl::detachFromLayer()
{
    if (!m_layer)
        return;
    m_layer->invalidate(m_shownRect);
    m_layer->remove(this);
    m_layer = nullptr;
    m_shownRect = QRect();
}

void TablControl::placeOnLayer()
{
    const QRect now = m_hidden ? QRect() : m_geometry;
    if (now == m_shownRect)
        return;
    if (m_layer) {
        // One step of a drag or a resize: where it was and where it is, as
        // one rectangle.
        if (m_shownRect.intersects(now)) {
            m_layer->invalidate(m_shownRect | now);
        } else {
            m_layer->invalidate(m_shownRect);
            m_layer->invalidate(now);
        }
    }
    m_shownRect = now;
}

void TablControl::Redraw()
{
    if (m_SuspendDraw)
        return;
    // Repainted where the redraw changed what the control shows, and only
    // then: a redraw that only confirms the items (the content shown again
    // after a move of a thousand controls) costs no paint. A change of the
    // control's place repaints by itself; so does every property that the
    // painting reads from outside the items.
    if (!isVisible()) {
        // Nothing shown to repaint (a control being made or loaded).
        placeItems();
        return;
    }
    const TablControlItems::Items before = m_Items;
    placeItems();
    if (!(m_Items == before))
        updateInView();
}

void TablControl::resizeExtender()
{
    const QRect shown = m_shownRect;
    syncGeometry();
    if (m_SuspendDraw)
        return;
    // A control that took a new place on its layer has had where it was and
    // where it is repainted already.
    if (m_layer && m_shownRect != shown)
        placeItems();
    else
        Redraw();
}

void TablControl::placeItems()
{
    auto& items = m_Items;

    if (m_look.type == ControlTypePageBreak) {
        // A page break measures its marks, whatever size the host gave it.
        const QRect last = items.pageBreak[PageBreakMarkCount - 1].rect;
        setWidth(last.left() + last.width());
        setHeight(items.pageBreak[0].rect.height());
        return;
    }

    const int extWidth = ToLong(m_ExtWidth);
    const int extHeight = ToLong(m_ExtHeight);
    const QSize corner = items.handles[0].rect.size();
    const QSize middle = items.handles[1].rect.size();
    items.handles[0].rect.moveTo(0, 0);
    items.handles[2].rect.moveTo(extWidth - corner.width(), 0);
    items.handles[5].rect.moveTo(0, extHeight - corner.height());
    items.handles[7].rect.moveTo(extWidth - corner.width(), extHeight - corner.height());

    int inset = m_look.borderWidth <= 0 ? 1 : m_look.borderWidth;

    if (m_look.type != ControlTypeLine) {
        const int midLeft = int(std::floor((extWidth - middle.width()) / 2.0));
        const int midTop = int(std::floor((extHeight - middle.height()) / 2.0));
        items.handles[1].rect.moveTo(midLeft, 0);
        items.handles[3].rect.moveTo(0, midTop);
        items.handles[4].rect.moveTo(items.handles[2].rect.left(), midTop);
        items.handles[6].rect.moveTo(midLeft, items.handles[5].rect.top());
    }

    const int h = ToLong(m_HandleMargin);
    const int W = ToLong(ControlWidth());
    const int H = ToLong(ControlHeight());

    if (m_look.type == ControlTypeLine) {
        items.line.from = m_look.slantUp ? QPoint(h + W, h) : QPoint(h, h);
        items.line.to = m_look.slantUp ? QPoint(h, h + H) : QPoint(h + W, h + H);
        items.inset = inset;
        return;
    }

    // Frame; a check box and an option button get it back here too.
    auto& frame = items.border;
    frame.rect = QRect(h, h, W, H);
    frame.visible = true;
    items.shadow.visible = false;

    switch (m_look.specialEffect) {
    case 1:
    case 2:
    case 3: inset = 2; break;
    case 4:
        items.shadow.shape = frame.shape;
        frame.borderWidth = 1;
        frame.rect.setWidth(frame.rect.width() - inset * vb::TwipsPerPixel);
        frame.rect.setHeight(frame.rect.height() - inset * vb::TwipsPerPixel);
        items.shadow.rect = QRect(frame.rect.left() + inset * vb::TwipsPerPixel,
                                  frame.rect.top() + inset * vb::TwipsPerPixel, frame.rect.width(), frame.rect.height());
        items.shadow.visible = true;
        inset = 1;
        break;
    case 5: {
        // A bar as thick as the border, centred on the frame's bottom edge.
        const int thickness = std::max(0, m_look.borderWidth * vb::TwipsPerPixel);
        items.shadow.shape = ShapeRectangle;
        items.shadow.rect = QRect(frame.rect.left(),
                                  ToLong(frame.rect.top() + frame.rect.height() - m_look.borderWidth * vb::TwipsPerPixel / 2.0),
                                  frame.rect.width(), thickness);
        items.shadow.visible = true;
        frame.visible = false;
        break;
    }
    default: break;
    }
    items.inset = inset;
    m_GlyphRect = QRect();

    const QRect inner(frame.rect.left() + inset * vb::TwipsPerPixel, frame.rect.top() + inset * vb::TwipsPerPixel,
                      frame.rect.width() - 2 * inset * vb::TwipsPerPixel,
                      frame.rect.height() - 2 * inset * vb::TwipsPerPixel);

    if (typeLaysOutText(m_look.type)) {
        items.text.rect = inner;
        items.text.checkGlyph = false;
        if (m_look.type == ControlTypeSubReport && frame.backStyle != 1)
            frame.backStyle = 1;
        return;
    }
    if (typeIsCheck(m_look.type)) {
        layoutCheckGlyph(inner);
        return;
    }
    if (typeShowsPicture(m_look.type))
        LayoutPicture(inset);
}

void TablControl::layoutCheckGlyph(const QRect& labelRect)
{
    // The engine names its glyph in a symbol-font code; we draw the Unicode
    // symbol in a font that exists here, at the size the control's font has.
    auto& text = m_Items.text;
    text.font.setFamily(TablControlGlyphs::SymbolFontFamily());
    text.alignment = AlignCenter;
    text.caption = TablControlGlyphs::GlyphFor(m_look.checkedChar);
    text.checkGlyph = true;
    text.rect = labelRect;

    if (text.caption.isEmpty())
        return;
    const QFontMetricsF metrics(text.font);
    const double widthTwips = vb::pixelsToTwips(metrics.horizontalAdvance(text.caption));
    const double heightTwips = vb::pixelsToTwips(metrics.height());
    const int left = labelRect.left() + ToLong((labelRect.width() - widthTwips) / 2.0);
    m_GlyphRect = QRect(left, labelRect.top(), ToLong(widthTwips), ToLong(heightTwips)).intersected(labelRect);
}
