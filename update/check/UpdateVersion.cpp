/*
 * Turns version parts and text from outside into numbers and display forms. ReadOutsideNumber
 * wraps vb::Val, and ReadUpdateVersion builds on it; UpdateVersionNumber packs three parts into
 * one number; UpdateVersionText formats it; UpdateVersionChange compares two display forms.
 */
#include "update/check/UpdateVersion.h"

#include "common/vb/Format.h"
#include "common/vb/Variant.h"

#include <cmath>
#include <limits>

double ReadOutsideNumber(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        const double infinity = std::numeric_limits<double>::infinity();
        // The sign comes from the first non-blank character, so "-1e999" reads as minus infinity
        // and "1e999" as plus infinity.
        return text.trimmed().startsWith(QLatin1Char('-')) ? -infinity : infinity;
    }
}

double UpdateVersionNumber(qint32 major, qint32 minor, qint32 revision)
{
    // Computed in double so large parts cannot overflow an int: 5, 6, 120 give 5000000 + 60000 +
    // 120 = 5060120.
    return major * 1000000.0 + minor * 10000.0 + revision;
}

QString UpdateVersionText(double number)
{
    return vb::Format(number, QStringLiteral("##0\\.00\\.0000"), QLocale::c());
}

double ReadUpdateVersion(const QString& text)
{
    // "5.06.0120" becomes "5060120" and reads 5060120; an infinity becomes 0.
    const double number = ReadOutsideNumber(QString(text).remove(QLatin1Char('.')));
    return std::isfinite(number) ? number : 0;
}

QString UpdateVersionChange(double number, double other)
{
    QString text = UpdateVersionText(number);
    if (other > 0) {
        const QString otherText = UpdateVersionText(other);
        // Blanking stops at the first character that differs: 6010000 against 5060120 differs in
        // the first character, so nothing is blanked.
        for (qsizetype i = 0; i < otherText.size() && i < text.size(); ++i) {
            if (text.at(i) != otherText.at(i))
                break;
            text[i] = QLatin1Char(' ');
        }
    }
    return text;
}
