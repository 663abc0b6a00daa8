// The band's layout and look: ArrangeSection, ArrangeCaption, Refresh and
// the painting of the caption bar.

#include "editor/design/SectionControl.h"
#include "editor/design/DesignColours.h"

#include "common/engine/EngineTypes.h"
#include "common/vb/Colors.h"
#include "editor/design/DesignPainting.h"
#include "common/vb/Variant.h"
#include "editor/design/GridControl.h"
#include "editor/design/SectionControlParts.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The height of the glyph and caption rects, in pixels.
constexpr int kCaptionHeight = 17;
constexpr int kGlyphWidth = 50;
constexpr int kGlyphCaptionGap = 10;
constexpr int kBarPixels = 19; // the bar's fill reaches under the area's top border

constexpr qint32 kWorkspace = qint32(vb::vbApplicationWorkspace);
using DesignColours::kButtonFace;
using DesignColours::kButtonShadow;
constexpr qint32 kButtonText = qint32(vb::vbButtonText);
constexpr qint32 kGrayText = qint32(vb::vbGrayText);
using DesignColours::k3DHighlight;
constexpr qint32 k3DDarkShadow = qint32(vb::vb3DDKShadow);

constexpr int kBandGlyph = 201;
constexpr int kFirstLevelGlyph = 140; // the circled 1 of the outermost group level

// The symbol font's characters the glyph uses, as the desktop's own
// characters: the filled circled numbers of the group levels and the
// band marker.
QString glyphCharacter(int code)
{
    // Code 139 maps to U+24FF, and codes 140 to 149 map to U+2776 onward, so 142 gives U+2778. Any
    // other code apart from the band glyph draws nothing.
    if (code >= 139 && code <= 149)
        return code == 139 ? QString(QChar(0x24FF)) : QString(QChar(0x2776 + (code - 140)));
    if (code == kBandGlyph)
        return QString(QChar(0x25BE)); // a small down-pointing triangle
    return QString();
}

} // namespace

void SectionControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // ArrangeSection's own resize comes back here; its m_repaint guard stops the recursion.
    ArrangeSection();
}

void SectionControl::setFrameLine(int line, QPoint from, QPoint to)
{
    FrameLine& f = m_frame[line - 1];
    if (f.from != from)
        f.from = from;
    if (f.to != to)
        f.to = to;
    // Setting a point or a colour also makes the line visible.
    f.visible = true;
}

void SectionControl::setFrameColor(int line, qint32 color)
{
    FrameLine& f = m_frame[line - 1];
    if (f.color != color)
        f.color = color;
    f.visible = true;
}

void SectionControl::ArrangeSection()
{
    if (!m_repaint)
        return;
    // The flag doubles as a re-entry guard: the resize below raises resizeEvent, which calls
    // ArrangeSection again.
    m_repaint = false; // the resize below and nested calls return at once

    m_barWidth = width();
    m_header->setGeometry(0, 0, m_barWidth, kCaptionBarPixels);
    // The stored sizes may be negative or oversized, so they are clamped to what a widget accepts.
    const int areaWidth = qBound(0, m_areaWidth, QWIDGETSIZE_MAX);
    const int areaHeight = qBound(0, m_areaHeight, QWIDGETSIZE_MAX);
    m_area->setGeometry(0, kCaptionBarPixels, areaWidth, areaHeight);
    m_grid->setGeometry(0, 0, areaWidth, areaHeight);
    // The band's height always equals the caption bar plus the area; an m_areaHeight of 2 gives 20
    // pixels.
    resize(width(), kCaptionBarPixels + areaHeight);

    ArrangeCaption();

    // For a band 400 pixels wide, right is 398, so the right frame line lies just inside the bar.
    const int right = int(vb::roundHalfEven(m_barWidth - 1)) - 1;
    setFrameLine(1, {1, 1}, {1, 17});
    setFrameLine(2, {1, 1}, {right, 1});
    setFrameLine(3, {right, 1}, {right, 18});
    setFrameLine(4, {1, 17}, {right, 17});

    // An empty section has its caption drawn greyed and engraved by paintEvent.
    m_captionEnabled = SectionHeight() > 0;
    m_repaint = true;
    update();
}

QList<int> SectionControl::GlyphCodes() const
{
    if (engine::isGroupSection(m_index))
        return {kFirstLevelGlyph + engine::groupLevelOf(m_index), ' ', kBandGlyph};
    return {kBandGlyph};
}

void SectionControl::ArrangeCaption()
{
    const int pressed = m_selected ? 1 : 0;
    // Unselected, the glyph sits at (0,1) and the caption at x 60, y 2; selected, both shift by
    // one to x 61, y 3.
    m_glyphRect = QRect(pressed, pressed + 1, kGlyphWidth, kCaptionHeight);
    // Two pixels are added to the measured text width.
    const int width = QFontMetrics(m_captionFont).horizontalAdvance(m_caption) + 2;
    m_captionRect = QRect(m_glyphRect.left() + m_glyphRect.width() + kGlyphCaptionGap, m_glyphRect.top() + 1,
                          width, kCaptionHeight);
    update();
}

void SectionControl::Refresh()
{
    if (!m_repaint)
        return;
    // The same guard as in ArrangeSection, so that Refresh does nothing while settings are being
    // read.
    m_repaint = false;
    if (m_selected) {
        m_barColor = m_selectedBarColor;
        m_textColor = m_selectedTextColor;
        // When selected, the dark shadow goes on the left and top and the highlight on the right
        // and bottom, the reverse of the unselected frame.
        setFrameColor(1, k3DDarkShadow);
        setFrameColor(2, k3DDarkShadow);
        setFrameColor(3, k3DHighlight);
        setFrameColor(4, k3DHighlight);
    } else {
        m_barColor = kButtonFace;
        m_textColor = kButtonText;
        setFrameColor(1, k3DHighlight);
        setFrameColor(2, k3DHighlight);
        setFrameColor(3, k3DDarkShadow);
        setFrameColor(4, k3DDarkShadow);
    }
    m_captionEnabled = SectionHeight() > 0;
    m_repaint = true;
    update();
}

void SectionControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The workspace colour fills the whole band first; the bar and the text are painted over it.
    p.fillRect(rect(), vb::oleToColor(kWorkspace));

    // The caption bar: a filled rectangle with a one-pixel border.
    const QRect bar(0, 0, m_barWidth, kBarPixels);
    p.fillRect(bar, vb::oleToColor(m_barColor));
    DesignPainting::DrawOutline(p, bar.adjusted(0, 0, -1, -1), vb::oleToColor(kButtonShadow));

    // Glyph and caption; an empty section shows both greyed, engraved.
    const QColor text = vb::oleToColor(m_textColor);
    const auto drawText = [&](const QRect& r, int flags, const QString& s, const QFont& font) {
        p.setFont(font);
        if (m_captionEnabled) {
            p.setPen(text);
            p.drawText(r, flags, s);
        } else {
            // The engraved look comes from the highlight drawn one pixel down and right, with grey
            // text on top.
            p.setPen(vb::oleToColor(k3DHighlight));
            p.drawText(r.translated(1, 1), flags, s);
            p.setPen(vb::oleToColor(kGrayText));
            p.drawText(r, flags, s);
        }
    };
    QString glyph;
    for (int code : GlyphCodes())
        glyph += code == ' ' ? QStringLiteral(" ") : glyphCharacter(code);
    QFont glyphFont = m_captionFont;
    // The glyph is drawn 1.5 points larger than the caption font. A font without a point size,
    // where pointSizeF is not positive, gets 10 points instead.
    glyphFont.setPointSizeF(m_captionFont.pointSizeF() > 0 ? m_captionFont.pointSizeF() + 1.5 : 10);
    drawText(m_glyphRect, Qt::AlignRight | Qt::AlignVCenter, glyph, glyphFont);
    // The text gets 200 pixels beyond its measured width, so the advance measured in
    // ArrangeCaption does not limit what is drawn.
    drawText(m_captionRect.adjusted(0, 0, 200, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             m_caption, m_captionFont);

    // The 3-D frame; a line's end point is not drawn itself.
    for (const FrameLine& line : m_frame) {
        if (!line.visible)
            continue;
        DesignPainting::DrawLineExcludingEnd(p, line.from, line.to, vb::oleToColor(line.color));
    }
}
