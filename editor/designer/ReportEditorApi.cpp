// What the application asks of a report window: its file and printer, to
// come to the front, and its share of applying the editor options.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/foundation/EditorOptions.h"

QString frmReportEditor::ReportFileName() const
{
    return m_document.Report() ? m_document.Report()->FileName() : QString();
}

// If reading or converting the PrinterName property throws vb::Error, the name is empty.
QString frmReportEditor::ReportPrinterName() const
{
    if (!m_document.Report())
        return {};
    try {
        return vb::CStr(m_document.Report()->GetProperty(QStringLiteral("PrinterName")));
    } catch (const vb::Error&) {
        return {};
    }
}

QStringList frmReportEditor::ReportBadValues() const
{
    return m_document.Report() ? m_document.Report()->badValues() : QStringList();
}

QString frmReportEditor::ReportPicturesLeftOut() const
{
    return m_document.Report() ? m_document.Report()->picturesLeftOut() : QString();
}

// If reading or converting PicturesNotShown throws vb::Error, the count is 0, as it is with no
// report.
int frmReportEditor::ReportPicturesNotShown() const
{
    if (!m_document.Report())
        return 0;
    try {
        return vb::CLng(m_document.Report()->GetProperty(QStringLiteral("PicturesNotShown")));
    } catch (const vb::Error&) {
        return 0;
    }
}

void frmReportEditor::ShowReportWindow()
{
    // The window is shown before it is raised and activated, so a hidden window also comes to the
    // front.
    show();
    raise();
    Activate();
}

void frmReportEditor::ApplyOptionsToWindow()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ApplyOptionsToWindow"));
    const EditorOptions& options = m_host->Options();
    // Rulers shown and placed, or hidden with the design area at the corner.
    goOn([this] { ApplyEditorOptions(); });
    // Bands not yet created are null slots in m_bands and are skipped.
    goOn([&] {
        for (SectionControl* band : m_bands) {
            if (!band)
                continue;
            band->SetSelectedBarColor(options.SectionSelectionColor);
            band->SetSelectedTextColor(options.SectionSelectionTextColor);
        }
    });
    goOn([&] {
        // The loop also reaches the hidden template at index 0, so design controls loaded later
        // copy these mark colors from it in loadDesignControl; slots of unloaded controls are null
        // and are skipped.
        for (TablControl* control : m_tablCtl) {
            if (!control)
                continue;
            control->setMarkPointBorder(0);
            control->setMarkPointBack(options.ControlSelectionColor);
        }
    });
    goOn([&] {
        // The option is an OLE color; oleToColor resolves it against the window's palette before
        // its name goes into the style sheet.
        const QColor border = vb::oleToColor(options.SectionSelectionColor, palette());
        m_shpHighlight->setStyleSheet(QStringLiteral("#shpHighlight { border: 3px solid %1; background: transparent; }")
                                          .arg(border.name()));
    });
    goOn([this] { ApplyGridSettings(); });
    // The preview is repainted only while it is visible and a report is open.
    goOn([this] {
        if (PreviewVisible() && m_document.Report())
            m_document.Report()->RepaintPreview();
    });
}
