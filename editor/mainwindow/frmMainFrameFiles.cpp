// The main window's side of the report files: the save dialog that names a
// report's file and the File menu's states.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/CommonDialog.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/foundation/UiTexts.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString ReportDefinitionSuffix = QStringLiteral("tlp");
const QString CompressedReportSuffix = QStringLiteral("tlz");

// "idSaveFilter" lists the report definition third; every other name
// shows the first entry.
constexpr int ReportDefinitionFilter = 3;
constexpr int FirstFilter = 1;
// Overwrite prompt, no read-only box, no read-only file, long names.
constexpr int SaveDialogFlags = CommonDialog::cdlOFNOverwritePrompt | CommonDialog::cdlOFNHideReadOnly
    | CommonDialog::cdlOFNNoReadOnlyReturn | CommonDialog::cdlOFNExplorer | CommonDialog::cdlOFNLongNames;

} // namespace

QString frmMainFrame::AskSaveFileName(frmReportEditor* Editor, QString& FileName, bool& Zipped)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.AskSaveFileName"));
    engine::Report* report = Editor ? Editor->Document().Report() : nullptr;
    goOn([&] {
        if (FileName.isEmpty() && report)
            FileName = report->FileName();
        if (FileName.isEmpty() && report)
            FileName = report->GetProperty(QStringLiteral("Name")).toString();
    });

    CommonDialog& box = *dlgBox();
    box.Filter = foundation::ResText(Zipped ? QStringLiteral("idSaveFilterFree") : QStringLiteral("idSaveFilter"));
    // A name without an extension (a new report's) gets the report file's
    // own, so that the chosen file is one the editor opens again; a
    // compressed report proposes the compressed file, so the overwrite
    // question of the dialog is asked for the name that is written.
    const QString reportSuffix = Zipped ? CompressedReportSuffix : ReportDefinitionSuffix;
    UtilityGlobal::PathParts parts;
    if (UtilityGlobal::SplitPath(FileName, parts)) {
        box.InitDir = parts.Folder;
        box.FileName = parts.BaseName;
        box.DefaultExt = QLatin1Char('.') + (parts.Extension.isEmpty() ? reportSuffix : parts.Extension.toLower());
        box.FilterIndex = box.DefaultExt == QLatin1Char('.') + ReportDefinitionSuffix ? ReportDefinitionFilter : FirstFilter;
    } else {
        box.FileName = FileName;
        box.DefaultExt = QLatin1Char('.') + reportSuffix;
        box.FilterIndex = FirstFilter;
    }
    box.Flags = SaveDialogFlags;
    box.DialogTitle = foundation::ResText(QStringLiteral("idTitleSaveReportAs"));
    box.CancelError = false;
    if (!box.ShowSave())
        return QString();

    // A compressed report chosen under a definition's name is stored as the
    // compressed file; any other extension stays. The dialog asked about
    // the name typed, so a compressed file of that name is asked about here.
    QString chosen = box.FileName;
    if (Zipped && UtilityGlobal::SplitPath(chosen, parts)
        && parts.Extension.compare(ReportDefinitionSuffix, Qt::CaseInsensitive) == 0) {
        chosen = parts.Folder + parts.BaseName + QLatin1Char('.') + CompressedReportSuffix;
        if (UtilityGlobal::FileExists(chosen)
            && !UtilityGlobal::AskYesNo(foundation::ResText(QStringLiteral("idFileExistsReplace")).arg(QDir::toNativeSeparators(chosen)),
                                        box.DialogTitle, false))
            return QString();
    }
    return chosen;
}

void frmMainFrame::UpdateFileMenu()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.UpdateFileMenu"));
    frmReportEditor* editor = activeEditor();
    const char* const items[] = {"FILE|PRINT", "FILE|EXPORT", "FILE|PREVIEW", "FILE|SETUP", "FILE|SAVE",
                                 "FILE|SAVEAS", "FILE|CLOSE", "FILE|SAVEALL", "FILE|CLOSEALL"};
    for (const char* path : items)
        goOn([&] { m_mnuMain->Item(QLatin1String(path)).SetEnabled(editor != nullptr); });
    goOn([&] { m_mnuMain->Item(QStringLiteral("FILE|PREVIEW")).SetChecked(editor && editor->PreviewVisible()); });
}

void frmMainFrame::CloseActiveReport()
{
    if (frmReportEditor* editor = activeEditor())
        editor->QueryUnload();
}

void frmMainFrame::TogglePreview()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.TogglePreview"));
    UtilityGlobal::SetBusyPointer(this, true);
    frmReportEditor* editor = activeEditor();
    bool shown = false;
    goOn([&] {
        if (!editor)
            return;
        editor->SetMousePointer(0);
        QCoreApplication::processEvents();
        editor->SetPreviewVisible(!editor->PreviewVisible());
        shown = editor->PreviewVisible();
    });
    goOn([&] {
        ToolbarButton& button = m_tlbMain[0]->Buttons().Item(QStringLiteral("PREVIEW"));
        if (button.Value() != (shown ? 1 : 2))
            button.SetValue(shown ? 1 : 2);
    });
    goOn([&] {
        MenuItem& item = m_mnuMain->Item(QStringLiteral("FILE|PREVIEW"));
        if (item.Checked() != shown)
            item.SetChecked(shown);
    });
    UtilityGlobal::SetBusyPointer(this, false);
}
