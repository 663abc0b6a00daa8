// The conversion functions: CInt, CLng, CSng, CDbl, CCur, CBool, CStr, CDate,
// Str, Val, IsNumeric and Hex, with the run-time errors they raise.

#include "common/vb/Variant.h"

#include "common/vb/FormatMask.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace vb {

namespace {

// Val skips exactly these four blanks wherever they stand.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// "&H"/"&O" digits; values up to 16 bits are Integers and up to 32 bits
// Longs, both signed in two's complement. std::nullopt on a bad digit or
// more than 32 bits.
std::optional<double> radixValue(QStringView digits, int radix)
{
    // The check runs after each digit, so a value past 32 bits is refused before the quint64 could
    // wrap; empty digits give 0.
    quint64 value = 0;
    for (QChar c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0 || d >= radix)
            return std::nullopt;
        value = value * quint64(radix) + quint64(d);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // "FFFF" is 65535 and reads as Integer -1, "10000" is 65536 and stays a Long, and "FFFFFFFF"
    // reads as Long -1.
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    return double(qint32(quint32(value)));
}

std::optional<double> prefixedValue(QStringView t)
{
    // Only "&H" and "&O" are radix prefixes; "&" followed by any other letter is no number.
    if (t.size() < 2 || t[0] != u'&')
        return std::nullopt;
    const QChar kind = t[1].toUpper();
    if (kind == u'H')
        return radixValue(t.mid(2), 16);
    if (kind == u'O')
        return radixValue(t.mid(2), 8);
    return std::nullopt;
}

// A QDate gets midnight, and a QTime is placed on 1899-12-30, the same day ReadDateText uses for a
// time given alone.
QDateTime dateTimeOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return v.toDateTime();
    }
}

QString textOf(const QVariant& v)
{
    // Byte arrays are taken as UTF-8 text.
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// The value as a double for the numeric conversions.
double numberOf(const QVariant& v)
{
    // The numbers the engine's properties hold, read without the generic
    // conversion: a drag reads thousands of places.
    switch (v.typeId()) {
    // This fast path must come before varType, reading the stored value directly without a generic
    // QVariant conversion.
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::Float: return *static_cast<const float*>(v.constData());
    case QMetaType::Int: return *static_cast<const int*>(v.constData());
    case QMetaType::Short: return *static_cast<const short*>(v.constData());
    default: break;
    }
    switch (varType(v)) {
    case vbEmpty:
        return 0.0;
    case vbNull:
        throw Error(errInvalidUseOfNull);
    case vbBoolean:
        // True is -1, so CInt(True) is -1.
        return v.toBool() ? -1.0 : 0.0;
    case vbInteger:
    case vbLong:
    case vbSingle:
    case vbDouble:
        return v.toDouble();
    case vbCurrency:
        return v.value<Currency>().toDouble();
    case vbDate:
        return toOleDate(dateTimeOf(v));
    case vbString:
        // A text that parseNumber rejects, such as "abc", is a type mismatch rather than 0.
        if (const auto n = parseNumber(textOf(v)))
            return *n;
        throw Error(errTypeMismatch);
    default:
        throw Error(errTypeMismatch);
    }
}

template <typename Int>
Int wholeNumber(const QVariant& v)
{
    // The negated range test also rejects NaN, since every comparison with NaN is false; CInt of
    // 40000 is an overflow because it exceeds 32767.
    const double r = roundHalfEven(numberOf(v));
    if (!(r >= double(std::numeric_limits<Int>::min()) && r <= double(std::numeric_limits<Int>::max())))
        throw Error(errOverflow);
    return Int(r);
}

// Significant digits as VB shows them: plain up to 10^digits, then "1E+15";
// small numbers from 1E-05 on with an exponent.
QString numberText(double d, int digits, QChar decimalPoint)
{
    // Zero is returned as "0" directly, without going through the 'G' formatting.
    if (d == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(d, 'G', digits);
    if (decimalPoint != u'.')
        s.replace(u'.', decimalPoint);
    return s;
}

QString currencyText(const Currency& c, QChar decimalPoint)
{
    // The magnitude is computed in unsigned arithmetic so the most negative scaled value does not
    // overflow when negated.
    const quint64 magnitude = c.scaled < 0 ? quint64(0) - quint64(c.scaled) : quint64(c.scaled);
    QString s = QString::number(magnitude / 10000);
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    // Scaled 12500 gives "1" and the fraction "2500", trimmed to "25", so the text is "1.25";
    // -50000 gives "-5" with no decimal point.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        s += decimalPoint + fraction;
    return c.scaled < 0 ? u'-' + s : s;
}

// The digits of a whole number, written straight: a text for each record
// printed without asking the locale.
QString wholeText(qint64 n)
{
    // Twenty places hold any 64-bit magnitude; digits fill from the right.
    char16_t digits[20];
    qsizetype at = std::size(digits);
    quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    do {
        digits[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const qsizetype length = qsizetype(std::size(digits)) - at + (n < 0 ? 1 : 0);
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    if (n < 0)
        *out++ = u'-';
    std::copy(digits + at, std::end(digits), out);
    return text;
}

// A whole number's text, where it has no decimal point (plain digits up to
// 10^15, as the general way writes them); nullopt for every other number.
std::optional<QString> wholeNumberText(const QVariant& v, VarType type)
{
    // A Double of 3.0 gives "3", while 2.5, 1e15 and a Currency give nullopt and take the general
    // path.
    if (type == vbInteger || type == vbLong)
        return wholeText(v.toLongLong());
    if (type == vbDouble) {
        const double d = v.toDouble();
        if (d > -1e15 && d < 1e15 && d == std::trunc(d))
            return wholeText(qint64(d));
    }
    return std::nullopt;
}

QString numberTextOf(const QVariant& v, VarType type, QChar decimalPoint)
{
    if (std::optional<QString> whole = wholeNumberText(v, type))
        return *std::move(whole);
    return format::numberTextGeneral(v, decimalPoint);
}

} // namespace

QString format::numberTextGeneral(const QVariant& v, QChar decimalPoint)
{
    switch (varType(v)) {
    case vbInteger:
    case vbLong:
        return QString::number(v.toLongLong());
    case vbSingle:
        return numberText(double(v.toFloat()), 7, decimalPoint);
    case vbCurrency:
        return currencyText(v.value<Currency>(), decimalPoint);
    default:
        return numberText(v.toDouble(), 15, decimalPoint);
    }
}

std::optional<double> parseNumber(const QString& text)
{
    // A trimmed text longer than MaxNumberText is treated as empty and refused without being
    // parsed.
    const QString t = QStringView(text).trimmed().size() > MaxNumberText ? QString() : text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(u'&'))
        return prefixedValue(t);
    bool ok = false;
    // The user's locale is tried first, then the C locale, so "1.5" still reads where the decimal
    // point is a comma; infinite results are refused.
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

qint16 CInt(const QVariant& v) { return wholeNumber<qint16>(v); }
qint32 CLng(const QVariant& v) { return wholeNumber<qint32>(v); }

float CSng(const QVariant& v)
{
    const double d = numberOf(v);
    // A value beyond the float range is an overflow instead of becoming infinity.
    if (std::fabs(d) > double(FLT_MAX))
        throw Error(errOverflow);
    return float(d);
}

double CDbl(const QVariant& v) { return numberOf(v); }

Currency CCur(const QVariant& v)
{
    // A Currency is returned as it is, so its exact scaled value never passes through a double.
    if (varType(v) == vbCurrency)
        return v.value<Currency>();
    return Currency::fromDouble(numberOf(v));
}

bool CBool(const QVariant& v)
{
    switch (varType(v)) {
    case vbBoolean:
        return v.toBool();
    case vbCurrency:
        return v.value<Currency>().scaled != 0;
    case vbString: {
        const QString t = textOf(v).trimmed();
        // "True" and "False" are matched case-insensitively after trimming; any other text must
        // parse as a number, or numberOf throws a type mismatch.
        if (t.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        return numberOf(v) != 0.0;
    }
    default:
        return numberOf(v) != 0.0;
    }
}

QString DisplayText(const QVariant& v)
{
    // Empty and Null give an empty text rather than an error, and any conversion error falls back
    // to QVariant::toString.
    if (isEmpty(v) || isNull(v))
        return QString();
    try {
        return CStr(v);
    } catch (const Error&) {
        return v.toString();
    }
}

QString CStr(const QVariant& v)
{
    const VarType type = varType(v);
    switch (type) {
    case vbEmpty:
        return QString();
    case vbNull:
        throw Error(errInvalidUseOfNull);
    case vbBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case vbInteger:
    case vbLong:
    case vbSingle:
    case vbDouble:
    // Currency reaches this case too, but wholeNumberText returns nullopt for it, so it always
    // uses the locale's decimal point.
    case vbCurrency:
        // A whole number has no decimal point to ask the locale for.
        if (std::optional<QString> whole = wholeNumberText(v, type))
            return *std::move(whole);
        return format::numberTextGeneral(v, QLocale().decimalPoint().front());
    case vbDate:
        return format::generalDateText(dateTimeOf(v), QLocale());
    case vbString:
        return textOf(v);
    default:
        // Any other type QVariant can turn into text is accepted; the rest are a type mismatch.
        if (v.canConvert<QString>())
            return v.toString();
        throw Error(errTypeMismatch);
    }
}

QString Str(const QVariant& v)
{
    const VarType t = varType(v);
    if (t == vbNull)
        throw Error(errInvalidUseOfNull);
    if (t == vbBoolean || t == vbDate)
        return CStr(v);
    // Texts and Empty are converted with CDbl first, so Str("abc") throws a type mismatch and
    // Str(Empty) is " 0".
    const QVariant number = isNumber(v) ? v : QVariant(CDbl(v));
    const QString s = numberTextOf(number, varType(number), u'.');
    // Str always uses "." and gives a non-negative number a leading space: Str(5) is " 5", Str(-5)
    // is "-5".
    return s.startsWith(u'-') ? s : u' ' + s;
}

QDateTime CDate(const QVariant& v)
{
    switch (varType(v)) {
    case vbDate:
        return dateTimeOf(v);
    case vbString:
        // Texts are read in the current locale; the other kinds go through their number, so Null
        // raises invalid use of Null.
        if (const std::optional<QDateTime> dt = ReadDateText(textOf(v), QLocale()))
            return *dt;
        throw Error(errTypeMismatch);
    default:
        return fromOleDate(numberOf(v));
    }
}

QVariant convert(VarType type, const QVariant& v)
{
    switch (type) {
    case vbInteger: return QVariant::fromValue(CInt(v));
    case vbLong: return QVariant::fromValue(CLng(v));
    case vbSingle: return QVariant::fromValue(CSng(v));
    case vbDouble: return QVariant::fromValue(CDbl(v));
    case vbCurrency: return QVariant::fromValue(CCur(v));
    case vbDate: return QVariant::fromValue(CDate(v));
    case vbString: return QVariant::fromValue(CStr(v));
    case vbBoolean: return QVariant::fromValue(CBool(v));
    // vbVariant returns the value unchanged; any type not listed is a type mismatch.
    case vbVariant: return v;
    default: throw Error(errTypeMismatch);
    }
}

double Val(const QString& text)
{
    // Blanks anywhere are skipped; a text without them is read as it is,
    // not copied a character at a time.
    // Read through a const reference: indexing a shared copy would detach it,
    // copying a text of millions of characters only to look at it.
    const bool blanks = text.contains(u' ') || text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r');
    QString withoutBlanks;
    if (blanks) {
        withoutBlanks.reserve(text.size());
        for (QChar c : text)
            if (!isBlank(c))
                withoutBlanks += c;
    }
    // Binding a const reference avoids copying text when it has no blanks; Val("1 2 3") reads
    // "123" and gives 123.
    const QString& s = blanks ? withoutBlanks : text;

    if (s.startsWith(u'&') && s.size() >= 2) {
        const QChar kind = s[1].toUpper();
        const int radix = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (radix == 0)
            return 0.0;
        qsizetype end = 2;
        // Only the leading run of valid digits is read: "&HFFz" gives 255, while "&Z" and "&H"
        // alone give 0.
        while (end < s.size() && HexDigitValue(s[end]) >= 0 && HexDigitValue(s[end]) < radix)
            ++end;
        const auto value = radixValue(QStringView(s).mid(2, end - 2), radix);
        if (!value)
            throw Error(errOverflow);
        return *value;
    }

    // Sign, digits, decimal point, digits, exponent (E or D) with digits.
    QByteArray number;
    qsizetype i = 0;
    auto isAsciiDigit = [&](qsizetype at) { return at < s.size() && s[at] >= u'0' && s[at] <= u'9'; };
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        number += char(s[i++].unicode());
    bool digits = false;
    // Leading zeros change nothing; more whole digits than a double holds
    // overflow, told before millions of them are read as a number.
    constexpr qsizetype MostWholeDigits = 310;
    // Every zero followed by another digit is skipped, so "007" reads "7" and "0" alone keeps its
    // zero.
    while (i + 1 < s.size() && s[i] == u'0' && isAsciiDigit(i + 1)) {
        ++i;
        digits = true;
    }
    while (isAsciiDigit(i)) {
        number += char(s[i++].unicode());
        digits = true;
        // Only an exponent could still bring it back into range.
        if (number.size() == MostWholeDigits + 1) {
            const QStringView rest = QStringView(s).mid(i);
            if (!rest.contains(u'E', Qt::CaseInsensitive) && !rest.contains(u'D', Qt::CaseInsensitive))
                throw Error(errOverflow);
        }
    }
    if (i < s.size() && s[i] == u'.') {
        number += '.';
        ++i;
        while (isAsciiDigit(i)) {
            number += char(s[i++].unicode());
            digits = true;
        }
    }
    // A text with no digits, such as "abc" or ".", is 0 rather than an error.
    if (!digits)
        return 0.0;
    if (i < s.size() && QStringLiteral("EeDd").contains(s[i])) {
        qsizetype j = i + 1;
        QByteArray exponent = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent += char(s[j++].unicode());
        // An exponent counts only when digits follow, so "12E" is 12 and "1.5D2" is 150.
        if (isAsciiDigit(j)) {
            while (isAsciiDigit(j))
                exponent += char(s[j++].unicode());
            number += exponent;
        }
    }
    bool ok = false;
    // The collected text always uses ".", so it is read in the C locale whatever the user's
    // locale; "1E400" becomes infinite and is an overflow.
    const double d = QLocale::c().toDouble(QString::fromLatin1(number), &ok);
    if (!std::isfinite(d))
        throw Error(errOverflow);
    return ok ? d : 0.0;
}

bool IsNumeric(const QVariant& v)
{
    switch (varType(v)) {
    // Empty counts as numeric, Date does not, and a text is numeric exactly when parseNumber
    // accepts it.
    case vbEmpty:
    case vbBoolean:
    case vbInteger:
    case vbLong:
    case vbSingle:
    case vbDouble:
    case vbCurrency:
        return true;
    case vbString:
        return parseNumber(textOf(v)).has_value();
    default:
        return false;
    }
}

QString Hex(qint64 value)
{
    // Negative Longs are written as 32-bit two's complement: Hex(-1) is "FFFFFFFF".
    if (value < qint64(std::numeric_limits<qint32>::min()) || value > qint64(0xFFFFFFFFll))
        throw Error(errOverflow);
    return QString::number(quint32(value), 16).toUpper();
}

QString Hex(const QVariant& value)
{
    // An Integer keeps its 16 bits: Hex(CInt(-1)) is "FFFF".
    if (varType(value) == vbInteger && value.toInt() < 0)
        return QString::number(quint16(value.toInt()), 16).toUpper();
    // Other kinds are rounded first; NaN fails the range test and is an overflow.
    const double r = roundHalfEven(numberOf(value));
    if (!(r >= double(std::numeric_limits<qint32>::min()) && r <= 4294967295.0))
        throw Error(errOverflow);
    return Hex(qint64(r));
}

// Callers compare the result with their radix, so for octal the digits 8, 9 and letters are
// refused as well.
int HexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace vb
