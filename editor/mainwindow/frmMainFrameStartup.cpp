// The main window's life: load, the start-up with its registry values, the
// resize handling, the close request and the unload.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/TabStrip.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/expredit/ExpressionEditor.h"
#include "editor/propertygrid/ExpressionEditorLink.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/utility/UtilityResources.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "common/engine/Report.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/shell/Application.h"
#include "editor/shell/ContextHelp.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/HelpViewer.h"
#include "editor/shell/Resources.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/foundation/SharedRoutines.h"
#include "editor/session/EditorSession.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

namespace {

using UtilityGlobal::HKEY_CURRENT_USER;
using UtilityGlobal::HKEY_LOCAL_MACHINE;

QString positionsKey()
{
    return foundation::EditorRegistryKey() + QStringLiteral("\\Positions");
}

} // namespace

void frmMainFrame::LoadStartupControls()
{
    setAttribute(Qt::WA_DeleteOnClose);

    // The hand-over box and the font list live on a holder that is never
    // shown.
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

    // The shell's status texts go to this window's bar while it is loaded.
    QPointer<frmMainFrame> self(this);
    shell::SetStatusTextHooks({[self](const QString& text) {
                                     if (self)
                                         self->SetStatusText(text);
                                 },
                                 [self] {
                                     if (self)
                                         self->RestoreStatusText();
                                 },
                                 [self](const QString& text) {
                                     if (self)
                                         self->ShowPassingStatusText(text);
                                 },
                                 [self] {
                                     if (self)
                                         self->DropPassingStatusText();
                                 }});
}

void frmMainFrame::Load()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.Load"));
    goOn([&] { m_txtOpenReport->setText(QString::fromLatin1(OpenReportMarker)); });
    goOn([&] { m_tbsReports->Tabs().Clear(); });
    goOn([&] { shell::SetWindowIcons(this, QStringLiteral("A00")); });
    goOn([&] { createUpdateCheck(); });
}

void frmMainFrame::showCaption()
{
    setWindowTitle(UtilityGlobal::ReadRegistryString(HKEY_LOCAL_MACHINE, foundation::EditorRegistryKey(), QStringLiteral("Name"),
                                                     foundation::ResText(QStringLiteral("idPrgDescription1")), false));
}

void frmMainFrame::InitMainWindow()
{
    // A start-up step that fails goes to the application (the runtime-error
    // box, or the error of an automation client's Start); the start-up goes
    // on with the next step.
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.InitMainWindow"),
                              [this](const vb::Error& error, const QString& source) {
                                  ApplicationOf(m_session).StartupStepFailed(error, source);
                              });
    // The menu, the buttons, the grid's columns, the floating colour list
    // and the frames on their placeholders are made once per window. A
    // later start-up of the same window (a Start after the application's
    // Quit) reads the settings and applies them again.
    // The object library is a side part: a library that cannot be read is
    // told, and the start is as good as without it.
    const vb::ResumeNext warnOn(QStringLiteral("frmMainFrame.InitMainWindow"),
                                [this](const vb::Error& error, const QString& source) {
                                    ApplicationOf(m_session).StartupStepWarned(error, source);
                                });
    const bool build = !std::exchange(m_built, true);
    goOn([&] { showCaption(); });
    if (build) {
        goOn([&] { loadMenuDefinition(); });
        goOn([&] { CreateToolbars(); });
        goOn([&] { m_propertyGrid->InitPropertyGrid(); });
        warnOn([&] { LoadObjectLibrary(); });
    }
    goOn([&] {
        SetPanelWidth(UtilityGlobal::ReadRegistryLong(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("PropsWidth"), 4400, true));
    });
    goOn([&] {
        SetPanelAlign(UtilityGlobal::ReadRegistryLong(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("PropsAlign"), 3, true));
    });
    goOn([&] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenTwips = screen ? screen->geometry().height() * vb::TwipsPerPixel : 0;
        const int topTwips = m_picInfo->geometry().top() * vb::TwipsPerPixel;
        const int byDefault = int(std::lround((screenTwips - topTwips) / 2.0));
        m_sidePanel->SetPanelSplit(UtilityGlobal::ReadRegistryLong(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("PropsSplit"), byDefault, true));
    });
    goOn([&] {
        SetPanelLayout(UtilityGlobal::ReadRegistryInteger(HKEY_CURRENT_USER, positionsKey(), QStringLiteral("Layout"), 3, true));
    });
    goOn([&] { m_propertyGrid->HidePropertyEditors(false); });
    goOn([&] { m_sidePanel->LoadPanelTabs(); });
    goOn([&] { UpdateCommandState(); });
    if (build) {
        goOn([&] {
            // The colour list floats above every window until the unload
            // takes it back.
            m_ccbColProp->setParent(nullptr, m_ccbColProp->windowFlags() | Qt::WindowStaysOnTopHint);
            // The main window is disabled while the program starts; a window
            // of its own keeps that state unless it is enabled here.
            m_ccbColProp->setEnabled(true);
        });
    }
    goOn([&] {
        UtilityGlobal::SetListViewStyle(m_sidePanel->lvwFieldList(), 33, true);
        UtilityGlobal::SetListViewStyle(m_sidePanel->lvwFieldList(), 24, false);
    });
    // The language items of the menu build; a language without an item
    // shows the error box and the others still show.
    showLanguageItems([&](const std::function<void()>& step) { goOn(step); });
    showToolbars(build, goOn);
    goOn([&] {
        m_tabStripWish = UtilityGlobal::ReadRegistryInteger(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), QStringLiteral("TabStripVisible"), 1, true) == 1;
        // Hidden until the first report tab; the reports open when the
        // window is set up again keep their tabs in view.
        UpdateTabStrip(m_tbsReports->count() > 0);
    });
    goOn([&] {
        m_sidePanel->tlbGroups()->SetRedraw(true);
        m_sidePanel->tlbObjects()->SetRedraw(true);
    });
    goOn([&] {
        if (!m_oExpEdt)
            m_oExpEdt = new ExpressionEditor(this);
        m_exprLink->Attach(m_oExpEdt);
        m_oExpEdt->SetProperty(QStringLiteral("Language"), Application::Language());
    });
    goOn([&] { applyEditInPreviewFromRegistry(); });
    goOn([&] { shell::HelpFilePath(); });
    goOn([&] { Resize(); });
    goOn([&] { ApplicationOf(m_session).ApplyOptions(); });
}

// The toolbars with their frames attached (once per window), each shown
// or hidden as the user left it.
void frmMainFrame::showToolbars(bool build, const vb::ResumeNext& goOn)
{
    if (build) {
        goOn([&] {
            m_fraToolbar[0]->setFixedHeight(m_ctlStruct->sizeHint().height());
            m_fraToolbar[1]->setFixedHeight(m_cboFontName->sizeHint().height());
            m_fraToolbar[3]->setFixedHeight(m_imgToolbar[0]->height());
            m_tlbMain[0]->AttachControl(m_fraToolbar[0], QStringLiteral("COMBOS"));
            m_tlbMain[1]->AttachControl(m_fraToolbar[1], QStringLiteral("FONT"));
            m_tlbMain[2]->AttachControl(m_fraToolbar[3], QStringLiteral("SHOWPOS"));
        });
    }
    for (int i = 0; i < 3; ++i) {
        goOn([&] {
            m_tlbMain[size_t(i)]->Relayout();
            m_tlbMain[size_t(i)]->SetRedraw(true);
            SetToolbarVisible(i, UtilityGlobal::ReadRegistryInteger(HKEY_CURRENT_USER, foundation::EditorRegistryKey(),
                                                                    QStringLiteral("ToolbarVisible%1").arg(i), 1, true)
                                     == 1);
        });
    }
}

void frmMainFrame::applyEditInPreviewFromRegistry()
{
    if (UtilityGlobal::ReadRegistryString(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), QStringLiteral("EditInPreview"), QStringLiteral("NO"), true)
        != QLatin1String("YES"))
        return;
    m_editInPreviewChecked = true;
    m_mnuMain->Item(QStringLiteral("EDIT|EDITPREVIEW")).SetChecked(true);
    m_tlbMain[0]->Buttons().Item(QStringLiteral("EDITPREVIEW")).SetValue(1);
}

void frmMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Resize();
}

void frmMainFrame::Resize()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.Resize"));
    goOn([&] { m_propertyGrid->HidePropertyEditors(false); });
    goOn([&] { RefreshPanelLayout(); });
}

bool frmMainFrame::QueryUnload()
{
    // What is being typed in the grid is written before the save questions
    // count the changes; a refused value keeps the window open with its
    // text, told once, and no question is put after it.
    if (m_propertyGrid && !m_propertyGrid->FinishPropertyEdit())
        return false;
    bool cancel = false;
    // A step of closing that fails is shown; a failed question is logged.
    const vb::ResumeNext closeStep(QStringLiteral("frmMainFrame.QueryUnload"), [this](const vb::Error& error, const QString&) {
        QMessageBox::critical(this, QStringLiteral("TLEditor:frmMainFrame:QueryUnload"), error.description());
    });
    const vb::ResumeNext ask(QStringLiteral("frmMainFrame.QueryUnload"));
    closeStep([&] {
        if (m_oExpEdt)
            m_oExpEdt->Hide();
    });
    const QList<frmReportEditor*> windows = reportWindows();
    for (frmReportEditor* editor : windows) {
        // The report asked about is the active one, and the panels show it
        // before the question is put, as after a change of window.
        if (editor->Document().Changed())
            ask([&] {
                editor->ShowReportWindow();
                timChangeForm_Timer();
            });
        // A failed question counts as "do not close".
        bool mayClose = false;
        ask([&] { mayClose = editor->CheckForSave(); });
        if (!mayClose) {
            cancel = true;
            break;
        }
    }
    // The windows close without the panels following each step.
    m_session.SetBatchOpening(true);
    if (!cancel) {
        for (frmReportEditor* editor : windows) {
            closeStep([&] {
                if (!editor->Document().HasParentReport()) {
                    const QString fileName =
                        editor->Document().Report() ? editor->Document().Report()->FileName() : QString();
                    // A never-saved report has no name to remember; the
                    // report remembered before stays.
                    if (!fileName.isEmpty())
                        UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, foundation::EditorRegistryKey(), QStringLiteral("LastReport"), fileName);
                }
                // The window's own close: its report leaves the engine with
                // it (the save question was answered above).
                editor->QueryUnload();
            });
        }
        if (!reportWindows().isEmpty())
            cancel = true;
    }
    m_session.SetBatchOpening(false);
    if (!cancel)
        closeStep([&] { saveSettings(); });
    // The update-check object stays with a cancelled close, so a later
    // check still works; the unload releases it.
    return !cancel;
}

void frmMainFrame::saveSettings()
{
    const QString editor = foundation::EditorRegistryKey();
    const QString positions = positionsKey();
    // The menu item holds the switch; the copy is for a menu being rebuilt.
    if (const MenuItem* item = m_mnuMain->Find(QStringLiteral("EDIT|EDITPREVIEW")))
        m_editInPreviewChecked = item->Checked();
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editor, QStringLiteral("EditInPreview"),
                                      QString::fromLatin1(m_editInPreviewChecked ? "YES" : "NO"));
    HelpViewer::CloseHelp();
    hide();
    QCoreApplication::processEvents();
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positions, QStringLiteral("PropsWidth"), qint32(PanelWidth()));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positions, QStringLiteral("PropsAlign"), qint16(m_panelAlign));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positions, QStringLiteral("PropsSplit"), qint32(m_sidePanel->PanelSplit()));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, positions, QStringLiteral("Layout"), qint32(m_panelLayout));
    for (int i = 0; i < 3; ++i)
        UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editor, QStringLiteral("ToolbarVisible%1").arg(i),
                                          qint16(m_toolbarWish[size_t(i)] ? 1 : 0));
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editor, QStringLiteral("TabStripVisible"), qint16(m_tabStripWish ? 1 : 0));
    UtilityGlobal::SaveWindowPlacement(this, QStringLiteral("frmMainFrame"), HKEY_CURRENT_USER, editor);
}

void frmMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_unloaded || !QueryUnload()) {
        if (!m_unloaded)
            event->ignore();
        return;
    }
    event->accept();
    Unload();
}

void frmMainFrame::Unload()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.Unload"));
    m_unloaded = true;
    // A change of the active window still waiting would refresh the
    // properties of a program that is shutting down.
    m_timChangeForm->stop();
    goOn([&] {
        m_exprLink->Attach(nullptr);
        delete m_oExpEdt.data();
        m_oExpEdt = nullptr;
    });
    goOn([&] {
        // The colour list goes away with the window again.
        m_ccbColProp->hide();
        m_ccbColProp->setParent(this, m_ccbColProp->windowFlags());
    });
    goOn([&] {
        // Released once its event, which may have closed the window, is over.
        if (m_oUpd)
            m_oUpd->deleteLater();
        m_oUpd = nullptr;
    });
    goOn([&] {
        if (Application* app = ServingApplication(m_session))
            app->MainWindowUnloaded();
    });
    goOn([&] { QCoreApplication::processEvents(); });
}

frmReportEditor* frmMainFrame::activeEditor() const
{
    return m_reportHost ? m_reportHost->ActiveEditor() : nullptr;
}

QList<frmReportEditor*> frmMainFrame::reportWindows() const
{
    return m_reportHost ? m_reportHost->ReportWindows() : QList<frmReportEditor*>{};
}
