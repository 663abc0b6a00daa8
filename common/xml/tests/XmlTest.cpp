#include "common/xml/Xml.h"

#include <gtest/gtest.h>

TEST(Xml, ParseErrorsCarryLineAndColumn)
{
    pugi::xml_document doc;
    const xml::LoadResult r = xml::loadText(doc, "<a>\n  <b></c>\n</a>");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_GT(r.column, 1);
    EXPECT_TRUE(r.error.startsWith("line 2, column"));

    EXPECT_FALSE(xml::loadText(doc, "").ok);
    EXPECT_FALSE(xml::loadFile(doc, "/nonexistent/file.xml").ok);
}

TEST(Xml, VariablesKeepOutsideTextOutOfTheQuery)
{
    pugi::xml_document doc;
    ASSERT_TRUE(xml::loadText(doc, "<r><i n=\"a'b\">1</i><i n=\"x\">2</i></r>").ok);
    EXPECT_EQ(xml::text(xml::selectFirst(doc, "/r/i[@n=$n]", {{"n", "a'b"}})), "1");
    // A would-be injection is just a value that matches nothing.
    EXPECT_TRUE(xml::select(doc, "/r/i[@n=$n]", {{"n", "x' or '1'='1"}}).empty());
    // A broken query gives nothing rather than throwing.
    EXPECT_TRUE(xml::select(doc, "/r/i[", {}).empty());
    EXPECT_EQ(xml::attr(doc.child("r").child("i"), "missing"), "");
}
