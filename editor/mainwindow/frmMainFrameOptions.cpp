// The main window's steps of applying the editor options: the side panel's
// background, the fonts of its tab strips, trees and lists (shared fonts
// follow the control they share with), and its toolbar colours. Each step
// stands alone; a failing one is skipped.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/vb/Colors.h"
#include "editor/shell/Application.h"
#include "editor/shell/FontString.h"
#include "editor/shell/OptionStep.h"
#include "editor/sidepanel/SidePanel.h"

#include <QFrame>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {


void setBackColor(QWidget* widget, qint32 oleColor)
{
    if (!widget)
        return;
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, vb::oleToColor(oleColor, p));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void setToolbarColors(QWidget* toolbar, qint32 back, qint32 fore)
{
    if (!toolbar)
        return;
    QPalette p = toolbar->palette();
    p.setColor(QPalette::Window, vb::oleToColor(back, p));
    p.setColor(QPalette::Button, vb::oleToColor(back, p));
    p.setColor(QPalette::WindowText, vb::oleToColor(fore, p));
    p.setColor(QPalette::ButtonText, vb::oleToColor(fore, p));
    toolbar->setPalette(p);
    toolbar->setAutoFillBackground(true);
}

// A font string that is no font string leaves the font as it was.
void applyFont(QWidget* widget, const QString& fontString)
{
    if (!widget)
        return;
    QFont font = widget->font();
    Globals::ApplyFontString(font, fontString);
    widget->setFont(font);
}

void shareFont(QWidget* from, std::initializer_list<QWidget*> to)
{
    if (!from)
        return;
    for (QWidget* widget : to)
        if (widget)
            widget->setFont(from->font());
}

} // namespace

void frmMainFrame::ApplyOptionsToMainWindow()
{
    const EditorOptions& options = TheApplication().Options();
    SidePanel* panel = m_sidePanel;
    if (!panel)
        return;
    Globals::RunOptionStep([&] {
        setBackColor(panel->shpProps(), options.PropertyGroupBackColor);
        for (QWidget* widget : {static_cast<QWidget*>(m_fraProps), panel->fraAll(), panel->picTop(), panel->picBottom()})
            setBackColor(widget, options.PropertyGroupBackColor);
    });
    Globals::RunOptionStep([&] { applyFont(m_fraProps, options.PropFont); });
    Globals::RunOptionStep([&] { applyFont(panel->tbsObjects(), options.TabFont); });
    Globals::RunOptionStep([&] { applyFont(panel->tvwObjectList(), options.ListFont); });
    Globals::RunOptionStep([&] { shareFont(panel->tvwObjectList(), {panel->stcControls(), panel->lvwFieldList(), panel->lvwGroups()}); });
    Globals::RunOptionStep([&] { shareFont(panel->tbsObjects(), {panel->tbsProps()}); });
    Globals::RunOptionStep([&] {
        setToolbarColors(panel->tlbGroups(), options.PropsTBBackColor, options.PropsTBForeColor);
        setToolbarColors(panel->tlbObjects(), options.PropsTBBackColor, options.PropsTBForeColor);
    });
    Globals::RunOptionStep([&] { RefreshPanelLayout(); });
}
