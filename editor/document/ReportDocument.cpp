#include "editor/document/ReportDocument.h"

#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"

#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/vb/ResumeNext.h"

#include <utility>

void ReportChange::addName(const QString& name)
{
    // Names taken in a batch (or put into the list by hand) are taken
    // into the set first.
    for (; m_controlsInSet < controls.size(); ++m_controlsInSet)
        m_controlSet.insert(controls[m_controlsInSet]);
    // One look into the set: a gesture notes thousands of names.
    const qsizetype known = m_controlSet.size();
    m_controlSet.insert(name);
    if (m_controlSet.size() != known) {
        controls.append(name);
        m_controlsInSet = controls.size();
    }
}

void ReportChange::addControl(const QString& name, const QString& upperProperty)
{
    addName(name);
    properties.insert(upperProperty);
}

void ReportChange::addControls(const QStringList& names, const QSet<QString>& upperProperties, bool distinct)
{
    if (distinct && controls.isEmpty()) {
        // Nothing to look up against: the set is made only when a later
        // name asks it.
        controls = names;
    } else {
        for (const QString& name : names)
            addName(name);
    }
    properties.unite(upperProperties);
}

bool ReportChange::OnlyControlGeometry() const
{
    if (!added.isEmpty() || !removed.isEmpty() || !bands.isEmpty() || !reportProperties.isEmpty())
        return false;
    static const QSet<QString> geometry = {QStringLiteral("LEFT"), QStringLiteral("TOP"), QStringLiteral("WIDTH"),
                                           QStringLiteral("HEIGHT")};
    for (const QString& property : properties)
        if (!geometry.contains(property))
            return false;
    return true;
}

void ReportChange::syncSet(QSet<QString>& set, const QStringList& names)
{
    // Names put into the list by hand (a change made to be merged) are
    // taken into the set before it answers.
    if (set.size() == names.size())
        return;
    set = QSet<QString>(names.begin(), names.end());
}

void ReportChange::merge(const ReportChange& other)
{
    for (const QString& name : other.controls)
        addName(name);
    properties.unite(other.properties);
    // Listeners take the removed before the added: a control removed and
    // made again is in both; one made and removed within the operation was
    // never there for them.
    // Membership is looked up in sets: a paste or an undo of thousands of
    // controls merges thousands of names.
    syncSet(m_addedSet, added);
    syncSet(m_removedSet, removed);
    for (const QString& name : other.added)
        if (!m_addedSet.contains(name)) {
            m_addedSet.insert(name);
            added.append(name);
        }
    for (const QString& name : other.removed) {
        if (m_addedSet.remove(name)) {
            added.removeOne(name);
            continue;
        }
        if (!m_removedSet.contains(name)) {
            m_removedSet.insert(name);
            removed.append(name);
        }
    }
    bands.unite(other.bands);
    reportProperties.unite(other.reportProperties);
}

ReportDocument::ReportDocument(ReportDocumentView& view)
    : m_view(view)
{
    qRegisterMetaType<ReportChange>();
}

ReportDocument::Operation::Operation(ReportDocument& document)
    : m_document(document)
{
    ++m_document.m_operationDepth;
}

ReportDocument::Operation::~Operation()
{
    if (--m_document.m_operationDepth > 0)
        return;
    const bool rebuild = std::exchange(m_document.m_rebuildPending, false);
    if (m_document.m_pending.isEmpty() && !rebuild)
        return;
    const ReportChange change = std::exchange(m_document.m_pending, ReportChange());
    // A replay that failed on the way still asks for the rebuild it
    // outdated. Each listener handles its own failure: nothing comes back
    // through the signal.
    if (rebuild)
        Q_EMIT m_document.PreviewRebuildNeeded();
    if (!change.isEmpty())
        Q_EMIT m_document.Edited(change);
}

void ReportDocument::noteChange(const ReportChange& change)
{
    if (change.isEmpty())
        return;
    if (m_operationDepth > 0) {
        m_pending.merge(change);
        return;
    }
    Q_EMIT Edited(change);
}

void ReportDocument::noteControl(const QString& name, const QString& property)
{
    noteUpperControl(name, upperPropertyName(property));
}

void ReportDocument::noteUpperControl(const QString& name, const QString& upperProperty)
{
    // Within an operation the change goes straight into the pending one: a
    // gesture over a thousand controls notes thousands of them.
    if (m_operationDepth > 0) {
        m_pending.addControl(name, upperProperty);
        return;
    }
    ReportChange change;
    change.addControl(name, upperProperty);
    noteChange(change);
}

void ReportDocument::noteUpperControls(const QStringList& names, const QSet<QString>& upperProperties, bool distinct)
{
    if (m_operationDepth > 0) {
        m_pending.addControls(names, upperProperties, distinct);
        return;
    }
    ReportChange change;
    change.addControls(names, upperProperties, distinct);
    noteChange(change);
}

void ReportDocument::noteAdded(const QString& name)
{
    ReportChange change;
    change.added.append(name);
    noteChange(change);
}

void ReportDocument::noteRemoved(const QString& name)
{
    m_selection.ControlRemoved(name);
    ReportChange change;
    change.removed.append(name);
    noteChange(change);
}

void ReportDocument::noteBand(int band)
{
    ReportChange change;
    change.bands.insert(band);
    noteChange(change);
}

void ReportDocument::noteReport(const QString& property)
{
    ReportChange change;
    change.reportProperties.insert(property.toUpper());
    noteChange(change);
}

void ReportDocument::previewRebuildNeeded()
{
    outdatePages();
    // A replay asks once for a run of records, as it tells their places:
    // an undo of a move writes thousands of them.
    if (m_replaying) {
        m_rebuildPending = true;
        return;
    }
    Q_EMIT PreviewRebuildNeeded();
}

QString ReportDocument::upperPropertyName(const QString& name)
{
    // Property names are ASCII: raised here without the Unicode tables,
    // a replay raises one for every record.
    const auto* chars = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    QString upper(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(upper.data());
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] >= 0x80)
            return name.toUpper();
        out[i] = chars[i] >= u'a' && chars[i] <= u'z' ? char16_t(chars[i] - (u'a' - u'A')) : chars[i];
    }
    return upper;
}

void ReportDocument::outdatePages()
{
    if (!m_report)
        return;
    // Once outdated, the pages stay so until they are laid out: a replay
    // or a paste writes thousands of values.
    if (const QVariant* outdated = m_report->properties().find("needrefresh"); outdated && outdated->toBool())
        return;
    m_report->SetProperty(QStringLiteral("NeedRefresh"), true);
}

void ReportDocument::ReleaseReport()
{
    m_designLinks.clear();
    if (m_report)
        engine::ReportEngine::instance()->CloseReport(std::exchange(m_report, nullptr));
}

void ReportDocument::AddMemoryOnlyProp(const QString& name)
{
    if (!m_memoryOnlyProps.contains(name))
        m_memoryOnlyProps.append(name);
}

bool ReportDocument::Changed() const
{
    return m_report && m_report->Changed();
}

void ReportDocument::SetChanged(bool changed)
{
    if (m_report)
        m_report->SetChanged(changed);
}

void ReportDocument::InitNewUndoGroup()
{
    m_undo.InitNewUndoGroup();
}

bool ReportDocument::RoomForUndo(qsizetype changes)
{
    // An action already going on without undo is not asked about again;
    // one that adds to its step counts what the step holds.
    if (m_undo.Suspended() || !m_undo.RecordingAction())
        return true;
    changes += m_undo.ActionRecords();
    if (changes <= m_undo.HistoryLimit())
        return true;
    if (!m_view.ConfirmWithoutUndo(changes))
        return false;
    m_undo.GoOnWithoutUndo();
    Q_EMIT UndoStateChanged();
    return true;
}

bool ReportDocument::heldAbsent(const engine::PropertyBag& held, engine::ObjectKind kind, const QString& name)
{
    const engine::PropertyDef* def = engine::findProperty(kind, name);
    return def && !held.find(def->attribute);
}

void ReportDocument::AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                                    const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue,
                                    bool OldAbsent)
{
    // A replay records nothing: it tells the state once, at its end.
    if (m_undo.Suspended())
        return;
    m_undo.AddUndoCommand(CommandType, ControlName, SectionType, PropertyName, OldValue, NewValue, OldAbsent);
    Q_EMIT UndoStateChanged();
}

bool ReportDocument::CanUndo() const
{
    return m_undo.CanUndo();
}

bool ReportDocument::CanRedo()
{
    return m_undo.CanRedo();
}
