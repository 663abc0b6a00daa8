#pragma once
// What the application's start-up asks of the main window. The main window
// (editor/mainwindow) implements it; the shell only knows this face of it,
// so the dependency points from the main window to the shell.

class QComboBox;
class QLineEdit;
class QWidget;

class MainWindowStartup {
public:
    virtual ~MainWindowStartup() = default;

    // The window itself ("frmMainFrame").
    virtual QWidget* Window() = 0;
    // The main window's own start-up: caption, menus, toolbars, panel.
    virtual void InitMainWindow() = 0;
    virtual void UpdateRecentFilesMenu() = 0;
    virtual void RefreshPanelLayout() = 0;
    // Merges, applies and saves the side-panel pages (PanelPages bits).
    virtual void SetPanelPages(int pages, bool& add, bool& force, bool& replace) = 0;
    // The hand-over box that holds "{TLEDT_OPENREPORT}" at rest.
    virtual QLineEdit* txtOpenReport() = 0;
    // The font-size box.
    virtual QComboBox* cboFontSize() = 0;
};
