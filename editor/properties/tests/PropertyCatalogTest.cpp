/*
 * These tests check that PropertyCatalog answers attribute lookups by item type and name from an
 * XML document loaded with LoadText. A subclass counts the calls to SelectItem and ReadAttribute
 * that get past the cache. The tests show that a found item and its attribute values are reused
 * for repeat questions, that a missing item is looked up again each time, and that any LoadText
 * call drops the cache. Names match with case, and a quote in a name is plain text.
 */
#include "editor/properties/PropertyCatalog.h"

#include <gtest/gtest.h>

namespace {

// Counts the node selections and attribute reads the cache lets through.
class CountingCatalog : public PropertyCatalog {
public:
    int selections = 0;
    int reads = 0;

protected:
    // Both overrides forward to the base class, so lookups behave the same and are only counted.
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

// The document holds two Width items, to show that the first in document order answers, and an
// apostrophe in a name.
const char* const Doc = R"(<properties>
  <item itemtype="proplist" name="report" props="#Data;Name" desc="Bericht"/>
  <item itemtype="property" name="Name" prop="name" desc="Name"/>
  <item itemtype="property" name="Width" prop="width" desc="Breite"/>
  <item itemtype="property" name="Width" prop="other" desc="second match"/>
  <item itemtype="property" name="it's" desc="quoted"/>
</properties>)";

class CatalogCacheTest : public ::testing::Test {
protected:
    // A failed load stops the test here, before any counts are checked.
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
    // The second, identical question neither selects nor reads again.
    EXPECT_EQ(catalog.selections, 1);
    EXPECT_EQ(catalog.reads, 1);
}

TEST_F(CatalogCacheTest, TwoAttributesOfOneItemSelectOnce)
{
    EXPECT_EQ(Get("property", "Width", "prop"), "width"); // first match in document order
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    EXPECT_EQ(catalog.selections, 1);
    EXPECT_EQ(catalog.reads, 2);
}

TEST_F(CatalogCacheTest, SwitchToAnotherItemReadsTheNewItem)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    EXPECT_EQ(Get("property", "Name", "desc"), "Name");
    EXPECT_EQ(catalog.selections, 2);
    EXPECT_EQ(catalog.reads, 2);
}

TEST_F(CatalogCacheTest, MissingItemIsSelectedAgain)
{
    EXPECT_EQ(Get("property", "Nothing", "desc"), "");
    EXPECT_EQ(Get("property", "Nothing", "desc"), "");
    // A miss is not cached, so each question selects again.
    EXPECT_EQ(catalog.selections, 2);
    // An existing item without the attribute answers empty.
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
    // A name shaped like a query condition matches nothing; it is compared as literal text.
    EXPECT_EQ(Get("property", "x' or '1'='1", "desc"), "");
}

TEST_F(CatalogCacheTest, ReloadDropsTheCachedItem)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    ASSERT_TRUE(catalog.LoadText(QStringLiteral("<properties><item itemtype=\"property\" name=\"Width\" desc=\"Width\"/></properties>")));
    EXPECT_EQ(Get("property", "Width", "desc"), "Width");
    // After the reload, the earlier cached item is not reused, so Width is selected a second time.
    EXPECT_EQ(catalog.selections, 2);
}

TEST_F(CatalogCacheTest, BadTextLeavesAnEmptyCatalogue)
{
    EXPECT_EQ(Get("property", "Width", "desc"), "Breite");
    // A failed parse returns false and also discards the old document, so the earlier answer is no
    // longer served.
    EXPECT_FALSE(catalog.LoadText(QStringLiteral("<properties><item")));
    EXPECT_EQ(Get("property", "Width", "desc"), "");
}

TEST(CatalogGlobal, NeverLoadedAnswersEmpty)
{
    PropertyCatalog empty;
    // A catalogue that was never loaded answers empty text rather than failing.
    EXPECT_EQ(empty.GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("all"), QStringLiteral("props")), "");
}

} // namespace
