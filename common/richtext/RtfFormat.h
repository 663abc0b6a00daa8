#pragma once
// What the reader stores in a QTextDocument beyond Qt's own formats, so that
// the writer gives a font back the charset and family it was read with.

#include <QTextFormat>

namespace richtext {

// Char format properties: the \fcharset of the font (-1: none) and its family
// kind ("swiss", "roman", "modern", "script", "decor", "tech", "nil"; empty:
// none). Changing a selection's font sets both back to "none".
constexpr int FontCharsetProperty = QTextFormat::UserProperty + 0x5201;
constexpr int FontKindProperty = QTextFormat::UserProperty + 0x5202;

// Limits that keep damaged input from asking for absurd layouts.
constexpr int MaxHalfPoints = 3276;  // 1638 pt
constexpr int MaxTwips = 31680;      // 22 inches

} // namespace richtext
