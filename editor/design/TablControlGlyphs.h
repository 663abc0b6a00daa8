#pragma once
// Check glyphs of check boxes and option buttons. The engine names a glyph
// by its code in the classic Windows symbol font; here it becomes the Unicode
// symbol of the same picture, drawn in a font the installation carries.

#include <QString>

namespace TablControlGlyphs {

// The font the glyphs are drawn in.
QString SymbolFontFamily();
// The symbol for the engine's glyph code (its first character); a code
// without a symbol is drawn as the character itself; "" stays "".
QString GlyphFor(const QString& checkedChar);

} // namespace TablControlGlyphs
