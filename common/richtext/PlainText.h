#pragma once
// Plain text and character positions as the text box's callers see them.
//
// The text of a document ends every paragraph and every line break with CR LF,
// and character positions index that text: a paragraph break or a line break
// counts as two characters, every other character as one (the document itself
// counts a break as one). A text position that falls between the CR and the LF
// of a break is snapped to one side of the break.

#include <QString>
#include <QStringView>

class QTextCursor;
class QTextCharFormat;
class QTextDocument;

namespace richtext {

QString plainText(const QTextDocument& doc);
// The text between two document positions.
QString plainText(const QTextDocument& doc, int from, int to);

// Inserts text at the cursor (replacing its selection); CR LF, CR and LF start
// a new paragraph, a vertical tab becomes a line break.
void insertPlainText(QTextCursor& cursor, QStringView text, const QTextCharFormat& format);

int textLength(const QTextDocument& doc);
int toTextPosition(const QTextDocument& doc, int documentPosition);
enum class Snap { Back, Forward };
// Clamps to the text; a position inside a break snaps back or forward.
int toDocumentPosition(const QTextDocument& doc, int textPosition, Snap snap);

} // namespace richtext
