// The document's fields and grouping levels: the value list of a grouping
// by the type of its field, a record source that never ends, and a level
// that moves as one undo step.

#include "DocumentFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"
#include "editor/document/FieldEntries.h"

#include <gtest/gtest.h>

namespace {

// Collects the names of the report's fields in the order FieldsOf returns them, so a test can
// compare them with a list of expected columns.
QStringList fieldNames(const engine::Report* report)
{
    QStringList names;
    for (const document::FieldEntry& field : ReportDocument::FieldsOf(report))
        names << field.name;
    return names;
}

} // namespace

// Descriptions are matched to fields by position. A missing description becomes an empty string:
// "a|b|c" with "x|y" gives x, y and "". A repeated name is dropped together with its description,
// so "z" is lost. No fields give no entries, whatever descriptions are given.
TEST(FieldEntries, NamesDescriptionsAndDuplicates)
{
    struct Case {
        const char* fields;
        const char* descriptions;
        QStringList names;
        QStringList descs;
    };
    const Case cases[] = {
        {"a|b|c", "x|y", {"a", "b", "c"}, {"x", "y", ""}},
        {"a|b|a", "x|y|z", {"a", "b"}, {"x", "y"}},
        {"", "x", {}, {}},
        {"only", "", {"only"}, {""}},
    };
    for (const Case& c : cases) {
        QStringList names, descs;
        for (const auto& entry : document::FieldEntries(QString::fromLatin1(c.fields), QString::fromLatin1(c.descriptions))) {
            names << entry.name;
            descs << entry.description;
        }
        EXPECT_EQ(names, c.names) << c.fields;
        EXPECT_EQ(descs, c.descs) << c.fields;
    }
}

TEST(ReportDocumentFields, GroupByListFollowsTheFieldType)
{
    DocumentFixture f;
    // With no report open, every field name yields the empty list name.
    EXPECT_EQ(f.doc.GroupByListName(QStringLiteral("customer")), QString()) << "no report";
    ASSERT_TRUE(f.openSample());
    struct Case {
        const char* field;
        const char* list;
    };
    // A field of the sample maps to a list name by its type. An empty name, an unknown name and an
    // expression all give the empty string.
    const Case cases[] = {
        {"ordered", "groupdateby"}, {"customer", "grouptextby"}, {"quantity", "groupby"},
        {"", ""},                   {"nosuchfield", ""},        {"[amount] * 2", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.doc.GroupByListName(QString::fromLatin1(c.field)), QString::fromLatin1(c.list)) << c.field;
}

// A record source that never ends: opening its report and listing its
// fields only prepare the statement, so both are done at once.
TEST(ReportDocumentFields, AnEndlessRecordSourceOpensAndListsItsColumnsAtOnce)
{
    DocumentFixture f;
    CopyExample(f.dir, QStringLiteral("sample.tlp"));
    const QString path = f.dir.filePath(QStringLiteral("endless.tlp"));
    {
        engine::Report* made = engine::ReportEngine::instance()->OpenReport();
        made->SetProperty(QStringLiteral("Connection"), QStringLiteral("sample.sqlite"));
        // The recursive query has no stop condition, and count and max would need every row. Only
        // preparing the statement can return, so the open and the field listing must never step
        // through the rows.
        made->SetProperty(QStringLiteral("RecordSource"),
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                         "SELECT count(*) AS total, max(i) AS highest FROM n"));
        ASSERT_TRUE(made->Save(path));
        engine::ReportEngine::instance()->CloseReport(made);
    }
    // The deadline bounds the open and the listing that follow, so a hang ends the test instead of
    // stalling it.
    const testsupport::Deadline deadline(60, "opening a report of an endless record source");
    ASSERT_TRUE(f.open(path));
    EXPECT_EQ(fieldNames(f.report()), (QStringList{"total", "highest"}));
    // The column "total" from count(*) gets the plain "groupby" list.
    EXPECT_EQ(f.doc.GroupByListName(QStringLiteral("total")), QStringLiteral("groupby"));
}

TEST(ReportDocumentFields, MovingALevelIsOneStepThatOlderRecordsFollow)
{
    DocumentFixture f;
    ASSERT_TRUE(f.doc.CreateReport());
    f.doc.PrepareNewReport();
    engine::Report* r = f.report();
    // Adds levels 2 to 6, and each level's header takes its name as its ValueSource, so band 5
    // reads "g5".
    for (int level = 2; level <= 6; ++level)
        r->AddGroup(level, QStringLiteral("g%1").arg(level));
    const auto source = [&](int band) { return r->Sections()->Item(band)->GetProperty(QStringLiteral("ValueSource")).toString(); };

    // An older step: a record of level 5.
    f.doc.InitNewUndoGroup();
    f.doc.SetSectionProps(5, QStringLiteral("ValueSource"), QStringLiteral("changed"));
    ASSERT_EQ(source(5), QStringLiteral("changed"));

    f.view.calls.clear();
    // Moving level 5 up swaps it with level 4, and its footer band goes with it. The view hears
    // the new level and that the preview is outdated.
    f.doc.MoveGroupLevel(5, true);
    EXPECT_EQ(source(4), QStringLiteral("changed"));
    EXPECT_EQ(source(5), QStringLiteral("g4"));
    EXPECT_EQ(source(20), QStringLiteral("changed")) << "the footer moved along";
    EXPECT_EQ(f.view.changes(), (QStringList{"GroupLevelMoved 4", "PreviewOutdated 1"}));
    EXPECT_TRUE(vb::CBool(r->GetProperty(QStringLiteral("NeedRefresh"))));

    // Each undo takes back one step. The first restores the two levels' places, and the second
    // restores "g5" on band 5 and on its footer.
    f.doc.RunUndoAction(UndoActionUndo); // the move
    EXPECT_EQ(source(5), QStringLiteral("changed"));
    EXPECT_EQ(source(4), QStringLiteral("g4"));
    f.doc.RunUndoAction(UndoActionUndo); // the older record lands on its own level
    EXPECT_EQ(source(5), QStringLiteral("g5"));
    EXPECT_EQ(source(4), QStringLiteral("g4"));
    EXPECT_EQ(source(19), QStringLiteral("g5"));

    // Two redos replay both steps in their original order.
    f.doc.RunUndoAction(UndoActionRedo);
    f.doc.RunUndoAction(UndoActionRedo);
    EXPECT_EQ(source(4), QStringLiteral("changed"));
    EXPECT_EQ(source(5), QStringLiteral("g4"));

    // A move the engine refuses records nothing.
    f.view.calls.clear();
    const qint16 group = f.doc.Undo().CurrentGroup();
    const int count = f.doc.Undo().RecordCount(group);
    // Level 2 cannot move up, so nothing is recorded and the view is only told that the preview
    // stays current.
    f.doc.MoveGroupLevel(2, true);
    EXPECT_EQ(f.doc.Undo().CurrentGroup(), group);
    EXPECT_EQ(f.doc.Undo().RecordCount(group), count);
    EXPECT_EQ(f.view.changes(), (QStringList{"PreviewOutdated 0"}));
}
