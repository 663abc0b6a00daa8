#pragma once
// The font families a list offers for choosing a font.

#include <QStringList>

class QWidget;

namespace shell {

// The families the font system reports, in its order; a family reported
// several times in a row is listed once.
QStringList FontFamilies();

// Replaces the items of list (QComboBox or QListWidget; other widgets are
// left alone) with FontFamilies(), showing "idMsgReadFonts" in the status
// bar meanwhile. The fonts of every output device come from the same font
// system here, so no device is asked for.
void FillFontList(QWidget* list);

} // namespace shell
