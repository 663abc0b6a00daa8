// The refresh cycle against recording windows, the grid it fills, and the
// groups and field-list panes.

#include "PropertyTestSupport.h"

#include "common/controls/FlexGrid.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/shell/EditorLog.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/Start.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace proptest;

namespace {

const char* const Catalog = R"(
<item itemtype="proplist" name="all" props="#Data;Caption;Code;#Look;BackColor;Rtf;Fixed"/>
<item itemtype="proplist" name="ctltype_109" props="#Name;Name;#Data;Caption;Code;#Look;BackColor;Rtf;Fixed"/>
<item itemtype="proplist" name="report" props="#Data;Caption"/>
<item itemtype="proplist" name="section_12" props="#Data;Caption"/>
<item itemtype="proplist" name="section_5" props="#Data;Caption"/>
<item itemtype="propgroup" name="Data" desc="Data"/>
<item itemtype="propgroup" name="Look" desc="Appearance"/>
<item itemtype="propgroup" name="Name" desc="Identity"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="text"/>
<item itemtype="property" name="Caption" prop="caption" desc="Caption" type="text" helpid="17"/>
<item itemtype="property" name="Code" prop="code" desc="Password" type="code"/>
<item itemtype="property" name="BackColor" prop="backcolor" desc="Back colour" type="color"/>
<item itemtype="property" name="Rtf" prop="rtf" desc="Rich text" type="treeview" format="RTFTEXT"/>
<item itemtype="property" name="Fixed" prop="fixed" desc="Fixed" access="ro"/>
)";

// A main window that records what the cycle asks of it and holds a real grid.
class RecordingMainWindow : public FakeMainWindow {
public:
    FlexGrid* flxProperties() override { return &grid; }
    void SetPropertyGridBusy(bool busy) override
    {
        calls << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
        this->busy = busy;
    }
    void ColorStripReset(int rows) override
    {
        stripRows = rows;
        strip.clear();
    }
    void ColorStripSetColor(int row, qint32 color) override
    {
        if (failStrip)
            throw vb::Error(5, QStringLiteral("strip gone"));
        strip[row] = color;
    }
    void ShowColorStrip() override { calls << QStringLiteral("strip"); }
    QPixmap CategoryPicture(bool open) override
    {
        QPixmap picture(open ? 9 : 7, 7);
        picture.fill(Qt::black);
        return picture;
    }
    void ApplyPanelPages() override { calls << QStringLiteral("pages"); }
    void SetStructureSelection(QObject* selection) override
    {
        calls << QStringLiteral("selector");
        this->selection = selection;
    }
    void ShowStructureTree(const QString& key) override { calls << QStringLiteral("tree ") + key; }
    void ShowSelectionStatus() override { calls << QStringLiteral("status"); }
    void UpdateCommandState() override { calls << QStringLiteral("commands"); }
    QWidget* lvwFieldList() override { return &fieldList; }
    void lvwGroupsClear() override { groups.clear(); }
    void lvwGroupsAdd(int band, const QString& text, bool descending) override
    {
        groups << QStringLiteral("G%1 %2 %3").arg(band).arg(text, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
    void lvwGroupsSelect(const QString& key) override { selectedGroup = key; }
    int lvwGroupsSelectedIndex() override { return selectedGroup.isEmpty() ? 0 : 1; }
    int lvwGroupsCount() override { return int(groups.size()); }

    FlexGrid grid;
    QTreeWidget fieldList;
    QStringList calls;
    bool busy = false;
    bool failStrip = false;
    int stripRows = -1;
    QMap<int, qint32> strip;
    QObject* selection = reinterpret_cast<QObject*>(1);
    QStringList groups;
    QString selectedGroup = QStringLiteral("untouched");
};

class RefreshCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadCatalog(QString::fromUtf8(Catalog));
        ASSERT_TRUE(logDir.isValid());
        EditorLog::instance().SetFolder(logDir.path());
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, Globals::ProductRegistryKey(true) + QStringLiteral("\\Groups"));
        main.grid.SetFixedRows(0);
        main.grid.SetFixedCols(0);
        main.grid.SetCols(14);
        main.grid.SetRowHeightMin(240);
        BatchOpening = false;
    }
    void TearDown() override { EditorLog::instance().SetFolder(QString()); }

    FakeControl& textBox(bool selected = true)
    {
        FakeControl& control = editor.AddControl(109, QStringLiteral("Text1"), selected);
        control.props[QStringLiteral("NAME")] = QStringLiteral("Text1");
        control.props[QStringLiteral("CAPTION")] = QStringLiteral("Hello");
        control.props[QStringLiteral("CODE")] = QStringLiteral("secret");
        control.props[QStringLiteral("BACKCOLOR")] = 255;
        control.props[QStringLiteral("RTF")] = QStringLiteral("{\\rtf1 x}");
        control.props[QStringLiteral("FIXED")] = QStringLiteral("f");
        return control;
    }
    QStringList column(int col)
    {
        QStringList out;
        for (int row = 0; row < main.grid.Rows(); ++row)
            out << main.grid.TextMatrix(row, col);
        return out;
    }

    QTemporaryDir logDir;
    FakeReportWindow editor;
    RecordingMainWindow main;
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scopedDialogs{&dialogs};
};

TEST_F(RefreshCycleTest, NothingHappensWhileReportsAreOpenedInABatch)
{
    ScopedWindows windows(&editor, &main);
    BatchOpening = true;
    TheProperties().RefreshProperties(false, -1);
    BatchOpening = false;
    EXPECT_TRUE(main.calls.isEmpty());
}

TEST_F(RefreshCycleTest, WithoutAReportWindowThePanelPagesRefreshOnce)
{
    ScopedWindows windows(nullptr, &main);
    main.pages = PanelPropertiesPage | PanelStructurePage;
    TheProperties().RefreshProperties(false, 7);
    EXPECT_EQ(main.calls, (QStringList{"pages", "busy", "tree REPORT", "idle", "strip", "status", "commands", "busy", "idle"}));
    EXPECT_EQ(TheProperties().CurrentSection, -1);
    // The selector keeps what it shows.
    EXPECT_EQ(main.selection, reinterpret_cast<QObject*>(1));
    EXPECT_FALSE(main.busy);
}

TEST_F(RefreshCycleTest, OnlyPropsLeavesPagesAndGroupsAlone)
{
    ScopedWindows windows(&editor, &main);
    main.pages = PanelPropertiesPage | PanelGroupsPage;
    editor.selectedSection = 12;
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(main.selectedGroup, QStringLiteral("untouched"));
    EXPECT_EQ(TheProperties().CurrentSection, 12);
    // The section override wins over the window's band.
    TheProperties().RefreshProperties(false, 5);
    EXPECT_EQ(TheProperties().CurrentSection, 5);
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G5"));
    EXPECT_TRUE(main.calls.contains(QStringLiteral("selector")));
}

TEST_F(RefreshCycleTest, StructureKeysFollowTheSelection)
{
    ScopedWindows windows(&editor, &main);
    main.pages = PanelPropertiesPage | PanelStructurePage;
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree REPORT")));
    main.calls.clear();
    editor.selectedSection = 5;
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree S5")));
    main.calls.clear();
    textBox();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree Text1")));

    // Two controls of group 3: the tree opens at the group; the first of
    // them alone opens at its own name whatever its group.
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    ASSERT_TRUE(report);
    for (const char* name : {"Text1", "Text2"})
        report->AddControl(12, 109, QString::fromLatin1(name))->SetProperty(QStringLiteral("Group"), 3);
    editor.engineReport = report;
    editor.AddControl(109, QStringLiteral("Text2"), true);
    main.calls.clear();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree G3")));
    editor.controls.back().selected = false;
    main.calls.clear();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree Text1")));
    editor.engineReport = nullptr;
    engine::ReportEngine::instance()->CloseReport(report);
}

TEST_F(RefreshCycleTest, AFailingStepShowsOneBoxAndTheGridIsNeverLeftBusy)
{
    Application app; // without it a failure ends the cycle at once
    ScopedWindows windows(&editor, &main);
    textBox();
    main.failStrip = true;
    TheProperties().RefreshProperties(true, -1);
    EXPECT_FALSE(main.busy);
    EXPECT_LE(dialogs.callsOf(QStringLiteral("ShowMessage")).size() + dialogs.callsOf(QStringLiteral("ShowError")).size(), 1u);
    // The steps after the failing one still ran.
    EXPECT_TRUE(main.calls.contains(QStringLiteral("commands")));
    EXPECT_TRUE(main.grid.Redraw());
}

TEST_F(RefreshCycleTest, GridRowsShowCategoriesValuesAndHiddenColumns)
{
    ScopedWindows windows(&editor, &main);
    textBox();
    TheProperties().RefreshProperties(true, -1);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
    EXPECT_EQ(column(7), (QStringList{"GROUP", "", "GROUP", "", "", "GROUP", "", "", ""}));
    EXPECT_EQ(column(5), (QStringList{"Name", "NAME", "Data", "CAPTION", "CODE", "Look", "BACKCOLOR", "RTF", "FIXED"}));
    // Category rows show their description across caption and value.
    EXPECT_EQ(main.grid.TextMatrix(2, 2), QStringLiteral("Data"));
    EXPECT_EQ(main.grid.TextMatrix(5, 3), QStringLiteral("Appearance"));
    EXPECT_EQ(main.grid.TextMatrix(3, 2), QStringLiteral("Caption"));
    EXPECT_EQ(main.grid.TextMatrix(3, 3), QStringLiteral("Hello"));
    EXPECT_EQ(main.grid.TextMatrix(3, 12), QStringLiteral("17"));
    EXPECT_EQ(main.grid.TextMatrix(3, 1).trimmed(), QStringLiteral("Data"));
    // A code value never shows; its clear text waits in column 13.
    EXPECT_EQ(main.grid.TextMatrix(4, 3), QStringLiteral("**********"));
    EXPECT_EQ(main.grid.TextMatrix(4, 13), QStringLiteral("secret"));
    // A colour: the gap, the hex form, the square of its row.
    EXPECT_TRUE(main.grid.TextMatrix(6, 3).endsWith(QStringLiteral("&H000000FF&")));
    EXPECT_TRUE(main.grid.TextMatrix(6, 3).startsWith(QLatin1Char(' ')));
    EXPECT_EQ(main.strip.value(7), 255);
    EXPECT_EQ(main.stripRows, 9);
    EXPECT_EQ(main.grid.TextMatrix(7, 3), QStringLiteral("(Formatierter Text)"));
    EXPECT_EQ(main.grid.TextMatrix(7, 13), QStringLiteral("{\\rtf1 x}"));
    // Read-only values are grey and marked.
    EXPECT_EQ(main.grid.TextMatrix(8, 4), QStringLiteral("RO"));
    EXPECT_EQ(main.grid.TextMatrix(3, 4), QStringLiteral("RW"));
    main.grid.SetRow(8);
    main.grid.SetCol(3);
    EXPECT_EQ(main.grid.CellForeColor(), qint32(0x80000011));
    // Every category open without a stored choice.
    EXPECT_EQ(column(13).filter(QStringLiteral("EXPAND")).size(), 3);
}

TEST_F(RefreshCycleTest, StoredCategoriesOpenOnlyThoseNamed)
{
    ScopedWindows windows(&editor, &main);
    textBox();
    TablProperties::StoreExpandedCategories(QStringLiteral("Control109"), {QStringLiteral("Data")});
    EXPECT_EQ(TablProperties::ExpandedCategories(QStringLiteral("Control109")), QStringLiteral("|Data|"));
    EXPECT_EQ(TablProperties::ExpandedCategories(QStringLiteral("Report")), QStringLiteral("*"));
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(main.grid.TextMatrix(2, 13), QStringLiteral("EXPAND"));
    EXPECT_EQ(main.grid.TextMatrix(5, 13), QString());
    EXPECT_GT(main.grid.RowHeight(3), 0);  // Data's rows show
    EXPECT_EQ(main.grid.RowHeight(6), 0);  // Look's rows are folded away
    EXPECT_GT(main.grid.RowHeight(5), 0);  // its category row stays
    main.grid.SetRow(5);
    main.grid.SetCol(1);
    EXPECT_EQ(main.grid.CellPicture().width(), 7); // the closed picture
}

TEST_F(RefreshCycleTest, CurrentRowGoesToTheExpressionPropertyOrRowZero)
{
    ScopedWindows windows(&editor, &main);
    textBox();
    TheProperties().StoreExpressionProperty(QStringLiteral("caption"));
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(main.grid.Row(), 3);
    EXPECT_EQ(main.grid.Col(), 2);
    EXPECT_EQ(TheProperties().ExpressionProperty(), QStringLiteral("caption"));
    TheProperties().StoreExpressionProperty(QStringLiteral("nosuchproperty"));
    TheProperties().SelectCurrentProp();
    EXPECT_EQ(main.grid.Row(), 0);
    EXPECT_TRUE(main.grid.Redraw());
    EXPECT_FALSE(main.busy);
}

TEST_F(RefreshCycleTest, GroupAndFieldPanesFollowTheReport)
{
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    ASSERT_TRUE(report);
    struct ReportWindow : FakeReportWindow {
        engine::Report* report = nullptr;
        QStringList filled;
        engine::Report* EngineReport() const override { return report; }
        void FillFieldListControl(QObject*) override { filled << QStringLiteral("filled"); }
    } window;
    window.report = report;
    for (int level : {1, 2, 3})
        ASSERT_TRUE(report->AddGroup(level + 1, QStringLiteral("[f%1]").arg(level)));
    report->Sections()->Item(3)->SetProperty(QStringLiteral("SortingDesc"), false, true);
    ScopedWindows windows(&window, &main);

    TheProperties().FillGroupList(21); // the footer of band 3
    EXPECT_EQ(main.groups, (QStringList{"G2 [f1] ASC", "G3 [f2] DESC", "G4 [f3] ASC"}));
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G3"));
    EXPECT_TRUE(main.buttons.value(QStringLiteral("ADD")));
    EXPECT_TRUE(main.buttons.value(QStringLiteral("REMOVE")));
    TheProperties().FillGroupList(12); // the detail band selects nothing new
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G3"));
    TheProperties().FillGroupList(-1);
    EXPECT_EQ(main.selectedGroup, QString());
    EXPECT_FALSE(main.buttons.value(QStringLiteral("REMOVE")));

    // The field list fills once per change of the report's fields.
    main.fieldList.setProperty("Tag", QStringLiteral("fields of another report"));
    TheProperties().RefreshFieldListPane();
    TheProperties().RefreshFieldListPane();
    EXPECT_EQ(window.filled.size(), 1);
    EXPECT_EQ(main.fieldList.property("Tag").toString(), report->GetProperty(QStringLiteral("Fields")).toString());
    engine::ReportEngine::instance()->CloseReport(report);
}

TEST_F(RefreshCycleTest, WithoutAReportThePanesAreEmpty)
{
    ScopedWindows windows(nullptr, &main);
    main.fieldList.setProperty("Tag", QStringLiteral("a|b"));
    new QTreeWidgetItem(&main.fieldList, QStringList{QStringLiteral("a")});
    TheProperties().FillGroupList(3);
    EXPECT_TRUE(main.groups.isEmpty());
    EXPECT_FALSE(main.buttons.value(QStringLiteral("ADD"), true));
    EXPECT_FALSE(main.buttons.value(QStringLiteral("REMOVE"), true));
    TheProperties().RefreshFieldListPane();
    EXPECT_EQ(main.fieldList.topLevelItemCount(), 0);
    EXPECT_EQ(main.fieldList.property("Tag").toString(), QString());
}

} // namespace
