// The host of a report window made without a main window (the benchmarks,
// a window on its own): the window is a top-level window, there is no tab
// strip, menu, side panel or recent-files list to update, and nobody to ask
// for a file name. The menu checks the window sets are kept, so that it
// reads back what it wrote.

#include "editor/designer/ReportEditorHost.h"

#include "common/engine/Report.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DropFormat.h"
#include "editor/interaction/ObjectLibrary.h"
#include "editor/interaction/ToolboxChoice.h"
#include "editor/session/EditorSession.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// The window's views are the program's property model and stand-ins for a
// grid, an expression editor and a side panel that do not exist.
class StandaloneHost final : public ReportEditorHost,
                             interaction::PropertyEditing,
                             interaction::PropertyDialogs,
                             interaction::ExpressionEditing,
                             interaction::DesignerPanel {
public:
    StandaloneHost(EditorSession& session, TablProperties& properties)
        : m_session(session), m_properties(properties)
    {
    }

    QWidget* DesignerArea() override { return nullptr; }

    // The active window is the session's; a destroyed window leaves it.
    void SetActiveEditor(frmReportEditor* editor) override
    {
        if (m_session.ActiveWindow() == static_cast<ReportWindowInterface*>(editor))
            return;
        QObject::disconnect(m_watch);
        m_session.SetActiveWindow(editor);
        if (!editor)
            return;
        ReportWindowInterface* face = editor;
        m_watch = QObject::connect(editor, &QObject::destroyed, &m_session, [session = &m_session, face] {
            if (session->ActiveWindow() == face)
                session->SetActiveWindow(nullptr);
        });
    }
    void ClearActiveEditor(frmReportEditor* editor) override
    {
        if (editor && m_session.ActiveWindow() == static_cast<ReportWindowInterface*>(editor))
            SetActiveEditor(nullptr);
    }
    frmReportEditor* ActiveEditor() override
    {
        auto* editor = dynamic_cast<frmReportEditor*>(m_session.ActiveWindow());
        return editor && !editor->IsUnloaded() ? editor : nullptr;
    }

    // The program's editor options.
    const EditorOptions& Options() override { return ApplicationOf(m_session).Options(); }

    // No tab strip.
    void InsertReportTab(engine::Report*) override {}
    void RemoveReportTab(qint32) override {}
    void SetReportTabToolTip(qint32, const QString&) override {}

    // Nobody to ask: a window alone saves only under a name it is given.
    QString AskSaveFileName(frmReportEditor*, QString&, bool&) override { return QString(); }
    // No main window whose pointer would show it.
    void SetBusy(bool) override {}

    interaction::DesignerViews Views() override { return {m_properties, *this, *this, *this, *this}; }

    int OpenPanelPages() const override { return m_panelPages; }
    void OpenPanelPages(int bits, bool add, bool, bool replace) override
    {
        m_panelPages = add && !replace ? (m_panelPages | bits) : bits;
    }

    // No menus and no toolbars to show a state on.
    void UpdateEditMenu() override {}
    void UpdateFileMenu() override {}
    void SetToolbarButtonEnabled(const QString&, bool) override {}
    void SetToolbarButtonValue(const QString&, int) override {}
    bool MenuChecked(const QString& path) override { return m_checked.value(path, false); }
    void SetMenuChecked(const QString& path, bool checked) override { m_checked.insert(path, checked); }

    // No main window: the read-out is kept, there is no menu to pop up and
    // no toolbox to choose from.
    void SetPositionReadout(const QString& position, const QString& size) override
    {
        m_readout = {position, size};
    }
    void PopupEditMenu(QWidget*) override {}
    const interaction::ToolboxChoice& Toolbox() override { return m_toolbox; }
    void ResetInsertControlType() override {}
    // No main window whose delete command would run.
    void DeleteSelection() override {}
    void SetCommandHandled(bool handled) override
    {
        m_commandHandled = handled;
        QCoreApplication::processEvents();
    }
    bool CommandHandled() override { return m_commandHandled; }

    // No property grid of its own: there is no edit pending and no editor
    // shown. Nor is there the grid's "..." dialog: it writes what it chose
    // through the grid and gives the grid the keyboard back. Only the
    // benchmarks and tests make a window alone (the program makes each
    // through its main window), and its toolbox never leaves the pointer,
    // so no new control asks for that dialog.
    void CommitPropertyEdit() override {}
    bool FinishPropertyEdit() override { return true; }
    void HidePropertyEditors(bool) override {}
    bool PropertyGridKeyPress(int&) override { return false; }
    void PropertyDialogClick() override {}

    // No expression editor beside a window alone.
    void InitExprEdit(engine::Report*, const QString&, bool) override {}
    void InitExprEdit(engine::Report*, const QVariant&, bool) override {}
    void SetExpressionEditorEnabled(bool) override {}
    void FocusExpressionEditor() override {}

    // No recent-files list and no automation client.
    void AddRecentFile(const QString&) override {}
    void OpenSubReport(const QString& fileName, engine::Report* parent) override
    {
        QString name = fileName;
        ApplicationOf(m_session).OpenReport(name, false, false, parent);
    }
    void ReportSaved(const QString&) override {}
    // Report files dropped on the window open as they do on a main window;
    // there is no side panel to drag from.
    void DesignerDragOver(const QMimeData* data, int& effect, int, int& state) override
    {
        interaction::ReportFilesDragOver(data, effect, state);
    }
    void DesignerDragDrop(const QMimeData* data, int& effect, int) override
    {
        interaction::ReportFilesDrop(data, effect, [this](QString& file, bool asTemplate) {
            ApplicationOf(m_session).OpenReport(file, asTemplate, false);
        });
    }
    // No side panel to drag from.
    QTreeWidget* lvwFieldList() const override { return nullptr; }
    QTreeWidget* tvwObjectList() const override { return nullptr; }
    const interaction::ObjectLibrary& ObjectLibrary() const override { return m_library; }

private:
    interaction::ObjectLibrary m_library;
    EditorSession& m_session;
    TablProperties& m_properties;
    QMetaObject::Connection m_watch;
    int m_panelPages = PanelPropertiesPage | PanelObjectLibraryPage;
    QHash<QString, bool> m_checked;
    std::pair<QString, QString> m_readout;
    interaction::ToolboxChoice m_toolbox; // never changes: no toolbox
    bool m_commandHandled = false;
};

ReportEditorHost* g_defaultHost = nullptr;

} // namespace

ReportEditorHost& DefaultReportEditorHost()
{
    static StandaloneHost standalone(TheEditorSession(), TheProperties());
    return g_defaultHost ? *g_defaultHost : standalone;
}

void SetDefaultReportEditorHost(ReportEditorHost* host)
{
    g_defaultHost = host;
}
