#pragma once
// Text written into a line of a log file. A value from outside (a file
// name, a report name, a client's message, a system's error text) may hold
// line breaks and other control characters; written as they are, they
// would end the line early and let the rest pass for a line of the
// program's own, or hide what went before. Every log writer passes each
// line's text through here, so no value can forge a line.

#include <QString>

namespace vb {

// text with each control character written as an escape: "\r", "\n" and
// "\t" for those, "\xHH" for the other controls of U+0000 to U+009F (DEL
// included), "\uHHHH" for the line and paragraph separators and the
// direction overrides and isolates, which would show the line in another
// order than it is written. All else, a backslash included, stays as it is.
QString LogLineText(const QString& text);

} // namespace vb
