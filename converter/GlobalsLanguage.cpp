/*
 * Looks up language texts in per-language XML resources and builds the converter's registry key;
 * each language's table is parsed once and kept for the life of the process.
 */
#include "converter/Globals.h"

#include "common/utility/UtilityResources.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace converter {
namespace {

// The string table of one language: <strings><s id="101">text</s>...</strings>.
QHash<int, QString> loadTable(int language)
{
    QHash<int, QString> table;
    // A language without a resource gets an empty table, which is cached too, so every lookup in
    // it yields "".
    QFile file(QStringLiteral(":/converter/lang/%1/strings.xml").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("strings"))
            continue;
        if (xml.name() == QLatin1String("s")) {
            const int id = xml.attributes().value(QLatin1String("id")).toInt();
            table.insert(id, xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    return table;
}

int g_language = 0;

} // namespace

QString GetRegistryKey()
{
    static const QString key = ProductKey() + QStringLiteral("\\Convert");
    return key;
}

QString ProductKey()
{
    return UtilityGlobal::ProductKey();
}

QString LoadLangString(int id, int language)
{
    static QHash<int, QHash<int, QString>> tables;
    auto it = tables.find(language);
    if (it == tables.end())
        it = tables.insert(language, loadTable(language));
    // Keys include the language: id 2500 in German (1) is entry 2501, in English 2502.
    return it->value(id + language);
}

int Language()
{
    // 0 means not yet asked; a product language of 0 is asked again on each call.
    if (g_language == 0)
        g_language = qint16(UtilityGlobal::GetProductLanguage());
    return g_language;
}

QString LoadLangString(int id)
{
    return LoadLangString(id, Language());
}

void ForgetLanguage()
{
    g_language = 0;
}

} // namespace converter
