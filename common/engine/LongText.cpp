#include "LongText.h"

#include <QTextLayout>

#include <cmath>

namespace engine {

namespace {

constexpr qsizetype PieceLength = 4096; // characters before a piece ends at a line break
// A piece ends at the first line break from PieceLength characters on;
// where none comes before this many, it ends where a wrapped line starts.
constexpr qsizetype LongestPiece = 4 * PieceLength;
// Characters looked through for the end of a line wider than its box
// between two questions whether to stop.
constexpr qsizetype ScanBetweenStops = 1024 * 1024;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// What drawText changes before it lays a text out.
QString asDrawn(QStringView text)
{
    QString piece = text.toString();
    for (QChar& c : piece) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    return piece;
}

// Lays out `piece` word-wrapped `width` wide; `each` gets every line.
template <typename Each>
void layOut(const QString& piece, const QFont& font, qreal width, Each each)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    QTextLayout layout(piece, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        each(line);
    }
    layout.endLayout();
}

} // namespace

bool cutPiece(const QString& text, qsizetype start, const QFont& font, qreal width, TextPiece& cut, const std::function<bool()>& stop)
{
    const qsizetype size = text.size();
    cut = {start, size, size};
    if (size - start <= PieceLength)
        return true;
    // At a line break: a paragraph wraps as it does in the whole.
    const qsizetype from = start + PieceLength;
    if (const qsizetype found = QStringView(text).mid(from, std::min(size, start + LongestPiece) - from).indexOf(QLatin1Char('\n'));
        found >= 0) {
        if (from + found + 1 < size)
            cut = {start, from + found, from + found + 1};
        return true;
    }
    if (size - start <= LongestPiece)
        return true;
    // A line longer than a piece: its first part is laid out, and the piece
    // ends where the last wrapped line of that part starts. The lines before
    // it are those of the whole text: a line breaks where the text after it
    // does not fit, and the rest of the text only makes that text longer.
    qsizetype lastLine = 0;
    layOut(asDrawn(QStringView(text).mid(start, PieceLength)), font, width, [&lastLine](const QTextLine& line) { lastLine = line.textStart(); });
    if (lastLine > 0) {
        const qsizetype at = start + lastLine;
        cut = text.at(at - 1) == QLatin1Char('\n') ? TextPiece{start, at - 1, at} : TextPiece{start, at, at};
        return true;
    }
    // One word wider than the box (or a part as wide as the box without a
    // break): its line goes on to the next blank, beyond which drawText
    // breaks it, and shows no more than its first part, which already
    // passes the box's right edge. The blanks that follow end the line.
    qsizetype at = from;
    bool blanks = isBlank(text.at(from - 1));
    while (at < size) {
        if (stop && stop())
            return false;
        const qsizetype scanEnd = std::min(size, at + ScanBetweenStops);
        for (; at < scanEnd; ++at) {
            const QChar c = text.at(at);
            if (c == QLatin1Char('\n') || (blanks && !isBlank(c)))
                break;
            blanks = blanks || isBlank(c);
        }
        if (at < scanEnd)
            break;
    }
    const bool lineBreak = at < size && text.at(at) == QLatin1Char('\n');
    cut = {start, start + PieceLength, lineBreak ? std::min(size, at + 1) : at};
    return true;
}

TextPieces::TextPieces(const QFont& font, qreal width, int flags, const QString& text, const std::function<bool()>& stop)
    : m_font(font), m_metrics(font), m_width(width), m_flags(flags), m_text(text), m_stop(stop)
{
}

bool TextPieces::next()
{
    const qsizetype size = m_text.size();
    if (m_next >= size || m_stopped)
        return false;
    if (m_next > 0) {
        // Qt places each line of a text at the whole pixel below the
        // previous line and its leading.
        m_top = std::ceil(m_top + m_height + m_metrics.leading());
    }
    TextPiece cut;
    if (!cutPiece(m_text, m_next, m_font, m_width, cut, m_stop)) {
        m_stopped = true;
        return false;
    }
    m_piece = m_text.mid(cut.start, cut.shown - cut.start);
    m_next = cut.next;
    m_height = m_metrics.boundingRect(QRectF(0, 0, m_width, 1e7), m_flags, m_piece).height();
    return true;
}

bool wrapLines(const QFont& font, qreal width, const QString& text, std::vector<WrappedLine>& lines, const std::function<bool()>& stop)
{
    lines.clear();
    const QFontMetricsF metrics(font);
    const qreal leading = metrics.leading();
    // drawText starts at one leading above the text, and places each line
    // at the whole unit below the line before and its leading.
    qreal height = -leading;
    const qsizetype size = text.size();
    qsizetype start = 0;
    do {
        if (stop && stop())
            return false;
        TextPiece cut;
        if (!cutPiece(text, start, font, width, cut, stop))
            return false;
        layOut(asDrawn(QStringView(text).mid(start, cut.shown - start)), font, width, [&](const QTextLine& line) {
            height = std::ceil(height + leading);
            // Its ascent and descent as drawText adds them, not rounded.
            const qreal lineHeight = line.ascent() + line.descent();
            lines.push_back({start + line.textStart(), height, lineHeight});
            height += lineHeight;
        });
        start = cut.next;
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
