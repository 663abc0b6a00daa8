// The control property door on a document without a window: engine
// writes, their undo records, and what the view hears in which order.

#include "DocumentFixture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRenderer.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A new report whose controls the test makes; the history starts empty.
struct ControlDocument : DocumentFixture {
    ControlDocument()
    {
        doc.CreateReport();
        doc.PrepareNewReport();
        doc.InitNewUndoGroup();
    }
    engine::ReportControl* add(int type, int band = 12, const QString& name = QString())
    {
        return report()->AddControl(band, type, name);
    }
    QStringList recordNames() const
    {
        QStringList names;
        for (const UndoRecord& record : records())
            names << record.PropertyName;
        return names;
    }
};

} // namespace

TEST(ControlDocumentDoor, TheViewMirrorsBeforeAndAfterTheEngineWrite)
{
    struct Case {
        const char* name;
        QVariant value;
        QStringList heard;
    };
    const Case cases[] = {
        {"FontSize", 14, {"ControlPropertyChanging 3 FONTSIZE=14", "ControlPropertyChanged 3", "UndoStateChanged", "PreviewRebuildNeeded"}},
        {"Alignment", 2, {"ControlPropertyChanging 3 ALIGNMENT=2", "ControlPropertyChanged 3", "UndoStateChanged"}},
        {"Left", 400,
         {"ControlPropertyChanging 3 LEFT=400", "ControlGeometryChanged 3", "FitSectionToControls 12 unforced", "UndoStateChanged",
          "PreviewRebuildNeeded"}},
        {"Tag", "x", {"ControlPropertyChanged 3", "UndoStateChanged"}},
        {"Name", "Renamed", {"ControlRenamed 3 Renamed", "ControlPropertyChanged 3", "UndoStateChanged", "PreviewRebuildNeeded"}},
    };
    for (const Case& c : cases) {
        ControlDocument d;
        engine::ReportControl* label = d.add(100);
        d.view.designIndex.insert(label->name(), 3); // shown by design control 3
        d.doc.SetControlProperty(label, QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(d.view.calls, c.heard) << c.name;
        ASSERT_EQ(d.records().size(), 1u) << c.name;
        EXPECT_EQ(d.records().front().ControlName, label->name());
        EXPECT_EQ(d.records().front().SectionType, 12);
    }
}

TEST(ControlDocumentDoor, WithoutADesignControlOnlyTheEngineIsWritten)
{
    ControlDocument d;
    engine::ReportControl* label = d.add(100);
    d.doc.SetControlProperty(label, QStringLiteral("FontSize"), 14);
    EXPECT_EQ(d.view.calls, (QStringList{"UndoStateChanged", "PreviewRebuildNeeded"}));
    EXPECT_EQ(vb::CLng(label->GetProperty(QStringLiteral("FontSize"))), 14);
    // An unchanged value leaves no record and tells nothing.
    d.view.calls.clear();
    d.doc.SetControlProperty(label, QStringLiteral("FontSize"), 14);
    EXPECT_TRUE(d.view.calls.isEmpty());
    EXPECT_EQ(d.records().size(), 1u);
}

TEST(ControlDocumentDoor, ATakenNameIsRefusedWithoutARecord)
{
    ControlDocument d;
    engine::ReportControl* first = d.add(100, 12, QStringLiteral("Label1"));
    d.add(100, 12, QStringLiteral("Label2"));
    d.doc.SetControlProperty(first, QStringLiteral("Name"), QStringLiteral("LABEL2"));
    EXPECT_EQ(d.view.calls, QStringList{"ControlNameNotUnique"});
    EXPECT_EQ(first->name(), QStringLiteral("Label1"));
    EXPECT_TRUE(d.records().empty());
}

TEST(ControlDocumentDoor, AChangedTypeConvertsTheContentBeforeItsRecord)
{
    ControlDocument d;
    engine::ReportControl* label = d.add(100);
    label->SetProperty(QStringLiteral("Caption"), QStringLiteral(R"(Say "hi")"));
    d.doc.SetControlProperty(label, QStringLiteral("ControlType"), 109);
    EXPECT_EQ(label->controlType(), 109);
    EXPECT_EQ(label->GetProperty(QStringLiteral("ValueSource")).toString(), QStringLiteral(R"(="Say ""hi""")"));
    EXPECT_EQ(d.recordNames(), (QStringList{"ValueSource", "Caption", "ControlType"}));
    EXPECT_EQ(d.view.calls.filter(QStringLiteral("ControlTypeChanged")).size(), 1);
    EXPECT_EQ(d.view.calls.last(), QStringLiteral("UndoStateChanged"));
}

TEST(ControlDocumentDoor, ReadsTheCommonValueOfSeveralControls)
{
    ControlDocument d;
    engine::ReportControl* a = d.add(100, 12, QStringLiteral("A"));
    engine::ReportControl* b = d.add(100, 12, QStringLiteral("B"));
    a->SetProperty(QStringLiteral("FontSize"), 10);
    b->SetProperty(QStringLiteral("FontSize"), 10);
    EXPECT_EQ(vb::CLng(d.doc.ControlProps(QStringLiteral("FontSize"), {a, nullptr, b})), 10);
    b->SetProperty(QStringLiteral("FontSize"), 12);
    EXPECT_EQ(d.doc.ControlProps(QStringLiteral("FontSize"), {a, b}), QVariant(QString()));
    EXPECT_EQ(vb::CLng(d.doc.ControlProps(QStringLiteral("FontSize"), QStringLiteral("b"))), 12);
    EXPECT_FALSE(d.doc.ControlProps(QStringLiteral("FontSize"), QStringLiteral("missing")).isValid());
}

// The read over several controls compares what each shows: a weight its
// bold flag raises, the report's font where it has none of its own; values
// of every kind the table holds, equal and unequal.
TEST(ControlDocumentDoor, ReadsTheShownValueCommonToSeveralControls)
{
    using Set = std::function<void(engine::ReportControl&)>;
    const auto set = [](const char* name, const QVariant& value) {
        return Set([=](engine::ReportControl& c) { c.SetProperty(QString::fromLatin1(name), value); });
    };
    const Set none = [](engine::ReportControl&) {};
    struct Case {
        const char* name;
        const char* property;
        Set first, second;
        QVariant expected;
    };
    const QVariant differ = QString();
    const Case cases[] = {
        {"bold by its flag beside bold by its weight", "FontWeight", set("FontBold", true), set("FontWeight", 700),
         QVariant::fromValue<qint16>(700)},
        {"bold by its flag beside normal", "FontWeight", set("FontBold", true), none, differ},
        {"both normal", "FontWeight", none, none, QVariant::fromValue<qint16>(400)},
        {"the report's font beside the same named", "FontName", none, set("FontName", "Tahoma"), QStringLiteral("Tahoma")},
        {"the report's font beside another", "FontName", none, set("FontName", "Arial"), differ},
        {"the font names differ in case only", "FontName", set("FontName", "arial"), set("FontName", "Arial"), differ},
        {"equal single", "FontSize", set("FontSize", 10.5), set("FontSize", 10.5), QVariant::fromValue<float>(10.5f)},
        {"unequal single", "FontSize", set("FontSize", 10.5), set("FontSize", 11), differ},
        {"equal integer", "Alignment", set("Alignment", 2), set("Alignment", 2), QVariant::fromValue<qint16>(2)},
        {"unequal integer", "Alignment", set("Alignment", 2), none, differ},
        {"equal long", "ForeColor", set("ForeColor", 255), set("ForeColor", 255), QVariant::fromValue<qint32>(255)},
        {"unequal long", "ForeColor", set("ForeColor", 255), none, differ},
        {"equal flag", "FontItalic", set("FontItalic", true), set("FontItalic", true), QVariant(true)},
        {"unequal flag", "FontItalic", set("FontItalic", true), none, differ},
        {"equal text", "Caption", set("Caption", "x"), set("Caption", "x"), QStringLiteral("x")},
        {"unequal text", "Caption", set("Caption", "x"), set("Caption", "y"), differ},
        {"a name the control answers itself", "ControlType", none, none, QVariant::fromValue<qint32>(100)},
        {"names differ", "Name", none, none, differ},
        {"a raw attribute", "!Note", set("!Note", "n"), set("!Note", "n"), QStringLiteral("n")},
        {"a raw attribute set on one", "!Note", set("!Note", "n"), none, differ},
    };
    for (const Case& k : cases) {
        ControlDocument d;
        d.report()->SetProperty(QStringLiteral("FontName"), QStringLiteral("Tahoma"));
        engine::ReportControl* a = d.add(100, 12, QStringLiteral("A"));
        engine::ReportControl* b = d.add(100, 12, QStringLiteral("B"));
        k.first(*a);
        k.second(*b);
        const QString property = QString::fromLatin1(k.property);
        const QVariant read = d.doc.ControlProps(property, {a, b});
        EXPECT_EQ(vb::varType(read), vb::varType(k.expected)) << k.name;
        EXPECT_EQ(vb::DisplayText(read), vb::DisplayText(k.expected)) << k.name;
        // Each control alone reads as the door shows it.
        EXPECT_EQ(vb::DisplayText(d.doc.ControlProps(property, {a})), vb::DisplayText(d.doc.ShownControlValue(*a, property)))
            << k.name;
        EXPECT_EQ(vb::DisplayText(d.doc.ControlProps(property, QStringLiteral("B"))),
                  vb::DisplayText(d.doc.ShownControlValue(*b, property)))
            << k.name;
    }
}

TEST(ControlDocumentDoor, PairedAndNestedWritesRecordInOrder)
{
    struct Case {
        const char* name;
        QVariant value;
        std::function<void(engine::ReportControl*)> prepare;
        QStringList records;
        const char* other; // the engine property written alongside
        QVariant otherValue;
    };
    const Case cases[] = {
        // Bold is kept in two properties; the other follows in the same
        // step, recorded, so that an undo gives both back exactly.
        {"FontBold", true, [](engine::ReportControl*) {}, {"FontBold", "FontWeight"}, "FontWeight", 700},
        {"FontBold", false, [](engine::ReportControl* c) { c->SetProperty("FontBold", true); }, {"FontBold"}, "FontWeight", 400},
        {"FontBold", false,
         [](engine::ReportControl* c) {
             c->SetProperty("FontBold", true);
             c->SetProperty("FontWeight", 800);
         },
         {"FontBold", "FontWeight"}, "FontWeight", 400},
        {"FontWeight", 700, [](engine::ReportControl*) {}, {"FontWeight", "FontBold"}, "FontBold", true},
        {"FontWeight", 600, [](engine::ReportControl* c) { c->SetProperty("FontBold", true); }, {"FontWeight"}, "FontBold", true},
        {"FontWeight", 400,
         [](engine::ReportControl* c) {
             c->SetProperty("FontBold", true);
             c->SetProperty("FontWeight", 700);
         },
         {"FontWeight", "FontBold"}, "FontBold", false},
        {"BorderColor", 255, [](engine::ReportControl* c) { c->SetProperty("BorderStyle", 0); }, {"BorderStyle", "BorderColor"},
         "BorderStyle", 1},
        {"BorderColor", 255, [](engine::ReportControl* c) { c->SetProperty("BorderStyle", 2); }, {"BorderColor"}, "BorderStyle", 2},
    };
    for (const Case& c : cases) {
        ControlDocument d;
        engine::ReportControl* label = d.add(100);
        c.prepare(label);
        d.doc.SetControlProperty(label, QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(d.recordNames(), c.records) << c.name;
        EXPECT_TRUE(vb::equals(label->GetProperty(QString::fromLatin1(c.other)), c.otherValue)) << c.name;
    }
}


// Every write that changes what prints leaves the engine's kept pages out of
// date, so that a preview shown later lays them out anew; a write that only
// changes the designer (the tag) leaves them as they are.
TEST(ControlDocumentDoor, APrintedChangeOutdatesTheKeptPagesAlsoOnUndo)
{
    struct Case {
        int type;
        const char* name;
        QVariant value;
        bool outdates;
    };
    const Case cases[] = {
        {109, "PrintCondition", "False", true},  {109, "CanGrow", true, true},        {109, "Visible", false, true},
        {109, "HideDuplicates", true, true},     {109, "RunningSum", 1, true},        {103, "PictureType", 1, true},
        {103, "PictureAlignment", 0, true},      {103, "PictureTiling", true, true},  {103, "FlipHorizontal", true, true},
        {106, "CheckedChar", "o", true},         {101, "SpecialEffect", 1, true},     {109, "Tag", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlDocument d;
        engine::ReportControl* control = d.add(c.type);
        d.view.designIndex.insert(control->name(), 3);
        const QVariant old = control->GetProperty(QLatin1String(c.name));
        const auto outdated = [&] { return vb::CBool(d.report()->GetProperty(QStringLiteral("NeedRefresh"))); };
        d.report()->SetProperty(QStringLiteral("NeedRefresh"), false);
        d.doc.SetControlProperty(control, QLatin1String(c.name), c.value);
        ASSERT_NE(vb::CStr(control->GetProperty(QLatin1String(c.name))), vb::CStr(old));
        EXPECT_EQ(outdated(), c.outdates);
        EXPECT_EQ(d.view.calls.contains(QStringLiteral("PreviewRebuildNeeded")), c.outdates);

        d.report()->SetProperty(QStringLiteral("NeedRefresh"), false);
        d.doc.RunUndoAction(UndoActionUndo);
        EXPECT_EQ(vb::CStr(control->GetProperty(QLatin1String(c.name))), vb::CStr(old));
        EXPECT_EQ(outdated(), c.outdates) << "undo";
        d.report()->SetProperty(QStringLiteral("NeedRefresh"), false);
        d.doc.RunUndoAction(UndoActionRedo);
        EXPECT_EQ(vb::CStr(control->GetProperty(QLatin1String(c.name))), vb::CStr(c.value));
        EXPECT_EQ(outdated(), c.outdates) << "redo";
    }
}

// A picture file chosen for an image that holds an embedded picture: undo
// gives the embedded picture back, redo the chosen one; nothing is lost.
TEST(ControlDocumentDoor, UndoOfAChosenPictureFileGivesTheEmbeddedPictureBack)
{
    const auto png = [](Qt::GlobalColor colour) {
        QImage image(16, 12, QImage::Format_ARGB32);
        image.fill(colour);
        return testsupport::imageFile(image, "PNG");
    };
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("chosen.png"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png(Qt::blue));
    file.close();

    ControlDocument d;
    engine::ReportControl* image = d.add(103);
    engine::ReportPicture embedded;
    const QByteArray embeddedBytes = png(Qt::red);
    ASSERT_NE(d.report()->pictureDecoder().decode(embeddedBytes, embedded), engine::PictureDecoder::Result::Unreadable);
    image->setPicture(embedded);

    d.doc.InitNewUndoGroup();
    d.doc.SetControlProperty(image, QStringLiteral("Picture"), chosen);
    EXPECT_EQ(image->picture().bytes(), png(Qt::blue));
    d.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(image->GetProperty(QStringLiteral("Picture")).toString(), QString());
    EXPECT_EQ(image->picture().bytes(), embeddedBytes) << "the embedded picture is back";
    EXPECT_EQ(image->embeddedImage().pixelColor(0, 0), QColor(Qt::red));
    d.doc.RunUndoAction(UndoActionRedo);
    EXPECT_EQ(image->GetProperty(QStringLiteral("Picture")).toString(), chosen);
    EXPECT_EQ(image->picture().bytes(), png(Qt::blue));
    d.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(image->picture().bytes(), embeddedBytes) << "and again after a redo";
}

// The selection's controls come in the order their window shows them (by
// the design control each is linked to), whatever order they joined in;
// those without a design control follow, a name the report lacks is left out.
TEST(ControlDocumentDoor, TheSelectedControlsComeInTheOrderOfTheirView)
{
    ControlDocument d;
    const struct {
        const char* name;
        int type;
        int designIndex; // 0: no design control
    } controls[] = {{"A", 100, 3}, {"B", 100, 1}, {"C", 100, 2}, {"D", 100, 0}};
    for (const auto& c : controls) {
        engine::ReportControl* control = d.add(c.type, 12, QString::fromLatin1(c.name));
        if (c.designIndex > 0)
            d.doc.LinkDesignControl(*control, c.designIndex);
    }
    EXPECT_EQ(d.doc.SelectedControlType(), 0);
    for (const char* name : {"D", "Gone", "A", "C", "B"})
        d.doc.Selection().SelectControl(QString::fromLatin1(name), true);
    QStringList names;
    for (const engine::ReportControl* control : d.doc.SelectedControls())
        names << control->name();
    EXPECT_EQ(names, (QStringList{"B", "C", "A", "D"}));
    EXPECT_EQ(d.doc.FirstSelectedControl()->name(), QStringLiteral("B"));
    EXPECT_EQ(d.doc.SelectedControlType(), 100);
    d.doc.Selection().SelectControl(QStringLiteral("B"), false);
    d.doc.Selection().SelectControl(QStringLiteral("C"), false);
    d.doc.Selection().SelectControl(QStringLiteral("A"), false);
    EXPECT_EQ(d.doc.FirstSelectedControl()->name(), QStringLiteral("D")); // no link: the first that joined
    for (const char* name : {"A", "C", "B"})
        d.doc.Selection().SelectControl(QString::fromLatin1(name), true);

    d.add(109, 12, QStringLiteral("E"));
    d.doc.Selection().SelectControl(QStringLiteral("E"), true);
    EXPECT_EQ(d.doc.SelectedControlType(), -1);
    d.doc.Selection().SelectControl(QStringLiteral("E"), false);
    EXPECT_EQ(d.doc.SelectedControlType(), 100);
}

// The door over the selection: a read gives the common value (the first
// control's alone when asked), a write reaches every selected control in
// the order of their view (the first alone when asked) or the control
// named, records one undo step that gives the old values back, and tells
// that the preview is out of date, even when nothing was written.
TEST(ControlDocumentDoor, TheSelectionDoorReadsAndWritesTheSelectedControls)
{
    struct Case {
        const char* what;
        bool onlyFirst;
        const char* controlName;
        QStringList written; // in record order
    };
    const Case cases[] = {
        {"the whole selection", false, "", {"B", "A"}},
        {"the first of the selection", true, "", {"B"}},
        {"a control by name", false, "C", {"C"}},
        {"a control by name, whatever the flag", true, "a", {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlDocument d;
        int index = 0;
        for (const char* name : {"B", "A", "C"}) {
            engine::ReportControl* control = d.add(100, 12, QString::fromLatin1(name));
            d.doc.LinkDesignControl(*control, ++index);
            control->SetProperty(QStringLiteral("FontSize"), 10);
        }
        d.doc.Selection().SelectControl(QStringLiteral("A"), true);
        d.doc.Selection().SelectControl(QStringLiteral("B"), true);
        d.report()->Controls()->Item(QStringLiteral("A"))->SetProperty(QStringLiteral("FontSize"), 12);
        EXPECT_EQ(d.doc.ControlProps(QStringLiteral("FontSize"), false, QString()), QVariant(QString()));
        EXPECT_EQ(vb::CLng(d.doc.ControlProps(QStringLiteral("FontSize"), true, QString())), 10); // B comes first
        EXPECT_EQ(vb::CLng(d.doc.ControlProps(QStringLiteral("FontSize"), false, QStringLiteral("a"))), 12);
        d.view.calls.clear();

        d.doc.SetControlProps(QStringLiteral("FontSize"), c.onlyFirst, QString::fromLatin1(c.controlName), 14);

        QStringList written;
        for (const UndoRecord& record : d.records())
            written << record.ControlName;
        EXPECT_EQ(written, c.written);
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            const qint32 size = vb::CLng(d.report()->Controls()->Item(name)->GetProperty(QStringLiteral("FontSize")));
            EXPECT_EQ(size == 14, c.written.contains(name)) << name.toStdString();
        }
        EXPECT_EQ(d.view.calls.last(), QStringLiteral("PreviewOutdated 0"));
        d.doc.RunUndoAction(UndoActionUndo);
        EXPECT_EQ(vb::CLng(d.report()->Controls()->Item(QStringLiteral("A"))->GetProperty(QStringLiteral("FontSize"))), 12);
        EXPECT_EQ(vb::CLng(d.report()->Controls()->Item(QStringLiteral("B"))->GetProperty(QStringLiteral("FontSize"))), 10);
        EXPECT_EQ(vb::CLng(d.report()->Controls()->Item(QStringLiteral("C"))->GetProperty(QStringLiteral("FontSize"))), 10);
    }

    // Without a selection nothing is read or written; the preview still hears.
    ControlDocument d;
    d.add(100, 12, QStringLiteral("A"));
    EXPECT_FALSE(d.doc.ControlProps(QStringLiteral("FontSize"), true, QString()).isValid());
    d.doc.SetControlProps(QStringLiteral("FontSize"), false, QString(), 14);
    EXPECT_TRUE(d.records().empty());
    EXPECT_EQ(d.view.calls, QStringList{QStringLiteral("PreviewOutdated 0")});
}

// The selected band counts while its window shows it: a group band only
// while its grouping level is on.
TEST(ControlDocumentDoor, TheSelectedBandIsOneThatIsShown)
{
    ControlDocument d;
    EXPECT_EQ(d.doc.SelectedBand(), -1);
    d.doc.Selection().SelectBand(12, true);
    EXPECT_EQ(d.doc.SelectedBand(), 12);
    ASSERT_TRUE(d.doc.AddGroupLevel(2));
    d.doc.Selection().SelectBand(2, true);
    EXPECT_EQ(d.doc.SelectedBand(), 2);
    ASSERT_TRUE(d.doc.RemoveGroupLevel(2));
    EXPECT_EQ(d.doc.Selection().Band(), 2);
    EXPECT_EQ(d.doc.SelectedBand(), -1);
    d.doc.Selection().SelectBand(ReportDocument::LayoutBand, true);
    EXPECT_EQ(d.doc.SelectedBand(), ReportDocument::LayoutBand);
}

// The selection answers as a list kept in join order would, through long
// runs of joins, leaves, renames and removes, whatever the case of the names.
TEST(ControlDocumentDoor, TheSelectionKeepsItsJoinOrderThroughLeavesRenamesAndRemoves)
{
    ControlDocument d;
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << d.add(100)->name();
    ReportSelection& selection = d.doc.Selection();
    QStringList model; // the selection as the user made it
    auto held = [&](const QString& name) {
        for (qsizetype i = 0; i < model.size(); ++i)
            if (model[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    };
    unsigned seed = 11;
    auto next = [&](unsigned bound) { return (seed = seed * 1103515245u + 12345u) / 65536u % bound; };
    int renamed = 0;
    for (int step = 0; step < 6000; ++step) {
        const qsizetype pick = qsizetype(next(unsigned(names.size())));
        const QString name = next(3) == 0 ? names[pick].toUpper() : names[pick];
        switch (next(8)) {
        case 0: { // the document renamed it
            const QString newName = QStringLiteral("Renamed%1").arg(++renamed);
            selection.ControlRenamed(name, newName);
            if (const qsizetype at = held(name); at >= 0)
                model[at] = newName;
            names[pick] = newName;
            break;
        }
        case 1: // removed and another took its place in the report
            selection.ControlRemoved(name);
            if (const qsizetype at = held(name); at >= 0)
                model.removeAt(at);
            names[pick] = QStringLiteral("Other%1").arg(step);
            break;
        case 2:
        case 3:
        case 4:
            selection.SelectControl(name, false);
            if (const qsizetype at = held(name); at >= 0)
                model.removeAt(at);
            break;
        default:
            selection.SelectControl(name, true);
            if (held(name) < 0)
                model << name;
        }
        ASSERT_EQ(selection.Count(), model.size()) << "step " << step;
        ASSERT_EQ(selection.Contains(name), held(name) >= 0) << "step " << step;
        if (step % 97 == 0 || step > 5990) {
            ASSERT_EQ(selection.Controls(), model) << "step " << step;
        }
    }
}

TEST(ControlDocumentDoor, SelectingAndDeselectingCostTheSameInAnySelection)
{
    // A control leaving the selection was once compared with every selected
    // name: 8,000 joins and leaves made 1.5 million compares.
    ControlDocument d;
    QStringList names;
    for (int i = 0; i < 8000; ++i)
        names << d.add(100)->name();
    ReportSelection& selection = d.doc.Selection();
    const double ratio = testsupport::fourfoldCostRatio(2000, [&](int n) {
        for (int i = 0; i < n; ++i)
            selection.SelectControl(names[i], true);
        ASSERT_EQ(selection.Count(), n);
        for (int i = 0; i < n; ++i)
            selection.SelectControl(names[i].toLower(), false);
        ASSERT_EQ(selection.Count(), 0);
        ASSERT_TRUE(selection.Controls().isEmpty());
    });
    EXPECT_LT(ratio, 8.0) << "four times the controls cost " << ratio << " times the time";
}

namespace {

QStringList drawingOrderOf(const engine::Report& report)
{
    QStringList names;
    for (const engine::ReportControl* control : *report.Controls())
        names << control->name();
    return names;
}

} // namespace

// An undo of a delete puts each control back at its place in the drawing
// order, whichever were taken and in whichever order they were named; the
// window hears of each once, after all stand in their places, and the
// operation's change names each once. A redo takes them again, a second
// undo brings them back alike.
TEST(ControlDocumentDoor, UndoOfADeletePutsEveryControlBackInItsPlace)
{
    ControlDocument d;
    for (int i = 0; i < 24; ++i)
        d.add(100, i % 2 == 0 ? 12 : 1);
    const QStringList before = drawingOrderOf(*d.report());
    const int n = int(before.size());
    QList<int> everyOther, all, backwards;
    for (int i = 0; i < n; ++i) {
        all << i;
        backwards.prepend(i);
        if (i % 2 == 1)
            everyOther << i;
    }
    const struct {
        const char* what;
        QList<int> places; // in the drawing order, in the order named
    } cases[] = {
        {"contiguous", {5, 6, 7, 8, 9}},
        {"scattered", {1, 4, 5, 9, 17, 22}},
        {"scattered, named out of order", {17, 4, 22, 1, 9, 5}},
        {"the first", {0}},
        {"the last", {n - 1}},
        {"every other", everyOther},
        {"all", all},
        {"all, named backwards", backwards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList taken;
        for (int place : c.places)
            taken << before.at(place);
        QStringList left = before;
        for (const QString& name : taken)
            left.removeOne(name);
        d.doc.InitNewUndoGroup();
        d.doc.DeleteControls(taken);
        ASSERT_EQ(drawingOrderOf(*d.report()), left);
        for (int round = 0; round < 2; ++round) {
            d.view.calls.clear();
            d.view.edits.clear();
            d.doc.RunUndoAction(1);
            EXPECT_EQ(drawingOrderOf(*d.report()), before);
            QStringList heard;
            for (const QString& call : d.view.calls)
                if (call.startsWith(QLatin1String("ControlAdded ")))
                    heard << call.mid(13);
            QStringList backFirst = taken;
            std::reverse(backFirst.begin(), backFirst.end());
            EXPECT_EQ(heard, backFirst);
            ASSERT_EQ(d.view.edits.size(), 1u);
            EXPECT_EQ(d.view.edits.front().added, backFirst);
            d.doc.RunUndoAction(2);
            EXPECT_EQ(drawingOrderOf(*d.report()), left);
        }
        d.doc.RunUndoAction(1);
        ASSERT_EQ(drawingOrderOf(*d.report()), before);
    }
}

// Bringing controls forward and sending them back in one step agrees with
// moving one control after the other as each control's own ZOrder does:
// the last named foremost or rearmost, a control named twice where its
// last naming puts it, names in any case, names the report lacks left out.
TEST(ControlDocumentDoor, ReorderingAgreesWithOneControlAfterTheOther)
{
    ControlDocument d;
    for (int i = 0; i < 8; ++i)
        d.add(100);
    const QStringList start = drawingOrderOf(*d.report());
    const QStringList lists[] = {
        {},
        {start[3]},
        {start[0], start[7]},
        {start[7], start[0], start[4]},
        {start[2], start[5], start[2]},
        {start[1].toUpper(), start[6], QStringLiteral("NoSuchControl"), start[1]},
        start,
    };
    for (const bool toFront : {true, false})
        for (const QStringList& names : lists) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(toFront ? "forward" : "back", names.join(',')).toStdString());
            QStringList expected = drawingOrderOf(*d.report());
            for (const QString& name : names) {
                const auto it = std::find_if(expected.begin(), expected.end(),
                                             [&](const QString& held) { return held.compare(name, Qt::CaseInsensitive) == 0; });
                if (it == expected.end())
                    continue;
                const QString held = *it;
                expected.erase(it);
                if (toFront)
                    expected.append(held);
                else
                    expected.prepend(held);
            }
            d.doc.InitNewUndoGroup();
            d.doc.ReorderControls(names, toFront);
            EXPECT_EQ(drawingOrderOf(*d.report()), expected);
        }
}

// A document chosen for an object frame is decoded as a linked picture is:
// by the report's decoder, within its budget, no larger than the frame
// shows it; the file's bytes are kept whole. A picture the budget has no
// room left for keeps its bytes, shows the placeholder and is told once.
TEST(ControlDocumentDoor, AnObjectFramesDocumentIsDecodedForItsBoxWithinTheBudget)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("large.png"));
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_TRUE(large.save(document, "PNG"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Room for the document whole, not for it beside another picture.
    constexpr qint64 Budget = 7'000'000;
    const struct {
        const char* what;
        bool otherPicture; // the report holds a picture of 6 million pixels
        bool shown;
    } cases[] = {
        {"alone", false, true},
        {"beside a large picture", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PictureDecoder::setPixelBudget(Budget);
        ControlDocument d;
        engine::ReportPicture other;
        if (c.otherPicture) {
            QImage image(2500, 2400, QImage::Format_RGB32);
            image.fill(Qt::darkRed);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            ASSERT_EQ(d.report()->pictureDecoder().decode(png, other), engine::PictureDecoder::Result::Decoded);
        }
        const qint64 before = d.report()->pictureDecoder().decodedPixels();
        engine::ReportControl* frame = d.add(114);
        // One inch square: at the finest output no more than 1200 pixels a side.
        frame->SetProperty(QStringLiteral("Width"), 1440);
        frame->SetProperty(QStringLiteral("Height"), 1440);
        frame->SetProperty(QStringLiteral("SizeMode"), 1);
        QImage told;
        QObject::connect(&d.doc, &ReportDocument::ControlPictureChanged,
                         [&told](const QString&, const QImage& picture) { told = picture; });
        std::vector<qint32> errors;
        QObject::connect(d.report(), &engine::Report::Error,
                         [&errors](qint32 number, const QString&) { errors.push_back(number); });

        d.doc.SetControlProperty(frame, QStringLiteral("SourceDocument"), document);

        EXPECT_EQ(frame->picture().bytes(), bytes) << "the file is kept as it is";
        EXPECT_EQ(frame->picture().isPlaceholder(), !c.shown);
        ASSERT_FALSE(told.isNull());
        EXPECT_LE(told.width(), 1200);
        EXPECT_LE(told.height(), 1200);
        const qint64 decoded = d.report()->pictureDecoder().decodedPixels() - before;
        if (c.shown) {
            EXPECT_GT(decoded, 0) << "decoded by the report's decoder, within its budget";
        }
        EXPECT_LE(decoded, 2 * 1200 * 1200) << "no larger than the frame shows it";
        EXPECT_EQ(errors, c.shown ? std::vector<qint32>{} : std::vector<qint32>{engine::errPicturesNotShown});
    }
    engine::PictureDecoder::setPixelBudget(0);
}

// A write that puts a file's picture where the object held another: undo
// gives back exactly the bytes it held (none for none), whatever the named
// files hold by then, redo the chosen ones even when the file has gone
// since, and what an undo gave back is saved. A refused file changes
// nothing and records nothing.
TEST(ControlDocumentDoor, UndoOfAReplacedPictureGivesBackTheBytesHeldBefore)
{
    const auto png = [](Qt::GlobalColor colour) {
        QImage image(16, 12, QImage::Format_ARGB32);
        image.fill(colour);
        return testsupport::imageFile(image, "PNG");
    };
    using testsupport::writeFile;
    const QByteArray red = png(Qt::red), blue = png(Qt::blue), green = png(Qt::green);
    const auto decoded = [](engine::Report& report, const QByteArray& bytes) {
        engine::ReportPicture picture;
        if (!bytes.isEmpty())
            EXPECT_NE(report.pictureDecoder().decode(bytes, picture), engine::PictureDecoder::Result::Unreadable);
        return picture;
    };

    enum class Owner { ObjectFrame, Image, Report };
    struct Case {
        const char* what;
        Owner owner;
        const char* property;
        bool holdsPicture; // red embedded before the write
        bool namedBefore;  // names the red file before, which is changed on disk before the undo
        bool refused;      // the chosen file is beyond what a picture may be
    };
    const Case cases[] = {
        {"object frame holding embedded content", Owner::ObjectFrame, "SourceDocument", true, false, false},
        {"object frame holding another document", Owner::ObjectFrame, "SourceDocument", true, true, false},
        {"object frame holding nothing", Owner::ObjectFrame, "SourceDocument", false, false, false},
        {"object frame offered a refused file", Owner::ObjectFrame, "SourceDocument", true, false, true},
        {"image holding an embedded picture", Owner::Image, "Picture", true, false, false},
        {"image holding another file's picture", Owner::Image, "Picture", true, true, false},
        {"image holding nothing", Owner::Image, "Picture", false, false, false},
        {"image offered a refused file", Owner::Image, "Picture", true, false, true},
        {"report picture", Owner::Report, "XMLImage", true, false, false},
    };
    const auto restoreBudget = qScopeGuard([] { engine::PictureDecoder::setPixelBudget(0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlDocument d;
        const QString property = QString::fromLatin1(c.property);
        const QString oldFile = d.dir.filePath(QStringLiteral("old.png"));
        const QString chosen = d.dir.filePath(QStringLiteral("chosen.png"));
        ASSERT_TRUE(writeFile(oldFile, red));
        ASSERT_TRUE(writeFile(chosen, blue));
        const QByteArray held = c.holdsPicture ? red : QByteArray();
        const std::string before = c.holdsPicture ? "red" : "none";
        engine::ReportControl* control = nullptr;
        if (c.owner == Owner::Report) {
            d.report()->setPicture(decoded(*d.report(), held));
        } else {
            control = d.add(c.owner == Owner::ObjectFrame ? 114 : 103, 12, QStringLiteral("Held"));
            control->SetProperty(QStringLiteral("Width"), 2000);
            control->SetProperty(QStringLiteral("Height"), 1500);
            control->SetProperty(QStringLiteral("PictureType"), 0);
            if (c.namedBefore)
                control->SetProperty(property, oldFile);
            control->setPicture(decoded(*d.report(), held));
        }
        const QVariant named = control ? control->GetProperty(property) : QVariant();
        // The bytes held, by the name of the picture they are exactly.
        const auto bytes = [&](engine::Report& report) {
            engine::ReportControl* held = report.Controls()->Item(QStringLiteral("Held"));
            const QByteArray b = c.owner == Owner::Report ? report.picture().bytes()
                                 : held                   ? held->picture().bytes()
                                                          : QByteArray("(gone)");
            return b == red ? "red" : b == blue ? "blue" : b == green ? "green" : b.isEmpty() ? "none" : "other";
        };
        const auto write = [&] {
            if (control)
                d.doc.SetControlProperty(control, property, chosen);
            else
                d.doc.SetProperties(property, QString::fromLatin1(blue.toBase64()));
        };

        d.doc.InitNewUndoGroup();
        if (c.refused) {
            engine::PictureDecoder::setPixelBudget(100);
            write();
            engine::PictureDecoder::setPixelBudget(0);
            EXPECT_TRUE(d.records().empty());
            EXPECT_EQ(bytes(*d.report()), before);
            EXPECT_EQ(control->GetProperty(property), named);
            continue;
        }
        write();
        ASSERT_EQ(bytes(*d.report()), std::string("blue"));

        if (c.namedBefore)
            ASSERT_TRUE(writeFile(oldFile, green));
        d.doc.RunUndoAction(UndoActionUndo);
        EXPECT_EQ(bytes(*d.report()), before) << "undo";
        if (control)
            EXPECT_EQ(control->GetProperty(property), named);

        ASSERT_TRUE(QFile::remove(chosen));
        d.doc.RunUndoAction(UndoActionRedo);
        EXPECT_EQ(bytes(*d.report()), std::string("blue")) << "redo";
        if (control)
            EXPECT_EQ(control->GetProperty(property).toString(), chosen);

        d.doc.RunUndoAction(UndoActionUndo);
        EXPECT_EQ(bytes(*d.report()), before) << "undo after redo";
        const QString saved = d.dir.filePath(QStringLiteral("undone.tlp"));
        ASSERT_TRUE(d.doc.SaveTo(saved, false));
        DocumentFixture reopened;
        ASSERT_TRUE(reopened.open(saved));
        EXPECT_EQ(bytes(*reopened.report()), before) << "saved and opened again";
    }
}

// A picture file chosen as the report's picture is what its pages are drawn
// on, in the place of the embedded picture the report held: an embedded
// report takes the file's bytes, a linked one shows the file and holds none.
// Undo gives back the picture held before, redo the chosen one (whatever the
// file holds by then), and the saved report shows what it showed.
TEST(ControlDocumentDoor, AChosenReportPictureFileIsWhatThePagesAreDrawnOn)
{
    const auto png = [](Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        return testsupport::imageFile(image, "PNG");
    };
    using testsupport::writeFile;
    const QByteArray red = png(Qt::red), blue = png(Qt::blue);
    // The colour in the middle of the first page as it is printed.
    const auto drawn = [](engine::Report& report) -> std::string {
        engine::ReportRenderer renderer(report);
        QString error;
        if (!renderer.layout(error) || renderer.pageCount() < 1)
            return "no page: " + error.toStdString();
        QImage page(renderer.pageSize() / 15, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.scale(1 / 15.0, 1 / 15.0);
            engine::paintPage(painter, renderer.page(1), 1);
        }
        const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
        return middle == Qt::red ? "red" : middle == Qt::blue ? "blue" : middle == Qt::white ? "white" : "other";
    };
    const auto held = [&](engine::Report& report) {
        const QByteArray b = report.picture().bytes();
        return b == red ? "red" : b == blue ? "blue" : b.isEmpty() ? "none" : "other";
    };

    const struct {
        const char* what;
        int pictureType;
        const char* heldAfter;
    } cases[] = {
        {"embedded", 0, "blue"},
        {"linked", 1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlDocument d;
        const QString chosen = d.dir.filePath(QStringLiteral("chosen.png"));
        ASSERT_TRUE(writeFile(chosen, blue));
        engine::Report& report = *d.report();
        ASSERT_TRUE(report.SetProperty(QStringLiteral("PictureSizeMode"), 1));
        ASSERT_TRUE(report.SetProperty(QStringLiteral("PictureType"), c.pictureType));
        engine::ReportPicture embedded;
        ASSERT_EQ(report.pictureDecoder().decode(red, embedded), engine::PictureDecoder::Result::Decoded);
        report.setPicture(embedded);
        ASSERT_EQ(drawn(report), "red");

        d.doc.InitNewUndoGroup();
        d.doc.SetProperties(QStringLiteral("Picture"), chosen);
        EXPECT_EQ(drawn(report), "blue") << "chosen";
        EXPECT_EQ(held(report), std::string(c.heldAfter));

        // Both changes are one step of the history.
        d.doc.RunUndoAction(UndoActionUndo);
        EXPECT_EQ(drawn(report), "red") << "undo";
        EXPECT_EQ(held(report), std::string("red"));
        EXPECT_EQ(report.GetProperty(QStringLiteral("Picture")).toString(), QString());

        if (c.pictureType == 0)
            ASSERT_TRUE(QFile::remove(chosen));
        d.doc.RunUndoAction(UndoActionRedo);
        EXPECT_EQ(drawn(report), "blue") << "redo";
        EXPECT_EQ(held(report), std::string(c.heldAfter));
        EXPECT_EQ(report.GetProperty(QStringLiteral("Picture")).toString(), chosen);

        const QString saved = d.dir.filePath(QStringLiteral("chosen.tlp"));
        ASSERT_TRUE(d.doc.SaveTo(saved, false));
        DocumentFixture reopened;
        ASSERT_TRUE(reopened.open(saved));
        EXPECT_EQ(drawn(*reopened.report()), "blue") << "saved and opened again";
        EXPECT_EQ(held(*reopened.report()), std::string(c.heldAfter));
    }
}
