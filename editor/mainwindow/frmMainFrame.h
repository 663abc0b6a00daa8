#pragma once
// The editor's main window: menu bar, the three main toolbars, the report
// tab strip, the side panel with the property grid, the designer area with
// the report windows and the status bar. Every menu item, toolbar button
// and shortcut reaches one dispatcher (ExecuteCommand) as a command key.
// The property model asks the window through MainWindowInterface, the
// shell's start-up through MainWindowStartup; the grid and the side panel
// listen to the session themselves.
//
// The implementation is split by concern, in 24 files: frmMainFrame.cpp
// (controls), frmMainFrameStartup.cpp (load, start-up, resize, close and
// unload), frmMainFrameActiveEditor.cpp (following the active report
// window), frmMainFrameHost.cpp (report windows), frmMainFrameTabs.cpp
// (report tabs), frmMainFrameCommands.cpp (command keys),
// frmMainFrameCommandState.cpp (toolbar and menu states),
// frmMainFrameFileCommands.cpp (File menu commands), frmMainFrameFiles.cpp
// (save dialog, File menu states), frmMainFrameRecentFiles.cpp,
// frmMainFrameClipboard.cpp, frmMainFrameSelectionCommands.cpp (undo,
// grid, alignment, stacking, font boxes), frmMainFrameToolbars.cpp,
// frmMainFrameMenus.cpp, frmMainFrameStatus.cpp (status bar, busy
// pointer), frmMainFramePanel.cpp (side panel), frmMainFramePropertyGrid.cpp,
// frmMainFramePropertyDialogs.cpp (the grid's "..." dialogs and the
// expression editor link), frmMainFrameStructure.cpp (structure selector
// and tree), frmMainFrameOptions.cpp, frmMainFrameHandOver.cpp,
// frmMainFrameDrops.cpp (dropped files), frmMainFrameUpdate.cpp (update
// notice), frmMainFrameHelp.cpp (help commands and the help ids under the
// pointer).

#include "common/controls/TabStrip.h"
#include "editor/mainwindow/CommandState.h"
#include "editor/mainwindow/HandOverQueue.h"
#include "editor/interaction/ToolboxChoice.h"
#include "editor/mainwindow/UpdateCheck.h"
#include "editor/properties/MainWindowInterface.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/WindowServices.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vb {
class ResumeNext;
}
class ColorCombo;
class CommonDialog;
class ExpressionEditorLink;
class ExpressionLinkHost;
class PropertyDialogHost;
class PropertyValueDialogs;
class SubreportLinksHost;
class QVariant;
class ColorControl;
class ColorInput;
class PropertyGridHost;
class zcXPButton;
class ExpressionEditor;
class FlexGrid;
class GroupPageHost;
struct ReportChange;
class DesignTimer;
class DesignerAreaWidget;
class EditorSession;
class MainFrameReportHost;
class MenuItem;
class PropertyGridView;
class QComboBox;
class QDockWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMimeData;
class QDragMoveEvent;
class RectMarker;
class QTimer;
class SidePanel;
class StructureControl;
class StructureEvents;
class StructureSelection;
class MainFrameStructure;
class TablProperties;
class ToolbarButton;
class cZCMenuBar;
class frmReportEditor;
class zcCombo;

namespace engine {
class Report;
}
namespace interaction {
class ArrangeCommands;
class PressGate;
}
class zcToolbar;

class frmMainFrame : public QMainWindow, public MainWindowInterface, public MainWindowStartup {
    Q_OBJECT
public:
    // The window works with the program's session and property model, or
    // with the ones the wiring gives it.
    explicit frmMainFrame(QWidget* parent = nullptr);
    frmMainFrame(EditorSession& session, TablProperties& properties, QWidget* parent = nullptr);
    ~frmMainFrame() override;

    // --- Start-up and shut-down (frmMainFrameStartup.cpp) ---
    QWidget* Window() override { return this; }
    void InitMainWindow() override;
    QComboBox* cboFontSize() override;
    // The close request: asks every report window to save and unloads
    // them; false when a window refused (nothing else changes then).
    bool QueryUnload();
    // The update-check object, set up at load and released at unload.
    UpdateCheck* UpdateChecker() const { return m_oUpd; }
    // Creates the update-check object at load; the program installs the
    // update library's, without one the window makes none.
    static void SetUpdateCheckerFactory(std::function<UpdateCheck*(QObject* parent)> factory);

    // --- Status bar and busy pointer (frmMainFrameStatus.cpp) ---
    QString StatusText() const;
    void SetStatusText(const QString& text);
    void RestoreStatusText();
    // A text of work just ended: it goes at the user's next step (another
    // selection or report, a command), as no later text may replace it.
    void ShowPassingStatusText(const QString& text);
    void DropPassingStatusText();
    QString PreviousStatusText() const { return m_previousStatusText; }
    // True begins a busy phase, False ends one; the busy pointer shows only
    // when the outermost phase lasts 500 ms.
    void SetBusy(bool busy);
    int BusyDepth() const { return m_busyDepth; }
    bool BusyPointerShown() const { return m_busyPointerShown; }
    // The 500 ms timer of the busy pointer; tests put a controllable one in.
    void SetHourglassTimer(std::unique_ptr<DesignTimer> timer);

    // --- Commands (frmMainFrameCommands.cpp) ---
    // Runs the command of Key. Cancel comes back True only from QUIT.
    void ExecuteCommand(const QString& Key, bool& Checked, bool& Cancel, QString& Tag);
    // The menu bar's item event and a main toolbar's click.
    void MenuItemClick(MenuItem* item);
    void ToolbarButtonClick(int index, ToolbarButton* button);
    // The toolbox choice (0 the pointer, 1-12 a control kind).
    ToolboxIndex InsertControlType() const { return ToolboxIndex(m_toolbox.Index()); }
    // The same choice, announced to the report windows as it changes.
    const interaction::ToolboxChoice& Toolbox() const { return m_toolbox; }
    void SetInsertControlType(int value);
    void ResetInsertControlType() { SetInsertControlType(0); }
    // --- Command state (frmMainFrameCommandState.cpp) ---
    // The main toolbars, the font combos and the structure selector; the
    // Edit menu and the COPY button; File, Edit and View menus together.
    // Each read of the property model brings it in line by itself.
    void UpdateCommandState();
    void UpdateEditMenu();
    void UpdateMenus();
    // What the command state reads and what it sets, as this window has them.
    CommandStateSources CommandSources() const;
    CommandStateTargets CommandTargets();
    void UpdateFileMenu();
    // What the web-site command opens.
    static QString WebAddress();

    // --- Toolbars and menus (frmMainFrameToolbars.cpp, frmMainFrameMenus.cpp) ---
    void CreateToolbars();
    void BuildMenu();
    void SetLanguage(int LanguageId);
    void UpdateViewMenu();
    void UpdateRecentFilesMenu() override;
    bool ToolbarVisible(int index) const;
    void SetToolbarVisible(int index, bool visible);
    bool TabStripVisible() const { return m_tabStripWish; }
    void UpdateTabStrip(bool HasTabs);
    void ToggleToolbar(int index);
    // A toolbar dropped on the window at X, Y (twips, relative to the
    // window) docks at the edge the position picks.
    void DockDroppedToolbar(QObject* source, int X, int Y);
    static int DockEdgeForDrop(int X, int Y, int windowWidth, int windowHeight);
    // The right button on a main toolbar pops up the toolbars menu.
    void ToolbarMouseDown(int index, int button);

    cZCMenuBar* mnuMain() const { return m_mnuMain; }
    zcToolbar* tlbMain(int index) const { return m_tlbMain.at(size_t(index)); }
    QFrame* fraToolbar(int index) const;
    StructureSelection* ctlStruct() const { return m_ctlStruct; }
    zcCombo* cboFontName() const { return m_cboFontName; }
    QLabel* labShowPos() const { return m_labShowPos; }
    QLabel* labShowSize() const { return m_labShowSize; }
    QWidget* picTabStrip() const { return m_picTabStrip; }
    TabStrip* tbsReports() const { return m_tbsReports; }
    ColorCombo* ccbColProp() const { return m_ccbColProp; }
    QLabel* StatusPanel(int index) const { return m_statusPanels.at(size_t(index - 1)); }

    // --- Side panel (frmMainFramePanel.cpp) ---
    void SetPanelPages(int pages, bool& add, bool& force, bool& replace) override;
    void RefreshPanelLayout() override;
    int PanelLayout() const { return m_panelLayout; }
    void SetPanelLayout(int mode);
    // Dock edge of the side panel: 3 left, 4 right.
    int PanelAlign() const { return m_panelAlign; }
    void SetPanelAlign(int edge);
    // Width of the side panel, twips; the panel keeps the height of its
    // properties pane (SidePanel::PanelSplit).
    int PanelWidth() const;
    void SetPanelWidth(int twips);
    void LoadObjectLibrary();
    SidePanel* sidePanel() const { return m_sidePanel; }
    QDockWidget* picInfo() const { return m_picInfo; }
    QWidget* fraProps();
    // The property grid (frmMainFramePropertyGrid.cpp).
    FlexGrid* flxProperties();
    ColorControl* cctProps() const;
    ExpressionEditor* oExprEdit();
    bool ExpressionEditorShown() override;
    ReportWindowInterface* ActiveFormReportWindow() override;
    // The grid's handlers, in-place editors and colour drop-down live in
    // the grid view (editor/propertygrid); the grid, the side panel, the
    // structure selector and the expression editor link of the session's
    // main window follow the property model's facts.
    PropertyGridView* PropertyGrid() const { return m_propertyGrid.get(); }
    // The status text that names the selection of the active report window.
    void ShowSelectionStatus();
    // The active window's selection as the status text names it.
    QString shownSelection() const;
    // The expression editor link and the "..." button's dialogs live in
    // editor/propertygrid (frmMainFramePropertyDialogs.cpp).
    ExpressionEditorLink* ExpressionLink() const { return m_exprLink.get(); }
    PropertyValueDialogs& PropertyDialogs() const { return *m_dialogs; }
    void EditSubreportLinks();
    // The common dialog of the window (colour and font dialogs).
    CommonDialog* dlgBox();

    // --- Report windows (frmMainFrameHost.cpp) ---
    QWidget* picForm() const;
    MainFrameReportHost* ReportHost() const { return m_reportHost; }
    EditorSession& Session() const { return m_session; }
    TablProperties& PropertyModel() const { return m_properties; }
    void ApplyOptionsToMainWindow();

    // --- The active report window (frmMainFrameActiveEditor.cpp) ---
    // The active report window: the editor session's record of it, read
    // live (nullptr when none or unloaded).
    frmReportEditor* ActiveReportEditor() const;
    // A report window was activated, or steps back (deactivated, unloaded;
    // only the active one leaves the record). Each change restarts the
    // one-shot change timer.
    void SetActiveEditor(frmReportEditor* editor);
    void ClearActiveEditor(frmReportEditor* editor);
    // What shows the active report's values follows its edits once the
    // event that made them is handled: the read-out, the grid with the
    // structure views, the command state.
    void ReportEdited(frmReportEditor* editor, const ReportChange& change);
    // 100 ms after the last change: the preview-mode refresh, the active
    // report's tab selected, and, with no report window left, the window
    // minimised when the option "minimizeonlast" asks for it.
    QTimer* timChangeForm() const { return m_timChangeForm; }
    void timChangeForm_Timer();
    // Set by the clipboard and selection commands; the setter lets pending
    // window messages run (a menu accelerator still waiting gets its turn).
    bool CommandHandled() const { return m_commandHandled; }
    void SetCommandHandled(bool handled);

    // --- Report tabs (frmMainFrameTabs.cpp) ---
    // One tab per report, keyed "R" + its "ReportID": caption the report's
    // "Name", tooltip its file name. Choosing a tab brings its window
    // forward; the strip shows while tabs exist.
    void InsertReportTab(engine::Report* report);
    void RemoveReportTab(qint32 reportId);
    void SetReportTabCaption(qint32 reportId, const QString& text);
    void SetReportTabToolTip(qint32 reportId, const QString& text);
    // The tab of the active report window becomes the selected one.
    void SelectActiveReportTab();
    // The strip's events and the area's: choosing a tab, a right-click on
    // the strip (the tab menu) and on the area beside it (the toolbars
    // menu), and the area's layout. Places in twips.
    void tbsReports_Click();
    void tbsReports_MouseDown(int Button, int Shift, int X, int Y);
    void picTabStrip_MouseDown(int Button, int Shift, int X, int Y);
    void picTabStrip_Resize();
    // The 1-based tab strictly inside whose edges X, Y (twips, on the
    // strip) lies, the last such tab; 0 for none.
    int ReportTabAt(int X, int Y) const;
    // The tab under the last right-click on the strip, 0 for none.
    int ClickedTabIndex() const { return m_clickedTabIndex; }
    RectMarker* rcmTabStrip() const { return m_rcmTabStrip; }

    // --- File commands (frmMainFrameFiles.cpp) ---
    // The save dialog for the report of Editor: FileName is the proposed
    // name ("" proposes the report's file name, else its "Name", and is
    // filled in), Zipped its "ZippedFile", which turns a ".tlp" choice into
    // ".tlz". The chosen path, "" when the user cancelled.
    QString AskSaveFileName(frmReportEditor* Editor, QString& FileName, bool& Zipped);
    // Unloads the active report window (it asks to save first).
    void CloseActiveReport();
    // (frmMainFrameFileCommands.cpp) New report window; the open dialog
    // (several files, each opened as a report); save (Ctrl+Alt asks for a
    // name first, Cancel saves nothing), save as, save every changed
    // report; close every report window (a Cancel keeps that one and goes
    // on); print, export and the page setup of the active report.
    void NewReport();
    void OpenReportDialog();
    void SaveActiveReport();
    void SaveActiveReportAs();
    void SaveAllChanged();
    void CloseAllReports();
    void PrintReport();
    void ExportReport();
    void PageSetup();
    // Switches the active report window between design and preview; the
    // PREVIEW button and the FILE|PREVIEW check follow.
    void TogglePreview();

    // --- Hand-over of reports from a second start (frmMainFrameHandOver.cpp) ---
    // Holds "{TLEDT_OPENREPORT}" at rest; a text set from outside is queued
    // and opened 500 ms later by timOpenReport.
    QLineEdit* txtOpenReport() override { return m_txtOpenReport; }
    QTimer* timOpenReport() const { return m_timOpenReport; }
    const HandOverQueue& HandedOverReports() const { return m_handOverQueue; }
    // The timer's work: opens the waiting reports with the window disabled.
    void OpenHandedOverReports() { openHandedOverReports(); }
    static constexpr const char* OpenReportMarker = "{TLEDT_OPENREPORT}";

    // --- Files dropped on the window (frmMainFrameDrops.cpp) ---
    // A drag of files over the window, or over a design surface that passes
    // its drags on: copy when a report file is among them, else none; the
    // window comes to the front either way.
    Qt::DropAction MDIForm_OLEDragOver(const QMimeData* data, bool entering);
    // The drop: the report files open (a template as a new report), other
    // files are skipped; copy when a report was among them.
    Qt::DropAction MDIForm_OLEDragDrop(const QMimeData* data);
    // The program's own drag (an item of the side panel, dragged from
    // source) over the window: refused, with the refusing pointer.
    void DragOver(QObject* source, QDragMoveEvent* event);

    // --- Commands the dispatcher routes that have no work here: each is
    // accepted and changes nothing ---
    // --- Clipboard (frmMainFrameClipboard.cpp) ---
    // Copy puts the selected controls on the clipboard as the editor's
    // clipboard text; delete removes them (one undo step); paste makes
    // controls of the clipboard text, or one control of another program's
    // text, rich text or picture (one undo step). In a text box cut and
    // delete work on its selected text, copy takes its text.
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void PasteClipboard();
    // An in-place editor of the report window or the property grid shows.
    bool InPlaceEditorShown() const;

    // --- Selection commands (frmMainFrameSelectionCommands.cpp) ---
    void Undo();
    void Redo();
    void SelectAll();
    // The grid lives in the EDIT|SHOWGRID check; align to grid and edit in
    // preview live in the report, and the menu and button show them.
    void ToggleGrid();
    void ToggleAlignToGrid();
    void ToggleEditInPreview();
    // 0 brings the selected controls to the front, 1 sends them (and each
    // one's band behind it) to the back, in the design view and the engine.
    void ZOrderSelection(int position);
    // Converts every selected control (the current undo group).
    void ChangeControlType(int controlType);
    // The font boxes: a list choice writes at once, a typed value when the
    // box loses the focus (through FONTNAME/FONTSIZE of the selection).
    void cboFontName_Click();
    void cboFontName_LostFocus();
    void cboFontSize_Click();
    void cboFontSize_LostFocus();
    QString SavedFontName() const { return m_savedFontName; }
    qint16 SavedFontSize() const { return m_savedFontSize; }
    // Spacing of the active window's selection, type 1 to 4.
    void SetHorizontalSpacing(int type);
    void SetVerticalSpacing(int type);
    // Closes the main window (the close request decides).
    void QuitEditor();

    // --- Help (frmMainFrameHelp.cpp) ---
    // The about box, with the busy mark while it is open.
    void ShowAboutBox();
    // The what's-this mode: the next click opens the help of the place
    // clicked; the main toolbars carry the Tag "WHATSTHISMODE" meanwhile.
    void RunWhatsThisMode();
    bool WhatsThisModeActive() const { return m_whatsThisMode; }
    // With F1 held: the page of the shown main toolbar under the pointer,
    // else the context help; without: the help's contents.
    void ShowHelp();
    // The same with the pointer at a screen position.
    void ShowHelpAt(const QPoint& pointer);
    // The pointer tracking of one mouse move: the help ids of the grid or
    // the design surface under the pointer follow it.
    // Returns the id of the grid or the place, nullopt over anything else.
    std::optional<qint32> TrackPointer(QWidget* under, const QPoint& globalPos);

    // --- Update notice (frmMainFrameUpdate.cpp) ---
    // Starts an update check (the option "autoupdate" switched on); nothing
    // without an update-check object.
    void CheckForUpdate();
    // The events of the update-check object.
    void m_oUpd_UpdateFound(const QString& newversion);
    void m_oUpd_Error(const QString& errormsg);

signals:
    // Raised as a command key reaches the dispatcher, before it runs; a
    // receiver that sets Intercept keeps the command from running (a macro
    // recorder, a test).
    void BeforeCommand(const QString& Key, const QString& Tag, bool& Intercept);
    // The toolbars, the font combos and the structure selector answer for
    // the selection and the editors as they stand now.
    void CommandStateUpdated();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls (frmMainFrame.cpp).
    void createControls();
    void createToolbarFrames();
    void createStatusBar();
    void createPropertyGrid();
    void Load();
    // The window's title: the installed name, else the language's.
    void showCaption();
    void Unload();
    void Resize();
    void saveSettings();
    void hourglassFired();
    // The lock panels' captions in the user's language.
    void captionLockPanels();
    void updateLockPanels();
    QIcon mainImage(int index) const;
    frmReportEditor* activeEditor() const;
    QList<frmReportEditor*> reportWindows() const;
    void commandFontStyle(const QString& key, bool checked);
    void connectFontBoxes();
    // The selected controls onto the clipboard, as the editor's clipboard text.
    void copyControls(frmReportEditor& editor);
    // Deletes the named controls of the window (the undo step opened) and
    // brings the grid and the preview in line.
    void deleteControls(frmReportEditor& editor, const QStringList& names);
    void writeFontChoice(const QString& propertyKey, const QString& controlProperty, const QVariant& value);
    // The font boxes' texts as the selection shows them are what leaving
    // a box compares with: unchanged, nothing is written or refused. The
    // texts before the command state's update tell what it changed.
    void keepShownFonts(const QString& nameBefore, const QString& sizeBefore);
    // A font box's typed text written, unless it is what the box showed
    // (nothing to write); false when it was refused.
    bool takeTypedFontName();
    bool takeTypedFontSize();
    // The active report window's design surface takes the keyboard.
    void giveKeyboardToReport();
    // A font box shows again what the selection showed in it.
    void showSavedFont(zcCombo* box);
    // Typed text that is no font size: the box shows the saved size again.
    void refuseFontSize();
    void refuseFontName();
    // The refusal's message, at once while the box has the keyboard, else
    // after the event that took it away.
    void tellFontRefusal(zcCombo* box, const QString& message);
    void commandTextAlignment(int alignment, bool checked);
    void commandToggleVisibleInEditor();
    // An align or size command of the active report window.
    void arrangeSelection(void (interaction::ArrangeCommands::*command)(int), int mode);
    void commandToggleLayout();
    void commandDockPanel(int edge);
    void commandPanes(int mode);
    // The commands of ExecuteCommand, by key: those that take nothing but
    // the main window, and those that take an argument; false for a key
    // that names none of them.
    bool runPlainCommand(const QString& key);
    bool runCommandWithArgument(const QString& key, bool checked, frmReportEditor* editor);
    void commandPatterns(const QString& key, bool& handled, const QString& tag);
    void applyEditInPreviewFromRegistry();
    void showToolbars(bool build, const vb::ResumeNext& goOn);
    void createReportTabs(QWidget* centre);
    void createChangeTimer();
    void fitTabArea();
    // Tabs of reports of the same name also show their file names.
    void captionReportTabs();
    using StepRunner = std::function<void(const std::function<void()>&)>;
    void loadMenuDefinition();
    void showLanguageItems(const StepRunner& runStep);

    QFrame* m_fraProps = nullptr;

    void SetUpReportWindows();
    DesignerAreaWidget* m_picForm = nullptr;
    EditorSession& m_session;
    TablProperties& m_properties;
    MainFrameReportHost* m_reportHost = nullptr;

    void LoadStartupControls();
    void dragToolbarOver(QDragMoveEvent* event);
    void answerFileDrag(QDragMoveEvent* event);
    // A drag entering or moving over the window: a toolbar, files or the
    // program's own item; false for anything else.
    bool dragOverWindow(QDragMoveEvent* event, bool entering);
    void takeHandOver(const QString& text);
    void openHandedOverReports();

    // Controls.
    cZCMenuBar* m_mnuMain = nullptr;
    std::array<zcToolbar*, 3> m_tlbMain{};
    std::array<QFrame*, 4> m_fraToolbar{};
    StructureSelection* m_ctlStruct = nullptr;
    zcCombo* m_cboFontName = nullptr;
    zcCombo* m_cboFontSize = nullptr;
    std::array<QLabel*, 2> m_imgToolbar{};
    QLabel* m_labShowPos = nullptr;
    QLabel* m_labShowSize = nullptr;
    QWidget* m_picTabStrip = nullptr;
    TabStrip* m_tbsReports = nullptr;
    // The report's "Name" of each tab, by the tab's key.
    QHash<QString, QString> m_reportTabNames;
    RectMarker* m_rcmTabStrip = nullptr;
    QTimer* m_timChangeForm = nullptr;
    // The change timer handed the keyboard to the report while the window
    // was disabled (a start still at work), which a disabled window does not
    // take: it is handed over once the window takes input again.
    bool m_keyboardOwed = false;
    int m_clickedTabIndex = 0;
    SidePanel* m_sidePanel = nullptr;
    QDockWidget* m_picInfo = nullptr;
    ColorCombo* m_ccbColProp = nullptr;
    std::array<QLabel*, 5> m_statusPanels{};
    QLineEdit* m_txtOpenReport = nullptr;
    QTimer* m_timOpenReport = nullptr;
    std::unique_ptr<DesignTimer> m_timHourglass;

    // Shared state.
    bool m_commandHandled = false;
    QString m_savedFontName;
    qint16 m_savedFontSize = 0;
    int m_busyDepth = 0;
    bool m_busyPointerShown = false;
    interaction::ToolboxChoice m_toolbox;
    std::array<bool, 3> m_toolbarWish{true, true, true};
    bool m_tabStripWish = true;
    int m_panelLayout = 3;
    int m_panelAlign = 3;
    int m_panelWidth = 4400;
    QString m_previousStatusText;
    QString m_passingStatusText;
    // The text the last selection put in the status bar.
    QString m_selectionStatusText;
    bool m_statusPaintedLater = false; // the status bar waits for the next paint
    // The selection the status text last named (shownSelection).
    QString m_statusSelection;
    HandOverQueue m_handOverQueue;
    // Switches held in menu items, kept here so a rebuilt menu gets them back.
    bool m_editInPreviewChecked = false;
    bool m_showGridChecked = false;
    bool m_unloaded = false;
    // Stops a press on a report's tab or in the structure tree while a
    // refused grid value waits; it looks at the events the main window's
    // own filter sees.
    interaction::PressGate* m_pressGate = nullptr;
    // The start-up has made the window's menu, buttons and frames.
    bool m_built = false;
    QPointer<UpdateCheck> m_oUpd;
    EditorApplicationInfo m_appInfo;
    // An update being offered: the option it writes back starts no check.
    bool m_offeringUpdate = false;
    void createUpdateCheck();
    // Help: the what's-this mode runs; the last mouse move tracked.
    bool m_whatsThisMode = false;
    QPoint m_lastTrackedPos;
    quint64 m_lastTrackedTime = 0;
    void whatsThisModeEnded();
    bool helpEvent(QObject* watched, QEvent* event);
    QPointer<ExpressionEditor> m_oExpEdt;
    FlexGrid* m_flxProperties = nullptr;
    ColorControl* m_cctProps = nullptr;
    std::unique_ptr<PropertyGridHost> m_propertyGridHost;
    // The groups page's way into the active window and the property model.
    friend class MainFrameGroupPage;
    // The active report's document this window listens to.
    QMetaObject::Connection m_documentEdits;
    QMetaObject::Connection m_selectionChanges;
    QMetaObject::Connection m_previewChanges;
    bool m_editMenuPending = false;
    bool m_editPending = false;
    void listenToActiveDocument(frmReportEditor* editor);
    // A command that let events through (a message box, a progress window)
    // may end with another report active than the one it began on: what it
    // set for its own report gives way to the one now active, once.
    void followActiveReportChangedSince(const ReportWindowInterface* before);
    // The commands follow what no document tells: an in-place editor that
    // takes or leaves the keyboard, a preview that comes or goes. Once per
    // turn, and not at all when an update came since.
    void followEditorsAndPreview();
    void oweCommandState();
    bool m_commandStateOwed = false;
    void followEdits();
    std::unique_ptr<GroupPageHost> m_groupPageHost;
    std::unique_ptr<PropertyGridView> m_propertyGrid;
    void createPropertyDialogs();
    std::unique_ptr<ExpressionLinkHost> m_exprLinkHost;
    std::unique_ptr<ExpressionEditorLink> m_exprLink;
    std::unique_ptr<PropertyDialogHost> m_dialogHost;
    std::unique_ptr<PropertyValueDialogs> m_dialogs;
    std::unique_ptr<SubreportLinksHost> m_linksHost;
    CommonDialog* m_dlgBox = nullptr;
    void ConnectStructureViews();
    std::unique_ptr<MainFrameStructure> m_structure;
    mutable std::unique_ptr<SelectionProperties> m_selectionProperties;
};
