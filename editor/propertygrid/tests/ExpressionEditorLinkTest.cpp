// The expression editor link: opening versus replacing the text, applying,
// checking, closing and leaving.

#include "editor/properties/tests/PropertyTestSupport.h"

#include "common/engine/ReportEngine.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "common/expredit/ExpressionText.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "editor/session/EditorSession.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Control type 109 gets a name and five expression properties, all with the EXPRESSIONS tree-view
// format; "all" and "ctltype_109" list the same six properties, so either list yields the same
// rows.
const char* const LinkCatalog = R"(
<item itemtype="proplist" name="all" props="Name;ValueSource;PrintCondition;Filter;EventSectionBefore;EventSectionAfter"/>
<item itemtype="proplist" name="ctltype_109" props="Name;ValueSource;PrintCondition;Filter;EventSectionBefore;EventSectionAfter"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="text"/>
<item itemtype="property" name="ValueSource" prop="valuesource" desc="Source" type="treeview" format="EXPRESSIONS"/>
<item itemtype="property" name="PrintCondition" prop="printcondition" desc="Print if" type="treeview" format="EXPRESSIONS"/>
<item itemtype="property" name="Filter" prop="filter" desc="Filter" type="treeview" format="EXPRESSIONS"/>
<item itemtype="property" name="EventSectionBefore" prop="eventsectionbefore" desc="Before" type="treeview" format="EXPRESSIONS"/>
<item itemtype="property" name="EventSectionAfter" prop="eventsectionafter" desc="After" type="treeview" format="EXPRESSIONS"/>
)";

// Serves both as the link's host and as its property-editing side; every answer comes from a
// public field that a test can change between calls, and HidePropertyEditors only counts how often
// it was called.
class FakeLinkHost : public ExpressionLinkHost, public interaction::PropertyEditing {
public:
    QWidget* OwnerWindow() override { return &owner; }
    bool MainWindowVisible() override { return mainVisible; }
    bool ChangeTimerRunning() override { return timerRunning; }
    int Language() override { return 2; }
    // The property grid.
    void HidePropertyEditors(bool) override { ++editorsHidden; }
    void CommitPropertyEdit() override {}
    bool FinishPropertyEdit() override { return true; }
    bool PropertyGridKeyPress(int&) override { return false; }
    engine::Report* ActiveReport() override { return report; }
    QVariant Evaluate(engine::Report& r, const QString& text, QString& error, int section, const QString& control) override
    {
        // The text is recorded before evaluate runs, so it stays recorded even when evaluate
        // throws; the "evaluator throws" case expects "1" here.
        evaluated << text;
        return evaluate(r, text, error, section, control);
    }

    QWidget owner;
    bool mainVisible = true;
    bool timerRunning = false;
    int editorsHidden = 0;
    engine::Report* report = nullptr;
    QStringList evaluated;
    // Defaults to the real engine's check, so only tests that replace it get canned answers.
    std::function<QVariant(engine::Report&, const QString&, QString&, int, const QString&)> evaluate = EvaluateForCheck;
};

// Each test starts with one selected control, Text1, whose five expression properties all hold
// "[Old]", and with the link attached both to the editor and to the host.
class ExpressionEditorLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        proptest::LoadCatalog(QString::fromUtf8(LinkCatalog));
        proptest::FakeControl& control = window.AddControl(109, QStringLiteral("Text1"), true);
        control.Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
        for (const char* name : {"VALUESOURCE", "PRINTCONDITION", "FILTER", "EVENTSECTIONBEFORE", "EVENTSECTIONAFTER"})
            control.Set(QString::fromLatin1(name), QStringLiteral("[Old]"));
        // The set is built from the selection before it reads the values, the same order
        // GridFixture::refill uses.
        set.CheckProperties();
        set.ReadProperties();
        link.Attach(&editor);
        link.SetPropertyEditing(&host);
    }
    void TearDown() override
    {
        // Detaches the editor while the link, the editor and the host all still exist.
        link.Attach(nullptr);
        // Only tests that opened a report set this; CheckAnswersOnlyWhatTheEngineSaid puts its
        // report back at the end so that it is closed here.
        if (host.report)
            engine::ReportEngine::instance()->CloseReport(host.report);
    }
    // window.controls[1] is Text1, the control SetUp added; Text2, added later, sits at index 2.
    QVariant written(const char* name) { return window.controls[1].Get(QString::fromLatin1(name)); }
    bool editorShown() { return vb::CBool(editor.GetProperty(QStringLiteral("Visible"))); }

    proptest::FakeReportWindow window;
    proptest::FakeMainWindow main;
    // Declared after window and main, so both exist before their addresses are taken.
    proptest::ScopedWindows windows{&window, &main};
    TablProperties set;
    FakeLinkHost host;
    ExpressionEditor editor;
    // Declared last, so the host and the set it refers to are built before it and destroyed after
    // it.
    ExpressionEditorLink link{host, set};
};

// For each case the editor starts hidden with the text "before", the link is told whether it is
// open, the timer state is set, and InitExprEdit runs with no report. Every case expects the text
// to be replaced even when the editor stays hidden. For example, "closed, not forced" leaves the
// editor hidden and the link closed, but the editor still holds "[A]".
TEST_F(ExpressionEditorLinkTest, OpensOrOnlyReplacesTheText)
{
    // open and timerRunning describe the state before the call, opens is whether the editor is
    // visible afterwards, and openAfter is the link's own open flag afterwards.
    struct Case {
        const char* name;
        bool open;
        bool timerRunning;
        bool forced;
        QVariant value;
        bool opens;
        QString text;
        bool enabled;
        bool openAfter;
    };
    // An invalid QVariant; both cases with it expect an empty text and a disabled editor.
    const QVariant empty;
    const Case cases[] = {
        {"closed, forced", false, false, true, QStringLiteral("[A]"), true, QStringLiteral("[A]"), true, true},
        {"closed, not forced", false, false, false, QStringLiteral("[A]"), false, QStringLiteral("[A]"), true, false},
        {"open, change pending", true, true, false, QStringLiteral("[A]"), true, QStringLiteral("[A]"), true, true},
        {"open, no change pending, forced", true, false, true, QStringLiteral("[A]"), false, QStringLiteral("[A]"), true, true},
        {"closed, change pending", false, true, false, QStringLiteral("[A]"), false, QStringLiteral("[A]"), true, false},
        {"placeholder, forced", false, false, true, QStringLiteral("{Expression}"), true, QString(), true, true},
        {"empty while open", true, false, false, empty, false, QString(), false, false},
        {"empty, forced", true, false, true, empty, true, QString(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.Hide();
        editor.SetText(QStringLiteral("before"));
        link.SetExpressionEditorOpen(c.open);
        host.timerRunning = c.timerRunning;
        link.InitExprEdit(nullptr, c.value, c.forced);
        EXPECT_EQ(editorShown(), c.opens);
        EXPECT_EQ(editor.GetProperty(QStringLiteral("Expression")).toString(), c.text);
        EXPECT_EQ(editor.Enabled(), c.enabled);
        EXPECT_EQ(link.ExpressionEditorOpen(), c.openAfter);
    }
}

// With a report, the editor receives the report itself, the report's RecordSource ("Orders") and
// the host's owner window.
TEST_F(ExpressionEditorLinkTest, OpeningPassesTheReportAndOwner)
{
    host.report = engine::ReportEngine::instance()->OpenReport();
    host.report->SetProperty(QStringLiteral("RecordSource"), QStringLiteral("Orders"));
    link.InitExprEdit(host.report, QStringLiteral("[Amount]"), true);
    EXPECT_EQ(editor.GetProperty(QStringLiteral("Report")).value<QObject*>(), host.report);
    EXPECT_EQ(editor.GetProperty(QStringLiteral("RecordSource")).toString(), QStringLiteral("Orders"));
    EXPECT_EQ(editor.GetProperty(QStringLiteral("Owner")).value<QObject*>(), &host.owner);
}

// sent goes to ShowExpression, property names the stored expression property, and applied is what
// Apply receives. Trace of the first case: the applied heading matches the sent one, so "[New]"
// remains; "New" is no field of any report, so it is written as "=[New]". In "another heading is
// text" the headings differ, so the whole text is kept and gets "=". The four event and condition
// properties drop a leading "=", and a lone "=" becomes "{Expression}" only while the groups page
// is open.
TEST_F(ExpressionEditorLinkTest, ApplyWritesTheBodyOfTheText)
{
    struct Case {
        const char* name;
        QString sent;   // what the property model sent, heading included
        QString property;
        QString applied;
        int pages; // the side panel's open pages, as the session keeps them
        const char* field;
        QString expected;
    };
    const QString heading = QStringLiteral("Text1 (Source)|=[Old]");
    const Case cases[] = {
        // "New" names no field of a report: it is stored as an expression.
        {"heading stripped", heading, "valuesource", "Text1 (Source)|=[New]", PanelPropertiesPage, "VALUESOURCE", "=[New]"},
        {"separator in a literal kept", QStringLiteral("Text1 (Filter)|=x"), "filter",
         expredit::joinForApply(QStringLiteral("Text1 (Filter)"), QStringLiteral("[A] = \"a|=b\"")), PanelPropertiesPage, "FILTER",
         "[A] = \"a|=b\""},
        {"no heading sent, text whole", QStringLiteral("[Old]"), "filter", "[A] = \"x|:y\"", PanelPropertiesPage, "FILTER", "[A] = \"x|:y\""},
        {"another heading is text", heading, "valuesource", "Other (X)|=[B]", PanelPropertiesPage, "VALUESOURCE", "=Other (X)|=[B]"},
        {"print condition loses =", heading, "printcondition", "=[A]>1", PanelPropertiesPage, "PRINTCONDITION", "[A]>1"},
        {"filter loses =", heading, "filter", "=[A]>1", PanelPropertiesPage, "FILTER", "[A]>1"},
        {"before event loses =", heading, "eventsectionbefore", "=x()", PanelPropertiesPage, "EVENTSECTIONBEFORE", "x()"},
        {"after event loses =", heading, "eventsectionafter", "=x()", PanelPropertiesPage, "EVENTSECTIONAFTER", "x()"},
        {"value source keeps =", heading, "valuesource", "=[A]>1", PanelPropertiesPage, "VALUESOURCE", "=[A]>1"},
        {"= with the groups page", heading, "valuesource", "Text1 (Source)|==", PanelGroupsPage | PanelPropertiesPage, "VALUESOURCE", "{Expression}"},
        {"= without the groups page", heading, "valuesource", "=", PanelPropertiesPage, "VALUESOURCE", "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set.StoreExpressionProperty(c.property);
        link.ShowExpression(c.sent, true);
        // The link reads the open pages from the session, as the side panel keeps them there.
        TheEditorSession().SetPanelPages(c.pages);
        // Each Apply must hide the property editors exactly once.
        const int hidden = host.editorsHidden;
        link.Apply(c.applied);
        EXPECT_EQ(written(c.field).toString(), c.expected);
        EXPECT_EQ(host.editorsHidden, hidden + 1);
    }
}

// The text typed into the dialog contains "|=" inside a string literal; it must be written whole
// with "=" in front, and the apply must add exactly one undo group.
TEST_F(ExpressionEditorLinkTest, ApplyFromTheEditorIsOneUndoGroup)
{
    set.StoreExpressionProperty(QStringLiteral("valuesource"));
    link.ShowExpression(QStringLiteral("Text1 (Source)|=[Old]"), true);
    editor.Open(nullptr, QString(), QString(), QString(), &host.owner, QString());
    link.ShowExpression(QStringLiteral("Text1 (Source)|=[Old]"), true);
    editor.dialog()->plainEditor()->setPlainText(QStringLiteral("[Total] & \"|=\""));
    const size_t groups = window.UndoGroups().size();
    emit editor.dialog()->applyRequested();
    EXPECT_EQ(written("VALUESOURCE").toString(), QStringLiteral("=[Total] & \"|=\""));
    EXPECT_EQ(window.UndoGroups().size(), groups + 1);
}

// The editor got a bare value (no heading names its property); then the
// user moved on to another row or another control. Apply writes into the
// property and the control the value came from, in one undo step, or
// refuses with a message when that control is gone.
TEST_F(ExpressionEditorLinkTest, ApplyWritesWhereTheValueCameFrom)
{
    // Message boxes are recorded in dialogs for the length of this test, so the refusal in the
    // "deleted" case can be counted.
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scope(&dialogs);
    // Text2 is added unselected, with "[Other]" in both properties, and must stay unchanged in
    // every case.
    proptest::FakeControl& other = window.AddControl(109, QStringLiteral("Text2"), false);
    other.Set(QStringLiteral("NAME"), QStringLiteral("Text2"));
    for (const char* name : {"VALUESOURCE", "PRINTCONDITION"})
        other.Set(QString::fromLatin1(name), QStringLiteral("[Other]"));
    struct Case {
        const char* name;
        bool otherRow;     // the grid's current row moved to the print condition
        bool otherControl; // the selection moved to Text2
        bool deleted;      // Text1 was deleted meanwhile
    };
    const Case cases[] = {
        {"nothing moved", false, false, false},
        {"another row", true, false, false},
        {"another control", false, true, false},
        {"another row of another control", true, true, false},
        {"the control deleted", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores the starting state: only Text1 is selected, and both controls hold
        // their starting values. The deleting case comes last in the table, so no later case
        // depends on Text1 being back.
        window.RemoveControlsFrom(3);
        window.controls[1].Select(true);
        window.controls[2].Select(false);
        for (proptest::FakeControl* control : {&window.controls[1], &window.controls[2]})
            for (const char* name : {"VALUESOURCE", "PRINTCONDITION"})
                control->Set(QString::fromLatin1(name), control == &window.controls[1] ? QStringLiteral("[Old]") : QStringLiteral("[Other]"));
        set.RefreshProperties(false, -1);
        set.StoreExpressionProperty(QStringLiteral("valuesource"));
        // A bare "[Old]" without a heading, not forced, so the link has to remember where the
        // value came from.
        link.InitExprEdit(nullptr, QStringLiteral("[Old]"), false);
        if (c.otherControl) {
            window.controls[1].Select(false);
            window.controls[2].Select(true);
            if (c.deleted)
                window.RemoveControl(1);
            set.RefreshProperties(false, -1);
        }
        if (c.otherRow)
            set.StoreExpressionProperty(QStringLiteral("printcondition"));
        const size_t groups = window.UndoGroups().size();
        dialogs.calls.clear();
        // Expected result: Text1's VALUESOURCE becomes "=[New]" while its PRINTCONDITION keeps
        // "[Old]", and one undo group is added. If Text1 was deleted, nothing is written, no group
        // is added and one message box appears.
        link.Apply(QStringLiteral("[New]"));

        // Looks controls up by tag rather than by index, because deleting Text1 shifts the
        // indices; a missing tag gives "(gone)".
        const auto valueOf = [&](const QString& tag, const char* name) {
            for (const proptest::FakeControl& control : window.controls)
                if (control.Tag() == tag)
                    return control.Get(QString::fromLatin1(name)).toString();
            return QStringLiteral("(gone)");
        };
        EXPECT_EQ(valueOf(QStringLiteral("Text1"), "VALUESOURCE"), c.deleted ? QStringLiteral("(gone)") : QStringLiteral("=[New]"));
        EXPECT_EQ(valueOf(QStringLiteral("Text1"), "PRINTCONDITION"), c.deleted ? QStringLiteral("(gone)") : QStringLiteral("[Old]"));
        EXPECT_EQ(valueOf(QStringLiteral("Text2"), "VALUESOURCE"), QStringLiteral("[Other]"));
        EXPECT_EQ(valueOf(QStringLiteral("Text2"), "PRINTCONDITION"), QStringLiteral("[Other]"));
        EXPECT_EQ(window.UndoGroups().size(), groups + (c.deleted ? 0 : 1));
        EXPECT_EQ(dialogs.callsOf(QStringLiteral("MessageBox")).size(), c.deleted ? 1u : 0u);
    }
}

// Each case says what the link must hand to the engine and what it must report back. A leading "="
// is stripped before evaluation. With no report nothing is evaluated at all, so evaluated.value(0)
// is the empty string. When the evaluator throws, the message is the error's text.
TEST_F(ExpressionEditorLinkTest, CheckAnswersOnlyWhatTheEngineSaid)
{
    host.report = engine::ReportEngine::instance()->OpenReport();
    struct Case {
        const char* name;
        bool report;
        std::function<QVariant(engine::Report&, const QString&, QString&, int, const QString&)> evaluate;
        QString text;
        QString evaluated;
        bool ok;
        QString message;
    };
    auto answer = [](QVariant value, QString error) {
        return [value, error](engine::Report&, const QString&, QString& e, int, const QString&) {
            e = error;
            return value;
        };
    };
    // Raises vb::Error(5, "broken"), to check that the link turns the exception into a failed
    // check.
    auto throws = [](engine::Report&, const QString&, QString&, int, const QString&) -> QVariant { throw vb::Error(5, QStringLiteral("broken")); };
    const Case cases[] = {
        // The report has no field "Unit Price": the text is checked as the expression it is stored as.
        {"a name that is no field", true, answer(7, QString()), "Unit Price", "Unit Price", true, "7"},
        // An expression is handed to the engine as it is stored and printed: the text after its "=".
        {"= not wrapped", true, answer(7, QString()), "=[A] + 1", "[A] + 1", true, "7"},
        {"invalid shows the error", true, answer(QVariant(), "Syntax"), "[A", "[A", false, "Syntax"},
        {"no report", false, answer(7, QString()), "1", "", false, "No active report: the expression cannot be checked."},
        {"evaluator throws", true, throws, "1", "1", false, "broken"},
        {"real engine, valid", true, EvaluateForCheck, "=1+2", "1+2", true, "3"},
    };
    // Kept so it can be restored once the cases, some of which clear host.report, are done.
    engine::Report* report = host.report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.report = c.report ? report : nullptr;
        host.evaluate = c.evaluate;
        host.evaluated.clear();
        // Both outputs start opposite to the expected result, so every case proves that
        // CheckExpression set ok and message itself.
        bool ok = !c.ok;
        QString message = QStringLiteral("unchanged");
        link.CheckExpression(c.text, ok, message);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(host.evaluated.value(0), c.evaluated);
    }
    host.report = report;
    // The real engine: an invalid text is not valid and says why, and the
    // check is marked as coming from the editor.
    host.evaluate = EvaluateForCheck;
    bool ok = true;
    QString message;
    link.CheckExpression(QStringLiteral("=1+"), ok, message);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(vb::CBool(report->GetProperty(QStringLiteral("ParseFromEdit"))));
}

// Closed sets cancel in both directions: with the main window visible, cancel ends up true; with
// it hidden, a cancel that starts true ends up false. In both cases the editor ends up hidden and
// the link closed.
TEST_F(ExpressionEditorLinkTest, ClosingOnlyHidesWhileTheMainWindowShows)
{
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        link.InitExprEdit(nullptr, QStringLiteral("[A]"), true);
        ASSERT_TRUE(link.ExpressionEditorOpen());
        host.mainVisible = visible;
        bool cancel = !visible;
        link.Closed(cancel);
        EXPECT_EQ(cancel, visible);
        EXPECT_FALSE(link.ExpressionEditorOpen());
        EXPECT_FALSE(editorShown());
        // The next forced call opens it again.
        link.InitExprEdit(nullptr, QStringLiteral("[B]"), true);
        EXPECT_TRUE(editorShown());
        // ExitFocus also hides the editor and clears the link's open flag.
        link.ExitFocus();
        EXPECT_FALSE(editorShown());
        EXPECT_FALSE(link.ExpressionEditorOpen());
    }
}

// Only a field of the record source is stored as a bare name; every other
// name the expressions know (the page, a control, a built-in value) keeps
// its "=", and so does any other expression.
TEST(ExpressionEditorLinkText, StoredForm)
{
    // Field names are matched regardless of case, and the name is kept as the applied text spelled
    // it: "[Amount]" matches "amount" and is stored as "Amount". A leading "=", the placeholder,
    // RTF, script text and the empty string pass through unchanged.
    const QStringList fields = {"amount", "Unit Price", "Kunde"};
    const std::pair<QString, QString> cases[] = {
        {"[amount]", "amount"},
        {"amount", "amount"},
        {"[Amount]", "Amount"},
        {"[Unit Price]", "Unit Price"},
        {"Unit Price", "Unit Price"},
        {"Kunde", "Kunde"},
        {"[Page]", "=[Page]"},
        {"Page", "=Page"},
        {"[Pages]", "=[Pages]"},
        {"[Summe]", "=[Summe]"},
        {"Date", "=Date"},
        {"Sum([amount])", "=Sum([amount])"},
        {"[amount]*2", "=[amount]*2"},
        {"\"Summe:\"", "=\"Summe:\""},
        {"42", "=42"},
        {"=[Page]", "=[Page]"},
        {"{Expression}", "{Expression}"},
        {"{\\rtf1 x}", "{\\rtf1 x}"},
        {"// Javascript\r\nx=1", "// Javascript\r\nx=1"},
        {"", ""},
    };
    // The strings are compared as std::string so that gtest prints them readably when an
    // expectation fails.
    for (const auto& [applied, expected] : cases)
        EXPECT_EQ(ExpressionEditorLink::StoredForm(applied, fields).toStdString(), expected.toStdString()) << applied.toStdString();
    // Without a record source no name is a field.
    EXPECT_EQ(ExpressionEditorLink::StoredForm(QStringLiteral("[amount]"), {}).toStdString(), "=[amount]");
}

// The placeholder becomes empty, a bare name gets brackets, a leading "=" is dropped, and
// bracketed, function, RTF and script texts are left as they are.
TEST(ExpressionEditorLinkText, PrepareForEditing)
{
    const std::pair<QString, QString> cases[] = {
        {"{Expression}", ""},           {"Amount", "[Amount]"},         {"=Amount > 1", "Amount > 1"},
        {"[Amount]", "[Amount]"},       {"Sum([A])", "Sum([A])"},        {"{\\rtf1 x}", "{\\rtf1 x}"},
        {"// Javascript\r\nx=1", "// Javascript\r\nx=1"}, {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExpressionEditorLink::PrepareForEditing(text), expected) << text.toStdString();
}

} // namespace
