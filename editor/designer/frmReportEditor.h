#pragma once
// The designer window: holds one engine report and shows it as stacked
// bands with their rulers and one design control per report control. It
// opens, creates, saves and closes the report through its document (which
// keeps the undo history), scrolls its two views (the report view with
// bands 0 to 24, the page layout view with band 25), and answers questions
// about its selection.
//
// Implementation by concern:
//   ReportEditorWindow.cpp      composition, load, activation, closing
//   ReportEditorOpenSave.cpp    open, new, save, close
//   ReportEditorDesignView.cpp  bands and design controls from the report
//   ReportEditorLayout.cpp      layout pass, views, surfaces, hit tests, caption
//   ReportEditorScrolling.cpp   scroll frames, wheel, scrolling into view
//   ReportEditorUndo.cpp        undo and redo asked of the document, the window's share of a replay
//   ReportEditorDocumentView.cpp the document's changes shown in the window
//   ReportEditorState.cpp       state queries
//   ReportEditorControlProps.cpp the control property door's writes mirrored
//   ReportEditorFieldLists.cpp   field and record-source lists
//   ReportEditorPreview.cpp     embedded preview, its refresh, engine events
//   ReportEditorInteraction.cpp the window's side of its mouse and key
//                               handling: the tools' view of the window
// The mouse and key handling itself is the interaction library's
// DesignerTools (editor/interaction), which the window creates and hands its
// events to; callers reach the tools through Tools().

#include <QtGlobal>

#include "common/engine/EngineTypes.h"
#include "editor/design/DesignHost.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DocumentDesignSelection.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/DesignerWindow.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/properties/ReportWindowState.h"
#include "editor/shell/ReportWindowApi.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DesignSurface;
class ReportEditorHost;
class Ruler;
class SectionControl;
class QMimeData;
class QTimer;
class QTreeWidget;
class TablControl;
class movControl;
class zcCombo;
class zcResize;

namespace interaction {
class DesignerTools;
}

namespace engine {
class Report;
class ReportControl;
class ReportSection;
} // namespace engine

class frmReportEditor : public QWidget,
                        public DesignHost,
                        public ReportWindowInterface,
                        public ReportWindowState,
                        public ReportWindowApi,
                        private ReportDocumentView,
                        private interaction::DesignerWindow {
    Q_OBJECT
public:
    static constexpr int BandCount = engine::SectionCount;
    static constexpr int LayoutBand = engine::SectionPageLayout;

    // host: the main window; nullptr takes DefaultReportEditorHost(). The
    // window enters the host's designer area at once (the form's load).
    explicit frmReportEditor(ReportEditorHost* host = nullptr);
    ~frmReportEditor() override;

    // --- Open, new, save, close -------------------------------------------
    // False when the report could not be opened; the window has then
    // released it and unloaded itself.
    bool OpenReportFile(QString& FileName, bool IsNew, bool ShowPreview, engine::Report* ParentReport) override;
    void NewReport() override;
    // "" the current file (a name is asked when there is none or the report
    // is new), "!" always ask, else that file name. True only when saved.
    bool SaveReport(const QString& sSaveAs);
    // True: go on (saved, discarded or unchanged); False: cancelled or the
    // save failed.
    bool CheckForSave();
    bool CloseReport(bool bUnloading);
    // The report and its history without the window.
    ReportDocument& Document() override { return m_document; }
    const ReportDocument& Document() const { return m_document; }
    // The form's unload; the window is deleted later. True once unloaded.
    void Unload();
    bool IsUnloaded() const override { return m_unloaded; }

    // --- Design view --------------------------------------------------------
    bool RefreshReport();
    TablControl* CreateDesignControl(engine::ReportControl* oControl);
    // The highest design index a window hands out: one more than the
    // controls its report may hold, so that one is always free.
    int DesignIndexTop() const;
    void ReorgSections(qint16 iMinSection);
    // How often the bands were stacked anew (tests count the work of a step).
    int RestackCount() const { return m_restacks; }
    void CheckSize(qint16 SectionType, bool bForceReorg) override;
    // The design controls of the bands from iMinSection on take their place
    // in their band from the report, and with withBandTops also the top of
    // their band on the surface: one walk for both.
    void SyncControlTops(qint16 iMinSection, bool withBandTops = false);
    void ApplyGridSettings();
    void SetShowGrid(bool bShow);
    bool IsGridShown() const override;
    qint16 MaxVisibleGroupHeader() const;

    SectionControl* TablSectionCtrl(int index) const override;
    Ruler* rlrSection(int index) const override;
    Ruler* rlrReport() const override { return m_rlrReport; }
    // Element index of the design control array; nullptr when not loaded.
    TablControl* TablCtl(int index) const override;
    // Highest element index loaded (0: only the template).
    int TablCtlUBound() const override { return int(m_tablCtl.size()) - 1; }
    qint32 GridPosition(double orgPos, int direction) const override;
    void PlaceSectionRulers() override;

    // --- What the application asks of the window (ReportEditorApi.cpp) ----
    QWidget* ReportWindow() override { return this; }
    QString ReportFileName() const override;
    QString ReportPrinterName() const override;
    int ReportPicturesNotShown() const override;
    QStringList ReportBadValues() const override;
    QString ReportPicturesLeftOut() const override;
    void ShowReportWindow() override;
    void UnloadReportWindow() override { Unload(); }
    // Rulers and layout, band and control selection colours, highlight,
    // grid and a shown preview, each step on its own.
    void ApplyOptionsToWindow() override;

    // --- Window, layout and scrolling --------------------------------------
    void RelayoutEditor();
    // The window's share of applying the editor options: ruler colours and
    // places, the layout pass, the band rulers and the grid.
    void ApplyEditorOptions();
    void UpdateCaption();
    void EnsureVisible(TablControl* control) override;
    void EnsureVisible(SectionControl* band) override;
    QString ControlAtPoint(qint32 X, qint32 Y, qint32 SectionType) const;
    qint16 SectionAtPosition(qint32 Y) const override;
    void SetMousePointer(int MousePointer);
    void SetMouseIcon(int ResourceId);
    void ScrollToLeft(qint32& Left) override;
    void ScrollToTop(qint32& Top) override;
    void OnHorizontalScroll(qint32& Value);
    void OnVerticalScroll(qint32& Value);
    // WM_MOUSEWHEEL as the message filter delivers it: wParam's sign is
    // the direction (above 0 forward).
    void MouseWheel(qint64 wParam);
    void ToggleLayoutView() override;
    void SetDrawingVisible(bool Inner, bool Visible) override;
    bool IsDrawingVisible(bool Inner) const;
    // The section rulers without marks, each beside its band.
    void ResetSectionRulers();
    bool IsLayoutView() const override { return m_layoutView; }
    void Activate();   // the form's Activate
    void Deactivate(); // the form's Deactivate
    // The form's QueryUnload: true when the window may unload.
    bool QueryUnload();
    int MousePointer() const { return m_mousePointer; }

    // The keyboard goes to the surface of the view shown, so that the keys
    // and the menus' shortcuts act on the report.
    void TakeKeyboard();
    DesignSurface* picForm() const { return m_picForm; }
    DesignSurface* picReport() const { return m_picReport; }
    DesignSurface* picPageForm() const { return m_picPageForm; }
    DesignSurface* picPage() const { return m_picPage; }
    zcResize* Resizer() const override { return m_zcResize; }
    zcResize* PageResizer() const { return m_zcPageResize; }
    movControl* movCtrl() const override { return m_movCtrl; }
    ReportEditorHost& Host() const { return *m_host; }

    // --- Undo ----------------------------------------------------------------
    void InitNewUndoGroup() override;
    void AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                        const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue) override;
    bool CanUndo() override;
    bool CanRedo() override;

    // --- State queries ----------------------------------------------------------
    QString ObjListState() const { return m_objListState; }
    void SetObjListState(const QString& value) { m_objListState = value; }
    qint16 CopySection() const { return m_copySection; }
    void SetCopySection(qint32 value) { m_copySection = qint16(value); }
    qint32 SelectedControlType() const override { return m_selectedControlType; }
    qint16 ControlCount() const;
    bool SelMoreSections() const override;
    qint16 SelCount() override;
    qint16 SelCountText() const override;
    qint16 SelectedSection() override;
    qint16 FirstSelectedControl() const override;
    qint16 LastSelectedControl() const;
    // The selected controls by design index, ascending (the order the
    // window made their design controls in): the order lists of the
    // selection keep and the one "first" refers to. Read from the
    // document's selection; a name without a design control is left out.
    std::vector<int> SelectedDesignIndices() const;
    // The names of those controls, in that order.
    QStringList SelectedControlNames() const;
    void SelectUnseenControls(bool selected) override;
    // The design controls of the named controls show what the report holds
    // for them again (a text shown while it was typed is gone).
    void ShowStoredLooks(const QStringList& names);
    // The reference control of the selection (kept by the selection code).
    void SetLastSelectedControl(qint16 index) override { m_lastSelectedControl = index; }

    // --- The designer's tools (editor/interaction) ---------------------------
    // Selection and hit tests, arrangement, rulers, mouse gestures, in-place
    // editing, inserting, keys and drops: callers ask the tool itself, e.g.
    // Tools().Selection().SelectControls(...). The window hands them its
    // events.
    interaction::DesignerTools& Tools() const { return *m_tools; }

    // --- Command state (ReportEditorCommandState.cpp) ----------------------
    bool InputBoxShown() const override;
    QVariant FirstSelectedGroup() override;
    bool SelectionVisibleInEditor() const override;
    QVariant ReportAlignToGrid() override;

    // --- Keys (ReportEditorKeys.cpp) ----------------------------------------
    // A key's release (virtual-key code, Shift bits).
    void KeyUp(int KeyCode, int Shift) override;

    // --- Marks on the surfaces the tools share -------------------------------
    // Guide bars 0 to 3 (0 and 1 on the report surface, 2 and 3 on the page's).
    QWidget* picResizeVert(int index) const override { return m_picResizeVert[size_t(index)]; }
    QWidget* picResizeHorz(int index) const override { return m_picResizeHorz[size_t(index)]; }
    // The white rectangle of an insert, surface twips; shown while drawn.
    QWidget* picResizeRect() const override { return m_picResizeRect; }
    // The frame that marks a control (the search's find), on the surface.
    QWidget* shpHighlight() const { return m_shpHighlight; }
    // While one is held, a refused name is not told in a box of its own:
    // its holder (search and replace) names every refusal in one summary.
    class NameRefusalsGathered {
    public:
        explicit NameRefusalsGathered(frmReportEditor& editor) : m_editor(&editor) { ++editor.m_nameRefusalsGathered; }
        ~NameRefusalsGathered()
        {
            if (m_editor)
                --m_editor->m_nameRefusalsGathered;
        }
        NameRefusalsGathered(const NameRefusalsGathered&) = delete;
        NameRefusalsGathered& operator=(const NameRefusalsGathered&) = delete;

    private:
        QPointer<frmReportEditor> m_editor;
    };

    // --- Property doors (report, band, control): the document's -----------
    // The band door as the tools write a band's height.
    void SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue) override
    {
        m_document.SetSectionProps(Index, sPropName, vNewValue);
    }

    qint32 GetReportWidth() const override { return m_document.GetReportWidth(); }

    // --- Field lists and grouping levels (ReportEditorFieldLists.cpp) -----
    // Fills a list box, combo box, "VKCombo", "zcCombo" or list view with
    // the fields of report (nullptr: this window's report).
    void FillFieldList(QObject* list, engine::Report* report = nullptr);
    void FillFieldListControl(QObject* list) override { FillFieldList(list, nullptr); }
    TablControl* FirstSelectedDesignControl() override;
    QString ReferenceControlName() const override;
    void FillRecordSourceList(zcCombo* combo);

    // --- Embedded preview and engine events (ReportEditorPreview.cpp) -----
    bool PreviewVisible() const override { return m_previewVisible; }
    void SetPreviewVisible(bool value);
    // Asks for one deferred refresh: the first request starts the one-shot
    // timer, later ones ride on it. bForceRefresh rebuilds instead of
    // repainting; bForceReset goes back to page 1.
    void RefreshPreview(bool bForceRefresh = false, bool bForceReset = false) override;
    // Layout-changing writes ask for a rebuild; only the tick that carries
    // the rebuild out clears the request.
    bool PreviewRebuildPending() const { return m_previewRebuildPending; }
    void RequestPreviewRebuild() { m_previewRebuildPending = true; }
    QTimer* timRefresh() const { return m_timRefresh; }
    // The timer's tick: rebuilds or repaints a shown preview.
    void timRefresh_Timer();

    // Handlers of the engine report's events (connected directly: the
    // out-arguments are references).
    void OnAskForConfirm(const QString& message, bool& Confirm);
    void OnError(qint32 Number, const QString& Description);
    void OnMouseOverPreviewControl(QObject* oObject, QVariant& sValue);
    void OnPreviewClosed(bool& bCancel);
    void OnSectionDropped(int Index);
    void OnShowDesignControl(QObject* oObject);
    qint32 LastEngineErrorNumber() const { return m_lastEngineErrorNumber; }
    // Milliseconds of a monotonic clock for the repeat suppression of
    // engine errors; tests replace it (an empty function restores it).
    void SetEngineErrorClock(std::function<qint64()> clock);
    // An action of the user starts (save, print, export): the repeat pause
    // merges only errors of one action, so a failure of this one shows even
    // when the last one failed the same way a moment ago.
    void BeginUserAction();

Q_SIGNALS:
    // The window unloaded itself (failed open, close).
    void Unloaded(frmReportEditor* editor);
    // The preview came or went, whoever opened or closed it.
    void PreviewShownChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Composition (ReportEditorWindow.cpp).
    void buildWindow();
    void createSurfaces();
    void createScrollFrames();
    void EnterDesignerArea();
    void picReportResized();
    void picPageResized();
    void picTabStopGotFocus();
    // Current view.
    DesignSurface* outerSurface() const;
    DesignSurface* innerSurface() const;
    zcResize* currentResizer() const;
    void resizerScrolled(bool horizontal, qint32& Value);
    void ensureVisibleSpan(double top, double bottom);
    void ensureVisibleAcross(double left, double right);
    // Design view.
    // The colour a band shows: its back colour when its back style is 1
    // (opaque), else white.
    static qint32 ShownBandColor(const engine::ReportSection& section);
    void createBands();
    void loadDesignControl(int index);
    // The index for a new design control: after the highest handed out, or
    // once that reached DesignIndexTop the next free one; 0 when none is.
    int takeDesignIndex();
    void unloadDesignControl(int index);
    engine::ReportControl* engineControlOf(const TablControl* control) const;
    // Preview and engine events.
    void buildRefreshTimer();
    void connectEngineEvents();
    int designIndexOfPreviewControl(engine::ReportControl* control, bool highlight) const;
    void showViewOfSection(int sectionType);
    void releasePreviewCommand();
    void closeFailedOpen();
    // The window's share of an undo replay (ReportEditorUndo.cpp).
    void ReplayStarted();
    void ReplayEnded();
    // After a replay that wrote places and sizes of controls only, whether
    // each band already shows the height a restack would give it.
    bool bandsStandAsRestacked() const;
    void ReplayFailed(const vb::Error& error);
    void ControlAdded(const QString& name);
    void ControlMovedToSection(const QString& name, int band);
    // The document's changes mirrored onto the window
    // (ReportEditorDocumentView.cpp).
    // The document's signals that the window itself follows.
    void listenToDocument();
    void UndoStateChanged();
    void ReportSaved(const QString& fileName);
    void CaptionChanged();
    void GridSettingsChanged();
    void LayoutChanged();
    void SectionPropertyChanged(int Index, const QString& sPropName, const QVariant& value);
    void SectionFitted(int Index, bool restack);
    void PreviewRebuildNeeded();
    // (ReportEditorControlProps.cpp)
    int DesignIndexOf(const engine::ReportControl& control) override;
    // The element index of control's design control; 0 when none shows it.
    int linkedDesignIndex(const engine::ReportControl& control) const;
    // The design control that shows the named control (nullptr: none).
    TablControl* designControlOf(const QString& name);
    // The design control linked to control; none for a stale link.
    TablControl* designControlOf(const engine::ReportControl& control);
    void ControlPropertyChanged(const QString& name);
    void ControlsGeometryChanged(const QStringList& names);
    void ControlRenamed(const QString& oldName, const QString& name);
    void ControlNameNotUnique();
    void ControlLimitReached(int limit);
    void PictureFileRefused(const QString& path, const engine::PictureDecoder::Refused& refused);
    void ControlTypeChanged(const QString& name);
    void ControlPictureChanged(const QString& name, const QImage& picture);
    void GroupLevelChanged(int header, const QString& sPropName, const QVariant& value);
    void GroupLevelMoved(int to);
    void DrawingOrderChanged();
    // The control is gone from the report: its design control goes too,
    // found by the name it bears.
    void ControlRemoved(const QString& name);
    // The element index of the design control bearing that name (0: none).
    int designIndexNamed(const QString& name) const;
 public:
    // How often the index of design controls by name was built: the work
    // a selection's look-ups cost.
    int DesignIndexBuilds() const { return m_designIndexBuilds; }
 private:
    // The selection of a control changed: its design control shows it.
    void ControlSelectionChanged(const QString& name);
    bool ConfirmClearingBands() override;
    bool ConfirmWithoutUndo(qsizetype changes) override;
    bool FinishOpenEdits() override;
    void PreviewOutdated(bool rebuild);

    ReportEditorHost* m_host;
    ReportDocument m_document{*this};
    DocumentDesignSelection m_designSelection{m_document.Selection()};
    bool m_isOpening = false;
    int m_restacks = 0;
    bool m_unloaded = false;
    bool m_layoutView = false;
    bool m_inLayoutPass = false;
    bool m_previewVisible = false;
    bool m_previewRebuildPending = false;
    QTimer* m_timRefresh = nullptr;
    qint32 m_lastEngineErrorNumber = 0;
    qint64 m_lastEngineErrorUntil = 0; // ms of m_engineErrorClock
    std::function<qint64()> m_engineErrorClock;
    int m_mousePointer = 0;

    DesignSurface* m_picForm = nullptr;
    DesignSurface* m_picReport = nullptr;
    DesignSurface* m_picPageForm = nullptr;
    DesignSurface* m_picPage = nullptr;
    QWidget* m_picTabStop = nullptr;
    std::array<QWidget*, 4> m_picResizeVert{};
    std::array<QWidget*, 4> m_picResizeHorz{};
    QWidget* m_picResizeRect = nullptr;
    QWidget* m_shpHighlight = nullptr;
    int m_nameRefusalsGathered = 0;
    movControl* m_movCtrl = nullptr;
    zcResize* m_zcResize = nullptr;
    zcResize* m_zcPageResize = nullptr;
    Ruler* m_rlrReport = nullptr;
    std::array<SectionControl*, BandCount> m_bands{};
    std::array<Ruler*, BandCount> m_rulers{};
    // Element 0 is the hidden template; unloaded elements are null.
    std::vector<TablControl*> m_tablCtl;
    // Where the search for a free element begins once every index was
    // handed out (takeDesignIndex).
    int m_freeIndexFrom = 1;
    // Controls of the report past those the design view can show, counted
    // by the open; they are in the report and print, without a design
    // control.
    int m_unseenControls = 0;
    // Folded name -> element index: a cache, checked against the design
    // control's name at each look-up and built again when it misses.
    mutable QHash<QString, int> m_designIndexByName;
    // TablControl::TagChanges() when the index was built: a name missing
    // then is missing still (a control the design view does not show).
    mutable std::optional<quint64> m_designIndexBuiltAt;
    mutable int m_designIndexBuilds = 0;
    // SelectedDesignIndices' last answer, each index with the name it was
    // found by, and the selection's names it was read from: the command
    // state asks several times of one selection.
    mutable QStringList m_selectionRead;
    mutable quint64 m_selectionReadAt = 0;
    mutable std::vector<std::pair<int, QString>> m_selectedByIndex;

    QString m_objListState;
    qint16 m_copySection = 0;
    qint32 m_selectedControlType = 0;
    qint16 m_lastSelectedControl = -1;

    // --- The tools' view of the window (ReportEditorInteraction.cpp) -------
    interaction::DesignerServices& Services() override;
    bool IsActiveEditor() override;
    engine::ReportControl* EngineControlOf(const TablControl* control) const override;
    QWidget* Surface(bool layoutView, bool inner) const override;
    QRectF SurfaceTwips(bool layoutView) const override;
    void MoveSurface(bool layoutView, double left, double top) override;
    void RecordMousePointer(int pointer) override { m_mousePointer = pointer; }
    qint16 ReferenceControl() const override { return m_lastSelectedControl; }

    // The designer's mouse and key handling; destroyed first, so that no
    // event reaches it while the window goes.
    std::unique_ptr<interaction::DesignerTools> m_tools;
};
