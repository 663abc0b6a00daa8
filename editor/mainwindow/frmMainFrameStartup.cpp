// The main window's part in the editor's start: its controls for the
// start-up, its own set-up, the status text, and its unload.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/utility/UtilityRegistry.h"
#include "editor/shell/Application.h"
#include "editor/shell/EditorOptions.h"
#include "editor/shell/ProgramInfo.h"
#include "editor/shell/Resources.h"
#include "editor/shell/StatusText.h"
#include "editor/sidepanel/SidePanel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

void frmMainFrame::LoadStartupControls()
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* reports = new QMdiArea(this);
    reports->setObjectName(QStringLiteral("mdiReports"));
    setCentralWidget(reports);

    m_sidePanel = new SidePanel(this);
    m_panelDock = new QDockWidget(this);
    m_panelDock->setObjectName(QStringLiteral("dckSidePanel"));
    m_panelDock->setFeatures(QDockWidget::DockWidgetMovable);
    m_panelDock->setTitleBarWidget(new QWidget(m_panelDock));
    m_sidePanel->SetPropertyFrame(m_fraProps);
    m_panelDock->setWidget(m_sidePanel);
    addDockWidget(Qt::LeftDockWidgetArea, m_panelDock);
    resizeDocks({m_panelDock}, {330}, Qt::Horizontal);

    m_cboFontSize = new QComboBox(this);
    m_cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    m_cboFontSize->hide();

    // The hand-over box lives on a holder that is never shown.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("picStatusBar"));
    holder->hide();
    m_txtOpenReport = new QLineEdit(QString::fromLatin1(OpenReportMarker), holder);
    m_txtOpenReport->setObjectName(QStringLiteral("txtOpenReport"));
    m_timOpenReport = new QTimer(this);
    m_timOpenReport->setObjectName(QStringLiteral("timOpenReport"));
    m_timOpenReport->setInterval(500);
    connect(m_txtOpenReport, &QLineEdit::textChanged, this, &frmMainFrame::takeHandOver);
    connect(m_timOpenReport, &QTimer::timeout, this, &frmMainFrame::openHandedOverReports);

    statusBar()->setObjectName(QStringLiteral("sbrMain"));
    // The shell's status texts go to this window's bar while it is loaded.
    QPointer<frmMainFrame> self(this);
    Globals::SetStatusTextHooks({[self](const QString& text) {
                                     if (self)
                                         self->SetStatusText(text);
                                 },
                                 [self] {
                                     if (self)
                                         self->RestoreStatusText();
                                 }});
}

void frmMainFrame::InitMainWindow()
{
    setWindowTitle(Globals::ProgramFileDescription());
    Globals::SetWindowIcons(this, QStringLiteral("A00"));
    if (size().width() < 400)
        resize(1100, 750);
}

void frmMainFrame::UpdateRecentFilesMenu()
{
    // The file menu with its recent-file items comes with the menus; until
    // then there is nothing to fill.
}

QWidget* frmMainFrame::shpProps()
{
    return m_sidePanel ? m_sidePanel->shpProps() : nullptr;
}

QString frmMainFrame::StatusText() const
{
    return statusBar()->currentMessage();
}

void frmMainFrame::SetStatusText(const QString& text)
{
    if (text == StatusText())
        return;
    m_oldStatusText = StatusText();
    statusBar()->showMessage(text);
    statusBar()->repaint();
}

void frmMainFrame::RestoreStatusText()
{
    SetStatusText(m_oldStatusText);
}

void frmMainFrame::closeEvent(QCloseEvent* event)
{
    // Query unload: the report that was active opens at the next start when
    // the user asks for it. Report windows come with the report document;
    // until then no report is active.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, Globals::ProductRegistryKey(true),
                                      QStringLiteral("LastReport"), QString());
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Unload.
    if (Application* app = TheApplicationIfAny())
        app->MainWindowUnloaded();
}
