// A long plain text laid out a piece at a time.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <functional>
#include <vector>

namespace engine {

// Texts from this many characters on are measured and painted a piece at a
// time; shorter ones in one go, as they always were.
constexpr qsizetype LongTextLength = 8192;

// A piece of a long text: text[start, shown) is laid out and drawn, and
// the next piece starts at `next` (after the line break that ends this one,
// or the blanks that end an overlong line).
struct TextPiece {
    qsizetype start = 0;
    qsizetype shown = 0;
    qsizetype next = 0;
};
// Where the piece from `start` (the start of a line) ends: at a line break
// some thousand characters on; in a line without breaks where one of its
// wrapped lines starts, so that the pieces are the lines of the whole text
// laid out `width` wide in `font`. A line of one word wider than the box
// shows only its first part, the rest lying beyond the box's right edge.
// False when `stop` said so while an overlong line was looked through.
bool cutPiece(const QString& text, qsizetype start, const QFont& font, qreal width, TextPiece& cut,
              const std::function<bool()>& stop = nullptr);

// Walks a word-wrapped text in pieces of some thousands of characters (see
// cutPiece) and places each where the whole text laid out at once would put
// its first line: the pieces together are the same lines as the whole
// text, so a caller may ask for a cancel between them, or lay out and draw
// only the pieces a page shows.
class TextPieces {
public:
    TextPieces(const QFont& font, qreal width, int flags, const QString& text, const std::function<bool()>& stop = nullptr);
    // The next piece laid out; false after the last, or once `stop` said so.
    bool next();
    bool stopped() const { return m_stopped; }
    const QString& piece() const { return m_piece; }
    qreal top() const { return m_top; } // from the text's top
    qreal height() const { return m_height; }

private:
    const QFont m_font;
    const QFontMetricsF m_metrics;
    const qreal m_width;
    const int m_flags;
    const QString& m_text;
    const std::function<bool()> m_stop;
    QString m_piece;
    qsizetype m_next = 0; // where the next piece starts
    bool m_stopped = false;
    qreal m_top = 0;
    qreal m_height = 0;
};

// A line of a word-wrapped text as QPainter::drawText lays it out: where
// it starts in the text, and its top and height from the text's top.
struct WrappedLine {
    qsizetype start = 0;
    qreal top = 0;
    qreal height = 0;
};

// Lays out the lines of a text word-wrapped `width` wide in `font` as
// drawText(rect, Qt::TextWordWrap, text) places them, a piece at a time
// with `stop` asked between the pieces; false (lines incomplete) once
// it said so. The last line's bottom is the height boundingRect gives.
bool wrapLines(const QFont& font, qreal width, const QString& text, std::vector<WrappedLine>& lines,
               const std::function<bool()>& stop = nullptr);

// The height of wrapped lines in whole twips, as the text's measure.
qint32 wrappedHeight(const std::vector<WrappedLine>& lines);

// The part of a wrapped text whose lines are lines [first, last) of
// `lines`: drawn with its first line's top where that line is, it shows
// those lines as the whole text shows them. The line break or the spaces
// that end it at a line end are left out.
QString linesText(const QString& text, const std::vector<WrappedLine>& lines, size_t first, size_t last);

} // namespace engine
