// The document as the report's one writer: each operation writes the
// report, records its undo steps and tells its listeners once what it
// changed; an undo tells them again.

#include "DocumentFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/document/UndoStore.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QSignalSpy>

#include <cmath>

namespace {

struct Operations : DocumentFixture {
    Operations()
    {
        EXPECT_TRUE(openSample());
        view.calls.clear();
        view.edits.clear();
    }
    engine::ReportControl* control(const QString& name) const { return report()->Controls()->Item(name); }
    QString stream() const { return report()->GetProperty(QStringLiteral("XMLStream")).toString(); }
    // The first label of the detail band.
    QString aLabel() const
    {
        for (engine::ReportControl* c : *report()->Controls())
            if (c->controlType() == engine::ControlTypeLabel)
                return c->name();
        return {};
    }
};

TEST(DocumentOperations, AnInsertMakesWritesRecordsAndTellsOnce)
{
    Operations f;
    f.doc.InitNewUndoGroup();
    ReportDocument::NewControl first{engine::ControlTypeTextBox, QString(), {{"Left", 567}, {"Top", 0}, {"ValueSource", "[Name]"}}};
    // A name already taken gets a new one; the engine's refusal of a value
    // leaves the rest written.
    ReportDocument::NewControl second{engine::ControlTypeLabel, f.aLabel(), {{"Caption", "Total"}, {"Width", "wide"}}};
    const auto made = f.doc.InsertControls(engine::SectionDetail, {first, second});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(vb::CLng(made[0]->GetProperty("Left")), 567);
    EXPECT_EQ(made[0]->GetProperty("ValueSource").toString(), "[Name]");
    EXPECT_NE(made[1]->name(), f.aLabel());
    EXPECT_EQ(made[1]->GetProperty("Caption").toString(), "Total");

    const auto& records = f.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].CommandType, UndoControlAdded);
    EXPECT_EQ(records[1].ControlName, made[1]->name());
    ASSERT_EQ(f.view.edits.size(), 1u) << "one operation, told once";
    EXPECT_EQ(f.view.edits[0].added, (QStringList{made[0]->name(), made[1]->name()}));

    // Undo takes both away and tells it, once.
    const QString names[] = {made[0]->name(), made[1]->name()};
    f.view.edits.clear();
    f.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(f.control(names[0]), nullptr);
    EXPECT_EQ(f.control(names[1]), nullptr);
    ASSERT_EQ(f.view.edits.size(), 1u);
    EXPECT_EQ(f.view.edits[0].removed.size(), 2);
}

TEST(DocumentOperations, GeometryWritesOnlyWhatDiffersInOneStep)
{
    Operations f;
    const QString name = f.aLabel();
    engine::ReportControl* c = f.control(name);
    const qint32 left = vb::CLng(c->GetProperty("Left"));
    const qint32 width = vb::CLng(c->GetProperty("Width"));
    const QString before = f.stream();
    f.doc.InitNewUndoGroup();
    f.doc.SetControlsGeometry({{name, left + 283.0, std::nullopt, double(width), std::nullopt}, {"NoSuchControl", 1.0, std::nullopt, std::nullopt, std::nullopt}});
    EXPECT_EQ(vb::CLng(c->GetProperty("Left")), left + 283);
    ASSERT_EQ(f.records().size(), 1u) << "the unchanged width is not recorded";
    EXPECT_EQ(f.records()[0].PropertyName, "Left");
    ASSERT_EQ(f.view.edits.size(), 1u);
    EXPECT_EQ(f.view.edits[0].controls, QStringList{name});
    EXPECT_TRUE(f.view.edits[0].properties.contains("LEFT"));

    f.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(f.stream(), before);
}

// A write of the places of all the controls tells the history's state once
// (the toolbar's Undo follows it), after every record is written; one that
// changes nothing tells nothing.
TEST(DocumentOperations, AGeometryWriteOfManyControlsTellsTheHistoryOnce)
{
    Operations f;
    std::vector<ReportDocument::ControlGeometry> moved, kept;
    for (engine::ReportControl* c : *f.report()->Controls()) {
        const double left = vb::CDbl(c->GetProperty("Left")), top = vb::CDbl(c->GetProperty("Top"));
        moved.push_back({c->name(), left + 15, top + 30, std::nullopt, std::nullopt});
        kept.push_back({c->name(), left + 15, top + 30, std::nullopt, std::nullopt});
    }
    ASSERT_GT(moved.size(), 2u);
    const struct {
        const char* write;
        const std::vector<ReportDocument::ControlGeometry>& places;
        int told;
        size_t records;
    } cases[] = {{"every control moved", moved, 1, 2 * moved.size()}, {"the same places again", kept, 0, 0}};
    for (const auto& c : cases) {
        f.doc.InitNewUndoGroup();
        const auto written = [&] {
            const UndoStore& undo = f.doc.Undo();
            int all = 0;
            for (int group = 0; group <= undo.CurrentGroup(); ++group)
                all += undo.RecordCount(group);
            return all;
        };
        const int before = written();
        QSignalSpy told(&f.doc, &ReportDocument::UndoStateChanged);
        int recordsWhenTold = -1;
        const auto connection = QObject::connect(&f.doc, &ReportDocument::UndoStateChanged, [&] {
            recordsWhenTold = f.doc.Undo().RecordCount(f.doc.Undo().CurrentGroup());
        });
        f.doc.SetControlsGeometry(c.places);
        QObject::disconnect(connection);
        EXPECT_EQ(told.count(), c.told) << c.write;
        EXPECT_EQ(size_t(written() - before), c.records) << c.write;
        if (c.told > 0) {
            EXPECT_EQ(recordsWhenTold, int(c.records)) << c.write << ": told after the last record";
        }
        for (const ReportDocument::ControlGeometry& place : c.places) {
            EXPECT_EQ(vb::CDbl(f.control(place.name)->GetProperty("Left")), *place.left) << c.write;
            EXPECT_EQ(vb::CDbl(f.control(place.name)->GetProperty("Top")), *place.top) << c.write;
        }
    }
}

// Each side of a geometry write ends as the write asks, whatever the report
// held of it when the write began: a control named twice has its second
// change measured against its first, and a value changed while the history
// question was open (a dialog lets events run) is written over.
TEST(DocumentOperations, AGeometryWriteEndsAtWhatItAsksWhateverChangedOnTheWay)
{
    const struct {
        const char* what;
        double firstLeft;  // the first change of the control (offset)
        double secondLeft; // its second change (offset); NaN: named once
        double changedTop; // its top set to this offset while asked; NaN: no question
    } cases[] = {
        {"named twice, moved and moved back", 120, 0, NAN},
        {"named twice, moved on", 120, 240, NAN},
        {"its top changed while asked", 120, NAN, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Operations f;
        const QString name = f.aLabel();
        engine::ReportControl* control = f.control(name);
        const double left = vb::CDbl(control->GetProperty("Left")), top = vb::CDbl(control->GetProperty("Top"));
        std::vector<ReportDocument::ControlGeometry> changes{{name, left + c.firstLeft, top, std::nullopt, std::nullopt}};
        if (!std::isnan(c.secondLeft))
            changes.push_back({name, left + c.secondLeft, top, std::nullopt, std::nullopt});
        if (!std::isnan(c.changedTop)) {
            f.doc.Undo().SetHistoryLimit(1);
            changes.push_back({"NoSuchControl", 1.0, std::nullopt, std::nullopt, std::nullopt});
            for (engine::ReportControl* other : *f.report()->Controls())
                if (other != control) {
                    changes.push_back({other->name(), vb::CDbl(other->GetProperty("Left")) + 15, std::nullopt,
                                       std::nullopt, std::nullopt});
                    break;
                }
            f.view.whileAsked = [&] { control->SetProperty(QStringLiteral("Top"), top + c.changedTop); };
        }
        f.doc.InitNewUndoGroup();
        ASSERT_TRUE(f.doc.SetControlsGeometry(changes));
        EXPECT_EQ(f.view.calls.filter("ConfirmWithoutUndo").size(), std::isnan(c.changedTop) ? 0 : 1);
        EXPECT_EQ(vb::CDbl(control->GetProperty("Left")), *changes[std::isnan(c.secondLeft) ? 0 : 1].left);
        EXPECT_EQ(vb::CDbl(control->GetProperty("Top")), top);
    }
}

// An undo or redo of a move of every control tells the views the places
// once and the history once, however many controls moved: told per
// control, a move of a thousand cost a thousand view updates.
TEST(DocumentOperations, AReplayedMoveOfManyControlsTellsTheViewsOnce)
{
    Operations f;
    std::vector<ReportDocument::ControlGeometry> moved;
    QMap<QString, std::pair<double, double>> before;
    for (engine::ReportControl* c : *f.report()->Controls()) {
        const double left = vb::CDbl(c->GetProperty("Left")), top = vb::CDbl(c->GetProperty("Top"));
        before.insert(c->name(), {left, top});
        moved.push_back({c->name(), left + 15, top + 30, std::nullopt, std::nullopt});
    }
    ASSERT_GT(moved.size(), 2u);
    f.doc.InitNewUndoGroup();
    ASSERT_TRUE(f.doc.SetControlsGeometry(moved));
    for (const qint32 action : {UndoActionUndo, UndoActionRedo}) {
        QSignalSpy places(&f.doc, &ReportDocument::ControlsGeometryChanged);
        QSignalSpy history(&f.doc, &ReportDocument::UndoStateChanged);
        f.report()->SetProperty(QStringLiteral("NeedRefresh"), false);
        f.doc.RunUndoAction(action);
        ASSERT_EQ(places.count(), 1) << action;
        EXPECT_EQ(history.count(), 1) << action;
        EXPECT_TRUE(vb::CBool(f.report()->GetProperty(QStringLiteral("NeedRefresh")))) << action;
        QStringList told = places.at(0).at(0).toStringList();
        told.removeDuplicates();
        EXPECT_EQ(told.size(), qsizetype(moved.size())) << action << ": every control moved is told";
        for (const ReportDocument::ControlGeometry& place : moved) {
            const double shift = action == UndoActionUndo ? 0 : 1;
            EXPECT_EQ(vb::CDbl(f.control(place.name)->GetProperty("Left")), before[place.name].first + 15 * shift) << action;
            EXPECT_EQ(vb::CDbl(f.control(place.name)->GetProperty("Top")), before[place.name].second + 30 * shift) << action;
        }
    }
}

// The preview is asked to rebuild once for the replay of a move, before
// the replay ends: asked per record, an undo of a move of a thousand asked
// a thousand times.
TEST(DocumentOperations, AReplayedMoveAsksForThePreviewRebuildOnce)
{
    Operations f;
    std::vector<ReportDocument::ControlGeometry> moved;
    for (engine::ReportControl* c : *f.report()->Controls())
        moved.push_back({c->name(), vb::CDbl(c->GetProperty("Left")) + 15, vb::CDbl(c->GetProperty("Top")) + 30,
                         std::nullopt, std::nullopt});
    ASSERT_GT(moved.size(), 2u);
    f.doc.InitNewUndoGroup();
    ASSERT_TRUE(f.doc.SetControlsGeometry(moved));
    for (const qint32 action : {UndoActionUndo, UndoActionRedo}) {
        QStringList heard;
        const QMetaObject::Connection rebuild =
            QObject::connect(&f.doc, &ReportDocument::PreviewRebuildNeeded, [&] { heard << "PreviewRebuildNeeded"; });
        const QMetaObject::Connection ended =
            QObject::connect(&f.doc, &ReportDocument::ReplayEnded, [&] { heard << "ReplayEnded"; });
        f.doc.RunUndoAction(action);
        QObject::disconnect(rebuild);
        QObject::disconnect(ended);
        EXPECT_EQ(heard, (QStringList{"PreviewRebuildNeeded", "ReplayEnded"})) << action;
        EXPECT_TRUE(vb::CBool(f.report()->GetProperty(QStringLiteral("NeedRefresh")))) << action;
    }
}

TEST(DocumentOperations, NestedOperationsAndLoneWritesAreToldAtTheirEnd)
{
    Operations f;
    const QString name = f.aLabel();
    engine::ReportControl* c = f.control(name);
    {
        const ReportDocument::Operation outer(f.doc);
        f.doc.SetControlProperty(c, "FontSize", 14);
        {
            const ReportDocument::Operation inner(f.doc);
            f.doc.SetSectionProps(engine::SectionDetail, "BackColor", 0xEEEEEE);
        }
        EXPECT_TRUE(f.view.edits.empty()) << "nothing is told before the outer operation ends";
        f.doc.SetProperties("Description", "Orders");
    }
    ASSERT_EQ(f.view.edits.size(), 1u);
    const ReportChange& change = f.view.edits[0];
    EXPECT_EQ(change.controls, QStringList{name});
    EXPECT_TRUE(change.properties.contains("FONTSIZE"));
    EXPECT_TRUE(change.bands.contains(engine::SectionDetail));
    EXPECT_TRUE(change.reportProperties.contains("DESCRIPTION"));

    // A write outside an operation is told at once.
    f.doc.SetControlProperty(c, "Caption", "Kunde");
    ASSERT_EQ(f.view.edits.size(), 2u);
    EXPECT_TRUE(f.view.edits[1].properties.contains("CAPTION"));
    // A read tells nothing.
    (void)f.doc.ControlProps("Caption", name);
    (void)f.doc.SectionProps(engine::SectionDetail, "Height");
    (void)f.doc.Properties("Description");
    EXPECT_EQ(f.view.edits.size(), 2u);
}

TEST(DocumentOperations, GroupLevelsComeAndGoAsChangesToSave)
{
    Operations f;
    int header = engine::SectionFirstGroupHeader;
    while (f.report()->Sections()->Item(header))
        ++header;
    f.doc.SetChanged(false);
    const auto undoSteps = f.doc.Undo().Records(f.doc.Undo().CurrentGroup()).size();
    ASSERT_TRUE(f.doc.AddGroupLevel(header));
    engine::ReportSection* section = f.report()->Sections()->Item(header);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetProperty("ValueSource").toString(), QString()) << "a level without a field";
    EXPECT_EQ(section->GetProperty("GroupBy").toInt(), 0);
    EXPECT_TRUE(f.doc.Changed());
    EXPECT_TRUE(f.view.calls.contains("LayoutChanged")) << "the window stacks its bands again";
    ASSERT_EQ(f.view.edits.size(), 1u);
    EXPECT_TRUE(f.view.edits[0].bands.contains(header));

    f.doc.SetChanged(false);
    ASSERT_TRUE(f.doc.RemoveGroupLevel(header));
    EXPECT_EQ(f.report()->Sections()->Item(header), nullptr);
    EXPECT_TRUE(f.doc.Changed());
    EXPECT_FALSE(f.doc.RemoveGroupLevel(header)) << "no such level";
    EXPECT_EQ(f.doc.Undo().Records(f.doc.Undo().CurrentGroup()).size(), undoSteps) << "outside the undo history";
}

TEST(DocumentSelection, OwnsTheHighlightAndFollowsRenamesAndRemovals)
{
    Operations f;
    ReportSelection& selection = f.doc.Selection();
    int told = 0;
    QObject::connect(&selection, &ReportSelection::Changed, [&] { ++told; });
    const QString name = f.aLabel();
    engine::ReportControl* c = f.control(name);
    engine::ReportSection* band = f.report()->Sections()->Item(c->sectionType());
    const auto highlighted = [](const auto* item) { return item->GetProperty(QStringLiteral("HighLighted")).toBool(); };

    selection.SelectBand(c->sectionType(), true);
    EXPECT_EQ(selection.Band(), c->sectionType());
    EXPECT_TRUE(band->GetProperty(QStringLiteral("HighLighted"), false).toBool());
    selection.SelectControl(name, true);
    selection.SetReference(name);
    EXPECT_TRUE(selection.Contains(name.toUpper())) << "names in any case";
    EXPECT_TRUE(highlighted(c));
    EXPECT_FALSE(band->GetProperty(QStringLiteral("HighLighted"), false).toBool()) << "a control's highlight takes its band's off";
    selection.SelectControl(name, true); // no change, nothing told
    EXPECT_EQ(told, 3);

    // A rename through the document keeps the control selected and the reference.
    f.doc.SetControlProperty(c, QStringLiteral("Name"), QStringLiteral("Renamed"));
    EXPECT_EQ(selection.Controls(), QStringList{QStringLiteral("Renamed")});
    EXPECT_EQ(selection.Reference(), QStringLiteral("Renamed"));
    // A deleted control leaves the selection; undo brings it back unselected.
    f.doc.InitNewUndoGroup();
    f.doc.DeleteControls({QStringLiteral("Renamed")});
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_TRUE(selection.Reference().isEmpty());
    const QString before = f.stream();
    selection.SelectControl(QStringLiteral("Renamed"), false);
    EXPECT_EQ(f.stream(), before) << "deselecting a missing control writes nothing";
}

TEST(DocumentSelection, NamesMatchInAnyCaseAndNoOtherName)
{
    Operations f;
    ReportSelection& selection = f.doc.Selection();
    EXPECT_FALSE(selection.Contains(QStringLiteral("Text1"))) << "nothing selected";
    for (const char* name : {"Text12", "Größe", "a_B-9"})
        selection.SelectControl(QString::fromUtf8(name), true);
    // Asked one after the other, longer and shorter names alike: no answer
    // may carry over from the name asked before.
    const struct {
        const char* name;
        bool selected;
    } cases[] = {
        {"TEXT12", true}, {"text12", true},  {"Text123", false}, {"Text1", false}, {"Text12", true},
        {"", false},      {"GRÖßE", true},   {"größe", true},    {"Grose", false}, {"A_b-9", true},
        {"a_b-9 ", false}, {"Text1²", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selection.Contains(QString::fromUtf8(c.name)), c.selected) << c.name;
    selection.SelectControl(QStringLiteral("text12"), false);
    EXPECT_FALSE(selection.Contains(QStringLiteral("Text12")));
    EXPECT_TRUE(selection.Contains(QStringLiteral("A_B-9")));
}

} // namespace

// A picture pasted and the same picture dropped at the band's left edge get
// one size, whatever resolution the picture names (none, whole, fractional,
// odd, different across and down), also when it is wider than the report
// and is fitted to its right edge; the size is the picture's HiMetric size
// at whole dots per inch.
TEST(DocumentOperations, APicturePastedAndDroppedGetOneSize)
{
    Operations f;
    const ReportDocument::GridSnap snap = [](double twips, int) { return qint32(std::lround(twips)); };
    struct Case {
        int width, height, dotsPerMetreX, dotsPerMetreY;
        qint32 expectedWidth, expectedHeight; // -1: fitted to the report, checked below
    };
    const Case cases[] = {
        {96, 48, -1, -1, 1440, 720},         // no resolution (or Qt's own): 96 dpi
        {96, 48, 3780, 3780, 1440, 720},     // 96.012 dpi: 96
        {96, 48, 3779, 3779, 1440, 720},     // 95.99 dpi: 96
        {100, 50, 2835, 2835, 2000, 1000},   // 72 dpi
        {97, 31, 4000, 2000, 1369, 875},     // 102 and 51 dpi
        {50, 50, 1, 11811, 750, 240},        // 0.03 dpi counts as none; 300 dpi
        {333, 77, 5905, 5905, 3197, 739},    // 150 dpi
        {4000, 100, 3780, 3780, -1, -1},     // wider than the report
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dotsPerMetreX << "/"
                                        << c.dotsPerMetreY << " dots per metre");
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.setDotsPerMeterX(c.dotsPerMetreX);
        picture.setDotsPerMeterY(c.dotsPerMetreY);
        ReportDocument::SinglePaste paste;
        paste.band = engine::SectionDetail;
        paste.type = engine::ControlTypeImage;
        paste.picture = picture;
        engine::ReportControl* pasted = f.doc.PasteSingleControl(paste, snap);
        ReportDocument::DroppedControl drop;
        drop.band = engine::SectionDetail;
        drop.type = engine::ControlTypeImage;
        drop.picture = picture;
        engine::ReportControl* dropped = f.doc.DropControl(drop, snap);
        ASSERT_NE(pasted, nullptr);
        ASSERT_NE(dropped, nullptr);
        const auto size = [](engine::ReportControl* control) {
            return QSize(vb::CLng(control->GetProperty("Width")), vb::CLng(control->GetProperty("Height")));
        };
        EXPECT_EQ(size(pasted), size(dropped));
        if (c.expectedWidth >= 0) {
            EXPECT_EQ(size(pasted), QSize(c.expectedWidth, c.expectedHeight));
        } else {
            const qint32 reportWidth = f.report()->ReportWidth();
            EXPECT_EQ(size(pasted).width(), reportWidth);
            EXPECT_NEAR(size(pasted).height(), 1500.0 * reportWidth / 60000, 1);
        }
    }
}
