// The window's side of its mouse and key handling: what the interaction
// library's tools see of the window, and the interface members the tools
// answer for it. Everything else callers ask of the tools themselves.

#include "editor/designer/frmReportEditor.h"

#include "editor/designer/DesignSurface.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/RulerController.h"

// --- What the tools see of the window ------------------------------------------

interaction::DesignerServices& frmReportEditor::Services()
{
    return *m_host;
}

bool frmReportEditor::IsActiveEditor()
{
    return m_host->ActiveEditor() == this;
}

engine::ReportControl* frmReportEditor::EngineControlOf(const TablControl* control) const
{
    return engineControlOf(control);
}

QWidget* frmReportEditor::Surface(bool layoutView, bool inner) const
{
    if (layoutView)
        return inner ? m_picPage : m_picPageForm;
    return inner ? m_picReport : m_picForm;
}

QRectF frmReportEditor::SurfaceTwips(bool layoutView) const
{
    const DesignSurface* surface = layoutView ? m_picPage : m_picReport;
    return {surface->Left(), surface->Top(), surface->Width(), surface->Height()};
}

void frmReportEditor::MoveSurface(bool layoutView, double left, double top)
{
    DesignSurface* surface = layoutView ? m_picPage : m_picReport;
    surface->Move(left, top, surface->Width(), surface->Height());
}

// --- Interface members the tools answer -----------------------------------------

qint32 frmReportEditor::GridPosition(double orgPos, int direction) const
{
    return m_tools->Arrange().GridPosition(orgPos, direction);
}

void frmReportEditor::PlaceSectionRulers() { m_tools->Rulers().PlaceSectionRulers(); }
