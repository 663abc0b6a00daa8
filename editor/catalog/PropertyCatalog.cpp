/*
 * Holds a property catalogue parsed from XML text and answers for one attribute of an item picked
 * by its itemtype and name. On the first lookup after a load, the items are indexed into a map
 * keyed by that pair. GetCatalogAttribute also keeps the last item and the last attribute value it
 * read, so a repeated question skips both the map and the XML. LoadText and Clear call ResetCache
 * first, so neither the index nor the kept values outlive the document they came from.
 */
#include "editor/catalog/PropertyCatalog.h"

#include "common/utility/UtilityResources.h"
#include "common/utility/UtilityValues.h"
#include "common/xml/Xml.h"

// The cache is dropped before parsing; a text that fails to parse leaves an empty document, so
// every later lookup finds no item.
bool PropertyCatalog::LoadText(const QString& xml)
{
    ResetCache();
    const xml::LoadResult result = xml::loadText(m_document, xml);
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
    // A null node here makes the next GetCatalogAttribute select the item again.
    m_cachedItem = pugi::xml_node();
    m_cachedType.clear();
    m_cachedName.clear();
    m_cachedAttribute.clear();
    m_cachedValue.clear();
    m_hasAttribute = false;
    m_items.clear();
    m_itemsIndexed = false;
}

void PropertyCatalog::IndexItems()
{
    m_items.clear();
    // Only direct "item" children of the root "properties" element are indexed.
    for (const pugi::xml_node item : m_document.child("properties").children("item")) {
        const pugi::xml_attribute type = item.attribute("itemtype");
        const pugi::xml_attribute name = item.attribute("name");
        // An item without both is found by no question.
        if (!type || !name)
            continue;
        const QPair<QString, QString> key(QString::fromUtf8(type.value()), QString::fromUtf8(name.value()));
        // When two items share an itemtype and name, the first in document order is kept.
        if (!m_items.contains(key))
            m_items.insert(key, item);
    }
    m_itemsIndexed = true;
}

pugi::xml_node PropertyCatalog::SelectItem(const QString& itemType, const QString& name)
{
    if (!m_itemsIndexed)
        IndexItems();
    // An unknown pair yields a default, null node.
    return m_items.value(qMakePair(itemType, name));
}

QString PropertyCatalog::ReadAttribute(const pugi::xml_node& item, const QString& attribute)
{
    return UtilityGlobal::GetXmlAttribute(item, attribute);
}

QString PropertyCatalog::GetCatalogAttribute(const QString& itemType, const QString& name, const QString& attribute)
{
    // A null kept item also forces a new select, so an unknown pair is searched again on every
    // call. For example, asking ("A","x","width") and then ("A","x","height") reuses the item and
    // reads only "height".
    if (!m_cachedItem || itemType != m_cachedType || name != m_cachedName) {
        m_cachedItem = SelectItem(itemType, name);
        m_cachedType = itemType;
        m_cachedName = name;
        m_cachedAttribute.clear();
        m_cachedValue.clear();
        m_hasAttribute = false;
    }
    // m_hasAttribute tells a kept empty attribute name apart from nothing kept.
    if (m_hasAttribute && attribute == m_cachedAttribute)
        return m_cachedValue;
    m_cachedValue = ReadAttribute(m_cachedItem, attribute);
    m_cachedAttribute = attribute;
    m_hasAttribute = true;
    return m_cachedValue;
}

namespace catalog {

PropertyCatalog& ThePropertyCatalog()
{
    // Created on the first call and shared by every function below.
    static PropertyCatalog catalog;
    return catalog;
}

bool LoadPropertyCatalog()
{
    // An empty resource text clears the catalogue and returns false without parsing.
    const QString text = UtilityGlobal::LoadResourceText(ResourcePropertyCatalog, QStringLiteral("XML"));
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

} // namespace catalog
