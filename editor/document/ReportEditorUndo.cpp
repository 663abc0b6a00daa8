// The undo store's doors on the window and the replay of its records
// against the engine report and the design view.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/shell/Globals.h"

namespace {

// Every failure while replaying a control record is raised with this one error number.
constexpr int errControlMissing = 30012;

vb::Error missingControl(const QString& name)
{
    return vb::Error(errControlMissing, QStringLiteral("The report has no control \"%1\".").arg(name),
                     QStringLiteral("RunUndoAction"));
}

} // namespace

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

// The undo store drives the replay and calls back into this window for each step.
void frmReportEditor::RunUndoAction(qint32 Action)
{
    m_document.RunUndoAction(Action, *this);
}

// The host stays busy and drawing stays hidden until EndReplay.
void frmReportEditor::BeginReplay()
{
    m_host->SetBusy(true);
    SetDrawingVisible(false, false);
}

void frmReportEditor::ReplayPropertyChange(const UndoRecord& record, const QVariant& value, bool undo)
{
    // Records with a control name go to that control, section -1 goes to the report, any other
    // section to that band.
    if (!record.ControlName.isEmpty()) {
        // A rename record names the control by its new name; before a redo
        // the control still bears the old one.
        QString name = record.ControlName;
        // Before an undo the control bears the record's new name, so NewValue names it; before a
        // redo OldValue does.
        if (record.PropertyName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            name = vb::CStr(undo ? record.NewValue : record.OldValue);
        SetControlProps(record.PropertyName, false, name, value);
    } else if (record.SectionType == -1)
        SetProperties(record.PropertyName, value);
    else
        SetSectionProps(record.SectionType, record.PropertyName, value);
}

void frmReportEditor::RemoveControl(UndoRecord& record)
{
    engine::ReportControl* control = oReport() ? oReport()->Controls()->Item(record.ControlName) : nullptr;
    if (!control)
        throw missingControl(record.ControlName);
    // The record's old value is refreshed with the control's current stream, so recreating it
    // later restores its state at the moment of removal.
    record.OldValue = control->GetProperty(QStringLiteral("XMLStream"));
    // The design control index is read before the engine control is removed, as it cannot be read
    // afterwards.
    const int index = vb::CInt(control->GetProperty(QStringLiteral("EditControlIndex")));
    if (!oReport()->RemoveControl(record.ControlName))
        throw missingControl(record.ControlName);
    unloadDesignControl(index);
}

void frmReportEditor::RecreateControl(const UndoRecord& record)
{
    if (!oReport())
        throw missingControl(record.ControlName);
    engine::ReportControl* control = oReport()->AddControl(record.SectionType, -1, record.ControlName);
    if (!control)
        throw vb::Error(errControlMissing,
                        QStringLiteral("The control \"%1\" could not be created again.").arg(record.ControlName),
                        QStringLiteral("RunUndoAction"));
    if (!control->SetProperty(QStringLiteral("XMLStream"), record.OldValue)) {
        // A stream the engine refuses leaves no empty control behind.
        oReport()->RemoveControl(record.ControlName);
        throw vb::Error(errControlMissing,
                        QStringLiteral("The data of the control \"%1\" could not be restored.").arg(record.ControlName),
                        QStringLiteral("RunUndoAction"));
    }
    // A stored link to a design control that is gone must not be taken up.
    control->SetProperty(QStringLiteral("EditControlIndex"), 0);
    if (TablControl* design = CreateDesignControl(control))
        design->setSelected(true);
    oReport()->SetProperty(QStringLiteral("NeedRefresh"), true);
}

void frmReportEditor::MoveControlToSection(const UndoRecord& record, const QVariant& section)
{
    engine::ReportControl* control = oReport() ? oReport()->Controls()->Item(record.ControlName) : nullptr;
    if (!control)
        throw missingControl(record.ControlName);
    // The replayed value is the band index the control moves to; its design control is placed at
    // the top of that band on the surface.
    const int band = vb::CInt(section);
    control->SetProperty(QStringLiteral("SectionType"), band);
    TablControl* design = TablCtl(vb::CInt(control->GetProperty(QStringLiteral("EditControlIndex"))));
    const SectionControl* target = TablSectionCtrl(band);
    if (design && target)
        design->setSectionType(vb::CLng(target->ExternalTopOfSection()), band);
}

void frmReportEditor::EndReplay()
{
    // Errors from syncing tops or reordering sections are only logged, so drawing is shown again
    // and busy is cleared in every case.
    try {
        SyncControlTops(-1);
        ReorgSections(-1);
    } catch (const vb::Error& error) {
        Globals::LogProcError(QStringLiteral("ReportEditor.RunUndoAction"), error);
    }
    SetDrawingVisible(false, true);
    m_host->RefreshProperties(false, -1);
    m_host->SetBusy(false);
}

void frmReportEditor::ReplayFailed(const vb::Error& error)
{
    // Unlike EndReplay's errors, a failed replay is shown to the user.
    Globals::ShowRuntimeError(error.number(), error.description(), QStringLiteral("RunUndoAction"));
}

void frmReportEditor::MoveGroupLevelTo(int from, int to)
{
    m_document.MoveGroupLevelTo(from, to);
}
