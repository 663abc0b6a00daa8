/*
 * Holds the property catalogue as one XML document and answers attribute lookups for an item
 * picked by its item type and name. LoadText and Clear replace the document and empty the cache
 * first, because a cached node belongs to the document it came from. GetCatalogAttribute remembers
 * the last item found and the last attribute value read, so repeated reads of the same item, and
 * of the same attribute, skip the query. The Globals functions reach one shared catalog that
 * LoadPropertyCatalog fills from a resource.
 */
#include "editor/properties/PropertyCatalog.h"

#include "common/utility/UtilityResources.h"
#include "common/utility/UtilityValues.h"
#include "common/xml/Xml.h"

bool PropertyCatalog::LoadText(const QString& xml)
{
    ResetCache();
    const xml::LoadResult result = xml::loadText(m_document, xml);
    // A failed load leaves no document, so no partly loaded text is ever queried.
    if (!result.ok)
        m_document.reset();
    return result.ok;
}

void PropertyCatalog::Clear()
{
    ResetCache();
    m_document.reset();
}

void PropertyCatalog::ResetCache()
{
    m_cachedItem = pugi::xml_node();
    m_cachedType.clear();
    m_cachedName.clear();
    m_cachedAttribute.clear();
    m_cachedValue.clear();
    m_hasAttribute = false;
}

pugi::xml_node PropertyCatalog::SelectItem(const QString& itemType, const QString& name)
{
    // Both texts travel as variables: a quote in a name cannot change the query.
    return xml::selectFirst(m_document, "/properties/item[@itemtype=$type][@name=$name]",
                            {{"type", itemType}, {"name", name}});
}

QString PropertyCatalog::ReadAttribute(const pugi::xml_node& item, const QString& attribute)
{
    return UtilityGlobal::GetXmlAttribute(item, attribute);
}

QString PropertyCatalog::GetCatalogAttribute(const QString& itemType, const QString& name, const QString& attribute)
{
    // A null cached node (nothing looked up yet, or no item matched) runs the query again, even
    // for the same type and name.
    if (!m_cachedItem || itemType != m_cachedType || name != m_cachedName) {
        m_cachedItem = SelectItem(itemType, name);
        m_cachedType = itemType;
        m_cachedName = name;
        m_cachedAttribute.clear();
        m_cachedValue.clear();
        m_hasAttribute = false;
    }
    if (m_hasAttribute && attribute == m_cachedAttribute)
        return m_cachedValue;
    m_cachedValue = ReadAttribute(m_cachedItem, attribute);
    m_cachedAttribute = attribute;
    m_hasAttribute = true;
    return m_cachedValue;
}

namespace Globals {

PropertyCatalog& ThePropertyCatalog()
{
    // Function-local static: built on first use and shared by every caller.
    static PropertyCatalog catalog;
    return catalog;
}

bool LoadPropertyCatalog()
{
    const QString text = UtilityGlobal::LoadResourceText(ResourcePropertyCatalog, QStringLiteral("XML"));
    // A missing or empty resource clears the catalog, so no earlier document stays in use.
    if (text.isEmpty()) {
        ThePropertyCatalog().Clear();
        return false;
    }
    return ThePropertyCatalog().LoadText(text);
}

QString GetCatalogAttribute(const QString& itemType, const QString& name, const QString& attribute)
{
    return ThePropertyCatalog().GetCatalogAttribute(itemType, name, attribute);
}

} // namespace Globals
