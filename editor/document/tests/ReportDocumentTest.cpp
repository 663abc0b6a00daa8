// The report document without a window: its report, changed state and
// undo history, and what it tells the view that shows it.

#include "DocumentTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Replays nothing; every record succeeds.
struct SilentReplay : UndoReplay {
    int ended = 0;
    void BeginReplay() override {}
    void ReplayPropertyChange(const UndoRecord&, const QVariant&, bool) override {}
    void RemoveControl(UndoRecord&) override {}
    void RecreateControl(const UndoRecord&) override {}
    void MoveControlToSection(const UndoRecord&, const QVariant&) override {}
    void MoveGroupLevelTo(int, int) override {}
    void EndReplay() override { ++ended; }
    void ReplayFailed(const vb::Error&) override {}
};


} // namespace

TEST(ReportDocument, ChangedStateFollowsTheReport)
{
    DocumentFixture f;
    EXPECT_FALSE(f.doc.Changed()); // no report
    f.doc.SetChanged(true);         // nothing to mark
    EXPECT_FALSE(f.doc.Changed());

    f.doc.SetReport(engine::ReportEngine::instance()->OpenReport());
    ASSERT_TRUE(f.doc.Report());
    f.doc.SetChanged(true);
    EXPECT_TRUE(f.doc.Changed());
    EXPECT_TRUE(f.doc.Report()->Changed());
    f.doc.SetChanged(false);
    EXPECT_FALSE(f.doc.Changed());

    f.doc.ReleaseReport();
    EXPECT_EQ(f.doc.Report(), nullptr);
    EXPECT_FALSE(f.doc.Changed());
}

TEST(ReportDocument, ParentAndMemoryOnlyProperties)
{
    DocumentFixture f;
    EXPECT_FALSE(f.doc.HasParentReport());
    f.doc.SetParentReportID(3);
    EXPECT_TRUE(f.doc.HasParentReport());
    EXPECT_EQ(f.doc.ParentReportID(), 3);
    f.doc.AddMemoryOnlyProp(QStringLiteral("Password"));
    f.doc.AddMemoryOnlyProp(QStringLiteral("Password"));
    f.doc.AddMemoryOnlyProp(QStringLiteral("UserID"));
    EXPECT_EQ(f.doc.MemoryOnlyProps(), QStringList({QStringLiteral("Password"), QStringLiteral("UserID")}));
}

TEST(ReportDocument, UndoStateIsToldAfterEachRecordAndReplay)
{
    DocumentFixture f;
    f.doc.InitNewUndoGroup();
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_TRUE(f.view.calls.isEmpty()); // opening a group changes nothing shown

    f.doc.AddUndoCommand(UndoPropertyChange, QString(), -1, QStringLiteral("Tag"), QStringLiteral("a"),
                         QStringLiteral("b"));
    EXPECT_TRUE(f.doc.CanUndo());
    EXPECT_EQ(f.view.calls, QStringList{QStringLiteral("UndoStateChanged")});
    EXPECT_EQ(f.doc.Undo().RecordCount(f.doc.Undo().CurrentGroup()), 1);

    SilentReplay replay;
    f.doc.RunUndoAction(UndoActionUndo, replay);
    EXPECT_EQ(replay.ended, 1);
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_TRUE(f.doc.CanRedo());
    EXPECT_EQ(f.view.calls.size(), 2);
}
