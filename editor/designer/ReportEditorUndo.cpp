// The undo store's doors on the window, and the window's share of a
// replay: the busy mark, the design controls and the layout afterwards.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"
#include "editor/designer/DesignSurface.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/shell/Globals.h"

void frmReportEditor::InitNewUndoGroup()
{
    m_document.InitNewUndoGroup();
}

void frmReportEditor::AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                                     const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue)
{
    m_document.AddUndoCommand(CommandType, ControlName, SectionType, PropertyName, OldValue, NewValue);
}

bool frmReportEditor::CanUndo()
{
    return m_document.CanUndo();
}

bool frmReportEditor::CanRedo()
{
    return m_document.CanRedo();
}

void frmReportEditor::ReplayStarted()
{
    // The surface stays shown: what the replay changes repaints where it
    // lies, and the rest stays as it is.
    m_host->SetBusy(true);
}

void frmReportEditor::ControlAdded(const QString& name)
{
    engine::ReportControl* added = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
    if (!added)
        return;
    // The design view stacks its controls as the report draws them.
    if (TablControl* design = CreateDesignControl(added))
        design->setSelected(true);
}

void frmReportEditor::ControlMovedToSection(const QString& name, int band)
{
    TablControl* design = designControlOf(name);
    const SectionControl* target = TablSectionCtrl(band);
    if (design && target)
        design->setSectionType(vb::CLng(target->ExternalTopOfSection()), band);
}

void frmReportEditor::ReplayEnded()
{
    // The control properties put back reach the preview with its next tick.
    RefreshPreview(false, false);
    try {
        // The restack places the controls at the tops of their bands; a
        // window without bands yet only takes the tops.
        if (!m_bands[1])
            SyncControlTops(-1);
        // An undo of a move within the bands leaves them standing: each
        // moved control has taken its place already.
        if (!bandsStandAsRestacked())
            ReorgSections(-1);
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("ReportEditor.RunUndoAction"), error);
    }
    ResetSectionRulers();
    m_host->SetBusy(false);
}

void frmReportEditor::ReplayFailed(const vb::Error& error)
{
    shell::ShowRuntimeError(error.number(), error.description(), QStringLiteral("RunUndoAction"));
}
