// The File menu's commands on reports: new, open, save, save as, save all,
// close all, print, export and page setup. Each one that concerns a report
// works on the active report window and does nothing without one.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/CommonDialog.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityInput.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/mainwindow/MainFrameReportHost.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/session/EditorSession.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/WindowServices.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QDir>

namespace {

// No read-only box, several files, each must exist, long names.
constexpr int OpenDialogFlags = CommonDialog::cdlOFNHideReadOnly | CommonDialog::cdlOFNAllowMultiselect
    | CommonDialog::cdlOFNFileMustExist | CommonDialog::cdlOFNExplorer | CommonDialog::cdlOFNLongNames;

// The session's BatchOpening for the span of a batch, cleared on every way
// out.
struct BatchScope {
    explicit BatchScope(EditorSession& session) : session(session) { session.SetBatchOpening(true); }
    ~BatchScope() { session.SetBatchOpening(false); }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;
    EditorSession& session;
};

} // namespace

void frmMainFrame::NewReport()
{
    ApplicationOf(m_session).NewReportWindow();
}

void frmMainFrame::OpenReportDialog()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.OpenReportDialog"));
    CommonDialog& box = *dlgBox();
    box.Filter = foundation::ResText(QStringLiteral("idOpenFilter"));
    box.FilterIndex = 0;
    box.FileName.clear();
    box.InitDir = QDir::currentPath();
    box.Flags = OpenDialogFlags;
    box.DialogTitle = foundation::ResText(QStringLiteral("idTitleOpenReport"));
    box.CancelError = false;
    if (!box.ShowOpen())
        return;
    // Every file opens as a report, a template too; an open one comes to
    // the front.
    const QStringList files = box.ChosenFiles();
    if (files.size() == 1) {
        QString fileName = files.first();
        goOn([&] { ApplicationOf(m_session).OpenReport(fileName, false, false, nullptr); });
        return;
    }
    const BatchScope batch(m_session);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i == files.size() - 1)
            m_session.SetBatchOpening(false);
        QString fileName = files.at(i);
        goOn([&] { ApplicationOf(m_session).OpenReport(fileName, false, false, nullptr); });
    }
}

void frmMainFrame::SaveActiveReport()
{
    frmReportEditor* editor = activeEditor();
    if (!editor)
        return;
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkControl) && UtilityGlobal::IsKeyDown(UtilityGlobal::vkMenu)) {
        // A name first; Cancel saves nothing.
        bool zipped = vb::CBool(editor->Document().Report()->GetProperty(QStringLiteral("ZippedFile")));
        QString proposed;
        const QString fileName = AskSaveFileName(editor, proposed, zipped);
        if (!fileName.isEmpty())
            editor->SaveReport(fileName);
        return;
    }
    editor->SaveReport(QString());
}

void frmMainFrame::SaveActiveReportAs()
{
    if (frmReportEditor* editor = activeEditor())
        editor->SaveReport(QStringLiteral("!"));
}

void frmMainFrame::SaveAllChanged()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.SaveAllChanged"));
    for (frmReportEditor* editor : reportWindows())
        goOn([&] {
            if (!editor->IsUnloaded() && editor->Document().Report() && editor->Document().Report()->Changed())
                editor->SaveReport(QString());
        });
}

void frmMainFrame::CloseAllReports()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.CloseAllReports"));
    {
        const BatchScope batch(m_session);
        // A window whose user cancels stays; the others are still asked.
        for (frmReportEditor* editor : reportWindows())
            goOn([&] {
                if (!editor->IsUnloaded())
                    editor->QueryUnload();
            });
    }
    // The end of the batch has the property model read what is left.
}

void frmMainFrame::PrintReport()
{
    if (frmReportEditor* editor = activeEditor()) {
        editor->BeginUserAction();
        editor->Document().Report()->PrintOut(0, true, 0, 1, true, 1);
    }
}

void frmMainFrame::ExportReport()
{
    if (frmReportEditor* editor = activeEditor()) {
        editor->BeginUserAction();
        editor->Document().Report()->Export(QString(), QString(), QString(), true, 1, true, 0, true, true);
    }
}

void frmMainFrame::PageSetup()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.PageSetup"));
    frmReportEditor* editor = activeEditor();
    if (!editor) {
        goOn([&] { m_propertyGrid->CommitPropertyEdit(); });
        return;
    }
    // Before the undo group opens: what is being typed is a step of its own,
    // and a refused value stops the page setup with the text kept.
    if (!editor->Document().FinishOpenEdits())
        return;
    // One step of the report's history.
    editor->Document().InitNewUndoGroup();
    if (!editor->Document().PageSetup())
        return;
    goOn([&] { WindowServices::FillPrinterFontList(m_cboFontName, editor->ReportPrinterName()); });
    // The filled list lost the name shown, and OK without a change brings
    // no notice that would show it again.
    goOn([&] { UpdateCommandState(); });
    // The bands and the grid follow the document's notice. A shown preview
    // follows the new page at once; a hidden one is laid out anew when it
    // opens.
    goOn([&] {
        if (editor->PreviewVisible())
            editor->RefreshPreview(true, false);
    });
}
