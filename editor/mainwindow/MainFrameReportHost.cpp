#include "editor/mainwindow/MainFrameReportHost.h"

#include "common/engine/Report.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/interaction/DropFormat.h"
#include "editor/session/EditorSession.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>

DesignerAreaWidget::DesignerAreaWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picForm"));
    // The workspace colour as the role of the application's palette it
    // stands for: the report windows (their preview fills with it) take
    // the role and keep the application's palette. Under a palette of its
    // own each window's scroll bars and combo boxes got palettes of their
    // own, and the style keeps a key for each palette it drew with for the
    // rest of the run: memory that grew with every report opened.
    setAutoFillBackground(true);
    setBackgroundRole(vb::systemColorEntryOf(vb::vbApplicationWorkspace)->role);
}

void DesignerAreaWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (frmReportEditor* editor : findChildren<frmReportEditor*>(Qt::FindDirectChildrenOnly))
        editor->setGeometry(rect());
}

MainFrameReportHost::MainFrameReportHost(frmMainFrame* frame, DesignerAreaWidget* area, EditorSession& session,
                                         const interaction::DesignerViews& views)
    : QObject(frame), m_frame(frame), m_tlbMain(frame->tlbMain(0)), m_mnuMain(frame->mnuMain()), m_area(area),
      m_session(session), m_views(views)
{
    setObjectName(QStringLiteral("reportHost"));
}

QTimer* MainFrameReportHost::timActiveChanged() const
{
    return m_frame->timChangeForm();
}

MainFrameReportHost::~MainFrameReportHost()
{
    if (&DefaultReportEditorHost() == this)
        SetDefaultReportEditorHost(nullptr);
}

void MainFrameReportHost::SetActiveEditor(frmReportEditor* editor)
{
    m_frame->SetActiveEditor(editor);
    if (!editor)
        return;
    for (frmReportEditor* other : ReportWindows())
        if (other != editor)
            other->hide();
    showUndoState(editor);
}

void MainFrameReportHost::ClearActiveEditor(frmReportEditor* editor)
{
    m_frame->ClearActiveEditor(editor);
}

frmReportEditor* MainFrameReportHost::ActiveEditor()
{
    // The session holds the one record of the active window.
    auto* editor = dynamic_cast<frmReportEditor*>(m_session.ActiveWindow());
    return editor && !editor->IsUnloaded() ? editor : nullptr;
}

const EditorOptions& MainFrameReportHost::Options()
{
    return ApplicationOf(m_session).Options();
}

void MainFrameReportHost::InsertReportTab(engine::Report* report)
{
    m_frame->InsertReportTab(report);
}

void MainFrameReportHost::RemoveReportTab(qint32 reportId)
{
    m_frame->RemoveReportTab(reportId);
}

void MainFrameReportHost::SetReportTabToolTip(qint32 reportId, const QString& text)
{
    m_frame->SetReportTabToolTip(reportId, text);
}

QString MainFrameReportHost::AskSaveFileName(frmReportEditor* editor, QString& fileName, bool& zipped)
{
    return m_frame->AskSaveFileName(editor, fileName, zipped);
}

void MainFrameReportHost::SetBusy(bool busy)
{
    m_frame->SetBusy(busy);
}

void MainFrameReportHost::UpdateEditMenu()
{
    m_frame->UpdateEditMenu();
}

void MainFrameReportHost::UpdateFileMenu()
{
    m_frame->UpdateFileMenu();
}

ToolbarButton* MainFrameReportHost::mainButton(const QString& key) const
{
    return m_tlbMain ? m_tlbMain->Buttons().Find(key) : nullptr;
}

void MainFrameReportHost::SetToolbarButtonEnabled(const QString& key, bool enabled)
{
    if (ToolbarButton* button = mainButton(key))
        button->SetEnabled(enabled);
    // Undo and redo are also the Edit menu's items, which carry Ctrl+Z and
    // Ctrl+Y: the keys work whenever the buttons do.
    if (key == QLatin1String("UNDO") || key == QLatin1String("REDO"))
        if (MenuItem* item = m_mnuMain ? m_mnuMain->Find(QStringLiteral("EDIT|") + key) : nullptr)
            item->SetEnabled(enabled);
}

void MainFrameReportHost::SetToolbarButtonValue(const QString& key, int value)
{
    if (ToolbarButton* button = mainButton(key))
        button->SetValue(value);
}

bool MainFrameReportHost::MenuChecked(const QString& path)
{
    const MenuItem* item = m_mnuMain ? m_mnuMain->Find(path) : nullptr;
    return item && item->Checked();
}

void MainFrameReportHost::SetMenuChecked(const QString& path, bool checked)
{
    if (MenuItem* item = m_mnuMain ? m_mnuMain->Find(path) : nullptr)
        item->SetChecked(checked);
}

void MainFrameReportHost::showUndoState(frmReportEditor* editor)
{
    const bool live = editor && !editor->IsUnloaded();
    SetToolbarButtonEnabled(QStringLiteral("UNDO"), live && editor->Document().CanUndo());
    SetToolbarButtonEnabled(QStringLiteral("REDO"), live && editor->Document().CanRedo());
}

void MainFrameReportHost::SetPositionReadout(const QString& position, const QString& size)
{
    m_frame->labShowPos()->setText(position);
    m_frame->labShowSize()->setText(size);
}

void MainFrameReportHost::PopupEditMenu(QWidget* window)
{
    if (MenuItem* edit = m_mnuMain ? m_mnuMain->Find(QStringLiteral("EDIT")) : nullptr)
        edit->PopupAt(window);
}

const interaction::ToolboxChoice& MainFrameReportHost::Toolbox()
{
    return m_frame->Toolbox();
}

void MainFrameReportHost::ResetInsertControlType()
{
    m_frame->ResetInsertControlType();
}

void MainFrameReportHost::DeleteSelection()
{
    m_frame->DeleteSelection();
}

void MainFrameReportHost::SetCommandHandled(bool handled)
{
    m_frame->SetCommandHandled(handled);
    QCoreApplication::processEvents();
}

bool MainFrameReportHost::CommandHandled()
{
    return m_frame->CommandHandled();
}

// Data dragged over and dropped on a designer's empty surface goes to the
// main window's own drop handlers: report files open there.
void MainFrameReportHost::DesignerDragOver(const QMimeData* data, int& effect, int, int& state)
{
    effect = m_frame->MDIForm_OLEDragOver(data, state == interaction::DragEnter) == Qt::CopyAction ? 1 : 0;
}

void MainFrameReportHost::DesignerDragDrop(const QMimeData* data, int& effect, int)
{
    effect = m_frame->MDIForm_OLEDragDrop(data) == Qt::CopyAction ? 1 : 0;
}

void MainFrameReportHost::OpenSubReport(const QString& fileName, engine::Report* parent)
{
    QString name = fileName;
    ApplicationOf(m_session).OpenReport(name, false, false, parent);
}

void MainFrameReportHost::AddRecentFile(const QString& fileName)
{
    ApplicationOf(m_session).AddRecentFile(fileName);
}

void MainFrameReportHost::ReportSaved(const QString& fileName)
{
    ApplicationOf(m_session).ReportSaved(fileName);
}

void MainFrameReportHost::followDocumentLists(frmReportEditor& editor)
{
    // The window's own reaction to the same signals comes first: it was
    // connected when the window was made. The side panel follows the
    // document's grouping levels itself.
    ReportDocument& document = editor.Document();
    connect(&document, &ReportDocument::ReportNameChanged, this, [this, window = &editor](const QString& name) {
        if (const engine::Report* report = window->Document().Report())
            m_frame->SetReportTabCaption(report->ReportID(), name);
    });
    connect(&document, &ReportDocument::FieldsChanged, this, [this] {
        m_frame->PropertyModel().RefreshFieldListPane();
    });
}

QList<frmReportEditor*> MainFrameReportHost::ReportWindows() const
{
    QList<frmReportEditor*> windows;
    for (ReportWindowInterface* window : m_session.Windows())
        if (auto* editor = dynamic_cast<frmReportEditor*>(window); editor && !editor->IsUnloaded())
            windows.append(editor);
    return windows;
}

frmReportEditor* MainFrameReportHost::CreateReportWindow()
{
    auto* editor = new frmReportEditor(this);
    ReportWindowInterface* face = editor;
    m_session.AddWindow(face);
    connect(editor, &frmReportEditor::Unloaded, editor, &QObject::deleteLater);
    followDocumentLists(*editor);
    // A window destroyed without its unloading leaves the session too.
    connect(editor, &QObject::destroyed, &m_session, [session = &m_session, face] { session->RemoveWindow(face); });
    connect(editor, &frmReportEditor::Unloaded, this, [this, face] {
        m_session.RemoveWindow(face);
        // The next window steps forward.
        const QList<frmReportEditor*> rest = ReportWindows();
        if (!ActiveEditor() && !rest.isEmpty())
            rest.last()->ShowReportWindow();
        if (rest.isEmpty())
            showUndoState(nullptr);
    });
    return editor;
}

