// The grouping levels of the report: a level moves one place as an undo
// step of its own.

#include "editor/document/ReportDocument.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

void ReportDocument::MoveGroupLevel(qint16 Level, bool Up)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MoveGroupLevel"));
    if (!m_report)
        return;
    const int target = Up ? Level - 1 : Level + 1;
    // One step of its own: group records name their level by its header
    // band, so undoing older records needs the move undone in its place.
    InitNewUndoGroup();
    bool moved = false;
    goOn([&] {
        moveGroupLevel(Level, target);
        moved = true;
    });
    if (moved)
        AddUndoCommand(UndoGroupLevelMove, QString(), Level, QString(), QVariant::fromValue<qint32>(Level),
                       QVariant::fromValue<qint32>(target));
    Q_EMIT PreviewOutdated(moved);
}

void ReportDocument::MoveGroupLevelTo(int from, int to)
{
    placeRecreated();
    moveGroupLevel(from, to);
    Q_EMIT PreviewOutdated(true);
}

// Throws when the engine refuses the move (no such level or neighbour).
void ReportDocument::moveGroupLevel(int from, int to)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.MoveGroupLevel"));
    if (!m_report || !m_report->MoveGroup(from, to < from))
        throw vb::Error(5, QStringLiteral("The grouping level %1 cannot be moved to %2.").arg(from).arg(to),
                        QStringLiteral("MoveGroupLevel"));
    Q_EMIT GroupLevelMoved(to);
    goOn([&] { m_report->SetProperty(QStringLiteral("NeedRefresh"), true); });
    noteBand(from);
    noteBand(to);
}

bool ReportDocument::AddGroupLevel(int header)
{
    if (!m_report)
        return false;
    engine::ReportSection* section = m_report->AddGroup(header, QString());
    if (!section)
        return false;
    section->SetProperty(QStringLiteral("GroupBy"), false, QVariant(qint32(0)));
    // As a new report's bands: room to drop controls into, and names.
    constexpr qint32 roomyBand = 567;
    fitOutNewBand(header, roomyBand);
    fitOutNewBand(24 - header, roomyBand);
    groupLevelsChanged(header);
    return true;
}

bool ReportDocument::RemoveGroupLevel(int header)
{
    if (!m_report)
        return false;
    QSet<QString> gone;
    for (engine::ReportControl* control : *m_report->Controls())
        if (const int band = control->sectionType(); band == header || band == engine::partnerSection(header))
            gone.insert(control->name());
    if (!m_report->RemoveGroup(header))
        return false;
    // The levels behind move down one band: the history follows them, so
    // that an undo still reaches the level it was made on.
    m_undo.GroupLevelRemoved(header, gone);
    groupLevelsChanged(header);
    Q_EMIT UndoStateChanged();
    return true;
}

void ReportDocument::groupLevelsChanged(int header)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.GroupLevels"));
    // A level added or removed is a change to save, outside the undo history.
    m_report->SetChanged(true);
    Q_EMIT LayoutChanged();
    goOn([&] { m_report->SetProperty(QStringLiteral("NeedRefresh"), true); });
    noteBand(header);
    Q_EMIT PreviewOutdated(true);
}

