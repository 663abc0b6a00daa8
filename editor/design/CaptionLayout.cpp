#include "CaptionLayout.h"

#include <QFontMetricsF>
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

void CaptionLayout::draw(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QString& caption,
                         const QFont& font)
{
    m_reused = m_width == box.width() && m_caption == caption && m_font == font;
    if (!m_reused) {
        m_caption = caption;
        m_font = font;
        m_width = box.width();
        m_layout.reset();
        m_laidOut = layOut(caption, font, box.width());
    }
    if (!m_laidOut) {
        painter.setFont(font);
        painter.drawText(box, int(Qt::AlignTop | Qt::TextWordWrap | alignment), caption);
        return;
    }
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        qreal offset = 0;
        if (alignment & Qt::AlignRight)
            offset = box.width() - line.horizontalAdvance();
        else if (alignment & Qt::AlignHCenter)
            offset = (box.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(box.x() + offset, box.y()));
    }
}
