// The two side-panel pages that follow the document rather than the
// selection: the grouping levels of the report, and its field list. The
// model tells that they may have changed; the side panel reads them.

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

void TablProperties::FillGroupList(int SectionIndex)
{
    if (m_session->BatchOpening())
        return;
    try {
        Q_EMIT m_session->GroupsChanged(activeEditor(), SectionIndex);
    } catch (const vb::Error& error) {
        shell::ShowRuntimeError(error, QStringLiteral("TablProperties.FillGroupList"));
    }
}

void TablProperties::RefreshFieldListPane()
{
    if (m_session->BatchOpening())
        return;
    Q_EMIT m_session->FieldsChanged(activeEditor());
}
