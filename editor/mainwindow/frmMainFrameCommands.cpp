// Command keys: the menu bar's item event and the main toolbars' clicks
// become one call of ExecuteCommand, which runs the command of the key on
// the active report window or on the main window. The toolbox choice
// (InsertControlType) lives here too.

#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/KeyboardController.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/frmMainFrame.h"


#include "common/controls/ColorCombo.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Like.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/designer/frmSearchReplace.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/MainFrameStructure.h"
#include "editor/document/ReportDocument.h"
#include "editor/sidepanel/StructureSelection.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/shell/Application.h"
#include "editor/shell/ContextHelp.h"
#include "editor/shell/HelpViewer.h"
#include "editor/shell/frmAbout.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace {

bool matches(const QString& key, const char* pattern)
{
    return vb::Like(key, QString::fromLatin1(pattern));
}

// The tag of a pattern item as a 16-bit whole number; vb::Error 13 for a
// tag that is no number and 6 for one that does not fit.
int tagNumber(const QString& tag)
{
    return vb::CInt(tag);
}

} // namespace

QString frmMainFrame::WebAddress()
{
    return QStringLiteral("https://example.org");
}

void frmMainFrame::MenuItemClick(MenuItem* item)
{
    if (!item)
        return;
    const QString key = item->Key();
    if (key == QLatin1String("EDIT")) {
        UpdateEditMenu();
        return;
    }
    if (key == QLatin1String("FILE")) {
        UpdateFileMenu();
        return;
    }
    if (key == QLatin1String("VIEW")) {
        UpdateViewMenu();
        return;
    }
    // Opening another top-level menu (Help) has nothing to refresh.
    if (item->ItemKind() == MenuItem::Kind::Menu && !item->Parent())
        return;
    bool checked = item->Checked();
    QString tag = item->Tag();
    bool cancel = false;
    const ReportWindowInterface* activeBefore = m_session.ActiveWindow();
    // The item may go during the command (the language switch rebuilds the
    // menu); only the copies above are used from here on.
    ExecuteCommand(key, checked, cancel, tag);
    followActiveReportChangedSince(activeBefore);
    if (cancel) {
        // A command that did not run (a refused value in the grid) leaves
        // a check the click set: the commands show the report's state again.
        QTimer::singleShot(0, this, [this] {
            if (m_unloaded)
                return;
            vb::ResumeNext(QStringLiteral("frmMainFrame.MenuItemClick"))([this] {
                UpdateCommandState();
                UpdateMenus();
            });
        });
        return;
    }
    UpdateMenus();
}

void frmMainFrame::ToolbarButtonClick(int index, ToolbarButton* button)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.ToolbarButtonClick"));
    zcToolbar* toolbar = m_tlbMain.at(size_t(index));
    goOn([&] {
        UtilityGlobal::SetBusyPointer(this, true);
        toolbar->SetEnabled(false);
    });
    const QString key = button->Key().toUpper();
    const bool checked = button->Value() == 1;
    bool cancel = false;
    const ReportWindowInterface* activeBefore = m_session.ActiveWindow();
    if (matches(key, "CONTROLTYPE_*")) {
        goOn([&] { SetInsertControlType(int(std::lround(vb::Val(button->Tag())))); });
    } else if (key == QLatin1String("BACKCOLOR") || key == QLatin1String("FORECOLOR") || key == QLatin1String("BORDERCOLOR")) {
        // The list opens under the clicked button: its left edge on its toolbar.
        goOn([&] { m_propertyGrid->DropColorList(key, toolbar, button->Left()); });
    } else {
        goOn([&] {
            bool isChecked = checked;
            QString tag;
            ExecuteCommand(key, isChecked, cancel, tag);
        });
    }
    followActiveReportChangedSince(activeBefore);
    if (cancel) {
        // The window is closing, or the command did not run (a refused
        // value in the grid): a cancelled close gives the toolbar back, and
        // a toggle the click pressed shows the report's state again.
        QTimer::singleShot(0, toolbar, [this, toolbar] {
            toolbar->SetEnabled(true);
            UtilityGlobal::SetBusyPointer(this, false);
            if (!m_unloaded)
                vb::ResumeNext(QStringLiteral("frmMainFrame.ToolbarButtonClick"))([this] { UpdateCommandState(); });
        });
        return;
    }
    goOn([&] {
        if (!m_reportHost || !m_reportHost->timActiveChanged()->isActive())
            UpdateCommandState();
    });
    toolbar->SetEnabled(true);
    UtilityGlobal::SetBusyPointer(this, false);
}

bool frmMainFrame::runPlainCommand(const QString& key)
{
    using Command = void (frmMainFrame::*)();
    static const std::pair<const char*, Command> commands[] = {
        {"NEW", &frmMainFrame::NewReport},
        {"OPEN", &frmMainFrame::OpenReportDialog},
        {"SAVE", &frmMainFrame::SaveActiveReport},
        {"SAVEAS", &frmMainFrame::SaveActiveReportAs},
        {"SAVEALL", &frmMainFrame::SaveAllChanged},
        {"PREVIEW", &frmMainFrame::TogglePreview},
        {"PRINT", &frmMainFrame::PrintReport},
        {"EXPORT", &frmMainFrame::ExportReport},
        {"SETUP", &frmMainFrame::PageSetup},
        {"LAYOUT", &frmMainFrame::commandToggleLayout},
        {"EDITPREVIEW", &frmMainFrame::ToggleEditInPreview},
        {"CUT", &frmMainFrame::CutSelection},
        {"COPY", &frmMainFrame::CopySelection},
        {"PASTE", &frmMainFrame::PasteClipboard},
        {"DELETE", &frmMainFrame::DeleteSelection},
        {"UNDO", &frmMainFrame::Undo},
        {"REDO", &frmMainFrame::Redo},
        {"SHOWGRID", &frmMainFrame::ToggleGrid},
        {"CLOSE", &frmMainFrame::CloseActiveReport},
        {"CLOSEALL", &frmMainFrame::CloseAllReports},
        {"SELECTALL", &frmMainFrame::SelectAll},
        {"ALIGNTOGRID", &frmMainFrame::ToggleAlignToGrid},
        {"VISIBLEINEDITOR", &frmMainFrame::commandToggleVisibleInEditor},
        {"HELP_INFO", &frmMainFrame::ShowAboutBox},
        {"HELP_CONTEXT", &frmMainFrame::RunWhatsThisMode},
        {"HELP_START", &frmMainFrame::ShowHelp},
    };
    for (const auto& [name, command] : commands) {
        if (key == QLatin1String(name)) {
            (this->*command)();
            return true;
        }
    }
    return false;
}

bool frmMainFrame::runCommandWithArgument(const QString& key, bool checked, frmReportEditor* editor)
{
    using interaction::ArrangeCommands;
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"TBALIGNLEFT", [&] { commandDockPanel(3); }},
        {"TBALIGNRIGHT", [&] { commandDockPanel(4); }},
        {"TBTOP", [&] { commandPanes(1); }},
        {"TBBOTTOM", [&] { commandPanes(2); }},
        {"TBBOTH", [&] { commandPanes(3); }},
        {"TBNONE", [&] { commandPanes(0); }},
        {"SEARCH", [&] { frmSearchReplace::ShowModal(activeEditor(), this); }},
        {"FONTBOLD", [&] { commandFontStyle(key, checked); }},
        {"FONTITALIC", [&] { commandFontStyle(key, checked); }},
        {"FONTUNDERLINE", [&] { commandFontStyle(key, checked); }},
        {"TEXTALIGNLEFT", [&] { commandTextAlignment(1, checked); }},
        {"TEXTALIGNCENTER", [&] { commandTextAlignment(2, checked); }},
        {"TEXTALIGNRIGHT", [&] { commandTextAlignment(3, checked); }},
        {"TEXTALIGNJUSTIFY", [&] { commandTextAlignment(4, checked); }},
        // Aligning and sizing the selected controls against the reference
        // control of the active report window.
        {"ALIGNLEFT", [&] { arrangeSelection(&ArrangeCommands::AlignControls, 0); }},
        {"ALIGNRIGHT", [&] { arrangeSelection(&ArrangeCommands::AlignControls, 2); }},
        {"ALIGNTOP", [&] { arrangeSelection(&ArrangeCommands::AlignControls, 1); }},
        {"ALIGNBOTTOM", [&] { arrangeSelection(&ArrangeCommands::AlignControls, 3); }},
        {"ALIGNGRID", [&] { arrangeSelection(&ArrangeCommands::AlignControls, 4); }},
        {"GROUPADD", [&] {
             if (editor)
                 editor->Tools().Arrange().SetControlGroup(false);
         }},
        {"GROUPDEL", [&] {
             if (editor)
                 editor->Tools().Arrange().SetControlGroup(true);
         }},
        {"SIZEHEIGHT", [&] { arrangeSelection(&ArrangeCommands::SizeControls, 3); }},
        {"SIZEWIDTH", [&] { arrangeSelection(&ArrangeCommands::SizeControls, 2); }},
        {"SIZEBOTH", [&] { arrangeSelection(&ArrangeCommands::SizeControls, 4); }},
        {"HELP_INTERNET", [] { QDesktopServices::openUrl(QUrl(WebAddress())); }},
    };
    for (const auto& [name, command] : commands) {
        if (key == QLatin1String(name)) {
            command();
            return true;
        }
    }
    return false;
}

void frmMainFrame::ExecuteCommand(const QString& Key, bool& Checked, bool& Cancel, QString& Tag)
{
    Cancel = false;
    bool intercept = false;
    emit BeforeCommand(Key, Tag, intercept);
    if (intercept)
        return;
    DropPassingStatusText();
    try {
        // A value still being typed in the grid goes to the selection it was
        // typed for before a command changes the report or the selection:
        // toolbar buttons and menus take no keyboard, so the editor's own
        // focus loss would come only after the command. A refused value stays
        // in its editor to be put right, and the command waits for it.
        if (m_propertyGrid && !m_propertyGrid->FinishPropertyEdit()) {
            Cancel = true;
            return;
        }
        frmReportEditor* editor = activeEditor();
        // Moves made with the arrow keys are in the report before any command.
        if (editor)
            editor->Tools().Keyboard().CommitKeyMoves();
        // Each key names one command; a key that names none may match a
        // pattern.
        if (Key == QLatin1String("QUIT")) {
            Cancel = true;
            QuitEditor();
            return;
        }
        if (runPlainCommand(Key) || runCommandWithArgument(Key, Checked, editor))
            return;
        bool handled = false;
        commandPatterns(Key, handled, Tag);
    } catch (const std::exception&) {
        // A failing command ends, logged; Cancel keeps its value.
        vb::ResumeNext(QStringLiteral("frmMainFrame.ExecuteCommand")).handleCaught();
    }
}

void frmMainFrame::commandPatterns(const QString& key, bool& handled, const QString& tag)
{
    handled = true;
    if (matches(key, "LANG_*"))
        SetLanguage(tagNumber(tag));
    else if (matches(key, "TBAR_*"))
        ToggleToolbar(tagNumber(tag));
    else if (matches(key, "CHANGETO_*"))
        ChangeControlType(tagNumber(tag));
    else if (matches(key, "HORZ#"))
        SetHorizontalSpacing(tagNumber(tag));
    else if (matches(key, "VERT#"))
        SetVerticalSpacing(tagNumber(tag));
    else if (matches(key, "ZORDER#")) {
        // A step of its own (a paste brings its controls forward within its step).
        if (frmReportEditor* editor = activeEditor())
            editor->Document().InitNewUndoGroup();
        ZOrderSelection(tagNumber(tag));
    }
    else if (matches(key, "RECENT_#*")) {
        QString fileName = tag;
        QString none;
        ApplicationOf(m_session).OpenReport(fileName, false, false, nullptr);
    } else
        handled = false;
}

void frmMainFrame::commandFontStyle(const QString& key, bool checked)
{
    // The selection's properties, whichever page the grid shows.
    TablProperties& properties = m_properties;
    if (key == QLatin1String("FONTBOLD")) {
        // The report keeps the weight in step with the flag, in the same step.
        if (properties.IsSelectionProperty(QStringLiteral("FontBold")))
            properties.SetSelectionProperty(QStringLiteral("FontBold"), checked);
        else
            properties.SetSelectionProperty(QStringLiteral("FontWeight"), checked ? 700 : 400);
        return;
    }
    // The key names the property (FONTITALIC, FONTUNDERLINE).
    properties.SetSelectionProperty(key, checked);
}

void frmMainFrame::commandTextAlignment(int alignment, bool checked)
{
    // Releasing a pressed alignment button sets the alignment back to 0.
    m_properties.SetSelectionProperty(QStringLiteral("Alignment"), checked ? alignment : 0);
}

void frmMainFrame::commandToggleVisibleInEditor()
{
    // No row of the grid holds the property: the selected controls take the
    // opposite of what the first of them has, as one step of the history.
    frmReportEditor* editor = activeEditor();
    if (!editor || !editor->Document().FirstSelectedControl())
        return;
    ReportDocument& document = editor->Document();
    const bool shown = m_structure->SelectionVisibleInEditor();
    document.InitNewUndoGroup();
    if (!document.RoomForUndo(qsizetype(document.SelectedControls().size())))
        return;
    const ReportDocument::Operation operation(document);
    document.SetControlProps(QStringLiteral("VisibleInEditor"), false, QString(), !shown);
}

void frmMainFrame::arrangeSelection(void (interaction::ArrangeCommands::*command)(int), int mode)
{
    if (frmReportEditor* editor = activeEditor())
        (editor->Tools().Arrange().*command)(mode);
}

void frmMainFrame::SetHorizontalSpacing(int type)
{
    if (frmReportEditor* editor = activeEditor())
        editor->Tools().Arrange().SetSpacing(true, type);
}

void frmMainFrame::SetVerticalSpacing(int type)
{
    if (frmReportEditor* editor = activeEditor())
        editor->Tools().Arrange().SetSpacing(false, type);
}

void frmMainFrame::commandToggleLayout()
{
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    editor->Tools().Selection().SelectControls(false, -1);
    editor->ToggleLayoutView();
}

void frmMainFrame::commandDockPanel(int edge)
{
    SetPanelAlign(edge);
    RefreshPanelLayout();
}

void frmMainFrame::commandPanes(int mode)
{
    SetPanelLayout(mode);
    RefreshPanelLayout();
}

void frmMainFrame::SetInsertControlType(int value)
{
    frmReportEditor* editor = activeEditor();
    const ToolboxIndex chosen = editor ? ToolboxIndex(value) : ToolboxIndex(0);
    if (editor) {
        if (value != 0)
            editor->SetMouseIcon(301 + value);
        else
            editor->SetMousePointer(0);
    }
    // The toolbox buttons act as one group: exactly the chosen one is down.
    for (const auto& button : m_tlbMain[2]->Buttons()) {
        if (!matches(button->Key(), "CONTROLTYPE_*"))
            continue;
        button->SetValue(int(std::lround(vb::Val(button->Tag()))) == chosen ? 1 : 2);
    }
    m_toolbox.Choose(chosen);
}

void frmMainFrame::QuitEditor()
{
    // Closing runs the close request; a cancelled one leaves all as it was.
    QTimer::singleShot(0, this, [this] { close(); });
}
