// Opening a report file or a new report, saving it, the save question and
// closing it.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/document/SubReportProps.h"
#include "editor/shell/Globals.h"
#include "editor/foundation/ProgramInfo.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <utility>

namespace {

// A control whose ControlType property equals this value, and whose OLEType is 0, has its source
// document checked when a report opens.
constexpr int ControlTypeObjectFrame = 114;
// The procedure name under which failures are reported while SaveReport reads the ZippedFile
// property before asking for a file name.
const QString SaveProcName = QStringLiteral("ReportEditor.SaveReport");

} // namespace

// m_isOpening stays true from here until just before the unseen-controls message, and OnError
// drops every error except status and cancel messages while it is set. The engine's events are
// connected only after OpenFile succeeds, so a report that fails to open never reaches the
// handlers.
bool frmReportEditor::OpenReportFile(QString& FileName, bool IsNew, bool ShowPreview, engine::Report* ParentReport)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.OpenReportFile"));
    m_isOpening = true;
    bool result = false;
    // The flag must be cleared on this early return as well, or OnError would go on silencing this
    // window's errors after the failed open.
    if (!m_document.OpenFile(FileName)) {
        closeFailedOpen();
        m_isOpening = false;
        return false;
    }
    connectEngineEvents();

    m_document.PrepareOpenedReport(IsNew, ParentReport);
    QCoreApplication::processEvents();
    RefreshReport();
    m_document.RememberConnection();
    UpdateCaption();

    // This is set when a design control takes a resolved source document. The report is then
    // marked changed (see SetChanged below), so the path the control now holds is offered for
    // saving.
    bool tookDocument = false;
    goOn([&] {
        // The object frames are examined only when the report says its OLE images were loaded.
        if (!vb::CBool(m_document.Report()->GetProperty(QStringLiteral("OLEImagesLoaded"))))
            return;
        for (engine::ReportControl* control : *m_document.Report()->Controls()) {
            goOn([&] {
                if (vb::CLng(control->GetProperty(QStringLiteral("ControlType"))) != ControlTypeObjectFrame ||
                    vb::CLng(control->GetProperty(QStringLiteral("OLEType"))) != 0)
                    return;
                // A document named relative to the report lies in its folder.
                const QString named = vb::CStr(control->GetProperty(QStringLiteral("SourceDocument")));
                // A blank name is kept as it is rather than resolved, and FileExists then decides
                // whether it is skipped.
                const QString document = named.trimmed().isEmpty() ? named : m_document.Report()->ResolvePath(named);
                if (!UtilityGlobal::FileExists(document))
                    return;
                // A control with no design control is skipped and leaves tookDocument unchanged.
                if (TablControl* design = designControlOf(*control)) {
                    design->setSourceDoc(document);
                    tookDocument = true;
                }
            });
        }
    });

    CheckSize(-1, true);
    goOn([&] { m_document.Report()->Data(); });
    // For example, an existing report whose frames took no document opens unchanged, while a new
    // report, or one whose frame took a document, opens as changed.
    m_document.SetChanged(IsNew || tookDocument);
    update();
    SetDrawingVisible(false, false);
    if (ShowPreview) {
        m_host->SetToolbarButtonValue(QStringLiteral("PREVIEW"), 1);
        m_host->SetToolbarButtonValue(QStringLiteral("EDITPREVIEW"), 1);
        m_host->UpdateEditMenu();
        m_host->UpdateFileMenu();
        // EditInPreview first follows the FILE|PREVIEW menu check. Once events have been processed
        // and the preview is shown, it is set to true.
        m_document.Report()->SetProperty(QStringLiteral("EditInPreview"),
                                         m_host->MenuChecked(QStringLiteral("FILE|PREVIEW")));
        SetPreviewVisible(true);
    }
    SetDrawingVisible(false, true);
    if (ShowPreview) {
        QCoreApplication::processEvents();
        m_document.Report()->SetProperty(QStringLiteral("EditInPreview"), true);
    }
    result = true;

    // When the panel reports one open page, it is opened with two.
    if (m_host->Views().Panel.OpenPanelPages() == 1)
        m_host->Views().Panel.OpenPanelPages(2, true, false, false);
    m_host->InsertReportTab(m_document.Report());
    goOn([&] {
        const int count = m_document.Report()->Controls()->Count();
        const engine::ReportSection* layout = m_document.Report()->Sections()->Item(LayoutBand);
        // For example, with 5 controls and a layout band whose ControlCount is 5, every control is
        // on the layout band and the report opens in layout view. A report with no controls never
        // toggles.
        if (count >= 1 && layout && vb::CLng(layout->GetProperty(QStringLiteral("ControlCount"), false)) == count)
            ToggleLayoutView();
    });
    // The flag is cleared before the message box, so errors raised from here on are shown.
    m_isOpening = false;
    // m_unseenControls counts controls that have no design control. The message gives the total
    // control count, the limit and the unseen count, each in the user's number format.
    if (m_unseenControls > 0) {
        const QLocale locale;
        UtilityGlobal::ShowMessageBox(foundation::ResText(QStringLiteral("idMsgControlsUnseen"))
                                          .arg(locale.toString(m_document.Report()->Controls()->Count()),
                                               locale.toString(m_document.ControlLimit()), locale.toString(m_unseenControls)),
                                      UtilityGlobal::mbExclamation | UtilityGlobal::mbOKOnly, foundation::ProgramFileDescription());
    }
    // Every path that reaches this line has set result to true.
    return result;
}

// The report is released before the window unloads.
void frmReportEditor::closeFailedOpen()
{
    m_document.ReleaseReport();
    Unload();
}

// Nothing happens when CreateReport fails. Unlike OpenReportFile, the tab is inserted before the
// report is prepared, and the window is shown here.
void frmReportEditor::NewReport()
{
    if (!m_document.CreateReport())
        return;
    connectEngineEvents();
    m_host->InsertReportTab(m_document.Report());
    m_document.PrepareNewReport();
    RefreshReport();
    m_document.RememberConnection();
    UpdateCaption();
    ReorgSections(-1);
    update();
    show();
    // The number of panel pages to open is read from the user's registry, with 9 as the default.
    const qint16 pages = UtilityGlobal::ReadRegistryInteger(
        UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
        QStringLiteral("Properties"), 9, true);
    m_host->Views().Panel.OpenPanelPages(pages, true, false, false);
    // A new report starts unchanged, so closing it untouched asks nothing. OpenReportFile instead
    // marks a new report as changed.
    m_document.SetChanged(false);
}

// An empty sSaveAs saves to the report's own file, asking for a name only when the report has none
// or is new. "!" always asks, as Save As. Any other text is used as the file name without asking.
bool frmReportEditor::SaveReport(const QString& sSaveAs)
{
    if (!m_document.Report())
        return false;
    QString fileName;
    bool ask = false;
    const bool saveAs = sSaveAs == QLatin1String("!");
    if (sSaveAs.isEmpty()) {
        fileName = m_document.Report()->FileName();
        ask = fileName.isEmpty() || m_document.IsNewReport();
    } else if (saveAs) {
        ask = true;
    } else {
        fileName = sSaveAs;
    }
    if (ask) {
        bool zipped = false;
        const vb::ResumeNext goOn(SaveProcName);
        goOn([&] { zipped = vb::CBool(m_document.Report()->GetProperty(QStringLiteral("ZippedFile"))); });
        // The suggested name passed to the dialog is empty.
        QString suggested;
        fileName = m_host->AskSaveFileName(this, suggested, zipped);
    }
    // An empty name, as from a cancelled dialog or a report with no file, saves nothing and
    // returns false.
    if (fileName.isEmpty())
        return false;
    // Another program (or person) wrote the file since it was opened or
    // last saved here: its change is lost only when the user says so. No
    // leaves both as they are; Save As keeps both.
    if (!ask && sSaveAs.isEmpty() && m_document.FileChangedOnDisk()) {
        const int answer = UtilityGlobal::ShowMessageBox(
            UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idAskOverwriteChangedFile")),
                                      QStringList{fileName}),
            UtilityGlobal::mbYesNo | UtilityGlobal::mbExclamation | UtilityGlobal::mbDefaultButton2,
            m_document.NameOfReport());
        if (answer != UtilityGlobal::idYes)
            return false;
    }

    // This clears the memory of the last engine error, so a failure of this save is shown even if
    // the same error number was shown less than five seconds ago.
    BeginUserAction();
    UtilityGlobal::SetBusyPointer(this, true);
    const bool result = m_document.SaveTo(fileName, saveAs);
    UtilityGlobal::SetBusyPointer(this, false);
    return result;
}

// Returns true when nothing changed, when the user saves successfully, or when the user answers
// No. It returns false on Cancel, on a failed save, or when an open edit is refused.
bool frmReportEditor::CheckForSave()
{
    // What is still being typed is part of the question; a refused value
    // keeps the window open with the text to put right.
    if (!m_document.FinishOpenEdits())
        return false;
    bool result = true;
    if (m_document.Changed()) {
        // The question is about this report: it is the one shown, with its
        // tab, while the user answers (quitting asks each in turn).
        ShowReportWindow();
        // Reports of the same name are told apart by their files.
        const QString file = m_document.Report() ? m_document.Report()->FileName() : QString();
        // A new report, or one with no file, gets the plain question. Any other report gets a
        // question naming its file.
        const QString question = file.isEmpty() || m_document.IsNewReport()
            ? foundation::ResText(QStringLiteral("idAskSaveReport"))
            : UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idAskSaveReportFile")), QStringList{file});
        const int answer = UtilityGlobal::ShowMessageBox(question,
                                                         67, // Yes, No, Cancel with the question icon
                                                         m_document.NameOfReport());
        // A Yes leads to a plain save, which may still ask for a name or about a file changed on
        // disk. Refusing that question keeps the window open.
        if (answer == UtilityGlobal::idYes) {
            if (!SaveReport(QString()))
                result = false;
        } else if (answer == UtilityGlobal::idNo) {
            // After No, the changed flag is cleared so that a later check, for example during
            // unloading, does not ask again.
            m_document.SetChanged(false);
        } else {
            result = false;
        }
    }
    // Events are processed whatever the answer was.
    QCoreApplication::processEvents();
    return result;
}

// bUnloading tells the method that its caller is already unloading the window, so Unload is not
// called a second time.
bool frmReportEditor::CloseReport(bool bUnloading)
{
    if (!CheckForSave())
        return false;
    // The ID is read before the report is released, because the tab is removed by ID afterwards.
    // With no report, tab 0 is removed.
    qint32 reportId = 0;
    if (m_document.Report())
        reportId = m_document.Report()->ReportID();
    hide();
    if (m_document.Report()) {
        // Every report signal to this window is cut before release, so no handler runs against the
        // released report. Any pending refresh tick is also stopped.
        disconnect(m_document.Report(), nullptr, this, nullptr);
        m_timRefresh->stop();
        // The flag is reset by hand because ClosePreview is not called here. A later
        // SetPreviewVisible(true) would otherwise see the preview as already shown and do nothing.
        m_previewVisible = false;
        m_document.ReleaseReport();
    }
    m_host->RemoveReportTab(reportId);
    if (!bUnloading)
        Unload();
    return true;
}
