#pragma once
// The content conversions of a control that changes its type: a text
// literal as a value source (="..." with every quote of the text doubled)
// and the formatting a rich text shows at its start.

#include <QString>
#include <QVariant>

#include <optional>

namespace richtext {
class RichTextBox;
}

namespace document {

// ="text" with every double quote of the text doubled, so that the text
// stays a literal whatever it holds.
QString TextLiteral(const QString& text);
// The text of a value source that is one text literal (="..." whose inner
// quotes all come in pairs), undoubled; nullopt for anything else (a field,
// an expression such as ="a" & "b").
std::optional<QString> TextOfLiteral(const QString& valueSource);

// The formatting taken over from a rich text; an attribute that stays
// mixed is Null, so its write changes nothing.
struct RichTextFormat {
    QVariant FontName;
    QVariant FontSize;
    QVariant FontBold;
    QVariant FontItalic;
    QVariant FontUnderline;
    QVariant ForeColor;
};

// Loads rtf into the box and finds the first five-character window, stepping
// by two, with one font and size; when there is none, the first character.
RichTextFormat DetectRichTextFormat(richtext::RichTextBox& box, const QString& rtf);

// The rich text of a plain text in one font (the box is left holding it).
QString RichTextOf(richtext::RichTextBox& box, const QString& text, const QString& fontName, const QVariant& fontSize,
                   bool bold, bool italic, bool underline, qint32 color);

} // namespace document
