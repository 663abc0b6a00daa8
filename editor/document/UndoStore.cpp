#include "editor/document/UndoStore.h"

#include "common/engine/EngineTypes.h"
#include "common/vb/Variant.h"


#include <algorithm>
#include <optional>

namespace {

// How a new value stands to an old one. A comparison that involves Null
// gives no answer: such a change is never recorded. Values that cannot be
// compared (objects) count as changed, so the change is kept rather than
// lost.
enum class Change { Unknown, Same, Differs };

Change changeOf(const QVariant& oldValue, const QVariant& newValue)
{
    // Whole numbers, as a drag writes thousands of places, compare as the
    // general comparison compares them, without it.
    if (oldValue.typeId() == QMetaType::Int && newValue.typeId() == QMetaType::Int)
        return oldValue.toInt() == newValue.toInt() ? Change::Same : Change::Differs;
    try {
        const std::optional<int> order = vb::compare(newValue, oldValue);
        if (!order)
            return Change::Unknown;
        return *order == 0 ? Change::Same : Change::Differs;
    } catch (const vb::Error&) {
        return Change::Differs;
    }
}

// Recording stays off for the whole replay, whichever way it ends.
class SuspendGuard {
public:
    explicit SuspendGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~SuspendGuard() { m_flag = false; }
    SuspendGuard(const SuspendGuard&) = delete;
    SuspendGuard& operator=(const SuspendGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

int UndoStore::RecordCount(int group) const
{
    return group >= 0 && group < GroupCount ? int(m_groups[size_t(group)].size()) : 0;
}

const std::vector<UndoRecord>& UndoStore::Records(int group) const
{
    static const std::vector<UndoRecord> none;
    return group >= 0 && group < GroupCount ? m_groups[size_t(group)] : none;
}

void UndoStore::ClearUndoGroup(int group)
{
    m_groups[size_t(group)].clear();
    m_indexedGroup = -1;
}

void UndoStore::InitNewUndoGroup()
{
    if (m_suspended)
        return;
    m_withoutUndo = false;
    // The group opens with its first record: an action that changes
    // nothing leaves the history, redo included, as it was.
    m_groupWanted = true;
}

void UndoStore::openGroup()
{
    m_groupWanted = false;
    if (m_currentGroup < 0) {
        ClearUndoGroup(0);
        m_currentGroup = 0;
    }
    if (!m_groups[size_t(m_currentGroup)].empty()) {
        if (m_currentGroup < GroupCount - 1) {
            ++m_currentGroup;
        } else {
            // The history is full: the oldest group goes.
            for (int k = 1; k < GroupCount; ++k)
                m_groups[size_t(k - 1)] = std::move(m_groups[size_t(k)]);
        }
        ClearUndoGroup(m_currentGroup);
    }
    m_redoTop = m_currentGroup;
}

bool UndoStore::AddUndoCommand(qint32 commandType, const QString& controlName, qint32 sectionType,
                               const QString& propertyName, const QVariant& oldValue, const QVariant& newValue,
                               bool oldAbsent)
{
    if (m_suspended || m_withoutUndo)
        return false;
    if (m_currentGroup < 0)
        m_groupWanted = true;

    if (commandType == UndoPropertyChange && !propertyName.isEmpty()) {
        // A group still to be opened holds nothing to merge with.
        if (!m_groupWanted) {
            std::vector<UndoRecord>& current = *mergeCandidates();
            const auto found = m_mergeIndex.constFind(MergeKey{controlName, sectionType, propertyName});
            if (found != m_mergeIndex.cend()) {
                UndoRecord& record = current[*found];
                // Merged: the record spans from the group's first old value
                // to the newest value; back where it began, it has no effect.
                switch (changeOf(record.OldValue, newValue)) {
                case Change::Unknown: return false;
                case Change::Same:
                    current.erase(current.begin() + qsizetype(*found));
                    m_indexedGroup = -1;
                    dropEmptyGroup();
                    return true;
                case Change::Differs: record.NewValue = newValue; return true;
                }
            }
        }
        if (changeOf(oldValue, newValue) != Change::Differs)
            return false;
    }
    if (m_groupWanted)
        openGroup();
    if (!makeRoom()) {
        // Only part of the action could be undone, which would leave the
        // report in a state it never had: none of it can, nor anything
        // before it.
        GoOnWithoutUndo();
        return false;
    }
    std::vector<UndoRecord>& current = *mergeCandidates();
    if (commandType == UndoPropertyChange && !propertyName.isEmpty())
        m_mergeIndex.insert(MergeKey{controlName, sectionType, propertyName}, current.size());
    current.push_back(UndoRecord{commandType, controlName, sectionType, propertyName, oldValue, newValue, oldAbsent});
    return true;
}

void UndoStore::AddPropertyChanges(std::vector<UndoRecord>&& records, bool unique)
{
    if (m_suspended || m_withoutUndo || records.empty())
        return;
    if (m_currentGroup < 0)
        m_groupWanted = true;
    if (!unique || (!m_groupWanted && !m_groups[size_t(m_currentGroup)].empty())) {
        // Some may merge with records before them: one by one.
        for (const UndoRecord& r : records)
            AddUndoCommand(r.CommandType, r.ControlName, r.SectionType, r.PropertyName, r.OldValue, r.NewValue, r.OldAbsent);
        return;
    }
    // Nothing to merge with: only the changes that change something stay.
    std::erase_if(records, [](const UndoRecord& r) {
        return r.CommandType == UndoPropertyChange && !r.PropertyName.isEmpty()
               && changeOf(r.OldValue, r.NewValue) != Change::Differs;
    });
    if (records.empty())
        return;
    if (m_groupWanted)
        openGroup();
    if (!makeRoom(qsizetype(records.size()))) {
        // As AddUndoCommand: none of the action can be undone.
        GoOnWithoutUndo();
        return;
    }
    std::vector<UndoRecord>& current = m_groups[size_t(m_currentGroup)];
    current.insert(current.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    m_indexedGroup = -1;
}

std::vector<UndoRecord>* UndoStore::mergeCandidates()
{
    std::vector<UndoRecord>& current = m_groups[size_t(m_currentGroup)];
    if (m_indexedGroup != m_currentGroup) {
        if (!current.empty())
            ++m_indexBuilds;
        // The room of the last group stays: a gesture over a thousand
        // controls writes as many records again in the next.
        const qsizetype room = m_mergeIndex.capacity();
        m_mergeIndex.clear();
        m_mergeIndex.reserve(std::max(room, qsizetype(current.size())));
        // The first record of a key is the one a change merges with.
        for (size_t i = current.size(); i-- > 0;) {
            const UndoRecord& record = current[i];
            if (record.CommandType == UndoPropertyChange && !record.PropertyName.isEmpty())
                m_mergeIndex.insert(MergeKey{record.ControlName, record.SectionType, record.PropertyName}, i);
        }
        m_indexedGroup = m_currentGroup;
    }
    return &current;
}

bool UndoStore::makeRoom(qsizetype more)
{
    for (;;) {
        qsizetype held = 0;
        for (int g = 0; g <= m_currentGroup; ++g)
            held += qsizetype(m_groups[size_t(g)].size());
        if (held + more <= m_historyLimit)
            return true;
        if (m_currentGroup <= 0)
            return false;
        // The oldest step goes; the others move down one place.
        for (int k = 1; k < GroupCount; ++k)
            m_groups[size_t(k - 1)] = std::move(m_groups[size_t(k)]);
        m_groups[size_t(GroupCount - 1)].clear();
        --m_currentGroup;
        m_redoTop = std::max<qint16>(qint16(m_redoTop - 1), m_currentGroup);
        m_indexedGroup = -1;
    }
}

void UndoStore::GoOnWithoutUndo()
{
    for (int g = 0; g < GroupCount; ++g)
        m_groups[size_t(g)].clear();
    m_currentGroup = 0;
    m_redoTop = 0;
    m_indexedGroup = -1;
    m_groupWanted = false;
    m_withoutUndo = true;
}

qsizetype UndoStore::ActionRecords() const
{
    if (m_groupWanted || m_currentGroup < 0 || m_currentGroup >= GroupCount)
        return 0;
    return qsizetype(m_groups[size_t(m_currentGroup)].size());
}

void UndoStore::dropEmptyGroup()
{
    // A group whose changes all came back to where they began is no step of
    // its own: the group below is current again, and the action's next
    // record opens a group anew.
    if (m_currentGroup > 0 && m_groups[size_t(m_currentGroup)].empty()) {
        --m_currentGroup;
        m_redoTop = m_currentGroup;
        m_groupWanted = true;
    }
}

bool UndoStore::CanUndo() const
{
    if (m_currentGroup < 0)
        return false;
    return !m_groups[size_t(m_currentGroup)].empty() || m_currentGroup > 0;
}

bool UndoStore::CanRedo()
{
    while (m_redoTop >= 0 && m_groups[size_t(m_redoTop)].empty())
        --m_redoTop;
    if (m_redoTop < 0)
        return false;
    return m_currentGroup < m_redoTop;
}

void UndoStore::replayRecord(UndoRecord& record, bool undo, UndoReplay& replay)
{
    const QVariant& value = undo ? record.OldValue : record.NewValue;
    switch (record.CommandType) {
    case UndoPropertyChange: replay.ReplayPropertyChange(record, value, undo); break;
    case UndoControlAdded:
        if (undo)
            replay.RemoveControl(record);
        else
            replay.RecreateControl(record);
        break;
    case UndoControlDeleted:
        if (undo)
            replay.RecreateControl(record);
        else
            replay.RemoveControl(record);
        break;
    case UndoSectionChange: replay.MoveControlToSection(record, value); break;
    case UndoDrawingOrder: replay.SetDrawingOrder((undo ? record.OldValue : record.NewValue).toStringList()); break;
    case UndoGroupLevelMove: {
        const int from = vb::CInt(record.OldValue);
        const int to = vb::CInt(record.NewValue);
        if (undo)
            replay.MoveGroupLevelTo(to, from);
        else
            replay.MoveGroupLevelTo(from, to);
        break;
    }
    default: break; // an empty slot
    }
}

bool UndoStore::RunUndoAction(qint32 action, UndoReplay& replay)
{
    const bool undo = action == UndoActionUndo;
    // The callers ask CanUndo / CanRedo first; anything else keeps the
    // store within its bounds by doing nothing.
    if (undo ? !CanUndo() : (action != UndoActionRedo || !CanRedo()))
        return false;

    // A group asked for before the replay and never filled is not opened:
    // a record that follows joins the current group.
    m_groupWanted = false;
    m_indexedGroup = -1;
    std::optional<vb::Error> failure;
    {
        SuspendGuard suspended(m_suspended);
        if (!undo)
            ++m_currentGroup;
        replay.BeginReplay();
        if (undo && m_groups[size_t(m_currentGroup)].empty() && m_currentGroup > 0)
            --m_currentGroup;
        std::vector<UndoRecord>& group = m_groups[size_t(m_currentGroup)];
        try {
            if (undo) {
                for (auto it = group.rbegin(); it != group.rend(); ++it)
                    replayRecord(*it, true, replay);
            } else {
                for (UndoRecord& record : group)
                    replayRecord(record, false, replay);
            }
        } catch (const vb::Error& error) {
            failure = error;
        }
        // The surface comes back and the layout is brought in line on
        // every path, also after a record failed part-way.
        replay.EndReplay();
    }
    if (undo)
        --m_currentGroup;
    if (failure) {
        replay.ReplayFailed(*failure);
        return false;
    }
    return true;
}

namespace {

// The band numbers of a report from which the grouping level at header
// band `removed` (with its footer) went: -1 for its own bands, one less for
// the headers behind it and one more for their footers.
int bandWithout(int band, int removed)
{
    if (!engine::isGroupSection(band))
        return band;
    const int header = engine::groupHeaderOf(band);
    if (header == removed)
        return -1;
    if (header < removed)
        return band;
    return band == header ? band - 1 : band + 1;
}

// Renumbers a record's bands for a report without the level at header band
// `removed`; false when it names a band or a control that went.
bool remapRecord(UndoRecord& record, int removed, const QSet<QString>& gone)
{
    if (!record.ControlName.isEmpty() && gone.contains(record.ControlName))
        return false;
    if (record.SectionType >= 0) {
        const int band = bandWithout(record.SectionType, removed);
        if (band < 0)
            return false;
        record.SectionType = band;
    }
    if (record.CommandType == UndoSectionChange || record.CommandType == UndoGroupLevelMove) {
        const int from = bandWithout(vb::CInt(record.OldValue), removed);
        const int to = bandWithout(vb::CInt(record.NewValue), removed);
        if (from < 0 || to < 0)
            return false;
        record.OldValue = QVariant::fromValue<qint32>(from);
        record.NewValue = QVariant::fromValue<qint32>(to);
    }
    return true;
}

} // namespace

void UndoStore::GroupLevelRemoved(int header, const QSet<QString>& gone)
{
    // Each record is replayed on the report as it was when the record was
    // made, less the removed level: where that level stood then, a level
    // move in between tells. A move of the removed level itself goes.
    const auto keep = [&](std::vector<UndoRecord>& kept, const UndoRecord& record, int& removedAt) {
        if (record.CommandType == UndoGroupLevelMove) {
            const int a = vb::CInt(record.OldValue);
            const int b = vb::CInt(record.NewValue);
            if (removedAt == a || removedAt == b) {
                removedAt = removedAt == a ? b : a;
                return;
            }
        }
        UndoRecord mapped = record;
        if (remapRecord(mapped, removedAt, gone))
            kept.push_back(std::move(mapped));
    };

    std::vector<std::vector<UndoRecord>> done;
    int removedAt = header;
    for (int g = m_currentGroup; g >= 0; --g) {
        std::vector<UndoRecord> kept;
        const std::vector<UndoRecord>& group = m_groups[size_t(g)];
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            keep(kept, *it, removedAt);
        if (!kept.empty()) {
            std::reverse(kept.begin(), kept.end());
            done.insert(done.begin(), std::move(kept));
        }
    }
    std::vector<std::vector<UndoRecord>> toRedo;
    removedAt = header;
    for (int g = std::max(0, m_currentGroup + 1); g <= m_redoTop && g < GroupCount; ++g) {
        std::vector<UndoRecord> kept;
        for (const UndoRecord& record : m_groups[size_t(g)])
            keep(kept, record, removedAt);
        if (!kept.empty())
            toRedo.push_back(std::move(kept));
    }

    for (std::vector<UndoRecord>& group : m_groups)
        group.clear();
    size_t slot = 0;
    for (auto* groups : {&done, &toRedo})
        for (std::vector<UndoRecord>& group : *groups)
            m_groups[slot++] = std::move(group);
    // Nothing left to undo: the first slot stays the empty current group
    // unless what can be redone starts there.
    m_currentGroup = qint16(done.empty() ? (toRedo.empty() ? 0 : -1) : int(done.size()) - 1);
    m_redoTop = qint16(std::max<int>(m_currentGroup, int(slot) - 1));
    m_indexedGroup = -1;
    // What follows is a step of its own, not part of one before the removal.
    m_groupWanted = true;
}

void UndoStore::RenameBand(int band, const std::function<QString(const QString&)>& renamed)
{
    for (std::vector<UndoRecord>& group : m_groups)
        for (UndoRecord& record : group) {
            if (record.CommandType != UndoPropertyChange || !record.ControlName.isEmpty() || record.SectionType != band
                || record.PropertyName.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0)
                continue;
            for (QVariant* value : {&record.OldValue, &record.NewValue})
                if (const QString name = renamed(value->toString()); !name.isEmpty())
                    *value = name;
        }
}

void UndoStore::RewritePropertyValues(const std::function<std::optional<QVariant>(const UndoRecord&, const QVariant&)>& rewritten)
{
    for (std::vector<UndoRecord>& group : m_groups)
        for (UndoRecord& record : group) {
            if (record.CommandType != UndoPropertyChange)
                continue;
            for (QVariant* value : {&record.OldValue, &record.NewValue})
                if (std::optional<QVariant> other = rewritten(record, *value))
                    *value = std::move(*other);
        }
}
