// The report document without a window: its report, changed state and
// undo history, and what it tells the view that shows it.

#include "DocumentFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/vb/Variant.h"
#include "editor/foundation/UiTexts.h"

#include <QFile>

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

} // namespace

TEST(ReportDocument, ChangedStateFollowsTheReport)
{
    DocumentFixture f;
    EXPECT_FALSE(f.doc.Changed()); // no report
    f.doc.SetChanged(true);         // nothing to mark
    EXPECT_FALSE(f.doc.Changed());

    ASSERT_TRUE(f.doc.CreateReport());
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

    // Without a report the record replays to nothing, and the step is used up.
    f.doc.RunUndoAction(UndoActionUndo);
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_TRUE(f.doc.CanRedo());
    EXPECT_EQ(f.view.calls.mid(1), (QStringList{"ReplayStarted", "ReplayEnded", "UndoStateChanged"}));
}

// An action is asked about before it starts exactly when it makes more
// changes than the history holds; going on empties the history and records
// nothing of the action, giving up keeps the history as it was.
TEST(ReportDocument, AnActionTooLargeForTheHistoryIsAskedAboutFirst)
{
    const int limit = UndoStore::HistoryRecords;
    const struct {
        const char* what;
        qsizetype changes;
        bool goOn;
        bool asked;
        bool mayGoOn;
        bool earlierStepKept;
        bool recorded;
    } cases[] = {
        {"one change", 1, true, false, true, true, true},
        {"as many as the history holds", limit, true, false, true, true, true},
        {"one more, going on", limit + 1, true, true, true, false, false},
        {"one more, giving up", limit + 1, false, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentFixture f;
        f.doc.InitNewUndoGroup();
        f.doc.AddUndoCommand(UndoPropertyChange, QString(), -1, QStringLiteral("Tag"), QStringLiteral("a"), QStringLiteral("b"));
        f.view.goOnWithoutUndo = c.goOn;
        f.view.calls.clear();
        f.doc.InitNewUndoGroup();
        EXPECT_EQ(f.doc.RoomForUndo(c.changes), c.mayGoOn);
        EXPECT_EQ(f.view.calls.contains(QStringLiteral("ConfirmWithoutUndo %1").arg(c.changes)), c.asked);
        EXPECT_EQ(f.doc.CanUndo(), c.earlierStepKept);
        f.doc.AddUndoCommand(UndoPropertyChange, QString(), -1, QStringLiteral("Tag"), QStringLiteral("b"), QStringLiteral("c"));
        EXPECT_EQ(f.doc.CanUndo(), c.recorded);
    }
}

TEST(ReportDocument, AReplayRunsTheDoorsOfTheDocumentItself)
{
    DocumentFixture f;
    ASSERT_TRUE(f.openSample());
    engine::Report* r = f.doc.Report();
    engine::ReportControl* control = r->AddControl(12, 100, QStringLiteral("Note"));
    ASSERT_TRUE(control);
    f.view.designIndex.insert(QStringLiteral("Note"), 7); // shown by design control 7
    f.doc.InitNewUndoGroup();
    f.doc.SetProperties(QStringLiteral("Tag"), QStringLiteral("changed"));
    f.doc.AddUndoCommand(UndoPropertyChange, QStringLiteral("Note"), 12, QStringLiteral("Caption"), QStringLiteral("old"),
                         QStringLiteral("new"));
    f.doc.AddUndoCommand(UndoSectionChange, QStringLiteral("Note"), 12, QString(), 12, 0);
    f.view.calls.clear();

    f.doc.RunUndoAction(UndoActionUndo); // the last record first
    EXPECT_EQ(control->sectionType(), 12);
    EXPECT_NE(r->GetProperty(QStringLiteral("Tag")).toString(), QStringLiteral("changed"));
    QStringList heard = f.view.calls;
    heard.removeAll(QStringLiteral("UndoStateChanged"));
    // The caption goes back through the control door, which tells the view
    // before and after the engine write, with no window in between.
    EXPECT_EQ(heard, (QStringList{"ReplayStarted", "ControlMovedToSection Note 12", "ControlPropertyChanging 7 CAPTION=old",
                                  "ControlPropertyChanged 7", "PreviewRebuildNeeded", "PreviewOutdated 0", "ReplayEnded"}));
    EXPECT_EQ(control->GetProperty(QStringLiteral("Caption")).toString(), QStringLiteral("old"));

    // A record of a control that is gone fails after the end of the replay.
    f.doc.InitNewUndoGroup();
    f.doc.AddUndoCommand(UndoControlDeleted, QStringLiteral("Gone"), 12, QString(), QStringLiteral("<control/>"), QString());
    r->RemoveControl(QStringLiteral("Note"));
    f.doc.AddUndoCommand(UndoControlAdded, QStringLiteral("Note"), 12, QString(), QString(), QStringLiteral("x"));
    f.view.calls.clear();
    f.doc.RunUndoAction(UndoActionUndo);
    EXPECT_TRUE(f.view.calls.contains(QStringLiteral("ReplayEnded")));
    EXPECT_TRUE(f.view.calls.filter(QStringLiteral("ReplayFailed")).size() == 1) << f.view.calls.join(QStringLiteral(" | ")).toStdString();
}
TEST(ReportDocumentFile, ASubReportTakesOverTheParentsPropertiesAndKeepsTheLoginOutOfItsFile)
{
    DocumentFixture f;
    engine::Report* parent = engine::ReportEngine::instance()->OpenReport();
    parent->SetProperty("PassToSubProps", "Connect;Filter");
    parent->SetProperty("Connect", "DSN=x");
    parent->SetProperty("Filter", "[a]=1");
    parent->SetProperty("Password", "secret");
    parent->SetProperty("User", "admin");
    ASSERT_TRUE(f.doc.OpenFile(CopyExample(f.dir, "sample_customers.tlp")));
    f.doc.PrepareOpenedReport(false, parent);
    engine::Report* sub = f.doc.Report();
    EXPECT_TRUE(sub->DesignMode());
    EXPECT_EQ(f.doc.ParentReportID(), parent->ReportID());
    EXPECT_EQ(sub->GetProperty("Filter").toString(), "[a]=1");
    EXPECT_EQ(sub->GetProperty("Password").toString(), "secret");
    const QString target = f.dir.filePath("sub.tlp");
    ASSERT_TRUE(f.doc.SaveTo(target, false));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains("admin"));
    EXPECT_EQ(sub->GetProperty("Password").toString(), "secret"); // still in memory
    EXPECT_EQ(parent->GetProperty("RaiseEvent").toString(), "SAVED");
    engine::ReportEngine::instance()->CloseReport(parent);
}


TEST(ReportDocumentFile, OnlyASaveThatSucceededClearsTheChangesAndTellsTheView)
{
    DocumentFixture f;
    ASSERT_TRUE(f.doc.OpenFile(CopyExample(f.dir, "sample.tlp")));
    f.doc.PrepareOpenedReport(true, nullptr);
    EXPECT_TRUE(f.doc.IsNewReport());
    EXPECT_EQ(f.doc.Report()->GetProperty("Description").toString(), foundation::ResText("idNewReport"));
    f.doc.SetChanged(true);

    // A folder that does not exist: not saved, still changed and new.
    const QString refused = f.dir.filePath("missing/out.tlp");
    EXPECT_FALSE(f.doc.SaveTo(refused, false));
    EXPECT_TRUE(f.doc.Changed());
    EXPECT_TRUE(f.doc.IsNewReport());
    EXPECT_TRUE(f.view.calls.isEmpty());

    const QString target = f.dir.filePath("out.tlp");
    ASSERT_TRUE(f.doc.SaveTo(target, true));
    EXPECT_FALSE(f.doc.Changed());
    EXPECT_FALSE(f.doc.IsNewReport());
    EXPECT_EQ(f.view.calls, (QStringList{"CaptionChanged", "ReportSaved " + target}));
    EXPECT_GT(vb::CLng(f.doc.Report()->GetProperty("Version")), 0) << "a save-as stamps the version";
}

TEST(ReportDocumentFile, AFileThatCannotBeOpenedLeavesTheDocumentEmpty)
{
    DocumentFixture f;
    EXPECT_FALSE(f.doc.OpenFile(f.dir.filePath("none.tlp")));
    EXPECT_EQ(f.doc.Report(), nullptr);
    ASSERT_TRUE(f.doc.CreateReport());
    f.doc.PrepareNewReport();
    EXPECT_TRUE(f.doc.Report()->DesignMode());
    EXPECT_FALSE(f.doc.IsNewReport());
}

// The report itself asks its document's view for the edits still open
// before it is saved, printed, exported, previewed or set up for its pages,
// however the call reaches it; a refused edit stops each of them, and a
// stopped save leaves the file and the changed state as they were.
TEST(ReportDocumentFile, EveryHandOnOfTheReportAsksForTheOpenEditsFirst)
{
    DocumentFixture f;
    const QString file = CopyExample(f.dir, "sample.tlp");
    ASSERT_TRUE(f.doc.OpenFile(file));
    f.doc.PrepareOpenedReport(false, nullptr);
    engine::Report* report = f.doc.Report();
    const QByteArray before = [&] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }();
    const struct {
        const char* name;
        std::function<bool()> handOn; // true: the report went on
    } ways[] = {
        {"save", [&] { return report->Save(file); }},
        {"save through the document", [&] { return f.doc.SaveTo(file, false); }},
        {"print", [&] { return report->PrintOut(0, false, 0, 1, true, 1); }},
        {"export", [&] { return report->Export(QStringLiteral("PDF"), f.dir.filePath("out.pdf"), QString(), false, 1, false, 0, true, true); }},
        {"page setup", [&] { bool ok = true; report->PageSetup(ok); return ok; }},
        {"preview", [&] { report->ShowPreview(nullptr, true); return report->PreviewVisible(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        f.view.openEditsFinish = false;
        f.view.openEditsAsked = 0;
        f.doc.SetChanged(true);
        EXPECT_FALSE(way.handOn());
        EXPECT_EQ(f.view.openEditsAsked, 1);
        EXPECT_TRUE(f.doc.HandOnRefused());
        EXPECT_TRUE(f.doc.Changed());
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), before);
        EXPECT_FALSE(QFile::exists(f.dir.filePath("out.pdf")));
    }
    // Taken: the save goes on once the edits are in.
    f.view.openEditsFinish = true;
    f.view.openEditsAsked = 0;
    EXPECT_TRUE(f.doc.SaveTo(file, false));
    EXPECT_EQ(f.view.openEditsAsked, 1);
    EXPECT_FALSE(f.doc.HandOnRefused());
    EXPECT_FALSE(f.doc.Changed());
}
