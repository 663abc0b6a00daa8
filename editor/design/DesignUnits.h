#pragma once
// Pixel sizes and whole-number rounding the design controls share; the
// unit conversions themselves are vb's (common/vb/Units.h).

#include "common/vb/Units.h"
#include "common/vb/Variant.h"

namespace DesignUnits {

// Twips a screen pixel measures across (TX) and down (TY).
constexpr int TX = vb::TwipsPerPixel;
constexpr int TY = vb::TwipsPerPixel;

// A Single to a Long: nearest whole number, halves to the even one.
inline qint32 ToLong(double value) { return qint32(vb::roundHalfEven(value)); }

} // namespace DesignUnits
