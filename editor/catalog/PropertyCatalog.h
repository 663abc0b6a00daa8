#pragma once
// The property catalogue: the XML document that says which properties each
// kind of selection has, in which categories, how each is typed, limited
// and edited, and which properties depend on another one's value.
//
// Root "properties"; every entry is an "item" named by its "itemtype"
// ("proplist", "propgroup", "property") and its "name" (both compared
// exactly). Every reader goes through GetCatalogAttribute, which keeps the
// item it found last and the attribute it read last, because the set
// builder asks a dozen attributes of one item in a row; items are found
// through an index of the loaded document.

#include <QHash>
#include <QPair>
#include <QString>
#include <pugixml.hpp>

// Resource id of the catalogue (":/lang/<language>/1.xml").
inline constexpr int ResourcePropertyCatalog = 1;

class PropertyCatalog {
public:
    PropertyCatalog() = default;
    virtual ~PropertyCatalog() = default;
    PropertyCatalog(const PropertyCatalog&) = delete;
    PropertyCatalog& operator=(const PropertyCatalog&) = delete;

    // Replaces the document; a text that is no XML leaves it empty (false).
    // The lookup cache is dropped either way: it points into the old document.
    bool LoadText(const QString& xml);
    void Clear();

    // The attribute of the item, "" when the item or the attribute is missing.
    QString GetCatalogAttribute(const QString& itemType, const QString& name, const QString& attribute);

    const pugi::xml_document& Document() const { return m_document; }

protected:
    // The two steps the cache saves; virtual so that tests can count them.
    virtual pugi::xml_node SelectItem(const QString& itemType, const QString& name);
    virtual QString ReadAttribute(const pugi::xml_node& item, const QString& attribute);

private:
    void ResetCache();
    void IndexItems();

    pugi::xml_document m_document;
    // One-entry cache. A missing item is not remembered as missing.
    pugi::xml_node m_cachedItem;
    QString m_cachedType;
    QString m_cachedName;
    QString m_cachedAttribute;
    QString m_cachedValue;
    bool m_hasAttribute = false;
    // Every item by its type and name, the first in document order, made at
    // the first selection after a load: a refresh selects dozens of items.
    QHash<QPair<QString, QString>, pugi::xml_node> m_items;
    bool m_itemsIndexed = false;
};

namespace catalog {

// The process's catalogue (empty until LoadPropertyCatalog).
PropertyCatalog& ThePropertyCatalog();

// Loads the catalogue of the language that UtilityGlobal's language key
// names; false when the resource is missing or no XML. Run at start and
// after every change of language.
bool LoadPropertyCatalog();

// The catalogue lookup every reader uses.
QString GetCatalogAttribute(const QString& itemType, const QString& name, const QString& attribute);

} // namespace catalog
