#pragma once
// Lines of a document as the box shows them: wrapped lines count, and a line
// break inside a paragraph starts a line. Without a layout (a document no
// view has laid out yet) only paragraphs and line breaks count.

class QTextDocument;

namespace richtext {

// 0-based line of a document position.
int lineOfPosition(const QTextDocument& doc, int position);
// Document position of the first character of a 0-based line; -1 when the
// document has fewer lines.
int lineStart(const QTextDocument& doc, int line);

} // namespace richtext
