/*
 * Holds the two language documents and answers lookups on them. Each class keeps one parsed XML
 * document, and a failed load leaves it empty, so lookups then find nothing. The free functions
 * use one process-wide instance of each, filled by LoadLanguageDocuments, and build fallbacks and
 * the value-source placeholder on ResText.
 */
#include "editor/foundation/UiTexts.h"

#include "common/utility/UtilityResources.h"
#include "common/utility/UtilityValues.h"
#include "common/xml/Xml.h"

namespace {

bool loadDocument(pugi::xml_document& document, const QString& xml)
{
    const xml::LoadResult result = xml::loadText(document, xml);
    // Resetting on failure leaves the document empty instead of whatever the failed load produced.
    if (!result.ok)
        document.reset();
    return result.ok;
}

} // namespace

bool UiTexts::LoadText(const QString& xml)
{
    return loadDocument(m_document, xml);
}

void UiTexts::Clear()
{
    m_document.reset();
}

pugi::xml_node UiTexts::FindItem(const QString& textId, qint16 number) const
{
    // The id travels as a variable, so a quote in it cannot break the query.
    if (number == -1)
        return xml::selectFirst(m_document, "/resources/item[@name=$id]", {{"id", textId}});
    // The number goes into the query as the text QString::number makes, e.g. 3 becomes "3".
    return xml::selectFirst(m_document, "/resources/item[@name=$id][@number=$number]",
                            {{"id", textId}, {"number", QString::number(number)}});
}

QString UiTexts::Text(const QString& textId, qint16 number) const
{
    return UtilityGlobal::GetXmlAttribute(FindItem(textId, number), QStringLiteral("text"));
}

QString UiTexts::Tooltip(const QString& textId, qint16 number) const
{
    return UtilityGlobal::GetXmlAttribute(FindItem(textId, number), QStringLiteral("tooltip"));
}

bool ValueLists::LoadText(const QString& xml)
{
    return loadDocument(m_document, xml);
}

void ValueLists::Clear()
{
    m_document.reset();
}

bool ValueLists::GetList(const QString& listName, std::vector<ValueListItem>& items) const
{
    const pugi::xpath_node_set nodes = xml::select(m_document, "/lists/item[@name=$name]", {{"name", listName}});
    items.clear();
    // A missing list still leaves exactly one empty entry in items, and the false return is the
    // only sign that the list was not found.
    if (nodes.empty()) {
        items.push_back(ValueListItem{});
        return false;
    }
    items.reserve(nodes.size());
    for (const pugi::xpath_node& node : nodes) {
        items.push_back({UtilityGlobal::GetXmlAttribute(node.node(), QStringLiteral("text")),
                         UtilityGlobal::GetXmlAttribute(node.node(), QStringLiteral("value"))});
    }
    return true;
}

namespace foundation {

// The documents outlive every static object: the application object may be
// released at process exit after function-local statics are gone, and it
// clears them then.
UiTexts& TheUiTexts()
{
    static UiTexts* texts = new UiTexts;
    return *texts;
}

ValueLists& TheValueLists()
{
    static ValueLists* lists = new ValueLists;
    return *lists;
}

bool LoadLanguageDocuments()
{
    const bool textsOk = TheUiTexts().LoadText(UtilityGlobal::LoadResourceText(ResourceUiTexts));
    const bool listsOk = TheValueLists().LoadText(UtilityGlobal::LoadResourceText(ResourceValueLists));
    // Both loads run before the results are combined, so a texts document that fails to load does
    // not stop the value lists from loading.
    return textsOk && listsOk;
}

QString ResText(const QString& textId, qint16 number)
{
    return TheUiTexts().Text(textId, number);
}

QString ResTextOr(const char* textId, const char* german)
{
    const QString text = ResText(QLatin1String(textId));
    // An empty text counts as missing, so an item whose text is "" also falls back to the German.
    return text.isEmpty() ? QString::fromUtf8(german) : text;
}

QString ShownValueSource(const QString& value)
{
    // Every value that ValueSourceOfShown keeps is shown unchanged. Only the field-less forms
    // become the placeholder, or "{Expression}" when the language texts lack it.
    if (!ValueSourceOfShown(value).isEmpty())
        return value;
    const QString shown = ResText(QStringLiteral("idExpressionPlaceholder"));
    return shown.isEmpty() ? QStringLiteral("{Expression}") : shown;
}

QString ValueSourceOfShown(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Whitespace is ignored for the test, but a kept text is returned untrimmed, e.g. " Name "
    // stays " Name ".
    if (trimmed.isEmpty() || trimmed == QLatin1String("=") || trimmed == QLatin1String("{Expression}")
        || trimmed == ResText(QStringLiteral("idExpressionPlaceholder")))
        return QString();
    return text;
}

bool GetXmlList(const QString& listName, std::vector<ValueListItem>& items)
{
    return TheValueLists().GetList(listName, items);
}

QString TypedTextForMessage(const QString& typed)
{
    constexpr qsizetype Shown = 60;
    QString text = typed;
    if (text.size() > Shown) {
        qsizetype keep = Shown - 3;
        // With Shown at 60, keep is 57. If the 57th unit is the first half of a pair, only 56 are
        // kept before "...".
        if (text.at(keep - 1).isHighSurrogate())
            --keep; // a character is kept whole or not at all
        text = text.left(keep) + QStringLiteral("...");
    }
    // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace foundation

