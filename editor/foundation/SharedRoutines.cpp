/*
 * Joins a folder and a file name, and gives the Variant form of SnapIfNear, which goes through the
 * numeric template.
 */
#include "editor/foundation/SharedRoutines.h"

#include "common/vb/Variant.h"

namespace foundation {

QString JoinPath(const QString& folder, const QString& fileName)
{
    QString result = folder;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result + (fileName.startsWith(QLatin1Char('/')) ? fileName.mid(1) : fileName);
}

bool SnapIfNear(const QVariant& value, QVariant& target, qint16 tolerance)
{
    if (!vb::isNumber(value) || !vb::isNumber(target))
        return false;
    double snapped = vb::CDbl(target);
    if (!SnapIfNear(vb::CDbl(value), snapped, tolerance))
        return false;
    // Target is assigned only when the two differ as Variants, so a target already equal to value,
    // such as 100 against 100.0, keeps its own type.
    if (!vb::equals(target, value))
        target = value;
    return true;
}

} // namespace foundation
