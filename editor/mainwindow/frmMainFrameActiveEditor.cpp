// The active report window as the main window follows it: the editor
// session keeps the one record of it; every change restarts the one-shot
// change timer, whose single firing brings the main window in line with the
// window then active. The command-handled flag lives here too.

#include "editor/interaction/ArrangeCommands.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/mainwindow/frmMainFrame.h"

#include "common/vb/ResumeNext.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/PreviewModeUi.h"
#include "editor/session/EditorSession.h"
#include "editor/document/ReportSelection.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QScopedValueRollback>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

void frmMainFrame::createChangeTimer()
{
    m_timChangeForm = new QTimer(this);
    m_timChangeForm->setObjectName(QStringLiteral("timChangeForm"));
    m_timChangeForm->setInterval(100);
    m_timChangeForm->setSingleShot(true);
    connect(m_timChangeForm, &QTimer::timeout, this, &frmMainFrame::timChangeForm_Timer);
}

frmReportEditor* frmMainFrame::ActiveReportEditor() const
{
    return activeEditor();
}

void frmMainFrame::SetActiveEditor(frmReportEditor* editor)
{
    m_timChangeForm->stop();
    // An open grid edit goes to the window it was editing before another
    // one becomes active (a report tab, the window list, a new report).
    if (!m_unloaded && m_session.ActiveWindow() && m_session.ActiveWindow() != static_cast<ReportWindowInterface*>(editor)) {
        const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.SetActiveEditor"));
        goOn([&] { m_propertyGrid->CommitPropertyEdit(); });
    }
    m_session.SetActiveWindow(editor);
    listenToActiveDocument(editor);
    m_timChangeForm->start();
}

void frmMainFrame::ClearActiveEditor(frmReportEditor* editor)
{
    m_timChangeForm->stop();
    // A window that steps back while another is active leaves that one be.
    if (!editor || m_session.ActiveWindow() == static_cast<ReportWindowInterface*>(editor)) {
        m_session.SetActiveWindow(nullptr);
        listenToActiveDocument(nullptr);
    }
    m_timChangeForm->start();
}

void frmMainFrame::listenToActiveDocument(frmReportEditor* editor)
{
    disconnect(m_documentEdits);
    disconnect(m_selectionChanges);
    disconnect(m_previewChanges);
    if (!editor)
        return;
    m_previewChanges = connect(editor, &frmReportEditor::PreviewShownChanged, this, [this] { oweCommandState(); });
    m_documentEdits = connect(&editor->Document(), &ReportDocument::Edited, this,
                              [this, editor](const ReportChange& change) { ReportEdited(editor, change); });
    // The Edit menu shows what is selected now (its "Visible in editor"
    // tick among it), whichever way the selection changed; once for a
    // selection that changes control by control.
    m_selectionChanges = connect(&editor->Document().Selection(), &ReportSelection::Changed, this, [this] {
        if (std::exchange(m_editMenuPending, true))
            return;
        QTimer::singleShot(0, this, [this] {
            m_editMenuPending = false;
            if (!m_unloaded)
                vb::ResumeNext(QStringLiteral("frmMainFrame.SelectionChanged"))([this] { UpdateEditMenu(); });
        });
    });
}

void frmMainFrame::followActiveReportChangedSince(const ReportWindowInterface* before)
{
    if (m_unloaded || m_session.ActiveWindow() == before)
        return;
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.ActiveReportChanged"));
    goOn([&] { mainwindow::UpdatePreviewModeUi(*m_reportHost, m_session); });
    goOn([&] { UpdateCommandState(); });
}

void frmMainFrame::ReportEdited(frmReportEditor* editor, const ReportChange& change)
{
    if (m_unloaded || editor != activeEditor() || change.isEmpty())
        return;
    // The views catch up once the handler that made the change is done:
    // never in the middle of it (a combo box still choosing, the grid still
    // committing), and once for many edits.
    if (!m_editPending) {
        m_editPending = true;
        QTimer::singleShot(0, this, [this] { followEdits(); });
    }
}

void frmMainFrame::followEdits()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.ReportEdited"));
    m_editPending = false;
    frmReportEditor* editor = activeEditor();
    if (m_unloaded || !editor)
        return;
    // The grid and the commands follow the property model, which hears the
    // document itself.
    goOn([&] { editor->Tools().Arrange().ShowPositionAndSize(); });
    // A status text that names the selected control (its picture file, its
    // text) names what it holds now.
    // Painted with the edit's own repaint, not at once: a paint now would
    // draw the design view's pending changes a second time.
    goOn([&] {
        if (StatusText() != m_selectionStatusText)
            return;
        const QScopedValueRollback<bool> later(m_statusPaintedLater, true);
        ShowSelectionStatus();
    });
    // Undo and redo and their keys follow at once, not at the next
    // selection change.
    goOn([&] { UpdateEditMenu(); });
}

void frmMainFrame::timChangeForm_Timer()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.timChangeForm_Timer"));
    m_timChangeForm->stop();
    if (m_unloaded)
        return;
    goOn([&] { mainwindow::UpdatePreviewModeUi(*m_reportHost, m_session); });
    // The menus' keys answer for the window now active, or for none: a
    // report that came without a menu command (handed over, dropped) after
    // the last one was closed found them all disabled.
    goOn([&] { UpdateMenus(); });
    m_keyboardOwed = !isEnabled() && ActiveReportEditor();
    // The read-out tells of the window now active, or of none.
    if (frmReportEditor* editor = ActiveReportEditor())
        goOn([&] { editor->Tools().Arrange().ShowPositionAndSize(); });
    else
        goOn([&] { m_reportHost->SetPositionReadout(QString(), QString()); });
    if (ActiveReportEditor()) {
        goOn([&] { SelectActiveReportTab(); });
        return;
    }
    // Never the application made on demand: none is made after shut-down.
    const Application* app = ServingApplication(m_session);
    if (!app || !app->Options().MinimizeOnLast || !isVisible())
        return;
    goOn([&] { QCoreApplication::processEvents(); });
    // The pending messages may have opened or activated a window.
    if (!ActiveReportEditor())
        goOn([&] { showMinimized(); });
}

void frmMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The start processes events while the window is disabled, so the
    // change timer may fire before the window takes input (on a busy
    // machine, or when a step of the start takes long).
    if (event->type() == QEvent::EnabledChange && isEnabled() && std::exchange(m_keyboardOwed, false))
        giveKeyboardToReport();
}

void frmMainFrame::SetCommandHandled(bool handled)
{
    m_commandHandled = handled;
    QCoreApplication::processEvents();
}
