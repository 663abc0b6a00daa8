// The doors through which report, band and control properties are read and
// written, each write with its undo record. This is their least form: the
// checks and side effects of single properties come with the property
// issues.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"

// Reads a report-level property from the engine report; with no report loaded the caller gets an
// empty QVariant.
QVariant frmReportEditor::Properties(const QString& sPropName)
{
    return m_oReport ? m_oReport->GetProperty(sPropName) : QVariant();
}

void frmReportEditor::SetProperties(const QString& sPropName, const QVariant& vNewValue)
{
    if (!m_oReport)
        return;
    // The old value is read before the write so the undo record can put it back.
    const QVariant old = m_oReport->GetProperty(sPropName);
    // A write the engine refuses leaves no undo record, no side effect and no preview refresh.
    if (!m_oReport->SetProperty(sPropName, vNewValue))
        return;
    // An empty control name with section -1 marks the record as a report property, which is how
    // ReplayPropertyChange sends it back to SetProperties.
    AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, old, vNewValue);
    // The name is compared in upper case, so callers may spell it in any case; only SHOWGRID and
    // DESCRIPTION carry a side effect here.
    const QString upper = sPropName.toUpper();
    if (upper == QLatin1String("SHOWGRID"))
        ApplyGridSettings();
    else if (upper == QLatin1String("DESCRIPTION"))
        UpdateCaption();
    RefreshPreview();
}

QVariant frmReportEditor::SectionProps(int Index, const QString& sPropName)
{
    // A missing report or a band index the collection does not hold both give an empty QVariant.
    const engine::ReportSection* section = m_oReport ? m_oReport->Sections()->Item(Index) : nullptr;
    return section ? section->GetProperty(sPropName, false) : QVariant();
}

void frmReportEditor::SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue)
{
    engine::ReportSection* section = m_oReport ? m_oReport->Sections()->Item(Index) : nullptr;
    if (!section)
        return;
    const QVariant old = section->GetProperty(sPropName, false);
    if (!section->SetProperty(sPropName, false, vNewValue))
        return;
    // The band index goes into the record's section field, so replay routes the record to
    // SetSectionProps.
    AddUndoCommand(UndoPropertyChange, QString(), Index, sPropName, old, vNewValue);
    if (sPropName.toUpper() == QLatin1String("HEIGHT"))
        CheckSize(qint16(Index), true);
    RefreshPreview();
}

QVariant frmReportEditor::ControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName)
{
    if (!m_oReport)
        return {};
    // With a control name only that control is read, whether selected or not; otherwise the value
    // is gathered over the selected design controls.
    if (!sControlName.isEmpty()) {
        const engine::ReportControl* control = m_oReport->Controls()->Item(sControlName);
        return control ? control->GetProperty(sPropName) : QVariant();
    }
    QVariant value;
    bool first = true;
    // Slot 0 of the design control table is never read; the scan starts at 1.
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* design = m_tablCtl[i];
        if (!design || !design->Selected())
            continue;
        const engine::ReportControl* control = engineControlOf(design);
        if (!control)
            continue;
        const QVariant v = control->GetProperty(sPropName);
        // The first selected control's value becomes the answer; with bOnlyFirstControl the scan
        // ends there.
        if (first) {
            value = v;
            first = false;
            if (bOnlyFirstControl)
                break;
        } else if (!vb::equals(value, v)) {
            // Selected controls that disagree give an empty string, e.g. widths 100 and 200 return
            // "", while no selected control at all returns an invalid QVariant.
            return QString();
        }
    }
    return value;
}

void frmReportEditor::SetControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName,
                                      const QVariant& vNewValue)
{
    if (!m_oReport)
        return;
    // A named control is written through its design control, found by the engine's
    // EditControlIndex property.
    if (!sControlName.isEmpty()) {
        const engine::ReportControl* control = m_oReport->Controls()->Item(sControlName);
        if (control)
            SetControlProperty(TablCtl(vb::CInt(control->GetProperty(QStringLiteral("EditControlIndex")))), sPropName,
                               vNewValue);
        return;
    }
    // Each selected design control is written on its own, so each gets its own undo record.
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        TablControl* design = m_tablCtl[i];
        if (!design || !design->Selected())
            continue;
        SetControlProperty(design, sPropName, vNewValue);
        if (bOnlyFirstControl)
            break;
    }
}

void frmReportEditor::SetControlProperty(TablControl* control, const QString& sPropName, const QVariant& vNewValue)
{
    engine::ReportControl* engineControl = engineControlOf(control);
    if (!engineControl)
        return;
    const QVariant old = engineControl->GetProperty(sPropName);
    // Name and band are taken before the write, so a rename is recorded under the name the control
    // had before it.
    const QString name = engineControl->name();
    const int section = engineControl->sectionType();
    if (!engineControl->SetProperty(sPropName, vNewValue))
        return;
    AddUndoCommand(UndoPropertyChange, name, section, sPropName, old, vNewValue);
    // After the engine accepts the value, the design control takes its properties again from the
    // engine control.
    control->ApplyProperties(engineControl, -1);
    CheckSize(qint16(section), false);
    RefreshPreview();
}

void frmReportEditor::SetGroupByListName(TablProperty& /*property*/)
{
    // The list by field type comes with the field lists and grouping levels.
}
