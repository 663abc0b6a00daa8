/*
 * Tests lookups of UI texts and value lists that are loaded from the inline XML documents below.
 * ResText and Tooltip are checked against the resources document, and GetXmlList against the lists
 * document. SetUp loads both documents and TearDown clears them, so no test sees the data of
 * another.
 */
#include "editor/shell/Globals.h"

#include <gtest/gtest.h>

namespace {

// The items cover a repeated id, "error" items with and without a number (including a padded
// "05"), an item without text, a quote inside a name and an upper-case id.
const char* const textsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<resources>
  <item name="idTwice" text="first"/>
  <item name="idTwice" text="second"/>
  <item name="error" text="no number"/>
  <item name="error" number="5" text="five"/>
  <item name="error" number="05" text="padded five"/>
  <item name="error" number="30001" text="engine"/>
  <item name="idNoText"/>
  <item name="idTab" text="Tab" tooltip="Tip"/>
  <item name="id&quot;Quoted" text="quoted"/>
  <item name="IDCASE" text="upper"/>
</resources>)";

// The "three" items are interleaved with another list. Their texts include a semicolon, and one
// item has no value.
const char* const listsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<lists>
  <item name="three" text="a" value="1"/>
  <item name="other" text="x" value="9"/>
  <item name="three" text="b;col" value="2"/>
  <item name="three" text="c"/>
</lists>)";

class UiTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test when a document fails to load, so the lookups never run
        // against empty data.
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(QString::fromUtf8(textsXml)));
        ASSERT_TRUE(foundation::TheValueLists().LoadText(QString::fromUtf8(listsXml)));
    }
    void TearDown() override
    {
        foundation::TheUiTexts().Clear();
        foundation::TheValueLists().Clear();
    }
};

TEST_F(UiTextsTest, ResTextFindsTheFirstMatchingItem)
{
    // A number of -1 asks for the item without regard to a number. An empty expected text means
    // nothing is found.
    struct Case {
        const char* id;
        qint16 number;
        const char* expected;
    } const cases[] = {
        {"idTwice", -1, "first"},            // first in document order
        {"error", 5, "five"},                 // passes over the item without number
        {"error", -1, "no number"},           // without a number: the first "error"
        {"error", 30001, "engine"},
        {"error", 6, ""},                     // no such number
        {"idNoText", -1, ""},                 // item without text
        {"idcase", -1, ""},                   // case counts
        {"IDCASE", -1, "upper"},
        {"id\"Quoted", -1, "quoted"},         // a quote in the id is plain data
        {"x\"] | /resources/item[@name=\"idTwice", -1, ""},
        {"idMissing", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundation::ResText(QString::fromUtf8(c.id), c.number), QString::fromUtf8(c.expected))
            << c.id << " " << c.number;
    EXPECT_EQ(foundation::TheUiTexts().Tooltip(QStringLiteral("idTab")), QStringLiteral("Tip"));
}

TEST_F(UiTextsTest, EmptyOrUnparsableDocumentsFindNothing)
{
    foundation::TheUiTexts().Clear();
    EXPECT_EQ(foundation::ResText(QStringLiteral("idTwice")), QString());
    // Truncated XML makes LoadText return false and leaves nothing to find.
    EXPECT_FALSE(foundation::TheUiTexts().LoadText(QStringLiteral("<resources><item")));
    EXPECT_EQ(foundation::ResText(QStringLiteral("idTwice")), QString());
}

TEST_F(UiTextsTest, GetXmlListKeepsDocumentOrder)
{
    // The five stale entries show that the list is replaced: the result holds exactly the three
    // "three" items.
    std::vector<ValueListItem> items{{"old", "old"}, {"old2", "old2"}, {"o", "o"}, {"o", "o"}, {"o", "o"}};
    EXPECT_TRUE(foundation::GetXmlList(QStringLiteral("three"), items));
    // The item without a value attribute gets an empty value.
    const std::vector<ValueListItem> expected{{"a", "1"}, {"b;col", "2"}, {"c", ""}};
    EXPECT_EQ(items, expected);
}

TEST_F(UiTextsTest, MissingListGivesOneEmptyItem)
{
    // Names are matched exactly: "Three" does not find "three", and the empty name finds nothing.
    for (const char* name : {"missing", "Three", "it's", ""}) {
        std::vector<ValueListItem> items{{"old", "old"}, {"old2", "old2"}};
        // A missing list returns false and leaves exactly one default-constructed item, whatever
        // the vector held before.
        EXPECT_FALSE(foundation::GetXmlList(QString::fromUtf8(name), items)) << name;
        ASSERT_EQ(items.size(), 1u) << name;
        EXPECT_EQ(items[0], ValueListItem{}) << name;
    }
}

} // namespace
