/*
 * Generates HTML help pages for properties from three XML sources of a language: the catalogue
 * (resource 1), the value lists (resource 2) and the page texts file named by EditorHelp. Each
 * public call loads and parses the catalogue again; nothing is cached between calls.
 * PropertyHelpPage finds the first "property" item whose rounded helpid matches. It then builds
 * the page paragraph by paragraph: intro with the title, kind of editing, values, range, a
 * centimetre note, the property lists that carry it, and a link to index.html. PropertyHelpIds
 * lists the positive ids in catalogue order without duplicates.
 */
#include "editor/shell/PropertyHelpPages.h"

#include "common/utility/UtilityResources.h"
#include "common/utility/UtilityValues.h"
#include "editor/resources/help/EditorHelp.h"

#include <QFile>
#include <QStringList>
#include <pugixml.hpp>

#include <cmath>

namespace shell {

namespace {

// Catalogue and value lists are resources 1 and 2 of the language.
constexpr int catalogueResource = 1;
constexpr int valueListResource = 2;

bool loadXml(pugi::xml_document& document, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Empty text counts as a failed load before pugixml is asked; the parse result converts to
    // false on a parse error.
    return !bytes.isEmpty() && document.load_buffer(bytes.constData(), size_t(bytes.size()));
}

QString attribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// "helpid" is read as the catalogue reads it: a number, rounded.
qint32 helpIdOf(const pugi::xml_node& item)
{
    const double value = UtilityGlobal::ParseDouble(attribute(item, "helpid"));
    // Non-finite values and values beyond the qint32 range give 0, which both callers treat as no
    // id; with the default rounding mode 12.5 gives 12 and 13.5 gives 14.
    return std::isfinite(value) && std::abs(value) < 2147483647.0 ? qint32(std::nearbyint(value)) : 0;
}

bool isProperty(const pugi::xml_node& item)
{
    return std::string_view(item.attribute("itemtype").value()) == "property";
}

// The texts of the generated pages in that language.
class PageTexts {
public:
    explicit PageTexts(int language)
    {
        // When the file cannot be opened the document stays empty and every Text and Kind lookup
        // gives "".
        QFile file(EditorHelp::PropertyTextsResource(language));
        if (file.open(QIODevice::ReadOnly))
            loadXml(m_document, QString::fromUtf8(file.readAll()));
    }
    QString Text(const char* name) const
    {
        // Looks up the text element with that name attribute under "propertyhelp"; a missing one
        // gives "".
        return QString::fromUtf8(m_document.child("propertyhelp").find_child_by_attribute("text", "name", name).text().get());
    }
    QString Kind(const QString& type) const
    {
        const QByteArray key = type.toUtf8();
        return QString::fromUtf8(
            m_document.child("propertyhelp").find_child_by_attribute("kind", "type", key.constData()).text().get());
    }

private:
    pugi::xml_document m_document;
};

QString paragraph(const QString& html)
{
    // An empty text yields no paragraph at all, so missing page texts leave no empty tags.
    return html.isEmpty() ? QString() : QStringLiteral("<p>") + html + QStringLiteral("</p>\n");
}

// The descriptions of the property lists (report, control types, bands,
// program) that carry the property, in catalogue order.
QStringList carriers(const pugi::xml_node& root, const QString& name)
{
    QStringList result;
    // Items that are not "proplist", and the "all" list, are skipped; "props" is split on ";" and
    // matched exactly, a list without "desc" is left out and a description already taken is not
    // repeated.
    for (const pugi::xml_node item : root.children("item")) {
        if (std::string_view(item.attribute("itemtype").value()) != "proplist"
            || std::string_view(item.attribute("name").value()) == "all") // the mixed selection
            continue;
        const QStringList props = attribute(item, "props").split(QLatin1Char(';'));
        const QString desc = attribute(item, "desc");
        if (props.contains(name) && !desc.isEmpty() && !result.contains(desc))
            result << desc;
    }
    return result;
}

QStringList listTexts(int language, const QString& listName)
{
    QStringList texts;
    pugi::xml_document lists;
    // A property without a "list" attribute has no values, and the value-list resource is then not
    // loaded.
    if (listName.isEmpty()
        || !loadXml(lists, UtilityGlobal::LoadResourceText(valueListResource, QStringLiteral("XML"), language)))
        return texts;
    const QByteArray key = listName.toUtf8();
    for (const pugi::xml_node item : lists.child("lists").children("item")) {
        // Only the part of "text" before the first ";" is shown.
        if (key == item.attribute("name").value())
            texts << attribute(item, "text").section(QLatin1Char(';'), 0, 0);
    }
    return texts;
}

} // namespace

QList<qint32> PropertyHelpIds(int language)
{
    QList<qint32> ids;
    pugi::xml_document catalogue;
    if (!loadXml(catalogue, UtilityGlobal::LoadResourceText(catalogueResource, QStringLiteral("XML"), language)))
        return ids;
    for (const pugi::xml_node item : catalogue.child("properties").children("item")) {
        // Items that are not properties count as id 0 and are skipped; a repeated id keeps its
        // first position.
        const qint32 id = isProperty(item) ? helpIdOf(item) : 0;
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString PropertyHelpPage(int language, qint32 helpId)
{
    // Ids of 0 or less cannot match, as helpIdOf yields 0 for a missing or unusable helpid.
    if (helpId <= 0)
        return {};
    pugi::xml_document catalogue;
    if (!loadXml(catalogue, UtilityGlobal::LoadResourceText(catalogueResource, QStringLiteral("XML"), language)))
        return {};
    const pugi::xml_node root = catalogue.child("properties");
    pugi::xml_node property;
    for (const pugi::xml_node item : root.children("item")) {
        if (isProperty(item) && helpIdOf(item) == helpId) {
            property = item;
            break;
        }
    }
    if (!property)
        return {};

    const PageTexts texts(language);
    const QString name = attribute(property, "name");
    // The title falls back to the property's name when it has no description.
    const QString title = attribute(property, "desc").isEmpty() ? name : attribute(property, "desc");
    // The title is escaped and bolded before it fills the intro text's %1.
    QString body = paragraph(texts.Text("intro").arg(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped())));
    body += paragraph(texts.Kind(attribute(property, "type")).toHtmlEscaped());

    const QStringList values = listTexts(language, attribute(property, "list"));
    if (!values.isEmpty()) {
        body += paragraph(texts.Text("values").toHtmlEscaped()) + QStringLiteral("<ul>\n");
        for (const QString& value : values)
            body += QStringLiteral("<li>%1</li>\n").arg(value.toHtmlEscaped());
        body += QStringLiteral("</ul>\n");
    }
    const QString min = attribute(property, "min");
    const QString max = attribute(property, "max");
    // The range paragraph needs both bounds; for example min "0" and max "100" fill the range
    // text's %1 and %2.
    if (!min.isEmpty() && !max.isEmpty())
        body += paragraph(texts.Text("range").arg(min.toHtmlEscaped(), max.toHtmlEscaped()));
    // Any format containing "cm" anywhere adds the centimetre note.
    if (attribute(property, "format").contains(QStringLiteral("cm")))
        body += paragraph(texts.Text("centimetres").toHtmlEscaped());
    const QStringList owners = carriers(root, name);
    if (!owners.isEmpty())
        body += paragraph(texts.Text("usedby").arg(owners.join(QStringLiteral(", ")).toHtmlEscaped()));
    body += paragraph(QStringLiteral("<a href=\"index.html\">%1</a>").arg(texts.Text("contents").toHtmlEscaped()));

    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the title is not replaced
    // by the body; the title fills both the head's title and the h1.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                          "<body>\n<h1>%1</h1>\n%2</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace shell
