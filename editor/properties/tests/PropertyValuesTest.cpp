/*
 * Tests how TablProperties reads values from the current selection, a band, the report or the
 * program options, and how it writes them back through the document's undo history. The tests
 * cover the centimetre conversion of twip positions, merging the values of several selected
 * controls, read-only rules, write patterns and their undo groups, and the deferred refresh a
 * write schedules. The fixture loads ValuesCatalog and a two-entry value list, shows the
 * properties page and adds text boxes through TextBox. Each test then refreshes and inspects
 * records through Item and Properties, along with the undo lines FakeReportWindow reports.
 */
#include "PropertyTestSupport.h"

#include <QCoreApplication>

#include "editor/properties/PropertyUnits.h"
#include "editor/properties/TablProperties.h"

#include "editor/shell/Application.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/Variant.h"

#include <gtest/gtest.h>

using namespace proptest;

namespace {

// BackStyle and BorderStyle take their texts from the backstyle value list and each carries a rule
// (operator =, compare 0): a value of 0 makes the record in disableprops read-only, BackColor for
// BackStyle and Ratio for BorderStyle. Left, Width and GridX are held in twips and shown in
// centimetres.
const char* const ValuesCatalog = R"(
<item itemtype="proplist" name="all" props="#Pos;Left;Width;#Look;BackStyle;BackColor;BorderStyle;BorderColor;Ratio;Caption;Shape"/>
<item itemtype="proplist" name="ctltype_109" props="#Pos;Left;Width;#Look;BackStyle;BackColor;BorderStyle;BorderColor;Ratio;Caption"/>
<item itemtype="proplist" name="report" props="BackStyle;BackColor;Ratio;Caption"/>
<item itemtype="proplist" name="section_12" props="Caption"/>
<item itemtype="proplist" name="program" props="GridX"/>
<item itemtype="property" name="Left" prop="left" type="REAL" format="0.00 cm"/>
<item itemtype="property" name="Width" prop="width" type="REAL" format="0.00 cm"/>
<item itemtype="property" name="BackStyle" prop="backstyle" type="LIST" list="backstyle" operator="=" compare="0" disableprops="BackColor"/>
<item itemtype="property" name="BackColor" prop="backcolor" type="COLOR"/>
<item itemtype="property" name="BorderStyle" prop="borderstyle" type="LIST" list="backstyle" operator="=" compare="0" disableprops="Ratio"/>
<item itemtype="property" name="BorderColor" prop="bordercolor" type="COLOR"/>
<item itemtype="property" name="Ratio" prop="ratio" type="REAL" format="0.00"/>
<item itemtype="property" name="Caption" prop="caption" type="TEXT"/>
<item itemtype="property" name="GridX" prop="gridx" type="REAL" format="0.00 cm"/>
)";

class PropertyValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main window's commands follow each selection the set
        // announces.
        QObject::connect(&set, &TablProperties::SelectionChanged, &set, [this] { ++selectionFacts; });
        // The set follows the program's session from now on, not from the
        // first turn of the event loop.
        set.SetSession(TheEditorSession());
        LoadCatalog(QString::fromUtf8(ValuesCatalog));
        LoadValueLists(QStringLiteral(R"(<item name="backstyle" text="Transparent" value="0"/>)"
                                      R"(<item name="backstyle" text="Opaque" value="1"/>)"));
        TheEditorSession().SetPanelPages(PanelPropertiesPage);
    }
    // Width is in twips. BackStyle 0 leaves BackColor read-only until a colour is written, and
    // BorderStyle 1 leaves Ratio writeable.
    FakeControl& TextBox(const QString& tag, qint32 width, bool selected = true)
    {
        FakeControl& c = editor.AddControl(109, tag, selected);
        c.Set(QStringLiteral("LEFT"), QVariant::fromValue<qint32>(0));
        c.Set(QStringLiteral("WIDTH"), QVariant::fromValue<qint32>(width));
        c.Set(QStringLiteral("BACKSTYLE"), QVariant::fromValue<qint16>(0));
        c.Set(QStringLiteral("BACKCOLOR"), QVariant::fromValue<qint32>(16777215));
        c.Set(QStringLiteral("BORDERSTYLE"), QVariant::fromValue<qint16>(1));
        c.Set(QStringLiteral("BORDERCOLOR"), QVariant::fromValue<qint32>(0));
        c.Set(QStringLiteral("RATIO"), 1.0);
        c.Set(QStringLiteral("CAPTION"), QStringLiteral("Text"));
        return c;
    }
    // Lays the set out again and re-reads it from the session's current selection.
    void Refresh() { set.RefreshProperties(false, -1); }
    // After a refresh over text boxes of two widths and one caption.
    void ExpectWidthMixedAndCaptionShared()
    {
        const TablProperty* width = set.Item(QStringLiteral("WIDTH"));
        // A mixed value shows as an empty string with IntValue -1; a shared one keeps its value
        // with IntValue 0.
        EXPECT_EQ(width->Value(), QVariant(QString()));
        EXPECT_EQ(width->IntValue, -1);
        EXPECT_EQ(set.Item(QStringLiteral("CAPTION"))->Value(), QVariant(QStringLiteral("Text")));
        EXPECT_EQ(set.Item(QStringLiteral("CAPTION"))->IntValue, 0);
    }

    FakeReportWindow editor;
    FakeMainWindow main;
    ScopedWindows windows{&editor, &main};
    TablProperties set;
    int selectionFacts = 0;
};

TEST(CentimetreUnits, RoundTrips)
{
    const struct {
        double cm;
        double twips;
    } cases[] = {{2.5, 1417}, {2.0, 1134}, {0.01, 6}, {10.25, 5811}, {29.7, 16838}, {0.1, 57}};
    for (const auto& c : cases) {
        EXPECT_EQ(CentimetresToTwips(c.cm), c.twips) << c.cm;
        EXPECT_DOUBLE_EQ(TwipsToCentimetres(c.twips).toDouble(), c.cm) << c.twips;
    }
    // Twips between two-decimal steps keep three decimals and map back.
    EXPECT_DOUBLE_EQ(TwipsToCentimetres(1000).toDouble(), 1.764);
    // Two decimals could not reach 1000: 1.76 cm gives 998 and 1.77 cm gives 1003, so 1.764 is
    // kept.
    EXPECT_EQ(CentimetresToTwips(1.764), 1000);
    // An empty string, as a mixed selection shows, passes through unchanged.
    EXPECT_EQ(TwipsToCentimetres(QString()), QVariant(QString()));
}

TEST_F(PropertyValuesTest, CentimetresReadAndWrittenThroughTheSelection)
{
    TextBox(QStringLiteral("Text1"), 1134);
    Refresh();
    // The record reads in centimetres: 1134 twips is 2.0.
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("Width")).toDouble(), 2.0);
    // Names match whatever their case. 2.5 cm reaches the control as 1417 twips in one undo
    // record, and undo brings back 1134.
    set.SetProperties(QStringLiteral("width"), 2.5);
    EXPECT_EQ(editor.controls[1].Get(QStringLiteral("WIDTH")).toDouble(), 1417.0);
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("WIDTH")).toDouble(), 2.5);
    EXPECT_EQ(editor.Writes(), QStringList{QStringLiteral("Text1.WIDTH=1417")});
    editor.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(editor.controls[1].Get(QStringLiteral("WIDTH")).toDouble(), 1134.0);
}

TEST_F(PropertyValuesTest, SelectedControlsThatDisagree)
{
    TextBox(QStringLiteral("Text1"), 1000);
    TextBox(QStringLiteral("Text2"), 1000);
    TextBox(QStringLiteral("Text3"), 1200);
    Refresh();
    ExpectWidthMixedAndCaptionShared();

    // controls[3] is Text3, since position 0 is the template. The write bypasses the undo history,
    // and the next Refresh finds all three boxes at 1000 twips, shown as 1.764.
    editor.controls[3].Set(QStringLiteral("WIDTH"), QVariant::fromValue<qint32>(1000));
    Refresh();
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("WIDTH")).toDouble(), 1.764);
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, 0);
}

// Wherever the one control that differs stands in a selection, the value
// shows empty; a control outside the selection is not asked.
TEST_F(PropertyValuesTest, OneDisagreeingControlAnywhereEmptiesTheValue)
{
    // odd runs over the four selected boxes and one step past them; at 4 no selected box differs.
    for (int odd = 0; odd <= 4; ++odd) {
        editor.RemoveControlsFrom(1);
        for (int i = 0; i < 4; ++i)
            TextBox(QStringLiteral("Text%1").arg(i), i == odd ? 1200 : 1000);
        // Not selected: whatever it holds never counts.
        TextBox(QStringLiteral("Other"), 1500, false);
        Refresh();
        const TablProperty* width = set.Item(QStringLiteral("WIDTH"));
        const bool mixed = odd < 4;
        // 1000 twips reads back as exactly 1.764, so the variants compare equal.
        EXPECT_EQ(width->Value(), mixed ? QVariant(QString()) : QVariant(1.764)) << odd;
        EXPECT_EQ(width->IntValue, mixed ? -1 : 0) << odd;
        EXPECT_EQ(set.Item(QStringLiteral("CAPTION"))->Value(), QVariant(QStringLiteral("Text"))) << odd;
    }
}

// One refresh counts the selection and compares every selected control; a
// read of its own looks at the selection as it is now.
TEST_F(PropertyValuesTest, ARefreshLooksAtTheSelectionOnce)
{
    for (int i = 0; i < 3; ++i)
        TextBox(QStringLiteral("Text%1").arg(i), i == 2 ? 1200 : 1000);
    Refresh();
    EXPECT_EQ(set.SelectionCount, 3);
    ExpectWidthMixedAndCaptionShared();

    // Text2 is changed through the engine, and ReadProperties alone, without a Refresh, already
    // finds that the three widths agree.
    editor.controls[3].Set(QStringLiteral("WIDTH"), QVariant::fromValue<qint32>(1000));
    set.ReadProperties();
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, 0);
}

// Several selected controls are compared by reading their engine controls:
// the value the engine holds counts. A selected name the report lacks
// reads Empty, as the door reads it, and so disagrees with a width.
TEST_F(PropertyValuesTest, SelectedControlsAreComparedInTheEngineReport)
{
    const qint32 widths[] = {1000, 1000, 1200};
    for (int i = 0; i < 3; ++i)
        TextBox(QStringLiteral("Text%1").arg(i), widths[i]);
    Refresh();
    ExpectWidthMixedAndCaptionShared();

    // The control is written on the engine directly, not through a FakeControl handle, and the
    // refresh still sees the new width.
    editor.Report().Controls()->Item(QStringLiteral("Text2"))->SetProperty(QStringLiteral("Width"), 1000);
    Refresh();
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("WIDTH")).toDouble(), 1.764);
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, 0);

    TextBox(QStringLiteral("Gone"), 1000);
    // Gone leaves the report but stays in the document's selection; its width reads Empty and so
    // no longer agrees with the others.
    ASSERT_TRUE(editor.Report().RemoveControl(QStringLiteral("Gone")));
    ASSERT_TRUE(editor.doc.Selection().Contains(QStringLiteral("Gone")));
    Refresh();
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, -1);
}

TEST_F(PropertyValuesTest, MissingPropertyStaysReadOnly)
{
    // The control has no Ratio at all; its border style would free it.
    FakeControl& c = editor.AddControl(109, QStringLiteral("Text1"), true);
    c.Set(QStringLiteral("BORDERSTYLE"), QVariant::fromValue<qint16>(1));
    // A property the control lacks reads as the text #NAME.
    ASSERT_EQ(c.Get(QStringLiteral("RATIO")), QVariant(QStringLiteral("#NAME")));
    Refresh();
    const TablProperty* ratio = set.Item(QStringLiteral("RATIO"));
    // The record shows no value and stays read-only; it is still a property of the set, though not
    // a writeable one.
    EXPECT_EQ(ratio->Value(), QVariant(QString()));
    EXPECT_TRUE(ratio->ReadOnly);
    EXPECT_TRUE(set.IsProperty(QStringLiteral("Ratio")));
    EXPECT_FALSE(set.IsWriteableProperty(QStringLiteral("Ratio")));
    // Setting BorderStyle to 1, the value that frees Ratio on a control that has one, leaves this
    // control's Ratio read-only.
    set.Item(QStringLiteral("BORDERSTYLE"))->SetValue(QVariant::fromValue<qint16>(1));
    EXPECT_TRUE(ratio->ReadOnly);
}

TEST_F(PropertyValuesTest, RuleMakesDependentReadOnly)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    EXPECT_TRUE(set.IsProperty(QStringLiteral("backcolor")));
    EXPECT_FALSE(set.IsWriteableProperty(QStringLiteral("backcolor"))); // transparent
    EXPECT_TRUE(set.Item(QStringLiteral("BACKSTYLE"))->IsList);
    // The stored 0 is shown as the value list's text for 0.
    EXPECT_EQ(set.Item(QStringLiteral("BACKSTYLE"))->FormattedValue(), "Transparent");
}

// Each name a list gives is written, and no property whose name merely
// ends with one of them: writing "borderwidth," again writes no WIDTH (a
// width written back from its centimetres can move by a twip).
TEST_F(PropertyValuesTest, AListedNameWritesThatPropertyAlone)
{
    // In this catalogue WIDTH and COLOR are the tails of BORDERWIDTH and BORDERCOLOR, so a match
    // on the end of a name would write all four.
    LoadCatalog(QStringLiteral(R"(
<item itemtype="proplist" name="all" props="Width;BorderWidth;Color;BorderColor"/>
<item itemtype="proplist" name="ctltype_109" props="Width;BorderWidth;Color;BorderColor"/>
<item itemtype="property" name="Width" prop="width" type="INTEGER"/>
<item itemtype="property" name="BorderWidth" prop="borderwidth" type="INTEGER"/>
<item itemtype="property" name="Color" prop="color" type="COLOR"/>
<item itemtype="property" name="BorderColor" prop="bordercolor" type="COLOR"/>
)"));
    FakeControl& c = editor.AddControl(109, QStringLiteral("Text1"), true);
    for (const char* name : {"WIDTH", "BORDERWIDTH", "COLOR", "BORDERCOLOR"})
        c.Set(QString::fromLatin1(name), QVariant::fromValue<qint32>(1));
    c.Set(QStringLiteral("BORDERSTYLE"), QVariant::fromValue<qint16>(1)); // a border colour shows
    // The refresh reads 1 into every record before the control is changed to 2.
    Refresh();
    // The report changed under the set: a record written puts its value back.
    for (const char* name : {"WIDTH", "BORDERWIDTH", "COLOR", "BORDERCOLOR"})
        c.Set(QString::fromLatin1(name), QVariant::fromValue<qint32>(2));
    editor.ForgetUndoGroups();
    // The trailing comma ends the list; only the two records named are written back to 1, both in
    // one group.
    set.WriteProperties(QStringLiteral("borderwidth,bordercolor,"));
    ASSERT_EQ(editor.UndoGroups().size(), 1u);
    EXPECT_EQ(editor.UndoGroups()[0],
              (QStringList{QStringLiteral("Text1.BORDERWIDTH=1"), QStringLiteral("Text1.BORDERCOLOR=1")}));
}

TEST_F(PropertyValuesTest, WritePatternsAndUndoGroups)
{
    TextBox(QStringLiteral("Text1"), 1000);
    TextBox(QStringLiteral("Text2"), 1000);
    Refresh();
    // Forgets the announcements Refresh made, so only those the write causes are counted.
    selectionFacts = 0;
    // SetValue changes the records only; nothing reaches the report before WriteProperties.
    set.Item(QStringLiteral("BACKSTYLE"))->SetValue(QVariant::fromValue<qint16>(1));
    set.Item(QStringLiteral("BACKCOLOR"))->SetValue(QVariant::fromValue<qint32>(255));
    set.WriteProperties(QStringLiteral("backcolor,backstyle,"));
    ASSERT_EQ(editor.UndoGroups().size(), 1u);
    // Records are written in layout order, BackStyle before BackColor, although the list names
    // backcolor first; each record goes to every selected control before the next record is
    // written.
    EXPECT_EQ(editor.UndoGroups()[0],
              (QStringList{QStringLiteral("Text1.BACKSTYLE=1"), QStringLiteral("Text2.BACKSTYLE=1"),
                           QStringLiteral("Text1.BACKCOLOR=255"), QStringLiteral("Text2.BACKCOLOR=255")}));
    // The refresh the write owes comes at the next turn, and with it the
    // one update of the commands.
    EXPECT_EQ(selectionFacts, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(selectionFacts, 1);
    // One step: its undo gives both controls their old values back.
    editor.doc.RunUndoAction(UndoActionUndo);
    for (size_t i : {1, 2}) {
        EXPECT_EQ(vb::CLng(editor.controls[i].Get(QStringLiteral("BACKSTYLE"))), 0) << i;
        EXPECT_EQ(vb::CLng(editor.controls[i].Get(QStringLiteral("BACKCOLOR"))), 16777215) << i;
    }
    // Redo leaves both controls with the written values before they are disturbed.
    editor.doc.RunUndoAction(UndoActionRedo);

    // The report changed under the set: each record written puts its
    // value back into both controls, one record each.
    const auto disturb = [&] {
        for (size_t i : {1, 2}) {
            FakeControl& c = editor.controls[i];
            c.Set(QStringLiteral("LEFT"), 100);
            c.Set(QStringLiteral("WIDTH"), 2000);
            c.Set(QStringLiteral("BACKSTYLE"), QVariant::fromValue<qint16>(0));
            c.Set(QStringLiteral("BACKCOLOR"), 1);
            c.Set(QStringLiteral("BORDERSTYLE"), QVariant::fromValue<qint16>(0));
            c.Set(QStringLiteral("BORDERCOLOR"), 1);
            c.Set(QStringLiteral("RATIO"), 9.0);
            c.Set(QStringLiteral("CAPTION"), QStringLiteral("Other"));
        }
    };
    disturb();
    editor.ForgetUndoGroups();
    // The pattern * writes every record to both controls, one line per record per control.
    set.WriteProperties(QStringLiteral("*"));
    ASSERT_EQ(editor.UndoGroups().size(), 1u);
    EXPECT_EQ(editor.UndoGroups()[0].size(), 2 * set.Count());

    disturb();
    editor.ForgetUndoGroups();
    // ? takes one character and * takes any run: b?ck* matches backstyle and backcolor but not
    // borderstyle or bordercolor, so 2 records × 2 controls give 4 lines.
    set.WriteProperties(QStringLiteral("b?ck*"));
    ASSERT_EQ(editor.UndoGroups().size(), 1u);
    EXPECT_EQ(editor.UndoGroups()[0].size(), 4);

    editor.ForgetUndoGroups();
    set.WriteProperties(QString());
    EXPECT_TRUE(editor.UndoGroups().empty()); // nothing written
    // The three writes of one turn owe one refresh.
    QCoreApplication::processEvents();
    // The first write's refresh counted 1, and the three writes since then add one more.
    EXPECT_EQ(selectionFacts, 2);
    EXPECT_EQ(set.CurrentType(), "Control109"); // refreshed
    EXPECT_TRUE(editor.NewGroupAskedFor()); // the write opened a group
}

TEST_F(PropertyValuesTest, MalformedPatternIsReportedOnce)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    set.SetProperties(QStringLiteral("Caption"), QStringLiteral("Before")); // a step before
    editor.ForgetUndoGroups();
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    // The pattern is malformed: one message is shown, nothing is written, and the new group is
    // still asked for.
    set.WriteProperties(QStringLiteral("[z-a]"));
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size(), 1u);
    EXPECT_TRUE(editor.UndoGroups().empty());
    EXPECT_TRUE(editor.NewGroupAskedFor());
}

TEST_F(PropertyValuesTest, BackColorSwitchesBackStyleOnFirst)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    // Writing a colour while BackStyle is transparent first writes BackStyle 1 in a group of its
    // own, then the colour in a second group, and BackColor becomes writeable.
    set.SetProperties(QStringLiteral("BackColor"), QVariant::fromValue<qint32>(255));
    ASSERT_EQ(editor.UndoGroups().size(), 2u);
    EXPECT_EQ(editor.UndoGroups()[0], QStringList{QStringLiteral("Text1.BACKSTYLE=1")});
    EXPECT_EQ(editor.UndoGroups()[1], QStringList{QStringLiteral("Text1.BACKCOLOR=255")});
    EXPECT_TRUE(set.IsWriteableProperty(QStringLiteral("BACKCOLOR")));

    // An opaque style is left alone; so is a border that already shows.
    editor.ForgetUndoGroups();
    set.SetProperties(QStringLiteral("backcolor"), QVariant::fromValue<qint32>(0));
    set.SetProperties(QStringLiteral("bordercolor"), QVariant::fromValue<qint32>(0xFF));
    // Two groups, one for each write: neither write put a style first.
    ASSERT_EQ(editor.UndoGroups().size(), 2u);
    EXPECT_EQ(editor.UndoGroups()[1], QStringList{QStringLiteral("Text1.BORDERCOLOR=255")});
}

TEST_F(PropertyValuesTest, NumericMaskWritesANumber)
{
    // No control or band is selected, so the refresh takes the report.
    editor.SetReportProperty(QStringLiteral("RATIO"), 1.0);
    editor.SetReportProperty(QStringLiteral("CAPTION"), QStringLiteral("R"));
    editor.SetReportProperty(QStringLiteral("BACKSTYLE"), QVariant::fromValue<qint16>(1));
    editor.SetReportProperty(QStringLiteral("BACKCOLOR"), QVariant::fromValue<qint32>(0));
    Refresh();
    EXPECT_EQ(set.CurrentType(), "Report");
    // For the REAL Ratio a comma is read as the decimal mark, so 3,5 gives 3.5; the TEXT Caption
    // stores the same text unchanged.
    set.SetProperties(QStringLiteral("Ratio"), QStringLiteral("3,5"));
    EXPECT_EQ(editor.ReportProperty(QStringLiteral("RATIO")), QVariant(3.5));
    set.SetProperties(QStringLiteral("Caption"), QStringLiteral("3,5"));
    EXPECT_EQ(editor.ReportProperty(QStringLiteral("CAPTION")), QVariant(QStringLiteral("3,5")));
    // Two steps, each undone on its own.
    EXPECT_EQ(editor.UndoGroups(), (std::vector<QStringList>{{"RATIO=3.5"}, {"CAPTION=3,5"}}));
    // Undo runs newest first: the caption returns to R while Ratio stays 3.5, and a second undo
    // restores 1.0.
    editor.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(editor.ReportProperty(QStringLiteral("CAPTION")), QVariant(QStringLiteral("R")));
    EXPECT_EQ(editor.ReportProperty(QStringLiteral("RATIO")), QVariant(3.5));
    editor.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(editor.ReportProperty(QStringLiteral("RATIO")), QVariant(1.0));
}

TEST_F(PropertyValuesTest, BandRoute)
{
    editor.SetBandProperty(12, QStringLiteral("CAPTION"), QStringLiteral("Detail"));
    // Selecting band 12 makes the set's type Section12 and gives it that band's records.
    editor.SelectBand(12);
    Refresh();
    EXPECT_EQ(set.CurrentType(), "Section12");
    EXPECT_EQ(set.Properties(QStringLiteral("caption")), QVariant(QStringLiteral("Detail")));
    set.SetProperties(QStringLiteral("caption"), QStringLiteral("Body"));
    // A band's undo line reads S12.CAPTION, and CurrentSection stays 12 after the write.
    EXPECT_EQ(editor.UndoGroups(), std::vector<QStringList>{QStringList{QStringLiteral("S12.CAPTION=Body")}});
    EXPECT_EQ(editor.BandProperty(12, QStringLiteral("CAPTION")), QVariant(QStringLiteral("Body")));
    EXPECT_EQ(set.CurrentSection, 12);
    editor.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(editor.BandProperty(12, QStringLiteral("CAPTION")), QVariant(QStringLiteral("Detail")));
}

TEST_F(PropertyValuesTest, ProgramRouteUsesTheOptions)
{
    TextBox(QStringLiteral("Text1"), 1000);
    // Text1 is selected, but the program page takes precedence.
    TheEditorSession().SetPanelPages(PanelProgramPage);
    // The option is in twips: 57 reads as 0.1 cm (57 / 566.93 ≈ 0.1005), and 0.2 cm is written as
    // 113 (113.4, rounded).
    TheApplication().SetOption(QStringLiteral("gridx"), 57);
    Refresh();
    EXPECT_EQ(set.CurrentType(), "Program");
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("GRIDX")).toDouble(), 0.1);
    set.SetProperties(QStringLiteral("GridX"), 0.2);
    EXPECT_FLOAT_EQ(TheApplication().Options().GridX, 113.0f);
    EXPECT_TRUE(editor.Writes().isEmpty()); // nothing reached the report
    // The control itself has no GRIDX, so the option write did not land on it.
    EXPECT_EQ(editor.controls[1].Get(QStringLiteral("GRIDX")), QVariant(QStringLiteral("#NAME")));
}

TEST_F(PropertyValuesTest, UnknownNameStillOpensGroupAndRefreshes)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    set.SetProperties(QStringLiteral("Caption"), QStringLiteral("Before")); // a step before
    editor.ForgetUndoGroups();
    // An unknown name writes no record but still asks for a new undo group and refreshes the set.
    set.SetProperties(QStringLiteral("NoSuchProperty"), 5);
    EXPECT_TRUE(editor.UndoGroups().empty());
    EXPECT_TRUE(editor.NewGroupAskedFor());
    // Reading the unknown name gives an invalid QVariant, and it is not writeable.
    EXPECT_FALSE(set.Properties(QStringLiteral("NoSuchProperty")).isValid());
    EXPECT_FALSE(set.IsWriteableProperty(QStringLiteral("NoSuchProperty")));
    EXPECT_EQ(set.CurrentType(), "Control109"); // refreshed
}

} // namespace
