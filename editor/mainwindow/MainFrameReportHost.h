#pragma once
// The main window's side of its report windows: the designer area they
// live in ("picForm", one window shown at a time) and the host face
// (ReportEditorHost) they call back through.

#include "editor/designer/ReportEditorHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class EditorSession;
class cZCMenuBar;
class frmMainFrame;
class QTimer;
class ToolbarButton;
class zcToolbar;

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
    // The session keeps the open windows and the active one; views are the
    // main window's views the windows ask directly.
    MainFrameReportHost(frmMainFrame* frame, DesignerAreaWidget* area, EditorSession& session,
                        const interaction::DesignerViews& views);
    ~MainFrameReportHost() override;

    QWidget* DesignerArea() override { return m_area; }
    // The activated window is the one shown; the others step behind it. The
    // UNDO and REDO buttons follow the activated window's undo store.
    void SetActiveEditor(frmReportEditor* editor) override;
    void ClearActiveEditor(frmReportEditor* editor) override;
    frmReportEditor* ActiveEditor() override;
    const EditorOptions& Options() override;
    // The report tabs.
    void InsertReportTab(engine::Report* report) override;
    void RemoveReportTab(qint32 reportId) override;
    void SetReportTabToolTip(qint32 reportId, const QString& text) override;
    QString AskSaveFileName(frmReportEditor* editor, QString& fileName, bool& zipped) override;
    void SetBusy(bool busy) override;
    interaction::DesignerViews Views() override { return m_views; }
    // Menus and the buttons of the first main toolbar; a key or path the
    // toolbar or menu does not hold is passed over (reads as unchecked).
    void UpdateEditMenu() override;
    void UpdateFileMenu() override;
    void SetToolbarButtonEnabled(const QString& key, bool enabled) override;
    void SetToolbarButtonValue(const QString& key, int value) override;
    bool MenuChecked(const QString& path) override;
    void SetMenuChecked(const QString& path, bool checked) override;
    // The read-out labels, the Edit pop-up of the menu bar, the toolbox.
    void SetPositionReadout(const QString& position, const QString& size) override;
    void PopupEditMenu(QWidget* window) override;
    const interaction::ToolboxChoice& Toolbox() override;
    void ResetInsertControlType() override;
    // The main window's commands.
    void DeleteSelection() override;
    void SetCommandHandled(bool handled) override;
    bool CommandHandled() override;
    void AddRecentFile(const QString& fileName) override;
    void OpenSubReport(const QString& fileName, engine::Report* parent) override;
    void ReportSaved(const QString& fileName) override;
    void DesignerDragOver(const QMimeData* data, int& effect, int shift, int& state) override;
    void DesignerDragDrop(const QMimeData* data, int& effect, int shift) override;

    // The loaded report windows of the session, in the order they were made.
    QList<frmReportEditor*> ReportWindows() const;
    // A new report window in the designer area; it deletes itself once
    // unloaded.
    frmReportEditor* CreateReportWindow();

    // The main window's change timer (timChangeForm).
    QTimer* timActiveChanged() const;

private:
    // UNDO and REDO as the window's undo store answers; both disabled
    // without a window.
    void showUndoState(frmReportEditor* editor);
    // The report tab and the field list follow the window's document.
    void followDocumentLists(frmReportEditor& editor);
    ToolbarButton* mainButton(const QString& key) const;

    frmMainFrame* m_frame;
    // The first main toolbar and the menu bar; they go before the report
    // windows when the main window is destroyed.
    QPointer<zcToolbar> m_tlbMain;
    QPointer<cZCMenuBar> m_mnuMain;
    QPointer<DesignerAreaWidget> m_area;
    EditorSession& m_session;
    interaction::DesignerViews m_views;
};
