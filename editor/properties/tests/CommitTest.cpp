// Committing an edited value, given as data, and the value pickers.

#include "PropertyTestSupport.h"

#include "editor/properties/TablProperties.h"
#include "editor/catalog/PropertyCatalog.h"

#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/vb/Variant.h"

#include "editor/session/EditorSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace proptest;

namespace {

// Checks how TablProperties commits a typed or chosen value, given as plain PropertyEdit data, and
// how its file and connection pickers open their dialogs, all against fake report and main
// windows. SetUp loads a small catalogue and two value lists, adds a selected type-109 control
// Text1 with one value of each kind and an unselected Text2, then builds the property records.
// Each commit case opens a row with Edit, which sets OldValue to the text the grid would show,
// calls ChangeProperty, and checks the outcome, message, arguments, undo groups and control
// values. Any change to control values or the selection must be followed by Build so the records
// reread the report. The recording dialog provider catches every dialog, so commit tests can
// require that none opened and picker tests can inspect each call's arguments.
const char* const CommitCatalog = R"(
<item itemtype="proplist" name="all" props="#Data;Caption;Size;Ratio;Width;BackStyle;Steps;BackColor"/>
<item itemtype="proplist" name="ctltype_109" props="#Name;Name;#Data;Caption;Size;Ratio;Width;BackStyle;Steps;BackColor"/>
<item itemtype="proplist" name="report" props="Name;ConnType;SystemDB"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="TEXT"/>
<item itemtype="property" name="Caption" prop="caption" desc="Beschriftung" type="TEXT"/>
<item itemtype="property" name="Size" prop="size" desc="Größe" type="INTEGER" min="1" max="100"/>
<item itemtype="property" name="Ratio" prop="ratio" desc="Verhältnis" type="REAL" min="" max="5"/>
<item itemtype="property" name="Width" prop="width" desc="Breite" type="REAL" format="0.00 cm"/>
<item itemtype="property" name="BackStyle" prop="backstyle" desc="Hintergrund" type="LIST" list="backstyle"/>
<item itemtype="property" name="Steps" prop="steps" desc="Stufen" type="LIST" list="steps"/>
<item itemtype="property" name="BackColor" prop="backcolor" desc="Hintergrundfarbe" type="COLOR"/>
<item itemtype="property" name="ConnType" prop="conntype" desc="Verbindungstyp" type="CONNTYPE"/>
<item itemtype="property" name="SystemDB" prop="systemdb" desc="Arbeitsgruppendatei" type="FILE" filedesc="Arbeitsgruppendateien" filter="*.mdw"/>
)";

// "steps" shows the position numbers themselves as its texts.
const char* const Lists = R"(<item name="backstyle" text="Transparent" value="0"/>)"
                          R"(<item name="backstyle" text="Normal" value="1"/>)"
                          R"(<item name="steps" text="0" value="10"/>)"
                          R"(<item name="steps" text="1" value="20"/>)";

using Outcome = PropertyCommitResult::Outcome;

// Members are built in the order declared. ScopedWindows needs editor and main already built, and
// dialogScope needs dialogs, so reordering these fields would hand out pointers to objects not yet
// constructed.
class CommitTest : public ::testing::Test {
protected:
    // The catalogue and value lists are loaded, and the log folder set, before any record is
    // built. Build is therefore the last step.
    void SetUp() override
    {
        // The main window's commands follow each selection the set
        // announces.
        QObject::connect(&set, &TablProperties::SelectionChanged, &set, [this] { ++selectionFacts; });
        LoadCatalog(QString::fromUtf8(CommitCatalog));
        LoadValueLists(QString::fromUtf8(Lists));
        // An invalid temporary folder stops the test here, before the log is pointed at it.
        // LogText then reads only the log of the running test.
        ASSERT_TRUE(logDir.isValid());
        EditorLog::instance().SetFolder(logDir.path());
        TheEditorSession().SetPanelPages(PanelPropertiesPage);

        report = &editor.Report();
        // Type 109 matches the catalogue's "ctltype_109" property list, so the rows this control
        // gets are its Name, Caption, Size, Ratio, Width, BackStyle, Steps and BackColor. Later
        // code reaches Text1 as controls[1].
        FakeControl& c = editor.AddControl(109, QStringLiteral("Text1"), true);
        c.Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
        c.Set(QStringLiteral("CAPTION"), QStringLiteral("Hello"));
        c.Set(QStringLiteral("SIZE"), QVariant::fromValue<qint16>(10));
        c.Set(QStringLiteral("RATIO"), 1.0);
        // The Width row is formatted "0.00 cm" and stores another number than it shows: a typed 3
        // is later written as 1701. Commits are therefore checked by their stored value, not by
        // the text typed.
        c.Set(QStringLiteral("WIDTH"), QVariant::fromValue<qint32>(1134));
        c.Set(QStringLiteral("BACKSTYLE"), QVariant::fromValue<qint16>(1));
        // 20 is the value of the "steps" entry whose text is "1", so the Steps row shows "1" while
        // the report holds 20.
        c.Set(QStringLiteral("STEPS"), QVariant::fromValue<qint16>(20));
        c.Set(QStringLiteral("BACKCOLOR"), QVariant::fromValue<qint32>(16777215));
        // Text2 stays unselected. Its name is the one a renamed Text1 must not take.
        editor.AddControl(109, QStringLiteral("Text2"), false).Set(QStringLiteral("NAME"), QStringLiteral("Text2"));
        Build();
    }
    // QTemporaryDir removes its folder when the fixture is destroyed. Clearing the log folder here
    // keeps later log writes from going to a folder that no longer exists.
    void TearDown() override { EditorLog::instance().SetFolder(QString()); }

    // Records are checked against the catalogue first and then filled with the report's values.
    // Tests that change a control or the selection call this again so the rows reflect the change.
    void Build()
    {
        set.CurrentSection = -1;
        set.CheckProperties();
        set.ReadProperties();
    }
    // The catalogue and value lists the editor ships, and the text box's
    // values of one property of every kind.
    void UseShippedCatalogue()
    {
        // A catalogue that fails to load stops the test. The values set below are what EveryKind's
        // "shown" column expects: FONTBOLD -1 is shown as "Ja", FONTSIZE 8 as "8", and TAG "Hallo"
        // as typed.
        ASSERT_TRUE(catalog::ThePropertyCatalog().LoadText(ReadLanguageFile(QStringLiteral("1/1.xml"))));
        foundation::TheValueLists().LoadText(ReadLanguageFile(QStringLiteral("1/2.xml")));
        FakeControl& c = editor.controls[1];
        c.Set(QStringLiteral("FONTSIZE"), QVariant::fromValue<qint16>(8));
        c.Set(QStringLiteral("BACKSTYLE"), QVariant::fromValue<qint16>(1));
        c.Set(QStringLiteral("BACKCOLOR"), QVariant::fromValue<qint32>(255));
        c.Set(QStringLiteral("FONTBOLD"), QVariant::fromValue<qint16>(-1));
        c.Set(QStringLiteral("FONTNAME"), QStringLiteral("Arial"));
        c.Set(QStringLiteral("PRINTCONDITION"), QString());
        c.Set(QStringLiteral("PICTURE"), QString());
        c.Set(QStringLiteral("LEFT"), QVariant::fromValue<qint32>(0));
        c.Set(QStringLiteral("TAG"), QStringLiteral("Hallo"));
        c.Set(QStringLiteral("CONTROLTYPE"), QVariant::fromValue<qint32>(109));
    }
    // Opens the in-place editor on a property as the grid does: the shown
    // text becomes OldValue.
    TablProperty& Edit(const QString& name)
    {
        // The record is looked up by its catalogue name, but the edit property is set in upper
        // case, the way rows name the control's property. OldValue is the text ChangeProperty
        // compares the new text with to decide Unchanged: a list row's entry text, or otherwise
        // the formatted value.
        TablProperty* record = set.Item(name);
        EXPECT_TRUE(record) << name.toStdString();
        set.SetEditProp(name.toUpper());
        record->OldValue = record->IsList ? record->ListText() : record->FormattedValue();
        return *record;
    }
    QStringList Writes() const { return editor.Writes(); }
    // The values of the control's properties the commits touch.
    QVariantList Values(const FakeControl& control) const
    {
        QVariantList values;
        // The fixed order lets two lists be compared as a whole. A write to any one of these
        // properties, or an undo that misses one, shows up as a difference.
        for (const char* name : {"NAME", "CAPTION", "SIZE", "RATIO", "WIDTH", "BACKSTYLE", "STEPS", "BACKCOLOR"})
            values << control.Get(QString::fromLatin1(name));
        return values;
    }
    QString LogText() const
    {
        QFile file(EditorLog::instance().Path());
        // A log that cannot be opened yields an empty text. Checks for its contents then fail
        // instead of reading a missing file.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Destroyed last, after TearDown has moved the log away from it.
    QTemporaryDir logDir;
    engine::Report* report = nullptr;
    FakeReportWindow editor;
    FakeMainWindow main;
    ScopedWindows windows{&editor, &main};
    TablProperties set;
    // Counts SelectionChanged signals from the set since SetUp.
    int selectionFacts = 0;
    UtilityGlobal::RecordingDialogProvider dialogs;
    // Routes every dialog request to dialogs for the fixture's lifetime, so a refusal or failure
    // that opened a message box would show up in dialogs.calls.
    UtilityGlobal::ScopedDialogProvider dialogScope{&dialogs};
};

// Each kind of value, given without any editor: a refusal names its text
// and leaves the report, the record and the undo history as they were; the
// model itself shows nothing.
TEST_F(CommitTest, ValuesAreCommittedAsDataAndRefusalsChangeNothing)
{
    // KeepsText is expected to be true only when the typed text is no number at all, "breit" or
    // "1e999". Those messages quote the text through TypedTextForMessage. A limits refusal names
    // the limits 1 and 100 instead, and written == nullptr means no undo group may be opened. For
    // the colour case the third edit value 255 is what gets written, not the parsed text.
    const struct {
        const char* what;
        const char* property;
        PropertyEdit edit;
        Outcome outcome;
        const char* messageId;
        QStringList arguments;
        bool keepsText;
        const char* written;
    } cases[] = {
        {"a name another control has", "Name", {QStringLiteral("Text2")}, Outcome::Refused, "idCtlNameNotUnique", {}, false, nullptr},
        {"a value above the limits", "Size", {QStringLiteral("150")}, Outcome::Refused, "idValueOutsideLimits",
         {QStringLiteral("1"), QStringLiteral("100")}, false, nullptr},
        {"a value below the limits", "Size", {QStringLiteral("0")}, Outcome::Refused, "idValueOutsideLimits",
         {QStringLiteral("1"), QStringLiteral("100")}, false, nullptr},
        {"a word in a number row", "Width", {QStringLiteral("breit")}, Outcome::Refused, "idNoNumber",
         {foundation::TypedTextForMessage(QStringLiteral("breit"))}, true, nullptr},
        {"a number beyond every range", "Width", {QStringLiteral("1e999")}, Outcome::Refused, "idNoNumber",
         {foundation::TypedTextForMessage(QStringLiteral("1e999"))}, true, nullptr},
        {"a number in a number row", "Width", {QStringLiteral("3")}, Outcome::Written, "", {}, false, "Text1.WIDTH=1701"},
        {"a colour", "BackColor", {QStringLiteral("&H000000FF&"), -1, 255}, Outcome::Written, "", {}, false,
         "Text1.BACKCOLOR=255"},
        {"a list index", "BackStyle", {QStringLiteral("Transparent"), 0}, Outcome::Written, "", {}, false,
         "Text1.BACKSTYLE=0"},
        {"a free name", "Name", {QStringLiteral("Total")}, Outcome::Written, "", {}, false, "Text1.NAME=Total"},
    };
    // Every case starts alike: undo groups and dialog calls are forgotten, and the name is reset
    // because the "free name" case renames Text1 to Total. Build then rereads all records.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.ForgetUndoGroups();
        dialogs.calls.clear();
        editor.controls[1].Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
        Build();
        const TablProperty& record = Edit(QString::fromLatin1(c.property));
        const QVariant valueBefore = record.Value();
        const QVariantList valuesBefore = Values(editor.controls[1]);

        // Only data goes in: no editor widget is involved, and the result carries the message id
        // and its arguments instead of showing them.
        const PropertyCommitResult result = set.ChangeProperty(c.edit);

        EXPECT_EQ(result.Result, c.outcome);
        EXPECT_EQ(result.MessageId, QLatin1String(c.messageId));
        EXPECT_EQ(result.Arguments, c.arguments);
        EXPECT_EQ(result.KeepsText, c.keepsText);
        // Failure stays empty for refusals as well as writes. Only an internal failure fills it,
        // as FailuresEndSilentlyAndLogNoValue shows.
        EXPECT_TRUE(result.Failure.isEmpty());
        EXPECT_TRUE(dialogs.calls.empty());
        if (c.written) {
            // One step, and its undo gives the old values back.
            EXPECT_EQ(editor.UndoGroups(), std::vector<QStringList>{QStringList{QString::fromLatin1(c.written)}});
            EXPECT_NE(Values(editor.controls[1]), valuesBefore);
            // Undoing the single group must restore every tracked value, so a commit that changed
            // more than the written property would fail the comparison below.
            editor.doc.RunUndoAction(UndoActionUndo);
            EXPECT_EQ(Values(editor.controls[1]), valuesBefore);
        } else {
            EXPECT_TRUE(editor.UndoGroups().empty());
            EXPECT_EQ(Values(editor.controls[1]), valuesBefore);
            // A refusal must also leave the record's own value as it was, not only the control's.
            EXPECT_EQ(set.Item(QString::fromLatin1(c.property))->Value(), valueBefore);
        }
    }
}

// Each property's kind comes from its record in the shipped catalogue.
// One property of every kind a text box has: its kind, the text the grid
// shows for the report's value, and what a typed or chosen value stores.
TEST_F(CommitTest, EveryKindIsShownAndStoredAsTheReportExpects)
{
    // The shipped catalogue gives the text box rows of every kind. Its values are set before the
    // loop so every case's Build reads them.
    UseShippedCatalogue();
    const struct {
        const char* property;
        PropertyKind kind;
        bool isList;
        const char* shown;
        PropertyEdit edit;
        const char* stored; // nullptr: not committed here
    } cases[] = {
        {"FontSize", PropertyKind::FontSize, true, "8", {QStringLiteral("12")}, "Text1.FONTSIZE=12"},
        {"BackColor", PropertyKind::Colour, false, "255", {QStringLiteral("&H0000FF00&"), -1, 0xFF00},
         "Text1.BACKCOLOR=65280"},
        {"FontBold", PropertyKind::Boolean, true, "Ja", {QStringLiteral("Nein"), 1}, "Text1.FONTBOLD=false"},
        {"BackStyle", PropertyKind::List, true, "Normal", {QStringLiteral("Transparent"), 0}, "Text1.BACKSTYLE=0"},
        {"PrintCondition", PropertyKind::TreeView, false, "", {QStringLiteral("[Page] > 1")},
         "Text1.PRINTCONDITION=[Page] > 1"},
        {"Picture", PropertyKind::Picture, false, "", {QStringLiteral("bild.bmp")}, "Text1.PICTURE=bild.bmp"},
        {"FontName", PropertyKind::FontName, false, "Arial", {}, nullptr},
        {"Left", PropertyKind::Real, false, nullptr, {QStringLiteral("3")}, "Text1.LEFT=1701"},
        {"Tag", PropertyKind::Text, false, "Hallo", {QStringLiteral("Welt")}, "Text1.TAG=Welt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        editor.ForgetUndoGroups();
        // Rebuilt each round because the previous case's undo changed the report back after the
        // records were read.
        Build();
        TablProperty* record = set.Item(QString::fromLatin1(c.property));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Kind(), c.kind);
        EXPECT_EQ(record->IsList, c.isList);
        // The same text Edit would put into OldValue. A FontSize row is a list, so its shown "8"
        // is list text, while a typed "12" is stored as 12 points.
        const QString shown = record->IsList ? record->ListText() : record->FormattedValue();
        if (c.shown) {
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        }
        // FontName has no edit: only its kind and shown text are checked.
        if (!c.stored)
            continue;
        // Here the record's own Name is used as the edit property, unlike Edit, which upper-cases
        // the catalogue name.
        set.SetEditProp(record->Name);
        record->OldValue = shown;
        const PropertyCommitResult result = set.ChangeProperty(c.edit);
        EXPECT_EQ(result.Result, PropertyCommitResult::Outcome::Written) << result.MessageId.toStdString();
        EXPECT_EQ(editor.UndoGroups(), std::vector<QStringList>{QStringList{QString::fromUtf8(c.stored)}});
        // Undoing each write returns the control to its SetUp values before the next case.
        editor.doc.RunUndoAction(UndoActionUndo);
    }
}

// A font size is typed as whole points, not as a position in its list; a
// word there is refused with the font size's own message.
TEST_F(CommitTest, AFontSizeIsWholePoints)
{
    // A font size row is a list, yet " 11 " with surrounding spaces is written as 11 points and
    // not read as a list position. A word is refused with idNoFontSize rather than the generic
    // idNoNumber.
    UseShippedCatalogue();
    Build();
    TablProperty* record = set.Item(QStringLiteral("FontSize"));
    ASSERT_NE(record, nullptr);
    set.SetEditProp(record->Name);
    record->OldValue = record->ListText();
    PropertyCommitResult result = set.ChangeProperty(PropertyEdit(QStringLiteral("groß")));
    EXPECT_EQ(result.Result, PropertyCommitResult::Outcome::Refused);
    EXPECT_EQ(result.MessageId, QLatin1String("idNoFontSize"));
    // OldValue stays the old list text "8", so 11 counts as a change and is written.
    result = set.ChangeProperty(PropertyEdit(QStringLiteral(" 11 ")));
    EXPECT_EQ(result.Result, PropertyCommitResult::Outcome::Written);
    EXPECT_EQ(editor.UndoGroups().back(), QStringList{QStringLiteral("Text1.FONTSIZE=11")});
}

// The refusals' texts keep the wording the user knows, with the limits
// filled in, in both languages.
TEST_F(CommitTest, RefusalTextsComeFromTheLanguage)
{
    // Language folders 1 and 2 hold the German and English texts. The "~" and "\r\n" in the
    // expected strings are part of the stored texts, with FormatText only filling in the two
    // limits.
    const struct {
        const char* language;
        const char* messageId;
        QStringList arguments;
        const char* shown;
    } cases[] = {
        {"1/4.xml", "idCtlNameNotUnique", {},
         "Name nicht eindeutig~Der Steuerelementname wird in diesem Bericht bereits verwendet. "
         "Bitte geben Sie einen anderen Namen ein."},
        {"1/4.xml", "idValueOutsideLimits", {QStringLiteral("1"), QStringLiteral("100")},
         "Für diesen Eigenschaftswert wurden Grenzwerte vorgegeben.\r\nEs sind nur Werte zwischen 1 und 100 zulässig."},
        {"2/4.xml", "idCtlNameNotUnique", {},
         "Name not unique~The control name is already used in this report. Please enter another name."},
        {"2/4.xml", "idValueOutsideLimits", {QStringLiteral("1"), QStringLiteral("100")},
         "Limits are set for this property value.\r\nOnly values between 1 and 100 are allowed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.messageId);
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(ReadLanguageFile(QString::fromLatin1(c.language))));
        EXPECT_EQ(UtilityGlobal::FormatText(foundation::ResText(QLatin1String(c.messageId)), c.arguments),
                  QString::fromUtf8(c.shown));
    }
    // The UI texts are global. Clearing them keeps these languages from reaching later tests,
    // which load their own texts where they need them.
    foundation::TheUiTexts().Clear();
}

// The cases show names compared without regard to letter case: "TEXT2" collides with Text2, but
// Text1's own name in other letters is a change and is written. The exact old text writes nothing.
TEST_F(CommitTest, ControlNameMustStayUniqueExceptForItsOwnCase)
{
    const struct {
        const char* typed;
        bool refused;
        const char* written;
    } cases[] = {
        {"Text2", true, nullptr},     // another control's name
        {"TEXT2", true, nullptr},     // the same in other letters
        {"TEXT1", false, "TEXT1"},    // the control's own name in other letters
        {"Total", false, "Total"},    // a free name
        {"Text1", false, nullptr},    // unchanged: nothing to write
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        editor.ForgetUndoGroups();
        editor.controls[1].Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
        Build();
        Edit(QStringLiteral("Name"));
        // A PropertyEdit built from the text alone carries no list position.
        const PropertyCommitResult result = set.ChangeProperty({QString::fromLatin1(c.typed)});

        if (c.refused) {
            EXPECT_TRUE(result.Refused());
            EXPECT_EQ(result.MessageId, QStringLiteral("idCtlNameNotUnique"));
            // Not even an empty undo group is opened.
            EXPECT_TRUE(editor.UndoGroups().empty());
        } else {
            EXPECT_FALSE(result.Refused());
        }
        if (c.written)
            EXPECT_EQ(Writes(), QStringList{QStringLiteral("Text1.NAME=") + QLatin1String(c.written)});
        else
            EXPECT_TRUE(Writes().isEmpty());
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

// With Text1 deselected the set shows the report. The report's Name may equal a control's name,
// and the write carries no control prefix.
TEST_F(CommitTest, ReportNameIsNoControlName)
{
    // The report may carry the name of one of its controls; only control
    // names are checked against the report's controls.
    editor.controls[1].Select(false);
    editor.SetReportProperty(QStringLiteral("NAME"), QStringLiteral("Bericht"));
    Build();
    ASSERT_EQ(set.CurrentType(), QStringLiteral("Report"));
    Edit(QStringLiteral("Name"));
    EXPECT_EQ(set.ChangeProperty({QStringLiteral("Text2")}).Result, Outcome::Written);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(Writes(), QStringList{QStringLiteral("NAME=Text2")});
}

// The typed text is compared with OldValue exactly: "Hello" equals the shown caption and writes
// nothing, while "Hello " differs only by the trailing space and is written with it.
TEST_F(CommitTest, UnchangedTextWritesNothing)
{
    Edit(QStringLiteral("Caption"));
    EXPECT_EQ(set.ChangeProperty({QStringLiteral("Hello")}).Result, Outcome::Unchanged);
    EXPECT_TRUE(editor.UndoGroups().empty());
    EXPECT_EQ(selectionFacts, 0);

    EXPECT_EQ(set.ChangeProperty({QStringLiteral("Hello ")}).Result, Outcome::Written);
    EXPECT_EQ(Writes(), QStringList{QStringLiteral("Text1.CAPTION=Hello ")});
    // The set's own value map, read by lower-case prop name, carries the written text after the
    // commit.
    EXPECT_EQ(set.Properties(QStringLiteral("caption")), QVariant(QStringLiteral("Hello ")));
}

TEST_F(CommitTest, ListEditorComparesItsPositionWithTheShownText)
{
    const struct {
        const char* property;
        int chosen;          // -1: typed
        const char* text;    // the chosen entry's or the typed text
        Outcome outcome;
        const char* written; // nullptr: the report holds what it held
    } cases[] = {
        // The same entry chosen again: position 1 is not the text "Normal",
        // so it is written again (the report keeps its value, no record).
        {"BackStyle", 1, "Normal", Outcome::Written, nullptr},
        {"BackStyle", 0, "Transparent", Outcome::Written, "Text1.BACKSTYLE=0"},
        // Here the shown text is the position number itself.
        {"Steps", 1, "1", Outcome::Unchanged, nullptr},
        {"Steps", 0, "0", Outcome::Written, "Text1.STEPS=10"},
        // Typed text that names no entry is refused and writes nothing.
        {"BackStyle", -1, "Halb", Outcome::Refused, nullptr},
        {"BackStyle", -1, "Normal", Outcome::Unchanged, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.chosen));
        editor.ForgetUndoGroups();
        // Both values are reset before Build because the written cases change them.
        editor.controls[1].Set(QStringLiteral("BACKSTYLE"), QVariant::fromValue<qint16>(1));
        editor.controls[1].Set(QStringLiteral("STEPS"), QVariant::fromValue<qint16>(20));
        Build();
        TablProperty& record = Edit(QString::fromLatin1(c.property));
        ASSERT_TRUE(record.IsList);
        EXPECT_EQ(set.ChangeProperty({QString::fromLatin1(c.text), c.chosen}).Result, c.outcome);
        if (c.written)
            EXPECT_EQ(Writes(), QStringList{QString::fromLatin1(c.written)});
        else
            EXPECT_TRUE(editor.UndoGroups().empty());
        if (!c.written) {
            // Compared through CLng because the control holds 16-bit integers while the checks use
            // plain ints.
            EXPECT_EQ(vb::CLng(editor.controls[1].Get(QStringLiteral("BACKSTYLE"))), 1);
            EXPECT_EQ(vb::CLng(editor.controls[1].Get(QStringLiteral("STEPS"))), 20);
        }
    }
}

// Size has limits 1 and 100, which are accepted inclusively. Ratio's min is empty and its max 5,
// yet 1000 and -3 are written, so one empty limit switches off both. The arguments always list the
// lower limit first, for values above and below alike.
TEST_F(CommitTest, LimitsRefuseWithTheLowerLimitNamedFirst)
{
    const struct {
        const char* property;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"Size", "150", false}, {"Size", "0", false}, {"Size", "1", true},  {"Size", "100", true},
        {"Size", "55", true},   // inside
        {"Ratio", "1000", true}, // one limit empty: no limits at all
        {"Ratio", "-3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.typed);
        editor.ForgetUndoGroups();
        Build();
        Edit(QString::fromLatin1(c.property));
        const PropertyCommitResult result = set.ChangeProperty({QString::fromLatin1(c.typed)});
        if (c.accepted) {
            EXPECT_EQ(result.Result, Outcome::Written);
            EXPECT_EQ(editor.UndoGroups().size(), 1u);
        } else {
            EXPECT_TRUE(result.Refused());
            EXPECT_EQ(result.MessageId, QStringLiteral("idValueOutsideLimits"));
            EXPECT_EQ(result.Arguments, (QStringList{QStringLiteral("1"), QStringLiteral("100")}));
            EXPECT_FALSE(result.KeepsText);
            EXPECT_TRUE(editor.UndoGroups().empty());
        }
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(CommitTest, InterfaceTypeStoredByItsRegistryName)
{
    // The interface names are read from the product's registry key. The key is deleted before and
    // after so entries from earlier runs or other tests cannot change which name matches.
    const QString key = foundation::ProductRegistryKey(false) + QStringLiteral("\\Interfaces");
    UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_LOCAL_MACHINE, key);
    // Each entry's default value is the text the grid shows, and the subkey name is what gets
    // stored: choosing "SQLite-Datenbank" writes SQLITE.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, key + QStringLiteral("\\ODBC"), QString(),
                                      QStringLiteral("ODBC-Datenquelle"));
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, key + QStringLiteral("\\SQLITE"), QString(),
                                      QStringLiteral("SQLite-Datenbank"));
    editor.controls[1].Select(false);
    editor.SetReportProperty(QStringLiteral("CONNTYPE"), QStringLiteral("ODBC"));
    const struct {
        const char* shown;
        const char* written;
    } cases[] = {
        {"SQLite-Datenbank", "CONNTYPE=SQLITE"},
        {"Unbekannt", "CONNTYPE=Unbekannt"}, // no entry shows it: kept as typed
    };
    for (const auto& c : cases) {
        editor.ForgetUndoGroups();
        Build();
        ASSERT_EQ(set.CurrentType(), QStringLiteral("Report"));
        Edit(QStringLiteral("ConnType"));
        // Only the write is checked. Text that matches no shown name, such as "Unbekannt", is
        // stored as typed.
        set.ChangeProperty({QString::fromLatin1(c.shown)});
        EXPECT_EQ(Writes(), QStringList{QString::fromLatin1(c.written)}) << c.shown;
    }
    UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_LOCAL_MACHINE, key);
}

// A set given another session writes to that session's active window; the
// program's active window is neither asked nor written.
TEST_F(CommitTest, TheEditReachesTheWindowOfTheSetsSession)
{
    FakeReportWindow other;
    other.AddControl(109, QStringLiteral("Text1"), true).Set(QStringLiteral("CAPTION"), QStringLiteral("Hello"));
    other.AddControl(109, QStringLiteral("Text2"), false);
    FakeMainWindow otherMain;
    EditorSession session;
    session.SetMainWindow(&otherMain);
    session.SetPanelPages(PanelPropertiesPage);
    session.SetActiveWindow(&other);
    // The fixture's own window counts how often its document is asked for. The count must not move
    // while the set works through the other session.
    const int askedBefore = editor.documentAsked;
    TablProperties own;
    // The set takes its windows from this session instead of the program's, so the name check
    // collides with the other window's Text2.
    own.SetSession(session);
    own.CheckProperties();
    own.ReadProperties();
    TablProperty* record = own.Item(QStringLiteral("Name"));
    ASSERT_TRUE(record);
    own.SetEditProp(QStringLiteral("NAME"));
    record->OldValue = record->FormattedValue();

    EXPECT_TRUE(own.ChangeProperty({QStringLiteral("Text2")}).Refused());
    EXPECT_EQ(own.ChangeProperty({QStringLiteral("Total")}).Result, Outcome::Written);
    ASSERT_EQ(other.UndoGroups().size(), 1u);
    EXPECT_EQ(other.UndoGroups()[0], QStringList{QStringLiteral("Text1.NAME=Total")});
    // The renamed control's Tag follows the new name in the other window, while the fixture's
    // Text1 keeps its old one.
    EXPECT_EQ(other.controls[1].Tag(), QStringLiteral("Total"));
    EXPECT_TRUE(editor.UndoGroups().empty());
    EXPECT_EQ(editor.controls[1].Tag(), QStringLiteral("Text1"));
    EXPECT_EQ(editor.documentAsked, askedBefore);
}

TEST_F(CommitTest, FailuresEndSilentlyAndLogNoValue)
{
    // Every case commits this text, so the log check at the end shows that no failed value is
    // written to the log.
    const QString secret = QStringLiteral("geheim-4711");
    const struct {
        const char* name;
        QString editProp;
        PropertyEdit edit;
    } cases[] = {
        {"no such record", QStringLiteral("NOSUCH"), {secret}},
        {"colour row without a colour", QStringLiteral("BACKCOLOR"), {secret}},
        {"value that cannot be converted", QStringLiteral("SIZE"), {secret}},
        {"list position outside the list", QStringLiteral("BACKSTYLE"), {secret, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // Edit runs only where a record exists. SetEditProp is then called in every case, so "no
        // such record" points the set at a row that is not there.
        if (set.Item(c.editProp))
            Edit(c.editProp);
        set.SetEditProp(c.editProp);
        const PropertyCommitResult result = set.ChangeProperty(c.edit);
        // Failed, with a Failure text, but no dialog and no undo group: the set reports the
        // failure only through the result and the log.
        EXPECT_TRUE(result.Failed());
        EXPECT_FALSE(result.Failure.isEmpty());
        EXPECT_TRUE(dialogs.calls.empty());
        EXPECT_TRUE(editor.UndoGroups().empty());
    }
    const QString log = LogText();
    // The log names the failing method.
    EXPECT_TRUE(log.contains(QLatin1String("Properties.ChangeProperty")));
    EXPECT_FALSE(log.contains(secret));
}

// The open dialogs of the pickers.
class PickerTest : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        ASSERT_TRUE(foundation::TheUiTexts().LoadText(ReadLanguageFile(QStringLiteral("1/4.xml"))));
    }
    // Only file dialog calls are returned; other dialog kinds are dropped.
    std::vector<UtilityGlobal::RecordingDialogProvider::Call> FileDialogs() const
    {
        return dialogs.callsOf(QStringLiteral("FileDialog"));
    }
};

// With no answer recorded every dialog counts as cancelled. The image and object pickers then
// return an empty text, while PickFile returns the property's current value.
TEST_F(PickerTest, CancelGivesEachPickersOwnResult)
{
    const QString current = QStringLiteral("/data/bilder/logo.png");
    EXPECT_EQ(set.PickImageFile(current), QString());
    EXPECT_EQ(set.PickObjectFile(current), QString());
    editor.controls[1].Select(false);
    editor.SetReportProperty(QStringLiteral("SYSTEMDB"), QStringLiteral("/data/system.mdw"));
    Build();
    EXPECT_EQ(set.PickFile(*set.Item(QStringLiteral("SystemDB"))), QStringLiteral("/data/system.mdw"));

    // The dialogs as set up: title, filter, the current value as file name,
    // an open dialog for an existing file in the value's folder.
    const auto calls = FileDialogs();
    // Each call's arguments are: filter, title, file name, 0, start folder taken from the current
    // value, and true. The image picker lists pictures first, the object picker all files first.
    ASSERT_EQ(calls.size(), 3u);
    const QVariantList expected[] = {
        // Both offer every picture the engine draws, the drawings too.
        {QStringLiteral("Bilder (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg;*.svgz)|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg;*.svgz"
                        "|Alle Dateien (*.*)|*.*"),
         foundation::ResText(QStringLiteral("idTitleOpenImage")), current, 0, QStringLiteral("/data/bilder/"), true},
        {QStringLiteral("Alle Dateien (*.*)|*.*"
                        "|Bilder (*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg;*.svgz)|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg;*.svgz"),
         foundation::ResText(QStringLiteral("idTitleOpenObject")), current, 0, QStringLiteral("/data/bilder/"), true},
        // The file picker's dialog is titled with the property's caption.
        {QStringLiteral("Arbeitsgruppendateien (*.mdw)|*.mdw"), QStringLiteral("Arbeitsgruppendatei"),
         QStringLiteral("/data/system.mdw"), 0, QStringLiteral("/data/"), true},
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].args, expected[i]) << i;
    EXPECT_FALSE(foundation::ResText(QStringLiteral("idTitleOpenImage")).isEmpty());
}

TEST_F(PickerTest, ChosenFileIsTheResult)
{
    // Each answer is set just before the picker call it is meant for.
    dialogs.answer(QStringLiteral("/neu/bild.jpg"));
    EXPECT_EQ(set.PickImageFile(QString()), QStringLiteral("/neu/bild.jpg"));
    dialogs.answer(QStringLiteral("/neu/objekt.odt"));
    EXPECT_EQ(set.PickObjectFile(QStringLiteral("/alt/objekt.odt")), QStringLiteral("/neu/objekt.odt"));
    editor.controls[1].Select(false);
    Build();
    dialogs.answer(QStringLiteral("/neu/system.mdw"));
    EXPECT_EQ(set.PickFile(*set.Item(QStringLiteral("SystemDB"))), QStringLiteral("/neu/system.mdw"));
}

// With an empty value the dialog gets no file name and starts in the process's current folder.
TEST_F(PickerTest, EmptyValueStartsInTheCurrentDirectory)
{
    editor.controls[1].Select(false);
    editor.SetReportProperty(QStringLiteral("SYSTEMDB"), QString());
    Build();
    EXPECT_EQ(set.PickFile(*set.Item(QStringLiteral("SystemDB"))), QString());
    EXPECT_EQ(set.PickImageFile(QString()), QString());
    const auto calls = FileDialogs();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        // Index 4 is the start folder and index 2 the file name, as in the layout checked by
        // CancelGivesEachPickersOwnResult.
        EXPECT_EQ(call.args.at(4).toString(), QDir::currentPath());
        EXPECT_EQ(call.args.at(2).toString(), QString());
    }
}

TEST_F(PickerTest, ConnectionThroughTheEnginesDialog)
{
    // A real sample database from the examples folder must exist, since a chosen connection
    // carries its path.
    const QString database = QStringLiteral(TABULON_LANG_DIR "/../../../examples/sample.sqlite");
    ASSERT_TRUE(QFile::exists(database));
    report->SetProperty(QStringLiteral("Connection"), QStringLiteral("/alt.sqlite"));
    int asked = 0;
    std::optional<engine::ConnectionChoice> answer;
    // The lambda captures answer by reference, so each EditConnection call gets whatever answer
    // holds at that moment. asked counts how often the engine's dialog was opened.
    engine::Report::setConnectDialogProvider([&](engine::Report&) {
        ++asked;
        return answer;
    });
    // EditConnection takes a record, but a default one is enough for these calls.
    TablProperty unused;

    answer = std::nullopt; // cancelled
    // A cancelled dialog gives no choice, not an empty one.
    EXPECT_FALSE(set.EditConnection(unused).has_value());
    answer = engine::ConnectionChoice{database, QStringLiteral("customers")};
    const std::optional<engine::ConnectionChoice> chosen = set.EditConnection(unused);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->databasePath, database);
    EXPECT_EQ(chosen->recordSource, QStringLiteral("customers"));
    EXPECT_EQ(asked, 2);
    // The choice is answered, not written: the door writes it.
    EXPECT_EQ(report->GetProperty(QStringLiteral("Connection")).toString(), QStringLiteral("/alt.sqlite"));

    // Without a report, EditConnection returns no choice without asking the provider, so asked
    // stays at 2.
    editor.doc.ReleaseReport(); // no report: no dialog
    EXPECT_FALSE(set.EditConnection(unused).has_value());
    EXPECT_EQ(asked, 2);
    // The provider is static, so it is cleared here to keep this lambda and its captured locals
    // from reaching later tests.
    engine::Report::setConnectDialogProvider({});
}

} // namespace
