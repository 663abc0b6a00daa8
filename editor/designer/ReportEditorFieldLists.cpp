// Data-bound choices for the side panel and the property grid: the fields
// of a report in a list control and the record sources in the grid's combo
// box.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "editor/designer/FieldListViews.h"

void frmReportEditor::FillFieldList(QObject* list, engine::Report* report)
{
    designer::FillFieldList(list, report ? report : m_document.Report());
}

void frmReportEditor::FillRecordSourceList(zcCombo* combo)
{
    designer::FillRecordSourceList(m_document, combo);
}
