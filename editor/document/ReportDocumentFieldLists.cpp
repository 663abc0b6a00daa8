// The report's fields and record sources as the lists offer them.

#include "editor/document/ReportDocument.h"

#include "common/engine/Report.h"
#include "common/engine/ReportData.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

std::vector<document::FieldEntry> ReportDocument::FieldsOf(const engine::Report* report)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.FillFieldList"));
    QString fields;
    QString descriptions;
    goOn([&] {
        if (report)
            fields = vb::CStr(report->GetProperty(QStringLiteral("Fields")));
    });
    // An empty Fields text gives no entries, whether the report is null or simply has no fields,
    // so the descriptions are read only for a report that has fields.
    if (fields.isEmpty())
        return {};
    goOn([&] { descriptions = vb::CStr(report->GetProperty(QStringLiteral("FieldDescriptions"))); });
    return document::FieldEntries(fields, descriptions);
}

const QStringList& ReportDocument::RecordSources()
{
    if (!m_recordSourcesValid) {
        m_recordSources = m_report ? m_report->GetProperty(QStringLiteral("RecordSources")).toStringList() : QStringList();
        // An empty list is not marked valid, so the next call asks the report again; a filled list
        // is kept as long as the flag stays set.
        m_recordSourcesValid = !m_recordSources.isEmpty();
    }
    return m_recordSources;
}

QString ReportDocument::GroupByListName(const QString& field) const
{
    constexpr int VarTypeDate = 7;
    constexpr int VarTypeText = 8;
    if (field.isEmpty() || !m_report)
        return {};
    const engine::ReportData* data = m_report->Data();
    // A report without data, or a field the data does not know, gives type 0, which yields an
    // empty name.
    const int type = data ? data->FieldType(field) : 0;
    if (type == 0)
        return {};
    const QString kind = type == VarTypeDate ? QStringLiteral("date") : type == VarTypeText ? QStringLiteral("text") : QString();
    // A date field gives "groupdateby", a text field "grouptextby" and any other type "groupby".
    return QStringLiteral("group") + kind + QStringLiteral("by");
}
