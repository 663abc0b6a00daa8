// How a property record shows its value, and how its dependency rule acts on
// the other records of its set.

#include "editor/properties/PropertyCriteria.h"
#include "editor/properties/PropertyVariant.h"
#include "editor/properties/TablProperty.h"

#include "editor/foundation/EditorOptions.h"
#include "editor/shell/FontString.h"

#include "common/utility/UtilityRegistry.h"
#include "common/vb/Format.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/properties/PropertyUnits.h"

QString TablProperty::FormattedValue()
{
    if (m_kind == PropertyKind::ConnectionType) {
        if (PropertyValueText(m_value).isEmpty())
            return QString();
        // A connection type is the name of a subkey of Interfaces, shown by
        // that subkey's default value.
        const QString key = foundation::ProductRegistryKey(false) + QStringLiteral("\\Interfaces\\")
            + PropertyValueText(m_value);
        return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, key, QString(), QString());
    }
    if (IsList)
        return ListText();
    if (m_kind == PropertyKind::Font)
        return shell::FontDisplayText(m_value);
    if (HasTextFormat())
        return PropertyValueText(m_value);
    // A position or size is shown from its twips, rounded once as the
    // read-out rounds it: the value with three decimals rounded again could
    // show 1.24 for 1.2346 cm.
    if (IsCentimetres() && vb::isNumber(m_value))
        return vb::Format(vb::shownCentimetres(CentimetresToTwips(vb::CDbl(m_value))), Format);
    return vb::Format(m_value, Format);
}

void TablProperty::ApplyCriteria()
{
    if (Criteria.isEmpty() || !m_owner)
        return;
    const std::optional<CriteriaRule> rule = ParseCriteria(Criteria);
    if (!rule)
        return;
    // A rule that can't be evaluated (no value, Null, a value or compare
    // value that does not convert, an unknown operator) leaves the
    // dependents writable.
    const std::optional<bool> holds = EvaluateCriteria(m_value, rule->Operator, rule->Compare);
    const bool enabled = !holds || (!*holds && !ReadOnly);
    for (const QString& name : rule->Dependents) {
        if (name.isEmpty())
            continue;
        if (TablProperty* dependent = m_owner->Item(name.toUpper()))
            dependent->ReadOnly = dependent->FixedReadOnly || !enabled;
    }
}
