// Each property's kind comes from its record in the shipped catalogue, and
// a value of every kind is shown and stored as the grid and the report
// expect it.

#include "PropertyTestSupport.h"

#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"

#include "editor/foundation/UiTexts.h"

#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityDialogs.h"
#include "common/xml/Xml.h"

#include "editor/session/EditorSession.h"

#include <gtest/gtest.h>

using namespace proptest;

namespace {

// Each test starts from one selected text box, Text1, in a fake report window, with the catalogue
// and value lists read from the language resources; the values set here are what the cases expect
// the grid to show.
class PropertyKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the catalogue load is asserted, so an unreadable catalogue stops the test here; the
        // value lists load unchecked.
        ASSERT_TRUE(catalog::ThePropertyCatalog().LoadText(ReadLanguageFile(QStringLiteral("1/1.xml"))));
        foundation::TheValueLists().LoadText(ReadLanguageFile(QStringLiteral("1/2.xml")));
        // With the properties page shown, CheckProperties lays out the selected control's records
        // rather than the program options.
        TheEditorSession().SetPanelPages(PanelPropertiesPage);
        // Set writes through the engine outside the undo history, so the groups a case compares
        // hold only its own commit.
        FakeControl& c = editor.AddControl(109, QStringLiteral("Text1"), true);
        c.Set(QStringLiteral("NAME"), QStringLiteral("Text1"));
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
    // The catalogue belongs to the process, so it is emptied before the next test loads its own.
    void TearDown() override { catalog::ThePropertyCatalog().Clear(); }

    // CurrentSection -1 leaves no band chosen; CheckProperties must lay the records out before
    // ReadProperties can fill their values from the selection.
    void Build()
    {
        set.CurrentSection = -1;
        set.CheckProperties();
        set.ReadProperties();
    }

    FakeReportWindow editor;
    FakeMainWindow main;
    // Declared after editor and main so both exist when they are installed, and destroyed before
    // them so the session gets its previous windows back first.
    ScopedWindows windows{&editor, &main};
    TablProperties set;
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider dialogScope{&dialogs};
};

// One property of every kind a text box has: its kind, the text the grid
// shows for the report's value, and what a typed or chosen value stores.
TEST_F(PropertyKindTest, EveryKindIsShownAndStoredAsTheReportExpects)
{
    // isList picks the text compared: ListText for list records, FormattedValue otherwise. A null
    // shown skips that check, as for Left; a null stored skips the commit, as for FontName.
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
        // Undo groups are counted from here on, so each case sees only the group its own commit
        // makes.
        editor.ForgetUndoGroups();
        // Rebuilt for each case, since the previous case's undo changed the report under the old
        // records.
        Build();
        TablProperty* record = set.Item(QString::fromLatin1(c.property));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Kind(), c.kind);
        EXPECT_EQ(record->IsList, c.isList);
        const QString shown = record->IsList ? record->ListText() : record->FormattedValue();
        if (c.shown)
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        if (!c.stored)
            continue;
        // The record becomes the one being edited and gets the text the grid showed as its old
        // value, as an edit in the grid would, before the commit.
        set.SetEditProp(record->Name);
        record->OldValue = shown;
        // The commit goes through the document, so its undo line names the control. Example: Left
        // typed as 3 stores 1701 twips, since 3 × 1440 / 2.54 ≈ 1700.8 rounds to 1701.
        const PropertyCommitResult result = set.ChangeProperty(c.edit);
        EXPECT_EQ(result.Result, PropertyCommitResult::Outcome::Written) << result.MessageId.toStdString();
        // Exactly one group holding one record: the commit wrote that one property and nothing
        // else.
        EXPECT_EQ(editor.UndoGroups(), std::vector<QStringList>{QStringList{QString::fromUtf8(c.stored)}});
        // Undoing puts the setup value back, so each later case shows what SetUp wrote.
        editor.doc.RunUndoAction(UndoActionUndo);
    }
}

// A font size is typed as whole points, not as a position in its list; a
// word there is refused with the font size's own message.
TEST_F(PropertyKindTest, AFontSizeIsWholePoints)
{
    Build();
    TablProperty* record = set.Item(QStringLiteral("FontSize"));
    ASSERT_NE(record, nullptr);
    set.SetEditProp(record->Name);
    // FontSize is a list record, so its old value is its list text, as the grid shows it.
    record->OldValue = record->ListText();
    PropertyCommitResult result = set.ChangeProperty(PropertyEdit(QStringLiteral("groß")));
    EXPECT_EQ(result.Result, PropertyCommitResult::Outcome::Refused);
    EXPECT_EQ(result.MessageId, QLatin1String("idNoFontSize"));
    // Spaces around the number are accepted: " 11 " is written as 11.
    result = set.ChangeProperty(PropertyEdit(QStringLiteral(" 11 ")));
    EXPECT_EQ(result.Result, PropertyCommitResult::Outcome::Written);
    EXPECT_EQ(editor.UndoGroups().back(), QStringList{QStringLiteral("Text1.FONTSIZE=11")});
}

// Both languages give every property the same kind, and the editor knows
// every type word the catalogue uses.
TEST(PropertyKinds, BothLanguagesGiveEveryPropertyAKnownKind)
{
    QMap<QString, PropertyKind> kinds[2];
    for (int lang : {1, 2}) {
        pugi::xml_document document;
        ASSERT_TRUE(xml::loadText(document, ReadLanguageFile(QStringLiteral("%1/1.xml").arg(lang))).ok);
        for (pugi::xml_node item : document.child("properties").children("item")) {
            if (xml::attr(item, "itemtype") != QLatin1String("property"))
                continue;
            const QString name = xml::attr(item, "name");
            // The type word is upper-cased before the lookup and passed along with the list
            // attribute; None means the editor does not know the word.
            const PropertyKind kind = PropertyKindOf(xml::attr(item, "type").toUpper(), xml::attr(item, "list"));
            EXPECT_NE(kind, PropertyKind::None) << lang << " " << name.toStdString();
            kinds[lang - 1].insert(name, kind);
        }
    }
    // More than a hundred properties shows the files were read, so the equality below is not
    // between two empty maps.
    EXPECT_GT(kinds[0].size(), 100);
    // QMap equality needs the same names, with the same kind for each name, in both languages.
    EXPECT_EQ(kinds[0], kinds[1]);
    EXPECT_EQ(kinds[0].value(QStringLiteral("FontSize")), PropertyKind::FontSize);
    EXPECT_EQ(kinds[0].value(QStringLiteral("FontBold")), PropertyKind::Boolean);
}

} // namespace
