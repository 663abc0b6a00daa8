#include "editor/document/ReportDocument.h"

#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"

#include <utility>

ReportDocument::ReportDocument(ReportDocumentView& view)
    : m_view(view)
{
}

void ReportDocument::ReleaseReport()
{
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

void ReportDocument::AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                                    const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue)
{
    m_undo.AddUndoCommand(CommandType, ControlName, SectionType, PropertyName, OldValue, NewValue);
    m_view.UndoStateChanged();
}

bool ReportDocument::CanUndo() const
{
    return m_undo.CanUndo();
}

bool ReportDocument::CanRedo()
{
    return m_undo.CanRedo();
}
