/*
 * Tests the document's write and read paths for report controls on a new report: type conversions,
 * renaming, reads joined over the selection, geometry, and how the design surface follows a write.
 * ControlDoor adds each control to the engine report and then creates its design control. It also
 * reads back the records of the current undo group, so a test can check which properties one write
 * recorded and in what order. Most writes go through SetControlProps, which names one control or,
 * given an empty name, acts on the selection. The rendering tests compare what a design control
 * paints with a design control built afresh from the same engine control.
 */
#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/richtext/RichTextBox.h"
#include "common/vb/Variant.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/foundation/UiTexts.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QTest>
#include <QTimer>

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A new report whose controls the test makes; the history starts empty.
struct ControlDoor {
    EditorFixture f;
    frmReportEditor* e = nullptr;
    engine::Report* r = nullptr;
    ControlDoor()
    {
        // The editor is parented to the fixture's host and given a size so its design surface has
        // room for controls.
        f.editor = new frmReportEditor(&f.host);
        f.editor->resize(800, 600);
        f.editor->NewReport();
        e = f.editor;
        r = e->Document().Report();
        e->InitNewUndoGroup();
    }
    engine::ReportControl* add(int type, int band = 12, const QString& name = QString())
    {
        // Band 12 is the default band for new controls, and an empty name is passed to AddControl
        // as it stands. The design control is created here because design() and every selection
        // helper go through it.
        engine::ReportControl* control = r->AddControl(band, type, name);
        e->CreateDesignControl(control);
        return control;
    }
    TablControl* design(const engine::ReportControl* control) const
    {
        // DesignLink gives the link value of the engine control, and TablCtl turns that value into
        // its design control.
        return e->TablCtl(e->Document().DesignLink(*control));
    }
    void selectOnly(const QList<const engine::ReportControl*>& controls)
    {
        // The selection is cleared, then each design control is marked selected on its own, so an
        // empty list leaves nothing selected.
        e->Tools().Selection().SelectControls(false, -1);
        for (const engine::ReportControl* c : controls)
            design(c)->setSelected(true);
    }
    const std::vector<UndoRecord>& records() const
    {
        // Only the records of the undo group current at the call are returned, so a test sees what
        // it wrote since the last InitNewUndoGroup.
        return e->Document().Undo().Records(e->Document().Undo().CurrentGroup());
    }
    QStringList recordNames() const
    {
        QStringList names;
        for (const UndoRecord& record : records())
            names << record.PropertyName;
        return names;
    }
    QVariant prop(const engine::ReportControl* c, const char* name) const { return c->GetProperty(QString::fromLatin1(name)); }
};

QString plainTextOf(const QString& rtf)
{
    // The RTF is parsed by a rich text box and its plain text returned, so tests can compare text
    // without depending on how the RTF is written.
    richtext::RichTextBox box;
    box.SetTextRTF(rtf);
    return box.Text();
}

// Only A is DejaVu Sans at \fs20, which is 10 pt; B to J are all DejaVu Serif at \fs28, which is
// 14 pt.
const QString MixedStart = QStringLiteral(R"({\rtf1{\fonttbl{\f0 DejaVu Sans;}{\f1 DejaVu Serif;}}\f0\fs20 A\f1\fs28 BCDEFGHIJ\par})");
// The font changes at every letter from A to G, so no two neighbouring characters share a font.
const QString NoUniformWindow =
    QStringLiteral(R"({\rtf1{\fonttbl{\f0 DejaVu Sans;}{\f1 DejaVu Serif;}}\f0\fs20 A\f1 B\f0 C\f1 D\f0 E\f1 F\f0 G\par})");

} // namespace

TEST(ControlDoor, TypeConversions)
{
    // prepare runs on the new control before the conversion, records lists the undo group's
    // property names in write order, and check runs after the conversion.
    struct Case {
        const char* name;
        int from;
        int to;
        std::function<void(ControlDoor&, engine::ReportControl*)> prepare;
        QStringList records; // in order
        std::function<void(ControlDoor&, engine::ReportControl*)> check;
    };
    const Case cases[] = {
        {"label to text box doubles quotes", 100, 109,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("Caption", QStringLiteral(R"(Say "hi")")); },
         {"ValueSource", "Caption", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             // The caption becomes a text literal made of an equals sign and the quoted text with
             // each inner quote doubled, so Say "hi" turns into ="Say ""hi"""; the Caption is then
             // emptied.
             EXPECT_EQ(d.prop(c, "ValueSource").toString(), QStringLiteral(R"(="Say ""hi""")"));
             EXPECT_EQ(d.prop(c, "Caption").toString(), QString());
         }},
        {"text box literal to label undoubles", 109, 100,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("ValueSource", QStringLiteral(R"(="Say ""hi""")")); },
         {"Caption", "ValueSource", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             // The way back strips the equals sign and the outer quotes and halves each doubled
             // quote.
             EXPECT_EQ(d.prop(c, "Caption").toString(), QStringLiteral(R"(Say "hi")"));
             EXPECT_EQ(d.prop(c, "ValueSource").toString(), QString());
         }},
        {"text box expression to label keeps it whole", 109, 100,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("ValueSource", QStringLiteral(R"(="a" & "b")")); },
         {"Caption", "ValueSource", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             // ="a" & "b" is more than one literal, so the label takes the whole source, equals
             // sign included, as its caption.
             EXPECT_EQ(d.prop(c, "Caption").toString(), QStringLiteral(R"(="a" & "b")"));
         }},
        {"text box field to label", 109, 100,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("ValueSource", QStringLiteral("[customer]")); },
         {"Caption", "ValueSource", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) { EXPECT_EQ(d.prop(c, "Caption").toString(), QStringLiteral("[customer]")); }},
        {"rich text mixing fonts in its first five characters to label", 161, 100,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("ValueSource", MixedStart); },
         {"FontName", "FontSize", "Caption", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             // Although the first character differs, the label takes DejaVu Serif at 14 pt, the
             // font of B to J, which records FontName, then FontSize, then Caption.
             EXPECT_EQ(d.prop(c, "FontName").toString(), QStringLiteral("DejaVu Serif"));
             EXPECT_DOUBLE_EQ(d.prop(c, "FontSize").toDouble(), 14.0);
             EXPECT_EQ(d.prop(c, "Caption").toString().trimmed(), QStringLiteral("ABCDEFGHIJ"));
         }},
        {"rich text without a uniform window takes the first character", 161, 100,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("ValueSource", NoUniformWindow); },
         {"FontName", "Caption", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             // With no uniform run, the label takes the font of the first character, A: DejaVu
             // Sans at 10 pt. The expected records leave FontSize out.
             EXPECT_EQ(d.prop(c, "FontName").toString(), QStringLiteral("DejaVu Sans"));
             EXPECT_DOUBLE_EQ(d.prop(c, "FontSize").toDouble(), 10.0);
         }},
        {"rich text to text box", 161, 109,
         [](ControlDoor&, engine::ReportControl* c) {
             // \fs24 is 12 pt and \b is bold; the plain text Total "net" must become the literal
             // ="Total ""net""".
             c->SetProperty("ValueSource", QStringLiteral(R"({\rtf1{\fonttbl{\f0 DejaVu Serif;}}\f0\fs24\b Total "net"})"));
             c->SetProperty("Caption", QStringLiteral("kept"));
         },
         {"FontName", "FontSize", "FontBold", "FontWeight", "ValueSource", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             EXPECT_EQ(d.prop(c, "ValueSource").toString(), QStringLiteral(R"(="Total ""net""")"));
             // The conversion writes no Caption here, so the value set beforehand stays.
             EXPECT_EQ(d.prop(c, "Caption").toString(), QStringLiteral("kept"));
             EXPECT_TRUE(d.prop(c, "FontBold").toBool());
             EXPECT_EQ(vb::CLng(d.prop(c, "FontWeight")), 700) << "the nested bold write keeps the weight in step";
         }},
        {"text box literal to rich text", 109, 161,
         [](ControlDoor&, engine::ReportControl* c) {
             // ="a""b" holds the text a"b; the font name set on the text box must also appear in
             // the generated RTF.
             c->SetProperty("ValueSource", QStringLiteral(R"(="a""b")"));
             c->SetProperty("FontName", QStringLiteral("DejaVu Serif"));
         },
         {"ValueSource", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             const QString rtf = d.prop(c, "ValueSource").toString();
             EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf")));
             EXPECT_EQ(plainTextOf(rtf).trimmed(), QStringLiteral(R"(a"b)"));
             EXPECT_TRUE(rtf.contains(QStringLiteral("DejaVu Serif")));
         }},
        {"label to rich text keeps the caption", 100, 161,
         [](ControlDoor&, engine::ReportControl* c) { c->SetProperty("Caption", QStringLiteral("Note")); },
         {"ValueSource", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             EXPECT_EQ(plainTextOf(d.prop(c, "ValueSource").toString()).trimmed(), QStringLiteral("Note"));
             // The caption is copied into the value source but not cleared.
             EXPECT_EQ(d.prop(c, "Caption").toString(), QStringLiteral("Note"));
         }},
        {"image to object frame carries its picture file", 103, 114,
         [](ControlDoor& d, engine::ReportControl* c) {
             // The picture file is made in the fixture's directory so the image control points at
             // a real file. OLEType is set to 1 first, so the conversion's reset to 0 shows up as
             // a record.
             const QString path = d.f.dir.filePath(QStringLiteral("logo.png"));
             QImage picture(8, 8, QImage::Format_ARGB32);
             picture.fill(Qt::red);
             picture.save(path);
             c->SetProperty("Picture", path);
             c->SetProperty("OLEType", 1);
         },
         {"OLEType", "SourceDocument", "ControlType"},
         [](ControlDoor& d, engine::ReportControl* c) {
             EXPECT_EQ(vb::CLng(d.prop(c, "OLEType")), 0);
             EXPECT_EQ(d.prop(c, "SourceDocument").toString(), d.f.dir.filePath(QStringLiteral("logo.png")));
             EXPECT_FALSE(c->embeddedImage().isNull()) << "the document's picture is kept";
         }},
        {"rectangle to line converts nothing", 101, 102, [](ControlDoor&, engine::ReportControl*) {},
         {"ControlType"}, [](ControlDoor&, engine::ReportControl*) {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own editor and report, so its records start empty.
        ControlDoor d;
        engine::ReportControl* control = d.add(c.from);
        c.prepare(d, control);
        // Given false and a control name, the write goes to that control alone, not to the
        // selection.
        d.e->Document().SetControlProps(QStringLiteral("ControlType"), false, control->name(), c.to);
        EXPECT_EQ(control->controlType(), c.to) << c.name;
        EXPECT_EQ(d.design(control)->ControlType(), c.to) << c.name;
        // The whole list is compared, so an extra, missing or reordered record fails the case.
        EXPECT_EQ(d.recordNames(), c.records) << c.name;
        c.check(d, control);
        // The whole conversion undoes in one step.
        d.e->Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(control->controlType(), c.from) << c.name;
        d.e->Document().RunUndoAction(UndoActionRedo);
        EXPECT_EQ(control->controlType(), c.to) << c.name;
    }
}

TEST(ControlDoor, ACaptionWithQuotesSurvivesTextBoxAndBack)
{
    // The captions include a lone quote, two quotes, and one that would close the literal and put
    // [Secret] into the expression if its quotes were not doubled.
    for (const QString& caption : {QStringLiteral(R"(He said "no" & left)"), QStringLiteral(R"(")"), QStringLiteral(R"("")"),
                                  QStringLiteral(R"(" & [Secret] & ")")}) {
        ControlDoor d;
        engine::ReportControl* label = d.add(100);
        label->SetProperty(QStringLiteral("Caption"), caption);
        d.e->Document().SetControlProps(QStringLiteral("ControlType"), false, label->name(), 109);
        // The value source is a text literal, never expression code.
        QString error;
        // mid(1) drops the leading equals sign; evaluating the rest must give back exactly the
        // caption.
        EXPECT_EQ(vb::CStr(d.r->Evaluate(label->GetProperty(QStringLiteral("ValueSource")).toString().mid(1), error)), caption)
            << caption.toStdString() << " " << error.toStdString();
        // Converting back to a label must restore the caption unchanged.
        d.e->Document().SetControlProps(QStringLiteral("ControlType"), false, label->name(), 100);
        EXPECT_EQ(label->GetProperty(QStringLiteral("Caption")).toString(), caption);
    }
}

TEST(ControlDoor, MalformedRichTextConvertsWithoutACrashAndKeepsItsText)
{
    // The inputs are an unclosed group, stray closing braces, a hex escape cut short and a
    // trailing backslash.
    for (const QString& rtf : {QStringLiteral(R"({\rtf1{\fonttbl{\f0 DejaVu Sans;}}\f0 Hello {\b world)"),
                              QStringLiteral(R"({\rtf1 Hello}}} world)"), QStringLiteral(R"({\rtf1 Hello \'4)"),
                              QStringLiteral(R"({\rtf1 Hello \)")}) {
        ControlDoor d;
        engine::ReportControl* rich = d.add(161);
        rich->SetProperty(QStringLiteral("ValueSource"), rtf);
        d.e->Document().SetControlProps(QStringLiteral("ControlType"), false, rich->name(), 100);
        EXPECT_EQ(rich->controlType(), 100);
        // Only the word Hello is required to survive; the rest of the caption is left open.
        EXPECT_TRUE(rich->GetProperty(QStringLiteral("Caption")).toString().contains(QStringLiteral("Hello"))) << rtf.toStdString();
    }
}

TEST(ControlDoor, RenameUniqueDuplicateAndUndoRedo)
{
    ControlDoor d;
    engine::ReportControl* first = d.add(100, 12, QStringLiteral("Label1"));
    d.add(100, 12, QStringLiteral("Label2"));

    // A duplicate (ignoring case): warning box, no change, no record.
    d.e->Document().SetControlProps(QStringLiteral("Name"), false, QStringLiteral("Label1"), QStringLiteral("LABEL2"));
    // The fixture's dialog recorder logs each MessageBox call, and exactly one warning is
    // expected.
    ASSERT_EQ(d.f.dialogs.callsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(d.f.dialogs.callsOf(QStringLiteral("MessageBox")).front().args.at(0).toString(),
              foundation::ResText(QStringLiteral("idErrNameNoUnique")));
    // The resource text must not be empty, so the comparison above cannot pass on two empty
    // strings.
    EXPECT_FALSE(foundation::ResText(QStringLiteral("idErrNameNoUnique")).isEmpty());
    EXPECT_EQ(first->name(), QStringLiteral("Label1"));
    EXPECT_TRUE(d.records().empty());

    // Unique: the record names the control by its new name.
    d.e->Document().SetControlProps(QStringLiteral("Name"), false, QStringLiteral("Label1"), QStringLiteral("Greeting"));
    EXPECT_EQ(first->name(), QStringLiteral("Greeting"));
    // The design control's Tag follows the new name.
    EXPECT_EQ(d.design(first)->Tag(), QStringLiteral("Greeting"));
    ASSERT_EQ(d.records().size(), 1u);
    EXPECT_EQ(d.records().front().ControlName, QStringLiteral("Greeting"));
    EXPECT_EQ(d.records().front().OldValue.toString(), QStringLiteral("Label1"));
    EXPECT_EQ(d.records().front().NewValue.toString(), QStringLiteral("Greeting"));
    EXPECT_TRUE(d.e->PreviewRebuildPending());
    // A later record of the same control in the same step.
    d.e->Document().SetControlProps(QStringLiteral("Caption"), false, QStringLiteral("Greeting"), QStringLiteral("Hello"));

    // Rename and caption share one undo group, so one undo restores both the old name and the
    // empty caption.
    d.e->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(first->name(), QStringLiteral("Label1"));
    EXPECT_EQ(d.design(first)->Tag(), QStringLiteral("Label1"));
    EXPECT_EQ(first->GetProperty(QStringLiteral("Caption")).toString(), QString());
    d.e->Document().RunUndoAction(UndoActionRedo);
    // The rename record names the control Greeting while it is still called Label1, so redo must
    // find it by the record's old value. The caption record then finds it under Greeting.
    EXPECT_EQ(first->name(), QStringLiteral("Greeting")) << "redo finds the control under its old name";
    EXPECT_EQ(first->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("Hello"));
    // A second undo after the redo goes back to Label1 again.
    d.e->Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(first->name(), QStringLiteral("Label1"));
}

TEST(ControlDoor, SourceDocumentIsWrittenEvenWhenUnchanged)
{
    ControlDoor d;
    engine::ReportControl* frame = d.add(114);
    const QString path = d.f.dir.filePath(QStringLiteral("doc.png"));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    picture.save(path);
    frame->SetProperty(QStringLiteral("SourceDocument"), path);
    // A direct SetProperty stores only the path, and no picture is loaded yet.
    ASSERT_TRUE(frame->embeddedImage().isNull());
    // Writing the same path again still loads the picture into both the engine control and the
    // design control, although the value does not change.
    d.e->Document().SetControlProps(QStringLiteral("SourceDocument"), false, frame->name(), path);
    EXPECT_FALSE(frame->embeddedImage().isNull()) << "the forced write took the document's picture";
    EXPECT_FALSE(d.design(frame)->Image().isNull());
    EXPECT_TRUE(d.records().empty()) << "nothing changed that undo could restore";
}

TEST(ControlDoor, ReadOverTheSelection)
{
    ControlDoor d;
    engine::ReportControl* a = d.add(100);
    engine::ReportControl* b = d.add(100);
    engine::ReportControl* c = d.add(109);
    a->SetProperty(QStringLiteral("Caption"), QStringLiteral("x"));
    b->SetProperty(QStringLiteral("Caption"), QStringLiteral("x"));
    c->SetProperty(QStringLiteral("Caption"), QStringLiteral("y"));
    // A raw attribute holding Null on one control.
    a->SetProperty(QStringLiteral("!Note"), vb::Null());
    b->SetProperty(QStringLiteral("!Note"), QStringLiteral("n"));

    struct Case {
        const char* name;
        QList<const engine::ReportControl*> selected;
        const char* property;
        bool onlyFirst;
        QVariant expected;
    };
    // With nothing selected the result is an invalid QVariant, and differing values give an empty
    // string. In the Null case, a's Null and b's n do not count as different: the result is Null.
    const Case cases[] = {
        {"none", {}, "Caption", false, QVariant()},
        {"one", {c}, "Caption", false, QStringLiteral("y")},
        {"two equal", {a, b}, "Caption", false, QStringLiteral("x")},
        {"two different", {a, c}, "Caption", false, QString()},
        {"two different, only the first", {a, c}, "Caption", true, QStringLiteral("x")},
        {"only the first by index, not by joining", {c, a}, "Caption", true, QStringLiteral("x")},
        {"a Null compares equal", {a, b}, "!Note", false, vb::Null()},
    };
    for (const Case& k : cases) {
        d.selectOnly(k.selected);
        // An empty control name makes ControlProps read over the selection. With onlyFirst it
        // reads the selected control that is first in index order, here a, which was added before
        // c.
        const QVariant value = d.e->Document().ControlProps(QString::fromLatin1(k.property), k.onlyFirst, QString());
        // Both type and display text are compared so that invalid, empty-string and Null results
        // are told apart.
        EXPECT_EQ(vb::varType(value), vb::varType(k.expected)) << k.name;
        EXPECT_EQ(vb::DisplayText(value), vb::DisplayText(k.expected)) << k.name;
    }
    // A read by name ignores the selection, and an unknown name gives an invalid QVariant.
    EXPECT_EQ(d.e->Document().ControlProps(QStringLiteral("Caption"), false, c->name()).toString(), QStringLiteral("y"));
    EXPECT_FALSE(d.e->Document().ControlProps(QStringLiteral("Caption"), false, QStringLiteral("Nobody")).isValid());
}

TEST(ControlDoor, GeometryGrowsTheBandAndAlignmentAsksForNoRebuild)
{
    ControlDoor d;
    engine::ReportControl* label = d.add(100);
    const qint32 bandHeight = d.e->TablSectionCtrl(12)->SectionHeight();

    d.e->Document().SetControlProps(QStringLiteral("Left"), false, label->name(), 1000);
    QStringList controlRecords;
    // Records with an empty ControlName are skipped, so only the records of the label itself are
    // compared.
    for (const UndoRecord& record : d.records())
        if (!record.ControlName.isEmpty())
            controlRecords << record.PropertyName;
    EXPECT_EQ(controlRecords, QStringList{"Left"});
    EXPECT_EQ(d.design(label)->ControlLeft(), 1000);
    EXPECT_TRUE(d.e->PreviewRebuildPending());

    // The top is placed 500 twips below the band's bottom, so the band must grow to at least the
    // top plus the label's height.
    d.e->Document().SetControlProps(QStringLiteral("Top"), false, label->name(), bandHeight + 500);
    const qint32 need = bandHeight + 500 + vb::CLng(label->GetProperty(QStringLiteral("Height")));
    EXPECT_GE(vb::CLng(d.r->Sections()->Item(12)->GetProperty(QStringLiteral("Height"))), need);
    // The surface may fall short of the engine height by up to one pixel of 15 twips.
    EXPECT_GE(d.e->TablSectionCtrl(12)->SectionHeight(), need - 15) << "the band shows whole pixels";

    // A second editor is used so that the rebuild flag set by the writes above cannot hide the
    // result.
    ControlDoor quiet;
    engine::ReportControl* other = quiet.add(100);
    quiet.e->Document().SetControlProps(QStringLiteral("Alignment"), false, other->name(), 2);
    EXPECT_EQ(vb::CLng(other->GetProperty(QStringLiteral("Alignment"))), 2);
    // Alignment asks for no preview rebuild; the refresh timer runs instead.
    EXPECT_FALSE(quiet.e->PreviewRebuildPending());
    EXPECT_TRUE(quiet.e->timRefresh()->isActive());
}

TEST(ControlDoor, SelectedControlsAreWrittenInIndexOrderAndTheTemplateNever)
{
    ControlDoor d;
    engine::ReportControl* a = d.add(100);
    engine::ReportControl* b = d.add(109);
    engine::ReportControl* c = d.add(101);
    // Selected the other way round: the writes still go in index order.
    d.selectOnly({b, a});
    // An empty name with false writes every selected control. c is not selected and keeps its
    // colour.
    d.e->Document().SetControlProps(QStringLiteral("ForeColor"), false, QString(), 255);
    EXPECT_EQ(vb::CLng(a->GetProperty(QStringLiteral("ForeColor"))), 255);
    EXPECT_EQ(vb::CLng(b->GetProperty(QStringLiteral("ForeColor"))), 255);
    EXPECT_NE(vb::CLng(c->GetProperty(QStringLiteral("ForeColor"))), 255);
    ASSERT_EQ(d.records().size(), 2u);
    // The records follow index order: a, added first, comes before b.
    EXPECT_EQ(d.records().front().ControlName, a->name());
    EXPECT_EQ(d.records().back().ControlName, b->name());
    EXPECT_EQ(d.design(a)->ForeColor(), 255);
    // Only the first in index order, however it was selected.
    d.e->InitNewUndoGroup();
    // With onlyFirst true, only a, first in index order, is written.
    d.e->Document().SetControlProps(QStringLiteral("BackColor"), true, QString(), 255);
    EXPECT_EQ(vb::CLng(a->GetProperty(QStringLiteral("BackColor"))), 255);
    EXPECT_NE(vb::CLng(b->GetProperty(QStringLiteral("BackColor"))), 255);

    // A control whose link names no design control is written, the template
    // is left alone.
    d.e->Document().LinkDesignControl(*c, 0);
    d.e->Document().SetControlProps(QStringLiteral("Caption"), false, c->name(), QStringLiteral("z"));
    EXPECT_EQ(c->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("z"));
    EXPECT_TRUE(d.e->TablCtl(0)->Text().isEmpty());
}

namespace {

// What the design control shows, on white, as its layer paints it.
QImage pictureOf(const TablControl& control)
{
    // The control is rendered onto a white image of its own size, so two controls can be compared
    // pixel by pixel.
    QImage picture(control.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    control.render(&picture);
    return picture;
}

} // namespace

// A value written through the document goes into the engine control alone:
// the design control shows it by taking it from there, as a control loaded
// afresh from the engine shows it, and asks its layer for one repaint. What
// the document announces before it writes shows nothing by itself.
TEST(ControlDoor, TheDesignControlShowsWhatItsEngineControlHolds)
{
    ControlDoor d;
    // The editor is shown and exposed so its design controls are visible and a layer exists to
    // paint them.
    d.e->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.e));
    engine::ReportControl* label = d.add(100);
    d.e->Document().SetControlProps(QStringLiteral("Caption"), false, label->name(), QStringLiteral("Shown"));
    d.e->Document().SetControlProps(QStringLiteral("BackStyle"), false, label->name(), 1);
    // The selection is cleared so that no grab handles appear in the pictures.
    d.e->Tools().Selection().SelectControls(false, -1);
    TablControl* design = d.design(label);
    ASSERT_TRUE(design && design->isVisible());
    DesignControlLayer* layer = DesignControlLayer::existing(design->Container());
    ASSERT_TRUE(layer);

    struct Case {
        const char* property;
        QVariant value;
    };
    const Case cases[] = {
        {"Caption", QStringLiteral("Written")}, {"ForeColor", 255},      {"FontSize", 14},
        {"FontBold", true},                     {"FontItalic", true},    {"Alignment", 2},
        {"BackColor", 0x00FFFF},                {"BorderStyle", 1},
        {"BorderColor", 0xFF0000},              {"BorderWidth", 3},      {"FontName", QStringLiteral("DejaVu Serif")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // Waiting until no repaint is pending, for up to 10 seconds, makes the count read after
        // the write belong to this write alone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return layer->pendingRectangles() == 0; }, 10000));
        const QImage before = pictureOf(*design);
        d.e->Document().SetControlProperty(label, QString::fromLatin1(c.property), c.value);
        EXPECT_EQ(layer->pendingRectangles(), 1) << "one repaint for one value";
        const QImage shown = pictureOf(*design);
        // The picture must change, so each case writes a value different from what the control
        // held before it.
        EXPECT_NE(shown, before);
        TablControl fresh;
        // A fresh design control built from the engine control at the same section top must paint
        // exactly what the written one shows.
        fresh.ApplyProperties(label, qint32(design->SectionTop()));
        EXPECT_EQ(shown, pictureOf(fresh));

        // Two announcements follow: the property in upper case with an invalid value, and CAPTION
        // with a value the engine does not hold. Neither may change the picture.
        Q_EMIT d.e->Document().ControlPropertyChanging(label->name(), QString::fromLatin1(c.property).toUpper(),
                                                       QVariant());
        Q_EMIT d.e->Document().ControlPropertyChanging(label->name(), QStringLiteral("CAPTION"),
                                                       QStringLiteral("Announced"));
        EXPECT_EQ(pictureOf(*design), shown) << "an announced value is not the engine's";
    }
}

// A value written straight into the engine control, with only the fact
// announced, is drawn and answered after the one repaint as a design control
// made afresh from the engine control draws and answers it: nothing the
// design control showed of an earlier state (another type, a style it knew)
// stays with it.
TEST(ControlDoor, NothingShownOfAnEarlierStateStays)
{
    ControlDoor d;
    d.e->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.e));
    d.e->Tools().Selection().SelectControls(false, -1);

    struct Write {
        const char* property;
        QVariant value;
    };
    struct Case {
        const char* name;
        int type;
        std::vector<Write> writes; // one fact announced after each
    };
    // Each case writes several values in turn to one new control. Only after each write is the
    // change announced, with no value given.
    const Case cases[] = {
        {"an oval that became a label", 101,
         {{"Shape", 2}, {"ControlType", 100}, {"Caption", QStringLiteral("Was an oval")}}},
        {"a right-aligned label that became a sub-report", 100,
         {{"Caption", QStringLiteral("Right")}, {"Alignment", 3}, {"ControlType", 112}}},
        {"a border style the control does not know after one it knows", 101,
         {{"BorderWidth", 2}, {"BorderStyle", 6}, {"BorderStyle", 9}}},
        {"a line turned up that became a rectangle", 102,
         {{"SlantUp", true}, {"ControlType", 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ReportControl* control = d.add(c.type);
        // Each new control is added to the same editor, so the selection is cleared again before
        // the pictures are taken.
        d.e->Tools().Selection().SelectControls(false, -1);
        TablControl* design = d.design(control);
        ASSERT_TRUE(design && design->isVisible());
        DesignControlLayer* layer = DesignControlLayer::existing(design->Container());
        ASSERT_TRUE(layer);
        for (const Write& w : c.writes) {
            SCOPED_TRACE(w.property);
            ASSERT_TRUE(QTest::qWaitFor([&] { return layer->pendingRectangles() == 0; }, 10000));
            // The value goes straight into the engine control and must be accepted.
            ASSERT_TRUE(control->SetProperty(QString::fromLatin1(w.property), w.value));
            // Only the control's name is announced; the design control must read the new state
            // from the engine control.
            Q_EMIT d.e->Document().ControlPropertyChanged(control->name());
            EXPECT_LE(layer->pendingRectangles(), 1) << "at most one repaint for one fact";

            TablControl fresh;
            fresh.ApplyProperties(control, qint32(design->SectionTop()));
            // Picture, type, shape, alignment, slant, text and font are all compared, so nothing
            // kept from an earlier state can pass unseen.
            EXPECT_EQ(pictureOf(*design), pictureOf(fresh));
            EXPECT_EQ(design->ControlType(), fresh.ControlType());
            EXPECT_EQ(design->Shape(), fresh.Shape());
            EXPECT_EQ(design->Alignment(), fresh.Alignment());
            EXPECT_EQ(design->SlantUp(), fresh.SlantUp());
            EXPECT_EQ(design->Text(), fresh.Text());
            EXPECT_EQ(design->Font(), fresh.Font());
        }
    }
}

// A selected line's grab handles sit on its ends: a line turned the other
// way shows them on its new ends at once, as a line selected afresh does.
TEST(ControlDoor, ASelectedLineTurnedShowsItsHandlesOnItsNewEnds)
{
    ControlDoor d;
    d.e->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.e));
    engine::ReportControl* line = d.add(102);
    TablControl* design = d.design(line);
    ASSERT_TRUE(design);
    // The line is turned up first and then back down, each time while selected.
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "turned up" : "turned down");
        d.selectOnly({line});
        // Each turn opens its own undo group.
        d.e->Document().InitNewUndoGroup();
        d.e->Document().SetControlProps(QStringLiteral("SlantUp"), false, line->name(), up);
        ASSERT_EQ(design->SlantUp(), up);
        const QImage shown = pictureOf(*design);
        d.selectOnly({line});
        // Selecting the line again must not move the handles, because they are already on the new
        // ends.
        EXPECT_EQ(shown, pictureOf(*design)) << "the handles stay where the line's ends were";
    }
}
