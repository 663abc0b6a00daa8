// The field list of the side panel: the fields of the active report
// window's report, filled by that window when the report's fields changed.

#include "editor/sidepanel/SidePanel.h"

#include "common/engine/Report.h"
#include "common/utility/UtilityWindows.h"
#include "editor/properties/ReportWindowInterface.h"

#include <QTreeWidget>

void SidePanel::ShowFieldList(ReportWindowInterface* editor)
{
    QTreeWidget* list = m_lvwFieldList;
    engine::Report* report = editor ? editor->EngineReport() : nullptr;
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
    list->update();
    UtilityGlobal::AutoSizeColumn(list, 1, true);
}
