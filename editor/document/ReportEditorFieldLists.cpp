// Data-bound choices for the side panel and the property grid: the fields
// of a report in a list control, the record sources in the grid's combo
// box, and the "GroupBy" value list by the type of the group field.

#include "editor/document/frmReportEditor.h"

#include "common/controls/ListView.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/engine/ReportData.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/ListControls.h"

#include <QApplication>
#include <QStyle>


namespace {

constexpr int VarTypeDate = 7;
constexpr int VarTypeText = 8;

void pumpOnce()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void frmReportEditor::FillFieldList(QObject* list, engine::Report* report)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.FillFieldList"));
    if (!list)
        return;
    if (!report)
        report = oReport();
    auto* listView = qobject_cast<ListView*>(list);
    const ListControls::Kind kind = ListControls::KindOf(list);
    const bool makerCombo = kind == ListControls::Kind::zcCombo || kind == ListControls::Kind::VKCombo;
    const auto empty = [&] {
        if (listView)
            listView->ListItems().Clear();
        else if (makerCombo)
            ListControls::MakerClear(list);
        else
            ListControls::ReplaceItems(list, {});
    };
    goOn(empty);
    if (auto* widget = qobject_cast<QWidget*>(list))
        widget->update();
    pumpOnce();

    const std::vector<document::FieldEntry> entries = ReportDocument::FieldsOf(report);
    if (entries.empty())
        return;

    goOn(empty);
    if (listView) {
        for (const document::FieldEntry& entry : entries) {
            if (ListItem* item = listView->ListItems().Add(entry.name, entry.name))
                item->SetSubItems(1, entry.description);
        }
        pumpOnce();
        goOn([&] {
            if (listView->ColumnHeaderCount() < 2)
                return;
            const qint32 scrollBar = listView->VerticalScrollBarShown()
                                         ? vb::pixelsToTwipsInt(listView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, listView))
                                         : 2 * vb::TwipsPerPixel;
            listView->SetColumnHeaderWidth(1, listView->WidthTwips() - listView->ColumnHeaderWidth(2) - scrollBar);
        });
    } else if (makerCombo) {
        goOn([&] {
            ListControls::MakerSetColumnCount(list, 1);
            for (const document::FieldEntry& entry : entries)
                ListControls::MakerAddItem(list, entry.name);
        });
    } else {
        QStringList names;
        for (const document::FieldEntry& entry : entries)
            names << entry.name;
        goOn([&] { ListControls::ReplaceItems(list, names); });
    }
}

void frmReportEditor::FillRecordSourceList(zcCombo* combo)
{
    if (!combo)
        return;
    try {
        combo->Clear();
        combo->SetColumnCount(1);
        const QStringList& sources = m_document.RecordSources();
        // Our one-column combo takes an entry whole, so the names go in
        // without the column separator the maker's combo needed.
        if (!sources.isEmpty())
            combo->AddItems(sources);
    } catch (const std::exception&) {
        // The combo keeps what it got so far.
        vb::ResumeNext(QStringLiteral("ReportEditor.FillRecordSourceList")).handleCaught();
    }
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
