// The two side-panel pages that follow the document rather than the
// selection: the grouping levels and the field list.

#include "editor/properties/TablProperties.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/properties/MainWindowInterface.h"
#include "editor/properties/ReportWindowInterface.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/shell/Start.h"

#include <QWidget>

namespace {

struct GroupLevel {
    QString valueSource;
    bool descending = false;
};

// The grouping levels in the order of the report's bands: the sections of
// type 2 and above before the detail band, ten at the most.
QList<GroupLevel> groupLevels(engine::Report* report)
{
    QList<GroupLevel> levels;
    for (engine::ReportSection* section : *report->Sections()) {
        const int type = vb::CInt(section->GetProperty(QStringLiteral("SectionType")));
        if (type >= engine::SectionDetail)
            break;
        if (type < engine::SectionFirstGroupHeader || levels.size() >= engine::MaxGroupLevels)
            continue;
        levels.append({section->GetProperty(QStringLiteral("ValueSource")).toString(),
                       vb::CBool(section->GetProperty(QStringLiteral("SortingDesc")))});
    }
    return levels;
}

} // namespace

void TablProperties::FillGroupList(int SectionIndex)
{
    if (BatchOpening)
        return;
    MainWindowInterface* main = MainFrame();
    if (!main)
        return;
    ReportWindowInterface* editor = ActiveEditor();
    QList<GroupLevel> levels;
    try {
        if (editor && editor->EngineReport())
            levels = groupLevels(editor->EngineReport());
    } catch (const vb::Error& error) {
        Globals::ShowRuntimeError(error, QStringLiteral("TablProperties.FillGroupList"));
    }
    try {
        main->lvwGroupsClear();
        // Level n is keyed by the header band it stands on: 2, 3, ...
        for (int n = 1; n <= levels.size(); ++n)
            main->lvwGroupsAdd(n + 1, levels.at(n - 1).valueSource, levels.at(n - 1).descending);
    } catch (const vb::Error& error) {
        Globals::ShowRuntimeError(error, QStringLiteral("TablProperties.FillGroupList"));
    }
    try {
        if (SectionIndex == -1)
            main->lvwGroupsSelect(QString());
        else if (engine::isGroupSection(SectionIndex))
            main->lvwGroupsSelect(QStringLiteral("G%1").arg(engine::groupHeaderOf(SectionIndex)));
        const bool selected = main->lvwGroupsSelectedIndex() > 0;
        main->tlbGroupsSetEnabled(QStringLiteral("ADD"), editor && main->lvwGroupsCount() < 10);
        main->tlbGroupsSetEnabled(QStringLiteral("REMOVE"), editor && selected);
        main->tlbGroupsRelayout();
    } catch (...) {
        // The selection and the buttons are a convenience.
        vb::ResumeNext(QStringLiteral("TablProperties.FillGroupList")).handleCaught();
    }
}

void TablProperties::RefreshFieldListPane()
{
    if (BatchOpening)
        return;
    MainWindowInterface* main = MainFrame();
    QWidget* list = main ? main->lvwFieldList() : nullptr;
    if (!list)
        return;
    ReportWindowInterface* editor = ActiveEditor();
    engine::Report* report = editor ? editor->EngineReport() : nullptr;
    if (!report) {
        QMetaObject::invokeMethod(list, "clear", Qt::DirectConnection);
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
