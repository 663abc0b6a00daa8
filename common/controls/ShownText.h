#pragma once
// The part of a value's text that a view lays out. A view shows one line of
// a text, or the few lines of a box: measuring, eliding or shaping a text of
// megabytes for that costs seconds on every paint. A view cuts a long text
// first and lays out only the start it can show.

#include <QString>

namespace Controls {

// More characters than the widest screen shows on one line in the smallest
// font, and few enough to lay out at once.
constexpr qsizetype ShownLineLength = 2000;
// A tooltip is read, not scanned: a few lines' worth.
constexpr qsizetype ShownTipLength = 300;

// The text itself when it has at most `length` characters; else its first
// characters (a surrogate pair is never split) followed by "…".
QString ShownText(const QString& text, qsizetype length = ShownLineLength);

} // namespace Controls
