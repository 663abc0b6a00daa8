// The report's property door on a document without a window: what it
// reads and writes in the engine, its undo records, and what it tells the
// view in which order.

#include "DocumentFixture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Variant.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The calls as one line each, "*" in expected standing for any text.
::testing::AssertionResult callsMatch(const QStringList& actual, const QStringList& expected)
{
    bool same = actual.size() == expected.size();
    // The sizes must agree first; after that each expected entry becomes a whole-string wildcard
    // pattern, so "*" matches any text, and the loop stops at the first entry that does not match,
    // e.g. "SectionPropertyChanged 25 Width=*" accepts any width.
    for (qsizetype i = 0; same && i < actual.size(); ++i)
        same = QRegularExpression(QRegularExpression::wildcardToRegularExpression(expected[i])).match(actual[i]).hasMatch();
    if (same)
        return ::testing::AssertionSuccess();
    // On failure both sequences are printed joined by " | ", so the first entry that differs can
    // be read off side by side.
    return ::testing::AssertionFailure() << "heard: " << actual.join(QStringLiteral(" | ")).toStdString()
                                         << "\nexpected: " << expected.join(QStringLiteral(" | ")).toStdString();
}

// Registry key under HKEY_CURRENT_USER that holds the preview settings; the ShowPreviewMargins
// test deletes it to start from a missing value.
const QString PreviewKey = QStringLiteral("SOFTWARE\\VORLENK\\Tabulon\\5.0\\Preview");

} // namespace

// Each case gets a fresh fixture, so the view's calls and the undo records hold only what this one
// write caused.
TEST(ReportDocumentDoor, WritesTellTheViewInOrder)
{
    // The door's name and the engine's name can differ: "Name" lands in "ReportName", "ConnType"
    // in "!ConnType", and a FontWeight of 700 is read back as FontBold true.
    struct Case {
        const char* name;
        QVariant value;
        const char* engineName; // read back from the engine
        QVariant engineValue;
        QStringList changes;    // what the view hears, in order
    };
    // The argument of PreviewOutdated depends on the property: the data, filter, repeat, column
    // and margin writes expect 1, while the caption, grid, font and tag writes expect 0.
    const Case cases[] = {
        {"ConnType", 2, "!ConnType", 2, {"FieldsChanged", "PreviewOutdated 1"}},
        {"RecordSource", "customers", "RecordSource", "customers", {"FieldsChanged", "PreviewOutdated 1"}},
        {"Filter", "[city] = 'Bonn'", "Filter", "[city] = 'Bonn'", {"PreviewOutdated 1"}},
        {"Description", "Orders by customer", "Description", "Orders by customer", {"CaptionChanged", "PreviewOutdated 0"}},
        {"Name", "Orders", "ReportName", "Orders", {"CaptionChanged", "ReportNameChanged Orders", "PreviewOutdated 0"}},
        {"RepeatCount", 3, "RepeatCount", 3, {"PreviewOutdated 1"}},
        {"PageColumns", 2, "PageColumns", 2, {"LayoutChanged", "PreviewOutdated 1"}},
        // Band 25 follows the page before the bands are stacked again.
        {"LeftMargin", 1000, "LeftMargin", 1000,
         {"SectionPropertyChanged 25 Width=*", "PreviewOutdated 0", "SectionPropertyChanged 25 Height=*",
          "PreviewOutdated 1", "LayoutChanged", "PreviewOutdated 1"}},
        {"ShowGrid", false, "ShowGrid", false, {"GridSettingsChanged", "PreviewOutdated 0"}},
        {"FontWeight", 700, "FontBold", true, {"PreviewOutdated 0"}},
        {"Tag", "kept", "Tag", "kept", {"PreviewOutdated 0"}},
    };
    for (const Case& c : cases) {
        DocumentFixture d;
        ASSERT_TRUE(d.openSample());
        // The old value is read through the door, not from the engine, because the undo record
        // must hold what the door reported, e.g. a FontWeight rather than a FontBold.
        const QVariant before = d.doc.Properties(QString::fromLatin1(c.name));
        d.doc.SetProperties(QString::fromLatin1(c.name), c.value);
        // vb::equals compares the Variant values, so an int written and the engine's own stored
        // type still compare equal.
        EXPECT_TRUE(vb::equals(d.report()->GetProperty(QString::fromLatin1(c.engineName)), c.engineValue)) << c.name;
        EXPECT_TRUE(callsMatch(d.view.changes(), c.changes)) << c.name;
        // The undo buttons hear of the report's record before the preview is asked for.
        EXPECT_EQ(d.view.calls.mid(d.view.calls.size() - 2),
                  QStringList({"UndoStateChanged", d.view.calls.last()})) << c.name;
        // The report's record comes last, named as passed.
        ASSERT_FALSE(d.records().empty()) << c.name;
        const UndoRecord& record = d.records().back();
        // SectionType -1 marks a record for the report itself; ControlName stays empty and
        // PropertyName is the door's name, not the engine's.
        EXPECT_EQ(record.SectionType, -1) << c.name;
        EXPECT_TRUE(record.ControlName.isEmpty());
        EXPECT_EQ(record.PropertyName, QString::fromLatin1(c.name));
        EXPECT_TRUE(vb::equals(record.OldValue, before)) << c.name;
        // Exactly one report record per write, even when the write also moves band 25, as
        // LeftMargin does; the band's own records are not counted here.
        EXPECT_EQ(std::count_if(d.records().begin(), d.records().end(), [](const UndoRecord& r) { return r.SectionType == -1; }), 1)
            << c.name;
    }
}

TEST(ReportDocumentDoor, TheConnectionRecordsTheValueKeptSinceTheLastWrite)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    // Captured before the engine is touched: this is the value the record must carry back.
    const QVariant opened = d.report()->GetProperty(QStringLiteral("Connect"));
    // The engine's own dialog has set the new value before the write arrives.
    d.report()->SetProperty(QStringLiteral("Connect"), QStringLiteral("Driver=QSQLITE;Database=other.sqlite"));
    // By the time the door is written, the engine already holds the new string, yet the record
    // must still restore the value from opening, not the engine's current one.
    d.doc.SetProperties(QStringLiteral("Connect"), QStringLiteral("Driver=QSQLITE;Database=other.sqlite"));
    ASSERT_EQ(d.records().size(), 1u);
    EXPECT_TRUE(vb::equals(d.records().front().OldValue, opened));
    EXPECT_TRUE(callsMatch(d.view.changes(), {"FieldsChanged", "PreviewOutdated 1"}));
    // A connection write leaves the cached record source list to be read again.
    EXPECT_FALSE(d.doc.RecordSourcesValid());
}

TEST(ReportDocumentDoor, TheCurrentWidthDoesNotRestack)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    // Writing the width already in effect tells the view nothing.
    d.doc.SetReportWidth(d.doc.GetReportWidth());
    EXPECT_TRUE(d.view.changes().isEmpty());
    // A real change of 100 twips restacks the layout once and sends no section or preview events.
    d.doc.SetReportWidth(d.doc.GetReportWidth() - 100);
    EXPECT_TRUE(callsMatch(d.view.changes(), {"LayoutChanged"}));
}

TEST(ReportDocumentDoor, ReadTable)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    // "Connection" through the door reads the engine's "ConnDesc", the description, not the
    // connection string.
    EXPECT_EQ(d.doc.Properties(QStringLiteral("Connection")).toString(), d.report()->GetProperty(QStringLiteral("ConnDesc")).toString());
    // Names are matched without regard to case, so "connection" still yields the description,
    // which differs from the engine's own "Connection".
    EXPECT_NE(d.doc.Properties(QStringLiteral("connection")).toString(), d.report()->GetProperty(QStringLiteral("Connection")).toString());
    d.report()->SetProperty(QStringLiteral("FontBold"), true);
    // FontWeight is derived from FontBold: 700 when bold, 400 when not.
    EXPECT_EQ(vb::CLng(d.doc.Properties(QStringLiteral("fontweight"))), 700);
    d.report()->SetProperty(QStringLiteral("FontBold"), false);
    EXPECT_EQ(vb::CLng(d.doc.Properties(QStringLiteral("FontWeight"))), 400);
    EXPECT_EQ(vb::CLng(d.doc.Properties(QStringLiteral("Width"))), d.report()->ReportWidth());
    // "NAME" in capitals still finds the report's name, the sample's "Bestellungen".
    EXPECT_EQ(d.doc.Properties(QStringLiteral("NAME")).toString(), QStringLiteral("Bestellungen"));
    EXPECT_EQ(d.doc.Properties(QStringLiteral("RecordSource")).toString(), QStringLiteral("customer_orders"));
}


TEST(ReportDocumentDoor, SetReportWidthClampsToItsLimits)
{
    struct Case {
        const char* name;
        int columns;
        qint32 spacing;
        qint32 requested;
        // -1 is a marker, resolved against the sample's MinReportWidth after opening, since that
        // minimum depends on the controls.
        qint32 expected; // -1: the minimum the controls need
    };
    // A4 is 11906 twips wide, the sample's left margin 1134.
    const Case cases[] = {
        {"below the minimum", 1, 0, 100, -1},
        {"within the limits", 1, 0, 10000, 10000},
        {"above the page", 1, 0, 20000, 11906 - 1134},
        {"two columns with spacing", 2, 400, 20000, (11906 - 1134 - 400) / 2},
        {"a limit of half a twip rounds to even", 2, 1, 20000, 5386}, // 10771 / 2 = 5385.5
        {"a limit of half a twip rounds to even, odd side", 2, 3, 20000, 5384}, // 10769 / 2 = 5384.5
    };
    for (const Case& c : cases) {
        DocumentFixture d;
        ASSERT_TRUE(d.openSample());
        // Columns and spacing are set straight in the engine, so the upper limit the door computes
        // takes them into account.
        d.report()->SetProperty(QStringLiteral("PageColumns"), c.columns);
        d.report()->SetProperty(QStringLiteral("ColumnSpacing"), c.spacing);
        d.doc.SetReportWidth(c.requested);
        // The upper limit is (page width minus left margin minus spacing) divided by the columns,
        // rounded half to even: 11906 - 1134 - 1 = 10771, halved 5385.5, gives 5386; 11906 - 1134
        // - 3 = 10769, halved 5384.5, gives 5384.
        const qint32 expected = c.expected == -1 ? d.report()->MinReportWidth() : c.expected;
        EXPECT_EQ(d.doc.GetReportWidth(), expected) << c.name;
    }
}


TEST(ReportDocumentDoor, NameOfReportCutsLongNames)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    const QString thirty = QStringLiteral("A").repeated(30);
    d.doc.SetReportName(thirty);
    // A name of 30 characters is shown whole.
    EXPECT_EQ(d.doc.NameOfReport(), thirty);
    d.doc.SetReportName(thirty + QStringLiteral("B"));
    // One character more is cut to 27 characters plus "...", keeping the shown name at 30.
    EXPECT_EQ(d.doc.NameOfReport(), QStringLiteral("A").repeated(27) + QStringLiteral("..."));
    EXPECT_EQ(d.doc.NameOfReport().size(), 30);
    // Only the shown name is cut; ReportName and the engine keep the full 31 characters.
    EXPECT_EQ(d.doc.ReportName(), thirty + QStringLiteral("B"));
    // The report tabs read "Name": the same value.
    EXPECT_EQ(d.report()->GetProperty(QStringLiteral("Name")).toString(), thirty + QStringLiteral("B"));
}


TEST(ReportDocumentDoor, APaperTrayThePrinterLacksReadsAndStoresMinusOne)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    // The printer is made to offer two bins, so tray 1 exists and tray 5 does not.
    engine::Report::setPaperBinProvider([](const QString&) { return QStringList{"Upper", "Lower"}; });
    d.doc.SetProperties(QStringLiteral("FirstPagePaperTray"), 1);
    EXPECT_EQ(d.doc.FirstPagePaperTray(), 1);
    d.doc.SetProperties(QStringLiteral("FirstPagePaperTray"), 5);
    // A tray the printer lacks is stored as -1 in the engine.
    EXPECT_EQ(vb::CInt(d.report()->GetProperty(QStringLiteral("FirstPagePaperTray"))), -1);
    ASSERT_EQ(d.records().size(), 1u);
    // The record's new value is the -1 actually stored, not the 5 passed in.
    EXPECT_EQ(vb::CInt(d.records().front().NewValue), -1) << "the tray in effect is recorded";

    // A stored bin the printer lost reads -1; the read leaves the report
    // as it was.
    d.report()->SetProperty(QStringLiteral("FirstPagePaperTray"), 1);
    // Cleared so the check below shows that the read leaves the report unchanged.
    d.report()->SetChanged(false);
    // With only one bin offered, the stored tray 1 no longer exists.
    engine::Report::setPaperBinProvider([](const QString&) { return QStringList{"Only"}; });
    EXPECT_EQ(vb::CInt(d.doc.Properties(QStringLiteral("FirstPagePaperTray"))), -1);
    EXPECT_EQ(d.doc.FirstPagePaperTray(), -1);
    EXPECT_EQ(vb::CInt(d.report()->GetProperty(QStringLiteral("FirstPagePaperTray"))), 1);
    EXPECT_FALSE(d.report()->Changed());
    // The provider is reset so later tests see the default bins.
    engine::Report::setPaperBinProvider({});
}


TEST(ReportDocumentDoor, ShowPreviewMarginsLivesInTheRegistry)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    // With the key removed, the door must fall back to its default.
    UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, PreviewKey);
    EXPECT_EQ(d.doc.Properties(QStringLiteral("ShowPreviewMargins")), QVariant(true)) << "missing reads True";

    const bool changedBefore = d.report()->Changed();
    d.doc.SetProperties(QStringLiteral("ShowPreviewMargins"), false);
    // False is written to the registry as a 16-bit 0.
    EXPECT_EQ(UtilityGlobal::ReadRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, PreviewKey,
                                               QStringLiteral("ShowPreviewMargins"), QVariant()),
              QVariant::fromValue<qint16>(0));
    // The engine answers "#NAME" for this property, so the value lives only in the registry.
    EXPECT_EQ(d.report()->GetProperty(QStringLiteral("ShowPreviewMargins")).toString(), QStringLiteral("#NAME"))
        << "nothing is written into the report";
    // The registry write does not mark the report as changed.
    EXPECT_EQ(d.report()->Changed(), changedBefore);
    EXPECT_EQ(d.doc.Properties(QStringLiteral("ShowPreviewMargins")), QVariant(false));
    EXPECT_EQ(d.view.calls.last(), QStringLiteral("PreviewOutdated 1"));

    // The write was recorded anyway, and undo writes True back to the registry.
    d.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(d.doc.Properties(QStringLiteral("ShowPreviewMargins")), QVariant(true));
}


TEST(ReportDocumentDoor, AWidthWrittenThroughTheDoorRecordsTheWidthInEffect)
{
    DocumentFixture d;
    ASSERT_TRUE(d.openSample());
    // 10000 is within the sample's limits, as the clamp test shows.
    d.doc.SetReportWidth(10000);
    const qint32 before = d.doc.GetReportWidth();
    ASSERT_EQ(before, 10000);
    d.doc.SetProperties(QStringLiteral("Width"), 50);
    ASSERT_EQ(d.records().size(), 1u);
    // 50 is below the minimum the controls need, so the width is clamped, and the record holds the
    // clamped minimum rather than 50.
    EXPECT_EQ(vb::CLng(d.records().front().NewValue), d.report()->MinReportWidth());
    d.doc.RunUndoAction(UndoActionUndo);
    // Undo returns to the width before the write, 10000.
    EXPECT_EQ(d.doc.GetReportWidth(), before);
}


TEST(Connection, APickedDatabaseUndoesAndRedoesForReal)
{
    DocumentFixture f;
    ASSERT_TRUE(f.openSample());
    ReportDocument* e = &f.doc;
    engine::Report* r = f.report();
    // A second database in the fixture's directory, so the connection can really change.
    const QString second = MakeSecondDatabase(f.dir.path());
    const QString oldConnection = r->GetProperty(QStringLiteral("Connection")).toString();
    // Both are captured, because the field list has to come back together with the connection.
    const QString oldFields = r->GetProperty(QStringLiteral("Fields")).toString();

    // The engine's picker, answered as a user would.
    int picked = 0;
    // Stands in for the engine's connect dialog, counting the calls and answering with the second
    // database and its customer_orders table.
    engine::Report::setConnectDialogProvider([&](engine::Report&) -> std::optional<engine::ConnectionChoice> {
        ++picked;
        return engine::ConnectionChoice{second, QStringLiteral("customer_orders")};
    });
    bool ok = false;
    r->Connect(true, ok);
    // Reset before the assertions, so a failing assertion cannot leave the provider set for later
    // tests.
    engine::Report::setConnectDialogProvider({});
    ASSERT_TRUE(ok);
    ASSERT_EQ(picked, 1);
    // A new undo group, so the undo below reverts only this write.
    e->InitNewUndoGroup();
    // The grid writes back what it reads: the description.
    e->SetProperties(QStringLiteral("Connection"), e->Properties(QStringLiteral("Connection")));
    // Writing the description back leaves the picked database as the connection, with the fields
    // of its table.
    EXPECT_EQ(r->GetProperty(QStringLiteral("Connection")).toString(), second);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Fields")).toString(), QStringLiteral("region|total"));

    // Undo restores the connection and the fields together.
    e->RunUndoAction(UndoActionUndo);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Connection")).toString(), oldConnection);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Fields")).toString(), oldFields);
    e->RunUndoAction(UndoActionRedo);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Connection")).toString(), second);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Fields")).toString(), QStringLiteral("region|total"));

    // The grid's Shift+Del: an empty connection, undone like any other.
    e->InitNewUndoGroup();
    // An empty connection also empties the field list.
    e->SetProperties(QStringLiteral("Connection"), QString());
    EXPECT_EQ(r->GetProperty(QStringLiteral("Connection")).toString(), QString());
    EXPECT_EQ(r->GetProperty(QStringLiteral("Fields")).toString(), QString());
    e->RunUndoAction(UndoActionUndo);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Connection")).toString(), second);
    EXPECT_EQ(r->GetProperty(QStringLiteral("Fields")).toString(), QStringLiteral("region|total"));
}

TEST(ReportDocumentFields, FieldsAndRecordSourcesOfTheReport)
{
    DocumentFixture d;
    // A null report has no fields.
    EXPECT_TRUE(ReportDocument::FieldsOf(nullptr).empty());
    EXPECT_TRUE(d.doc.RecordSources().isEmpty());
    // Before a report is open the empty list is not marked valid, so it is read again later.
    EXPECT_FALSE(d.doc.RecordSourcesValid()) << "nothing read is asked again";
    ASSERT_TRUE(d.openSample());

    const std::vector<document::FieldEntry> fields = ReportDocument::FieldsOf(d.report());
    ASSERT_FALSE(fields.empty());
    // One entry for each "|"-separated name in the engine's Fields.
    EXPECT_EQ(fields.size(), size_t(d.report()->GetProperty(QStringLiteral("Fields")).toString().split(QLatin1Char('|')).size()));

    const QStringList sources = d.doc.RecordSources();
    EXPECT_TRUE(sources.contains(QStringLiteral("customer_orders")));
    // The first ask reads the sources and marks the list valid.
    EXPECT_TRUE(d.doc.RecordSourcesValid());
    // A connection write forgets them; the next ask reads the new connection's.
    const QString second = MakeSecondDatabase(d.dir.path());
    d.doc.SetProperties(QStringLiteral("Connection"), second);
    EXPECT_FALSE(d.doc.RecordSourcesValid());
    // The next ask reads the new database, which holds a table "extra".
    EXPECT_TRUE(d.doc.RecordSources().contains(QStringLiteral("extra")));
}

// Undone all the way, a report saves as opening and saving it without an
// edit does: a value it read as a default (a band's name, a tag, the
// password, the editor's visibility of a control) is not left written into
// it. Over the report, every band of the sample and a control of every type
// it holds, and the reads of every band's name on the way.
TEST(ReportDocumentUndo, UndoneToTheStartTheReportSavesAsOpened)
{
    // The untouched sample, saved once; every edit below must save to exactly these bytes after
    // being undone.
    DocumentFixture base;
    ASSERT_TRUE(base.openSample());
    const QString basePath = base.dir.filePath("base.tlp");
    ASSERT_TRUE(base.doc.SaveTo(basePath, false));
    QFile baseFile(basePath);
    ASSERT_TRUE(baseFile.open(QIODevice::ReadOnly));
    const QByteArray expected = baseFile.readAll();

    struct Edit {
        QString what;
        // Selects where the edit goes: -1 the report, -2 a control, otherwise the band with that
        // index.
        int band; // -1 the report, -2 a control
        QString control;
        QString property;
        QVariant value;
    };
    std::vector<Edit> edits;
    for (const char* property : {"Password", "Tag", "Name"})
        edits.push_back({QStringLiteral("report ") + property, -1, QString(), QString::fromLatin1(property), QStringLiteral("x")});
    for (int band = 0; band < engine::SectionCount; ++band) {
        // Only bands present in the sample are edited.
        if (!base.report()->Sections()->Item(band))
            continue;
        for (const auto& [property, value] : {std::pair{"Name", QVariant(QStringLiteral("Band x"))},
                                              std::pair{"Tag", QVariant(QStringLiteral("x"))},
                                              std::pair{"BackColor", QVariant::fromValue<qint32>(255)}})
            edits.push_back({QStringLiteral("band %1 %2").arg(band).arg(property), band, QString(), QString::fromLatin1(property), value});
    }
    // The last band index is edited for its Height.
    edits.push_back({QStringLiteral("page layout band Height"), engine::SectionCount - 1, QString(), QStringLiteral("Height"),
                     QVariant::fromValue<qint32>(5000)});
    edits.push_back({QStringLiteral("top margin on a band"), 12, QString(), QStringLiteral("TopMargin"), QVariant::fromValue<qint32>(2000)});
    QSet<int> types;
    // One control per type is enough: the first one found of each type is edited, and later ones
    // are skipped.
    for (const engine::ReportControl* control : base.report()->Controls()->items()) {
        if (types.contains(control->controlType()))
            continue;
        types.insert(control->controlType());
        for (const auto& [property, value] : {std::pair{"Tag", QVariant(QStringLiteral("x"))},
                                              std::pair{"VisibleInEditor", QVariant(false)},
                                              std::pair{"PrintCondition", QVariant(QStringLiteral("=1"))}})
            edits.push_back({QStringLiteral("type %1 %2").arg(control->controlType()).arg(property), -2, control->name(),
                             QString::fromLatin1(property), value});
    }
    // The sample must hold at least four control types for the coverage to mean anything.
    ASSERT_GE(types.size(), 4);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what.toStdString());
        // Each edit starts from a freshly opened sample.
        DocumentFixture f;
        ASSERT_TRUE(f.openSample());
        // What the grid reads of each band on the way leaves it as it is.
        for (int band = 0; band < engine::SectionCount; ++band)
            f.doc.SectionProps(band, QStringLiteral("Name"));
        // A new undo group, so the edit is recorded on its own after the reads.
        f.doc.InitNewUndoGroup();
        if (edit.band == -1)
            f.doc.SetProperties(edit.property, edit.value);
        else if (edit.band == -2)
            f.doc.SetControlProps(edit.property, false, edit.control, edit.value);
        else
            f.doc.SetSectionProps(edit.band, edit.property, edit.value);
        // The edit must have left something to undo.
        ASSERT_TRUE(f.doc.CanUndo());
        // At most 50 steps, so an undo stack that never empties cannot hang the test.
        for (int step = 0; step < 50 && f.doc.CanUndo(); ++step)
            f.doc.RunUndoAction(UndoActionUndo);
        const QString path = f.dir.filePath("undone.tlp");
        ASSERT_TRUE(f.doc.SaveTo(path, false));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        if (text != expected) {
            // Where the two first differ.
            qsizetype at = 0;
            // Finds the first byte where the two saves differ.
            while (at < expected.size() && at < text.size() && expected[at] == text[at])
                ++at;
            // Shows 60 bytes of context before that point and 140 bytes in all from each file.
            const qsizetype from = std::max<qsizetype>(0, at - 60);
            ADD_FAILURE() << "was: ..." << expected.mid(from, 140).toStdString() << "\nnow: ..."
                          << text.mid(from, 140).toStdString();
        }
    }
}
