#pragma once
// The texts the Access stand-ins give in their errors: written in English
// through QCoreApplication::translate, their German in a table that the
// converter adds when the user chose German (see vb/GermanTexts.h).

#include "common/vb/GermanTexts.h"

#include <QString>

#include <span>

namespace msaccess {

// The text in the installed language ("Access" context).
QString accessText(const char* english);

std::span<const vb::GermanText> germanTexts();

} // namespace msaccess
