#pragma once
// Whole-number rounding the design controls share; the unit conversions
// are vb's (common/vb/Units.h).

#include "common/vb/Variant.h"

namespace DesignUnits {

// A Single to a Long: nearest whole number, halves to the even one.
inline qint32 ToLong(double value) { return qint32(vb::roundHalfEven(value)); }

} // namespace DesignUnits
