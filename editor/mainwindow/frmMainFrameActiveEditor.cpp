// The active report window as the main window follows it: the editor
// session keeps the one record of it; every change restarts the one-shot
// change timer, whose single firing brings the main window in line with the
// window then active. The command-handled flag lives here too.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/vb/ResumeNext.h"
#include "editor/document/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/mainwindow/PreviewModeUi.h"
#include "editor/properties/EditorSession.h"
#include "editor/shell/Application.h"
#include "editor/shell/EditorOptions.h"

#include <QCoreApplication>
#include <QTimer>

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
    m_session.SetActiveWindow(editor);
    m_timChangeForm->start();
}

void frmMainFrame::ClearActiveEditor(frmReportEditor* editor)
{
    m_timChangeForm->stop();
    // A window that steps back while another is active leaves that one be.
    if (!editor || m_session.ActiveWindow() == static_cast<ReportWindowInterface*>(editor))
        m_session.SetActiveWindow(nullptr);
    m_timChangeForm->start();
}

void frmMainFrame::timChangeForm_Timer()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.timChangeForm_Timer"));
    m_timChangeForm->stop();
    if (m_unloaded)
        return;
    goOn([&] { Globals::UpdatePreviewModeUi(*m_reportHost); });
    if (ActiveReportEditor()) {
        goOn([&] { SelectActiveReportTab(); });
        return;
    }
    // Never the application made on demand: none is made after shut-down.
    const Application* app = TheApplicationIfAny();
    if (!app || !app->Options().MinimizeOnLast || !isVisible())
        return;
    goOn([&] { QCoreApplication::processEvents(); });
    // The pending messages may have opened or activated a window.
    if (!ActiveReportEditor())
        goOn([&] { showMinimized(); });
}

void frmMainFrame::SetCommandHandled(bool handled)
{
    m_commandHandled = handled;
    QCoreApplication::processEvents();
}
