// The language resources: both languages carry the same texts and lists,
// and every text and list the editor asks for by name exists in both.

#include "editor/foundation/UiTexts.h"

#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityResources.h"
#include "common/xml/Xml.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The tests read language 1 as German and language 2 as English.
constexpr int Languages[] = {1, 2};

QString sourcePath(int language, int id)
{
    // Builds the path "<lang dir>/<language>/<id>.xml"; for example language 2 and id 7 give
    // ".../2/7.xml".
    return QStringLiteral(TABULON_LANG_DIR "/%1/%2.xml").arg(language).arg(id);
}

// The elements below the root of a resource file, each checked to be an
// "item" below the expected root.
std::vector<pugi::xml_node> itemsOf(pugi::xml_document& doc, int language, int id, const char* root)
{
    // Failures here are EXPECTs, not ASSERTs, so one bad file is reported and the test goes on.
    // The caller owns the document, because pugixml nodes are handles into it and must not outlive
    // it.
    const xml::LoadResult result = xml::loadFile(doc, sourcePath(language, id));
    EXPECT_TRUE(result.ok) << language << "/" << id << ": " << result.error.toStdString();
    EXPECT_STREQ(doc.document_element().name(), root);
    std::vector<pugi::xml_node> items;
    for (const pugi::xml_node node : doc.document_element().children()) {
        // Comments and text between items are skipped; any other element must be named "item".
        if (node.type() != pugi::node_element)
            continue;
        EXPECT_STREQ(node.name(), "item") << language << "/" << id;
        items.push_back(node);
    }
    return items;
}

// Texts: "name" or "name#number" -> text.
QMap<QString, QString> textsOf(int language)
{
    pugi::xml_document doc;
    QMap<QString, QString> texts;
    for (const pugi::xml_node item : itemsOf(doc, language, ResourceUiTexts, "resources")) {
        QString key = xml::attr(item, "name");
        // A numbered item is keyed as "name#number"; for example name "error" with number 30001
        // becomes "error#30001", the pair that Text("error", 30001) looks up.
        if (item.attribute("number"))
            key += QLatin1Char('#') + xml::attr(item, "number");
        // A key repeated within one language is reported, and the later text then replaces the
        // earlier one.
        EXPECT_FALSE(texts.contains(key)) << "language " << language << " repeats " << key.toStdString();
        texts.insert(key, xml::attr(item, "text"));
    }
    return texts;
}

// Lists: name -> values in order.
QMap<QString, QStringList> listsOf(int language)
{
    pugi::xml_document doc;
    QMap<QString, QStringList> lists;
    for (const pugi::xml_node item : itemsOf(doc, language, ResourceValueLists, "lists"))
        lists[xml::attr(item, "name")].append(xml::attr(item, "value"));
    return lists;
}

TEST(LanguageResourcesTest, BothLanguagesHoldTheSameTexts)
{
    const QMap<QString, QString> german = textsOf(1);
    const QMap<QString, QString> english = textsOf(2);
    // QMap keys come sorted, so equal key lists mean both languages hold the same set of texts. A
    // text that is present but empty also counts as missing.
    EXPECT_EQ(german.keys(), english.keys());
    for (auto it = german.begin(); it != german.end(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << "German text missing: " << it.key().toStdString();
    for (auto it = english.begin(); it != english.end(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << "English text missing: " << it.key().toStdString();
}

TEST(LanguageResourcesTest, BothLanguagesHoldTheSameLists)
{
    // Same lists with the same values in the same order; only texts differ.
    EXPECT_EQ(listsOf(1), listsOf(2));
}

TEST(LanguageResourcesTest, FilesAreKeptSortedByName)
{
    // Texts by id, lists by name (a list's items stay together, in order).
    for (const int language : Languages) {
        for (const int id : {int(ResourceUiTexts), int(ResourceValueLists)}) {
            pugi::xml_document doc;
            ASSERT_TRUE(xml::loadFile(doc, sourcePath(language, id)).ok);
            // The empty starting name compares no greater than any name. EXPECT_LE allows equal
            // neighbours, so the items of one list, which share a name, pass. The comparison
            // ignores case.
            QString previous;
            for (const pugi::xml_node item : doc.document_element().children("item")) {
                const QString name = xml::attr(item, "name");
                EXPECT_LE(QString::compare(previous, name, Qt::CaseInsensitive), 0)
                    << language << "/" << id << ": " << name.toStdString() << " after " << previous.toStdString();
                previous = name;
            }
        }
    }
}

TEST(LanguageResourcesTest, ShellTextsAndListsExistInEveryLanguage)
{
    const char* const texts[] = {"idRuntimeError", "idRuntimeErrorMsg", "idMsgOpenReport", "idMsgReadFonts"};
    const char* const lists[] = {"fontsize", "groupby", "groupdateby", "grouptextby"};
    for (const int language : Languages) {
        const QMap<QString, QString> present = textsOf(language);
        for (const char* id : texts)
            EXPECT_TRUE(present.contains(QString::fromLatin1(id))) << language << ": " << id;
        const QMap<QString, QStringList> presentLists = listsOf(language);
        for (const char* name : lists)
            EXPECT_TRUE(presentLists.contains(QString::fromLatin1(name))) << language << ": " << name;
    }
}

TEST(LanguageResourcesTest, CompiledInResourcesMatchTheSources)
{
    for (const int language : Languages) {
        for (const int id : {int(ResourceValueLists), int(ResourceUiTexts)}) {
            // The compiled-in text must equal the source file read as UTF-8, so editing a source
            // without rebuilding the resources fails here.
            EXPECT_EQ(UtilityGlobal::LoadResourceText(id, QStringLiteral("XML"), language),
                      QString::fromUtf8(testsupport::readFile(sourcePath(language, id))))
                << language << "/" << id;
        }
    }
}

TEST(LanguageResourcesTest, LookupsWorkOnTheLoadedDocuments)
{
    for (const int language : Languages) {
        UiTexts texts;
        ASSERT_TRUE(texts.LoadText(UtilityGlobal::LoadResourceText(ResourceUiTexts, QStringLiteral("XML"), language)));
        // The runtime error text must keep its "%d" placeholder in both languages.
        EXPECT_TRUE(texts.Text(QStringLiteral("idRuntimeError")).contains(QStringLiteral("%d"))) << language;
        EXPECT_FALSE(texts.Text(QStringLiteral("error"), 30001).isEmpty()) << language;
        ValueLists lists;
        ASSERT_TRUE(lists.LoadText(UtilityGlobal::LoadResourceText(ResourceValueLists, QStringLiteral("XML"), language)));
        std::vector<ValueListItem> items;
        EXPECT_TRUE(lists.GetList(QStringLiteral("fontsize"), items)) << language;
        // The font size list must begin at "6" in every language.
        EXPECT_EQ(items.front().value, QStringLiteral("6"));
    }
}

} // namespace
