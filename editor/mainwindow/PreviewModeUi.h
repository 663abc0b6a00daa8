#pragma once
// Brings the main window in line with the active report window after it
// changed: command state, "EditInPreview", the printer's fonts, the
// property model, and the preview and layout buttons and menu items.

class ReportEditorHost;

namespace Globals {

// Does nothing while BatchOpening is set. Never throws. Without a host, the
// host every window uses unless it is given one.
void UpdatePreviewModeUi(ReportEditorHost& host);
void UpdatePreviewModeUi();

} // namespace Globals
