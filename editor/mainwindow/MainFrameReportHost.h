#pragma once
// The main window's side of its report windows: the designer area they
// live in ("picForm", one window shown at a time) and the host face
// (ReportEditorHost) they call back through.

#include "editor/document/ReportEditorHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class frmMainFrame;
class QTimer;

// The designer area: report windows are its children and fill it.
class DesignerAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit DesignerAreaWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class MainFrameReportHost : public QObject, public ReportEditorHost {
    Q_OBJECT
public:
    MainFrameReportHost(frmMainFrame* frame, DesignerAreaWidget* area);
    ~MainFrameReportHost() override;

    QWidget* DesignerArea() override { return m_area; }
    // The activated window is the one shown; the others step behind it.
    void SetActiveEditor(frmReportEditor* editor) override;
    void ClearActiveEditor() override;
    frmReportEditor* ActiveEditor() override;
    void SetBusy(bool busy) override;
    int GetPanelPages() override;
    void SetPanelPages(int bits, bool add, bool force, bool replace) override;
    void UpdateCommandState() override;
    void AddRecentFile(const QString& fileName) override;
    // The side panel's groups list.
    void RefreshFieldListPane() override;
    void FillGroupList(int Index) override;
    void SetSelectedGroupText(const QString& text) override;
    void SetSelectedGroupIcon(const QString& icon) override;
    void SelectGroupByKey(const QString& key) override;
    void FocusGroupList() override;
    void ReportSaved(const QString& fileName) override;

    // The loaded report windows, in the order they were made.
    QList<frmReportEditor*> ReportWindows() const;
    // A new report window in the designer area; it deletes itself once
    // unloaded.
    frmReportEditor* CreateReportWindow();

    // Runs the preview-mode refresh 100 ms after the active window changed.
    QTimer* timActiveChanged() const { return m_timActiveChanged; }

private:
    frmMainFrame* m_frame;
    QTimer* m_timActiveChanged;
    QPointer<DesignerAreaWidget> m_area;
    QPointer<frmReportEditor> m_active;
};
