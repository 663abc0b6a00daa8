// Comparison of Variant values with the language's rules.

#include "common/vb/Variant.h"

#include <cmath>

namespace vb {

namespace {

int compareTexts(const QString& a, const QString& b, CompareMode mode)
{
    const int r = QString::compare(a, b, mode == CompareMode::Text ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Numbers, Booleans, Dates and Currency all compare as numbers.
bool isNumericKind(VarType t)
{
    return (t >= vbInteger && t <= vbDate) || t == vbBoolean;
}

} // namespace

std::optional<int> compare(const QVariant& a, const QVariant& b, CompareMode mode)
{
    const VarType ta = varType(a);
    const VarType tb = varType(b);
    if (ta == vbNull || tb == vbNull)
        return std::nullopt;
    if ((ta != vbEmpty && ta != vbString && !isNumericKind(ta))
        || (tb != vbEmpty && tb != vbString && !isNumericKind(tb)))
        throw Error(errTypeMismatch);

    // Empty takes the other side's kind: "" beside a text, 0 beside a number.
    if (ta == vbEmpty && tb == vbEmpty)
        return 0;
    if (ta == vbString || tb == vbString) {
        if ((ta == vbString || ta == vbEmpty) && (tb == vbString || tb == vbEmpty))
            return compareTexts(CStr(a), CStr(b), mode);
        return ta == vbString ? 1 : -1; // a number is less than any text
    }
    if (ta == vbCurrency && tb == vbCurrency) {
        const qint64 x = a.value<Currency>().scaled;
        const qint64 y = b.value<Currency>().scaled;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = CDbl(a);
    const double y = CDbl(b);
    if (std::isnan(x) || std::isnan(y))
        return std::nullopt;
    return x < y ? -1 : x > y ? 1 : 0;
}

bool equals(const QVariant& a, const QVariant& b, CompareMode mode)
{
    const std::optional<int> r = compare(a, b, mode);
    return r && *r == 0;
}

} // namespace vb
