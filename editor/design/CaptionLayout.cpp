#include "CaptionLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <optional>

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

bool CaptionLayout::fitsUnbroken(int width)
{
    // The same breaks: every line still fits with its glyphs, and a line
    // the width ended still cannot take the next line's first word (up to
    // where a line may break, as the layout breaks). Two pixels of room
    // for rounding and the glyphs' overhang.
    const int lines = m_layout->lineCount();
    std::optional<QTextBoundaryFinder> breaks;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (std::max(line.naturalTextWidth(), lineInk(i).right()) + 2 > width)
            return false;
        const int end = line.textStart() + line.textLength();
        if (i + 1 == lines || (end > 0 && m_layout->text().at(end - 1) == QChar::LineSeparator))
            continue;
        const QTextLine next = m_layout->lineAt(i + 1);
        const int start = next.textStart();
        if (!breaks)
            breaks.emplace(QTextBoundaryFinder::Line, m_layout->text());
        breaks->setPosition(start);
        int wordEnd = int(breaks->toNextBoundary());
        if (wordEnd < 0 || wordEnd > start + next.textLength())
            wordEnd = start + next.textLength();
        while (wordEnd > start + 1 && m_layout->text().at(wordEnd - 1).isSpace())
            --wordEnd;
        const qreal word = next.cursorToX(wordEnd) - next.cursorToX(start);
        const qreal taken = line.cursorToX(end) - line.cursorToX(line.textStart());
        if (taken + word <= width + 2)
            return false;
    }
    return true;
}

void CaptionLayout::prepare(int width, const QString& caption, const QFont& font)
{
    m_reused = m_width == width && m_caption == caption && m_font == font;
    if (m_reused)
        return;
    // A box made wider or narrower keeps the layout of a caption whose
    // lines it does not break: a resize step of a thousand controls lays
    // none of them out again.
    if (m_laidOut && m_layout && m_caption == caption && m_font == font && fitsUnbroken(width)) {
        m_width = width;
        m_reused = true;
        return;
    }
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

const QRectF& CaptionLayout::lineInk(int line)
{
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
    return m_lineInk[size_t(line)];
}

bool CaptionLayout::reachesOutside(const QRect& box, Qt::Alignment alignment)
{
    if (!m_laidOut || m_font.underline() || m_font.strikeOut() || m_font.overline())
        return true;
    // Two pixels of room for the smoothing and hinting of a glyph's edges.
    const QRectF inside = QRectF(box).adjusted(2, 2, -2, -2);
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QRectF& ink = lineInk(i);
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
