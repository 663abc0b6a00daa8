// The main window's steps of applying the editor options: the side panel's
// background, the fonts of its tab strips, trees and lists (shared fonts
// follow the control they share with), the menu bar's colours and font, and
// the toolbar colours. Each step
// stands alone; a failing one is skipped.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/TabStrip.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "editor/shell/Application.h"
#include "editor/shell/FontString.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureControl.h"

#include <QFontMetrics>
#include <QFrame>
#include <QTabBar>
#include <QTreeWidget>

namespace {


// Null widgets are skipped. The OLE colour is converted against the widget's own palette.
// Auto-fill is switched on because Qt only paints a child widget's Window colour when the widget
// fills its background.
void setBackColor(QWidget* widget, qint32 oleColor)
{
    if (!widget)
        return;
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, vb::oleToColor(oleColor, p));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// A font string that is no font string leaves the font as it was.
void applyFont(QWidget* widget, const QString& fontString)
{
    if (!widget)
        return;
    QFont font = widget->font();
    shell::ApplyFontString(font, fontString);
    widget->setFont(font);
}

// Copies the source widget's current font, so it must run after that source's own font has been
// applied. A null source leaves every target as it was, and null targets are passed over.
void shareFont(QWidget* from, std::initializer_list<QWidget*> to)
{
    if (!from)
        return;
    for (QWidget* widget : to)
        if (widget)
            widget->setFont(from->font());
}

} // namespace

// A missing side panel ends the call before any step runs. Each step after that goes through goOn,
// so a failing step does not stop the ones after it.
void frmMainFrame::ApplyOptionsToMainWindow()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.ApplyOptionsToMainWindow"));
    const EditorOptions& options = ApplicationOf(m_session).Options();
    SidePanel* panel = m_sidePanel;
    if (!panel)
        return;
    goOn([&] {
        setBackColor(panel->shpProps(), options.PropertyGroupBackColor);
        for (QWidget* widget : {static_cast<QWidget*>(m_fraProps), panel->fraAll(), panel->picTop(), panel->picBottom()})
            setBackColor(widget, options.PropertyGroupBackColor);
    });
    // Each menu colour is converted against the menu bar's palette. The font is set before the
    // single Repaint, so one repaint shows all the changes.
    goOn([&] {
        const QPalette& p = m_mnuMain->palette();
        m_mnuMain->IconBarColorLeft = vb::oleToColor(options.MenuLeftCol, p);
        m_mnuMain->IconBarColorRight = vb::oleToColor(options.MenuRightCol, p);
        m_mnuMain->SelectionColor = vb::oleToColor(options.MenuSelCol, p);
        m_mnuMain->SelectionBorderColor = vb::oleToColor(options.MenuSelBrdCol, p);
        m_mnuMain->FillColor = vb::oleToColor(options.MenuFillCol, p);
        m_mnuMain->ColoredBar = options.MenuColBar;
        applyFont(m_mnuMain, options.MenuFont);
        m_mnuMain->Repaint();
    });
    goOn([&] { m_flxProperties->SetBackColorBkg(options.PropertyGroupBackColor); });
    goOn([&] { applyFont(m_fraProps, options.PropFont); });
    goOn([&] { applyFont(m_flxProperties, options.PropFont); });
    // This must follow the font steps above, because the height is read from the grid's font as it
    // now is. For example, with a 16-pixel line and 15 twips per pixel, the height is (16 + 4) *
    // 15 = 300 twips.
    goOn([&] {
        // One line of the grid's font and four pixels.
        const int rowHeight = (QFontMetrics(m_flxProperties->font()).height() + 4) * vb::TwipsPerPixel;
        m_flxProperties->SetRowHeightMin(rowHeight);
        // An empty grid gets only the minimum height. Row 0 exists only when the grid has rows.
        if (m_flxProperties->Rows() > 0)
            m_flxProperties->SetRowHeight(0, rowHeight);
    });
    goOn([&] { m_cctProps->Repaint(); });
    goOn([&] { applyFont(panel->tbsObjects(), options.TabFont); });
    goOn([&] { applyFont(panel->tvwObjectList(), options.ListFont); });
    // Runs after the list font step so the three lists copy the new font. Likewise, the next step
    // runs after the tab font step.
    goOn([&] { shareFont(panel->tvwObjectList(), {panel->stcControls(), panel->lvwFieldList(), panel->lvwGroups()}); });
    goOn([&] { shareFont(panel->tbsObjects(), {panel->tbsProps(), static_cast<QWidget*>(m_tbsReports)}); });
    for (zcToolbar* bar : m_tlbMain)
        goOn([&] {
            // The main toolbars use the toolbar colours and are laid out again at once.
            bar->SetColors(vb::oleToColor(options.ToolbarBackColor, bar->palette()),
                           vb::oleToColor(options.ToolbarForeColor, bar->palette()));
            bar->Relayout();
        });
    for (QFrame* frame : m_fraToolbar)
        goOn([&] { setBackColor(frame, options.ToolbarBackColor); });
    // The side panel's toolbars use the properties-toolbar colours. They are laid out again only
    // after RefreshPanelLayout.
    for (zcToolbar* bar : {panel->tlbGroups(), panel->tlbObjects()})
        goOn([&] {
            bar->SetColors(vb::oleToColor(options.PropsTBBackColor, bar->palette()),
                           vb::oleToColor(options.PropsTBForeColor, bar->palette()));
        });
    goOn([&] { RefreshPanelLayout(); });
    goOn([&] {
        m_sidePanel->tlbGroups()->Relayout();
        m_sidePanel->tlbObjects()->Relayout();
    });
}
