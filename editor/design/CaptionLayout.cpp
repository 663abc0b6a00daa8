#include "CaptionLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {

// Right-to-left text places its lines by widths QTextLine does not give,
// and a string-terminator separates length variants that drawText chooses
// among: both are left to drawText.
bool drawnByDrawText(const QString& caption)
{
    for (const QChar c : caption) {
        if (c.unicode() == 0x9C)
            return true;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

qsizetype CaptionLayout::ShownLength(const QRect& box, const QFont& font)
{
    const qreal lineHeight = std::max<qreal>(1, QFontMetricsF(font).lineSpacing());
    const qsizetype lines = qsizetype(std::max(0, box.height()) / lineHeight) + 2;
    return lines * (2 * qsizetype(std::max(0, box.width())) + 2);
}

bool CaptionLayout::layOut(const QString& caption, const QFont& font, int width)
{
    if (drawnByDrawText(caption))
        return false;
    // As drawText: a line break starts a new line; tabs and carriage returns
    // are blanks.
    QString text = caption;
    for (QChar& c : text) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\t' || c == u'\r')
            c = u' ';
    }
    m_layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout->endLayout();
    return true;
}

void CaptionLayout::prepare(int width, const QString& caption, const QFont& font)
{
    m_reused = m_width == width && m_caption == caption && m_font == font;
    if (m_reused)
        return;
    m_caption = caption;
    m_font = font;
    m_width = width;
    m_layout.reset();
    m_inkKnown = false;
    m_laidOut = layOut(caption, font, width);
}

qreal CaptionLayout::lineOffset(int line, const QRect& box, Qt::Alignment alignment) const
{
    if (alignment & Qt::AlignRight)
        return box.width() - m_layout->lineAt(line).horizontalAdvance();
    if (alignment & Qt::AlignHCenter)
        return (box.width() - m_layout->lineAt(line).horizontalAdvance()) / 2;
    return 0;
}

bool CaptionLayout::reachesOutside(const QRect& box, Qt::Alignment alignment)
{
    if (!m_laidOut || m_font.underline() || m_font.strikeOut() || m_font.overline())
        return true;
    if (!m_inkKnown) {
        m_lineInk.assign(size_t(m_layout->lineCount()), QRectF());
        // Each glyph's own extent as its font draws it (a run's bounding
        // rectangle is the line's, not the glyphs').
        for (int i = 0; i < m_layout->lineCount(); ++i)
            for (const QGlyphRun& run : m_layout->lineAt(i).glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                    m_lineInk[size_t(i)] |= font.boundingRect(glyphs.at(g)).translated(positions.at(g));
            }
        m_inkKnown = true;
    }
    // Two pixels of room for the smoothing and hinting of a glyph's edges.
    const QRectF inside = QRectF(box).adjusted(2, 2, -2, -2);
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QRectF& ink = m_lineInk[size_t(i)];
        if (!ink.isEmpty() && !inside.contains(ink.translated(box.x() + lineOffset(i, box, alignment), box.y())))
            return true;
    }
    return false;
}

void CaptionLayout::paint(QPainter& painter, const QRect& box, Qt::Alignment alignment)
{
    // Clipped to the box, as drawText clips, unless nothing would be cut:
    // a clip of its own makes every glyph's blit set the clip up again.
    if (reachesOutside(box, alignment))
        painter.setClipRect(box, Qt::IntersectClip);
    if (!m_laidOut) {
        painter.setFont(m_font);
        painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), m_caption);
        return;
    }
    for (int i = 0; i < m_layout->lineCount(); ++i)
        m_layout->lineAt(i).draw(&painter, QPointF(box.x() + lineOffset(i, box, alignment), box.y()));
}

void CaptionLayout::draw(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                         const QFont& font)
{
    prepare(box.width(), caption, font);
    paint(painter, box, alignment);
}

void CaptionLayout::drawShown(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                              const QFont& font)
{
    if (m_hasSource && m_sourceBox == box.size() && m_source == caption && m_sourceFont == font) {
        m_reused = true;
    } else {
        QString shown = caption.left(ShownLength(box, font));
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        prepare(box.width(), shown, font);
        m_source = caption;
        m_sourceBox = box.size();
        m_sourceFont = font;
        m_hasSource = true;
    }
    paint(painter, box, alignment);
}
