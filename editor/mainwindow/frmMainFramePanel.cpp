// The side panel as the main window sees it: its pages, its panes, its
// dock edge and width, the split between its panes, its tab captions and
// the object library.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/zcToolbar.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "editor/sidepanel/ObjectLibraryPage.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QDockWidget>
#include <QTreeWidget>

namespace {

// The number the tree's refusal of a node carries: its key is in use.
constexpr int LibraryLoadStopped = 35602;

} // namespace

void frmMainFrame::SetPanelPages(int pages, bool& add, bool& force, bool& replace)
{
    // The panel hides the grid's editors before its pages change.
    m_sidePanel->OpenPanelPages(pages, add, force, replace);
}

void frmMainFrame::SetPanelLayout(int mode)
{
    // Bits 1 and 2 choose the panes; any other value than 0 shows the panel.
    m_panelLayout = mode;
    m_sidePanel->SetPanelLayout(mode);
    m_picInfo->setVisible(mode != 0);
    UpdateViewMenu();
}

void frmMainFrame::RefreshPanelLayout()
{
    if (!m_sidePanel)
        return;
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.RefreshPanelLayout"));
    goOn([&] { m_sidePanel->RefreshPanelLayout(); });
    const bool top = !m_sidePanel->picTop()->isHidden();
    const bool bottom = !m_sidePanel->picBottom()->isHidden();
    // Without a pane the pages only get their missing defaults.
    if (isVisible() && !top && !bottom) {
        bool add = false;
        bool force = false;
        bool replace = false;
        goOn([&] { SetPanelPages(0, add, force, replace); });
    }
    zcToolbar* bar = m_tlbMain[0];
    if (!bar || !bar->Buttons().Find(QStringLiteral("TBALIGNLEFT")))
        return;
    const auto press = [&](const char* key, bool pressed) {
        goOn([&] { bar->Buttons().Item(QLatin1String(key)).SetValue(pressed ? 1 : 2); });
    };
    press("TBALIGNLEFT", m_panelAlign == 3);
    press("TBALIGNRIGHT", m_panelAlign == 4);
    press("TBBOTH", top && bottom);
    press("TBTOP", top && !bottom);
    press("TBBOTTOM", bottom && !top);
    press("TBNONE", m_picInfo->isHidden());
}

void frmMainFrame::SetPanelAlign(int edge)
{
    // The designer area takes the other side.
    m_panelAlign = edge == 4 ? 4 : 3;
    m_sidePanel->SetPanelAlign(m_panelAlign);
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

void frmMainFrame::LoadObjectLibrary()
{
    // A library that does not load completely keeps what it filled, and
    // the start-up shows why it stopped.
    sidepanel::ObjectLibraryPage* page = m_sidePanel->objectLibraryPage();
    if (!page->LoadObjectLibrary())
        throw vb::Error(LibraryLoadStopped, page->LoadStopReason(), QStringLiteral("frmMainFrame.LoadObjectLibrary"));
}
