// The property set as the rows of the property grid, and the categories
// each kind of selection shows open.

#include "editor/properties/TablProperties.h"

#include "common/utility/UtilityRegistry.h"
#include "editor/session/EditorSession.h"
#include "editor/foundation/EditorOptions.h"

const QString& PropertyGridRow::Key() const
{
    return Category ? Record->Group : Record->Name;
}

std::vector<PropertyGridRow> TablProperties::GridRows() const
{
    std::vector<PropertyGridRow> rows;
    rows.reserve(m_records.size() * 2);
    QString group;
    for (const auto& record : m_records) {
        if (record->Group != group)
            rows.push_back({record.get(), true});
        group = record->Group;
        rows.push_back({record.get(), false});
    }
    return rows;
}

int TablProperties::GridRowOf(const QString& lowerName) const
{
    int row = 0;
    for (const PropertyGridRow& gridRow : GridRows()) {
        if (gridRow.Key().toLower() == lowerName)
            return row;
        ++row;
    }
    return -1;
}

void TablProperties::FillPropertyGrid()
{
    Q_EMIT PropertiesChanged();
}

QString TablProperties::ExpandedCategories(const QString& currentType)
{
    return UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_CURRENT_USER,
                                             foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"),
                                             currentType, QStringLiteral("*"), false);
}

void TablProperties::StoreExpandedCategories(const QString& currentType, const QStringList& openCategories)
{
    // "" when none is open: a missing value would open them all.
    QString text = openCategories.isEmpty() ? QString() : QStringLiteral("|");
    for (const QString& name : openCategories)
        text += name + QLatin1Char('|');
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER,
                                      foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"), currentType, text);
}

bool TablProperties::CategoryExpanded(const QString& stored, const QString& category)
{
    // The whole name between bars, so that "Font" is not open because
    // "FontExtra" is.
    return stored == QLatin1String("*") || stored.contains(QLatin1Char('|') + category + QLatin1Char('|'));
}
