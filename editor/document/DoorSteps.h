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

} // namespace document
