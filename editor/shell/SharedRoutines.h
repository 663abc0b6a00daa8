#pragma once
// Small routines several windows share: joining a folder and a file name,
// pulling a coordinate onto a near one, the state of check-like controls,
// and the partner band of a group band.

#include <QString>
#include <QVariant>

#include <cmath>
#include <type_traits>

class QWidget;

namespace Globals {

// Folder, one "/" and fileName: a missing "/" at the end of folder is added
// (an empty folder gives a result starting with "/"), one leading "/" of
// fileName is dropped.
QString JoinPath(const QString& folder, const QString& fileName);

// True when value lies within tolerance of target (bounds included); target
// then takes value.
template <typename V, typename T>
    requires std::is_arithmetic_v<V> && std::is_arithmetic_v<T>
bool SnapIfNear(V value, T& target, qint16 tolerance)
{
    const double v = double(value);
    const double t = double(target);
    const bool near = v >= t - tolerance && v <= t + tolerance; // false for NaN
    if (near && t != v) {
        if constexpr (std::is_integral_v<T>)
            target = static_cast<T>(std::nearbyint(v)); // halves to even, as an assignment rounds
        else
            target = static_cast<T>(value);
    }
    return near;
}
// The same for Variant values: a value or target that is no number is never
// near.
bool SnapIfNear(const QVariant& value, QVariant& target, qint16 tolerance);

// Check-like controls: a check box (on only when fully checked, so the
// partly checked state reads false), an option button (QRadioButton) and
// the maker's button "zcXPButton" in its check style (checked state, or
// its "Value" property when it is no button). Any other control reads
// false and ignores SetCheckValue.
bool GetCheckValue(const QWidget* control);
void SetCheckValue(QWidget* control, bool checked);

} // namespace Globals
