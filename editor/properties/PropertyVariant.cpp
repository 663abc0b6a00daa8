/*
 * Wraps the vb variant helpers for the property grid, turning comparison errors into inequality.
 */
#include "editor/properties/PropertyVariant.h"

#include "common/vb/Variant.h"

QString PropertyValueText(const QVariant& value)
{
    return vb::DisplayText(value);
}

bool SamePropertyValue(const QVariant& a, const QVariant& b)
{
    try {
        return vb::equals(a, b);
    } catch (const vb::Error&) {
        return false;
    }
}
