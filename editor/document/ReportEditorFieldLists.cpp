// Data-bound choices for the side panel and the property grid: the fields
// of a report in a list control, the record sources in the grid's combo
// box, and the "GroupBy" value list by the type of the group field.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportData.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/FieldListViews.h"
#include "editor/properties/TablProperties.h"

namespace {

constexpr int VarTypeDate = 7;
constexpr int VarTypeText = 8;

} // namespace

void frmReportEditor::FillFieldList(QObject* list, engine::Report* report)
{
    document::FillFieldList(list, report ? report : oReport());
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
        const QString field = valueSource ? vb::CStr(valueSource->AbsValue()) : QString();
        if (field.isEmpty() || !oReport())
            return;
        const engine::ReportData* data = oReport()->Data();
        // No data, or a group on an expression: the list stays as it is.
        const int type = data ? data->FieldType(field) : 0;
        if (type == 0)
            return;
        const QString kind = type == VarTypeDate ? QStringLiteral("date") : type == VarTypeText ? QStringLiteral("text") : QString();
        property.ListName = QStringLiteral("group") + kind + QStringLiteral("by");
    });
}
