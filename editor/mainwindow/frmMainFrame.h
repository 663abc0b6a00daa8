#pragma once
// The editor's main window: menus, toolbars, the side panel with the
// property grid, and the report windows inside it. The property model
// reaches it through MainWindowInterface.

#include "editor/properties/MainWindowInterface.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/WindowServices.h"

#include <QMainWindow>

class QComboBox;
class QDockWidget;
class QFrame;
class QLineEdit;
class QTimer;
class SidePanel;
class DesignerAreaWidget;
class MainFrameReportHost;

class frmMainFrame : public QMainWindow, public MainWindowInterface, public MainWindowStartup {
    Q_OBJECT
public:
    explicit frmMainFrame(QWidget* parent = nullptr);
    ~frmMainFrame() override;

    // --- Start-up (frmMainFrameStartup.cpp) ---
    QWidget* Window() override { return this; }
    // Caption, program icon, hand-over box; menus and toolbars join it.
    void InitMainWindow() override;
    void UpdateRecentFilesMenu() override;
    QWidget* shpProps() override;
    QComboBox* cboFontSize() override { return m_cboFontSize; }
    // Status bar panel 1; a change remembers the old text.
    QString StatusText() const;
    void SetStatusText(const QString& text);
    void RestoreStatusText();
    // The toolbox button chosen for inserting a control; 0 the pointer.
    ToolboxIndex InsertControlType() const { return m_insertControlType; }

    // --- Hand-over of reports from a second start (frmMainFrameHandOver.cpp) ---
    // Holds "{TLEDT_OPENREPORT}" at rest; a text set from outside is queued
    // and opened 500 ms later by timOpenReport.
    QLineEdit* txtOpenReport() override { return m_txtOpenReport; }
    QTimer* timOpenReport() const { return m_timOpenReport; }
    static constexpr const char* OpenReportMarker = "{TLEDT_OPENREPORT}";

    // --- Side panel (frmMainFramePanel.cpp) ---
    int GetPanelPages(int unused = 0) override;
    void SetPanelPages(int pages, bool& add, bool& force, bool& replace) override;
    void ApplyPanelPages();
    void RefreshPanelLayout() override;
    SidePanel* sidePanel() const { return m_sidePanel; }

    // The frame that holds the property grid.
    QWidget* fraProps() override;

    // --- Report windows (frmMainFrameHost.cpp) ---
    // The designer area the report windows live in.
    QWidget* picForm() const;
    MainFrameReportHost* ReportHost() const { return m_reportHost; }
    // The main window's steps of applying the editor options.
    void ApplyOptionsToMainWindow();

protected:
    // Query-unload writes "LastReport"; unload ends the application's start.
    void closeEvent(QCloseEvent* event) override;

private:
    QFrame* m_fraProps = nullptr;

    // The designer area, the report host, the application's window hooks,
    // context help and F1.
    void SetUpReportWindows();
    DesignerAreaWidget* m_picForm = nullptr;
    MainFrameReportHost* m_reportHost = nullptr;

    void LoadStartupControls();
    void takeHandOver(const QString& text);
    void openHandedOverReports();

    SidePanel* m_sidePanel = nullptr;
    QDockWidget* m_panelDock = nullptr;
    QComboBox* m_cboFontSize = nullptr;
    QLineEdit* m_txtOpenReport = nullptr;
    QTimer* m_timOpenReport = nullptr;
    QString m_handOverQueue;
    bool m_handOverPreview = false;
    QString m_oldStatusText;
    ToolboxIndex m_insertControlType = 0;
};
