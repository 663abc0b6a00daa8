#include "common/xml/Xml.h"

#include <QFile>
#include <QTemporaryDir>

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

// A file is read up to its bound and no further: one larger is refused
// before it is read, naming the file and the bound.
TEST(Xml, LoadFileReadsAFileWithinItsBoundOnly)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.xml");
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<r a=\"1\"/>");
    }
    const QString huge = dir.filePath("huge.xml");
    {
        QFile file(huge); // sparse: it takes no room on the disk
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(xml::MaxFileBytes + 1));
    }
    const struct {
        const char* name;
        QString path;
        qint64 bound;
        bool ok;
    } cases[] = {
        {"at the bound", small, 10, true},
        {"one byte over", small, 9, false},
        {"under the default bound", small, xml::MaxFileBytes, true},
        {"over the default bound", huge, xml::MaxFileBytes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        const xml::LoadResult r = xml::loadFile(doc, c.path, c.bound);
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        EXPECT_EQ(doc.child("r").attribute("a").as_int(), c.ok ? 1 : 0);
        if (!c.ok) {
            EXPECT_TRUE(r.error.contains(c.path)) << r.error.toStdString();
            EXPECT_TRUE(r.error.contains("larger than")) << r.error.toStdString();
        }
    }
    pugi::xml_document doc;
    EXPECT_FALSE(xml::loadFile(doc, huge).ok);
}
