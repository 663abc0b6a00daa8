// The two side-panel pages that follow the document rather than the
// selection: the grouping levels of the report, and its field list. The
// model tells when they changed; the side panel reads them.

#include "editor/properties/TablProperties.h"

#include "editor/session/EditorSession.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/properties/SelectionReadings.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"

#include <memory>
#include <utility>

void TablProperties::FillGroupList(int SectionIndex)
{
    if (m_session->BatchOpening())
        return;
    ReportWindowInterface* window = activeEditor();
    auto told = std::make_unique<GroupsTold>();
    told->Window = window;
    told->Band = SectionIndex;
    // The groups page reads the levels itself and tells why it cannot.
    try {
        told->Levels = GroupLevelsOf(window);
    } catch (const vb::Error&) {
    }
    m_groupsTold = std::move(told);
    Q_EMIT GroupsChanged(window, SectionIndex);
}

void TablProperties::RefreshFieldListPane()
{
    if (m_session->BatchOpening())
        return;
    m_fieldsOwed = false;
    Q_EMIT FieldsChanged(activeEditor());
}
