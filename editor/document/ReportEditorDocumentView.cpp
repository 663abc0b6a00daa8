// The report document's changes shown in the window and its main window.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "editor/document/ReportEditorHost.h"

// Both buttons follow the document's undo stack each time it changes.
void frmReportEditor::UndoStateChanged()
{
    m_host->SetToolbarButtonEnabled(QStringLiteral("UNDO"), m_document.CanUndo());
    m_host->SetToolbarButtonEnabled(QStringLiteral("REDO"), m_document.CanRedo());
}

void frmReportEditor::CaptionChanged()
{
    UpdateCaption();
}

void frmReportEditor::ReportNameChanged(const QString& name)
{
    // The tab is found by the report's ID and shows the new name.
    m_host->SetReportTabCaption(oReport()->ReportID(), name);
}

void frmReportEditor::FieldsChanged()
{
    m_host->RefreshFieldListPane();
}

void frmReportEditor::GridSettingsChanged()
{
    ApplyGridSettings();
}

void frmReportEditor::LayoutChanged()
{
    ReorgSections(-1);
}

void frmReportEditor::PageChanged()
{
    resizeLayoutBandToPage();
}

// The preview is refreshed even when no rebuild is asked for.
void frmReportEditor::PreviewOutdated(bool rebuild)
{
    if (rebuild)
        RequestPreviewRebuild();
    RefreshPreview(false, false);
}
