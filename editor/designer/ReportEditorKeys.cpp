// The report window's key releases. A key that a menu shortcut of the main
// window takes reaches the window only with its release, after the menu's
// command has run: F5 shows the preview through the menu, and its release
// then refreshes the preview just shown.

#include "editor/designer/frmReportEditor.h"

#include "common/controls/KeyCodes.h"
#include "common/vb/ResumeNext.h"
#include "editor/designer/ReportEditorHost.h"

#include <QKeyEvent>

namespace {

constexpr int KeyF5 = 116;

} // namespace

void frmReportEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat())
        KeyUp(Controls::VirtualKey(event), Controls::ShiftBits(event->modifiers()));
    QWidget::keyReleaseEvent(event);
}

void frmReportEditor::KeyUp(int KeyCode, int Shift)
{
    // While the preview is shown only F5 acts: refresh and back to page 1.
    if (PreviewVisible() && KeyCode == KeyF5 && Shift == 0) {
        const vb::ResumeNext goOn(QStringLiteral("ReportEditor.KeyUp"));
        goOn([&] { m_host->SetBusy(true); });
        goOn([&] { RefreshPreview(true, true); });
        goOn([&] { m_host->SetBusy(false); });
    }
}
