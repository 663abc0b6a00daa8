// The two side-panel pages that follow the document rather than the
// selection: the grouping levels of the report, and its field list.

#include "editor/properties/TablProperties.h"

#include "editor/session/EditorSession.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"
#include "editor/shell/RuntimeErrorBox.h"

namespace {

// The grouping levels in the order of the report's bands: the sections of
// type 2 and above before the detail band, ten at the most. Level n is
// keyed by the header band it stands on: 2, 3, ...
QList<GroupLevel> groupLevels(engine::Report* report)
{
    QList<GroupLevel> levels;
    for (engine::ReportSection* section : *report->Sections()) {
        const int type = vb::CInt(section->GetProperty(QStringLiteral("SectionType")));
        if (type >= engine::SectionDetail)
            break;
        if (type < engine::SectionFirstGroupHeader || levels.size() >= engine::MaxGroupLevels)
            continue;
        levels.append({int(levels.size()) + engine::SectionFirstGroupHeader,
                       section->GetProperty(QStringLiteral("ValueSource")).toString(),
                       vb::CBool(section->GetProperty(QStringLiteral("SortingDesc")))});
    }
    return levels;
}

} // namespace

void TablProperties::FillGroupList(int SectionIndex)
{
    if (m_session->BatchOpening())
        return;
    ReportDocument* document = activeDocument();
    QList<GroupLevel> levels;
    try {
        if (document && document->Report())
            levels = groupLevels(document->Report());
    } catch (const vb::Error& error) {
        shell::ShowRuntimeError(error, QStringLiteral("TablProperties.FillGroupList"));
    }
    try {
        Q_EMIT m_session->GroupLevelsShown(levels);
    } catch (const vb::Error& error) {
        shell::ShowRuntimeError(error, QStringLiteral("TablProperties.FillGroupList"));
    }
    try {
        // A footer selects the level of its header; other bands leave the
        // selection as the list has it.
        std::optional<QString> key;
        if (SectionIndex == -1)
            key = QString();
        else if (engine::isGroupSection(SectionIndex))
            key = QStringLiteral("G%1").arg(engine::groupHeaderOf(SectionIndex));
        Q_EMIT m_session->GroupSelectionShown(key, document != nullptr);
    } catch (const std::exception&) {
        // The selection and the buttons are a convenience.
        vb::ResumeNext(QStringLiteral("TablProperties.FillGroupList")).handleCaught();
    }
}

void TablProperties::RefreshFieldListPane()
{
    if (m_session->BatchOpening())
        return;
    Q_EMIT m_session->FieldListShown(activeEditor());
}
