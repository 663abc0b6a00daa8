// The hand-off to the expression editor: which text it receives for which
// property, and when it is left alone.

#include "PropertyTestSupport.h"

#include "editor/properties/TablProperties.h"

#include "common/vb/Variant.h"

#include <gtest/gtest.h>

using namespace proptest;

namespace {

// Only ValueSource, PrintCondition and PdfActionScript carry an expression format; BackColor has
// none. The list for type 161 lacks PrintCondition and PdfActionScript, which the error case and
// the missing-property case rely on.
const char* const HandOffCatalog = R"(
<item itemtype="proplist" name="all" props="#Data;ValueSource;PrintCondition;Picture;PictureType;BackColor;PdfActionScript"/>
<item itemtype="proplist" name="ctltype_109" props="#Name;Name;#Data;ValueSource;PrintCondition;BackColor;PdfActionScript"/>
<item itemtype="proplist" name="ctltype_161" props="#Name;Name;#Data;ValueSource"/>
<item itemtype="proplist" name="ctltype_103" props="#Name;Name;#Data;Picture;PictureType"/>
<item itemtype="property" name="Name" prop="name" desc="Name" type="TEXT"/>
<item itemtype="property" name="ValueSource" prop="valuesource" desc="Datenquelle" type="COMBO" format="EXPRESSIONS"/>
<item itemtype="property" name="PrintCondition" prop="printcondition" desc="Druckbedingung" type="CODE" format="EXPRESSIONS"/>
<item itemtype="property" name="Picture" prop="picture" desc="Bild" type="IMAGE"/>
<item itemtype="property" name="PictureType" prop="picturetype" desc="Bildtyp" type="INTEGER"/>
<item itemtype="property" name="BackColor" prop="backcolor" desc="Hintergrundfarbe" type="COLOR"/>
<item itemtype="property" name="PdfActionScript" prop="pdfactionscript" desc="PDF-Aktion" type="CODE" format="JAVASCRIPT"/>
)";

// An empty JAVASCRIPT property is handed this first line, and the comparison includes the CRLF.
const QString ScriptStart = QStringLiteral("// Javascript (<< Diesen Kommentar bitte nicht entfernen!)\r\n");

class ExpressionHandOffTest : public ::testing::Test {
protected:
    // Steps that every test relies on: the catalogue is loaded before any Select, the properties
    // page is set, and the expression editor is marked as shown so a hand-off actually happens.
    // Tests that need a hidden editor turn the flag off themselves.
    void SetUp() override
    {
        LoadCatalog(QString::fromUtf8(HandOffCatalog));
        TheEditorSession().SetPanelPages(PanelPropertiesPage);
        main.expressionEditorShown = true;
        // The editor takes what the set hands it, text and state.
        QObject::connect(&set, &TablProperties::ExpressionChanged, &set, [this](const QString& text, bool editable) {
            exprEdit.text = text;
            exprEdit.enabled = editable;
        });
    }

    // One selected control of that type with those properties.
    void Select(int type, const QString& name, const QMap<QString, QVariant>& props)
    {
        // Removing controls from index 1 on means repeated calls inside a loop leave only the
        // newly added control selected.
        editor.RemoveControlsFrom(1);
        FakeControl& control = editor.AddControl(type, name, true);
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            control.Set(it.key(), it.value());
        // The property list is rebuilt for the new selection before values are read, because the
        // hand-off works on the values read here.
        set.CurrentSection = -1;
        set.CheckProperties();
        set.ReadProperties();
    }
    // The editor as something else left it.
    void Prime(bool enabled)
    {
        // No hand-off in these tests produces this text, so an unchanged editor can be told apart
        // from one that was handed something.
        exprEdit.text = QStringLiteral("Alt (Vorher)|=alt");
        exprEdit.enabled = enabled;
    }
    QString Text() const { return exprEdit.text; }

    FakeReportWindow editor;
    FakeMainWindow main;
    ScopedWindows windows{&editor, &main};
    TablProperties set;
    // What the expression editor was last handed, or what the test primed.
    struct {
        QString text;
        bool enabled = false;
    } exprEdit;
};

TEST_F(ExpressionHandOffTest, ValuePreparedForEachProperty)
{
    const QString vs = QStringLiteral("VALUESOURCE");
    const struct {
        const char* what;
        int type;
        QMap<QString, QVariant> props;
        const char* property;
        // The expected text takes the form "control name (desc)|=value". A stored "=[Preis]*2"
        // becomes "|=[Preis]*2", with its own "=" dropped. A condition "=[A]>1" keeps its "=" and
        // becomes "|==[A]>1".
        QString expected; // "" with the editor disabled
    } cases[] = {
        {"expression loses its =", 109, {{vs, QStringLiteral("=[Preis]*2")}}, "ValueSource",
         QStringLiteral("Text1 (Datenquelle)|=[Preis]*2")},
        {"bare field name bracketed", 109, {{vs, QStringLiteral("Kunde")}}, "ValueSource",
         QStringLiteral("Text1 (Datenquelle)|=[Kunde]")},
        {"bracketed field unchanged", 109, {{vs, QStringLiteral("[Kunde]")}}, "valuesource",
         QStringLiteral("Text1 (Datenquelle)|=[Kunde]")},
        {"placeholder is empty", 109, {{vs, QStringLiteral("{Expression}")}}, "ValueSource",
         QStringLiteral("Text1 (Datenquelle)|=")},
        {"empty rich text", 161, {{vs, QString()}}, "ValueSource", QStringLiteral("Rtf1 (Datenquelle)|={\\rtf1 }")},
        {"rich text unchanged", 161, {{vs, QStringLiteral("{\\rtf1 Hallo}")}}, "ValueSource",
         QStringLiteral("Rtf1 (Datenquelle)|={\\rtf1 Hallo}")},
        {"empty script gets its comment line", 109, {{QStringLiteral("PDFACTIONSCRIPT"), QString()}},
         "PdfActionScript", QStringLiteral("Text1 (PDF-Aktion)|=") + ScriptStart},
        {"script unchanged", 109, {{QStringLiteral("PDFACTIONSCRIPT"), QStringLiteral("=x")}}, "PdfActionScript",
         QStringLiteral("Text1 (PDF-Aktion)|==x")},
        {"condition unchanged", 109, {{QStringLiteral("PRINTCONDITION"), QStringLiteral("=[A]>1")}},
         "PrintCondition", QStringLiteral("Text1 (Druckbedingung)|==[A]>1")},
        {"picture from an expression", 103,
         {{QStringLiteral("PICTURE"), QStringLiteral("[Foto]")},
          {QStringLiteral("PICTURETYPE"), QVariant::fromValue<qint16>(2)}},
         "Picture", QStringLiteral("Image1 (Bild)|=[Foto]")},
        {"picture from a file", 103,
         {{QStringLiteral("PICTURE"), QStringLiteral("/bilder/logo.png")},
          {QStringLiteral("PICTURETYPE"), QVariant::fromValue<qint16>(0)}},
         "Picture", QString()},
        {"no expression property", 109, {{QStringLiteral("BACKCOLOR"), 255}}, "BackColor", QString()},
        {"property the selection lacks", 161, {{vs, QStringLiteral("x")}}, "PdfActionScript", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The control name is picked per type so that it matches the title in the expected text.
        const QString name = c.type == 161 ? QStringLiteral("Rtf1")
            : c.type == 103                ? QStringLiteral("Image1")
                                           : QStringLiteral("Text1");
        Select(c.type, name, c.props);
        // The editor is primed with the opposite enabled state, so every case proves the flag is
        // set. When nothing loads, the editor is handed empty text and disabled rather than left
        // as primed.
        const bool loads = !c.expected.isEmpty();
        Prime(!loads);
        set.SetExpressionProperty(QString::fromLatin1(c.property));
        // The stored name is always lower-cased, whatever case the caller uses.
        EXPECT_EQ(set.ExpressionProperty(), QString::fromLatin1(c.property).toLower());
        EXPECT_EQ(Text(), c.expected);
        EXPECT_EQ(exprEdit.enabled, loads);
    }
}

TEST_F(ExpressionHandOffTest, RichTextStartOnlyForRichTextFields)
{
    // The same empty data field on a text box stays empty.
    Select(109, QStringLiteral("Text1"), {{QStringLiteral("VALUESOURCE"), QString()}});
    set.SetExpressionProperty(QStringLiteral("valuesource"));
    // On a type 109 control an empty data field gets no rich-text start; only type 161 gets
    // "{\rtf1 }".
    EXPECT_EQ(Text(), QStringLiteral("Text1 (Datenquelle)|="));
    EXPECT_TRUE(exprEdit.enabled);
}

TEST_F(ExpressionHandOffTest, HiddenEditorKeepsItsText)
{
    Select(109, QStringLiteral("Text1"), {{QStringLiteral("VALUESOURCE"), QStringLiteral("Kunde")}});
    Prime(false);
    main.expressionEditorShown = false;
    // When the editor is hidden, only the name is stored; nothing is emitted, so both the primed
    // text and the primed flag stay.
    set.SetExpressionProperty(QStringLiteral("ValueSource"));
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("valuesource"));
    EXPECT_EQ(Text(), QStringLiteral("Alt (Vorher)|=alt"));
    EXPECT_FALSE(exprEdit.enabled);

    // No editor at all: only the name, too.
    main.expressionEditorShown = false;
    // A property with no expression format is stored by name in the same way.
    set.SetExpressionProperty(QStringLiteral("BackColor"));
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("backcolor"));
}

TEST_F(ExpressionHandOffTest, StoringTheNameDoesNotLoad)
{
    Select(109, QStringLiteral("Text1"), {{QStringLiteral("VALUESOURCE"), QStringLiteral("Kunde")}});
    Prime(false);
    // Storing and loading are separate steps: StoreExpressionProperty only records the name, and
    // LoadExpressionEditor later hands the text for that name.
    set.StoreExpressionProperty(QStringLiteral("ValueSource"));
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("valuesource"));
    EXPECT_EQ(Text(), QStringLiteral("Alt (Vorher)|=alt"));
    set.LoadExpressionEditor();
    EXPECT_EQ(Text(), QStringLiteral("Text1 (Datenquelle)|=[Kunde]"));
    EXPECT_TRUE(exprEdit.enabled);
}

TEST_F(ExpressionHandOffTest, MissingRecordReachesTheCallerAndLeavesTheEditor)
{
    // A rich-text field has no print condition: the caller gets the error,
    // the editor keeps what it showed, and the name is stored all the same.
    Select(161, QStringLiteral("Rtf1"), {{QStringLiteral("VALUESOURCE"), QStringLiteral("x")}});
    Prime(false);
    // The vb::Error reaches the caller, yet the next check shows the name was stored before the
    // lookup failed.
    EXPECT_THROW(set.SetExpressionProperty(QStringLiteral("PrintCondition")), vb::Error);
    EXPECT_EQ(set.ExpressionProperty(), QStringLiteral("printcondition"));
    EXPECT_EQ(Text(), QStringLiteral("Alt (Vorher)|=alt"));
    EXPECT_FALSE(exprEdit.enabled);
}

} // namespace
