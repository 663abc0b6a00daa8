/*
 * Converts between twips and whole millimetres and snaps scroll values to the 5 mm step; the wheel
 * moves 10 mm.
 */
#include "editor/document/ScrollMath.h"

#include "common/vb/Units.h"

#include <algorithm>
#include <cmath>

namespace document {

qint32 SnapScrollValue(double millimetres)
{
    // This floors rather than truncates: 12.9 gives 10, and -7 gives -10.
    return qint32(std::floor(millimetres / ScrollStepMm)) * ScrollStepMm;
}

qint32 SnapSurfacePosition(qint32 twips)
{
    twips = std::min(twips, 0);
    return ScrollMmToTwips(SnapScrollValue(vb::twipsToMillimetres(twips)));
}

qint32 TwipsToScrollMm(double twips)
{
    return qint32(std::nearbyint(vb::twipsToMillimetres(twips)));
}

qint32 ScrollMmToTwips(qint32 millimetres)
{
    return qint32(std::nearbyint(vb::millimetresToTwips(millimetres)));
}

qint32 WheelTarget(qint64 wParam, qint32 valueVert, qint32 maxVert)
{
    if (wParam > 0)
        return valueVert > 0 ? std::max(0, valueVert - WheelStepMm) : -1;
    if (wParam < 0)
        return valueVert < maxVert - WheelStepMm ? valueVert + WheelStepMm : maxVert;
    return -1;
}

} // namespace document
