#include "LongText.h"

#include <QTextLayout>

#include <cmath>

namespace engine {

namespace {
constexpr qsizetype PieceLength = 4096; // characters before a piece ends at a line break
}

TextPieces::TextPieces(const QFontMetricsF& metrics, qreal width, int flags, const QString& text)
    : m_metrics(metrics), m_width(width), m_flags(flags), m_text(text)
{
}

bool TextPieces::next()
{
    const qsizetype size = m_text.size();
    if (m_end >= size)
        return false;
    const qsizetype start = m_end + 1;
    if (start > 0) {
        // Qt places each line of a text at the whole pixel below the
        // previous line and its leading.
        m_top = std::ceil(m_top + m_height + m_metrics.leading());
    }
    // The line break itself belongs to neither piece; a piece never starts
    // at the text's end, so none is empty.
    qsizetype end = size;
    if (size - start > PieceLength) {
        const qsizetype lineBreak = m_text.indexOf(QLatin1Char('\n'), start + PieceLength);
        if (lineBreak >= 0 && lineBreak + 1 < size)
            end = lineBreak;
    }
    m_piece = m_text.mid(start, end - start);
    m_end = end;
    m_height = m_metrics.boundingRect(QRectF(0, 0, m_width, 1e7), m_flags, m_piece).height();
    return true;
}

bool wrapLines(const QFont& font, qreal width, const QString& text, std::vector<WrappedLine>& lines, const std::function<bool()>& stop)
{
    lines.clear();
    const QFontMetricsF metrics(font);
    const qreal leading = metrics.leading();
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    // drawText starts at one leading above the text, and places each line
    // at the whole unit below the line before and its leading.
    qreal height = -leading;
    const qsizetype size = text.size();
    qsizetype start = 0;
    do {
        if (stop && stop())
            return false;
        // Pieces end at a line break: a paragraph wraps as it does in the whole.
        qsizetype end = size;
        if (size - start > PieceLength) {
            const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), start + PieceLength);
            if (lineBreak >= 0 && lineBreak + 1 < size)
                end = lineBreak;
        }
        // What drawText changes before it lays a text out.
        QString piece = text.mid(start, end - start);
        for (QChar& c : piece) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
        }
        QTextLayout layout(piece, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height = std::ceil(height + leading);
            // Its ascent and descent as drawText adds them, not rounded.
            const qreal lineHeight = line.ascent() + line.descent();
            lines.push_back({start + line.textStart(), height, lineHeight});
            height += lineHeight;
        }
        layout.endLayout();
        start = end + 1;
    } while (start < size);
    return true;
}

qint32 wrappedHeight(const std::vector<WrappedLine>& lines)
{
    return lines.empty() ? 0 : qint32(std::ceil(lines.back().top + lines.back().height));
}

QString linesText(const QString& text, const std::vector<WrappedLine>& lines, size_t first, size_t last)
{
    if (first >= last || first >= lines.size())
        return QString();
    const qsizetype from = lines[first].start;
    if (last >= lines.size())
        return text.mid(from);
    qsizetype to = lines[last].start;
    if (to > from && text[to - 1] == QLatin1Char('\n')) {
        --to;
        if (to > from && text[to - 1] == QLatin1Char('\r'))
            --to;
    } else {
        while (to > from && (text[to - 1] == QLatin1Char(' ') || text[to - 1] == QLatin1Char('\t')))
            --to;
    }
    return text.mid(from, to - from);
}

} // namespace engine
