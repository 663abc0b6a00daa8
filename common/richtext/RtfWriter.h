#pragma once
// Writes a QTextDocument, or a part of it, as rich text (RTF 1 with the ANSI
// code page 1252): font table, colour table, paragraphs with alignment,
// indents and tab stops, and runs with font, size, bold, italic, underline,
// strike-through, colours and super-/subscript. Characters of code page 1252
// are written as \'hh, all others as \uN with "?" for readers without Unicode.
// A font keeps the \fcharset and family kind it was read with.

#include <QString>

class QTextDocument;

namespace richtext {

// Every paragraph, the last one included, ends with \par; the reader takes
// the last one as the document's end again.
QString documentToRtf(const QTextDocument& doc);

// The text between two document positions; a paragraph break inside the
// range is written as \par, a partial last paragraph without one.
QString rangeToRtf(const QTextDocument& doc, int from, int to);

} // namespace richtext
