#pragma once
// The conversions between plain and rich text of a control that changes its
// type, done by a rich-text box as the report window does them.

#include "editor/document/ControlConversion.h"

#include <QString>
#include <QVariant>

namespace richtext {
class RichTextBox;
}

namespace document {

// Loads rtf into the box and finds the first five-character window, stepping
// by two, with one font and size; when there is none, the first character.
// The text is the box's whole plain text.
RichTextFormat DetectRichTextFormat(richtext::RichTextBox& box, const QString& rtf);

// The rich text of a plain text in one font (the box is left holding it).
QString RichTextOf(richtext::RichTextBox& box, const QString& text, const QString& fontName, const QVariant& fontSize,
                   bool bold, bool italic, bool underline, qint32 color);

} // namespace document
