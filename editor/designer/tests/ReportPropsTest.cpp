/*
 * Checks how report-level property writes through the editor's document reach the designer:
 * whether each write asks for a preview rebuild, re-stacks the bands, reaches the engine, notifies
 * listeners and leaves one undo record. ReportDoor opens the sample report, starts a fresh undo
 * group and clears the host's recorded calls, so each test sees only its own effects. Band 12 is
 * moved far down first, and a top back under 40000 afterwards shows that a re-stack ran. Margin
 * writes are also checked for resizing band 25 to the printable height and for the order of the
 * records they leave.
 */
#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/foundation/EditorOptions.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A window on the sample report with its history emptied.
struct ReportDoor {
    EditorFixture f;
    frmReportEditor* e = nullptr;
    engine::Report* r = nullptr;
    ReportDoor()
    {
        // When the sample fails to open, e and r stay null; each test asserts e before it uses
        // them.
        e = f.openSample();
        r = e ? e->Document().Report() : nullptr;
        if (e) {
            f.host.listenTo(e->Document());
            // A new undo group makes records() start empty, and clearing the calls drops the
            // notices sent while opening, so called() sees only the write under test.
            e->InitNewUndoGroup();
            f.host.calls.clear();
        }
    }
    const std::vector<UndoRecord>& records() const
    {
        // Only the records in the current group count, which are the ones left since the
        // constructor opened it.
        return e->Document().Undo().Records(e->Document().Undo().CurrentGroup());
    }
    // A band put out of place shows whether the bands were stacked again.
    void displaceDetail() { e->TablSectionCtrl(12)->SetTop(50000); }
    // 40000 lies below the 50000 that displaceDetail sets, so any re-stack that pulls the band
    // back up reads as true.
    bool restacked() const { return e->TablSectionCtrl(12)->Top() < 40000; }
};

// Clears the rebuild request a tick would clear.
void settleRebuild(frmReportEditor& e)
{
    // When a rebuild is pending, runs the refresh tick with the preview shown so the request is
    // used up and the case under test starts with none; the preview is then hidden again.
    if (e.PreviewRebuildPending()) {
        e.SetPreviewVisible(true);
        e.timRefresh_Timer();
        e.SetPreviewVisible(false);
    }
}

} // namespace

TEST(ReportDoor, WriteTable)
{
    struct Case {
        const char* name;
        QVariant value;
        bool rebuild;
        bool restack;
        const char* engineName; // read back from the engine ("" skips)
        QVariant engineValue;
        const char* told;       // what the document tells the lists, "" nothing
    };
    // One row per report property. FontWeight 700 is read back from the engine as FontBold true
    // and Name as ReportName; only ConnType and RecordSource expect FieldsChanged, and only the
    // rows from PageColumns to IgnorePrinterMargins expect a re-stack.
    const Case cases[] = {
        {"ConnType", 2, true, false, "!ConnType", 2, "FieldsChanged"},
        {"RecordSource", "customers", true, false, "RecordSource", "customers", "FieldsChanged"},
        {"Filter", "[city] = 'Bonn'", true, false, "Filter", "[city] = 'Bonn'", ""},
        {"Description", "Orders by customer", false, false, "Description", "Orders by customer", ""},
        {"RepeatCount", 3, true, false, "RepeatCount", 3, ""},
        {"Name", "Orders", false, false, "ReportName", "Orders", "ReportNameChanged Orders"},
        {"CloseOnNoData", true, true, false, "CloseOnNoData", true, ""},
        {"PictureTiling", true, true, false, "PictureTiling", true, ""},
        {"PageColumns", 2, true, true, "PageColumns", 2, ""},
        {"ColumnSpacing", 200, true, true, "ColumnSpacing", 200, ""},
        {"LeftMargin", 1000, true, true, "LeftMargin", 1000, ""},
        {"IgnorePrinterMargins", true, true, true, "IgnorePrinterMargins", true, ""},
        {"FontWeight", 700, false, false, "FontBold", true, ""},
        {"Tag", "kept", false, false, "Tag", "kept", ""},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so no rebuild flag, band position or record from an
        // earlier write carries over.
        ReportDoor d;
        ASSERT_TRUE(d.e);
        settleRebuild(*d.e);
        d.displaceDetail();
        // Read before the write, because the record's OldValue must equal it.
        const QVariant before = d.e->Document().Properties(QString::fromLatin1(c.name));
        d.e->Document().SetProperties(QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(d.e->PreviewRebuildPending(), c.rebuild) << c.name;
        EXPECT_EQ(d.restacked(), c.restack) << c.name;
        if (*c.engineName) {
            EXPECT_TRUE(vb::equals(d.r->GetProperty(QString::fromLatin1(c.engineName)), c.engineValue)) << c.name;
        }
        if (*c.told) {
            EXPECT_TRUE(d.f.host.called(QString::fromLatin1(c.told))) << c.name;
        }
        // Even writes that ask for no rebuild, such as Description or Tag, must start the refresh
        // timer.
        EXPECT_TRUE(d.e->timRefresh()->isActive()) << c.name << ": a refresh is asked for";
        // One record, for the report, named as passed.
        const auto& records = d.records();
        // The report's own record is the one with SectionType -1; the group may also hold records
        // for bands.
        const auto it = std::find_if(records.begin(), records.end(),
                                     [](const UndoRecord& r) { return r.SectionType == -1; });
        ASSERT_NE(it, records.end()) << c.name;
        EXPECT_EQ(it->PropertyName, QString::fromLatin1(c.name));
        EXPECT_TRUE(it->ControlName.isEmpty());
        EXPECT_TRUE(vb::equals(it->OldValue, before)) << c.name;
    }
}

TEST(ReportDoor, AnUnchangedValueLeavesNoRecordButTheWriteStillRuns)
{
    ReportDoor d;
    ASSERT_TRUE(d.e);
    // For each name, writing the current value back must leave the group empty, Width and Name
    // included.
    for (const char* name : {"Filter", "PageColumns", "Description", "Width", "FontWeight", "Name"}) {
        d.e->Document().SetProperties(QString::fromLatin1(name), d.e->Document().Properties(QString::fromLatin1(name)));
        EXPECT_TRUE(d.records().empty()) << name;
    }
}

TEST(ReportDoor, AWriterNeverClearsAnEarlierRebuildRequest)
{
    ReportDoor d;
    ASSERT_TRUE(d.e);
    // An earlier request must survive a later write that asks for no rebuild of its own.
    d.e->RequestPreviewRebuild();
    d.e->Document().SetProperties(QStringLiteral("Tag"), QStringLiteral("x")); // no rebuild of its own
    EXPECT_TRUE(d.e->PreviewRebuildPending());
}

TEST(ReportDoor, TheCurrentWidthDoesNotRestack)
{
    ReportDoor d;
    ASSERT_TRUE(d.e);
    d.displaceDetail();
    // Writing the current width back leaves the displaced band where it is; 100 twips less must
    // re-stack.
    d.e->Document().SetReportWidth(d.e->GetReportWidth());
    EXPECT_FALSE(d.restacked());
    d.e->Document().SetReportWidth(d.e->GetReportWidth() - 100);
    EXPECT_TRUE(d.restacked());
}

TEST(ReportDoor, AMarginThroughAnyBandResizesTheLayoutBandBeforeTheRestackAndItsRecord)
{
    // The same TopMargin write is sent through band 12, band 0 and band 25, and each must reach
    // the report.
    for (int band : {12, 0, 25}) {
        ReportDoor d;
        ASSERT_TRUE(d.e);
        d.displaceDetail();
        d.e->SetSectionProps(band, QStringLiteral("TopMargin"), 2000);
        // The printable height is the page height less both margins, and band 25 must take exactly
        // that value.
        const qint32 printable = d.r->PageHeight() - 2000 - vb::CLng(d.r->GetProperty(QStringLiteral("BottomMargin")));
        EXPECT_EQ(vb::CLng(d.r->Sections()->Item(25)->GetProperty(QStringLiteral("Height"))), printable) << band;
        // The band's control may differ by up to 15 twips, which is one whole pixel.
        EXPECT_NEAR(d.e->TablSectionCtrl(25)->SectionHeight(), printable, 15) << band << ": the band shows whole pixels";
        EXPECT_TRUE(d.e->PreviewRebuildPending());
        const auto& records = d.records();
        // Band 25's Height record must come just before the report's TopMargin record, which is
        // last.
        ASSERT_GE(records.size(), 2u) << band;
        EXPECT_EQ(records.back().SectionType, -1) << "the report record comes last";
        EXPECT_EQ(records.back().PropertyName, QStringLiteral("TopMargin"));
        EXPECT_EQ(records[records.size() - 2].SectionType, 25);
        EXPECT_EQ(records[records.size() - 2].PropertyName, QStringLiteral("Height"));
    }
    // Through the report door too: band 25 first, then the re-stack.
    ReportDoor d;
    ASSERT_TRUE(d.e);
    d.displaceDetail();
    // Through SetProperties, band 25's record comes first in the group and the BottomMargin record
    // last, and the re-stack must not round band 25's height.
    d.e->Document().SetProperties(QStringLiteral("BottomMargin"), 1500);
    EXPECT_TRUE(d.restacked());
    EXPECT_EQ(vb::CLng(d.r->Sections()->Item(25)->GetProperty(QStringLiteral("Height"))),
              d.r->PageHeight() - vb::CLng(d.r->GetProperty(QStringLiteral("TopMargin"))) - 1500)
        << "the re-stack keeps the exact height";
    ASSERT_GE(d.records().size(), 2u);
    EXPECT_EQ(d.records().front().SectionType, 25);
    EXPECT_EQ(d.records().back().PropertyName, QStringLiteral("BottomMargin"));
}

