/*
 * Tests the catalogue's lookup cache and item index. A subclass counts how often item selection
 * and attribute reading get past the cache and then forwards each call to the base class, so the
 * tests can assert exact counts. Those counts show that a repeated question is answered from the
 * one-entry cache, that a second attribute of the same item needs no new selection, and that a
 * missing item is selected again. Other tests check exact case matching, the first match in
 * document order, and that each load or Clear is seen by the next question.
 */
#include "editor/catalog/PropertyCatalog.h"

#include <gtest/gtest.h>

namespace {

// Counts the node selections and attribute reads the cache lets through.
class CountingCatalog : public PropertyCatalog {
public:
    int selections = 0;
    int reads = 0;

protected:
    // Forwards to the base class so answers stay those of the real catalogue; only the count is
    // added.
    pugi::xml_node SelectItem(const QString& itemType, const QString& name) override
    {
        ++selections;
        return PropertyCatalog::SelectItem(itemType, name);
    }
    QString ReadAttribute(const pugi::xml_node& item, const QString& attribute) override
    {
        ++reads;
        return PropertyCatalog::ReadAttribute(item, attribute);
    }
};

// Two items are both named Width, so lookups must return the first one's attributes; the
// apostrophe checks that a quote in a name is matched as plain text.
const char* const Doc = R"(<properties>
  <item itemtype="proplist" name="report" props="#Data;Name" desc="Bericht"/>
  <item itemtype="property" name="Name" prop="name" desc="Name"/>
  <item itemtype="property" name="Width" prop="width" desc="Breite"/>
  <item itemtype="property" name="Width" prop="other" desc="second match"/>
  <item itemtype="property" name="it's" desc="quoted"/>
</properties>)";

class CatalogCacheTest : public ::testing::Test {
protected:
    // Each test gets a fresh catalogue, so both counters start at zero and nothing is cached.
    void SetUp() override { ASSERT_TRUE(catalog.LoadText(QString::fromUtf8(Doc))); }
    CountingCatalog catalog;
    QString Get(const char* type, const char* name, const char* attribute)
    {
        return catalog.GetCatalogAttribute(QString::fromUtf8(type), QString::fromUtf8(name), QString::fromUtf8(attribute));
    }
};

TEST_F(CatalogCacheTest, RepeatedQuestionCostsNothing)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    // The second identical question reads neither the item nor the attribute again: the value was
    // kept.
    EXPECT_EQ(catalog.selections, 1);
    EXPECT_EQ(catalog.reads, 1);
}

TEST_F(CatalogCacheTest, TwoAttributesOfOneItemSelectOnce)
{
    EXPECT_EQ(Get("property", "Width", "prop"), "width"); // first match in document order
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    EXPECT_EQ(catalog.selections, 1);
    // Same item, different attribute: the kept item saves the selection, but the attribute is read
    // anew.
    EXPECT_EQ(catalog.reads, 2);
}

TEST_F(CatalogCacheTest, SwitchToAnotherItemReadsTheNewItem)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    EXPECT_EQ(Get("property", "Name", "desc"), "Name");
    EXPECT_EQ(catalog.selections, 2);
    // Switching items costs one selection and one read each.
    EXPECT_EQ(catalog.reads, 2);
}

TEST_F(CatalogCacheTest, MissingItemIsSelectedAgain)
{
    EXPECT_EQ(Get("property", "Nothing", "desc"), "");
    EXPECT_EQ(Get("property", "Nothing", "desc"), "");
    // An empty result is not cached, so asking again for a missing item selects once more.
    EXPECT_EQ(catalog.selections, 2);
    // An existing item without the attribute also answers "".
    EXPECT_EQ(Get("property", "Width", "missingattribute"), "");
}

TEST_F(CatalogCacheTest, NamesCompareWithCase)
{
    EXPECT_EQ(Get("proplist", "report", "desc"), "Bericht");
    EXPECT_EQ(Get("proplist", "Report", "desc"), "");
    EXPECT_EQ(Get("Proplist", "report", "desc"), "");
}

TEST_F(CatalogCacheTest, QuoteInNameIsPlainText)
{
    EXPECT_EQ(Get("property", "it's", "desc"), "quoted");
    // A name that only looks like an expression is compared literally and matches nothing.
    EXPECT_EQ(Get("property", "x' or '1'='1", "desc"), "");
}

TEST_F(CatalogCacheTest, ReloadDropsTheCachedItem)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    ASSERT_TRUE(catalog.LoadText(QStringLiteral("<properties><item itemtype=\"property\" name=\"Width\" desc=\"Width\"/></properties>")));
    EXPECT_EQ(Get("property", "Width", "desc"), "Width");
    // The reload drops the item cached from the old document, so Width is selected a second time
    // and gives the new value.
    EXPECT_EQ(catalog.selections, 2);
}

TEST_F(CatalogCacheTest, BadTextLeavesAnEmptyCatalogue)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    EXPECT_FALSE(catalog.LoadText(QStringLiteral("<properties><item")));
    // A failed load empties the document, and the answer cached before it must not survive.
    EXPECT_EQ(Get("property", "Width", "desc"), "");
}

// Only items right under the root "properties" with both a type and a name
// are found; each load and each clear is seen by the next question.
TEST(CatalogItems, OnlyNamedItemsOfTheRootAndThoseOfTheLatestLoad)
{
    PropertyCatalog catalog;
    const auto get = [&](const char* type, const char* name) {
        return catalog.GetCatalogAttribute(QString::fromUtf8(type), QString::fromUtf8(name), QStringLiteral("desc"));
    };
    ASSERT_TRUE(catalog.LoadText(QStringLiteral(R"(<properties>
  <item itemtype="property" name="A" desc="a"/>
  <group><item itemtype="property" name="Deep" desc="deep"/></group>
  <item name="NoType" desc="no type"/>
  <item itemtype="property" desc="no name"/>
  <other itemtype="property" name="Other" desc="other"/>
  <item itemtype="property" name="Größe" desc="size"/>
</properties>)")));
    // An empty desc means not found: a nested item, a missing type or name, another element, and a
    // case change in non-ASCII letters.
    const struct {
        const char* type;
        const char* name;
        const char* desc;
    } cases[] = {
        {"property", "A", "a"},  {"property", "Deep", ""}, {"", "NoType", ""},         {"property", "", ""},
        {"property", "Other", ""}, {"property", "Größe", "size"}, {"property", "GRÖSSE", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.type, c.name), QString::fromUtf8(c.desc)) << c.type << "/" << c.name;

    ASSERT_TRUE(catalog.LoadText(QStringLiteral(R"(<properties><item itemtype="property" name="B" desc="b"/></properties>)")));
    EXPECT_EQ(get("property", "A"), "") << "an item of the document before";
    EXPECT_EQ(get("property", "B"), "b");
    // The same item under a root other than properties is not found.
    ASSERT_TRUE(catalog.LoadText(QStringLiteral(R"(<catalog><item itemtype="property" name="B" desc="b"/></catalog>)")));
    EXPECT_EQ(get("property", "B"), "") << "another root";
    ASSERT_TRUE(catalog.LoadText(QStringLiteral(R"(<properties><item itemtype="property" name="B" desc="b"/></properties>)")));
    EXPECT_EQ(get("property", "B"), "b");
    catalog.Clear();
    EXPECT_EQ(get("property", "B"), "");
}

TEST(CatalogGlobal, NeverLoadedAnswersEmpty)
{
    PropertyCatalog empty;
    // A catalogue never loaded answers "" instead of failing.
    EXPECT_EQ(empty.GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("all"), QStringLiteral("props")), "");
}

} // namespace
