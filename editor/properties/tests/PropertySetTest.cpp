/*
 * Checks how TablProperties chooses and lays out its records from a small catalogue: which
 * property list applies to the selected controls, a band, the report or the program page, how
 * groups turn into category rows of the grid, and how an item's attributes become a record's
 * fields. Each test loads Catalog, sends the editor log to a temporary folder with recorded errors
 * routed into it, and then calls CheckProperties against a fake report window whose controls, band
 * and panel pages the test sets.
 */
#include "PropertyTestSupport.h"

#include "editor/properties/TablProperties.h"

#include "editor/foundation/EditorLog.h"

#include "common/vb/ResumeNext.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace proptest;

namespace {

// A "#" entry in a props list names the propgroup that the names after it fall under. A record's
// Name is its prop upper-cased, so prop "ro" gives RO. Dup1 and Dup2 share the prop "same", and
// section_12 names Missing, which has no item.
const char* const Catalog = R"(
<item itemtype="proplist" name="all" props="#A;X;Y"/>
<item itemtype="proplist" name="ctltype_109" props="#Name;Name;#A;Y;X;Z"/>
<item itemtype="proplist" name="ctltype_100" props="#A;X;Y;Z"/>
<item itemtype="proplist" name="program" props="#Opt;FontSize;Dup1;Dup2"/>
<item itemtype="proplist" name="report" props="#Data;Ro;Rule;Count"/>
<item itemtype="proplist" name="section_2" props="Y"/>
<item itemtype="proplist" name="section_22" props="Z"/>
<item itemtype="proplist" name="section_5" props="X"/>
<item itemtype="proplist" name="section_12" props="X;Missing"/>
<item itemtype="propgroup" name="A" desc="Group A"/>
<item itemtype="propgroup" name="Name" desc="Identity"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="text"/>
<item itemtype="property" name="X" prop="x" desc="Ex"/>
<item itemtype="property" name="Y" prop="y" desc="Why"/>
<item itemtype="property" name="Z" prop="z"/>
<item itemtype="property" name="FontSize" desc="Size" helpid="12.5"/>
<item itemtype="property" name="Dup1" prop="same"/>
<item itemtype="property" name="Dup2" prop="same" desc="second"/>
<item itemtype="property" name="Ro" prop="ro" access="ro"/>
<item itemtype="property" name="Rule" prop="rule" compare="1" disableprops="X"/>
<item itemtype="property" name="Count" prop="count" type="integer" min="1" max="9" format="0"/>
)";

class PropertySetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadCatalog(QString::fromUtf8(Catalog));
        ASSERT_TRUE(logDir.isValid());
        EditorLog::instance().SetFolder(logDir.path());
        previousSink = foundation::RouteRecordedErrorsToLog(); // as the program does
    }
    void TearDown() override
    {
        // The sink in force before SetUp goes back, so the tests after this one keep the sink they
        // had.
        vb::setErrorSink(std::move(previousSink));
        // The log is taken off the temporary folder before logDir, declared first and so destroyed
        // last, removes that folder.
        EditorLog::instance().SetFolder(QString());
    }

    QStringList Layout()
    {
        QStringList out;
        for (const auto& r : set.Records())
            out << r->Group + QLatin1Char('/') + r->Name;
        return out;
    }
    QString LogText()
    {
        QFile file(EditorLog::instance().Path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir logDir;
    vb::ErrorSink previousSink;
    FakeReportWindow editor;
    FakeMainWindow main;
    ScopedWindows windows{&editor, &main};
    TablProperties set;
};

TEST_F(PropertySetTest, IntersectionTable)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, bool>> controls; // type, selected
        const char* currentType;
        QStringList layout;
    } cases[] = {
        {"one text box", {{109, true}}, "Control109", {"Name/NAME", "A/Y", "A/X"}},
        {"two text boxes", {{109, true}, {109, true}}, "Control109", {"A/Y", "A/X"}},
        {"text box then label", {{109, true}, {100, true}}, "ControlMix", {"A/X", "A/Y"}},
        {"unselected label", {{109, true}, {100, false}}, "Control109", {"Name/NAME", "A/Y", "A/X"}},
    };
    for (const auto& c : cases) {
        // Position 0 is the template, so each case starts with no real controls.
        editor.RemoveControlsFrom(1);
        int n = 0;
        for (const auto& [type, selected] : c.controls)
            editor.AddControl(type, QStringLiteral("C%1").arg(++n), selected);
        set.CheckProperties();
        // Two text boxes leave NAME out, a text box with a label takes the all list's order X, Y,
        // and an unselected label changes nothing.
        EXPECT_EQ(set.CurrentType(), QString::fromLatin1(c.currentType)) << c.what;
        EXPECT_EQ(Layout(), c.layout) << c.what;
    }
    // Item finds X from the lower-case "x"; GroupDesc is the desc of propgroup A.
    EXPECT_EQ(set.Item(QStringLiteral("x"))->GroupDesc, "Group A");
    // Item by number counts from 1. The last case laid out NAME, Y, X, so 1 is NAME and 4 is past
    // the end.
    EXPECT_EQ(set.Item(1)->Name, "NAME");
    EXPECT_EQ(set.Item(4), nullptr);
}

TEST_F(PropertySetTest, BandsShareTheGroupLists)
{
    const struct {
        int band;
        QString type;
        QStringList names;
    } cases[] = {
        {5, QStringLiteral("Section5"), {QStringLiteral("Y")}},
        {17, QStringLiteral("Section17"), {QStringLiteral("Z")}},
        {12, QStringLiteral("Section12"), {QStringLiteral("X")}}, // an unknown entry is passed over
        {-1, QStringLiteral("Report"), {QStringLiteral("RO"), QStringLiteral("RULE"), QStringLiteral("COUNT")}},
    };
    // Band 5 gets Y and band 17 gets Z, the lists of section_2 and section_22, not section_5's X;
    // -1 lays out the report's list.
    for (const auto& c : cases) {
        set.CurrentSection = qint16(c.band);
        set.CheckProperties();
        EXPECT_EQ(set.CurrentType(), c.type);
        QStringList names;
        for (const auto& r : set.Records())
            names << r->Name;
        EXPECT_EQ(names, c.names) << c.band;
    }
}

// The grid rows the set lays out: a category row before each run of one
// group, none before records that have no group; the row of a name is the
// first row that stands for it, a category before a record.
TEST_F(PropertySetTest, GridRowsFollowTheGroups)
{
    // A category row's key gets a leading # to tell it from the record row of the same name.
    const auto keys = [this] {
        QStringList out;
        for (const PropertyGridRow& row : set.GridRows())
            out << (row.Category ? QStringLiteral("#") : QString()) + row.Key();
        return out;
    };
    editor.AddControl(109, QStringLiteral("Text1"), true);
    set.CheckProperties();
    EXPECT_EQ(keys(), (QStringList{"#Name", "NAME", "#A", "Y", "X"}));
    // The category row #A carries the first record of its run, Y.
    EXPECT_EQ(set.GridRows()[2].Record, set.Item(QStringLiteral("Y")));
    const struct {
        const char* name;
        int row;
    } cases[] = {{"name", 0}, {"a", 2}, {"y", 3}, {"x", 4}, {"X", -1}, {"nosuch", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(set.GridRowOf(QString::fromLatin1(c.name)), c.row) << c.name;

    SetActiveEditor(nullptr);
    set.CurrentSection = 5; // its list has no category
    set.CheckProperties();
    EXPECT_EQ(keys(), QStringList{"Y"});
    EXPECT_EQ(set.GridRowOf(QStringLiteral("y")), 0);
    // Clear empties the rows, and every lookup then gives -1.
    set.Clear();
    EXPECT_TRUE(set.GridRows().empty());
    EXPECT_EQ(set.GridRowOf(QStringLiteral("y")), -1);
}

TEST_F(PropertySetTest, ProgramPageWinsOverSelectedControls)
{
    editor.AddControl(109, QStringLiteral("Text1"), true);
    set.CurrentSection = 4;
    TheEditorSession().SetPanelPages(PanelProgramPage | PanelObjectLibraryPage);
    // With the program page among the pages shown, the set takes the program list although Text1
    // is selected and a band is set: it clears SelectionCount and CurrentSection and never asks
    // the window for its document.
    set.CheckProperties();
    EXPECT_EQ(set.CurrentType(), "Program");
    EXPECT_EQ(set.SelectionCount, 0);
    EXPECT_EQ(set.CurrentSection, -1);
    EXPECT_EQ(editor.documentAsked, 0);
}

TEST_F(PropertySetTest, RecordsFromTheCatalogue)
{
    TheEditorSession().SetPanelPages(PanelProgramPage);
    set.CheckProperties();
    ASSERT_EQ(set.Count(), 2); // Dup2 dropped
    const TablProperty* size = set.Item(QStringLiteral("FONTSIZE"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->HelpID, 12); // halves to even
    // FontSize has no type, so its PType is empty and it gets no default value.
    EXPECT_EQ(size->PType(), "");
    EXPECT_EQ(size->PVarType(), 8);
    EXPECT_FALSE(size->Default.isValid());
    EXPECT_EQ(set.Item(QStringLiteral("same"))->Caption, ""); // the first one stays
    // Something CheckProperties recorded on the program page reached the log file through the sink
    // SetUp installed.
    EXPECT_TRUE(LogText().contains(QStringLiteral("Properties.CheckProperties")));

    TheEditorSession().SetPanelPages(PanelPropertiesPage);
    set.CheckProperties();
    const TablProperty* ro = set.Item(QStringLiteral("RO"));
    // access="ro" sets both ReadOnly and FixedReadOnly.
    EXPECT_TRUE(ro->ReadOnly);
    EXPECT_TRUE(ro->FixedReadOnly);
    EXPECT_EQ(set.Item(QStringLiteral("RULE"))->Criteria, ""); // no operator, no rule
    const TablProperty* count = set.Item(QStringLiteral("COUNT"));
    EXPECT_EQ(count->PType(), "INTEGER");
    EXPECT_EQ(count->PVarType(), 3);
    EXPECT_EQ(count->Format, "0");
    // min is kept as the text "1", and the integer record defaults to a 16-bit zero, unlike the
    // typeless FontSize.
    EXPECT_EQ(count->MinValue, QVariant(QStringLiteral("1")));
    EXPECT_EQ(count->Default, QVariant::fromValue<qint16>(0));
}

TEST_F(PropertySetTest, NothingOpenGivesAnEmptySet)
{
    TheEditorSession().SetPanelPages(PanelObjectLibraryPage);
    set.CheckProperties();
    EXPECT_EQ(set.CurrentType(), "");
    EXPECT_EQ(set.Count(), 0);
}

TEST_F(PropertySetTest, NoReportWindowMeansNoSelection)
{
    editor.AddControl(109, QStringLiteral("Text1"), true);
    set.CheckProperties();
    EXPECT_EQ(set.SelectionCount, 1);
    SetActiveEditor(nullptr);
    set.CurrentSection = -1;
    // With no active report window the set falls back to the report and counts no selection,
    // though Text1 stays selected in the document.
    set.CheckProperties();
    EXPECT_EQ(set.SelectionCount, 0);
    EXPECT_EQ(set.CurrentType(), "Report");
}

} // namespace
