// The named formats of the format language: one place for Format() in
// expressions and for the Format property of a control.

#include "common/vb/Format.h"

#include "common/vb/FormatMask.h"
#include "common/vb/Variant.h"

#include <cmath>

namespace vb {

namespace {

// FormatNamed relies on this order: every kind up to ShortTime is a date format, every kind from
// YesNo on a word format.
enum class Named {
    GeneralDate, LongDate, MediumDate, ShortDate, LongTime, MediumTime, ShortTime,
    GeneralNumber, Currency, Euro, Fixed, Standard, Percent, Scientific, YesNo, TrueFalse, OnOff,
};

struct NamedFormat {
    const char* name;
    Named kind;
};

// Names are written lower case with single blanks, the form namedKind brings its key to.
constexpr NamedFormat kNamed[] = {
    {"general date", Named::GeneralDate},   {"long date", Named::LongDate},     {"medium date", Named::MediumDate},
    {"short date", Named::ShortDate},       {"long time", Named::LongTime},     {"medium time", Named::MediumTime},
    {"short time", Named::ShortTime},       {"general number", Named::GeneralNumber},
    {"currency", Named::Currency},          {"euro", Named::Euro},              {"fixed", Named::Fixed},
    {"standard", Named::Standard},          {"percent", Named::Percent},        {"scientific", Named::Scientific},
    {"yes/no", Named::YesNo},               {"true/false", Named::TrueFalse},   {"on/off", Named::OnOff},
};

bool namedKind(const QString& name, Named& kind)
{
    constexpr qsizetype kLongestName = 32; // "General Number" with blanks to spare
    if (name.size() > kLongestName)
        return false; // a long mask is no name: not even looked at
    // simplified trims and collapses blanks, so " Short   DATE " matches "short date".
    const QString key = name.simplified().toLower();
    for (const NamedFormat& n : kNamed) {
        if (key == QLatin1String(n.name)) {
            kind = n.kind;
            return true;
        }
    }
    return false;
}

bool german(const QLocale& locale)
{
    return locale.language() == QLocale::German;
}

// A clock with AM and PM in the locale's short time ("h:mm AP").
bool twelveHours(const QLocale& locale)
{
    // Any 'A' or 'a' in the short time pattern counts as a 12-hour clock.
    return locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('A'), Qt::CaseInsensitive);
}

// "1.23E+03": the mantissa with its decimals, the exponent with two digits at least.
QString scientific(double value, int decimals, const QLocale& locale)
{
    // Example: 1234 gives exponent 3 and mantissa 1.234; 0 gives exponent 0. A negative value
    // keeps its sign in the mantissa, and the mask then gives it a leading "-".
    int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
    double mantissa = value / std::pow(10.0, exponent);
    const QString rounded = Format(mantissa, DecimalsMask(QStringLiteral("0"), decimals), locale);
    // Rounding may carry the mantissa to 10 (9.999 -> 10.00).
    if (std::fabs(Val(QString(rounded).replace(locale.decimalPoint(), QStringLiteral(".")))) >= 10) {
        ++exponent;
        mantissa = value / std::pow(10.0, exponent);
    }
    const QString sign = exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    // Example: 0.00123 gives "1.23E-03".
    return Format(mantissa, DecimalsMask(QStringLiteral("0"), decimals), locale) + sign
         + QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
}

QString words(bool on, Named kind, const QLocale& locale)
{
    const bool de = german(locale);
    switch (kind) {
    // German words for a German locale, English ones for any other; the default branch serves
    // OnOff.
    case Named::YesNo: return on ? (de ? QStringLiteral("Ja") : QStringLiteral("Yes")) : (de ? QStringLiteral("Nein") : QStringLiteral("No"));
    case Named::TrueFalse:
        return on ? (de ? QStringLiteral("Wahr") : QStringLiteral("True")) : (de ? QStringLiteral("Falsch") : QStringLiteral("False"));
    default: return on ? (de ? QStringLiteral("Ein") : QStringLiteral("On")) : (de ? QStringLiteral("Aus") : QStringLiteral("Off"));
    }
}

QString dateText(const QDateTime& dt, Named kind, const QLocale& locale)
{
    switch (kind) {
    case Named::GeneralDate: return format::generalDateText(dt, locale);
    case Named::LongDate: return locale.toString(dt.date(), QLocale::LongFormat);
    // Day and year come from the masks "dd" and "yy", so a December date in German prints like
    // "05-Dez-24".
    case Named::MediumDate: {
        // The month's short name as the format language writes it: "Dez", not "Dez.".
        QString month = locale.monthName(dt.date().month(), QLocale::ShortFormat);
        if (month.endsWith(QLatin1Char('.')))
            month.chop(1);
        return Format(dt, QStringLiteral("dd"), locale) + QLatin1Char('-') + month + QLatin1Char('-')
             + Format(dt, QStringLiteral("yy"), locale);
    }
    case Named::ShortDate: return format::shortDateText(dt.date(), locale);
    case Named::LongTime: return format::timeText(dt.time(), locale);
    case Named::MediumTime:
        // Medium time adds AM/PM only on a 12-hour locale; short time (the default branch) is
        // always "hh:nn".
        return Format(dt, twelveHours(locale) ? QStringLiteral("hh:nn AMPM") : QStringLiteral("hh:nn"), locale);
    default: return Format(dt, QStringLiteral("hh:nn"), locale);
    }
}

QString numberText(const QVariant& value, Named kind, int decimals, const QLocale& locale)
{
    const double number = CDbl(value);
    switch (kind) {
    case Named::GeneralNumber: {
        // As many places as the number has, no grouping, the locale's decimal sign.
        QString text = QString::number(number, 'g', 15).toUpper();
        text.replace(QLatin1Char('.'), locale.decimalPoint());
        return text;
    }
    // An empty symbol lets the locale use its own currency symbol.
    case Named::Currency: return locale.toCurrencyString(number, QString(), decimals);
    case Named::Euro: return locale.toCurrencyString(number, QStringLiteral("\u20AC"), decimals);
    case Named::Fixed: return Format(number, DecimalsMask(QStringLiteral("0"), decimals), locale);
    case Named::Standard: return Format(number, DecimalsMask(QStringLiteral("#,##0"), decimals), locale);
    // The trailing "%" makes Format multiply by 100: 0.125 gives "12.50%".
    case Named::Percent: return Format(number, DecimalsMask(QStringLiteral("0"), decimals) + QLatin1Char('%'), locale);
    default: return scientific(number, decimals, locale);
    }
}

} // namespace

bool IsNamedFormat(const QString& name)
{
    Named kind;
    return namedKind(name, kind);
}

std::optional<QString> FormatNamed(const QVariant& value, const QString& name, const QLocale& locale, int decimals)
{
    Named kind;
    if (!namedKind(name, kind))
        return std::nullopt;
    // This check comes after the name lookup, so an unknown name gives nullopt even for Null.
    if (isNull(value) || isEmpty(value))
        return QString();
    // Any negative count means two places; 0 means no decimal point.
    const int places = decimals >= 0 ? decimals : 2;
    const bool dateFormat = kind <= Named::ShortTime;
    const bool wordFormat = kind >= Named::YesNo;
    // CDate, CBool and CDbl may throw Error; any such value comes back as CStr(value).
    try {
        // Date formats go before the numeric check, so they apply to whatever CDate accepts.
        if (dateFormat)
            return dateText(CDate(value), kind, locale);
        // Booleans and dates pass on to the word and number formats.
        if (!IsNumeric(value) && varType(value) != vbBoolean && varType(value) != vbDate)
            return CStr(value); // text that is no number stays as it is
        if (wordFormat)
            return words(CBool(value), kind, locale);
        return numberText(value, kind, places, locale);
    } catch (const Error&) {
        return CStr(value);
    }
}

QString DecimalsMask(const QString& integerPart, int decimals)
{
    // A count of 0 or less leaves integerPart unchanged; "#,##0" with 3 gives "#,##0.000".
    return decimals > 0 ? integerPart + QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : integerPart;
}

} // namespace vb
