// The main window as the home of the report windows: the designer area,
// the host they call back through, the application's report-window hooks,
// and the selection that F1 reads.

#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/zcCombo.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/design/TablControl.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "editor/session/EditorSession.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/properties/TablProperties.h"
#include "editor/sidepanel/GroupPageHost.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/shell/Application.h"
#include "editor/shell/ContextHelp.h"
#include "editor/shell/WindowServices.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/propertygrid/PropertyValueDialogs.h"

#include <QBoxLayout>
#include <QPointer>

namespace {

frmReportEditor* activeReportWindow(const EditorSession& session)
{
    return dynamic_cast<frmReportEditor*>(session.ActiveWindow());
}

std::optional<shell::HelpSelection> activeSelection(const EditorSession& session)
{
    frmReportEditor* editor = activeReportWindow(session);
    if (!editor || editor->IsUnloaded())
        return std::nullopt;
    shell::HelpSelection selection;
    selection.SelCount = editor->SelCount();
    selection.SelectedSection = editor->SelectedSection();
    if (TablControl* first = editor->TablCtl(editor->FirstSelectedControl()))
        selection.FirstControlType = first->ControlType();
    return selection;
}

} // namespace

// The groups page on the active report window and its document, and the
// main window's busy mark.
class MainFrameGroupPage final : public GroupPageHost {
public:
    explicit MainFrameGroupPage(frmMainFrame& frame)
        : m_frame(frame)
    {
    }
    engine::Report* ActiveReport() override
    {
        frmReportEditor* editor = m_frame.activeEditor();
        return editor ? editor->Document().Report() : nullptr;
    }
    int SelectedSection() override
    {
        frmReportEditor* editor = m_frame.activeEditor();
        return editor ? editor->SelectedSection() : -1;
    }
    void DeselectControls() override
    {
        if (frmReportEditor* editor = m_frame.activeEditor())
            editor->Tools().Selection().SelectControls(false, -1);
    }
    void SelectSectionAndShow(int band) override
    {
        if (frmReportEditor* editor = m_frame.activeEditor())
            editor->Tools().Selection().SelectSectionAndShow(band);
    }
    bool AddGroupLevel(int header) override
    {
        frmReportEditor* editor = m_frame.activeEditor();
        return editor && editor->Document().AddGroupLevel(header);
    }
    bool RemoveGroupLevel(int header) override
    {
        frmReportEditor* editor = m_frame.activeEditor();
        return editor && editor->Document().RemoveGroupLevel(header);
    }
    void MoveGroupLevel(int level, bool up) override
    {
        if (frmReportEditor* editor = m_frame.activeEditor())
            editor->Document().MoveGroupLevel(qint16(level), up);
    }
    void SetBusy(bool busy) override { m_frame.SetBusy(busy); }

private:
    frmMainFrame& m_frame;
};

QWidget* frmMainFrame::picForm() const
{
    return m_picForm;
}

void frmMainFrame::SetUpReportWindows()
{
    // The designer area fills the centre below the report tab strip.
    m_picForm = new DesignerAreaWidget(centralWidget());
    static_cast<QBoxLayout*>(centralWidget()->layout())->addWidget(m_picForm, 1);
    // The windows ask the views beside them directly.
    const interaction::DesignerViews views{m_properties, *m_propertyGrid, *m_dialogs, *m_exprLink, *m_sidePanel};
    m_reportHost = new MainFrameReportHost(this, m_picForm, m_session, views);
    SetDefaultReportEditorHost(m_reportHost);

    QPointer<frmMainFrame> self(this);
    Application& app = ApplicationOf(m_session);
    Application::Hooks hooks = app.GetHooks();
    hooks.createReportWindow = [self]() -> ReportWindowApi* {
        return self ? self->m_reportHost->CreateReportWindow() : nullptr;
    };
    // The application reads and writes the session's windows through these.
    EditorSession* session = &m_session;
    hooks.reportWindows = [self] {
        QList<ReportWindowApi*> windows;
        if (self)
            for (frmReportEditor* editor : self->m_reportHost->ReportWindows())
                windows.append(editor);
        return windows;
    };
    hooks.activeEditor = [session]() -> ReportWindowApi* { return activeReportWindow(*session); };
    hooks.setActiveEditor = [self, session](ReportWindowApi* window) {
        auto* editor = dynamic_cast<frmReportEditor*>(window);
        session->SetActiveWindow(editor);
        if (!self)
            return;
        self->m_reportHost->SetActiveEditor(editor);
    };
    hooks.applyOptions = [self] {
        if (self)
            self->ApplyOptionsToMainWindow();
    };
    hooks.updateRecentFilesMenu = [self] {
        if (self)
            self->UpdateRecentFilesMenu();
    };
    // An engine setting changed: every report window that shows its preview
    // draws it anew.
    hooks.refreshVisiblePreviews = [self] {
        if (!self)
            return;
        for (frmReportEditor* editor : self->m_reportHost->ReportWindows())
            if (!editor->IsUnloaded() && editor->PreviewVisible())
                editor->RefreshPreview();
    };
    hooks.fillFontNames = [self](const QString& printerName) {
        zcCombo* box = self ? self->m_cboFontName : nullptr;
        // The filled list clears the box; it goes on showing the
        // selection's font (an opened report's is shown before its fill).
        const QString shown = box ? box->currentText() : QString();
        WindowServices::FillPrinterFontList(box, printerName);
        if (box && box->currentText() != shown)
            box->SetText(shown);
    };
    hooks.checkForUpdate = [self] {
        if (self)
            self->CheckForUpdate();
    };
    app.SetHooks(std::move(hooks));

    m_groupPageHost = std::make_unique<MainFrameGroupPage>(*this);
    m_sidePanel->SetGroupPageHost(m_groupPageHost.get());

    // The shell asks the toolbox choice of this window.
    WindowServices::Hooks services = WindowServices::SetHooks({});
    services.insertControlType = [self]() -> ToolboxIndex { return self ? self->InsertControlType() : 0; };
    WindowServices::SetHooks(std::move(services));

    // F1 belongs to the menu's help command, which opens the context help
    // while the key is down.
    shell::SetHelpSelectionSource([session] { return activeSelection(*session); });

    // The options loaded with the application reach the new window now.
    ApplyOptionsToMainWindow();
}
