// The toolbars of the main window and of the side panel: their buttons,
// the visibility of the main toolbars and of the report tab strip, the
// restacking under the menu bar, docking a dropped toolbar, and the
// toolbars' right-click menu.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/vb/Units.h"
#include "editor/shell/ContextHelp.h"
#include "editor/sidepanel/SidePanel.h"

#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFrame>
#include <QTabBar>

namespace {

using Style = ToolbarButtonStyle;
// Width given to buttons that set no width of their own; it is passed unchanged to Buttons().Add.
constexpr int Default = -1;

// One row per button, in the order the rows are added. The fields are passed, in this order, as
// the matching arguments of Buttons().Add in addButtons.
struct ButtonSpec {
    const char* key;
    Style style;
    int image;
    bool toggle;
    bool enabled;
    int width;
    int helpId;
};

// A separator has image 0, does not toggle, is enabled and has help id 0. Only its width may be
// set, as 9 for SEPARATOR8.
constexpr ButtonSpec separator(const char* key, int width = Default)
{
    return {key, Style::Separator, 0, false, true, width, 0};
}

// File and view commands.
const ButtonSpec fileButtons[] = {
    {"QUIT", Style::Button, 15, false, true, Default, 0},
    separator("SEP_CLOSE"),
    {"NEW", Style::Button, 0, false, true, Default, 0},
    {"OPEN", Style::Button, 1, false, true, Default, 0},
    {"CLOSE", Style::Button, 43, false, true, Default, 731},
    {"SAVE", Style::Button, 2, false, false, Default, 703},
    separator("SEPARATOR1"),
    {"PRINT", Style::Button, 5, false, false, Default, 730},
    {"EXPORT", Style::Button, 52, false, false, Default, 1},
    {"SETUP", Style::Button, 3, false, false, Default, 682},
    separator("SEP_PRINT"),
    {"PREVIEW", Style::Button, 4, true, false, Default, 702},
    {"EDITPREVIEW", Style::Button, 11, true, false, Default, 733},
    {"LAYOUT", Style::Button, 16, true, false, Default, 755},
    separator("SEPARATOR2"),
    {"CUT", Style::Button, 6, false, false, Default, 732},
    {"COPY", Style::Button, 7, false, false, Default, 684},
    {"PASTE", Style::Button, 8, false, false, Default, 685},
    separator("SEPARATOR3"),
    {"UNDO", Style::Button, 9, false, false, Default, 704},
    {"REDO", Style::Button, 10, false, false, Default, 705},
    separator("SEPARATOR4"),
    {"TBALIGNLEFT", Style::Button, 18, true, true, Default, 0},
    {"TBALIGNRIGHT", Style::Button, 19, true, true, Default, 0},
    separator("SEPARATOR7"),
    {"TBNONE", Style::Button, 13, true, true, Default, 0},
    {"TBTOP", Style::Button, 20, true, true, Default, 0},
    {"TBBOTTOM", Style::Button, 17, true, true, Default, 0},
    {"TBBOTH", Style::Button, 21, true, true, Default, 0},
    separator("SEPARATOR8", 9),
    {"COMBOS", Style::Placeholder, 0, false, true, 0 /* the selector frame's width */, 0},
    separator("HELPSEP"),
    {"HELP", Style::Button, 14, false, true, Default, 759},
};

// Text formatting.
const ButtonSpec formatButtons[] = {
    {"FONT", Style::Placeholder, 0, false, true, 244, 0},
    separator("SEPARATOR1"),
    {"FONTBOLD", Style::Button, 0, true, false, Default, 765},
    {"FONTITALIC", Style::Button, 1, true, false, Default, 766},
    {"FONTUNDERLINE", Style::Button, 2, true, false, Default, 767},
    separator("SEPARATOR2"),
    {"TEXTALIGNLEFT", Style::Button, 3, true, false, Default, 768},
    {"TEXTALIGNCENTER", Style::Button, 4, true, false, Default, 769},
    {"TEXTALIGNRIGHT", Style::Button, 5, true, false, Default, 770},
    {"TEXTALIGNJUSTIFY", Style::Button, 9, true, false, Default, 770},
    separator("SEPARATOR3"),
    {"BACKCOLOR", Style::Button, 6, false, false, Default, 771},
    {"FORECOLOR", Style::Button, 7, false, false, Default, 772},
    {"BORDERCOLOR", Style::Button, 8, false, false, Default, 773},
};

// Alignment and sizing, after the toolbox buttons.
const ButtonSpec arrangeButtons[] = {
    separator("SEPARATOR2"),
    {"ALIGNLEFT", Style::Button, 13, false, false, Default, 689},
    {"ALIGNRIGHT", Style::Button, 14, false, false, Default, 690},
    {"ALIGNTOP", Style::Button, 15, false, false, Default, 691},
    {"ALIGNBOTTOM", Style::Button, 16, false, false, Default, 692},
    {"ALIGNGRID", Style::Button, 17, false, false, Default, 695},
    separator("ALIGNSEP"),
    {"SIZEHEIGHT", Style::Button, 18, false, false, Default, 709},
    {"SIZEWIDTH", Style::Button, 19, false, false, Default, 707},
    {"SIZEBOTH", Style::Button, 20, false, false, Default, 710},
    separator("SEPARATOR4", 9),
    {"SHOWPOS", Style::Placeholder, 0, false, true, 240, 0},
};

// Help topics of the toolbox buttons 0 to 12 (the design controls' topics).
constexpr int toolboxHelpIds[] = {822, 823, 824, 831, 832, 825, 826, 827, 828, 829, 830, -1, 833};

// Buttons of the side panel's groups toolbar.
const ButtonSpec groupButtons[] = {
    {"MOVEUP", Style::Button, 4, false, true, Default, 802},
    {"MOVEDOWN", Style::Button, 5, false, true, Default, 809},
    separator("MOVE_SEP"),
    {"ADD", Style::Button, 6, false, true, Default, 811},
    {"REMOVE", Style::Button, 7, false, true, Default, 812},
};

// Buttons of the side panel's objects toolbar; ADD, DEL and SAVE start disabled.
const ButtonSpec objectButtons[] = {
    {"ADDGRP", Style::Button, 3, false, true, Default, 0},
    separator("SEP1"),
    {"ADD", Style::Button, 0, false, false, Default, 0},
    {"DEL", Style::Button, 1, false, false, Default, 0},
    separator("SEP3"),
    {"SAVE", Style::Button, 2, false, false, Default, 0},
};

// A placeholder row whose width is 0 takes placeholderWidth; all other rows keep their own width.
// Example: COMBOS (0) gets the selector frame's maximum width, while FONT keeps 244 and plain
// buttons pass Default.
template <size_t N>
void addButtons(zcToolbar* bar, const ButtonSpec (&specs)[N], int placeholderWidth = 0)
{
    for (const ButtonSpec& row : specs) {
        const int width = (row.style == Style::Placeholder && row.width == 0) ? placeholderWidth : row.width;
        bar->Buttons().Add(QString::fromLatin1(row.key), row.style, row.image, row.toggle, row.enabled,
                           QString(), true, width, QString(), row.helpId);
    }
}

// Redraw is switched off before the buttons are added. The help context and What's This ids are
// set only when helpContextId is nonzero, as for the side panel bars, which pass 0. The help file
// path is set on every bar.
void prepare(zcToolbar* bar, int helpContextId, int whatsThisId)
{
    bar->SetRedraw(false);
    if (helpContextId) {
        bar->SetHelpContextID(helpContextId);
        bar->SetWhatsThisHelpID(whatsThisId);
    }
    bar->SetHelpFile(shell::HelpFilePath());
}

} // namespace

void frmMainFrame::CreateToolbars()
{
    zcToolbar* file = m_tlbMain[0];
    prepare(file, 30309, 30309);
    // The selector's frame decides the placeholder's width.
    addButtons(file, fileButtons, m_fraToolbar[0]->maximumWidth());

    zcToolbar* format = m_tlbMain[1];
    prepare(format, 30310, 30310);
    addButtons(format, formatButtons);

    zcToolbar* toolbox = m_tlbMain[2];
    prepare(toolbox, 30311, 821);
    // CONTROLTYPE_0 and its separator are added by hand. The loop then adds 1 to 12 with image i
    // and tag i, and each control type starts as a disabled toggle.
    toolbox->Buttons().Add(QStringLiteral("CONTROLTYPE_0"), Style::Button, 0, true, false, QString(), true, Default, QString(), 822);
    toolbox->Buttons().Add(QStringLiteral("SEPARATOR1"), Style::Separator, 0, false, true, QString(), true, Default, QString(), 0);
    for (int i = 1; i <= 12; ++i) {
        ToolbarButton* button = toolbox->Buttons().Add(QStringLiteral("CONTROLTYPE_%1").arg(i), Style::Button, i, true,
                                                       false, QString(), true, Default, QString(), 0);
        button->SetTag(QString::number(i));
    }
    // Type 11 is skipped by the loop below and gets -1 here, the same value as its entry in
    // toolboxHelpIds.
    toolbox->Buttons().Item(QStringLiteral("CONTROLTYPE_11")).SetHelpContextID(-1);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12})
        toolbox->Buttons().Item(QStringLiteral("CONTROLTYPE_%1").arg(i)).SetHelpContextID(toolboxHelpIds[i]);
    // The alignment and sizing buttons are appended after the twelve control types.
    addButtons(toolbox, arrangeButtons);

    prepare(m_sidePanel->tlbGroups(), 0, 0);
    addButtons(m_sidePanel->tlbGroups(), groupButtons);
    prepare(m_sidePanel->tlbObjects(), 0, 0);
    addButtons(m_sidePanel->tlbObjects(), objectButtons);
}

// Returns the wished visibility, not whether the widget is currently shown; at() throws for an
// index outside the stored wishes.
bool frmMainFrame::ToolbarVisible(int index) const
{
    return m_toolbarWish.at(size_t(index));
}

// Keeps the wish, the widget and the View, Toolbars menu check for TBAR_index in step.
void frmMainFrame::SetToolbarVisible(int index, bool visible)
{
    m_toolbarWish.at(size_t(index)) = visible;
    m_tlbMain.at(size_t(index))->setVisible(visible);
    m_mnuMain->Item(QStringLiteral("VIEW|TOOLBARS|TBAR_%1").arg(index)).SetChecked(visible);
}

// The strip shows only when it is wished for and there are tabs. The menu check follows the wish,
// while the item is enabled only when the strip's visibility matches the wish, so it is greyed
// while the strip is wished for but no report is open.
void frmMainFrame::UpdateTabStrip(bool HasTabs)
{
    m_picTabStrip->setVisible(m_tabStripWish && HasTabs);
    m_picTabStrip->update();
    MenuItem& item = m_mnuMain->Item(QStringLiteral("VIEW|TOOLBARS|TBAR_3"));
    item.SetChecked(m_tabStripWish);
    item.SetEnabled(m_picTabStrip->isVisibleTo(this) == m_tabStripWish);
}

void frmMainFrame::ToggleToolbar(int index)
{
    // Index 3 is the report tab strip. It flips the wish and shows or hides the strip directly,
    // without regard to whether any tabs exist and without touching the menu.
    if (index == 3) {
        m_tabStripWish = !m_tabStripWish;
        m_picTabStrip->setVisible(m_tabStripWish);
        return;
    }
    zcToolbar* bar = m_tlbMain.at(size_t(index));
    m_toolbarWish.at(size_t(index)) = !m_toolbarWish.at(size_t(index));
    bar->setVisible(m_toolbarWish.at(size_t(index)));
    // The toolbars at the top edge stand under the menu bar in their order
    // 0, 1, 2, one row each, with the tab strip below them; a toolbar the
    // user docked at another edge stays there.
    bool firstAtTop = true;
    // Every bar docked at the top is taken out and added again in the order 0, 1, 2, with a break
    // before each one after the first. Example: with 0 and 2 at the top and 1 on the left, 2 lands
    // on the row below 0 and 1 stays where it is. Hidden bars are re-added as well.
    for (int i = 0; i < 3; ++i) {
        zcToolbar* each = m_tlbMain.at(size_t(i));
        const bool shown = m_toolbarWish.at(size_t(i));
        if (toolBarArea(each) == Qt::TopToolBarArea) {
            removeToolBarBreak(each);
            removeToolBar(each);
            if (!firstAtTop)
                addToolBarBreak(Qt::TopToolBarArea);
            addToolBar(Qt::TopToolBarArea, each);
            firstAtTop = false;
        }
        // Visibility is applied again after the re-adding, since QMainWindow::removeToolBar hides
        // the bar.
        each->setVisible(shown);
        if (shown)
            each->Relayout();
    }
}

// All values are in twips. A drop within 1500 of the left edge gives 3 and within 1500 of the
// right edge gives 4; otherwise the upper half gives 1 and the lower half 2. Example: with width
// 12000, X 11000 exceeds 10500 and gives 4. With height 8000, Y 4000 gives 1. The left edge is
// tested first, so where both zones overlap on a narrow window, 3 wins.
int frmMainFrame::DockEdgeForDrop(int X, int Y, int windowWidth, int windowHeight)
{
    constexpr int EdgeZone = 1500;
    if (X < EdgeZone)
        return 3;
    if (X > windowWidth - EdgeZone)
        return 4;
    // Exactly half the height still counts as the upper half.
    return 2 * Y <= windowHeight ? 1 : 2;
}

void frmMainFrame::DockDroppedToolbar(QObject* source, int X, int Y)
{
    auto* bar = qobject_cast<zcToolbar*>(source);
    if (!bar)
        return;
    // The window's outer size in pixels is converted to twips to match X and Y.
    const QSize outer = frameGeometry().size();
    const int edge = DockEdgeForDrop(X, Y, outer.width() * vb::TwipsPerPixel, outer.height() * vb::TwipsPerPixel);
    // Indexed by edge 1 to 4; entry 0 is never used by DockEdgeForDrop's results.
    static constexpr int opposite[] = {0, 2, 1, 4, 3};
    // Through the opposite edge first, so a bar already at that edge is
    // docked anew (at the end of the edge).
    bar->SetAlign(opposite[edge]);
    bar->SetAlign(edge);
}

// Only the right button opens the menu; the first argument is ignored.
void frmMainFrame::ToolbarMouseDown(int, int button)
{
    if (button != 2)
        return;
    // The View menu is brought up to date first so the popup's check marks reflect the current
    // bars.
    UpdateViewMenu();
    if (MenuItem* toolbars = m_mnuMain->Find(QStringLiteral("VIEW|TOOLBARS")))
        toolbars->PopupAt(this);
}

void frmMainFrame::dragToolbarOver(QDragMoveEvent* event)
{
    // Over a main toolbar nothing can be dropped.
    QWidget* under = childAt(event->position().toPoint());
    // Walks up from the widget under the cursor; any main toolbar among its ancestors rejects the
    // drop. When no child is under the point, the drop is accepted.
    for (QWidget* w = under; w; w = w->parentWidget())
        if (qobject_cast<zcToolbar*>(w)) {
            event->ignore();
            return;
        }
    event->acceptProposedAction();
}
