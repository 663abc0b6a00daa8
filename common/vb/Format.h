#pragma once
// Format(value, mask): display masks for numbers and dates.
//
// Number masks: "0" a digit or 0, "#" a digit or nothing, "." the decimal
// separator, "," between digit placeholders groups thousands (a "," right of
// the last integer placeholder divides by 1000), "%" multiplies by 100.
// Digits beyond the integer placeholders go to the leftmost one. Rounding is
// half away from zero on the value's 15 significant digits (2.675 -> "2.68").
// Up to four sections separated by ";": positive, negative (the sign is then
// the section's own), zero, and Null. Without a negative section a negative
// value gets a leading "-", unless it rounds to zero.
//
// Date masks: d dd ddd dddd ddddd dddddd, w ww (Sunday first, the week of
// 1 January is week 1), m mm mmm mmmm, q, y yy yyyy, h hh, n nn, s ss,
// ttttt, c, AM/PM am/pm A/P a/p AMPM (12-hour clock). "m"/"mm" right after
// an hour or right before seconds means minutes.
//
// Both: "\x" and "..." are literal text; "/" and ":" are the locale's date
// and time separators; other characters are themselves. "." and "," become
// the locale's decimal and group separators.
//
// A mask with "0" or "#" is a number mask, else one with date letters a date
// mask. A named format (see FormatNamed) is taken by its name. Values that do not fit the mask (a non-numeric text for a number
// mask) come back as CStr(value). Null and Empty give "" (or the fourth
// section's literals for Null). An empty mask gives CStr(value).

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace vb {

// The named formats (any case, blanks as written): General Date, Long
// Date, Medium Date, Short Date, Long Time, Medium Time, Short Time,
// General Number, Currency, Euro, Fixed, Standard, Percent, Scientific,
// Yes/No, True/False and On/Off, in the locale's forms (German words for a
// German locale). decimals counts the places of the number formats (-1:
// two). nullopt when name is none of them; a value that does not fit the
// format comes back as CStr(value), Null and Empty as "".
std::optional<QString> FormatNamed(const QVariant& value, const QString& name, const QLocale& locale,
                                   int decimals = -1);
bool IsNamedFormat(const QString& name);
// The mask of a number with that many decimals: "0" and 2 give "0.00",
// "#,##0" and 0 "#,##0".
QString DecimalsMask(const QString& integerPart, int decimals);

QString Format(const QVariant& value, const QString& mask);
QString Format(const QVariant& value, const QString& mask, const QLocale& locale);

} // namespace vb
