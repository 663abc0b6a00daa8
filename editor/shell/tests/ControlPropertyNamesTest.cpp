/*
 * Checks the property-name list for each control type. Each listed type has a fixed count and
 * fixed first and last names, and its names are taken in order, without repeats, from the full
 * list. Aliased types share a list, unknown types get the full list, and every call returns a list
 * the caller may change. isOrderedSelection does the order check by searching the full list
 * forward from the last match.
 */
#include "editor/shell/ControlPropertyNames.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// True when list keeps the order of full and takes nothing from outside it.
bool isOrderedSelection(const QStringList& list, const QStringList& full)
{
    qsizetype at = 0;
    for (const QString& name : list) {
        // Searches from just past the previous match, so a name out of order, or repeated, is not
        // found. With a full list of A, B, C, the list A, C finds A at 0 and C at 2. The list C, A
        // finds C at 2, then searches for A from 3 and gets -1.
        at = full.indexOf(name, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// Type 0 gives all 47 names. The other types are checked by count, ends, order and the absence of
// duplicates.
TEST(ControlPropertyNamesTest, ListsPerTypeHaveTheirCountsAndEnds)
{
    struct Case {
        qint32 type;
        qsizetype count;
        const char* first;
        const char* last;
    } const cases[] = {
        {100, 26, "Alignment", "Tag"},
        {101, 18, "BackStyle", "Tag"},
        {102, 15, "BorderStyle", "Tag"},
        {103, 25, "BackStyle", "FlipVertical"},
        {105, 24, "BackStyle", "ValueSource"},
        {109, 31, "Alignment", "ValueSource"},
        {112, 21, "BackStyle", "LinkMasterFields"},
        {114, 25, "BackStyle", "FlipVertical"},
        {118, 9, "ControlType", "Tag"},
        {160, 35, "Alignment", "ValueSource"},
        {161, 18, "BackStyle", "ValueSource"},
        {0, 47, "Alignment", "FlipVertical"},
    };
    const QStringList full = shell::ControlPropertyNamesAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QStringList names = shell::ControlPropertyNames(c.type);
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names.front(), QLatin1String(c.first));
        EXPECT_EQ(names.back(), QLatin1String(c.last));
        EXPECT_TRUE(isOrderedSelection(names, full));
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()); // no name twice
    }
}

TEST(ControlPropertyNamesTest, AliasesAndUnknownTypes)
{
    // Types 107 and 106 reuse the lists of 101 and 105. Types with no list of their own, including
    // negatives and values above 161, get the full list.
    EXPECT_EQ(shell::ControlPropertyNames(107), shell::ControlPropertyNames(101));
    EXPECT_EQ(shell::ControlPropertyNames(106), shell::ControlPropertyNames(105));
    const QStringList full = shell::ControlPropertyNamesAll();
    ASSERT_EQ(full.size(), 47);
    for (qint32 type : {104, 108, 110, -1, 162, 1000})
        EXPECT_EQ(shell::ControlPropertyNames(type), full) << type;
    // The names are the engine's, mixed case.
    EXPECT_TRUE(full.contains(QStringLiteral("OLEFileID")));
    EXPECT_FALSE(shell::ControlPropertyNames(118).contains(QStringLiteral("Caption")));
}

// Changing a returned list must not change what later calls return, so callers may edit their
// copy.
TEST(ControlPropertyNamesTest, EveryCallHandsOutItsOwnList)
{
    QStringList first = shell::ControlPropertyNames(118);
    first[0] = QStringLiteral("changed");
    EXPECT_EQ(shell::ControlPropertyNames(118).front(), QStringLiteral("ControlType"));
}

} // namespace
