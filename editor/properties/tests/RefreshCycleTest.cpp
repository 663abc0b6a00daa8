// The refresh cycle against recording windows, what it has the main window
// show, and the groups and field-list panes.

#include "PropertyTestSupport.h"
#include "editor/session/EditorSession.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace proptest;

namespace {

const char* const RefreshCatalog = R"(
<item itemtype="proplist" name="all" props="#Data;Caption;#Look;BackColor"/>
<item itemtype="proplist" name="ctltype_109" props="#Name;Name;#Data;Caption;#Look;BackColor"/>
<item itemtype="proplist" name="report" props="#Data;Caption"/>
<item itemtype="proplist" name="section_12" props="#Data;Caption"/>
<item itemtype="proplist" name="section_5" props="#Data;Caption"/>
<item itemtype="propgroup" name="Data" desc="Data"/>
<item itemtype="propgroup" name="Look" desc="Appearance"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="text"/>
<item itemtype="property" name="Caption" prop="caption" desc="Caption" type="text"/>
<item itemtype="property" name="BackColor" prop="backcolor" desc="Back colour" type="color"/>
)";

// A main window that records what the cycle asks of it.
class RecordingMainWindow : public FakeMainWindow {
public:
    void SetPropertyGridBusy(bool busy) override
    {
        calls << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
        this->busy = busy;
    }
    void ShowProperties(const TablProperties& set) override
    {
        calls << QStringLiteral("fill");
        shownRows.clear();
        for (const PropertyGridRow& row : set.GridRows())
            shownRows << row.Key();
        if (failFill)
            throw vb::Error(5, QStringLiteral("grid gone"));
    }
    void ShowCurrentProperty(TablProperties& set) override
    {
        calls << QStringLiteral("current ") + set.ExpressionProperty();
    }
    void FocusPropertyGrid() override { calls << QStringLiteral("focus"); }
    void ShowColorStrip() override
    {
        calls << QStringLiteral("strip");
        if (failStrip)
            throw vb::Error(5, QStringLiteral("strip gone"));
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
    void ShowGroupLevels(const QList<GroupLevel>& levels) override
    {
        groups.clear();
        for (const GroupLevel& level : levels)
            groups << QStringLiteral("G%1 %2 %3")
                          .arg(level.HeaderBand)
                          .arg(level.ValueSource, level.Descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
    void ShowGroupSelection(const std::optional<QString>& key, bool reportWindow) override
    {
        if (key)
            selectedGroup = *key;
        groupButtonsForReportWindow = reportWindow;
    }
    void ShowFieldList(ReportWindowInterface* editor) override { fieldLists.append(editor); }

    QList<ReportWindowInterface*> fieldLists;
    bool groupButtonsForReportWindow = false;
    QStringList calls;
    bool busy = false;
    bool failFill = false;
    bool failStrip = false;
    QStringList shownRows;
    QObject* selection = reinterpret_cast<QObject*>(1);
    QStringList groups;
    QString selectedGroup = QStringLiteral("untouched");
};

class RefreshCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadCatalog(QString::fromUtf8(RefreshCatalog));
        ASSERT_TRUE(logDir.isValid());
        EditorLog::instance().SetFolder(logDir.path());
        UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"));
        TheEditorSession().SetBatchOpening(false);
        TheProperties().StoreExpressionProperty(QString());
    }
    void TearDown() override { EditorLog::instance().SetFolder(QString()); }

    FakeControl& textBox(bool selected = true)
    {
        FakeControl& control = editor.AddControl(109, QStringLiteral("Text1"), selected);
        control.Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
        control.Set(QStringLiteral("CAPTION"), QStringLiteral("Hello"));
        control.Set(QStringLiteral("BACKCOLOR"), 255);
        return control;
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
    TheEditorSession().SetBatchOpening(true);
    TheProperties().RefreshProperties(false, -1);
    TheEditorSession().SetBatchOpening(false);
    EXPECT_TRUE(main.calls.isEmpty());
}

TEST_F(RefreshCycleTest, WithoutAReportWindowThePanelPagesRefreshOnce)
{
    ScopedWindows windows(nullptr, &main);
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelStructurePage);
    TheProperties().RefreshProperties(false, 7);
    EXPECT_EQ(main.calls, (QStringList{"pages", "busy", "fill", "tree REPORT", "idle", "strip", "status", "commands", "current "}));
    EXPECT_EQ(TheProperties().CurrentSection, -1);
    // The selector keeps what it shows.
    EXPECT_EQ(main.selection, reinterpret_cast<QObject*>(1));
    EXPECT_FALSE(main.busy);
}

TEST_F(RefreshCycleTest, OnlyPropsLeavesPagesAndGroupsAlone)
{
    ScopedWindows windows(&editor, &main);
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelGroupsPage);
    editor.SelectBand(12);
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
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelStructurePage);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree REPORT")));
    main.calls.clear();
    for (int header = 2; header <= 5; ++header) // band 5 is shown: the header of a grouping level
        ASSERT_TRUE(editor.Report().AddGroup(header, QStringLiteral("[f%1]").arg(header)));
    editor.SelectBand(5);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree S5")));
    main.calls.clear();
    textBox();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree Text1")));

    // Two controls of group 3: the tree opens at the group; the first of
    // them alone opens at its own name whatever its group.
    editor.controls[1].Set(QStringLiteral("Group"), 3);
    editor.AddControl(109, QStringLiteral("Text2"), true).Set(QStringLiteral("Group"), 3);
    main.calls.clear();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree G3")));
    editor.controls.back().Select(false);
    main.calls.clear();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_TRUE(main.calls.contains(QStringLiteral("tree Text1")));
}

// Of several selected controls the tree shows the one clicked last, else
// the first in the order the window shows them.
TEST_F(RefreshCycleTest, TheStructureTreeShowsTheReferenceElseTheFirstShown)
{
    ScopedWindows windows(&editor, &main);
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelStructurePage);
    for (const char* name : {"Text1", "Text2", "Text3"})
        editor.AddControl(109, QString::fromLatin1(name), false);
    for (const size_t i : {3, 2})
        editor.controls[i].Select(true);
    const struct {
        const char* reference;
        const char* shown;
    } cases[] = {{"", "Text2"}, {"Text3", "Text3"}, {"Text1", "Text2"}}; // Text1 is not selected
    for (const auto& c : cases) {
        editor.referenceControl = QString::fromLatin1(c.reference);
        main.calls.clear();
        TheProperties().RefreshProperties(true, -1);
        EXPECT_TRUE(main.calls.contains(QStringLiteral("tree ") + QLatin1String(c.shown))) << c.reference;
    }
}

TEST_F(RefreshCycleTest, AFailingStepShowsOneBoxAndTheGridIsNeverLeftBusy)
{
    Application app; // without it a failure ends the cycle at once
    ScopedWindows windows(&editor, &main);
    textBox();
    main.failFill = true;
    TheProperties().RefreshProperties(true, -1);
    EXPECT_FALSE(main.busy);
    EXPECT_LE(dialogs.callsOf(QStringLiteral("ShowMessage")).size() + dialogs.callsOf(QStringLiteral("ShowError")).size(), 1u);
    // The steps after the failing one still ran.
    EXPECT_TRUE(main.calls.contains(QStringLiteral("commands")));
    EXPECT_TRUE(main.calls.contains(QStringLiteral("strip")));
}

TEST_F(RefreshCycleTest, WithoutAReportWindowALateFailureStartsTheCycleOverOnce)
{
    Application app; // without it a failure ends the cycle at once
    ScopedWindows windows(nullptr, &main);
    main.failStrip = true;
    TheProperties().RefreshProperties(true, -1);
    // Started over once at the window lookup; the second failure goes on,
    // so the command state and the current row are brought in line.
    EXPECT_EQ(main.calls, (QStringList{"busy", "fill", "idle", "strip", "busy", "fill", "idle", "strip", "status",
                                       "commands", "current "}));
    EXPECT_FALSE(main.busy);
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size() + dialogs.callsOf(QStringLiteral("ShowError")).size()
                  + dialogs.callsOf(QStringLiteral("MessageBox")).size(),
              1u);
}

TEST_F(RefreshCycleTest, TheGridShowsTheSetBuiltAndReadForTheSelection)
{
    ScopedWindows windows(&editor, &main);
    textBox();
    TheProperties().StoreExpressionProperty(QStringLiteral("caption"));
    TheProperties().RefreshProperties(true, -1);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
    EXPECT_EQ(main.shownRows, (QStringList{"Name", "NAME", "Data", "CAPTION", "Look", "BACKCOLOR"}));
    EXPECT_EQ(TheProperties().Properties(QStringLiteral("Caption")), QVariant(QStringLiteral("Hello")));
    // The grid is filled while busy; the current row comes last and keeps
    // the expression editor's property.
    EXPECT_EQ(main.calls.indexOf(QStringLiteral("fill")), main.calls.indexOf(QStringLiteral("busy")) + 1);
    EXPECT_EQ(main.calls.last(), QStringLiteral("current caption"));
    EXPECT_EQ(TheProperties().ExpressionProperty(), QStringLiteral("caption"));

    main.calls.clear();
    TheProperties().FocusCurrentProp();
    EXPECT_EQ(main.calls, (QStringList{"current caption", "focus"}));
}

TEST_F(RefreshCycleTest, GroupAndFieldPanesFollowTheReport)
{
    FakeReportWindow window;
    engine::Report* report = &window.Report();
    for (int level : {1, 2, 3})
        ASSERT_TRUE(report->AddGroup(level + 1, QStringLiteral("[f%1]").arg(level)));
    report->Sections()->Item(3)->SetProperty(QStringLiteral("SortingDesc"), false, true);
    ScopedWindows windows(&window, &main);

    TheProperties().FillGroupList(21); // the footer of band 3
    EXPECT_EQ(main.groups, (QStringList{"G2 [f1] ASC", "G3 [f2] DESC", "G4 [f3] ASC"}));
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G3"));
    EXPECT_TRUE(main.groupButtonsForReportWindow);
    TheProperties().FillGroupList(12); // the detail band selects nothing new
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G3"));
    TheProperties().FillGroupList(-1);
    EXPECT_EQ(main.selectedGroup, QString());
    TheProperties().FillGroupList(4);
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G4"));

    // The field list page shows the window's report; while reports are
    // opened in a batch it is left alone.
    TheProperties().RefreshFieldListPane();
    EXPECT_EQ(main.fieldLists, QList<ReportWindowInterface*>{&window});
    TheEditorSession().SetBatchOpening(true);
    TheProperties().RefreshFieldListPane();
    TheProperties().FillGroupList(-1);
    TheEditorSession().SetBatchOpening(false);
    EXPECT_EQ(main.fieldLists.size(), 1);
    EXPECT_EQ(main.selectedGroup, QStringLiteral("G4"));
    }

TEST_F(RefreshCycleTest, WithoutAReportThePanesAreEmpty)
{
    ScopedWindows windows(nullptr, &main);
    main.groups << QStringLiteral("G2 stale ASC");
    main.groupButtonsForReportWindow = true;
    TheProperties().FillGroupList(3);
    EXPECT_TRUE(main.groups.isEmpty());
    EXPECT_FALSE(main.groupButtonsForReportWindow);
    TheProperties().RefreshFieldListPane();
    EXPECT_EQ(main.fieldLists, QList<ReportWindowInterface*>{nullptr});
}

} // namespace
