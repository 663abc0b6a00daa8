// A long plain text laid out a piece at a time.
#pragma once

#include <QFontMetricsF>
#include <QString>

namespace engine {

// Texts from this many characters on are measured and painted a piece at a
// time; shorter ones in one go, as they always were.
constexpr qsizetype LongTextLength = 8192;

// Walks a word-wrapped text in pieces of some thousands of characters, each
// ending at a line break, and places each where the whole text laid out at
// once would put its first line: the pieces together are the same lines as
// the whole text, so a caller may ask for a cancel between them, or lay out
// and draw only the pieces a page shows.
class TextPieces {
public:
    TextPieces(const QFontMetricsF& metrics, qreal width, int flags, const QString& text);
    // The next piece laid out; false after the last.
    bool next();
    const QString& piece() const { return m_piece; }
    qreal top() const { return m_top; } // from the text's top
    qreal height() const { return m_height; }

private:
    const QFontMetricsF& m_metrics;
    const qreal m_width;
    const int m_flags;
    const QString& m_text;
    QString m_piece;
    qsizetype m_end = -1; // the line break after the current piece
    qreal m_top = 0;
    qreal m_height = 0;
};

} // namespace engine
