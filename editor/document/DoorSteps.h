#pragma once
// What the property doors share: whether a write changes a value.

#include "common/engine/PropertyTable.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace document {

// Two values differ unless they compare equal; a comparison with Null never
// counts as a difference, and values that cannot be compared differ.
// The band properties that belong to a whole group level: its header and
// its footer hold the same value.
inline bool isGroupProperty(const QString& upper)
{
    static const QStringList names = {"ISGROUP", "VALUESOURCE", "SORTINGDESC", "GROUPHEADER",
                                      "GROUPFOOTER", "GROUPBY", "GROUPINTERVAL", "KEEPTOGETHER"};
    return names.contains(upper);
}

// The value a variant of that very type holds.
template <typename T>
const T& valueAs(const QVariant& v)
{
    return *static_cast<const T*>(v.constData());
}

inline bool valuesDiffer(const QVariant& a, const QVariant& b)
{
    // Equal values of one plain kind are the same under every rule of the
    // comparison; a read over a selection meets them for nearly every control.
    if (a.typeId() == b.typeId()) {
        switch (a.typeId()) {
        case QMetaType::Float:
            if (valueAs<float>(a) == valueAs<float>(b))
                return false;
            break;
        case QMetaType::Double:
            if (valueAs<double>(a) == valueAs<double>(b))
                return false;
            break;
        case QMetaType::Short:
            return valueAs<short>(a) != valueAs<short>(b);
        case QMetaType::Int:
            return valueAs<int>(a) != valueAs<int>(b);
        case QMetaType::Bool:
            return valueAs<bool>(a) != valueAs<bool>(b);
        default:
            break;
        }
    }
    try {
        const std::optional<int> order = vb::compare(a, b);
        return order.has_value() && *order != 0;
    } catch (const vb::Error&) {
        return true;
    }
}

// A value in the kind of the property it is written to: the grid hands over
// list entries as text or positions ("400", "0", -1) where the report holds
// a number or True/False, and a write of the same value in another kind is no
// change. Other values, and texts that are no such value, stay as they are.
inline QVariant inKindOf(const QVariant& value, const QVariant& held)
{
    if (vb::isNull(value) || vb::isEmpty(value) || value.typeId() == held.typeId())
        return value;
    try {
        if (held.typeId() == QMetaType::Bool)
            return vb::CBool(value);
        const bool number = held.typeId() == QMetaType::Int || held.typeId() == QMetaType::Short
                            || held.typeId() == QMetaType::LongLong || held.typeId() == QMetaType::Double
                            || held.typeId() == QMetaType::Float;
        if (number && value.typeId() == QMetaType::QString && vb::IsNumeric(value)) {
            QVariant converted = vb::CDbl(value);
            if (converted.convert(held.metaType()) && vb::CDbl(converted) == vb::CDbl(value))
                return converted;
        }
    } catch (const vb::Error&) {
    }
    return value;
}

// A side of a control's place and size: its name, upper case and table
// entry, found once for the thousands of writes of a gesture or an undo.
struct GeometrySide {
    QString name;
    QString upper;
    const engine::PropertyDef* def = nullptr;
    std::string_view attribute; // the table's, lower-case
};

// Left, Top, Width and Height.
inline const std::array<GeometrySide, 4>& geometrySides()
{
    static const std::array<GeometrySide, 4> sides = [] {
        std::array<GeometrySide, 4> all;
        const char* const names[] = {"Left", "Top", "Width", "Height"};
        for (size_t i = 0; i < all.size(); ++i) {
            all[i].name = QString::fromLatin1(names[i]);
            all[i].upper = all[i].name.toUpper();
            all[i].def = engine::findProperty(engine::ObjectKind::Control, all[i].name);
            all[i].attribute = all[i].def->attribute;
        }
        return all;
    }();
    return sides;
}

// The side a property name names (any case), or none.
inline const GeometrySide* geometrySideNamed(const QString& name)
{
    for (const GeometrySide& side : geometrySides())
        if (name.size() == side.name.size() && name.compare(side.name, Qt::CaseInsensitive) == 0)
            return &side;
    return nullptr;
}

} // namespace document
