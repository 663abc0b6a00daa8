#include "PropertyTestSupport.h"

#include "editor/properties/PropertyUnits.h"
#include "editor/properties/TablProperties.h"

#include "editor/shell/Application.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"

#include <gtest/gtest.h>

using namespace proptest;

namespace {

const char* const Catalog = R"(
<item itemtype="proplist" name="all" props="#Pos;Left;Width;#Look;BackStyle;BackColor;BorderStyle;BorderColor;Ratio;Caption;Shape"/>
<item itemtype="proplist" name="ctltype_109" props="#Pos;Left;Width;#Look;BackStyle;BackColor;BorderStyle;BorderColor;Ratio;Caption"/>
<item itemtype="proplist" name="report" props="BackStyle;BackColor;Ratio;Caption"/>
<item itemtype="proplist" name="section_12" props="Caption"/>
<item itemtype="proplist" name="program" props="GridX"/>
<item itemtype="property" name="Left" prop="left" type="REAL" format="0.00 cm"/>
<item itemtype="property" name="Width" prop="width" type="REAL" format="0.00 cm"/>
<item itemtype="property" name="BackStyle" prop="backstyle" type="LIST" list="backstyle" operator="=" compare="0" disableprops="BackColor"/>
<item itemtype="property" name="BackColor" prop="backcolor" type="COLOR"/>
<item itemtype="property" name="BorderStyle" prop="borderstyle" type="LIST" list="backstyle"/>
<item itemtype="property" name="BorderColor" prop="bordercolor" type="COLOR"/>
<item itemtype="property" name="Ratio" prop="ratio" type="REAL" format="0.00"/>
<item itemtype="property" name="Caption" prop="caption" type="TEXT"/>
<item itemtype="property" name="GridX" prop="gridx" type="REAL" format="0.00 cm"/>
)";

class PropertyValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadCatalog(QString::fromUtf8(Catalog));
        LoadValueLists(QStringLiteral(R"(<item name="backstyle" text="Transparent" value="0"/>)"
                                      R"(<item name="backstyle" text="Opaque" value="1"/>)"));
        main.pages = PanelPropertiesPage;
    }
    FakeControl& TextBox(const QString& tag, qint32 width, bool selected = true)
    {
        FakeControl& c = editor.AddControl(109, tag, selected);
        c.props[QStringLiteral("LEFT")] = QVariant::fromValue<qint32>(0);
        c.props[QStringLiteral("WIDTH")] = QVariant::fromValue<qint32>(width);
        c.props[QStringLiteral("BACKSTYLE")] = QVariant::fromValue<qint16>(0);
        c.props[QStringLiteral("BACKCOLOR")] = QVariant::fromValue<qint32>(16777215);
        c.props[QStringLiteral("BORDERSTYLE")] = QVariant::fromValue<qint16>(1);
        c.props[QStringLiteral("BORDERCOLOR")] = QVariant::fromValue<qint32>(0);
        c.props[QStringLiteral("RATIO")] = 1.0;
        c.props[QStringLiteral("CAPTION")] = QStringLiteral("Text");
        return c;
    }
    void Refresh() { set.RefreshProperties(false, -1); }
    // After a refresh over text boxes of two widths and one caption.
    void ExpectWidthMixedAndCaptionShared()
    {
        const TablProperty* width = set.Item(QStringLiteral("WIDTH"));
        EXPECT_EQ(width->Value(), QVariant(QString()));
        EXPECT_EQ(width->IntValue, -1);
        EXPECT_EQ(set.Item(QStringLiteral("CAPTION"))->Value(), QVariant(QStringLiteral("Text")));
        EXPECT_EQ(set.Item(QStringLiteral("CAPTION"))->IntValue, 0);
    }

    FakeReportWindow editor;
    FakeMainWindow main;
    ScopedWindows windows{&editor, &main};
    TablProperties set;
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
    EXPECT_EQ(CentimetresToTwips(1.764), 1000);
    EXPECT_EQ(TwipsToCentimetres(QString()), QVariant(QString()));
}

TEST_F(PropertyValuesTest, CentimetresReadAndWrittenThroughTheSelection)
{
    TextBox(QStringLiteral("Text1"), 1134);
    Refresh();
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("Width")).toDouble(), 2.0);
    set.SetProperties(QStringLiteral("width"), 2.5);
    EXPECT_EQ(editor.controls[1].props.value(QStringLiteral("WIDTH")).toDouble(), 1417.0);
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("WIDTH")).toDouble(), 2.5);
}

TEST_F(PropertyValuesTest, SelectedControlsThatDisagree)
{
    TextBox(QStringLiteral("Text1"), 1000);
    TextBox(QStringLiteral("Text2"), 1000);
    TextBox(QStringLiteral("Text3"), 1200);
    Refresh();
    ExpectWidthMixedAndCaptionShared();

    editor.controls[3].props[QStringLiteral("WIDTH")] = QVariant::fromValue<qint32>(1000);
    Refresh();
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("WIDTH")).toDouble(), 1.764);
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, 0);
}

// Wherever the one control that differs stands in a selection, the value
// shows empty; a selected design control without a name is not asked. The
// selection is looked at once, however many records compare.
TEST_F(PropertyValuesTest, OneDisagreeingControlAnywhereEmptiesTheValue)
{
    for (int odd = 0; odd <= 4; ++odd) {
        editor.controls.resize(1);
        for (int i = 0; i < 4; ++i)
            TextBox(QStringLiteral("Text%1").arg(i), i == odd ? 1200 : 1000);
        // No name: whatever it holds never counts.
        TextBox(QString(), 1500);
        editor.tablCtlCalls = 0;
        Refresh();
        const TablProperty* width = set.Item(QStringLiteral("WIDTH"));
        const bool mixed = odd < 4;
        EXPECT_EQ(width->Value(), mixed ? QVariant(QString()) : QVariant(1.764)) << odd;
        EXPECT_EQ(width->IntValue, mixed ? -1 : 0) << odd;
        EXPECT_EQ(set.Item(QStringLiteral("CAPTION"))->Value(), QVariant(QStringLiteral("Text"))) << odd;
        EXPECT_LE(editor.tablCtlCalls, 2) << "the entries and the comparison take the selection once each";
    }
}

// Each look at the selection walks every design control of the window, so
// one refresh asks for the count and for the controls once each; the read
// still compares every selected control.
TEST_F(PropertyValuesTest, ARefreshLooksAtTheSelectionOnce)
{
    for (int i = 0; i < 3; ++i)
        TextBox(QStringLiteral("Text%1").arg(i), i == 2 ? 1200 : 1000);
    editor.selCountCalls = 0;
    editor.tablCtlCalls = 0;
    Refresh();
    EXPECT_EQ(set.SelectionCount, 3);
    ExpectWidthMixedAndCaptionShared();
    EXPECT_EQ(editor.selCountCalls, 1);
    EXPECT_EQ(editor.tablCtlCalls, 1);

    // A read of its own looks at the selection as it is now.
    editor.controls[3].props[QStringLiteral("WIDTH")] = QVariant::fromValue<qint32>(1000);
    editor.tablCtlCalls = 0;
    set.ReadProperties();
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, 0);
    EXPECT_EQ(editor.tablCtlCalls, 1);
}

// Several selected controls are compared by reading their engine controls,
// each found once, not through the window's door by name for every record
// and control; the first control's value still comes through the door.
TEST_F(PropertyValuesTest, SelectedControlsAreComparedInTheEngineReport)
{
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    ASSERT_TRUE(report);
    editor.engineReport = report;
    const qint32 widths[] = {1000, 1000, 1200};
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("Text%1").arg(i);
        const FakeControl& shown = TextBox(name, widths[i]);
        engine::ReportControl* control = report->AddControl(12, 109, name);
        ASSERT_TRUE(control);
        for (auto it = shown.props.cbegin(); it != shown.props.cend(); ++it)
            control->SetProperty(it.key(), it.value());
    }
    editor.namedControlReads = 0;
    Refresh();
    ExpectWidthMixedAndCaptionShared();
    EXPECT_EQ(editor.namedControlReads, 0);

    // The engine's value counts, whatever the door would say of the control.
    report->Controls()->Item(QStringLiteral("Text2"))->SetProperty(QStringLiteral("Width"), 1000);
    Refresh();
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("WIDTH")).toDouble(), 1.764);
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, 0);

    // A selected control the report lacks reads Empty, as the door reads
    // it, and so disagrees with a width.
    TextBox(QStringLiteral("Gone"), 1000);
    Refresh();
    EXPECT_EQ(set.Item(QStringLiteral("WIDTH"))->IntValue, -1);
    EXPECT_EQ(editor.namedControlReads, 0);
    editor.engineReport = nullptr;
    engine::ReportEngine::instance()->CloseReport(report);
}

TEST_F(PropertyValuesTest, MissingPropertyStaysReadOnly)
{
    FakeControl& c = TextBox(QStringLiteral("Text1"), 1000);
    c.props.remove(QStringLiteral("BACKCOLOR"));
    c.props[QStringLiteral("BACKSTYLE")] = QVariant::fromValue<qint16>(1); // the rule would free BackColor
    Refresh();
    const TablProperty* color = set.Item(QStringLiteral("BACKCOLOR"));
    EXPECT_EQ(color->Value(), QVariant(QString()));
    EXPECT_TRUE(color->ReadOnly);
    EXPECT_TRUE(set.IsProperty(QStringLiteral("BackColor")));
    EXPECT_FALSE(set.IsWriteableProperty(QStringLiteral("BackColor")));
    set.Item(QStringLiteral("BACKSTYLE"))->SetValue(QVariant::fromValue<qint16>(1));
    EXPECT_TRUE(color->ReadOnly);
}

TEST_F(PropertyValuesTest, RuleMakesDependentReadOnly)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    EXPECT_TRUE(set.IsProperty(QStringLiteral("backcolor")));
    EXPECT_FALSE(set.IsWriteableProperty(QStringLiteral("backcolor"))); // transparent
    EXPECT_TRUE(set.Item(QStringLiteral("BACKSTYLE"))->IsList);
    EXPECT_EQ(set.Item(QStringLiteral("BACKSTYLE"))->FormattedValue(), "Transparent");
}

TEST_F(PropertyValuesTest, WritePatternsAndUndoGroups)
{
    TextBox(QStringLiteral("Text1"), 1000);
    TextBox(QStringLiteral("Text2"), 1000);
    Refresh();
    main.commandStateUpdates = 0;
    set.Item(QStringLiteral("BACKSTYLE"))->SetValue(QVariant::fromValue<qint16>(1));
    set.Item(QStringLiteral("BACKCOLOR"))->SetValue(QVariant::fromValue<qint32>(255));
    set.WriteProperties(QStringLiteral("backcolor,backstyle,"));
    ASSERT_EQ(editor.undoGroups.size(), 1u);
    EXPECT_EQ(editor.undoGroups[0],
              (QStringList{QStringLiteral("Text1.BACKSTYLE=1"), QStringLiteral("Text2.BACKSTYLE=1"),
                           QStringLiteral("Text1.BACKCOLOR=255"), QStringLiteral("Text2.BACKCOLOR=255")}));
    // The write's own update and the one of the refresh that follows it.
    EXPECT_EQ(main.commandStateUpdates, 2);

    editor.undoGroups.clear();
    set.WriteProperties(QStringLiteral("*"));
    ASSERT_EQ(editor.undoGroups.size(), 1u);
    EXPECT_EQ(editor.undoGroups[0].size(), 2 * set.Count());

    editor.undoGroups.clear();
    set.WriteProperties(QStringLiteral("b?ck*"));
    ASSERT_EQ(editor.undoGroups.size(), 1u);
    EXPECT_EQ(editor.undoGroups[0].size(), 4);

    editor.undoGroups.clear();
    set.WriteProperties(QString());
    ASSERT_EQ(editor.undoGroups.size(), 1u); // opened, nothing in it
    EXPECT_TRUE(editor.undoGroups[0].isEmpty());
    EXPECT_EQ(main.commandStateUpdates, 8);
    EXPECT_EQ(set.CurrentType(), "Control109"); // refreshed
}

TEST_F(PropertyValuesTest, MalformedPatternIsReportedOnce)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    set.WriteProperties(QStringLiteral("[z-a]"));
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size(), 1u);
    EXPECT_EQ(editor.undoGroups.size(), 1u);
}

TEST_F(PropertyValuesTest, BackColorSwitchesBackStyleOnFirst)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    set.SetProperties(QStringLiteral("BackColor"), QVariant::fromValue<qint32>(255));
    ASSERT_EQ(editor.undoGroups.size(), 2u);
    EXPECT_EQ(editor.undoGroups[0], QStringList{QStringLiteral("Text1.BACKSTYLE=1")});
    EXPECT_EQ(editor.undoGroups[1], QStringList{QStringLiteral("Text1.BACKCOLOR=255")});
    EXPECT_TRUE(set.IsWriteableProperty(QStringLiteral("BACKCOLOR")));

    // An opaque style is left alone; so is a border that already shows.
    editor.undoGroups.clear();
    set.SetProperties(QStringLiteral("backcolor"), QVariant::fromValue<qint32>(0));
    set.SetProperties(QStringLiteral("bordercolor"), QVariant::fromValue<qint32>(0xFF));
    ASSERT_EQ(editor.undoGroups.size(), 2u);
    EXPECT_EQ(editor.undoGroups[1], QStringList{QStringLiteral("Text1.BORDERCOLOR=255")});
}

TEST_F(PropertyValuesTest, NumericMaskWritesANumber)
{
    editor.report[QStringLiteral("RATIO")] = 1.0;
    editor.report[QStringLiteral("CAPTION")] = QStringLiteral("R");
    editor.report[QStringLiteral("BACKSTYLE")] = QVariant::fromValue<qint16>(1);
    editor.report[QStringLiteral("BACKCOLOR")] = QVariant::fromValue<qint32>(0);
    Refresh();
    EXPECT_EQ(set.CurrentType(), "Report");
    set.SetProperties(QStringLiteral("Ratio"), QStringLiteral("3,5"));
    EXPECT_EQ(editor.report.value(QStringLiteral("RATIO")), QVariant(3.5));
    set.SetProperties(QStringLiteral("Caption"), QStringLiteral("3,5"));
    EXPECT_EQ(editor.report.value(QStringLiteral("CAPTION")), QVariant(QStringLiteral("3,5")));
}

TEST_F(PropertyValuesTest, BandRoute)
{
    editor.bands[12][QStringLiteral("CAPTION")] = QStringLiteral("Detail");
    editor.selectedSection = 12;
    Refresh();
    EXPECT_EQ(set.CurrentType(), "Section12");
    EXPECT_EQ(set.Properties(QStringLiteral("caption")), QVariant(QStringLiteral("Detail")));
    set.SetProperties(QStringLiteral("caption"), QStringLiteral("Body"));
    EXPECT_EQ(editor.undoGroups.back(), QStringList{QStringLiteral("S12.CAPTION=Body")});
    EXPECT_EQ(set.CurrentSection, 12);
}

TEST_F(PropertyValuesTest, ProgramRouteUsesTheOptions)
{
    TextBox(QStringLiteral("Text1"), 1000);
    main.pages = PanelProgramPage;
    TheApplication().SetOption(QStringLiteral("gridx"), 57);
    Refresh();
    EXPECT_EQ(set.CurrentType(), "Program");
    EXPECT_DOUBLE_EQ(set.Properties(QStringLiteral("GRIDX")).toDouble(), 0.1);
    set.SetProperties(QStringLiteral("GridX"), 0.2);
    EXPECT_FLOAT_EQ(TheApplication().Options().GridX, 113.0f);
    EXPECT_TRUE(editor.controls[1].props.value(QStringLiteral("GRIDX")).isNull());
}

TEST_F(PropertyValuesTest, UnknownNameStillOpensGroupAndRefreshes)
{
    TextBox(QStringLiteral("Text1"), 1000);
    Refresh();
    set.SetProperties(QStringLiteral("NoSuchProperty"), 5);
    EXPECT_EQ(editor.undoGroups.size(), 1u);
    EXPECT_TRUE(editor.undoGroups[0].isEmpty());
    EXPECT_FALSE(set.Properties(QStringLiteral("NoSuchProperty")).isValid());
    EXPECT_FALSE(set.IsWriteableProperty(QStringLiteral("NoSuchProperty")));
}

} // namespace
