#pragma once
// What the property doors share: whether a write changes a value.

#include "common/vb/Variant.h"

namespace document {

// Two values differ unless they compare equal; a comparison with Null never
// counts as a difference, and values that cannot be compared differ.
inline bool valuesDiffer(const QVariant& a, const QVariant& b)
{
    try {
        const std::optional<int> order = vb::compare(a, b);
        return order.has_value() && *order != 0;
    } catch (const vb::Error&) {
        return true;
    }
}

// A value in the kind of the property it is written to: the grid hands over
// list entries as text or positions ("400", "0", -1) where the report holds
// a number or True/False, and a write of the same value in another kind is no
// change. Other values, and texts that are no such value, stay as they are.
inline QVariant inKindOf(const QVariant& value, const QVariant& held)
{
    if (vb::isNull(value) || vb::isEmpty(value) || value.typeId() == held.typeId())
        return value;
    try {
        if (held.typeId() == QMetaType::Bool)
            return vb::CBool(value);
        const bool number = held.typeId() == QMetaType::Int || held.typeId() == QMetaType::Short
                            || held.typeId() == QMetaType::LongLong || held.typeId() == QMetaType::Double
                            || held.typeId() == QMetaType::Float;
        if (number && value.typeId() == QMetaType::QString && vb::IsNumeric(value)) {
            QVariant converted = vb::CDbl(value);
            if (converted.convert(held.metaType()) && vb::CDbl(converted) == vb::CDbl(value))
                return converted;
        }
    } catch (const vb::Error&) {
    }
    return value;
}

} // namespace document
