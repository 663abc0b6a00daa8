// Data-bound choices for the side panel and the property grid: the fields
// of a report in a list control, the record sources in the grid's combo
// box, and the "GroupBy" value list by the type of the group field.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/designer/FieldListViews.h"
#include "editor/properties/TablProperties.h"

void frmReportEditor::FillFieldList(QObject* list, engine::Report* report)
{
    document::FillFieldList(list, report ? report : m_document.Report());
}

void frmReportEditor::FillRecordSourceList(zcCombo* combo)
{
    document::FillRecordSourceList(m_document, combo);
}

void frmReportEditor::SetGroupByListName(TablProperty& property)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetGroupByListName"));
    goOn([&] {
        // The grouped field is the VALUESOURCE record of the model asking.
        TablProperties& model = property.Owner() ? *property.Owner() : TheProperties();
        const TablProperty* valueSource = model.Item(QStringLiteral("ValueSource"));
        const QString list = m_document.GroupByListName(valueSource ? vb::CStr(valueSource->AbsValue()) : QString());
        if (!list.isEmpty())
            property.ListName = list;
    });
}
