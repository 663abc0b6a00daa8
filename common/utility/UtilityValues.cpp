#include "common/utility/UtilityValues.h"

#include "common/vb/Variant.h"

#include <QLocale>

namespace UtilityGlobal {

double ParseDouble(const QString& text)
{
    QString s = text.trimmed();
    if (!s.contains(QLatin1Char('.')) && s.count(QLatin1Char(',')) == 1)
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(s, &ok);
    if (ok)
        return value;
    return vb::Val(s);
}

double ParseDouble(const QVariant& value)
{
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
    const std::string key = name.toStdString();
    return QString::fromUtf8(node.attribute(key.c_str()).value());
}

} // namespace UtilityGlobal
