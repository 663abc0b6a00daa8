#pragma once
// Brings the main window in line with the active report window after it
// changed: command state, the expression editor (on the window's report and
// its selection's "ValueSource"; disabled without a window), "EditInPreview",
// the printer's fonts, the property model, and the preview and layout
// buttons and menu items.

class EditorSession;
class ReportEditorHost;

namespace mainwindow {

// The host is the main window's side of its report windows. Does nothing
// while the session's BatchOpening is set. Never throws.
void UpdatePreviewModeUi(ReportEditorHost& host, const EditorSession& session);

} // namespace mainwindow
