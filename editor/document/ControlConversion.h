#pragma once
// The content conversions of a control that changes its type: a text
// literal as a value source (="..." with every quote of the text doubled)
// and the formatting a rich text shows at its start (found without a
// widget, common/richtext/RichTextConversion.h).

#include "common/richtext/RichTextConversion.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace document {

// ="text" with every double quote of the text doubled, so that the text
// stays a literal whatever it holds.
QString TextLiteral(const QString& text);
// The text of a value source that is one text literal (="..." whose inner
// quotes all come in pairs), undoubled; nullopt for anything else (a field,
// an expression such as ="a" & "b").
std::optional<QString> TextOfLiteral(const QString& valueSource);

// The formatting taken over from a rich text, and its plain text.
using RichTextFormat = richtext::RichTextFormat;

} // namespace document
