// The structure tree: its nodes built through the engine, the collapsed
// nodes per window, the events of mouse and keyboard, and the drop-down's
// closing, sizing and alternation of trees.

#include "common/controls/TreeView.h"
#include "common/controls/zcMessageFilter.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityResources.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureModel.h"
#include "editor/sidepanel/tests/StructureTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using StructureModel::NodeRow;
using structuretest::FakeWindow;

// The report must have a section of this type, because the section returned by Item is used
// without a check.
QString sectionName(engine::Report* report, int type)
{
    return report->Sections()->Item(type)->GetProperty(QStringLiteral("Name")).toString();
}

QString groupText(int group)
{
    // The resource word for a group, a space and the number; for group 3 that is the word followed
    // by " 3".
    return foundation::ResText(QStringLiteral("idStrGroup")) + QStringLiteral(" %1").arg(group);
}

// The report of the node table: a band the window does not show (1), a
// group whose first control is hidden in the editor, a control named like
// a band's node, the page layout section.
struct SmallReport : FakeWindow {
    // A report for the row table. Band 25 is left out of the shown bands yet still listed under
    // the layout category. Band 1 is left out, which hides its two controls and group 5. The fifth
    // Add argument is the group and the sixth sets whether the control is visible in the editor.
    SmallReport()
    {
        report->AddGroup(2, QStringLiteral("{Kunde}"));
        // Only these bands belong to the window; the rows below show band 1 contributes nothing.
        shown = {0, 2, 12, 24};
        Add(0, 100, QStringLiteral("lblTitle"), 100)->SetProperty(QStringLiteral("Caption"), QStringLiteral("Umsatz"));
        Add(1, 109, QStringLiteral("txtHidden"), 100);
        Add(1, 109, QStringLiteral("txtGroup5"), 200, 5);
        // txtA, hidden in the editor, comes first in group 3, so the group's image becomes GROUP_I
        // and its own image starts with I.
        Add(12, 109, QStringLiteral("txtA"), 100, 3, false)->SetProperty(QStringLiteral("ValueSource"), QStringLiteral("=[A]"));
        Add(12, 109, QStringLiteral("txtB"), 200, 3, true)->SetProperty(QStringLiteral("ValueSource"), QStringLiteral("=[B]"));
        // A control whose name equals band 12's key "S12"; the band keeps the key and this control
        // gets no row.
        Add(12, 102, QStringLiteral("S12"), 300);
        Add(25, 101, QStringLiteral("shpFrame"), 100);
    }
};

TEST(StructureModelTest, RowsOfTheReport)
{
    // The rows named in German.
    ASSERT_TRUE(foundation::TheUiTexts().LoadText(UtilityGlobal::LoadResourceText(ResourceUiTexts, QStringLiteral("XML"), 1)));
    SmallReport w;
    const QString desc = QStringLiteral("Bericht");
    // The rows run as key, parent, text, image, tag. The report comes first, then the two
    // categories, then the layout section, then the design bands in ascending order, and then the
    // controls under their band or group.
    const QList<NodeRow> expected{
        {"REPORT", "", desc, "REPORT", ""},
        {"LAYOUT", "REPORT", "Layoutbereiche", "CATEGORY", ""},
        {"ENTWURF", "REPORT", "Berichtsbereiche", "CATEGORY", ""},
        {"S25", "LAYOUT", sectionName(w.report, 25), "SECTION", ""},
        {"S0", "ENTWURF", sectionName(w.report, 0), "SECTION", ""},
        {"S2", "ENTWURF", sectionName(w.report, 2), "SECTION", ""},
        {"S12", "ENTWURF", sectionName(w.report, 12), "SECTION", ""},
        {"S24", "ENTWURF", sectionName(w.report, 24), "SECTION", ""},
        {"lblTitle", "S0", "lblTitle", "C100", "Umsatz"},
        // Band 1 is not shown: its controls and group 5 stay out. The group
        // of txtA and txtB takes its picture from txtA alone; the line
        // named "S12" is left out, its key is taken by the band.
        {"G3", "S12", groupText(3), "GROUP_I", ""},
        {"txtA", "G3", "txtA", "I109", "=[A]"},
        {"txtB", "G3", "txtB", "C109", "=[B]"},
        {"shpFrame", "S25", "shpFrame", "C101", ""},
    };
    const QList<NodeRow> rows = StructureModel::BuildRows(&w, desc, foundation::ResText(QStringLiteral("idStrGroup")));
    // The sizes are compared first, so a missing row fails here instead of indexing beyond the
    // list.
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i << " " << rows[i].Key.toStdString();
}

// A control's row shows what the engine reads by name: its group, its
// shown state and its tag, whether the control stores them, leaves them to
// the table's default or keeps only the file's "#NULL#" for them.
TEST(StructureModelTest, RowsShowWhatTheEngineReadsOfEachControl)
{
    FakeWindow w;
    // Every control sits in band 0, the only band shown, so each one has a row.
    w.shown = {0};
    const auto add = [&](int type, const char* name) { return w.report->AddControl(0, type, QString::fromLatin1(name)); };
    // Stores the file's "#NULL#" marker for the lower-case attribute, replacing any value set
    // before; the row then reads what the engine reads for such a control.
    const auto kept = [](engine::ReportControl* control, const char* attribute) {
        control->properties().setFromFile(engine::ObjectKind::Control, attribute, QStringLiteral("#NULL#"));
    };
    add(109, "txtDefaults");
    add(100, "lblDefaults");
    engine::ReportControl* stored = add(109, "txtStored");
    stored->SetProperty(QStringLiteral("ValueSource"), QStringLiteral("=[A]"));
    stored->SetProperty(QStringLiteral("VisibleInEditor"), false);
    stored->SetProperty(QStringLiteral("Group"), 4);
    engine::ReportControl* keptText = add(109, "txtKept");
    keptText->SetProperty(QStringLiteral("Group"), 4);
    keptText->SetProperty(QStringLiteral("VisibleInEditor"), false);
    keptText->SetProperty(QStringLiteral("ValueSource"), QStringLiteral("=[B]"));
    // txtKept had group 4, a hidden state and a source set, but the markers overwrite all three,
    // so its row reads like the defaults: parent S0, image C109, no tag.
    kept(keptText, "group");
    kept(keptText, "visibleineditor");
    kept(keptText, "valuesource");
    engine::ReportControl* caption = add(100, "lblKeptShown");
    caption->SetProperty(QStringLiteral("Caption"), QStringLiteral("Summe"));
    caption->SetProperty(QStringLiteral("Group"), 5);
    // Only the caption is marked, so lblKeptShown keeps group 5 while its tag becomes empty.
    kept(caption, "caption");
    // Type 101 has no tag property, so its caption never reaches the row.
    add(101, "shpNoTag")->SetProperty(QStringLiteral("Caption"), QStringLiteral("not shown"));

    const QList<NodeRow> rows = StructureModel::BuildRows(&w, QStringLiteral("Bericht"), QStringLiteral("Gruppe"));
    int controls = 0;
    // The row of every control is checked against the engine's own GetProperty reads, whichever
    // way each value is held.
    for (engine::ReportControl* control : *w.report->Controls()) {
        SCOPED_TRACE(control->name().toStdString());
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const NodeRow& r) { return r.Key == control->name(); });
        ASSERT_NE(row, rows.end());
        ++controls;
        const int group = control->GetProperty(QStringLiteral("Group")).toInt();
        EXPECT_EQ(row->Parent, group ? QStringLiteral("G%1").arg(group) : QStringLiteral("S0"));
        const bool visible = control->GetProperty(QStringLiteral("VisibleInEditor")).toBool();
        EXPECT_EQ(row->Image, (visible ? QStringLiteral("C%1") : QStringLiteral("I%1")).arg(control->controlType()));
        const QString tagProperty = StructureModel::TagProperty(control->controlType());
        EXPECT_EQ(row->Tag, tagProperty.isEmpty() ? QString() : control->GetProperty(tagProperty).toString());
    }
    // Confirms that all six controls added above were found in the rows and checked.
    EXPECT_EQ(controls, 6);
    // What each reads as, so that the table above covers every way.
    const auto rowOf = [&](const char* key) {
        return *std::find_if(rows.begin(), rows.end(), [&](const NodeRow& r) { return r.Key == QLatin1String(key); });
    };
    EXPECT_EQ(rowOf("txtDefaults"), (NodeRow{"txtDefaults", "S0", "txtDefaults", "C109", ""}));
    EXPECT_EQ(rowOf("txtStored"), (NodeRow{"txtStored", "G4", "txtStored", "I109", "=[A]"}));
    EXPECT_EQ(rowOf("txtKept"), (NodeRow{"txtKept", "S0", "txtKept", "C109", ""}));
    EXPECT_EQ(rowOf("lblKeptShown"), (NodeRow{"lblKeptShown", "G5", "lblKeptShown", "C100", ""}));
    EXPECT_EQ(rowOf("shpNoTag").Tag, "");
}

TEST(StructureModelTest, KindsTagsAndCollapsedKeys)
{
    using K = StructureModel::NodeKind;
    const std::pair<const char*, K> kinds[] = {{"C109", K::Control}, {"I160", K::Control}, {"C10", K::None},
                                               {"X109", K::None},    {"GROUP", K::Group},   {"GROUP_I", K::Group},
                                               {"SECTION", K::Section}, {"REPORT", K::Report}, {"CATEGORY", K::None}};
    for (const auto& [image, kind] : kinds)
        EXPECT_EQ(StructureModel::KindOfImage(QString::fromLatin1(image)), kind) << image;
    EXPECT_EQ(StructureModel::ImageKeys().size(), 29);
    EXPECT_EQ(StructureModel::TagProperty(114), "SourceDocument");
    EXPECT_EQ(StructureModel::TagProperty(101), "");
    // The collapsed list is split on "|" into whole keys, so the prefixes "S1" and "G1" do not
    // match "S12" and "G10".
    const QSet<QString> keys = StructureModel::CollapsedKeys(QStringLiteral("|S12|G10"));
    EXPECT_TRUE(keys.contains("S12"));
    EXPECT_FALSE(keys.contains("S1"));
    EXPECT_FALSE(keys.contains("G1"));
}

TEST(StructureModelTest, CloseDecisionOverTheTable)
{
    // Three distinct handle values: the drop-down's parent window, the drop-down itself and an
    // unrelated window.
    constexpr quintptr Parent = 100, Own = 200, Other = 300;
    struct Case {
        int message;
        quintptr hWnd;
        qint64 lParam;
        bool closes;
    };
    std::vector<Case> cases;
    // Every message from 513, the left button down named below, through 521 closes the drop-down
    // when it comes from the parent.
    for (int m = 513; m <= 521; ++m)
        cases.push_back({m, Parent, 0, true});
    // 3 and 5, the move and resize messages mapped in the next test, and 132 keep the drop-down
    // open when the parent sends them and close it when any other window does.
    for (int m : {3, 5, 132}) {
        cases.push_back({m, Parent, 0, false});
        cases.push_back({m, Other, 0, true});
    }
    // An activation, 6, keeps the drop-down open only when lParam names the drop-down itself.
    cases.push_back({6, Parent, qint64(Own), false});
    cases.push_back({6, Parent, qint64(Other), true});
    // These messages from an unrelated window never close it.
    for (int m : {13, 20, 31, 32, 70, 71, 127, 131, 133, 134, 160, 512, 783, 4110, 4182, 4186})
        cases.push_back({m, Other, 0, false});
    // Any other message from the parent closes it, including 0 and numbers on either side of the
    // mouse range.
    for (int m : {0, 15, 256, 522, 1000})
        cases.push_back({m, Parent, 0, true});
    for (const Case& c : cases)
        EXPECT_EQ(StructureModel::ClosesDropDown(c.message, c.hWnd, c.lParam, Parent, Own), c.closes)
            << c.message << " from " << c.hWnd;
}

TEST(StructureModelTest, QtEventsBecomeMessages)
{
    QWidget top;
    QWidget child(&top);
    QWidget other;
    const QPointF p(1, 1);
    struct Case {
        QEvent* event;
        QWidget* receiver;
        int message;
    };
    QMouseEvent leftDown(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent rightDown(QEvent::MouseButtonPress, p, p, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent middleDouble(QEvent::MouseButtonDblClick, p, p, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QMouseEvent leftDouble(QEvent::MouseButtonDblClick, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMoveEvent moved(QPoint(1, 1), QPoint(0, 0));
    QResizeEvent resized(QSize(1, 1), QSize(2, 2));
    QEvent activate(QEvent::WindowActivate);
    QEvent paint(QEvent::Paint);
    QEvent cursor(QEvent::CursorChange);
    QEvent hover(QEvent::HoverMove);
    QEvent timer(QEvent::Timer);
    const Case cases[] = {
        {&leftDown, &child, 513},  {&rightDown, &child, 516}, {&middleDouble, &child, 521}, {&leftDouble, &child, 515},
        {&moved, &other, 3},       {&resized, &other, 5},     {&moved, &child, 0},          {&resized, &child, 0},
        {&activate, &other, 6},    {&activate, &top, 0},      {&paint, &child, 20},         {&cursor, &child, 32},
        {&hover, &child, 512},     {&timer, &child, 0},
    };
    // A move or resize maps to its message only when it hits a widget outside the watched child;
    // on the child itself it gives 0. Activation of the child's own top window also gives 0, and a
    // timer always gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(zcMessageFilter::MessageOf(c.receiver, c.event, &child).message, c.message) << int(c.event->type());
    // The activation message carries the activated window's handle in lParam, which ClosesDropDown
    // compares with the drop-down's own handle.
    EXPECT_EQ(zcMessageFilter::MessageOf(&other, &activate, &child).lParam, qint64(zcMessageFilter::WindowHandle(&other)));
    EXPECT_EQ(zcMessageFilter::MessageName(513), "WM_LBUTTONDOWN");
}

class StructureTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.resize(300, 400);
        // The source reads the member window at each build, so a test can swap windows or set it
        // to null before calling build.
        control.SetWindowSource([this]() -> StructureWindow* { return window; });
        control.show();
    }
    TreeView* shown() { return control.tvwStruct(control.CurrentTreeIndex()); }
    Node* node(const char* key) { return shown()->Nodes().Find(QString::fromLatin1(key)); }
    QPoint at(const char* key)
    {
        Node* n = node(key);
        EXPECT_NE(n, nullptr) << key;
        // Returns the centre of the node's row, or an empty point after recording a failure when
        // the key has no node.
        return n ? shown()->visualItemRect(n).center() : QPoint();
    }
    // Builds docked: no parent and no anchor, so no drop-down placement happens.
    void build(const QString& key = QString()) { control.Show(nullptr, nullptr, false, 0, key); }

    SmallReport report;
    StructureWindow* window = &report;
    StructureControl control;
};

TEST_F(StructureTree, NodesOfTheTreeAreTheRows)
{
    build(QStringLiteral("txtB"));
    const QList<NodeRow> rows = StructureModel::BuildRows(&report, catalog::GetCatalogAttribute("proplist", "report", "desc"),
                                                          foundation::ResText(QStringLiteral("idStrGroup")));
    ASSERT_EQ(shown()->Nodes().Count(), rows.size());
    int i = 0;
    // The tree's nodes follow the rows one for one and in the same order.
    for (Node* n : shown()->Nodes()) {
        const NodeRow& row = rows[i++];
        EXPECT_EQ(n->Key(), row.Key);
        EXPECT_EQ(n->Parent() ? n->Parent()->Key() : QString(), row.Parent);
        EXPECT_EQ(n->Image().toString(), row.Image);
        EXPECT_EQ(n->Tag(), row.Tag);
    }
    EXPECT_EQ(control.CurrentKey(), "txtB");
    EXPECT_EQ(control.CurrentDesc(), "txtB");
    // The current image is the image registered for C109, the selected txtB's image.
    EXPECT_EQ(control.CurrentImage().toImage(), control.GetImage("C109").toImage());
    EXPECT_FALSE(control.GetImage("C109").isNull());
    // An image key outside the registered set gives a null pixmap.
    EXPECT_TRUE(control.GetImage("C999").isNull());

    // A key that is not in the tree selects nothing.
    build(QStringLiteral("nowhere"));
    EXPECT_EQ(control.CurrentKey(), "");
}

TEST_F(StructureTree, NoActiveWindowLeavesAnEmptyTree)
{
    window = nullptr;
    build(QStringLiteral("REPORT"));
    EXPECT_EQ(shown()->Nodes().Count(), 0);
    EXPECT_EQ(control.CurrentKey(), "");
    EXPECT_EQ(control.CurrentDesc(), "");
    EXPECT_TRUE(control.CurrentImage().isNull());
}

TEST_F(StructureTree, DockedShowAlternatesTheTrees)
{
    // Both trees are visible after loading: tree 0 is built first.
    ASSERT_FALSE(control.tvwStruct(0)->isHidden());
    // Both trees are shown until the first build hides one.
    ASSERT_FALSE(control.tvwStruct(1)->isHidden());
    std::vector<int> built;
    for (int i = 0; i < 3; ++i) {
        build();
        built.push_back(control.CurrentTreeIndex());
        EXPECT_TRUE(control.tvwStruct(1 - control.CurrentTreeIndex())->isHidden());
        EXPECT_FALSE(control.tvwStruct(control.CurrentTreeIndex())->isHidden());
    }
    // Each build goes to the other tree and hides the one built before.
    EXPECT_EQ(built, (std::vector<int>{0, 1, 0}));
}

TEST_F(StructureTree, ARebuildShowsTheReportAsItIsNow)
{
    // A short control so that the tree can scroll.
    control.resize(300, 80);
    build(QStringLiteral("txtB"));
    TreeView* rebuilt = shown();
    // This build fills the other tree, so the remembered tree can be changed by hand before it is
    // built again.
    build();
    // What the user left in the tree that is built next: a selection, a
    // scrolled view, an open band the window's list has closed since.
    rebuilt->SetSelectedItem(rebuilt->Nodes().Find(QStringLiteral("txtA")));
    rebuilt->verticalScrollBar()->setValue(rebuilt->verticalScrollBar()->maximum());
    ASSERT_GT(rebuilt->verticalScrollBar()->value(), 0);
    report.state = QStringLiteral("|S12");
    // The third build goes back to the remembered tree, which must drop the old selection and
    // scroll position and take S12's collapsed state from the window.
    build();
    ASSERT_EQ(shown(), rebuilt);
    EXPECT_EQ(control.CurrentKey(), "");
    EXPECT_EQ(rebuilt->currentItem(), nullptr);
    EXPECT_EQ(rebuilt->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(node("S12")->Expanded());
    EXPECT_TRUE(node("S0")->Expanded());

    // Changes of the report reach both trees.
    engine::ReportControl* title = report.report->Controls()->Item(QStringLiteral("lblTitle"));
    title->SetProperty(QStringLiteral("Caption"), QStringLiteral("Umsatz 2026"));
    report.Add(12, 109, QStringLiteral("txtNew"), 400);
    // Two builds, one into each tree, both showing the new control and the new caption.
    for (int tree = 0; tree < 2; ++tree) {
        build(QStringLiteral("txtNew"));
        EXPECT_EQ(control.CurrentKey(), "txtNew");
        EXPECT_EQ(node("lblTitle")->Tag(), "Umsatz 2026");
    }
    report.report->Controls()->Item(QStringLiteral("txtNew"))->SetProperty(QStringLiteral("Name"), QStringLiteral("txtOld"));
    // After the rename the old key finds no node, so nothing is selected.
    build(QStringLiteral("txtNew"));
    EXPECT_EQ(node("txtNew"), nullptr);
    EXPECT_NE(node("txtOld"), nullptr);
    EXPECT_EQ(control.CurrentKey(), "");
}

TEST_F(StructureTree, CollapsedNodesPerWindowWholeKeys)
{
    FakeWindow groups;
    groups.report->AddGroup(2, QStringLiteral("{A}"));
    // Bands 1 and 12 with groups 1 and 10, whose keys S1 and G1 are prefixes of S12 and G10.
    groups.shown = {1, 12};
    groups.Add(1, 109, QStringLiteral("a"), 100, 1);
    groups.Add(12, 109, QStringLiteral("b"), 100, 10);
    groups.Add(12, 109, QStringLiteral("c"), 200);
    groups.Add(1, 109, QStringLiteral("d"), 200);
    window = &groups;
    build();
    // The user collapses band 12 and group 10.
    static_cast<QTreeWidgetItem*>(node("S12"))->setExpanded(false);
    static_cast<QTreeWidgetItem*>(node("G10"))->setExpanded(false);
    // Each collapse is appended to the window's state as "|" and the key, in the order the nodes
    // were collapsed.
    EXPECT_EQ(groups.state, "|S12|G10");
    // Two rebuilds so that both alternating trees restore the same state.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        build();
        EXPECT_FALSE(node("S12")->Expanded());
        EXPECT_FALSE(node("G10")->Expanded());
        EXPECT_TRUE(node("S1")->Expanded());
        EXPECT_TRUE(node("G1")->Expanded());
        EXPECT_TRUE(node("ENTWURF")->Expanded());
    }
    // Another window keeps its own list.
    window = &report;
    build();
    EXPECT_TRUE(node("S12")->Expanded());
    static_cast<QTreeWidgetItem*>(node("ENTWURF"))->setExpanded(false);
    // The collapse is written to the active window's state only; the state of the groups window
    // stays as it was.
    EXPECT_EQ(report.state, "|ENTWURF");
    window = &groups;
    build();
    EXPECT_TRUE(node("ENTWURF")->Expanded());
    EXPECT_FALSE(node("S12")->Expanded());
    EXPECT_EQ(groups.state, "|S12|G10");
}

// Records the events of the control in the order they come.
struct Recorder {
    explicit Recorder(StructureControl& control)
    {
        QObject::connect(&control, &StructureControl::SelectReport, [this] { log << "report"; });
        QObject::connect(&control, &StructureControl::SelectControl, [this](const QString& k) { log << "control " + k; });
        QObject::connect(&control, &StructureControl::SelectGroup, [this](qint16 g) { log << QStringLiteral("group %1").arg(g); });
        QObject::connect(&control, &StructureControl::SelectSection, [this](qint32 s) { log << QStringLiteral("section %1").arg(s); });
        QObject::connect(&control, &StructureControl::DeleteControl, [this](const QString& k) { log << "delete " + k; });
        QObject::connect(&control, &StructureControl::MouseDown,
                         [this](int& b, int&, float&, float&) { log << QStringLiteral("down %1").arg(b); });
        QObject::connect(&control, &StructureControl::MouseUp,
                         [this](int& b, int&, float&, float&) { log << QStringLiteral("up %1").arg(b); });
    }
    // Hands back the events so far and empties the log, so each check sees only the events since
    // the last one.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

TEST_F(StructureTree, MouseSelectsOnTheRelease)
{
    build();
    Recorder events(control);
    QWidget* viewport = shown()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at("txtA"));
    EXPECT_EQ(events.take(), QStringList{"down 1"});
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at("txtA"));
    // The mouse up comes before the selection, and the selection comes only on the release.
    EXPECT_EQ(events.take(), (QStringList{"up 1", "control txtA"}));

    // A right press on a band raises nothing; its release selects it.
    QTest::mousePress(viewport, Qt::RightButton, {}, at("S12"));
    EXPECT_EQ(events.take(), QStringList{});
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at("S12"));
    EXPECT_EQ(events.take(), QStringList{"section 12"});

    QTest::mouseClick(viewport, Qt::LeftButton, {}, at("G3"));
    // A group is selected as a group number. The report node sends only its selection, with no
    // mouse events, and a category node sends nothing at all.
    EXPECT_EQ(events.take(), (QStringList{"down 1", "up 1", "group 3"}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at("REPORT"));
    EXPECT_EQ(events.take(), QStringList{"report"});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at("ENTWURF"));
    EXPECT_EQ(events.take(), QStringList{});
}

TEST_F(StructureTree, DeleteKeyOnlyOnAControlWithoutShiftKeys)
{
    build(QStringLiteral("txtA"));
    Recorder events(control);
    shown()->setFocus();
    // Delete with Shift, Ctrl or Alt raises nothing, even on a selected control.
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(shown(), Qt::Key_Delete, modifier);
    EXPECT_EQ(events.take(), QStringList{});
    shown()->SetSelectedItem(node("S12"));
    // Delete on a band raises nothing either.
    QTest::keyClick(shown(), Qt::Key_Delete);
    EXPECT_EQ(events.take(), QStringList{});

    // A move with the keys selects the node it lands on, and Delete then
    // names that node.
    shown()->SetSelectedItem(node("txtA"));
    shown()->setCurrentItem(node("txtA"));
    // Moving down from txtA lands on txtB and selects it.
    QTest::keyClick(shown(), Qt::Key_Down);
    EXPECT_EQ(events.take(), QStringList{"control txtB"});
    QTest::keyClick(shown(), Qt::Key_Delete);
    EXPECT_EQ(events.take(), QStringList{"delete txtB"});
}

TEST_F(StructureTree, ShowIsIgnoredWhileAClickIsProcessed)
{
    build();
    const int before = control.CurrentTreeIndex();
    int count = -1;
    // While the click is handled the control is busy, so this build is ignored: the current tree
    // stays the same and still holds its nodes.
    QObject::connect(&control, &StructureControl::SelectControl, [&] {
        EXPECT_TRUE(control.Busy());
        build();
        count = shown()->Nodes().Count();
    });
    QTest::mouseClick(shown()->viewport(), Qt::LeftButton, {}, at("txtA"));
    EXPECT_EQ(control.CurrentTreeIndex(), before);
    EXPECT_GT(count, 0);
    EXPECT_EQ(control.CurrentKey(), "txtA");
    // The busy flag is cleared once the click has been handled.
    EXPECT_FALSE(control.Busy());
}

class DropDown : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The anchor's bottom-left is (20, 30), which the drop-down takes as its position; the
        // control starts at 150 by 357.
        host.resize(800, 600);
        anchor = new QWidget(&host);
        anchor->setGeometry(20, 10, 150, 20);
        host.show();
        control.SetWindowSource([this]() -> StructureWindow* { return &window; });
        control.resize(150, 357);
    }
    QWidget host;
    QWidget* anchor = nullptr;
    FakeWindow window;
    StructureControl control;
};

TEST_F(DropDown, WidensForALongNameInSixteenPixelSteps)
{
    window.shown = {12};
    // A 60-character name forces the drop-down to grow wider until no horizontal scroll bar is
    // needed.
    window.Add(12, 109, QString(60, QLatin1Char('x')), 100);
    for (int i = 0; i < 30; ++i)
        window.Add(12, 109, QStringLiteral("t%1").arg(i), 200 + i);
    control.Show(&host, anchor, false, 0, QString());
    TreeView* tree = control.tvwStruct(control.CurrentTreeIndex());
    EXPECT_GT(control.width(), 150);
    // The width grows from 150 only in steps of 16 pixels.
    EXPECT_EQ((control.width() - 150) % 16, 0);
    EXPECT_FALSE(tree->HorizontalScrollBarShown());
    EXPECT_EQ(control.parentWidget(), &host);
    EXPECT_EQ(control.pos(), QPoint(20, 30));
    EXPECT_TRUE(control.isVisible());
    EXPECT_TRUE(control.shpShadow()->isVisible());
    // While the drop-down is open, it is shown inside the host with its shadow and its message
    // filter on.
    EXPECT_TRUE(control.msgFilter()->Active());
}

TEST_F(DropDown, LowersWithFewNodesAndClosesOnAClickElsewhere)
{
    window.shown = {12};
    control.Show(&host, anchor, false, 0, QString());
    TreeView* tree = control.tvwStruct(control.CurrentTreeIndex());
    // With few nodes the height shrinks from 357, again in steps of 16, until every node is
    // visible.
    EXPECT_LT(control.height(), 357);
    EXPECT_EQ((357 - control.height()) % 16, 0);
    EXPECT_GE(tree->Nodes().Count(), tree->GetVisibleCount());
    int closed = 0;
    QObject::connect(&control, &StructureControl::Closed, [&] { ++closed; });
    // A click inside the drop-down keeps it open; one beside it closes it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(closed, 0);
    // A click on the anchor beside the drop-down closes it once, hides it and turns its filter
    // off.
    QTest::mouseClick(anchor, Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(control.isVisible());
    EXPECT_FALSE(control.msgFilter()->Active());
}

TEST_F(DropDown, CutToTheParentsClientArea)
{
    window.shown = {12};
    for (int i = 0; i < 60; ++i)
        window.Add(12, 109, QStringLiteral("t%1").arg(i), 200 + i);
    // The anchor sits near the host's lower-right corner, so a full-size drop-down would reach
    // past the host.
    anchor->setGeometry(700, 400, 150, 20);
    control.Show(&host, anchor, false, 0, QString());
    TreeView* tree = control.tvwStruct(control.CurrentTreeIndex());
    const QRect treeOnHost(tree->mapTo(&host, QPoint(0, 0)), tree->size());
    // The tree is limited to the host's client area at the bottom and on the right.
    EXPECT_LE(treeOnHost.bottom(), host.rect().bottom());
    EXPECT_LE(treeOnHost.right(), host.rect().right());
}

} // namespace
