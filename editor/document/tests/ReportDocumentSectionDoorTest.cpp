// The band property door on a document without a window.

#include "DocumentFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/catalog/PropertyCatalog.h"

#include <gtest/gtest.h>

namespace {

// Reads the "desc" attribute of the catalog entry "section_<band>" in "proplist"; the test of an
// empty Name expects the document to answer with this text.
QString description(int band)
{
    return catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(band), QStringLiteral("desc"));
}

// A new report with `levels` grouping levels (header bands 2, 3, ...).
struct GroupedDocument : DocumentFixture {
    // Adds one group per level at bands 2, 3, ... with the value source "level<band>", so three
    // levels give headers 2 to 4 named level2 to level4. The undo group is opened and the view's
    // calls are cleared only after this set-up, so each test sees just the records and messages of
    // its own action.
    explicit GroupedDocument(int levels = 3)
    {
        doc.CreateReport();
        doc.PrepareNewReport();
        for (int i = 0; i < levels; ++i)
            report()->AddGroup(2 + i, QStringLiteral("level%1").arg(i + 2));
        doc.InitNewUndoGroup();
        view.calls.clear();
    }
    engine::ReportSection* section(int band) const { return report()->Sections()->Item(band); }
    // Reads the property from the engine rather than through SectionProps, so a test can tell what
    // is stored apart from what the document answers.
    QVariant value(int band, const char* name) const { return section(band)->GetProperty(QString::fromLatin1(name)); }
};

} // namespace

TEST(SectionDocumentDoor, GroupPropertiesPairHeaderAndFooter)
{
    struct Case {
        int index;
        int header; // -1: nothing written
    };
    // With three levels the headers are 2 to 4 and the footers are 24 minus the header, 20 to 22:
    // a write to footer 20 lands on header 4, a write to 22 on header 2. Bands 13, 0, 1, 12, 23,
    // 24 and 25 are outside these six, so each is expected to write nothing and to read back as an
    // empty string, not as false.
    const Case cases[] = {{20, 4}, {4, 4}, {22, 2}, {13, -1}, {0, -1}, {1, -1}, {12, -1}, {23, -1}, {24, -1}, {25, -1}};
    for (const Case& c : cases) {
        GroupedDocument d(3);
        d.doc.SetSectionProps(c.index, QStringLiteral("SortingDesc"), true);
        if (c.header < 0) {
            EXPECT_TRUE(d.records().empty()) << c.index;
            EXPECT_EQ(d.doc.SectionProps(c.index, QStringLiteral("SortingDesc")), QVariant(QString())) << c.index;
            for (int band : {2, 3, 4, 20, 21, 22})
                EXPECT_FALSE(vb::CBool(d.value(band, "SortingDesc"))) << c.index << " wrote band " << band;
            continue;
        }
        // Header 4 pairs with footer 20 and header 2 with footer 22; both bands must hold the
        // value, yet only one record, under the header band, is expected.
        const int footer = 24 - c.header;
        EXPECT_TRUE(vb::CBool(d.value(c.header, "SortingDesc"))) << c.index;
        EXPECT_TRUE(vb::CBool(d.value(footer, "SortingDesc"))) << c.index;
        ASSERT_EQ(d.records().size(), 1u) << c.index;
        EXPECT_EQ(d.records().front().SectionType, c.header);
        EXPECT_EQ(d.records().front().PropertyName, QStringLiteral("SortingDesc"));
        // The footer is read with a lower-case name and still finds SortingDesc, so the door is
        // expected to match property names without case.
        EXPECT_EQ(d.doc.SectionProps(footer, QStringLiteral("sortingdesc")), QVariant(true));
        EXPECT_TRUE(d.view.calls.contains(QStringLiteral("GroupLevelChanged %1 SortingDesc=True").arg(c.header)));
        // The preview message comes last, with 1 for a change made, and the report's NeedRefresh
        // flag is set too.
        EXPECT_EQ(d.view.calls.last(), QStringLiteral("PreviewOutdated 1"));
        EXPECT_TRUE(vb::CBool(d.report()->GetProperty(QStringLiteral("NeedRefresh"))));

        // The same value again writes nothing.
        d.view.calls.clear();
        // Writing the value the bands already hold is expected to tell the view only
        // PreviewOutdated 0, with no group-level message.
        d.doc.SetSectionProps(c.index, QStringLiteral("SortingDesc"), true);
        EXPECT_EQ(d.view.calls, QStringList{"PreviewOutdated 0"});
    }
}


// The read leaves the report as it is: saved, it holds no name it never had.
TEST(SectionDocumentDoor, AnEmptyNameReadsAsTheDescriptionWithoutARecord)
{
    GroupedDocument d(0);
    // The name is emptied in the engine directly, outside the document and its undo history.
    d.section(12)->SetProperty(QStringLiteral("Name"), false, QString());
    EXPECT_EQ(d.doc.SectionProps(12, QStringLiteral("name")).toString(), description(12));
    EXPECT_EQ(d.value(12, "Name").toString(), QString());
    EXPECT_TRUE(d.records().empty());
    // ReportHeight is expected as a qint32 of the page height less the top and bottom margins.
    EXPECT_EQ(d.doc.SectionProps(12, QStringLiteral("ReportHeight")), QVariant::fromValue<qint32>(
        d.report()->PageHeight() - vb::CLng(d.report()->GetProperty(QStringLiteral("TopMargin"))) -
        vb::CLng(d.report()->GetProperty(QStringLiteral("BottomMargin")))));
}


TEST(SectionDocumentDoor, SwitchingAGroupOffRemovesItsControlsBeforeTheViewDropsThem)
{
    struct Case {
        const char* name;
        bool answer;
        QStringList heard; // "*" any text
        int records;       // removed controls and the group record
    };
    // Agreed: the view is asked, hears the level switched off, then the removal of design controls
    // 1 and 2 and a changed preview; three records follow, two deleted controls and the IsGroup
    // change. Refused: only the question and an unchanged preview, and no record.
    const Case cases[] = {
        {"agreed", true,
         {"ConfirmClearingBands", "GroupLevelChanged 2 IsGroup=False", "ControlRemoved 1", "ControlRemoved 2",
          "PreviewOutdated 1"},
         3},
        {"refused", false, {"ConfirmClearingBands", "PreviewOutdated 0"}, 0},
    };
    for (const Case& c : cases) {
        GroupedDocument d(2);
        // Controls carry the element index of their design control; the
        // removal follows that order, not the engine's.
        const auto shownBy = [&](int band, int index) {
            // Links the engine control to a design index and gives the fake view the same index
            // under the control's name, so the view's messages name that index.
            engine::ReportControl* control = d.report()->AddControl(band, 100);
            d.doc.LinkDesignControl(*control, index);
            d.view.designIndex.insert(control->name(), index);
        };
        // Band 22's control is added first but shown by index 2, band 2's second with index 1;
        // band 12 lies outside level 2's header and footer and must keep its control.
        shownBy(22, 2);
        shownBy(2, 1);
        shownBy(12, 3);
        // The fake view answers ConfirmClearingBands with this value.
        d.view.clearBands = c.answer;
        d.doc.SetSectionProps(2, QStringLiteral("IsGroup"), false);
        QStringList heard = d.view.calls;
        heard.removeAll(QStringLiteral("UndoStateChanged"));
        EXPECT_EQ(heard, c.heard) << c.name;
        const auto& records = d.records();
        ASSERT_EQ(int(records.size()), c.records) << c.name;
        if (!c.records)
            continue;
        // The band-2 control (design index 1) is recorded before the band-22 control (index 2),
        // the reverse of the order they were added.
        EXPECT_EQ(records[0].SectionType, 2);
        EXPECT_EQ(records[1].SectionType, 22);
        EXPECT_EQ(records[0].CommandType, UndoControlDeleted);
        EXPECT_EQ(records[2].PropertyName, QStringLiteral("IsGroup"));
        EXPECT_EQ(d.report()->controlCountIn(2) + d.report()->controlCountIn(22), 0);
        EXPECT_EQ(d.report()->controlCountIn(12), 1);
    }
}

TEST(SectionDocumentDoor, AHeightIsFittedByTheViewBeforeItIsShownAndRecorded)
{
    GroupedDocument d(0);
    // Setting Height is expected to call the view's fitting for band 12 before the property
    // message, then the undo-state and preview messages, and the record keeps the 700 asked for.
    d.doc.SetSectionProps(12, QStringLiteral("Height"), 700);
    QStringList heard = d.view.calls;
    EXPECT_EQ(heard, (QStringList{"FitSectionToControls 12", "SectionPropertyChanged 12 Height=700", "UndoStateChanged",
                                  "PreviewOutdated 1"}));
    ASSERT_EQ(d.records().size(), 1u);
    EXPECT_EQ(vb::CLng(d.records().front().NewValue), 700);
}

TEST(GroupLevelsOfADocument, AMoveIsOneStepThatTheViewFollows)
{
    GroupedDocument d(5);
    // Five levels give headers 2 to 6 with value sources level2 to level6; source reads a band's
    // ValueSource from the engine.
    const auto source = [&](int band) { return d.section(band)->GetProperty(QStringLiteral("ValueSource")).toString(); };
    d.doc.SetSectionProps(5, QStringLiteral("ValueSource"), QStringLiteral("changed"));
    // The change must be recorded, so the move below can be shown to open a step of its own rather
    // than join this one.
    ASSERT_GE(d.doc.Undo().RecordCount(d.doc.Undo().CurrentGroup()), 1);
    const qint16 olderGroup = d.doc.Undo().CurrentGroup();
    d.view.calls.clear();

    // Moving level 5 up swaps it with level 4: band 4 then holds "changed", band 5 holds "level4",
    // and footer 20 (24 minus 4) follows its header. One UndoGroupLevelMove record from 5 to 4 is
    // expected.
    d.doc.MoveGroupLevel(5, true);
    EXPECT_EQ(source(4), QStringLiteral("changed"));
    EXPECT_EQ(source(5), QStringLiteral("level4"));
    EXPECT_EQ(source(20), QStringLiteral("changed")) << "the footer moved along";
    EXPECT_EQ(d.view.calls, (QStringList{"GroupLevelMoved 4", "UndoStateChanged", "PreviewOutdated 1"}));
    EXPECT_TRUE(vb::CBool(d.report()->GetProperty(QStringLiteral("NeedRefresh"))));
    EXPECT_NE(d.doc.Undo().CurrentGroup(), olderGroup) << "a step of its own";
    ASSERT_EQ(d.records().size(), 1u);
    const UndoRecord& move = d.records().front();
    EXPECT_EQ(move.CommandType, UndoGroupLevelMove);
    EXPECT_EQ(move.SectionType, 5);
    EXPECT_EQ(vb::CLng(move.OldValue), 5);
    EXPECT_EQ(vb::CLng(move.NewValue), 4);

    // The replay's way back; a move the engine refuses throws and records nothing.
    d.view.calls.clear();
    // MoveGroupLevelTo brings the level back with no undo-state message, so it records nothing; a
    // move to band 1 is expected to throw vb::Error.
    d.doc.MoveGroupLevelTo(4, 5);
    EXPECT_EQ(source(5), QStringLiteral("changed"));
    EXPECT_EQ(d.view.calls, (QStringList{"GroupLevelMoved 5", "PreviewOutdated 1"}));
    EXPECT_THROW(d.doc.MoveGroupLevelTo(2, 1), vb::Error);
    d.view.calls.clear();
    const size_t count = d.records().size();
    // Level 2 is the top level, so moving it up must add no record and report an unchanged
    // preview.
    d.doc.MoveGroupLevel(2, true);
    EXPECT_EQ(d.records().size(), count);
    EXPECT_EQ(d.view.calls, QStringList{"PreviewOutdated 0"});
}

// The band-growth rule is the document's own: a band lower than its
// controls reach grows when a control is placed or sized, in the same undo
// step, and the views hear once whether to stack the bands again.
TEST(BandGrowthOfADocument, AControlPlacedBelowItsBandGrowsTheBandInTheSameStep)
{
    GroupedDocument d(0);
    d.doc.SetSectionProps(12, QStringLiteral("Height"), 1000);
    engine::ReportControl* control = d.report()->AddControl(12, 100, QStringLiteral("Tall"));
    ASSERT_TRUE(control);
    // The control is placed from 0 to 400 in the engine directly, so no record is made for it.
    control->SetProperty(QStringLiteral("Top"), 0);
    control->SetProperty(QStringLiteral("Height"), 400);
    d.doc.InitNewUndoGroup();
    d.view.calls.clear();

    // Top 1500 puts the control's bottom at 1500 + 400 = 1900, past the band's 1000, so the band
    // must grow to 1900 in this step, its height record ahead of the Top record and the restack
    // heard after the growth.
    d.doc.SetControlProperty(control, QStringLiteral("Top"), 1500);
    EXPECT_EQ(vb::CLng(d.value(12, "Height")), 1900);
    const QStringList heard = d.view.changes();
    const qsizetype grown = heard.indexOf(QStringLiteral("SectionPropertyChanged 12 Height=1900"));
    EXPECT_GE(grown, 0);
    EXPECT_GT(heard.indexOf(QStringLiteral("FitSectionToControls 12")), grown); // restacked after it grew
    QStringList records;
    for (const UndoRecord& record : d.records())
        records << record.PropertyName;
    EXPECT_EQ(records, (QStringList{"Height", "Top"}));

    // One undo puts back the place and the height; the replay grows nothing.
    d.doc.RunUndoAction(UndoActionUndo);
    EXPECT_EQ(vb::CLng(control->GetProperty(QStringLiteral("Top"))), 0);
    EXPECT_EQ(vb::CLng(d.value(12, "Height")), 1000);

    // Within the band nothing grows and the bands stay where they are.
    d.doc.InitNewUndoGroup();
    d.view.calls.clear();
    // Top 100 puts the bottom at 500, inside 1000: no growth, and the view is told to fit band 12
    // "unforced" rather than to restack.
    d.doc.SetControlProperty(control, QStringLiteral("Top"), 100);
    EXPECT_EQ(vb::CLng(d.value(12, "Height")), 1000);
    EXPECT_EQ(d.view.changes().filter(QStringLiteral("FitSectionToControls")), QStringList{"FitSectionToControls 12 unforced"});
}

TEST(BandGrowthOfADocument, EveryShownBandIsFittedAndAHiddenGroupBandIsLeft)
{
    GroupedDocument d(2);
    // Band 3's level is off (its bands are not shown) and still holds a control.
    d.section(3)->SetProperty(QStringLiteral("IsGroup"), false, false);
    ASSERT_TRUE(vb::CBool(d.value(2, "IsGroup")));
    ASSERT_FALSE(vb::CBool(d.value(3, "IsGroup")));
    // Sets the band to 300 through the document and adds a control 200 high whose bottom sits at
    // the given value: 800 for band 2, 900 for band 3, 1000 for band 12.
    const auto reaching = [&](int band, int bottom) {
        d.doc.SetSectionProps(band, QStringLiteral("Height"), 300);
        engine::ReportControl* control = d.report()->AddControl(band, 100);
        ASSERT_TRUE(control);
        control->SetProperty(QStringLiteral("Top"), bottom - 200);
        control->SetProperty(QStringLiteral("Height"), 200);
    };
    reaching(2, 800);
    reaching(3, 900);
    reaching(12, 1000);
    d.doc.InitNewUndoGroup();
    d.view.calls.clear();

    // Fitting every band (-1) grows band 2 to 800 and band 12 to 1000, leaves hidden band 3 at 300
    // although its control reaches 900, writes one record per grown band and sends a single fit
    // message for -1.
    d.doc.FitSectionToControls(-1, false);
    EXPECT_EQ(vb::CLng(d.value(2, "Height")), 800);
    EXPECT_EQ(vb::CLng(d.value(3, "Height")), 300);
    EXPECT_EQ(vb::CLng(d.value(12, "Height")), 1000);
    EXPECT_EQ(d.records().size(), 2u);
    EXPECT_EQ(d.view.changes().filter(QStringLiteral("FitSectionToControls")), QStringList{"FitSectionToControls -1"});

    // Fitted bands stay; a restack asked for is told all the same.
    d.view.calls.clear();
    // Band 12 already reaches its control, so nothing changes, yet with true the view still hears
    // the fit for band 12.
    d.doc.FitSectionToControls(12, true);
    EXPECT_EQ(d.view.changes(), QStringList{"FitSectionToControls 12"});
}
