#include "LongText.h"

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

} // namespace engine
