#include "editor/properties/PropertyVariant.h"

#include "common/vb/Variant.h"

QString PropertyValueText(const QVariant& value)
{
    if (vb::isEmpty(value) || vb::isNull(value))
        return QString();
    try {
        return vb::CStr(value);
    } catch (const vb::Error&) {
        return value.toString();
    }
}

bool SamePropertyValue(const QVariant& a, const QVariant& b)
{
    try {
        return vb::equals(a, b);
    } catch (const vb::Error&) {
        return false;
    }
}
