#pragma once
// The undo history of one report document: up to 21 groups that hold up to
// 21,000 records together. A group holds everything one user action changed
// and is undone or redone as one step, however many records it takes; the
// oldest groups go to make room for a new one. The store only keeps and orders the records; the
// document replays them through UndoReplay and tells its views, so the store
// runs without widgets.

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vb {
class Error;
}

enum UndoCommandType : qint32 {
    UndoNone = 0,
    UndoPropertyChange = 1, // a report, band or control property
    // OldValue receives the control's "XMLStream" when undone, NewValue
    // its place in the drawing order.
    UndoControlAdded = 2,
    // OldValue holds the control's "XMLStream", NewValue its place in the
    // drawing order when it was removed: it comes back there.
    UndoControlDeleted = 3,
    UndoSectionChange = 4,  // control moved to another band: old and new band
    // A grouping level moved one place: SectionType and OldValue the header
    // band it left, NewValue the header band it reached. Group records
    // name their level by its header band, so the move must undo in its
    // place among them.
    UndoGroupLevelMove = 5,
    // The drawing order of the report's controls changed: OldValue and
    // NewValue hold the control names in drawing order before and after.
    UndoDrawingOrder = 6,
};

struct UndoRecord {
    qint32 CommandType = UndoNone;
    QString ControlName;      // "" for a report or band property
    qint32 SectionType = -1;  // -1 with an empty ControlName: a report property
    QString PropertyName;     // type 1 only
    QVariant OldValue;
    QVariant NewValue;
    // The report did not hold the property itself before the change (it read
    // its default): undone, it holds none again, so that it saves as it was.
    bool OldAbsent = false;
};

enum UndoAction : qint32 { UndoActionUndo = 1, UndoActionRedo = 2 };

// What a replay asks of the report document.
class UndoReplay {
public:
    virtual ~UndoReplay() = default;
    // Busy state on, drawing surface hidden.
    virtual void BeginReplay() = 0;
    // Each of the following throws vb::Error when the record cannot be
    // replayed; the replay then ends there.
    // undo tells the direction (a renamed control bears the record's new
    // name before an undo and its old name before a redo).
    virtual void ReplayPropertyChange(const UndoRecord& record, const QVariant& value, bool undo) = 0;
    // Removes the control and keeps its "XMLStream" in record.OldValue and
    // its place in the drawing order in record.NewValue.
    virtual void RemoveControl(UndoRecord& record) = 0;
    // Re-creates the control from record.OldValue with its name and band,
    // at its place in the drawing order when record.NewValue holds one.
    virtual void RecreateControl(const UndoRecord& record) = 0;
    virtual void MoveControlToSection(const UndoRecord& record, const QVariant& section) = 0;
    // Moves the grouping level at header band `from` one place to `to`.
    virtual void MoveGroupLevelTo(int from, int to) = 0;
    // Puts the named controls into that drawing order (first drawn first).
    virtual void SetDrawingOrder(const QStringList& names) = 0;
    // Runs on every path, also after a failure: layout brought in line,
    // surface shown, property grid refreshed, busy state off.
    virtual void EndReplay() = 0;
    // A record could not be replayed (after EndReplay).
    virtual void ReplayFailed(const vb::Error& error) = 0;
};

class UndoStore {
public:
    static constexpr int GroupCount = 21;
    // The records the whole history keeps. One action that changes more
    // cannot be undone: the document asks before it starts (ReportDocument::
    // RoomForUndo); one that gets here unasked empties the history.
    static constexpr int HistoryRecords = GroupCount * 1000;
    int HistoryLimit() const { return m_historyLimit; }
    // A smaller bound (tests, so that an action too large stays small).
    void SetHistoryLimit(int records) { m_historyLimit = std::clamp(records, 1, int(HistoryRecords)); }

    // Asks for a new group for the records that follow. The group opens
    // with the first record (reusing an empty current one) and only then
    // discards redo, so an action that records nothing leaves no empty
    // group and keeps redo.
    void InitNewUndoGroup();
    // Records one change in the current group; false when nothing was
    // recorded (suspended, no change, a change from or to Null, or the
    // action goes on without undo). A property change of a control, band or report already in the
    // group is merged into its record: the first old value stays, the
    // newest value is taken, and a record that ends where it began is
    // dropped; a merged change to Null leaves the record as it was.
    bool AddUndoCommand(qint32 commandType, const QString& controlName, qint32 sectionType,
                        const QString& propertyName, const QVariant& oldValue, const QVariant& newValue,
                        bool oldAbsent = false);
    // Records the property changes of one write over many objects as
    // AddUndoCommand would one after the other; `unique`: no two of them
    // name the same property of the same object. A unique batch that opens
    // its group (a gesture over a thousand controls) is taken without
    // looking for merges: the merge index is made when a later record of
    // the group first asks it.
    void AddPropertyChanges(std::vector<UndoRecord>&& records, bool unique);
    // How often the merge index was made from a group's records (tests:
    // a gesture makes it at most once).
    int MergeIndexBuilds() const { return m_indexBuilds; }
    bool CanUndo() const;
    // Lowers RedoTop past empty groups, as asking does.
    bool CanRedo();
    // Replays one group: undo from its last record to its first, redo from
    // its first to its last. False when there was nothing to replay or a
    // record failed (the failure has then been reported to replay).
    bool RunUndoAction(qint32 action, UndoReplay& replay);

    // The grouping level at header band `header` and its footer were
    // removed outside the history, the levels behind it each moving down
    // one band, and the controls named in `gone` went with them. Every
    // record keeps naming its own level in the numbering it now has (level
    // moves in the history are followed through); the records of the
    // removed level and its controls are dropped, and steps left empty
    // with them.
    void GroupLevelRemoved(int header, const QSet<QString>& gone);

    // The band `band` was renamed outside the history (a language switch):
    // each name the history holds for it is passed to `renamed`, and a
    // non-empty answer takes its place.
    void RenameBand(int band, const std::function<QString(const QString&)>& renamed);

    // Each old and new value of the property changes is passed to
    // `rewritten` with its record; an answer takes the value's place (the
    // report moved to another folder and its relative paths with it).
    void RewritePropertyValues(const std::function<std::optional<QVariant>(const UndoRecord&, const QVariant&)>& rewritten);

    // The action under way goes on without undo: the history is emptied
    // (no step before it could be undone past it) and records nothing more
    // until the next InitNewUndoGroup.
    void GoOnWithoutUndo();
    bool RecordingAction() const { return !m_withoutUndo; }
    // The records the action under way holds so far (its group, once open).
    qsizetype ActionRecords() const;

    bool Suspended() const { return m_suspended; }
    qint16 CurrentGroup() const { return m_currentGroup; }
    qint16 RedoTop() const { return m_redoTop; }
    int RecordCount(int group) const;
    const std::vector<UndoRecord>& Records(int group) const;

private:
    void ClearUndoGroup(int group);
    void openGroup();
    void dropEmptyGroup();
    // Drops the oldest groups until one more record fits; false when the
    // current group alone fills the history.
    bool makeRoom(qsizetype more = 1);
    void replayRecord(UndoRecord& record, bool undo, UndoReplay& replay);

    // The property change of a control, band or report that a new change
    // of the same property merges with.
    struct MergeKey {
        QString controlName;
        qint32 sectionType;
        QString propertyName;
        bool operator==(const MergeKey&) const = default;
        friend size_t qHash(const MergeKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.controlName, key.sectionType, key.propertyName);
        }
    };
    // Where each property change of the current group lies, so that a
    // group of a thousand records is not searched once per record. Made
    // anew from the group whenever another group becomes current or a
    // record leaves the group.
    std::vector<UndoRecord>* mergeCandidates();
    QHash<MergeKey, size_t> m_mergeIndex;
    int m_indexedGroup = -1;
    int m_indexBuilds = 0;

    std::array<std::vector<UndoRecord>, GroupCount> m_groups;
    qint16 m_currentGroup = 0;
    qint16 m_redoTop = 0;
    bool m_suspended = false;
    bool m_groupWanted = false;
    bool m_withoutUndo = false;
    int m_historyLimit = HistoryRecords;
};
