#pragma once
// Font strings: a font kept as one line of text, five fields joined by ";":
// "FONT", the face name, the size in points, bold 1/0, italic 1/0
// ("FONT;Tahoma;8;0;0"). Only a text beginning with "FONT;" (case counts)
// is a font string; every other text is left alone. The size is written
// with "." as decimal separator and read with "." or ",".

#include <QString>
#include <QVariant>

#include <optional>

class QFont;

struct FontString {
    static bool IsFontString(const QString& text);
    static QString Make(const QString& name, double pointSize, bool bold, bool italic);
};

namespace shell {

QString FontToString(const QFont& font);

// Sets name, size (whole points, halves to even), bold and italic from a
// font string; each field that is missing or unusable leaves its attribute
// as it was. Never fails.
void ApplyFontString(QFont& font, const QString& text);

// "Tahoma; 8pt" with "; Bold" and "; Italic" added; "" for a value that is
// no font string. A font string with fewer than five fields, or whose size,
// bold or italic field is no number, throws vb::Error.
QString FontDisplayText(const QVariant& value);

// Dropped text becomes a number only when it has a fractional part read
// with "." as decimal point ("1.5" -> 1.5; "12", "abc", "2.0" unchanged);
// Null and Empty give Empty.
QVariant NormalizeNumber(const QVariant& value);

// A typed font size: a whole number of points above 0 (blanks around it
// aside; "12,0" and "12.0" are 12); nothing for any other text. Wherever a
// size is typed (the toolbar's box, the grid's row) this one rule holds.
std::optional<qint16> FontSizeFromText(const QString& text);

// No font family has a name near this long.
constexpr int MaxFontNameLength = 255;

// A typed font name: a font the font boxes list (the fonts of the active
// report's printer), found with case and outer blanks aside and given back
// as the list spells it; nothing for any other text. Wherever a name is
// typed (the toolbar's box, the grid's row) this one rule holds.
std::optional<QString> FontNameFromText(const QString& text);

} // namespace shell
