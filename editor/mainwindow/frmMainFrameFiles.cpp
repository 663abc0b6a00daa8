// The main window's side of the report files: the save dialog that names a
// report's file and the File menu's states.

#include "editor/mainwindow/frmMainFrame.h"

#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "editor/document/frmReportEditor.h"
#include "editor/shell/UiTexts.h"

#include <QCoreApplication>

namespace {

const QString ReportDefinitionSuffix = QStringLiteral("tlp");
const QString CompressedReportSuffix = QStringLiteral("tlz");

// "idSaveFilter" lists the report definition third; every other name
// shows the first entry.
constexpr int ReportDefinitionFilter = 3;
constexpr int FirstFilter = 1;

} // namespace

QString frmMainFrame::AskSaveFileName(frmReportEditor* Editor, QString& FileName, bool& Zipped)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.AskSaveFileName"));
    engine::Report* report = Editor ? Editor->oReport() : nullptr;
    goOn([&] {
        if (FileName.isEmpty() && report)
            FileName = report->FileName();
        if (FileName.isEmpty() && report)
            FileName = report->GetProperty(QStringLiteral("Name")).toString();
    });

    UtilityGlobal::FileDialogRequest request;
    request.filter = Globals::ResText(Zipped ? QStringLiteral("idSaveFilterFree") : QStringLiteral("idSaveFilter"));
    request.title = Globals::ResText(QStringLiteral("idTitleSaveReportAs"));
    request.mode = 2;
    request.owner = this;
    // A name without an extension (a new report's, or none) gets the report
    // file's own, so that the chosen file is one the editor opens again.
    const QString reportSuffix = Zipped ? CompressedReportSuffix : ReportDefinitionSuffix;
    UtilityGlobal::PathParts parts;
    if (UtilityGlobal::SplitPath(FileName, parts)) {
        request.folder = parts.Folder;
        request.fileName = parts.BaseName;
        request.defaultSuffix = parts.Extension.isEmpty() ? reportSuffix : parts.Extension.toLower();
        request.filterIndex = request.defaultSuffix == ReportDefinitionSuffix ? ReportDefinitionFilter : FirstFilter;
    } else {
        request.fileName = FileName;
        request.defaultSuffix = reportSuffix;
        request.filterIndex = FirstFilter;
    }
    if (!UtilityGlobal::dialogProvider().fileDialog(request))
        return QString();

    // A compressed report chosen under a definition's name is stored as the
    // compressed file; any other extension stays.
    QString chosen = request.fileName;
    if (Zipped && UtilityGlobal::SplitPath(chosen, parts)
        && parts.Extension.compare(ReportDefinitionSuffix, Qt::CaseInsensitive) == 0)
        chosen = parts.Folder + parts.BaseName + QLatin1Char('.') + CompressedReportSuffix;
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
