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

// A value for a yes/no property in the property's own kind: the grid hands
// over a list entry ("0", -1) where the report holds True or False, and a
// write of the same truth in another kind is no change. Other values, and
// texts that are no truth, stay as they are.
inline QVariant inKindOf(const QVariant& value, const QVariant& held)
{
    if (held.typeId() != QMetaType::Bool || value.typeId() == QMetaType::Bool || vb::isNull(value) || vb::isEmpty(value))
        return value;
    try {
        return vb::CBool(value);
    } catch (const vb::Error&) {
        return value;
    }
}

} // namespace document
