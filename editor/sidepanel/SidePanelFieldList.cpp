// The field list of the side panel: the fields of the active report
// window's report, filled by that window when the report's fields changed.

#include "editor/interaction/SidePanelDrag.h"
#include "editor/sidepanel/SidePanel.h"

#include "common/engine/Report.h"
#include "common/utility/UtilityWindows.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"

#include "common/controls/ListView.h"

#include <QMimeData>
#include <QTreeWidget>

void SidePanel::ShowFieldList(ReportWindowInterface* editor)
{
    QTreeWidget* list = m_lvwFieldList;
    engine::Report* report = editor ? editor->Document().Report() : nullptr;
    if (!report) {
        list->clear();
        list->setProperty("Tag", QString());
        return;
    }
    const QString fields = report->GetProperty(QStringLiteral("Fields")).toString();
    if (fields == list->property("Tag").toString())
        return;
    editor->FillFieldListControl(list);
    list->setProperty("Tag", report->GetProperty(QStringLiteral("Fields")).toString());
    if (auto* view = qobject_cast<ListView*>(list))
        view->Sort();
    list->update();
    UtilityGlobal::AutoSizeColumn(list, 1, true);
}

void SidePanel::FieldListColumnClick(int position)
{
    auto* list = qobject_cast<ListView*>(m_lvwFieldList);
    if (!list)
        return;
    const int column = position - 1;
    if (list->Sorted() && list->SortKey() == column) {
        list->SetSortOrder(list->SortOrder() == 0 ? 1 : 0);
    } else {
        list->SetSortKey(column);
        list->SetSortOrder(0);
        list->SetSorted(true);
    }
}

bool SidePanel::FieldDragStarts(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return buttons == Qt::RightButton && modifiers == Qt::NoModifier;
}

QMimeData* SidePanel::FieldDragData() const
{
    // The drop takes the selected fields from the list in its order.
    if (m_lvwFieldList->selectedItems().isEmpty())
        return nullptr;
    return interaction::SidePanelDragData(m_lvwFieldList);
}
