#pragma once
// Small routines several windows share: joining a folder and a file name
// and pulling a coordinate onto a near one. No widgets (the state of
// check-like controls is in CheckValues.h).

#include <QString>
#include <QVariant>

#include <cmath>
#include <type_traits>

namespace foundation {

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

} // namespace foundation
