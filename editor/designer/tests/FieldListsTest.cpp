/*
 * Checks the functions that fill field lists and record-source lists from a report, first on a
 * document opened without a window and then through a report window's wrappers. It also covers the
 * property model choosing a group-by list and a window following a group level move.
 * DocumentFixture and EditorFixture each copy the sample report into a temporary folder.
 * MakeSecondDatabase supplies a second connection for the record-source checks.
 */
#include "DesignerTestSupport.h"

#include "common/controls/ListView.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/FieldListViews.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/session/EditorSession.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Collects every entry of a zcCombo in list order, so whole lists can be compared.
QStringList comboEntries(const zcCombo& combo)
{
    QStringList entries;
    for (int i = 0; i < combo.ListCount(); ++i)
        entries << combo.List(i);
    return entries;
}

} // namespace

// The lists are filled from a document opened without a window.
TEST(FieldLists, EveryKindOfListGetsTheFields)
{
    DocumentFixture f;
    ASSERT_TRUE(f.openSample());
    engine::Report* r = f.report();
    const QStringList fields = r->GetProperty(QStringLiteral("Fields")).toString().split('|');
    ASSERT_EQ(fields.size(), 7);

    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // Filling replaces what the list held: the old entry is gone, and the first item is the first
    // field of the Fields property split on '|'.
    designer::FillFieldList(&combo, r);
    EXPECT_EQ(combo.count(), 7);
    EXPECT_EQ(combo.itemText(0), fields.front());

    QListWidget listBox;
    designer::FillFieldList(&listBox, r);
    EXPECT_EQ(listBox.count(), 7);

    zcCombo maker;
    maker.SetColumnCount(3);
    maker.AddItem(QStringLiteral("old;x;y"));
    // A zcCombo set up with three columns ends with one column and one field per entry.
    designer::FillFieldList(&maker, r);
    EXPECT_EQ(maker.ColumnCount(), 1);
    EXPECT_EQ(comboEntries(maker), fields);

    ListView view;
    view.AddColumnHeader(QStringLiteral("Field"), 1500);
    view.AddColumnHeader(QStringLiteral("Description"), 1200);
    view.resize(300, 400);
    view.show();
    // ListView items are read from index 1. Item 1 is customer, keyed by its name, with TEXT in
    // sub-item 1.
    designer::FillFieldList(&view, r);
    ASSERT_EQ(view.ListItems().Count(), 7);
    EXPECT_EQ(view.ListItems().Item(1)->Text(), QStringLiteral("customer"));
    EXPECT_EQ(view.ListItems().Item(1)->Key(), QStringLiteral("customer"));
    EXPECT_EQ(view.ListItems().Item(1)->SubItems(1), QStringLiteral("TEXT"));

    // No fields: every list ends empty.
    r->SetProperty(QStringLiteral("Connection"), QString());
    designer::FillFieldList(&view, r);
    designer::FillFieldList(&maker, r);
    EXPECT_EQ(view.ListItems().Count(), 0);
    EXPECT_EQ(maker.ListCount(), 0);
    designer::FillFieldList(nullptr, r); // nothing to fill

    // No report: the lists end empty as well.
    designer::FillFieldList(&combo, nullptr);
    EXPECT_EQ(combo.count(), 0);
}

TEST(FieldLists, TheFirstColumnLeavesRoomForAShownScrollBar)
{
    DocumentFixture f;
    ASSERT_TRUE(f.openSample());
    qint32 firstWidth[2] = {};
    bool shown[2] = {};
    const int heights[2] = {400, 60};
    // The same filled view is measured at 400 and at 60 pixels tall. Only the short one must show
    // a vertical scroll bar, and the second column keeps its 1200 twips either way.
    for (int i = 0; i < 2; ++i) {
        ListView view;
        view.AddColumnHeader(QStringLiteral("Field"), 1500);
        view.AddColumnHeader(QStringLiteral("Description"), 1200);
        view.resize(300, heights[i]);
        view.show();
        designer::FillFieldList(&view, f.report());
        shown[i] = view.VerticalScrollBarShown();
        firstWidth[i] = view.ColumnHeaderWidth(1);
        EXPECT_EQ(view.ColumnHeaderWidth(2), 1200);
    }
    ASSERT_FALSE(shown[0]);
    ASSERT_TRUE(shown[1]);
    // The first column takes the rest of the width. For 300 pixels, 4500 twips less 1200 leaves
    // 3300. With no bar shown, 30 more is taken off (3270). With a bar shown, the style's scroll
    // bar extent in twips is taken off instead.
    const qint32 bar = vb::pixelsToTwipsInt(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(firstWidth[0], 300 * 15 - 1200 - 30);
    EXPECT_EQ(firstWidth[1], 300 * 15 - 1200 - bar);
}

TEST(FieldLists, RecordSourcesAreReadOnceUntilTheConnectionChanges)
{
    DocumentFixture f;
    ASSERT_TRUE(f.openSample());
    const QString second = MakeSecondDatabase(f.dir.path());
    zcCombo combo;
    // The first fill reads the record sources and caches them in the document, which then reports
    // them valid.
    designer::FillRecordSourceList(f.doc, &combo);
    const QStringList first = comboEntries(combo);
    EXPECT_TRUE(first.contains(QStringLiteral("customers")));
    EXPECT_TRUE(f.doc.RecordSourcesValid());

    // Behind the door's back the engine changes its connection: the cache
    // is still used.
    f.report()->SetProperty(QStringLiteral("Connection"), second);
    designer::FillRecordSourceList(f.doc, &combo);
    EXPECT_EQ(comboEntries(combo), first);

    // A connection write through the door makes the next call read again.
    f.doc.SetProperties(QStringLiteral("Connection"), second);
    EXPECT_FALSE(f.doc.RecordSourcesValid());
    EXPECT_TRUE(f.view.calls.contains(QStringLiteral("FieldsChanged")));
    designer::FillRecordSourceList(f.doc, &combo);
    // After the re-read, the list holds only the second database's sources.
    EXPECT_EQ(comboEntries(combo), (QStringList{"customer_orders", "extra"}));
    // A ConnType write also drops the cache, and a null list is accepted.
    f.doc.SetProperties(QStringLiteral("ConnType"), 1);
    EXPECT_FALSE(f.doc.RecordSourcesValid());
    designer::FillRecordSourceList(f.doc, nullptr);
}

// The window fills the lists from its own report and document, and a
// connection written through its door refreshes the side panel's fields.
TEST(FieldLists, TheWindowFillsTheListsOfItsOwnReport)
{
    EditorFixture f;
    frmReportEditor* e = f.openSample();
    ASSERT_TRUE(e);
    QComboBox fields;
    // The window passes its own report and document, so the same seven fields are expected as in
    // the windowless case.
    e->FillFieldList(&fields);
    EXPECT_EQ(fields.count(), 7);
    e->FillFieldList(nullptr); // nothing to fill

    const QString second = MakeSecondDatabase(f.dir.path());
    zcCombo combo;
    e->FillRecordSourceList(&combo);
    EXPECT_TRUE(comboEntries(combo).contains(QStringLiteral("customers")));
    EXPECT_TRUE(e->Document().RecordSourcesValid());

    // The host starts listening only here, so a FieldsChanged in its calls comes from the
    // connection write.
    f.host.listenTo(e->Document());
    e->Document().SetProperties(QStringLiteral("Connection"), second);
    EXPECT_FALSE(e->Document().RecordSourcesValid());
    EXPECT_TRUE(f.host.called(QStringLiteral("FieldsChanged")));
    e->FillRecordSourceList(&combo);
    EXPECT_EQ(comboEntries(combo), (QStringList{"customer_orders", "extra"}));
    e->Document().SetProperties(QStringLiteral("ConnType"), 1);
    EXPECT_FALSE(e->Document().RecordSourcesValid());
    e->FillRecordSourceList(nullptr);
}

// The window reads the grouped field from the model asking (else the
// program's) and takes the list the document names for it.
TEST(FieldLists, GroupByListReadsTheFieldOfTheModelAsking)
{
    EditorFixture f;
    frmReportEditor* e = f.openSample();
    ASSERT_TRUE(e);
    const auto valueSourceOf = [](const char* field) {
        auto valueSource = std::make_shared<TablProperty>();
        valueSource->Name = QStringLiteral("VALUESOURCE");
        valueSource->SetValue(QString::fromLatin1(field));
        return valueSource;
    };
    // The program's property set is global, so it is cleared before and after. Otherwise another
    // test's entries would change what the fallback reads.
    TheProperties().Clear();
    // The model picks the list in the report of its session's window.
    EditorSession session;
    session.SetActiveWindow(e);
    TablProperties model;
    model.SetSession(session);
    auto groupBy = std::make_shared<TablProperty>();
    groupBy->Name = QStringLiteral("GROUPBY");
    groupBy->ListName = QStringLiteral("unchanged");
    // The model's own VALUESOURCE names customer and the program's names ordered, so the two
    // models lead to different lists.
    ASSERT_TRUE(model.Add(valueSourceOf("customer")));
    ASSERT_TRUE(model.Add(groupBy));
    ASSERT_TRUE(TheProperties().Add(valueSourceOf("ordered")));
    model.ChooseGroupByList(*groupBy);
    EXPECT_EQ(groupBy->ListName, QStringLiteral("grouptextby")) << "its own model";

    TablProperty ownerless;
    ownerless.ListName = QStringLiteral("unchanged");
    // A property in no model falls back to the program's set and gets groupdateby. After that
    // set's value source becomes an expression, a second choice leaves the list as it was.
    model.ChooseGroupByList(ownerless);
    EXPECT_EQ(ownerless.ListName, QStringLiteral("groupdateby")) << "the program's model";
    TheProperties().Item(QStringLiteral("ValueSource"))->SetValue(QStringLiteral("[amount] * 2"));
    model.ChooseGroupByList(ownerless);
    EXPECT_EQ(ownerless.ListName, QStringLiteral("groupdateby")) << "an expression leaves the list";
    TheProperties().Clear();
}

// The window mirrors a level move: its bands, the groups list and the
// preview.
TEST(FieldLists, MovingALevelRestacksTheBandsAndSelectsItInTheGroupsList)
{
    EditorFixture f;
    // The window is made by hand on a new report and stored in the fixture, so the fixture's
    // destructor closes it.
    f.editor = new frmReportEditor(&f.host);
    f.editor->resize(800, 600);
    f.editor->NewReport();
    frmReportEditor& e = *f.editor;
    engine::Report* r = e.Document().Report();
    // Group levels are added at section indices 2 to 6, and the bands are laid out again before
    // the move.
    for (int level = 2; level <= 6; ++level)
        r->AddGroup(level, QStringLiteral("g%1").arg(level));
    e.ReorgSections(-1);
    e.InitNewUndoGroup();
    // Setting ValueSource on band 5 gives it a caption starting with changed, which marks where
    // that level ends up.
    e.SetSectionProps(5, QStringLiteral("ValueSource"), QStringLiteral("changed"));

    // Listening starts and the calls are cleared just before the move, so only the move's signals
    // are recorded.
    f.host.listenTo(e.Document());
    f.host.calls.clear();
    // Moving level 5 up lands it at 4. The document signals GroupLevelMoved 4, the preview is
    // marked for a rebuild, and band 4 carries the caption. Undo puts the caption back on band 5.
    e.Document().MoveGroupLevel(5, true);
    EXPECT_TRUE(f.host.called(QStringLiteral("GroupLevelMoved 4")));
    EXPECT_TRUE(e.PreviewRebuildPending());
    EXPECT_EQ(e.TablSectionCtrl(4)->Caption().left(7), QStringLiteral("changed"));
    e.Document().RunUndoAction(UndoActionUndo);
    EXPECT_EQ(e.TablSectionCtrl(5)->Caption().left(7), QStringLiteral("changed"));
}
