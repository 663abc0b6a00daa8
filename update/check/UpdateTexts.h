#pragma once
// The update tools' own texts in the language their caller set: 1 German,
// any other number English. A text is written in English where it is used;
// its German comes from the table beside this.

#include <QString>

// The text in the language; the English text itself when no German is kept.
QString UpdateText(const char* english, qint16 language);
