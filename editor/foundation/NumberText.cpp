/*
 * Writes numbers as text with "." as the separator and reads decimal text back. SingleToText tries
 * 6, 7, then 8 significant digits and keeps the first that reads back to the same float, else it
 * uses 9.
 */
#include "editor/foundation/NumberText.h"

#include <cmath>

namespace foundation {

QString SingleToText(float value)
{
    for (int digits = 6; digits < 9; ++digits) {
        const QString text = QString::number(double(value), 'g', digits);
        if (text.toFloat() == value)
            return text;
    }
    return QString::number(double(value), 'g', 9);
}

QString DoubleToText(double value, int maxDecimals)
{
    QString text = QString::number(value, 'f', maxDecimals);
    // Zeros are trimmed only after a decimal point, so 100 with 0 decimals stays "100", while 2.50
    // with 2 decimals becomes "2.5".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative that rounds to zero, e.g. -0.001 with 2 decimals, gives "-0.00", is trimmed
    // to "-0" and is returned as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

std::optional<double> ReadDecimal(const QString& text)
{
    QString plain = text.trimmed();
    // A comma counts as the separator only when there is no point, so "9,5" reads as 9.5, but
    // "1,000.5" is passed on unchanged.
    if (!plain.contains(QLatin1Char('.')))
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok); // C locale: "." only, no grouping
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace foundation
