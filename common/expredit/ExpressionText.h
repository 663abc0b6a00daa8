#pragma once
// The forms a text takes on its way through the expression editor.
//
// Callers hand over either a bare value or a headed text, "Name (Caption)|="
// followed by the value. The heading is shown apart from the value, and the
// text given back on Apply is built so that the owner, which drops
// everything up to the first "|:" or else the first "|=", recovers the value
// exactly, even when the value itself contains one of those separators.

#include <QString>
#include <QStringList>

#include <optional>

namespace expredit {

struct HeadedText {
    QString heading; // "" when the text came without one
    QString value;
};

// Splits off a heading of the form "<name> (<caption>)" followed by "|=" or
// "|:". A text whose beginning does not look like that is all value, so a
// rich text or an expression that merely contains "|=" is never cut.
HeadedText splitHeading(const QString& text);

// The text an Apply carries: the bare value when it holds no separator and
// there is no heading; heading "|=" value when only the heading needs one;
// heading "|:" value when the value itself holds "|:" or "|=".
QString joinForApply(const QString& heading, const QString& value);

// "{\rtf" followed later by "}", as the property model tells rich text apart.
bool isRichText(const QString& value);
// A script starts with the comment line "// Javascript"; it is only ever
// edited as text.
bool isScript(const QString& value);

// The text the expression editor starts from: "{Expression}" is empty; rich
// text and scripts pass unchanged; a leading "=" goes; a text in brackets or
// holding any of "[]()" passes; any other text names a field and is put in
// brackets.
QString textForEditing(const QString& text);

// The field an edited text names: a name in one pair of brackets ("[order
// date]"), or a bare name of letters, digits, "_" and blanks that does not
// begin with a digit. Nothing for any other text, which is an expression.
std::optional<QString> plainFieldName(const QString& text);

// The stored form of a data field's text applied in the expression editor:
// "", "{Expression}", rich text, scripts and a text with its "=" stay as
// they are; a name of a field of the record source (bare or in brackets) is
// stored as the bare name; any other text is an expression and gets its "=".
QString storedValueSource(const QString& applied, const QStringList& fields);

// A data field's stored value as the expression editor shows it, so that
// checking or applying the shown text unchanged gives what the page prints:
// an expression without its "=", a field in brackets, and a text that is
// neither (it prints as it stands) as that text in quotes; "{Expression}"
// is empty. While the fields are not known (no record source) a name cannot
// be told from a text: a bare text is shown in brackets, as the name it
// most likely is.
QString valueSourceForEditing(const QString& stored, const QStringList& fields);

enum class LineBreaks { CrLf, Lf };

// The breaks the text uses; CR LF (what the file formats expect) when it has none.
LineBreaks lineBreaksOf(const QString& text);
// Every CR LF and lone CR as LF, as the text widgets hold lines.
QString toEditorLines(const QString& text);
// LF back to the given breaks.
QString fromEditorLines(const QString& text, LineBreaks breaks);

} // namespace expredit
