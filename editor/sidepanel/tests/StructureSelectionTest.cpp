// The structure selector: what it shows for each kind of object, the Enter
// lookup, and the drop button with its guard against opening again.

#include "editor/design/DesignTimer.h"
#include "editor/design/TablControl.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/tests/PropertyTestSupport.h"
#include "common/controls/TreeView.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/StructureSelection.h"
#include "editor/sidepanel/tests/StructureTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using structuretest::FakeWindow;

// Stands in for the guard timer so a test decides when it runs out: Start and Stop only flip the
// flag read by IsActive, and the interval is stored but never counts down.
class ManualTimer : public DesignTimer {
public:
    void SetInterval(int ms) override { interval = ms; }
    int Interval() const override { return interval; }
    void Start() override { active = true; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    int interval = 0;
    bool active = false;
};

class Selector : public ::testing::Test {
protected:
    // Builds the selector inside a 600 by 500 host that is shown before any clicks. The window
    // source reads the member window on every call, so a test can set window to null to act as if
    // no report window were active.
    void SetUp() override
    {
        host.resize(600, 500);
        selector = new StructureSelection(&host);
        selector->SetWindowSource([this]() -> StructureWindow* { return window; });
        // The selector takes ownership of the timer; the raw pointer is kept so tests can check it
        // and fire it.
        auto owned = std::make_unique<ManualTimer>();
        timer = owned.get();
        selector->SetJustClosedTimer(std::move(owned));
        host.show();
        connectRecorder();
    }
    void connectRecorder()
    {
        // Each of the four selection signals appends one line to log, such as "section 12" or
        // "group 4", so a test compares the whole sequence of signals with one list.
        QObject::connect(selector, &StructureSelection::SelectReport, [this] { log << "report"; });
        QObject::connect(selector, &StructureSelection::SelectControl, [this](const QString& n) { log << "control " + n; });
        QObject::connect(selector, &StructureSelection::SelectSection, [this](qint32 s) { log << QStringLiteral("section %1").arg(s); });
        QObject::connect(selector, &StructureSelection::SelectGroup, [this](qint16 g) { log << QStringLiteral("group %1").arg(g); });
    }
    // A full press-and-release on the drop button, the same as a user click.
    void click() { QTest::mouseClick(selector->cmdOpen(), Qt::LeftButton); }

    QWidget host;
    FakeWindow report;
    StructureWindow* window = &report;
    StructureSelection* selector = nullptr;
    ManualTimer* timer = nullptr;
    QStringList log;
};

TEST_F(Selector, EnterLooksUpControlThenSectionThenReport)
{
    // Band 0 and a control in band 12 are both named "Kopf", which sets up the case where a
    // control name and a band name collide.
    report.report->Sections()->Item(12)->SetProperty(QStringLiteral("Name"), false, QStringLiteral("Detailbereich"));
    report.report->Sections()->Item(0)->SetProperty(QStringLiteral("Name"), false, QStringLiteral("Kopf"));
    report.Add(12, 109, QStringLiteral("Kopf"), 100);
    proptest::FakeMainWindow main;
    TablProperties model;
    // Each Enter asks the grid to take the keyboard at the current row.
    int focusAsked = 0;
    // Only emissions carrying true are counted.
    QObject::connect(&model, &TablProperties::CurrentPropertyChanged, &model, [&](bool asked) { focusAsked += asked ? 1 : 0; });
    proptest::ScopedWindows windows(nullptr, &main);
    selector->SetPropertyModel(&model);
    struct Case {
        const char* text;
        const char* event;
    };
    const Case cases[] = {
        {"Kopf", "control Kopf"},          // a control beats a band of the same name
        {"DETAILBEREICH", "section 12"},   // band names in any case
        {"", "report"},
        {"nirgends", "report"},
    };
    int focused = 0;
    for (const Case& c : cases) {
        // Every case expects exactly one signal and one focus request per Enter, and the typed
        // text must stay in the box afterwards.
        selector->SetText(QString::fromLatin1(c.text));
        QTest::keyClick(selector->txtInput(), Qt::Key_Return);
        EXPECT_EQ(log, QStringList{QString::fromLatin1(c.event)}) << c.text;
        log.clear();
        EXPECT_EQ(focusAsked, ++focused) << c.text;
        EXPECT_EQ(selector->Text(), QString::fromLatin1(c.text));
    }
}

TEST_F(Selector, SelectionShowsPictureTextAndKey)
{
    engine::ReportSection* detail = report.report->Sections()->Item(12);
    // A band shows its Name, the key "S" followed by its index (12 gives "S12"), and the tree's
    // "SECTION" picture.
    selector->SetSelection(detail);
    EXPECT_EQ(selector->Text(), detail->GetProperty(QStringLiteral("Name")).toString());
    EXPECT_EQ(selector->CurrentKey(), "S12");
    EXPECT_EQ(selector->Picture().toImage(), selector->ctlStruct()->GetImage("SECTION").toImage());

    // A text box hidden in the editor still shows the picture of "C109".
    TablControl design;
    design.setTag(QStringLiteral("txtPreis"));
    design.setControlType(109);
    // A design control's key is its tag, and its picture is taken from its control type: type 109
    // gives "C109".
    selector->SetSelection(&design);
    EXPECT_EQ(selector->Text(), "txtPreis");
    EXPECT_EQ(selector->CurrentKey(), "txtPreis");
    EXPECT_EQ(selector->Picture().toImage(), selector->ctlStruct()->GetImage("C109").toImage());

    struct ReportWindowObject : QObject, proptest::FakeReportWindow {
    } editor;
    selector->SetSelection(&editor);
    EXPECT_EQ(selector->CurrentKey(), "REPORT");
    EXPECT_EQ(selector->Picture().toImage(), selector->ctlStruct()->GetImage("REPORT").toImage());

    // A null selection empties the text, the key and the picture.
    selector->SetSelection(nullptr);
    EXPECT_EQ(selector->Text(), "");
    EXPECT_EQ(selector->CurrentKey(), "");
    EXPECT_TRUE(selector->Picture().isNull());

    // Without an active window nothing shows.
    window = nullptr;
    selector->SetSelection(detail);
    EXPECT_EQ(selector->Text(), "");
    EXPECT_EQ(selector->CurrentKey(), "");
}

TEST_F(Selector, DisablingClearsTheDisplay)
{
    selector->SetSelection(report.report->Sections()->Item(12));
    // Turning the selector off disables the input box and the button, clears the text and stores
    // Enabled as false. Reading an empty property bag turns it back on.
    selector->SetEnabled(false);
    EXPECT_FALSE(selector->Enabled());
    EXPECT_FALSE(selector->txtInput()->isEnabled());
    EXPECT_FALSE(selector->cmdOpen()->isEnabled());
    EXPECT_EQ(selector->Text(), "");
    EXPECT_EQ(selector->WriteProperties().value("Enabled"), QVariant(false));
    selector->ReadProperties({});
    EXPECT_TRUE(selector->Enabled());
}

TEST_F(Selector, DropButtonOpensClosesAndIsGuarded)
{
    // Band 12 must be shown for its node to be in the tree and for the selection to become the
    // current key.
    report.shown = {12};
    selector->SetSelection(report.report->Sections()->Item(12));
    StructureControl* tree = selector->ctlStruct();
    click();
    ASSERT_TRUE(tree->isVisible());
    // The drop-down opens as a child of the host widget rather than of the selector.
    EXPECT_EQ(tree->parentWidget(), &host);
    EXPECT_EQ(tree->CurrentKey(), "S12");
    EXPECT_TRUE(selector->cmdOpen()->Value());

    // A click on the button while open: the press closes the drop-down,
    // the click that follows finds the guard running and stays closed.
    click();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(selector->cmdOpen()->Value());
    EXPECT_TRUE(timer->IsActive());
    timer->Fire();
    EXPECT_FALSE(timer->IsActive());
    // After 100 ms a click opens it again.
    click();
    EXPECT_TRUE(tree->isVisible());
}

TEST_F(Selector, PickInTheDropDownRaisesAndCloses)
{
    report.shown = {12};
    // The control belongs to group 4, so the shown tree has a group node with the key "G4".
    report.Add(12, 109, QStringLiteral("txtA"), 100, 4);
    click();
    StructureControl* tree = selector->ctlStruct();
    TreeView* shown = tree->tvwStruct(tree->CurrentTreeIndex());
    Node* group = shown->Nodes().Find(QStringLiteral("G4"));
    ASSERT_NE(group, nullptr);
    // Clicks the centre of the group node's rectangle. This must raise exactly one "group 4",
    // close the drop-down, copy the node's text into the box and release the button.
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, shown->visualItemRect(group).center());
    EXPECT_EQ(log, QStringList{"group 4"});
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(selector->Text(), group->Text());
    EXPECT_FALSE(selector->cmdOpen()->Value());
}

} // namespace
