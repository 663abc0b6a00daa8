// The report window's answers to the main window's command state that no
// other part of the window gives.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "common/vb/Variant.h"

bool frmReportEditor::InputBoxShown() const
{
    return m_tools->InPlace().txtInput() && m_tools->InPlace().txtInput()->isVisible();
}

QVariant frmReportEditor::FirstSelectedGroup()
{
    const TablControl* first = TablCtl(FirstSelectedControl());
    engine::Report* report = m_document.Report();
    if (!first || !report || !report->Controls())
        return {};
    const engine::ReportControl* control = report->Controls()->Item(first->Tag());
    return control ? control->GetProperty(QStringLiteral("Group")) : QVariant();
}

bool frmReportEditor::SelectionVisibleInEditor() const
{
    // Read from the report: the property has no row in the grid.
    const engine::ReportControl* first = m_document.FirstSelectedControl();
    return first && vb::CBool(first->GetProperty(QStringLiteral("VisibleInEditor")));
}

QVariant frmReportEditor::ReportAlignToGrid()
{
    engine::Report* report = m_document.Report();
    return report ? report->GetProperty(QStringLiteral("AlignToGrid")) : QVariant();
}
