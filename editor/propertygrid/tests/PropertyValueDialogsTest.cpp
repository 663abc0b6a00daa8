// The "..." button's dialogs through recorders: what each type writes back,
// the texts the expression editor gets, and the return to the grid.

#include "editor/propertygrid/tests/GridFixture.h"

#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "editor/propertygrid/PropertyValueDialogs.h"
#include "editor/shell/FontString.h"

#include <QFont>

namespace {

// Both lists give the same fifteen properties, one per kind of "..." dialog. The four treeview
// entries differ only in format (EXPRESSIONS twice, RTFTEXT, JAVASCRIPT, PLAIN), and File carries
// the description and filter a file dialog would use.
const char* const DialogCatalog = R"(
<item itemtype="proplist" name="all" props="ForeColor;Font;Picture;PictureType;Object;File;Connection;Links;ValueSource;Filter;Rtf;Script;Other;Refs;RecordSource"/>
<item itemtype="proplist" name="ctltype_109" props="ForeColor;Font;Picture;PictureType;Object;File;Connection;Links;ValueSource;Filter;Rtf;Script;Other;Refs;RecordSource"/>
<item itemtype="property" name="ForeColor" prop="forecolor" desc="Fore colour" type="color"/>
<item itemtype="property" name="Font" prop="font" desc="Font" type="font"/>
<item itemtype="property" name="Picture" prop="picture" desc="Picture" type="image"/>
<item itemtype="property" name="PictureType" prop="picturetype" desc="Picture type" type="integer"/>
<item itemtype="property" name="Object" prop="object" desc="Object" type="object"/>
<item itemtype="property" name="File" prop="file" desc="File" type="file" filedesc="Texts" filter="*.txt"/>
<item itemtype="property" name="Connection" prop="connection" desc="Connection" type="connection"/>
<item itemtype="property" name="Links" prop="links" desc="Links" type="link"/>
<item itemtype="property" name="ValueSource" prop="valuesource" desc="Source" type="treeview" format="EXPRESSIONS"/>
<item itemtype="property" name="Filter" prop="filter" desc="Filter" type="treeview" format="EXPRESSIONS"/>
<item itemtype="property" name="Rtf" prop="rtf" desc="Rich text" type="treeview" format="RTFTEXT"/>
<item itemtype="property" name="Script" prop="script" desc="Script" type="treeview" format="JAVASCRIPT"/>
<item itemtype="property" name="Other" prop="other" desc="Other" type="treeview" format="PLAIN"/>
<item itemtype="property" name="Refs" prop="refs" desc="References" type="references"/>
<item itemtype="property" name="RecordSource" prop="recordsource" desc="Record source" type="text"/>
)";

// The main window's side of the dialogs, recorded and scripted.
class RecordingDialogHost : public PropertyDialogHost, public interaction::ExpressionEditing {
public:
    // Records "color:" plus the title. With no scripted answer it returns false as a cancel and
    // leaves the colour untouched; otherwise it writes the answer and returns true.
    bool ShowColor(const QString& title, qint32& color) override
    {
        calls << QStringLiteral("color:") + title;
        if (!colorAnswer)
            return false;
        color = *colorAnswer;
        return true;
    }
    // The record includes the incoming font as a string, so a test sees which font the dialog
    // opened with. A scripted answer is applied onto that font, and a missing one is a cancel.
    bool ShowFont(const QString& title, QFont& font) override
    {
        calls << QStringLiteral("font:") + title + QLatin1Char(':') + shell::FontToString(font);
        if (!fontAnswer)
            return false;
        shell::ApplyFontString(font, *fontAnswer);
        return true;
    }
    // Only records the text; the expected "expression:" entries in the tests come from here.
    void EditExpression(const QString& text) override { calls << QStringLiteral("expression:") + text; }
    // The expression editor.
    void FocusExpressionEditor() override { calls << QStringLiteral("focus"); }
    // Both overloads do nothing and record nothing, so they never show up in calls.
    void InitExprEdit(engine::Report*, const QString&, bool) override {}
    void InitExprEdit(engine::Report*, const QVariant&, bool) override {}
    void SetExpressionEditorEnabled(bool) override {}
    void EditSubreportLinks() override { calls << QStringLiteral("links"); }
    // Records the references it got and returns the scripted answer; an empty optional stands for
    // a cancelled dialog.
    std::optional<QString> EditReferences(const QString& references) override
    {
        calls << QStringLiteral("references:") + references;
        return referencesAnswer;
    }

    // Every recorded call in order; click() empties it before each click.
    QStringList calls;
    std::optional<qint32> colorAnswer;
    std::optional<QString> fontAnswer;
    std::optional<QString> referencesAnswer;
};

// A grid over one selected text box, Text1 of kind 109, that holds a value for every property of
// the catalog above.
class PropertyValueDialogsTest : public gridtest::GridFixture {
protected:
    void SetUp() override
    {
        // The fixture's own setup runs first; then this catalog is loaded, so the control added
        // next and the refill build their rows from it.
        GridFixture::SetUp();
        proptest::LoadCatalog(QString::fromUtf8(DialogCatalog));
        control = &editor.AddControl(109, QStringLiteral("Text1"), true);
        // FILTER keeps a leading "=" and stray blanks, and SCRIPT is empty; the expression tests
        // depend on both.
        const std::pair<const char*, QVariant> values[] = {
            {"FORECOLOR", 255}, {"FONT", QStringLiteral("FONT;Arial;10;1;0")}, {"PICTURE", QStringLiteral("/p/a.png")},
            {"PICTURETYPE", 0}, {"OBJECT", QStringLiteral("/o/a.odt")}, {"FILE", QStringLiteral("/f/a.txt")},
            {"CONNECTION", QStringLiteral("/d/a.sqlite")}, {"LINKS", QStringLiteral("A")},
            {"VALUESOURCE", QStringLiteral("=[A] + 1")}, {"FILTER", QStringLiteral("=  [A] > 1 ")},
            {"RTF", QStringLiteral("{\\rtf1 x}")}, {"SCRIPT", QString()}, {"OTHER", QStringLiteral("o")},
            {"REFS", QStringLiteral("Lib.Class|Lib")}, {"RECORDSOURCE", QStringLiteral("Orders")},
        };
        for (const auto& [name, value] : values)
            control->Set(QString::fromLatin1(name), value);
        // Refilled after all values are set so that the set and the grid read them before the
        // dialogs object is made.
        refill();
        dialogs = std::make_unique<PropertyValueDialogs>(set, *view, dialogHost);
        // The same recorder serves as dialog host and expression editor, so every call lands in
        // one list.
        dialogs->SetExpressionEditing(&dialogHost);
    }
    // Clicks "..." on the property; the undo groups it left in the
    // document. doorWrites: how often it wrote through the control door
    // (a write of the value the report holds leaves no undo record).
    size_t click(const char* property)
    {
        // The stored expression property picks the row the click acts on. Door writes are counted
        // as new "PreviewOutdated 0" calls on the editor's view. For example, "same font" writes
        // once but adds no undo group, while "other colour" (255 to 65280) adds one group.
        set.StoreExpressionProperty(QString::fromLatin1(property));
        const size_t before = editor.UndoGroups().size();
        const qsizetype heardBefore = editor.view.calls.count(QStringLiteral("PreviewOutdated 0"));
        dialogHost.calls.clear();
        dialogs->CmdDialogClick();
        doorWrites = editor.view.calls.count(QStringLiteral("PreviewOutdated 0")) - heardBefore;
        return editor.UndoGroups().size() - before;
    }
    // Set anew by every click().
    qsizetype doorWrites = 0;
    QVariant value(const char* name) { return control->Get(QString::fromLatin1(name)); }

public:
    // Points into the editor's controls; set in SetUp.
    proptest::FakeControl* control = nullptr;
    RecordingDialogHost dialogHost;
    // Declared before scopedFiles, so the provider exists when the scope installs it and outlives
    // it on teardown; file dialogs answer from here.
    UtilityGlobal::RecordingDialogProvider files;
    UtilityGlobal::ScopedDialogProvider scopedFiles{&files};
    std::unique_ptr<PropertyValueDialogs> dialogs;
};

// The cases run in order on one control, so each starts from the value the one before left.
// "colour cancelled" expects 65280 from "other colour", and "picture cancelled" and "file
// cancelled" expect the "b" paths.
TEST_F(PropertyValueDialogsTest, WritesBackOnlyAChoice)
{
    struct Case {
        const char* name;
        const char* property;
        std::function<void(PropertyValueDialogsTest&)> answer;
        size_t groups;
        // Set for "same font" and "same object": these write even though the value stays, and add
        // no undo group for it.
        bool writes; // through the door, also when the value stays
        const char* field;
        QVariant expected;
    };
    const Case cases[] = {
        {"same colour", "forecolor", [](auto& t) { t.dialogHost.colorAnswer = 255; }, 0, false, "FORECOLOR", 255},
        {"other colour", "forecolor", [](auto& t) { t.dialogHost.colorAnswer = 65280; }, 1, true, "FORECOLOR", 65280},
        {"colour cancelled", "forecolor", [](auto& t) { t.dialogHost.colorAnswer.reset(); }, 0, false, "FORECOLOR", 65280},
        {"same font", "font", [](auto& t) { t.dialogHost.fontAnswer = QStringLiteral("FONT;Arial;10;1;0"); }, 0, true, "FONT",
         QStringLiteral("FONT;Arial;10;1;0")},
        {"font cancelled", "font", [](auto& t) { t.dialogHost.fontAnswer.reset(); }, 0, false, "FONT", QStringLiteral("FONT;Arial;10;1;0")},
        {"same picture", "picture", [](auto& t) { t.files.answer(QStringLiteral("/p/a.png")); }, 0, false, "PICTURE", QStringLiteral("/p/a.png")},
        {"other picture", "picture", [](auto& t) { t.files.answer(QStringLiteral("/p/b.png")); }, 1, true, "PICTURE", QStringLiteral("/p/b.png")},
        {"picture cancelled", "picture", [](auto& t) { t.files.answer(QVariant()); }, 0, false, "PICTURE", QStringLiteral("/p/b.png")},
        {"same object", "object", [](auto& t) { t.files.answer(QStringLiteral("/o/a.odt")); }, 0, true, "OBJECT", QStringLiteral("/o/a.odt")},
        {"object cancelled", "object", [](auto& t) { t.files.answer(QVariant()); }, 0, false, "OBJECT", QStringLiteral("/o/a.odt")},
        {"same file", "file", [](auto& t) { t.files.answer(QStringLiteral("/f/a.txt")); }, 0, false, "FILE", QStringLiteral("/f/a.txt")},
        {"other file", "file", [](auto& t) { t.files.answer(QStringLiteral("/f/b.txt")); }, 1, true, "FILE", QStringLiteral("/f/b.txt")},
        {"file cancelled", "file", [](auto& t) { t.files.answer(QVariant()); }, 0, false, "FILE", QStringLiteral("/f/b.txt")},
        {"no connection", "connection", [](auto&) {}, 0, false, "CONNECTION", QStringLiteral("/d/a.sqlite")},
        {"references cancelled", "refs", [](auto& t) { t.dialogHost.referencesAnswer.reset(); }, 0, false, "REFS",
         QStringLiteral("Lib.Class|Lib")},
        {"references unchanged", "refs", [](auto& t) { t.dialogHost.referencesAnswer = QStringLiteral("Lib.Class|Lib"); }, 0, false,
         "REFS", QStringLiteral("Lib.Class|Lib")},
        {"references chosen", "refs", [](auto& t) { t.dialogHost.referencesAnswer = QStringLiteral("B.C|B"); }, 1, true, "REFS",
         QStringLiteral("B.C|B")},
        {"links write nothing here", "links", [](auto&) {}, 0, false, "LINKS", QStringLiteral("A")},
    };
    // Each failure is labelled with its case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer(*this);
        EXPECT_EQ(click(c.property), c.groups);
        EXPECT_EQ(doorWrites > 0, c.writes);
        EXPECT_EQ(value(c.field), c.expected);
    }
    // The dialogs ran under the property's caption.
    set.StoreExpressionProperty(QStringLiteral("font"));
    // Cancelling keeps the value and leaves one record: the caption "Font" from the catalog and
    // the font built from FONT.
    dialogHost.calls.clear();
    dialogHost.fontAnswer.reset();
    dialogs->CmdDialogClick();
    EXPECT_EQ(dialogHost.calls, QStringList{QStringLiteral("font:Font:FONT;Arial;10;1;0")});
}

// Reading the cases: the format is matched without regard to case, and a VALUESOURCE value passes
// unchanged. FILTER always gets "=" in front, so "=[A] > 1" becomes "==[A] > 1". JAVASCRIPT gets a
// header line unless the value already starts with it, and PLAIN gives no text.
TEST_F(PropertyValueDialogsTest, TreeViewTextsByFormat)
{
    struct Case {
        QString format;
        QString name;
        QString value;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"EXPRESSIONS", "VALUESOURCE", "=[A]", QStringLiteral("=[A]")},
        {"EXPRESSIONS", "VALUESOURCE", "[A]", QStringLiteral("[A]")},
        {"expressions", "FILTER", "[A] > 1", QStringLiteral("=[A] > 1")},
        {"EXPRESSIONS", "FILTER", "=[A] > 1", QStringLiteral("==[A] > 1")},
        {"RTFTEXT", "RTF", "{\\rtf1 x}", QStringLiteral("{\\rtf1 x}")},
        {"JAVASCRIPT", "SCRIPT", "// Javascript\r\nx()", QStringLiteral("// Javascript\r\nx()")},
        {"JAVASCRIPT", "SCRIPT", "x()", QStringLiteral("// Javascript\r\nx()")},
        {"JAVASCRIPT", "SCRIPT", "", QStringLiteral("// Javascript\r\n")},
        {"PLAIN", "OTHER", "o", std::nullopt},
    };
    // The value streamed on failure tells apart cases that share a format.
    for (const Case& c : cases)
        EXPECT_EQ(PropertyValueDialogs::TreeViewText(c.format, c.name, c.value), c.text) << c.value.toStdString();
}

// Each of these only opens or focuses the expression editor; no click adds an undo group. PLAIN
// gets focus without any text.
TEST_F(PropertyValueDialogsTest, ExpressionsOpenTheEditorAndWriteNothing)
{
    struct Case {
        const char* property;
        QStringList calls;
    };
    const Case cases[] = {
        {"valuesource", {"expression:=[A] + 1", "focus"}},
        {"filter", {"expression:==  [A] > 1 ", "focus"}},
        {"rtf", {"expression:{\\rtf1 x}", "focus"}},
        {"script", {"expression:// Javascript\r\n", "focus"}},
        {"other", {"focus"}},
    };
    // The filter text "==  [A] > 1 " is "=" put before the control's raw value, blanks included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(click(c.property), 0u);
        EXPECT_EQ(dialogHost.calls, c.calls);
    }
    // The filter's stored value lost its "=" and blanks in the set only.
    EXPECT_EQ(set.Item(QStringLiteral("filter"))->Value().toString(), QStringLiteral("[A] > 1"));
    // The control still holds what SetUp wrote.
    EXPECT_EQ(value("FILTER").toString(), QStringLiteral("=  [A] > 1 "));
}

// With PICTURETYPE 2 the picture's "..." hands its path to the expression editor instead of a file
// dialog, and no focus call follows.
TEST_F(PropertyValueDialogsTest, PictureOfAnExpressionOpensTheEditor)
{
    control->Set(QStringLiteral("PICTURETYPE"), 2);
    // Needed so the set reads the new picture type before the click.
    refill();
    EXPECT_EQ(click("picture"), 0u);
    EXPECT_EQ(dialogHost.calls, QStringList{QStringLiteral("expression:/p/a.png")});
    EXPECT_TRUE(files.callsOf(QStringLiteral("FileDialog")).empty());
}

TEST_F(PropertyValueDialogsTest, AChosenConnectionWritesItsRecordSourceInTheSameGroup)
{
    // The report starts with the old connection and record source, and the dialog provider is
    // given the choice to return.
    engine::Report* report = &editor.Report();
    report->SetProperty(QStringLiteral("Connection"), QStringLiteral("/d/a.sqlite"));
    report->SetProperty(QStringLiteral("RecordSource"), QStringLiteral("Orders"));
    // Captured by reference, so resetting it later makes the provider return an empty choice.
    std::optional<engine::ConnectionChoice> choice = engine::ConnectionChoice{QStringLiteral("/d/b.sqlite"), QStringLiteral("Customers")};
    engine::Report::setConnectDialogProvider([&](engine::Report&) { return choice; });
    EXPECT_EQ(click("connection"), 1u);
    EXPECT_EQ(value("CONNECTION").toString(), QStringLiteral("/d/b.sqlite"));
    EXPECT_EQ(value("RECORDSOURCE").toString(), QStringLiteral("Customers"));
    // Both writes share one undo group, connection first.
    EXPECT_EQ(editor.UndoGroups().back(), (QStringList{"Text1.CONNECTION=/d/b.sqlite", "Text1.RECORDSOURCE=Customers"}));
    // Only the door writes, into the selected control: the dialog itself
    // wrote nothing into the report.
    EXPECT_EQ(report->GetProperty(QStringLiteral("Connection")).toString(), QStringLiteral("/d/a.sqlite"));
    EXPECT_EQ(report->GetProperty(QStringLiteral("RecordSource")).toString(), QStringLiteral("Orders"));
    // Brings the report in line with the control before the cancelled case.
    report->SetProperty(QStringLiteral("Connection"), QStringLiteral("/d/b.sqlite"));
    report->SetProperty(QStringLiteral("RecordSource"), QStringLiteral("Customers"));
    // Cancelled: nothing.
    choice.reset();
    EXPECT_EQ(click("connection"), 0u);
    // The provider is static, so it is cleared before other tests run.
    engine::Report::setConnectDialogProvider({});
}

// A stored name that has no row opens no dialog and writes nothing.
TEST_F(PropertyValueDialogsTest, NoPropertyOpensNothing)
{
    EXPECT_EQ(click("nosuchproperty"), 0u);
    EXPECT_TRUE(dialogHost.calls.isEmpty());
}

} // namespace
