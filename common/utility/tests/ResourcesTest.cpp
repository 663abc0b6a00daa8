/*
 * Tests the language choice and resource loading of UtilityGlobal. GetLanguage reads a user
 * Language value and a machine DefaultLanguage value under a product key, LoadResourceText picks
 * texts by id and type in the chosen language, and GetLanguageList names the languages present.
 * The fixture clears the product key in both hives around each test, and TearDown empties the
 * language key so later tests load without it.
 */
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"

#include <gtest/gtest.h>

using namespace UtilityGlobal;

namespace {

const QString kProduct = QStringLiteral("SOFTWARE\\UtilityTest\\Product");

class LanguageResources : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override
    {
        clear();
        SetLanguageKey(QString());
    }
    static void clear()
    {
        DeleteRegistryKey(HKEY_CURRENT_USER, kProduct);
        DeleteRegistryKey(HKEY_LOCAL_MACHINE, kProduct);
    }
};

} // namespace

TEST_F(LanguageResources, LanguageFromUserThenMachineThenGerman)
{
    struct Case {
        int machine; // 0: not stored
        int user;
        int expected;
    };
    // The user value wins when it is 1 or 2, then the machine value, else 1: {2,1} gives the
    // user's 1, and {0,8} and {0,-3} skip the out-of-range user value and, with no machine value,
    // give 1.
    const Case cases[] = {{0, 0, 1}, {2, 0, 2}, {0, 2, 2}, {1, 2, 2}, {2, 1, 1}, {0, 8, 1}, {0, -3, 1}};
    for (const Case& c : cases) {
        clear();
        if (c.machine)
            WriteRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "DefaultLanguage", qint16(c.machine));
        if (c.user)
            WriteRegistryValue(HKEY_CURRENT_USER, kProduct, "Language", qint16(c.user));
        EXPECT_EQ(GetLanguage(kProduct), c.expected) << c.machine << "/" << c.user;
    }
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\UtilityTest\\Nothing"));
    // A product with no key gives 1 and creates no key.
    EXPECT_EQ(GetLanguage("SOFTWARE\\UtilityTest\\Nothing"), 1);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "SOFTWARE\\UtilityTest\\Nothing")) << "must not write";
}

TEST_F(LanguageResources, LoadFollowsTheKeyAndFallsBackToGerman)
{
    SetLanguageKey(kProduct);
    WriteRegistryValue(HKEY_CURRENT_USER, kProduct, "Language", qint16(2));
    EXPECT_TRUE(LoadResourceText(4, "XML", "").contains("Hello world"));
    // An id missing in language 2 falls back to the language 1 text. An unknown id or another
    // module name gives an empty string.
    EXPECT_TRUE(LoadResourceText(5, "XML", "").contains("<menu lang=\"1\"")) << "language 2 lacks id 5";
    EXPECT_EQ(LoadResourceText(99, "XML", ""), "");
    EXPECT_EQ(LoadResourceText(4, "XML", "other.dll"), "");

    // a language change takes effect at the next load
    WriteRegistryValue(HKEY_CURRENT_USER, kProduct, "Language", qint16(1));
    EXPECT_TRUE(LoadResourceText(4, "XML", "").contains(QString::fromUtf8("Hallo Welt äöü")));
    WriteRegistryValue(HKEY_CURRENT_USER, kProduct, "Language", qint16(7));
    // The type matches regardless of case, and language 7 falls back to the language 1 text.
    EXPECT_TRUE(LoadResourceText(4, "xml", "").contains("Hallo Welt")) << "unknown language falls back";
}

TEST_F(LanguageResources, WithoutKeyGerman)
{
    SetLanguageKey(QString());
    EXPECT_TRUE(LoadResourceText(4).contains("Hallo Welt"));
    // An explicit language argument overrides the fallback to language 1.
    EXPECT_TRUE(LoadResourceText(4, "XML", 2).contains("Hello world"));
}

TEST_F(LanguageResources, LanguageListNamesPresentLanguages)
{
    QStringList list;
    EXPECT_EQ(GetLanguageList(kProduct, list), 2);
    // Each entry reads "id;name", and the return value is the number of entries.
    EXPECT_EQ(list, (QStringList{"1;Deutsch", "2;English"}));
}
