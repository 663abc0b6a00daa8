// The side panel's members of the main window.

#include "editor/mainwindow/frmMainFrame.h"

#include "editor/sidepanel/SidePanel.h"

int frmMainFrame::GetPanelPages(int unused)
{
    return m_sidePanel ? m_sidePanel->GetPanelPages(unused) : 0;
}

void frmMainFrame::SetPanelPages(int pages, bool& add, bool& force, bool& replace)
{
    if (m_sidePanel)
        m_sidePanel->SetPanelPages(pages, add, force, replace);
}

void frmMainFrame::ApplyPanelPages()
{
    if (m_sidePanel)
        m_sidePanel->ApplyPanelPages();
}

void frmMainFrame::RefreshPanelLayout()
{
    if (m_sidePanel)
        m_sidePanel->RefreshPanelLayout();
}
