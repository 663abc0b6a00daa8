/*
 * Tests TablProperty's type words, value lists, limits and shown text, using value lists loaded
 * from XML and fake report windows. A property's list is picked by ListName and looked up by
 * value. For GROUPBY inside a TablProperties set, the set picks the list from the field that the
 * sibling VALUESOURCE names. FormattedValue depends on the type word and Format.
 */
#include "PropertyTestSupport.h"

#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/TablProperty.h"

#include "common/vb/Variant.h"

#include <gtest/gtest.h>

#include <memory>

using namespace proptest;

namespace {

// Only the exact upper-case FONT, COLOR and INTEGER give 3, and REAL gives 5; any other word,
// including "real", "Integer" or an empty one, gives 8. PType keeps the word as given.
TEST(TablPropertyType, WordGivesValueKind)
{
    const struct {
        const char* word;
        int varType;
    } cases[] = {
        {"FONT", 3}, {"COLOR", 3}, {"INTEGER", 3}, {"REAL", 5}, {"real", 8},
        {"TEXT", 8}, {"COMBO", 8}, {"", 8}, {"Integer", 8},
    };
    for (const auto& c : cases) {
        TablProperty p;
        // A fresh property reports 0 before any type word is set.
        EXPECT_EQ(p.PVarType(), 0);
        p.SetPType(QString::fromLatin1(c.word));
        EXPECT_EQ(p.PVarType(), c.varType) << c.word;
        EXPECT_EQ(p.PType(), QString::fromLatin1(c.word));
    }
}

class TablPropertyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows are grouped into lists by their name attribute, and the shown text is the part
        // before ";", so "One;1" shows as "One". The third numbers row has empty text.
        LoadValueLists(QStringLiteral(
            R"(<item name="numbers" text="Zero;0" value="0"/>)"
            R"(<item name="numbers" text="One;1" value="1"/>)"
            R"(<item name="numbers" text="" value="2"/>)"
            R"(<item name="words" text="Left" value="left"/>)"
            R"(<item name="words" text="Right" value="right"/>)"
            R"(<item name="groupdateby" text="Year" value="1"/>)"
            R"(<item name="grouptextby" text="Prefix" value="1"/>)"
            R"(<item name="grouptextby" text="Whole" value="0"/>)"));
        p.IsList = true;
        p.ListName = QStringLiteral("numbers");
    }
    TablProperty p;
};

TEST_F(TablPropertyListTest, NumberFoundInNumericList)
{
    // A 16-bit 1 matches the row whose value is "1", at position 1; ListCount gives 2 for the
    // three numbers rows.
    p.SetValue(QVariant::fromValue<qint16>(1));
    EXPECT_EQ(p.ListItem(), 1);
    EXPECT_EQ(p.ListCount(), 2);
    EXPECT_EQ(p.ListText(), "One");
    // A 32-bit 2 matches as well, so integer width does not matter; the row found is the one with
    // empty text.
    p.SetValue(QVariant::fromValue<qint32>(2));
    EXPECT_EQ(p.ListText(), ""); // empty list text
}

TEST_F(TablPropertyListTest, TextFromListItemIsNotANumber)
{
    // SetListItem stores the row's value as the text "1", not as a number.
    p.SetListItem(1);
    EXPECT_EQ(p.Value(), QVariant(QStringLiteral("1")));
    EXPECT_EQ(p.ListItem(), -1); // until read again as a number
}

TEST_F(TablPropertyListTest, TextList)
{
    // Text lists are matched on value and by case: "right" is row 1, while "Right", the row's
    // shown text, matches nothing.
    p.ListName = QStringLiteral("words");
    p.SetValue(QStringLiteral("right"));
    EXPECT_EQ(p.ListItem(), 1);
    p.SetValue(QStringLiteral("Right"));
    EXPECT_EQ(p.ListItem(), -1);
    EXPECT_EQ(p.ListText(), "Right"); // the value itself
}

TEST_F(TablPropertyListTest, MissingList)
{
    p.ListName = QStringLiteral("nosuchlist");
    // With no such list, an empty value gives position 0 and count 0, while a number gives -1.
    p.SetValue(QVariant());
    EXPECT_EQ(p.ListItem(), 0);
    EXPECT_EQ(p.ListCount(), 0);
    p.SetValue(QVariant::fromValue<qint16>(3));
    EXPECT_EQ(p.ListItem(), -1);
}

TEST_F(TablPropertyListTest, NoListAndBadPosition)
{
    // With IsList off, a value that is in the list still gives -1; with it on, a position beyond
    // the rows throws.
    p.IsList = false;
    p.SetValue(QVariant::fromValue<qint16>(1));
    EXPECT_EQ(p.ListItem(), -1);
    p.IsList = true;
    EXPECT_THROW(p.SetListItem(7), vb::Error);
}

// The report of the active window of the set's own session is asked, not
// the program's (which has no fields, so it would leave the list); the
// grouped field is the set's VALUESOURCE. A record outside a set asks no
// window and keeps its list.
TEST_F(TablPropertyListTest, GroupByAsksTheWindowOfItsSetForItsList)
{
    FakeReportWindow editor;
    ASSERT_TRUE(editor.ConnectSampleData());
    FakeReportWindow programsWindow;
    FakeMainWindow main;
    ScopedWindows windows(&programsWindow, &main);
    EditorSession session;
    session.SetActiveWindow(&editor);
    TablProperties set;
    set.SetSession(session);
    const auto groupBy = std::make_shared<TablProperty>();
    groupBy->Name = QStringLiteral("GROUPBY");
    groupBy->IsList = true;
    const auto valueSource = std::make_shared<TablProperty>();
    valueSource->Name = QStringLiteral("VALUESOURCE");
    ASSERT_TRUE(set.Add(groupBy));
    ASSERT_TRUE(set.Add(valueSource));
    // Only VALUESOURCE changes between the reads. With "ordered" the set picks groupdateby, which
    // has no row for 0; with "customer" it picks grouptextby, where 0 is the "Whole" row at
    // position 1.
    groupBy->SetValue(QVariant::fromValue<qint16>(0));
    valueSource->SetValue(QStringLiteral("ordered"));
    EXPECT_EQ(groupBy->ListItem(), -1);
    EXPECT_EQ(groupBy->ListName, "groupdateby");
    valueSource->SetValue(QStringLiteral("customer"));
    EXPECT_EQ(groupBy->ListItem(), 1);
    EXPECT_EQ(groupBy->ListName, "grouptextby");

    // The fixture's property has the same name but belongs to no set, so it keeps numbers, where 0
    // is row 0.
    p.Name = QStringLiteral("GROUPBY");
    p.SetValue(QVariant::fromValue<qint16>(0));
    EXPECT_EQ(p.ListItem(), 0);
    EXPECT_EQ(p.ListName, "numbers");
}

// The shown text of a list row comes from one read of its list: each read
// searches the whole value-list document, and for GROUPBY asks the report.
TEST_F(TablPropertyListTest, TheShownTextReadsTheListOnce)
{
    FakeReportWindow editor;
    ASSERT_TRUE(editor.ConnectSampleData());
    FakeMainWindow main;
    ScopedWindows windows(&editor, &main);
    struct CountingSet : TablProperties {
        int asked = 0;
        void ChooseGroupByList(TablProperty& record) override
        {
            ++asked;
            TablProperties::ChooseGroupByList(record);
        }
    } set;
    const auto groupBy = std::make_shared<TablProperty>();
    groupBy->Name = QStringLiteral("GROUPBY");
    groupBy->IsList = true;
    const auto valueSource = std::make_shared<TablProperty>();
    valueSource->Name = QStringLiteral("VALUESOURCE");
    valueSource->SetValue(QStringLiteral("customer"));
    ASSERT_TRUE(set.Add(groupBy));
    ASSERT_TRUE(set.Add(valueSource));
    const struct {
        QVariant value;
        const char* shown;
    } cases[] = {
        {QVariant::fromValue<qint16>(0), "Whole"},
        {QVariant::fromValue<qint16>(1), "Prefix"},
        {QVariant::fromValue<qint16>(7), "7"}, // no row holds it: the value itself
    };
    for (const auto& c : cases) {
        groupBy->SetValue(c.value);
        // The count is reset after SetValue, so only the two text reads below are counted.
        set.asked = 0;
        EXPECT_EQ(groupBy->ListText(), c.shown) << c.shown;
        EXPECT_EQ(groupBy->FormattedValue(), c.shown) << c.shown;
        EXPECT_EQ(set.asked, 2) << "one read for each of the two texts";
        // grouptextby has two rows, and its count is 1.
        EXPECT_EQ(groupBy->ListCount(), 1) << c.shown;
    }
}

TEST(TablPropertyLimits, IntegerLimits)
{
    TablProperty p;
    p.SetPType(QStringLiteral("INTEGER"));
    p.MinValue = QStringLiteral("1");
    p.MaxValue = QStringLiteral("10");
    const struct {
        QVariant value;
        bool ok;
    } cases[] = {
        {1, true}, {10, true}, {0, false}, {11, false}, {QStringLiteral("5"), true}, {QStringLiteral("12"), false},
    };
    // Limits are inclusive, and a numeric string such as "5" is converted before the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(p.CheckLimits(c.value), c.ok) << c.value.toString().toStdString();
    // The limits, assigned as strings, read back as integers after the checks.
    EXPECT_EQ(vb::varType(p.MinValue), vb::vbLong);
    EXPECT_EQ(p.MinValue.toInt(), 1);
    EXPECT_EQ(p.MaxValue.toInt(), 10);
    // A value that is no number throws rather than returning false.
    EXPECT_THROW(p.CheckLimits(QStringLiteral("abc")), vb::Error);
}

TEST(TablPropertyLimits, RealLimitsWithDecimalsAndBlankLimit)
{
    TablProperty p;
    p.SetPType(QStringLiteral("REAL"));
    p.MinValue = QStringLiteral("0.5");
    p.MaxValue = QStringLiteral("2.5");
    // Both ends are inclusive for reals too; 2.51 lies past a 2.5 maximum.
    EXPECT_TRUE(p.CheckLimits(0.5));
    EXPECT_TRUE(p.CheckLimits(2.5));
    EXPECT_FALSE(p.CheckLimits(2.51));
    // A blank limit sets no bound on its side.
    p.MaxValue = QString();
    EXPECT_TRUE(p.CheckLimits(1e9));
}

TEST(TablPropertyDisplay, FormattedValueByKind)
{
    TablProperty real;
    real.SetPType(QStringLiteral("REAL"));
    real.Format = QStringLiteral("0.00");
    real.SetValue(2.5);
    // The "0.00" format gives two decimals in the current locale's notation.
    EXPECT_EQ(real.FormattedValue(), QLocale().toString(2.5, 'f', 2));

    TablProperty font;
    font.SetPType(QStringLiteral("FONT"));
    font.SetValue(QStringLiteral("FONT;Tahoma;8;0;0"));
    // Only the font name and the size with "pt" are shown; the leading tag and the trailing fields
    // are dropped.
    EXPECT_EQ(font.FormattedValue(), "Tahoma; 8pt");

    TablProperty code;
    code.SetPType(QStringLiteral("CODE"));
    code.Format = QStringLiteral("expressions");
    code.SetValue(QStringLiteral("=[Field]"));
    EXPECT_EQ(code.FormattedValue(), "=[Field]");

    TablProperty width;
    width.SetPType(QStringLiteral("REAL"));
    width.Format = QStringLiteral("0.00 cm");
    width.SetValue(2.5);
    // Text after the number pattern, here " cm", is kept as a suffix.
    EXPECT_EQ(width.FormattedValue(), QLocale().toString(2.5, 'f', 2) + QStringLiteral(" cm"));
    width.SetValue(QString()); // selected controls disagree
    // An empty value shows as empty text, not as a formatted zero.
    EXPECT_EQ(width.FormattedValue(), "");

    TablProperty connType;
    connType.SetPType(QStringLiteral("CONNTYPE"));
    connType.SetValue(QStringLiteral("NoSuchInterface"));
    // A CONNTYPE name that matches nothing shows as empty text.
    EXPECT_EQ(connType.FormattedValue(), "");
}

} // namespace
