#pragma once
// The language documents every window reads its words from: the language
// texts (UiTexts) and the value lists of the choice lists (ValueLists).
// Both are XML resources of the current language; lookups keep no cache, so
// a text fetched after a change of language is in the new language at once.

#include <QString>
#include <pugixml.hpp>

#include <vector>

// Resource ids of the language documents (":/lang/<language>/<id>.xml").
enum LanguageResourceId : int {
    ResourceValueLists = 2,
    ResourceUiTexts = 4,
};

// One entry of a value list.
struct ValueListItem {
    QString text;  // what the user sees; columns separated by ";"
    QString value; // what is stored when the entry is chosen
    bool operator==(const ValueListItem&) const = default;
};

// Root "resources"; each text is an "item" with "name", optional "number",
// "text" and "tooltip". Empty until loaded: every lookup then finds nothing.
class UiTexts {
public:
    // Replaces the document; a text that is no XML leaves it empty (false).
    bool LoadText(const QString& xml);
    void Clear();

    // The first item in document order named textId (exact, case counts)
    // and, when number is not -1, whose "number" is number in decimal.
    pugi::xml_node FindItem(const QString& textId, qint16 number = -1) const;
    // Its "text", "" when there is none.
    QString Text(const QString& textId, qint16 number = -1) const;
    // Its "tooltip", "" when there is none.
    QString Tooltip(const QString& textId, qint16 number = -1) const;

    const pugi::xml_document& Document() const { return m_document; }

private:
    pugi::xml_document m_document;
};

// Root "lists"; each entry is an "item" with "name" (the list), "text" and
// "value"; the items of one name form the list, in document order.
class ValueLists {
public:
    bool LoadText(const QString& xml);
    void Clear();

    // Replaces items by the list's entries; a list that does not exist gives
    // one entry with empty text and value, and false.
    bool GetList(const QString& listName, std::vector<ValueListItem>& items) const;

    const pugi::xml_document& Document() const { return m_document; }

private:
    pugi::xml_document m_document;
};

namespace foundation {

// The process's two documents (empty until LoadLanguageDocuments).
UiTexts& TheUiTexts();
ValueLists& TheValueLists();

// Loads both documents of the language that UtilityGlobal's language key
// names; false when either resource is missing or no XML.
bool LoadLanguageDocuments();

// Text of textId (and number when not -1) in the language texts; "" when
// there is none. Never fails.
QString ResText(const QString& textId, qint16 number = -1);

// Text of textId in the language texts, or the German given where they
// are not loaded (a window made before the texts, or without them).
QString ResTextOr(const char* textId, const char* german);

// The value source of a group level as the user reads it: a level without a
// field (empty, or the "{Expression}" older files hold) reads as the
// placeholder in the user's language ("idExpressionPlaceholder"); every
// other value is shown as it is.
QString ShownValueSource(const QString& value);
// The value source a typed or applied text stands for: "" for a level
// without a field (empty, an "=" with no expression, "{Expression}" or the
// placeholder as shown), else the text unchanged.
QString ValueSourceOfShown(const QString& text);

// Entries of the value list listName; see ValueLists::GetList.
bool GetXmlList(const QString& listName, std::vector<ValueListItem>& items);

// A text the user typed, as a message repeats it: cut to its first 60
// characters (with "...") and set apart as a run of its own, so that a
// right-to-left text cannot turn the message around it.
QString TypedTextForMessage(const QString& typed);

} // namespace foundation
