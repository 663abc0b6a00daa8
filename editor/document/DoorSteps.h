#pragma once
// Statement by statement: the property doors go on after a step that
// fails (a value that does not convert, a control or band that is gone).

#include "common/vb/Variant.h"

#include <exception>

namespace ReportDocument {

template <typename Step>
bool tolerant(Step&& run)
{
    try {
        run();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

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

} // namespace ReportDocument
