// The refresh cycle told by its facts alone: what the model announces, in
// which order and how often, as the document of the active window changes;
// and the groups and field-list facts. How each view shows a fact is tested
// with the view.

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
#include "editor/properties/SelectionReadings.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"

#include <QCoreApplication>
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

// What the model announces, as it announces it: each fact in order, and
// what a listener reads off it at that moment.
class FactLog : public QObject {
public:
    explicit FactLog(TablProperties& model)
    {
        connect(&model, &TablProperties::FieldsChanged, this, [this](ReportWindowInterface* window) {
            log << (window ? QStringLiteral("fields") : QStringLiteral("fields none"));
            fieldWindows << window;
        });
        connect(&model, &TablProperties::GroupsChanged, this, [this](ReportWindowInterface* window, int band) {
            log << QStringLiteral("groups %1").arg(band);
            groups.clear();
            for (const GroupLevel& level : GroupLevelsOf(window))
                groups << QStringLiteral("G%1 %2 %3")
                              .arg(level.HeaderBand)
                              .arg(level.ValueSource, level.Descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
            if (const std::optional<QString> key = GroupKeyOfBand(band))
                selectedGroup = *key;
            groupWindow = window;
        });
        connect(&model, &TablProperties::PropertiesChanged, this, [this, &model] {
            log << QStringLiteral("properties");
            rows.clear();
            for (const PropertyGridRow& row : model.GridRows())
                rows << row.Key();
        });
        connect(&model, &TablProperties::SelectionChanged, this, [this](const SelectionShown& shown) {
            log << QStringLiteral("selection %1").arg(shown.Count);
            window = shown.Window;
            treeKey = StructureKeyOf(shown.Window);
        });
        connect(&model, &TablProperties::CurrentPropertyChanged, this,
                [this](bool asked) { log << (asked ? QStringLiteral("current asked") : QStringLiteral("current")); });
    }

    QStringList log;
    QList<ReportWindowInterface*> fieldWindows;
    QStringList groups;
    QString selectedGroup = QStringLiteral("untouched");
    ReportWindowInterface* groupWindow = reinterpret_cast<ReportWindowInterface*>(1);
    QStringList rows;
    ReportWindowInterface* window = reinterpret_cast<ReportWindowInterface*>(1);
    QString treeKey;
};

// A main window whose look-up of the screen's active form fails.
class FailingMainWindow : public FakeMainWindow {
public:
    ReportWindowInterface* ActiveFormReportWindow() override
    {
        ++asked;
        throw vb::Error(5, QStringLiteral("no screen"));
    }
    int asked = 0;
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

    // The turns the model takes to follow the session it was made with and
    // to read what that owes.
    static void catchUp()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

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
    FakeMainWindow main;
    FactLog facts{TheProperties()};
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scopedDialogs{&dialogs};
};

TEST_F(RefreshCycleTest, NothingHappensWhileReportsAreOpenedInABatchAndItsEndOwesOneRefresh)
{
    ScopedWindows windows(&editor, &main);
    catchUp();
    facts.log.clear();
    TheEditorSession().SetBatchOpening(true);
    TheProperties().RefreshProperties(false, -1);
    editor.doc.SetControlProps(QStringLiteral("CAPTION"), false, textBox().Tag(), QStringLiteral("Changed"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(facts.log.isEmpty());
    TheEditorSession().SetBatchOpening(false);
    EXPECT_TRUE(facts.log.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 1"}));
}

// The document's facts make a refresh owed; however many come in one turn,
// the set is read once at the next, and only what changed is told.
TEST_F(RefreshCycleTest, TheDocumentsFactsOweOneRefreshPerTurn)
{
    ScopedWindows windows(&editor, &main);
    catchUp();
    ASSERT_EQ(facts.log, (QStringList{"fields", "properties", "selection 0"}));
    facts.log.clear();

    FakeControl& control = textBox(false);
    control.Select(true);
    editor.doc.SetControlProps(QStringLiteral("CAPTION"), false, control.Tag(), QStringLiteral("Changed"));
    editor.SelectBand(12);
    EXPECT_TRUE(facts.log.isEmpty()) << "nothing is read within the turn of the facts";
    QCoreApplication::processEvents();
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 1"}));
    EXPECT_EQ(TheProperties().Properties(QStringLiteral("Caption")), QVariant(QStringLiteral("Changed")));
    facts.log.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(facts.log.isEmpty()) << "a turn without facts reads nothing";

    // The report's fields are told when they changed, and only then.
    Q_EMIT editor.doc.FieldsChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(facts.log, (QStringList{"fields", "properties", "selection 1"}));
    facts.log.clear();

    // An explicit refresh reads what was owed: the turn after reads nothing.
    control.Select(false);
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 0"}));
    facts.log.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(facts.log.isEmpty());

    // Another active window is followed, the one before no longer.
    FakeReportWindow other;
    TheEditorSession().SetActiveWindow(&other);
    QCoreApplication::processEvents();
    EXPECT_EQ(facts.log, (QStringList{"fields", "properties", "selection 0"}));
    facts.log.clear();
    editor.SelectBand(-1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(facts.log.isEmpty());
    TheEditorSession().SetActiveWindow(&editor);
}

TEST_F(RefreshCycleTest, WithoutAReportWindowTheFieldsAreToldOnceAsNone)
{
    ScopedWindows windows(nullptr, &main);
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelStructurePage);
    TheProperties().RefreshProperties(false, 7);
    EXPECT_EQ(facts.log, (QStringList{"fields none", "properties", "selection 0"}));
    EXPECT_EQ(facts.treeKey, QStringLiteral("REPORT"));
    EXPECT_EQ(facts.window, nullptr);
    EXPECT_EQ(TheProperties().CurrentSection, -1);
    facts.log.clear();
    TheProperties().RefreshProperties(false, -1);
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 0"}));
}

TEST_F(RefreshCycleTest, OnlyPropsLeavesFieldsAndGroupsUntold)
{
    ScopedWindows windows(&editor, &main);
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelGroupsPage);
    editor.SelectBand(12);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 0"}));
    EXPECT_EQ(TheProperties().CurrentSection, 12);
    // The section override wins over the window's band.
    facts.log.clear();
    TheProperties().RefreshProperties(false, 5);
    EXPECT_EQ(TheProperties().CurrentSection, 5);
    EXPECT_EQ(facts.log, (QStringList{"fields", "groups 5", "properties", "selection 0"}));
    EXPECT_EQ(facts.selectedGroup, QStringLiteral("G5"));
    // The same groups for the same band are not told again; another band is.
    facts.log.clear();
    TheProperties().RefreshProperties(false, 5);
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 0"}));
    facts.log.clear();
    TheProperties().RefreshProperties(false, 12);
    EXPECT_EQ(facts.log, (QStringList{"groups 12", "properties", "selection 0"}));
    // A new level is told; a closed groups page hears nothing, and is told
    // again once open.
    ASSERT_TRUE(editor.Report().AddGroup(2, QStringLiteral("[f2]")));
    facts.log.clear();
    TheProperties().RefreshProperties(false, 12);
    EXPECT_EQ(facts.log, (QStringList{"groups 12", "properties", "selection 0"}));
    EXPECT_EQ(facts.groups, QStringList{"G2 [f2] ASC"});
    TheEditorSession().SetPanelPages(PanelPropertiesPage);
    facts.log.clear();
    TheProperties().RefreshProperties(false, 12);
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 0"}));
    TheEditorSession().SetPanelPages(PanelPropertiesPage | PanelGroupsPage);
    facts.log.clear();
    TheProperties().RefreshProperties(false, 12);
    EXPECT_EQ(facts.log, (QStringList{"groups 12", "properties", "selection 0"}));
}

TEST_F(RefreshCycleTest, StructureKeysFollowTheSelection)
{
    ScopedWindows windows(&editor, &main);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(facts.treeKey, QStringLiteral("REPORT"));
    for (int header = 2; header <= 5; ++header) // band 5 is shown: the header of a grouping level
        ASSERT_TRUE(editor.Report().AddGroup(header, QStringLiteral("[f%1]").arg(header)));
    editor.SelectBand(5);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(facts.treeKey, QStringLiteral("S5"));
    textBox();
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(facts.treeKey, QStringLiteral("Text1"));

    // Two controls of group 3: the tree opens at the group; the first of
    // them alone opens at its own name whatever its group.
    editor.controls[1].Set(QStringLiteral("Group"), 3);
    editor.AddControl(109, QStringLiteral("Text2"), true).Set(QStringLiteral("Group"), 3);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(facts.treeKey, QStringLiteral("G3"));
    EXPECT_EQ(facts.log.last(), QStringLiteral("selection 2"));
    editor.controls.back().Select(false);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(facts.treeKey, QStringLiteral("Text1"));
}

// Of several selected controls the tree shows the one clicked last, else
// the first in the order the window shows them.
TEST_F(RefreshCycleTest, TheStructureTreeShowsTheReferenceElseTheFirstShown)
{
    ScopedWindows windows(&editor, &main);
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
        TheProperties().RefreshProperties(true, -1);
        EXPECT_EQ(facts.treeKey, QLatin1String(c.shown)) << c.reference;
    }
}

// Without a report window a failing step starts the cycle over once; the
// second failure goes on with the next step, so every fact is told once
// and the user sees one box.
TEST_F(RefreshCycleTest, WithoutAReportWindowAFailureStartsTheCycleOverOnce)
{
    Application app; // without it a failure ends the cycle at once
    FailingMainWindow failing;
    ScopedWindows windows(nullptr, &failing);
    TheProperties().RefreshProperties(true, -1);
    EXPECT_EQ(failing.asked, 2);
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 0"}));
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size() + dialogs.callsOf(QStringLiteral("ShowError")).size()
                  + dialogs.callsOf(QStringLiteral("MessageBox")).size(),
              1u);
}

TEST_F(RefreshCycleTest, TheSetIsBuiltAndReadForTheSelectionBeforeItIsTold)
{
    ScopedWindows windows(&editor, &main);
    textBox();
    TheProperties().StoreExpressionProperty(QStringLiteral("caption"));
    TheProperties().RefreshProperties(true, -1);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
    EXPECT_EQ(facts.rows, (QStringList{"Name", "NAME", "Data", "CAPTION", "Look", "BACKCOLOR"}));
    EXPECT_EQ(TheProperties().Properties(QStringLiteral("Caption")), QVariant(QStringLiteral("Hello")));
    // The set is told first, the selection it was read for last; the
    // expression editor's property stays.
    EXPECT_EQ(facts.log, (QStringList{"properties", "selection 1"}));
    EXPECT_EQ(TheProperties().ExpressionProperty(), QStringLiteral("caption"));

    facts.log.clear();
    TheProperties().FocusCurrentProp();
    TheProperties().SelectCurrentProp();
    EXPECT_EQ(facts.log, (QStringList{"current asked", "current"}));
}

TEST_F(RefreshCycleTest, GroupAndFieldFactsFollowTheReport)
{
    FakeReportWindow window;
    engine::Report* report = &window.Report();
    for (int level : {1, 2, 3})
        ASSERT_TRUE(report->AddGroup(level + 1, QStringLiteral("[f%1]").arg(level)));
    report->Sections()->Item(3)->SetProperty(QStringLiteral("SortingDesc"), false, true);
    ScopedWindows windows(&window, &main);

    TheProperties().FillGroupList(21); // the footer of band 3
    EXPECT_EQ(facts.groups, (QStringList{"G2 [f1] ASC", "G3 [f2] DESC", "G4 [f3] ASC"}));
    EXPECT_EQ(facts.selectedGroup, QStringLiteral("G3"));
    EXPECT_EQ(facts.groupWindow, &window);
    TheProperties().FillGroupList(12); // the detail band selects nothing new
    EXPECT_EQ(facts.selectedGroup, QStringLiteral("G3"));
    TheProperties().FillGroupList(-1);
    EXPECT_EQ(facts.selectedGroup, QString());
    TheProperties().FillGroupList(4);
    EXPECT_EQ(facts.selectedGroup, QStringLiteral("G4"));

    // The field list hears of the window's report; while reports are
    // opened in a batch nothing is told.
    TheProperties().RefreshFieldListPane();
    EXPECT_EQ(facts.fieldWindows, QList<ReportWindowInterface*>{&window});
    facts.log.clear();
    TheEditorSession().SetBatchOpening(true);
    TheProperties().RefreshFieldListPane();
    TheProperties().FillGroupList(-1);
    EXPECT_TRUE(facts.log.isEmpty());
    TheEditorSession().SetBatchOpening(false);
    EXPECT_EQ(facts.fieldWindows.size(), 1);
}

TEST_F(RefreshCycleTest, WithoutAReportTheGroupsAndFieldsAreNone)
{
    ScopedWindows windows(nullptr, &main);
    TheProperties().FillGroupList(3);
    EXPECT_EQ(facts.groupWindow, nullptr);
    EXPECT_TRUE(facts.groups.isEmpty());
    TheProperties().RefreshFieldListPane();
    EXPECT_EQ(facts.fieldWindows, QList<ReportWindowInterface*>{nullptr});
}

} // namespace
