/*
 * Tests UndoStore, the history that records property, control and group-level changes into
 * numbered groups (steps) and replays them through an UndoReplay. A replay receives BeginReplay,
 * one call per record and EndReplay, or ReplayFailed when a record's call throws; FakeReplay
 * writes each call as a line of text, so the tests compare the order of calls. The tests cover how
 * records merge within a step, when a step is opened or dropped, undo and redo order, the bound on
 * records, renumbering after a grouping level is removed, and batch recording matching one-by-one
 * recording.
 */
#include "editor/document/UndoStore.h"

#include "common/vb/Variant.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records the replay as text lines: "P name=value", "R name", "C name", "M name=band".
struct FakeReplay : UndoReplay {
    // One line per replay call in the order made; tests clear it between runs.
    QStringList log;
    int begun = 0;
    int ended = 0;
    QStringList failures;
    // When set, ReplayPropertyChange throws vb::Error 5 for this control. Because of the emptiness
    // check, an empty failOn never matches, although band records carry an empty control name.
    QString failOn; // a control name whose replay fails

    void BeginReplay() override { ++begun; }
    void ReplayPropertyChange(const UndoRecord& r, const QVariant& v, bool) override
    {
        if (r.ControlName == failOn && !failOn.isEmpty())
            throw vb::Error(5, QStringLiteral("refused"));
        log << QStringLiteral("P %1.%2=%3").arg(r.ControlName, r.PropertyName, vb::CStr(v));
    }
    // Takes the record as non-const and writes markup into OldValue, which the store keeps: the
    // redo's RecreateControl then logs that markup.
    void RemoveControl(UndoRecord& r) override
    {
        log << QStringLiteral("R ") + r.ControlName;
        r.OldValue = QStringLiteral("<control name='%1'/>").arg(r.ControlName);
    }
    void RecreateControl(const UndoRecord& r) override { log << QStringLiteral("C %1 %2").arg(r.ControlName, vb::CStr(r.OldValue)); }
    void MoveControlToSection(const UndoRecord& r, const QVariant& v) override
    {
        log << QStringLiteral("M %1=%2").arg(r.ControlName, vb::CStr(v));
    }
    // Logs a level move as "G from>to".
    void MoveGroupLevelTo(int from, int to) override { log << QStringLiteral("G %1>%2").arg(from).arg(to); }
    void SetDrawingOrder(const QStringList& names) override { log << QStringLiteral("Z ") + names.join(QLatin1Char(',')); }
    void EndReplay() override { ++ended; }
    // Collects each failure's description; a failed run makes RunUndoAction return false rather
    // than let the error out.
    void ReplayFailed(const vb::Error& e) override { failures << e.description(); }
};

// Records one property change through AddUndoCommand and returns whether the store took it; the
// band defaults to 12.
bool change(UndoStore& s, const QString& control, const QString& prop, const QVariant& oldV, const QVariant& newV, int band = 12)
{
    return s.AddUndoCommand(UndoPropertyChange, control, band, prop, oldV, newV);
}

// Shows Null as the word Null, so it stays distinct from an empty string.
QString text(const QVariant& v)
{
    return vb::isNull(v) ? QStringLiteral("Null") : vb::CStr(v);
}

// A recording case: what it records into a fresh group, and the count and first record expected
// afterwards.
struct Scenario {
    const char* name;
    std::function<void(UndoStore&)> record;
    int records;          // in group 0 / the current group
    QString firstOld;     // of the first record ("-" skips)
    QString firstNew;
};

TEST(UndoStore, RecordingScenarios)
{
    // Merging keeps the first old and the newest new value of one control, band and property
    // within a step: a>b, b>c, c>d ends as a>d, and when the newest value equals the first old one
    // the record is dropped. A new change with Null on either side records nothing, but a merged
    // change from Null is compared with the record's first old value, so Left 100>200 then
    // Null>300 ends as 100>300. The section change from 12 to 12 is kept despite its equal values.
    const Scenario scenarios[] = {
        {"three changes of one property coalesce to first old and newest new",
         [](UndoStore& s) { change(s, "Label1", "Caption", "a", "b"); change(s, "Label1", "Caption", "b", "c"); change(s, "Label1", "Caption", "c", "d"); },
         1, "a", "d"},
        {"a change back to the first old value drops the record",
         [](UndoStore& s) { change(s, "Label1", "Caption", "a", "b"); change(s, "Label1", "Caption", "b", "a"); },
         0, "-", "-"},
        {"back and forth again keeps the newest value",
         [](UndoStore& s) { change(s, "Label1", "Caption", "a", "b"); change(s, "Label1", "Caption", "b", "a"); change(s, "Label1", "Caption", "a", "x"); },
         1, "a", "x"},
        {"a change to Null is not recorded",
         [](UndoStore& s) { change(s, "Label1", "Caption", "a", vb::Null()); },
         0, "-", "-"},
        {"a change from Null is not recorded",
         [](UndoStore& s) { change(s, "Label1", "Caption", vb::Null(), "a"); },
         0, "-", "-"},
        {"a change to Null merging into a record leaves the record as it was",
         [](UndoStore& s) { change(s, "Label1", "Caption", "a", "b"); change(s, "Label1", "Caption", "b", vb::Null()); },
         1, "a", "b"},
        {"a merged change from Null compares with the record's first old value",
         [](UndoStore& s) { change(s, "Label1", "Left", 100, 200); change(s, "Label1", "Left", vb::Null(), 300); },
         1, "100", "300"},
        {"an unchanged value is not recorded",
         [](UndoStore& s) { change(s, "Label1", "Left", 100, 100); },
         0, "-", "-"},
        {"the same property in another band is a record of its own",
         [](UndoStore& s) { change(s, "Label1", "Left", 100, 200, 12); change(s, "Label1", "Left", 200, 300, 1); },
         2, "100", "200"},
        {"control names compare with case",
         [](UndoStore& s) { change(s, "Label1", "Left", 100, 200); change(s, "LABEL1", "Left", 200, 300); },
         2, "100", "200"},
        {"records of types 2 to 4 are always written",
         [](UndoStore& s) { s.AddUndoCommand(UndoControlAdded, "Label1", 12, "", "", ""); s.AddUndoCommand(UndoSectionChange, "Label1", 12, "", 12, 12); },
         2, "", ""},
    };
    // A fresh store per scenario keeps records from merging across cases.
    for (const Scenario& sc : scenarios) {
        UndoStore s;
        s.InitNewUndoGroup();
        sc.record(s);
        ASSERT_EQ(s.RecordCount(s.CurrentGroup()), sc.records) << sc.name;
        // A "-" in firstOld skips the value check, for cases where the count alone matters.
        if (sc.records > 0 && sc.firstOld != "-") {
            const UndoRecord& r = s.Records(s.CurrentGroup()).front();
            EXPECT_EQ(text(r.OldValue), sc.firstOld) << sc.name;
            EXPECT_EQ(text(r.NewValue), sc.firstNew) << sc.name;
        }
    }
}

// A group one short of full: a change merges into its own record also after
// another record left the group, and after the history went to another
// group and came back.
constexpr int LargeGroup = 1000;

TEST(UndoStore, MergesFindTheirRecordsInALargeGroup)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    // Group 0 gets 999 records, Text0 to Text998, each 0>10. Text500, Text501 and later Text2 go
    // back to 0 and drop out, leaving 996; Text998, Text0 and Text502 merge to new values.
    for (int i = 0; i < LargeGroup - 1; ++i)
        change(s, QStringLiteral("Text%1").arg(i), "Left", 0, 10);
    ASSERT_EQ(s.RecordCount(0), LargeGroup - 1);
    change(s, "Text500", "Left", 10, 0); // back where it began: the record goes
    change(s, "Text998", "Left", 10, 20);
    change(s, "Text0", "Left", 10, 30);
    change(s, "Text501", "Left", 10, 0);
    change(s, "Text502", "Left", 10, 40);
    // Group 1 is opened and then undone, making group 0 current again, so the next Text0 change
    // must still find its record there and end as 0>50.
    s.InitNewUndoGroup();
    change(s, "Text1", "Top", 5, 6);
    ASSERT_EQ(s.CurrentGroup(), 1);
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    change(s, "Text0", "Left", 30, 50); // merges into group 0 again
    change(s, "Text2", "Left", 10, 0);

    const auto& group = s.Records(0);
    ASSERT_EQ(group.size(), size_t(LargeGroup - 4));
    QStringList changed;
    for (const UndoRecord& r : group)
        if (text(r.NewValue) != "10")
            changed << QStringLiteral("%1 %2>%3").arg(r.ControlName, text(r.OldValue), text(r.NewValue));
    // Changed records keep the order in which they were first recorded, not the order of their
    // last change.
    EXPECT_EQ(changed, (QStringList{"Text0 0>50", "Text502 0>40", "Text998 0>20"}));
    for (const UndoRecord& r : group)
        EXPECT_TRUE(r.ControlName != "Text500" && r.ControlName != "Text501" && r.ControlName != "Text2") << r.ControlName.toStdString();
}

TEST(UndoStore, UndoAndRedoOfACoalescedGroup)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    change(s, "Label1", "Caption", "a", "b");
    change(s, "Label1", "Caption", "b", "c");
    ASSERT_TRUE(s.CanUndo());
    EXPECT_FALSE(s.CanRedo());
    // The two merged changes replay as one call back to a; undoing the only step leaves no current
    // group (-1).
    EXPECT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    EXPECT_EQ(replay.log, QStringList{"P Label1.Caption=a"});
    EXPECT_FALSE(s.CanUndo());
    EXPECT_EQ(s.CurrentGroup(), -1);
    ASSERT_TRUE(s.CanRedo());
    EXPECT_TRUE(s.RunUndoAction(UndoActionRedo, replay));
    EXPECT_EQ(replay.log.last(), "P Label1.Caption=c");
    // Each run calls BeginReplay and EndReplay once, and recording is not left suspended.
    EXPECT_EQ(replay.begun, 2);
    EXPECT_EQ(replay.ended, 2);
    EXPECT_FALSE(s.Suspended());
}

TEST(UndoStore, UndoRunsLastToFirstAndRedoFirstToLast)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    s.AddUndoCommand(UndoControlAdded, "Label9", 12, "", "", "");
    change(s, "Label9", "Caption", "Label9", "Total");
    // Undo runs from the step's last record: the caption goes back first, then the control is
    // removed, and RemoveControl stores the control's markup in the record.
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    EXPECT_EQ(replay.log, (QStringList{"P Label9.Caption=Label9", "R Label9"}));
    replay.log.clear();
    ASSERT_TRUE(s.RunUndoAction(UndoActionRedo, replay));
    // Re-created first, then the caption: the redo keeps the caption.
    EXPECT_EQ(replay.log, (QStringList{"C Label9 <control name='Label9'/>", "P Label9.Caption=Total"}));
}

TEST(UndoStore, UndoWithAnEmptyCurrentGroupUndoesTheOneBelow)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    change(s, "A", "Left", 1, 2);
    s.InitNewUndoGroup(); // e.g. a search that replaced nothing
    ASSERT_EQ(s.CurrentGroup(), 0) << "no empty group is opened";
    ASSERT_TRUE(s.CanUndo());
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    EXPECT_EQ(replay.log, QStringList{"P A.Left=1"});
    EXPECT_EQ(s.CurrentGroup(), -1);
    EXPECT_FALSE(s.CanUndo());
}

// An action that opens a group and then records nothing leaves the history
// as it was: no empty group, the same step to undo, and redo kept.
TEST(UndoStore, AnActionThatChangesNothingLeavesTheHistory)
{
    const struct {
        const char* name;
        std::function<void(UndoStore&)> action;
    } cases[] = {
        {"nothing recorded", [](UndoStore&) {}},
        {"an unchanged value", [](UndoStore& s) { change(s, "A", "Left", 5, 5); }},
        {"a change from Null", [](UndoStore& s) { change(s, "A", "Left", vb::Null(), 5); }},
    };
    for (const auto& c : cases) {
        UndoStore s;
        FakeReplay replay;
        s.InitNewUndoGroup();
        change(s, "A", "Left", 1, 2);
        s.InitNewUndoGroup();
        change(s, "A", "Top", 1, 2);
        ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
        // Group 0 is current and group 1 waits for redo.
        const qint16 current = s.CurrentGroup(), redoTop = s.RedoTop();
        s.InitNewUndoGroup();
        c.action(s);
        EXPECT_EQ(s.CurrentGroup(), current) << c.name;
        EXPECT_EQ(s.RedoTop(), redoTop) << c.name;
        EXPECT_EQ(s.RecordCount(current + 1), 1) << c.name << ": the undone group is kept for redo";
        EXPECT_TRUE(s.CanRedo()) << c.name;
        replay.log.clear();
        ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay)) << c.name;
        EXPECT_EQ(replay.log, QStringList{"P A.Left=1"}) << c.name << ": one Undo takes back the action before";
    }
}

// Changes that all come back to where they began leave no group of their
// own (redo, though, went with the first change).
TEST(UndoStore, AChangeAndItsWayBackLeaveNoEmptyGroup)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    change(s, "A", "Left", 1, 2);
    s.InitNewUndoGroup();
    // B's change and its way back cancel, leaving the new step empty, so group 0 stays current and
    // one undo replays A.
    change(s, "B", "Left", 2, 9);
    change(s, "B", "Left", 9, 2);
    EXPECT_EQ(s.CurrentGroup(), 0);
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    EXPECT_EQ(replay.log, QStringList{"P A.Left=1"});
}

TEST(UndoStore, AChangeAndItsWayBackThenAnotherChangeOpenOneGroup)
{
    UndoStore s;
    s.InitNewUndoGroup();
    change(s, "A", "Left", 1, 2);
    s.InitNewUndoGroup();
    change(s, "B", "Left", 2, 9);
    change(s, "B", "Left", 9, 2);
    // After the cancelled pair, B's Top change opens exactly group 1 and does not merge into group
    // 0.
    change(s, "B", "Top", 3, 4);
    EXPECT_EQ(s.CurrentGroup(), 1);
    EXPECT_EQ(s.RecordCount(0), 1) << "the record joins no earlier action";
    EXPECT_EQ(s.RecordCount(1), 1);
}

TEST(UndoStore, TheTwentySecondGroupDropsTheOldest)
{
    UndoStore s;
    FakeReplay replay;
    // Twenty-two steps each move Left from g to g + 1; 21 groups remain, current 20, and group 0
    // now holds the second step, 1>2.
    for (int g = 0; g < 22; ++g) {
        s.InitNewUndoGroup();
        change(s, "A", "Left", g, g + 1);
    }
    EXPECT_EQ(s.CurrentGroup(), 20);
    EXPECT_EQ(vb::CLng(s.Records(0).front().OldValue), 1); // group "0" was dropped
    int undone = 0;
    while (s.CanUndo()) {
        ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
        ++undone;
    }
    // Twenty-one undos, the last setting Left back to 1, the old value of the oldest step kept.
    EXPECT_EQ(undone, 21);
    EXPECT_EQ(replay.log.last(), "P A.Left=1");
}

// One action is one step, however many records it takes, up to what the
// whole history holds; one undo replays all of it.
TEST(UndoStore, OneActionIsOneStepWhateverItsSize)
{
    // Sizes either side of 1000 and up to the full bound, each after a one-record step. At
    // HistoryRecords the two steps together would hold HistoryRecords + 1 records, so the older
    // step is dropped and the large step becomes group 0.
    for (const int size : {1, 999, 1000, 1001, 2500, UndoStore::HistoryRecords}) {
        SCOPED_TRACE(size);
        UndoStore s;
        FakeReplay replay;
        s.InitNewUndoGroup();
        change(s, "Vorher", "Left", 0, 1);
        s.InitNewUndoGroup();
        for (int i = 0; i < size; ++i)
            ASSERT_TRUE(s.AddUndoCommand(UndoControlDeleted, QStringLiteral("C%1").arg(i), 12, QString(), QString(), i));
        const bool roomForBoth = size < UndoStore::HistoryRecords;
        EXPECT_EQ(s.CurrentGroup(), roomForBoth ? 1 : 0) << "the step before went only for want of room";
        EXPECT_EQ(s.RecordCount(s.CurrentGroup()), size);
        ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
        EXPECT_EQ(replay.log.size(), size);
        // Undo runs newest first, from C<size-1> down to C0.
        EXPECT_EQ(replay.log.first(), QStringLiteral("C C%1 ").arg(size - 1));
        EXPECT_EQ(replay.log.last(), QStringLiteral("C C0 "));
        EXPECT_EQ(s.CanUndo(), roomForBoth);
        ASSERT_TRUE(s.RunUndoAction(UndoActionRedo, replay));
        EXPECT_EQ(replay.log.size(), 2 * size) << "redo brings the whole step back";
    }
}

// The history keeps its bound over all its steps: the oldest steps go to
// make room for a new one, never a part of one.
TEST(UndoStore, TheOldestStepsGoToMakeRoom)
{
    UndoStore s;
    // With a bound of 100: 40, 30 and 20 fit (90); 50 would make 140, so the 40 goes (100); 60
    // would make 160, so 30, 20 and 50 go in turn, down to 60; 100 would make 160 and leaves only
    // itself.
    s.SetHistoryLimit(100);
    const int sizes[] = {40, 30, 20, 50, 60, 100};
    // The steps that can be undone after each step, newest first.
    const QList<int> kept[] = {{40}, {30, 40}, {20, 30, 40}, {50, 20, 30}, {60}, {100}};
    for (size_t step = 0; step < std::size(sizes); ++step) {
        s.InitNewUndoGroup();
        for (int i = 0; i < sizes[step]; ++i)
            ASSERT_TRUE(change(s, QStringLiteral("S%1C%2").arg(step).arg(i), "Left", 0, 1));
        QList<int> steps;
        // Counts records from the current group down to group 0, newest step first.
        for (int g = s.CurrentGroup(); g >= 0; --g)
            steps << s.RecordCount(g);
        EXPECT_EQ(steps, kept[step]) << "after step " << step;
    }
}

// An action larger than the history, recorded unasked, leaves nothing that
// could undo only a part of it: the history is empty, the rest of the action
// records nothing, and the next action records again.
TEST(UndoStore, AnActionTooLargeForTheHistoryLeavesItEmpty)
{
    // For a bound of 10 and for the program's own bound: the first limit changes of the large step
    // are taken, and the earlier step goes to make room; the next change overflows the bound, the
    // history is emptied, and it and the four after it return false, so recorded ends at limit.
    for (const int limit : {10, UndoStore::HistoryRecords}) {
        SCOPED_TRACE(limit);
        UndoStore s;
        s.SetHistoryLimit(limit);
        EXPECT_EQ(s.HistoryLimit(), limit);
        s.InitNewUndoGroup();
        change(s, "Vorher", "Left", 0, 1);
        s.InitNewUndoGroup();
        int recorded = 0;
        for (int i = 0; i < limit + 5; ++i)
            recorded += change(s, QStringLiteral("C%1").arg(i), "Left", 0, 1) ? 1 : 0;
        EXPECT_EQ(recorded, limit);
        EXPECT_FALSE(s.CanUndo());
        EXPECT_FALSE(s.CanRedo());
        // Recording stays off for the rest of the action until the next InitNewUndoGroup.
        EXPECT_FALSE(s.RecordingAction());
        s.InitNewUndoGroup();
        EXPECT_TRUE(change(s, "Danach", "Left", 0, 1));
        EXPECT_TRUE(s.CanUndo());
        EXPECT_EQ(s.RecordCount(s.CurrentGroup()), 1);
    }
    EXPECT_EQ(UndoStore::HistoryRecords, 21000) << "the program's own bound";
    EXPECT_EQ(UndoStore().HistoryLimit(), UndoStore::HistoryRecords);
}

TEST(UndoStore, ANewChangeAfterUndoDiscardsRedo)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    change(s, "A", "Left", 1, 2);
    s.InitNewUndoGroup();
    change(s, "A", "Left", 2, 3);
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    ASSERT_TRUE(s.CanRedo());
    // Both steps were undone; recording a new step discards redo, so a redo now does nothing and
    // returns false.
    s.InitNewUndoGroup();
    change(s, "A", "Top", 5, 6);
    EXPECT_FALSE(s.CanRedo());
    EXPECT_FALSE(s.RunUndoAction(UndoActionRedo, replay)); // nothing happens
    EXPECT_TRUE(s.CanUndo());
}

TEST(UndoStore, AFailedReplayEndsTheReplayAndReportsIt)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    change(s, "A", "Left", 1, 2);
    change(s, "B", "Left", 1, 2);
    change(s, "C", "Left", 1, 2);
    // Undo replays C first, then B throws: A is never replayed, EndReplay still runs once, the
    // description reaches ReplayFailed and RunUndoAction returns false.
    replay.failOn = "B";
    EXPECT_FALSE(s.RunUndoAction(UndoActionUndo, replay));
    EXPECT_EQ(replay.log, QStringList{"P C.Left=1"});
    EXPECT_EQ(replay.ended, 1); // the surface comes back on the failing path too
    EXPECT_EQ(replay.failures, QStringList{"refused"});
    EXPECT_FALSE(s.Suspended());
}

TEST(UndoStore, RecordingIsSuspendedDuringAReplay)
{
    UndoStore s;
    // A replay that tries to open a step and record while it replays; the store must refuse both,
    // leaving group 0's single record and no current group after the undo.
    struct Recording : FakeReplay {
        UndoStore* store = nullptr;
        void ReplayPropertyChange(const UndoRecord& r, const QVariant& v, bool) override
        {
            FakeReplay::ReplayPropertyChange(r, v, true);
            store->InitNewUndoGroup();
            EXPECT_FALSE(store->AddUndoCommand(UndoPropertyChange, r.ControlName, r.SectionType, r.PropertyName, 7, 8));
        }
    } replay;
    replay.store = &s;
    s.InitNewUndoGroup();
    change(s, "A", "Left", 1, 2);
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    EXPECT_EQ(s.RecordCount(0), 1);
    EXPECT_EQ(s.CurrentGroup(), -1);
}

} // namespace

TEST(UndoStore, AGroupLevelMoveReplaysAsTheOppositeMoveOnUndoAndTheSameOnRedo)
{
    UndoStore s;
    FakeReplay replay;
    s.InitNewUndoGroup();
    // A group record of level 5, then level 5 moved up to 4, then a record
    // of the moved group under its new band.
    change(s, "", "ValueSource", "a", "b", 5);
    // The move record is written like any other record; band records carry no control name, so
    // they log as "P .<property>".
    ASSERT_TRUE(s.AddUndoCommand(UndoGroupLevelMove, "", 5, "", 5, 4));
    change(s, "", "SortingDesc", false, true, 4);
    EXPECT_EQ(s.RecordCount(s.CurrentGroup()), 3) << "a move is always written";

    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    // Undo reverses the order and turns the 5>4 move into MoveGroupLevelTo(4, 5); redo replays 5>4
    // in recorded order.
    EXPECT_EQ(replay.log, (QStringList{"P .SortingDesc=False", "G 4>5", "P .ValueSource=a"}));
    replay.log.clear();
    ASSERT_TRUE(s.RunUndoAction(UndoActionRedo, replay));
    EXPECT_EQ(replay.log, (QStringList{"P .ValueSource=b", "G 5>4", "P .SortingDesc=True"}));
}

namespace {

// Logs band records with their band: "band.property=value".
struct BandReplay : FakeReplay {
    // Band records (with an empty control name) log band, property and value; control records fall
    // back to FakeReplay's format.
    void ReplayPropertyChange(const UndoRecord& r, const QVariant& v, bool undo) override
    {
        if (!r.ControlName.isEmpty())
            return FakeReplay::ReplayPropertyChange(r, v, undo);
        log << QStringLiteral("%1.%2=%3").arg(r.SectionType).arg(r.PropertyName, vb::CStr(v));
    }
};

// Each call of the history, one step at a time, until nothing is left.
QStringList undoAll(UndoStore& s, FakeReplay& replay, int action = UndoActionUndo)
{
    replay.log.clear();
    QStringList steps;
    // Stops after 30 steps at most, so a history that never empties still ends; each step's log
    // becomes one space-joined line.
    for (int i = 0; i < 30 && (action == UndoActionUndo ? s.CanUndo() : s.CanRedo()); ++i) {
        replay.log.clear();
        EXPECT_TRUE(s.RunUndoAction(action, replay));
        steps << replay.log.join(QLatin1Char(' '));
    }
    return steps;
}

} // namespace

// A grouping level removed outside the history moves the levels behind it
// down one band: each record still reaches the level it was made on,
// through level moves in between; the records of the removed level and of
// its controls are dropped, and steps left empty go with them.
TEST(UndoStore, ARemovedGroupLevelKeepsTheOtherLevelsRecordsOnTheirLevels)
{
    // step opens a group and records into it; band records a band property change without a
    // control.
    const auto step = [](UndoStore& s, const std::function<void(UndoStore&)>& records) {
        s.InitNewUndoGroup();
        records(s);
    };
    const auto band = [](UndoStore& s, int b, const char* prop, const char* oldV, const char* newV) {
        s.AddUndoCommand(UndoPropertyChange, QString(), b, QString::fromLatin1(prop), QString::fromLatin1(oldV),
                         QString::fromLatin1(newV));
    };
    const struct {
        const char* what;
        std::function<void(UndoStore&)> history;
        int removed;
        QSet<QString> gone;
        QStringList undoSteps; // newest first
    } cases[] = {
        {"levels behind move down, footers up, the removed level's records go",
         [&](UndoStore& s) {
             // Removing level 3: its band-3 record and control X go; band 4 renumbers to 3, its
             // footer 20 to 21, and bands 2 and 12 stay. The steps left empty go, so undo replays
             // the last step in reverse, then band 21's height, then band 3's value source.
             step(s, [&](UndoStore& s) { band(s, 3, "ValueSource", "", "city"); });
             step(s, [&](UndoStore& s) { band(s, 4, "ValueSource", "", "zip"); });
             step(s, [&](UndoStore& s) { band(s, 20, "Height", "100", "200"); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoPropertyChange, "X", 3, "Left", 1, 2); });
             step(s, [&](UndoStore& s) { band(s, 2, "ValueSource", "a", "b"); band(s, 12, "Height", "1", "2"); });
         },
         3, {"X"}, {"12.Height=1 2.ValueSource=a", "21.Height=100", "3.ValueSource="}},
        {"a control of the removed level and its band moves go",
         [&](UndoStore& s) {
             // Y, moved into removed band 3, goes; Z's move from band 4 stays as a move from 3; W,
             // deleted from footer 20, stays; V, deleted from footer 21 of the removed level,
             // goes. Newest first: W recreated, then Z moved back to 3.
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoSectionChange, "Y", 12, "", 12, 3); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoSectionChange, "Z", 4, "", 4, 12); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoControlDeleted, "W", 20, "", "<control/>", 0); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoControlDeleted, "V", 21, "", "<control/>", 0); });
         },
         3, {"Y"}, {"C W <control/>", "M Z=3"}},
        {"a record made before a level move names the level by its band then",
         [&](UndoStore& s) {
             // After the 3>4 move, the level first at band 3 stands at 4, so removing band 3
             // removes the other level; the move involves that level and goes, and both remaining
             // records reach band 3.
             step(s, [&](UndoStore& s) { band(s, 3, "ValueSource", "", "a"); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoGroupLevelMove, "", 3, "", 3, 4); });
             step(s, [&](UndoStore& s) { band(s, 4, "ValueSource", "a", "b"); });
         },
         3, {}, {"3.ValueSource=a", "3.ValueSource="}},
        {"a move of two levels that both stay is kept, renumbered",
         [&](UndoStore& s) {
             // Removing level 2 moves both moved levels down one, so the 4>5 move becomes 3>4 and
             // is undone as G 4>3.
             step(s, [&](UndoStore& s) { band(s, 4, "ValueSource", "", "a"); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoGroupLevelMove, "", 4, "", 4, 5); });
         },
         2, {}, {"G 4>3", "3.ValueSource="}},
        {"a move of the removed level goes; records before it name the level where it stood",
         [&](UndoStore& s) {
             // After the 2>3 move, band 2 holds the level first at 3, so removing band 2 drops the
             // move; the record made at band 3 becomes band 2, and the record made before the move
             // already names band 2.
             step(s, [&](UndoStore& s) { band(s, 2, "ValueSource", "", "p"); });
             step(s, [&](UndoStore& s) { s.AddUndoCommand(UndoGroupLevelMove, "", 2, "", 2, 3); });
             step(s, [&](UndoStore& s) { band(s, 3, "ValueSource", "p", "q"); });
         },
         2, {}, {"2.ValueSource=p", "2.ValueSource="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoStore s;
        BandReplay replay;
        c.history(s);
        // Rewrites the recorded history; gone names the controls whose records go with the level.
        s.GroupLevelRemoved(c.removed, c.gone);
        EXPECT_EQ(undoAll(s, replay), c.undoSteps);
        EXPECT_FALSE(s.CanUndo());
    }

    // What can be redone follows too.
    UndoStore s;
    BandReplay replay;
    step(s, [&](UndoStore& s) { band(s, 4, "ValueSource", "", "zip"); });
    step(s, [&](UndoStore& s) { band(s, 3, "ValueSource", "", "city"); });
    step(s, [&](UndoStore& s) { band(s, 2, "ValueSource", "", "x"); });
    // Steps for bands 4, 3 and 2, the two newest undone and held for redo. Removing level 3 drops
    // the band-3 redo step, so redo brings back only band 2, and the band-4 record now replays as
    // band 3.
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    ASSERT_TRUE(s.RunUndoAction(UndoActionUndo, replay));
    s.GroupLevelRemoved(3, {});
    EXPECT_EQ(undoAll(s, replay, UndoActionRedo), (QStringList{"2.ValueSource=x"}));
    EXPECT_EQ(undoAll(s, replay), (QStringList{"2.ValueSource=", "3.ValueSource="}));
    EXPECT_EQ(undoAll(s, replay, UndoActionRedo), (QStringList{"3.ValueSource=zip", "2.ValueSource=x"}));
}

namespace {

// The whole history as text, group by group, with the current group and
// the top of redo.
QString history(const UndoStore& s)
{
    // Every group up to GroupCount, then the current group, redo top and recording flag, so two
    // stores can be compared as one string.
    QStringList lines;
    for (int g = 0; g < UndoStore::GroupCount; ++g)
        for (const UndoRecord& r : s.Records(g))
            lines << QStringLiteral("%1: %2.%3 %4>%5").arg(g).arg(r.ControlName, r.PropertyName, text(r.OldValue), text(r.NewValue));
    lines << QStringLiteral("current %1 redo %2 recording %3").arg(s.CurrentGroup()).arg(s.RedoTop()).arg(s.RecordingAction());
    return lines.join(QLatin1Char('\n'));
}

// A property change record for a control in band 12.
UndoRecord place(const char* control, const char* prop, const QVariant& oldV, const QVariant& newV)
{
    return UndoRecord{UndoPropertyChange, QString::fromLatin1(control), 12, QString::fromLatin1(prop), oldV, newV};
}

} // namespace

// A batch of changes is recorded as the same changes one after the other
// would be: into a new group, after records it merges with, with changes to
// and from Null or of nothing left out, within the history's bound, a
// property named twice merged with itself; and a record after the batch
// still merges with the batch's own.
TEST(UndoStore, ABatchRecordsWhatItsChangesOneByOneWould)
{
    // Each case runs before on two stores, records the batch with AddPropertyChanges on one and
    // call by call through AddUndoCommand on the other, runs after on both, and requires identical
    // history text. unique is false only for the batch that names a property twice.
    const struct {
        const char* name;
        std::function<void(UndoStore&)> before;
        std::vector<UndoRecord> batch;
        bool unique;
        std::function<void(UndoStore&)> after;
    } cases[] = {
        {"a new group", [](UndoStore& s) { s.InitNewUndoGroup(); },
         {place("a", "Left", 0, 10), place("b", "Left", 0, 20), place("b", "Top", 5, 6)}, true, nullptr},
        {"no group asked for", nullptr, {place("a", "Left", 0, 10), place("b", "Left", 0, 20)}, true, nullptr},
        {"after a group before it",
         [](UndoStore& s) {
             s.InitNewUndoGroup();
             change(s, "a", "Left", 0, 1);
             s.InitNewUndoGroup();
         },
         {place("a", "Left", 1, 10), place("b", "Left", 0, 20)}, true, nullptr},
        {"into a group it merges with",
         [](UndoStore& s) {
             s.InitNewUndoGroup();
             change(s, "a", "Left", 0, 5);
             change(s, "c", "Left", 0, 5);
         },
         {place("a", "Left", 5, 10), place("c", "Left", 5, 0), place("b", "Left", 0, 20)}, true, nullptr},
        {"changes of nothing and to or from Null",
         [](UndoStore& s) { s.InitNewUndoGroup(); },
         {place("a", "Left", 10, 10), place("b", "Left", QVariant(), 20), place("c", "Top", 3, QVariant()), place("d", "Top", 3, 4)},
         true, nullptr},
        {"nothing that changes", [](UndoStore& s) { s.InitNewUndoGroup(); }, {place("a", "Left", 10, 10)}, true, nullptr},
        {"a property named twice",
         [](UndoStore& s) { s.InitNewUndoGroup(); },
         {place("a", "Left", 0, 10), place("a", "Left", 10, 0), place("b", "Left", 0, 7), place("b", "Left", 7, 9)}, false,
         nullptr},
        {"a record after it merges with it", [](UndoStore& s) { s.InitNewUndoGroup(); },
         {place("a", "Left", 0, 10), place("b", "Left", 0, 20)}, true,
         [](UndoStore& s) {
             change(s, "b", "Left", 20, 0);
             change(s, "a", "Left", 10, 30);
             change(s, "", "Height", 100, 200);
         }},
        {"the oldest steps go to make room",
         [](UndoStore& s) {
             // A bound of 5 with three steps of two records each: the batch of three must drop the
             // oldest steps exactly as single calls would.
             s.SetHistoryLimit(5);
             for (int g = 0; g < 3; ++g) {
                 s.InitNewUndoGroup();
                 change(s, "x", "Left", g, g + 1);
                 change(s, "y", "Left", g, g + 1);
             }
             s.InitNewUndoGroup();
         },
         {place("a", "Left", 0, 10), place("b", "Left", 0, 20), place("c", "Left", 0, 30)}, true, nullptr},
        {"too large for the history",
         [](UndoStore& s) {
             // A bound of 2 after a one-record step: the three-record batch overflows, and the
             // change after it must behave as it does after single overflowing calls.
             s.SetHistoryLimit(2);
             s.InitNewUndoGroup();
             change(s, "x", "Left", 0, 1);
             s.InitNewUndoGroup();
         },
         {place("a", "Left", 0, 10), place("b", "Left", 0, 20), place("c", "Left", 0, 30)}, true,
         [](UndoStore& s) { change(s, "d", "Left", 0, 1); }},
    };
    for (const auto& c : cases) {
        UndoStore batched, oneByOne;
        for (UndoStore* s : {&batched, &oneByOne})
            if (c.before)
                c.before(*s);
        // The batch is moved into AddPropertyChanges from a copy, so the one-by-one loop still
        // reads c.batch intact.
        std::vector<UndoRecord> batch = c.batch;
        batched.AddPropertyChanges(std::move(batch), c.unique);
        for (const UndoRecord& r : c.batch)
            oneByOne.AddUndoCommand(r.CommandType, r.ControlName, r.SectionType, r.PropertyName, r.OldValue, r.NewValue);
        for (UndoStore* s : {&batched, &oneByOne})
            if (c.after)
                c.after(*s);
        EXPECT_EQ(history(batched), history(oneByOne)) << c.name;
    }
}

// A batch that opens its group makes no merge index: the first record
// after it that may merge makes it once, however many follow.
TEST(UndoStore, ABatchThatOpensItsGroupMakesTheMergeIndexOnlyWhenAsked)
{
    for (const int n : {10, 1000}) {
        UndoStore s;
        s.InitNewUndoGroup();
        std::vector<UndoRecord> batch;
        for (int i = 0; i < n; ++i)
            batch.push_back(place("", "Left", 0, 10));
        for (int i = 0; i < n; ++i)
            batch[size_t(i)].ControlName = QStringLiteral("Text%1").arg(i);
        // MergeIndexBuilds counts builds of the merge index: a batch of n into a freshly opened
        // group must add none, and five merging changes after it must add exactly one, for 10 and
        // for 1000 records.
        const int builds = s.MergeIndexBuilds();
        s.AddPropertyChanges(std::move(batch), true);
        EXPECT_EQ(s.MergeIndexBuilds(), builds) << n;
        for (int i = 0; i < 5; ++i)
            change(s, QStringLiteral("Text%1").arg(i), "Left", 10, 20);
        EXPECT_EQ(s.MergeIndexBuilds(), builds + 1) << n;
        // The five changes merge into the batch's own records (0>10 then 10>20 becomes 0>20), so
        // the count stays n.
        EXPECT_EQ(s.RecordCount(s.CurrentGroup()), n) << n;
    }
}
