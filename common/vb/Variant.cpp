// Errors, the Empty and Null values, VarType, rounding and OLE dates.

#include "common/vb/Variant.h"
#include "common/vb/GermanTexts.h"

#include <QMetaType>
#include <QTimeZone>

#include <cmath>

namespace vb {

namespace {

// Makes vb::Currency known by name and convertible with QVariant::toDouble()
// and toString() before any value is created.
const bool g_currencyRegistered = [] {
    qRegisterMetaType<Currency>("vb::Currency");
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    QMetaType::registerConverter<Currency, QString>([](const Currency& c) { return CStr(QVariant::fromValue(c)); });
    return true;
}();

// A scaled product such as 0.00015 * 10000 lands on 1.4999999999999998;
// reading it at 15 significant digits gives back the decimal 1.5 that was
// meant, so halves written in decimal round as written.
double decimalProduct(double v, double factor)
{
    const double product = v * factor;
    if (!std::isfinite(product))
        return product;
    // A whole product below 10^15 reads back as itself: twips and most
    // amounts skip the text round trip.
    if (std::abs(product) < 1e15 && product == std::trunc(product))
        return product;
    return QString::number(product, 'g', 15).toDouble();
}

} // namespace

Error::Error(int number, QString description, QString source)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source))
{
}

// The description comes from standardDescription: Error(6) reads as the translated "Overflow".
Error::Error(int number) : Error(number, standardDescription(number)) {}

// Any number not listed, 0 and negatives included, gets the generic application-defined text.
QString Error::standardDescription(int number)
{
    switch (number) {
    case 3: return translated("Return without GoSub");
    case 5: return translated("Invalid procedure call or argument");
    case 6: return translated("Overflow");
    case 7: return translated("Out of memory");
    case 9: return translated("Subscript out of range");
    case 11: return translated("Division by zero");
    case 13: return translated("Type mismatch");
    case 52: return translated("Bad file name or number");
    case 53: return translated("File not found");
    case 55: return translated("File already open");
    case 58: return translated("File already exists");
    case 61: return translated("Disk full");
    case 62: return translated("Input past end of file");
    case 70: return translated("Permission denied");
    case 75: return translated("Path/File access error");
    case 76: return translated("Path not found");
    case 91: return translated("Object variable or With block variable not set");
    case 93: return translated("Invalid pattern string");
    case 94: return translated("Invalid use of Null");
    case 380: return translated("Invalid property value");
    case 438: return translated("Object doesn't support this property or method");
    default: return translated("Application-defined or object-defined error");
    }
}

// The text is rebuilt into m_what on each call, so the pointer is valid only until the next what()
// on the same Error or its destruction. When building it runs out of memory, a fixed literal keeps
// the noexcept promise.
const char* Error::what() const noexcept
{
    try {
        m_what = QStringLiteral("Error %1: %2").arg(m_number).arg(m_description).toStdString();
        return m_what.c_str();
    } catch (const std::bad_alloc&) {
        return "vb::Error";
    }
}

// Example: 1.23456 gives 12345.6 from decimalProduct, then 12346 from roundHalfEven, so it is
// stored as 12346 ten-thousandths. A written half such as 0.00005 reads as 0.5 and rounds to the
// even 0. A result outside the signed 64-bit range throws errOverflow.
Currency Currency::fromDouble(double v)
{
    const double scaled = roundHalfEven(decimalProduct(v, 10000.0));
    // The limits of a 64-bit count of ten-thousandths; NaN fails both tests.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        throw Error(errOverflow);
    return Currency{qint64(scaled)};
}

// Empty is the invalid QVariant, and Null is a valid QVariant holding nullptr, so a Null is never
// Empty.
QVariant Empty() { return QVariant(); }
QVariant Null() { return QVariant::fromValue(nullptr); }

bool isEmpty(const QVariant& v) { return !v.isValid(); }
bool isNull(const QVariant& v) { return v.metaType() == QMetaType::fromType<std::nullptr_t>(); }

// Unsigned and 64-bit integers are judged by their value, not their type: a UInt of 70000 is
// vbLong, and a LongLong of 3000000000 is vbDouble.
VarType varType(const QVariant& v)
{
    if (!v.isValid())
        return vbEmpty;
    const QMetaType type = v.metaType();
    // Currency is a registered custom type with an id known only at run time, so it is tested
    // before the switch on built-in ids.
    if (type == QMetaType::fromType<Currency>())
        return vbCurrency;
    switch (type.id()) {
    case QMetaType::Nullptr:
        return vbNull;
    case QMetaType::Bool:
        return vbBoolean;
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return vbInteger;
    case QMetaType::UShort:
        // A ushort above 32767 does not fit a 16-bit Integer: 40000 gives vbLong, and 100 gives
        // vbInteger.
        return v.value<ushort>() > 32767 ? vbLong : vbInteger;
    case QMetaType::Int:
        return vbLong;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()
                   ? vbLong : vbDouble;
    }
    case QMetaType::Float:
        return vbSingle;
    case QMetaType::Double:
        return vbDouble;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return vbDate;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return vbString;
    // Every other type, a QVariantList included, is reported as vbObject.
    default:
        return vbObject;
    }
}

bool isNumber(const QVariant& v)
{
    const VarType t = varType(v);
    // True only for VarTypes whose values lie from vbInteger to vbCurrency.
    return t >= vbInteger && t <= vbCurrency;
}

// Examples: 2.5 gives 2 and 3.5 gives 4. For -2.5, floor gives -3 with a diff of 0.5; fmod(-3, 2)
// is -1, so the result is -2. Infinity and NaN come back unchanged.
double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    const double whole = std::floor(v);
    const double diff = v - whole;
    if (diff < 0.5)
        return whole;
    if (diff > 0.5)
        return whole + 1.0;
    return std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
}

// Example: 1.005 to 2 decimals uses factor 100. decimalProduct yields 100.5 rather than
// 100.49999999999999, halves to even give 100, and the result is 1. 2.675 yields 267.5, then 268,
// then 2.68.
double round(double v, int decimals)
{
    if (decimals < 0)
        throw Error(errInvalidCall);
    if (decimals == 0)
        return roundHalfEven(v);
    // Up to 22 decimals the power of ten is an exact double; beyond that, and for infinity or NaN,
    // v is returned as it is.
    if (decimals > 22 || !std::isfinite(v))
        return v;
    const double factor = std::pow(10.0, decimals);
    const double scaled = decimalProduct(v, factor);
    // A product that overflows to infinity leaves v unrounded.
    if (!std::isfinite(scaled))
        return v;
    return roundHalfEven(scaled) / factor;
}

namespace {
const QDate kOleEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

double toOleDate(const QDateTime& dt)
{
    // Whole days count from the epoch date, and the time of day becomes a fraction of 86,400,000
    // ms: 1 January 1900 12:00 is 2 + 0.5 = 2.5.
    const qint64 days = kOleEpoch.daysTo(dt.date());
    const double fraction = double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the fraction still counts forward from midnight:
    // -1.25 is 29 December 1899, 06:00.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// Traced: 2.5 gives whole 2 and ms 43,200,000, so 1 January 1900 12:00. -1.25 gives whole -1, and
// the fraction's absolute value gives 21,600,000 ms, so 29 December 1899 06:00.
QDateTime fromOleDate(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 2958466.0) // beyond 31 December 9999
        throw Error(errOverflow);
    const double whole = std::trunc(days);
    const qint64 ms = qint64(std::llround(std::fabs(days - whole) * double(kMsPerDay)));
    QDate date = kOleEpoch.addDays(qint64(whole));
    QTime time = QTime(0, 0).addMSecs(int(ms % kMsPerDay));
    // A fraction within half a millisecond of a whole day rounds to 86,400,000 ms; the time wraps
    // to 00:00 and the date moves on one day.
    if (ms >= kMsPerDay) // rounded up to the next midnight
        date = date.addDays(1);
    return QDateTime(date, time);
}

} // namespace vb
