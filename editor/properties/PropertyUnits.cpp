/*
 * Converts between the twips the editor stores and the centimetres the grid shows.
 */
#include "editor/properties/PropertyUnits.h"

#include "common/utility/UtilityValues.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

QVariant TwipsToCentimetres(const QVariant& twips)
{
    // Booleans are converted like numbers.
    if (!vb::isNumber(twips) && vb::varType(twips) != vb::vbBoolean)
        return twips;
    const double value = vb::CDbl(twips);
    const double threeDecimals = UtilityGlobal::RoundValue(value / vb::TwipsPerCentimetre, 3);
    const double twoDecimals = UtilityGlobal::RoundValue(threeDecimals, 2);
    // 1000 twips gives 1.764; 1.76 gives back 998 twips, not 1000, so 1.764 is kept.
    if (CentimetresToTwips(twoDecimals) == UtilityGlobal::RoundValue(value, 0))
        return twoDecimals;
    return threeDecimals;
}

double CentimetresToTwips(double centimetres)
{
    return UtilityGlobal::RoundValue(centimetres * vb::TwipsPerCentimetre, 0);
}
