/*
 * Checks that each XML document with id 1, 2, 4 or 5 loads in languages 1 and 2, parses with
 * pugixml and has the root element named in the table, then that exactly two languages are
 * offered.
 */
#include "editor/resources/EditorResources.h"

#include "common/utility/UtilityResources.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

// Every document the editor loads exists in both languages and parses, with
// the root element its reader expects.
TEST(EditorResources, EveryDocumentInBothLanguages)
{
    ASSERT_TRUE(editor_resources::present());
    struct Document {
        int id;
        const char* root;
    };
    const Document documents[] = {{1, "properties"}, {2, "lists"}, {4, "resources"}, {5, "menubar"}};
    for (int language : {1, 2}) {
        for (const Document& d : documents) {
            const QString text = UtilityGlobal::LoadResourceText(d.id, QStringLiteral("XML"), language);
            ASSERT_FALSE(text.isEmpty()) << language << "/" << d.id;
            pugi::xml_document doc;
            // pugixml reads UTF-8 bytes, so the QString is converted first and kept alive while
            // parsed.
            const std::string utf8 = text.toStdString();
            ASSERT_TRUE(doc.load_string(utf8.c_str())) << language << "/" << d.id;
            EXPECT_STREQ(doc.document_element().name(), d.root) << language << "/" << d.id;
        }
    }
    QStringList list;
    EXPECT_EQ(UtilityGlobal::GetLanguageList(QString(), list), 2);
}
