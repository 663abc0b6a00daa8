#pragma once
// Numbers kept as text in settings and font strings: always written with
// "." as decimal separator, read with "." or ",", so that a change of the
// user's locale never turns a stored value into a different number.

#include <QString>

#include <optional>

namespace foundation {

// The shortest text that reads back to exactly this number ("57", "57.5").
QString SingleToText(float value);
QString DoubleToText(double value, int maxDecimals);

// A plain decimal number ("9.5", "9,5", " 8 "); nullopt for anything else.
std::optional<double> ReadDecimal(const QString& text);

} // namespace foundation
