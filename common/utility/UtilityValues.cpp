/*
 * Parses and tests values by the language's conversion rules, delegating conversions, rounding and
 * Val to common/vb. Numbers from text are read in the C locale with no group separators, after a
 * lone comma is turned into a decimal point.
 */
#include "common/utility/UtilityValues.h"

#include "common/vb/Variant.h"

#include <QLocale>

namespace UtilityGlobal {

namespace {

// The text with "," as the decimal sign where it has no "." and one ",".
QString withDecimalPoint(const QString& text)
{
    // "1,5" becomes "1.5"; "1,234,5" keeps its two commas and so fails the strict parse.
    QString s = text.trimmed();
    if (!s.contains(QLatin1Char('.')) && s.count(QLatin1Char(',')) == 1)
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

} // namespace

bool IsNumberText(const QString& text, double* value)
{
    QLocale c = QLocale::c();
    // Rejecting group separators makes "1,234" with no point become 1.234 rather than 1234.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(withDecimalPoint(text), &ok);
    if (ok && value)
        *value = number;
    return ok;
}

double ParseDouble(const QString& text)
{
    double value = 0;
    if (IsNumberText(text, &value))
        return value;
    // Only text that is not a whole number goes to Val, on the same comma-adjusted text, giving
    // its leading number.
    return vb::Val(withDecimalPoint(text));
}

double ParseDouble(const QVariant& value)
{
    // Numeric variants convert directly, so no text round trip loses precision.
    if (vb::isNumber(value))
        return vb::CDbl(value);
    if (vb::isEmpty(value) || vb::isNull(value))
        return 0.0;
    return ParseDouble(value.toString());
}

double RoundValue(double value, int decimals)
{
    return vb::round(value, decimals);
}

bool IsBlank(const QVariant& value)
{
    if (vb::isEmpty(value) || vb::isNull(value))
        return true;
    // Only a string variant can be blank by being empty; numbers never are.
    return vb::varType(value) == vb::vbString && value.toString().isEmpty();
}

QVariant ConvertValue(int varType, const QVariant& value)
{
    return vb::convert(vb::VarType(varType), value);
}

bool TestBits(qint64 value, qint64 mask)
{
    return (value & mask) == mask;
}

QString GetXmlAttribute(const pugi::xml_node& node, const QString& name)
{
    if (!node)
        return QString();
    // pugixml takes a char name, so the QString is converted to UTF-8 text kept alive for the
    // call.
    const std::string key = name.toStdString();
    return QString::fromUtf8(node.attribute(key.c_str()).value());
}

} // namespace UtilityGlobal
