// The side panel as the main window sees it: its pages, its panes, its
// dock edge and width, the split between its panes, its tab captions and
// the object library.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/zcToolbar.h"
#include "common/vb/Units.h"
#include "editor/sidepanel/SidePanel.h"

#include <QDockWidget>
#include <QTreeWidget>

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

void frmMainFrame::SetPanelLayout(int mode)
{
    m_panelLayout = mode & 3;
    m_picInfo->setVisible(m_panelLayout != 0);
    m_sidePanel->SetPaneLayout(m_panelLayout, m_panelSplit / vb::TwipsPerPixel);
    UpdateViewMenu();
}

void frmMainFrame::RefreshPanelLayout()
{
    if (!m_sidePanel)
        return;
    m_sidePanel->SetPaneLayout(m_panelLayout, m_panelSplit / vb::TwipsPerPixel);
    m_sidePanel->RefreshPanelLayout();
    // With both panes hidden a shown window opens the default pages.
    if (isVisible() && m_panelLayout == 0) {
        bool add = false;
        bool force = true;
        bool replace = true;
        m_sidePanel->SetPanelPages(9, add, force, replace);
    }
    zcToolbar* bar = m_tlbMain[0];
    if (!bar || !bar->Buttons().Find(QStringLiteral("TBALIGNLEFT")))
        return;
    bar->Buttons().Item(QStringLiteral("TBALIGNLEFT")).SetValue(m_panelAlign == 3 ? 1 : 2);
    bar->Buttons().Item(QStringLiteral("TBALIGNRIGHT")).SetValue(m_panelAlign == 4 ? 1 : 2);
    const char* const panes[] = {"TBNONE", "TBTOP", "TBBOTTOM", "TBBOTH"};
    for (int mode = 0; mode < 4; ++mode)
        bar->Buttons().Item(QLatin1String(panes[mode])).SetValue(m_panelLayout == mode ? 1 : 2);
}

void frmMainFrame::SetPanelAlign(int edge)
{
    // The designer area takes the other side.
    m_panelAlign = edge == 4 ? 4 : 3;
    const Qt::DockWidgetArea area = m_panelAlign == 4 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
    if (dockWidgetArea(m_picInfo) != area) {
        const int width = PanelWidth();
        removeDockWidget(m_picInfo);
        addDockWidget(area, m_picInfo);
        m_picInfo->setVisible(m_panelLayout != 0);
        SetPanelWidth(width);
    }
}

int frmMainFrame::PanelWidth() const
{
    // Until the window has laid the panel out, the width asked for counts.
    // A width the user has not changed keeps its twips exactly.
    if (m_picInfo->isVisible() && isVisible() && m_picInfo->width() != m_panelWidth / vb::TwipsPerPixel)
        return m_picInfo->width() * vb::TwipsPerPixel;
    return m_panelWidth;
}

void frmMainFrame::SetPanelWidth(int twips)
{
    m_panelWidth = twips;
    const int pixels = std::max(80, twips / vb::TwipsPerPixel);
    m_picInfo->resize(pixels, m_picInfo->height());
    resizeDocks({m_picInfo}, {pixels}, Qt::Horizontal);
}

void frmMainFrame::SetPanelSplit(int twips)
{
    m_panelSplit = twips;
    m_sidePanel->SetPaneLayout(m_panelLayout, m_panelSplit / vb::TwipsPerPixel);
}

void frmMainFrame::LoadPanelTabs()
{
    m_sidePanel->LoadPanelTabs();
}

void frmMainFrame::LoadObjectLibrary()
{
    // The side panel shows no object library file: its tree is empty.
    m_sidePanel->tvwObjectList()->clear();
}

QWidget* frmMainFrame::lvwFieldList()
{
    return m_sidePanel->lvwFieldList();
}

void frmMainFrame::ShowGroupLevels(const QList<GroupLevel>& levels)
{
    m_sidePanel->ShowGroupLevels(levels);
}

void frmMainFrame::ShowGroupSelection(const std::optional<QString>& key, bool reportWindow)
{
    m_sidePanel->ShowGroupSelection(key, reportWindow);
}

void frmMainFrame::UpdateGroupMoveButtons()
{
    m_sidePanel->UpdateGroupMoveButtons();
}

void frmMainFrame::ShowFieldList(ReportWindowInterface* editor)
{
    m_sidePanel->ShowFieldList(editor);
}
