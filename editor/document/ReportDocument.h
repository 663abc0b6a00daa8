#pragma once
// The report of one designer window apart from its widgets: the engine
// report and its file, the undo history and its replay, the engine side of
// the property doors (report, band, control), the grouping levels, the
// fields and record sources, the connection memory and the changed state.
// It is the report's one writer: every edit is one of its operations.
// Every view (the window's design controls, grid, structure, read-out,
// command state, tabs) follows its signals; the window is asked only what
// the user must answer before an operation (ReportDocumentView). Tests
// drive a document with a view that only records.

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportPicture.h"
#include "editor/document/ControlConversion.h"
#include "editor/document/FieldEntries.h"
#include "editor/document/ReportSelection.h"
#include "editor/document/UndoStore.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <functional>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QImage;

namespace vb {
class Error;
class ResumeNext;
}

namespace engine {
class PropertyBag;
struct PropertyDef;
class Report;
class ReportControl;
enum class ObjectKind;
} // namespace engine

namespace document {
struct GeometrySide;
}

// What the document asks of the window that shows it, before an operation
// starts: only the user can answer. Everything else the document tells
// through its signals.
class ReportDocumentView {
public:
    virtual ~ReportDocumentView() = default;

    // Asks whether bands that hold controls may be switched off (their
    // controls go with them).
    virtual bool ConfirmClearingBands() = 0;
    // Asks whether an action that makes `changes` changes, more than the
    // undo history holds, may go on without undo.
    virtual bool ConfirmWithoutUndo(qsizetype changes) = 0;
    // Writes an edit the user is still typing (over a control, in the
    // property grid) into the report; false when its check refused it (the
    // check has told the user). Runs before the report is saved or handed
    // on, so that neither takes the old value.
    virtual bool FinishOpenEdits() = 0;
};

// What one operation of the document changed, told once at its end.
struct ReportChange {
    // Controls whose properties were written (by name), and the upper-case
    // names of the properties written.
    QStringList controls;
    QSet<QString> properties;
    QStringList added;
    QStringList removed;
    // Bands whose own or whose grouping level's properties were written.
    QSet<int> bands;
    // Upper-case names of the report's properties written.
    QSet<QString> reportProperties;
    bool isEmpty() const
    {
        return controls.isEmpty() && added.isEmpty() && removed.isEmpty() && bands.isEmpty() && reportProperties.isEmpty();
    }
    // Only places and sizes of controls were written: no control came or
    // went or changed band, no band or report property changed.
    bool OnlyControlGeometry() const;
    // Adds what other changed; a gesture over a thousand controls merges a
    // thousand small changes, so membership is looked up, not searched.
    void merge(const ReportChange& other);
    // Adds one control and one written property (upper-case), as merging a
    // change of just those would, without making that change first.
    void addControl(const QString& name, const QString& upperProperty);
    // Adds controls and the properties written to them (upper-case);
    // `distinct`: no name comes twice in `names`.
    void addControls(const QStringList& names, const QSet<QString>& upperProperties, bool distinct);

private:
    void addName(const QString& name);
    static void syncSet(QSet<QString>& set, const QStringList& names);
    QSet<QString> m_controlSet;
    // The first names of `controls` that are in m_controlSet.
    qsizetype m_controlsInSet = 0;
    QSet<QString> m_addedSet;
    QSet<QString> m_removedSet;
};

class ReportDocument : public QObject, private UndoReplay {
    Q_OBJECT
public:
    static constexpr int LayoutBand = engine::SectionPageLayout;

    explicit ReportDocument(ReportDocumentView& view);
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // One operation made of several writes (a gesture, a key step, a drop,
    // a grid value for the whole selection): the listeners hear of it once,
    // when the outermost scope ends. Writes outside a scope are told one
    // by one.
    class Operation {
    public:
        explicit Operation(ReportDocument& document);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        ReportDocument& m_document;
    };

    // --- The engine report -------------------------------------------------
    engine::Report* Report() const { return m_report; }
    // What the operation under way has changed so far (its listeners hear
    // of it when it ends); empty outside an operation.
    const ReportChange& ChangeSoFar() const { return m_pending; }
    // Gives the report back to the engine; the document is then empty.
    void ReleaseReport();
    bool IsNewReport() const { return m_isNewReport; }
    void SetIsNewReport(bool value) { m_isNewReport = value; }
    // The report that opened this one as its sub-report (0: none).
    qint16 ParentReportID() const { return m_parentReportID; }
    void SetParentReportID(qint16 id) { m_parentReportID = id; }
    bool HasParentReport() const { return m_parentReportID != 0; }
    // Properties taken over from the parent that hold a login: kept in
    // memory only, never saved.
    const QStringList& MemoryOnlyProps() const { return m_memoryOnlyProps; }
    void AddMemoryOnlyProp(const QString& name);

    // --- Open, new, save -----------------------------------------------------
    // Opens the file quietly (engine errors are not shown); false when it
    // could not be opened.
    bool OpenFile(const QString& FileName);
    // The opened report in design mode, with what its parent passes on
    // (ParentReport: the report that opened it as a sub-report, or nullptr).
    void PrepareOpenedReport(bool IsNew, engine::Report* ParentReport);
    // A new empty report; false when the engine made none.
    bool CreateReport();
    // The new report in design mode, stamped with the program's version.
    void PrepareNewReport();
    // Saves to fileName, the parent's login left out; a save-as stamps the
    // version. Only a save that succeeded clears the changes, tells the
    // view (ReportSaved) and the parent report. False when not saved.
    bool SaveTo(const QString& fileName, bool saveAs);
    // The report's file was changed on disk (written, replaced or grown)
    // since this document opened or last saved it. False when the file is
    // gone (nothing there to lose) or the document has no file.
    bool FileChangedOnDisk() const;
    // Brings in the edits still open in the view (ReportDocumentView::
    // FinishOpenEdits); the report asks for this itself before every save,
    // print, export, preview and page setup. False when one was refused.
    bool FinishOpenEdits();
    // The last hand-on of the report (save, print, export, preview, page
    // setup) was stopped because an open edit was refused.
    bool HandOnRefused() const { return m_handOnRefused; }

    // A setting of the report that the editor's commands switch outside
    // the undo history ("ShowGrid", "AlignToGrid"); a change of the grid
    // is told (GridSettingsChanged).
    void SetEditorSetting(const QString& name, const QVariant& value);

    // --- Changed state -----------------------------------------------------
    // False without a report.
    bool Changed() const;
    void SetChanged(bool changed);

    // --- The selection ---------------------------------------------------------
    ReportSelection& Selection() { return m_selection; }
    const ReportSelection& Selection() const { return m_selection; }
    // The selected controls in the order their view shows them (by the
    // design control each is linked to, LinkDesignControl); controls
    // without a link follow in the order they joined the selection.
    std::vector<engine::ReportControl*> SelectedControls() const;
    // The first of them, found without ordering them all (a read of the
    // first control is asked once per property); nullptr when none.
    engine::ReportControl* FirstSelectedControl() const;
    // The type common to the selected controls: 0 when none is selected,
    // -1 when their types differ.
    qint32 SelectedControlType() const;
    // The selected band while it is shown; -1 when none.
    int SelectedBand() const;
    // A band is shown while its section exists and, for a group band, while
    // its grouping level is on; the page layout band always.
    bool BandShown(int band) const;

    // --- The selection's mirror and what the mouse gestures read ----------
    // The engine's preview shows the selection through "HighLighted": a
    // control's flag, which always takes the highlight off its band, and a
    // band's own. A missing control or band is passed over.
    void HighlightControl(const QString& name, bool on);
    void HighlightSection(int Index, bool on);
    // The design control that shows an engine control, so that the preview
    // and the lists can point back to it: a link of the view, kept beside
    // the report, never in it (0 for none).
    void LinkDesignControl(const engine::ReportControl& control, int designIndex);
    qint32 DesignLink(const engine::ReportControl& control) const
    {
        const auto link = m_designLinks.find(&control);
        return link == m_designLinks.end() ? 0 : link->second;
    }
    // The control's group number ("Group"); 0 for none or a missing control.
    qint32 ControlGroup(const QString& name) const;
    // Puts the named controls into one new group (the report's "NewGroup",
    // read once), or with ungroup into none; each change recorded in the
    // current undo group.
    void SetControlGroup(const QStringList& names, bool ungroup);
    // How far a control of band Index may reach while it is dragged: the
    // report width for bands spanning it (0, 1, 23 to 25), else the column
    // width; and the report height. Whole twips.
    std::pair<qint32, qint32> TrackingLimits(int Index) const;
    // Puts the control into band target with its undo record (type 4);
    // false when the control is missing.
    bool MoveControlToSection(const QString& name, int oldBand, int target);
    // Brings the named controls to the front of the drawing order one after
    // the other (the last ends foremost), or sends them to the back (the
    // last ends rearmost); recorded in the current undo group.
    void ReorderControls(const QStringList& names, bool toFront);

    // --- Undo ----------------------------------------------------------------
    void InitNewUndoGroup();
    // Before an action of about `changes` undo records (one per control it
    // adds, deletes or changes): true when it may go on. One too large for
    // the history is asked about first; when the user goes on, it runs
    // without undo, and the steps before it are gone too. The records the
    // action's step already holds count with it; an action already going
    // on without undo is not asked about again.
    bool RoomForUndo(qsizetype changes);
    void AddUndoCommand(qint32 CommandType, const QString& ControlName, qint32 SectionType,
                        const QString& PropertyName, const QVariant& OldValue, const QVariant& NewValue,
                        bool OldAbsent = false);
    // Whether the object does not hold the property itself (it reads the
    // property's default); names outside the property table count as held.
    static bool heldAbsent(const engine::PropertyBag& held, engine::ObjectKind kind, const QString& name);
    void dropRestoredDefault(const UndoRecord& record, const engine::PropertyBag& held, engine::ObjectKind kind,
                             const std::function<void(const engine::PropertyDef&)>& drop, bool derived = false);
    bool CanUndo() const;
    bool CanRedo();
    // Replays the last group (undo) or the next one (redo).
    void RunUndoAction(qint32 Action);
    UndoStore& Undo() { return m_undo; }
    const UndoStore& Undo() const { return m_undo; }

    // --- The report's property door -----------------------------------------
    // Every write records its undo record in the current group (the caller
    // opens it) and tells the view what to bring in line. Names in any case.
    QVariant Properties(const QString& sPropName);
    void SetProperties(const QString& sPropName, QVariant vNewValue);
    // The report's name cut to 30 characters for messages ("..." ends a cut).
    QString NameOfReport() const;
    QString ReportName() const;
    void SetReportName(const QString& name);
    qint32 GetReportWidth() const;
    // Clamped between what the controls need and what the page allows.
    void SetReportWidth(qint32 Width);
    // The engine's page-setup dialog; what the user changed is written
    // through this door (one record each in the current undo group). False
    // when the dialog was cancelled.
    bool PageSetup();
    // The paper bin of the first page; -1 when the printer lacks the bin.
    qint16 FirstPagePaperTray();
    void SetFirstPagePaperTray(qint16 value);

    // --- The band property door --------------------------------------------
    // Page settings shown on a band belong to the report, grouping
    // properties to the whole group level, the rest to the band's section.
    QVariant SectionProps(int Index, const QString& sPropName);
    // A band still bearing its default name in the language before a switch
    // (formerDefaults, DefaultBandNames read then) takes the default name of
    // the shown one; a group band also when it bears the default name of
    // another level ("Group header 1" and the like). A name the user gave
    // stays.
    void NameBandInLanguage(int Index, const QStringList& formerDefaults = {});
    // The default name of each band in the shown language, by band number.
    static QStringList DefaultBandNames();
    void SetSectionProps(int Index, const QString& sPropName, const QVariant& vNewValue);

    // --- The control property door ------------------------------------------
    // One control's property by the control's name; over several controls
    // their common value, "" where they differ (null entries are skipped).
    QVariant ControlProps(const QString& sPropName, const QString& sControlName) const;
    QVariant ControlProps(const QString& sPropName, const std::vector<const engine::ReportControl*>& controls) const;
    // A control's property as the user sees it, the door's read of one
    // control: what the control prints with (a control without a font name
    // of its own shows the report's; bold by FontBold alone shows weight 700).
    QVariant ShownControlValue(const engine::ReportControl& control, const QString& sPropName) const;
    // The door as the property grid and the commands use it: the control
    // named sControlName, else the selected controls (SelectedControls), of
    // them only the first with bOnlyFirstControl. The write records its undo
    // records in the current group and tells that the preview is out of
    // date (PreviewOutdated), whatever it wrote.
    QVariant ControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName) const;
    // What one write did to a control: the value went in (and was recorded),
    // the control held it already, or the report refused it (a name another
    // control bears, a value the property cannot take, no such control).
    enum class ControlWrite { Written, Unchanged, Refused };
    // The controls of one write through the door, by what it did to each.
    struct ControlWrites {
        int written = 0;
        int unchanged = 0;
        int refused = 0;
    };
    ControlWrites SetControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName,
                                  const QVariant& vNewValue);
    // Writes one control's property (told by the control's name).
    ControlWrite SetControlProperty(engine::ReportControl* control, const QString& PropertyName, QVariant NewValue);
    // The name of the undo record that keeps a control's embedded picture
    // (its bytes) when a chosen file replaces it; no property of the report.
    static inline const QString EmbeddedPictureRecord = QStringLiteral("(EmbeddedPicture)");

    // Place and size of controls, twips (top from the band's top); what is
    // not given stays. Each value that differs is written with its undo
    // record (Left, Top, Width, Height in that order) in the current group.
    // Changes too many for the undo history are asked about first; given
    // up, nothing is written and the views take the places the report
    // keeps (false).
    struct ControlGeometry {
        QString name;
        std::optional<double> left, top, width, height;
    };
    bool SetControlsGeometry(const std::vector<ControlGeometry>& changes);

    // --- Bands around their controls ---------------------------------------
    // A shown band (-1: every band) lower than its controls reach grows to
    // hold them, the new height written with its undo record; then
    // SectionFitted tells whether the bands must be stacked again (the band
    // grew, or forceRestack). Not while a replay runs, nor inside a fit.
    void FitSectionToControls(int Index, bool forceRestack);
    bool FittingSections() const { return m_fitting; }

    // --- New controls (ReportDocumentInsert.cpp) ------------------------------
    // The most controls a report holds in the editor: each one it shows
    // takes one of its window's design indices, which are 16-bit numbers
    // with 0 kept for the window's template.
    static constexpr int MaxControls = 32766;
    int ControlLimit() const { return m_controlLimit; }
    // A lower limit, between 1 and MaxControls (a window with a small index
    // space, as tests make it).
    void SetControlLimit(int limit);
    // The limit documents made from now on start with (tests make it small,
    // so that a report past it stays small); 0 puts MaxControls back.
    static void SetStartingControlLimit(int limit);
    // Whether count more controls fit into the report; when they do not,
    // ControlLimitReached is told and the caller changes nothing.
    bool RoomForControls(qsizetype count);
    // Snaps twips to the grid (direction 0 horizontal, 1 vertical).
    using GridSnap = std::function<qint32(double twips, int direction)>;
    // A control to make: its type, the name it should bear (empty or taken:
    // a new one), and the properties written in order after it was made
    // (a property the engine refuses is passed over).
    struct NewControl {
        qint32 type = 0;
        QString name;
        std::vector<std::pair<QString, QVariant>> properties;
        // One sticking out on the right is moved in, up to the left edge.
        bool keepInsideReport = false;
    };
    // Makes each control in band, told (ControlAdded) and
    // recorded in the current undo group; the controls made, in order (one
    // the engine refused is left out).
    std::vector<engine::ReportControl*> InsertControls(int band, const std::vector<NewControl>& controls);
    // One control made of data dropped from another program at (left, top)
    // of band (twips from the band's corner, snapped through snap): a label
    // of text, a rich-text field of text, an image of picture, an object
    // frame or a sub-report of the file at path. A picture ends at the
    // report's right edge keeping its shape; a picture is as large as
    // engine::pictureTwips says, a document without one fallbackSize.
    struct DroppedControl {
        int band = -1;
        int type = 0;
        double left = 0, top = 0;
        QString text;
        QImage picture;
        QString path;
        std::optional<QSizeF> fallbackSize;
    };
    engine::ReportControl* DropControl(const DroppedControl& drop, const GridSnap& snap);

    // --- The editor's clipboard (ReportDocumentClipboard.cpp) ---------------
    // "<tabulonclipboard>", each named control's "XMLStream" on a line of
    // its own, "</tabulonclipboard>": lines joined by LF, no LF at the end.
    QString ControlClipboardText(const QStringList& names) const;
    // Begins with the opening tag and ends with the closing one, exactly.
    static bool IsControlClipboardText(const QString& text);
    // Makes a control of each "control" element of the text, in band target
    // (-1: each in the band it was copied from); a taken name is replaced
    // by a new one, a control sticking out on the right is moved in. An
    // element whose band the report does not show, or that the engine
    // refuses, is skipped without a word. Each control is told
    // (ControlAdded) and recorded in the current undo group; the new
    // names in order.
    QStringList PasteControls(const QString& text, int target);
    // One control made from another program's clipboard: a label of text,
    // a rich-text field of rtf, an image of a picture (none when it has no
    // size), at the top left of band, sized through snap (twips, direction
    // 0 horizontal, 1 vertical); recorded in the current undo group.
    struct SinglePaste {
        int band = -1;
        int type = 0;
        QString text;
        QImage picture;
        // False when the paste would add nothing: no band, or a picture
        // without size.
        bool AddsControl() const;
    };
    engine::ReportControl* PasteSingleControl(const SinglePaste& paste, const GridSnap& snap);
    // Removes the named controls, each recorded (with its "XMLStream") in
    // the current undo group and told to the view (ControlRemoved).
    void DeleteControls(const QStringList& names);
    // --- Grouping levels ------------------------------------------------------
    // Moves the grouping level at header band Level one place, as one undo
    // step of its own.
    void MoveGroupLevel(qint16 Level, bool Up);
    // The replay of a level move; throws vb::Error when the engine refuses.
    void MoveGroupLevelTo(int from, int to) override;
    // A new grouping level without a field at header band header, grouped
    // on each value, or the level at header band header removed; outside
    // the undo history (the list of levels is rebuilt), the report changed.
    // False when the engine refused.
    bool AddGroupLevel(int header);
    bool RemoveGroupLevel(int header);

    // --- Connection memory and record sources ------------------------------
    // Keeps the connection the engine holds now as the old value of the
    // next connection write (after opening or creating the report).
    void RememberConnection();
    // The record sources of the report's connection, read once and kept
    // until the connection changes (an empty answer is asked again).
    const QStringList& RecordSources();
    bool RecordSourcesValid() const { return m_recordSourcesValid; }

    // --- Field lists -----------------------------------------------------------
    // The fields of report as the lists show them (empty without a report
    // or fields).
    static std::vector<document::FieldEntry> FieldsOf(const engine::Report* report);
    // The value list of a grouping on field: "groupdateby" for a date,
    // "grouptextby" for a text, "groupby" for any other field of the record
    // source; "" (the list stays as it is) without a field, data or such a
    // field (a group on an expression).
    QString GroupByListName(const QString& field) const;

Q_SIGNALS:
    // What an operation changed, once at its end.
    void Edited(const ReportChange& change);
    // A change was recorded or replayed: undo or redo may have become
    // possible or impossible.
    void UndoStateChanged();
    // The report's name or description changed: the window's caption.
    void CaptionChanged();
    // The report was renamed by its door: the report's tab.
    void ReportNameChanged(const QString& name);
    // The report's fields may differ (connection, record source).
    void FieldsChanged();
    // The grid settings of the report changed.
    void GridSettingsChanged();
    // The report was saved under fileName.
    void ReportSaved(const QString& fileName);
    // What the window that shows the document brings in line, in the order
    // of the document's steps (direct connections).
    // Band sizes or the report width changed: the bands are stacked again.
    void LayoutChanged();
    // What the preview shows is out of date; rebuild when the printed
    // layout changed, else a repaint will do.
    void PreviewOutdated(bool rebuild);
    // What the preview shows must be rebuilt; the caller of the write asks
    // for the refresh.
    void PreviewRebuildNeeded();
    // A property of the grouping level at header band `header` changed.
    void GroupLevelChanged(int header, const QString& sPropName, const QVariant& value);
    // The grouping level now at header band `to` was moved there: the
    // bands are stacked again and the groups list selects it.
    void GroupLevelMoved(int to);
    // The controls' drawing order changed: the view stacks its controls as
    // the report draws them.
    void DrawingOrderChanged();
    // A band property was written (or, for a group's "ValueSource", is
    // about to be): the band shows it.
    void SectionPropertyChanged(int Index, const QString& sPropName, const QVariant& value);
    // Band Index (-1: every band) was fitted around its controls; restack:
    // the bands below it (every band for -1) are stacked again.
    void SectionFitted(int Index, bool restack);
    // Controls by name. Before the engine takes a value of a shown property.
    void ControlPropertyChanging(const QString& name, const QString& upperName, const QVariant& value);
    // After: what shows the control takes over what the engine holds.
    void ControlPropertyChanged(const QString& name);
    // The controls' place or size was set (the rest of what they show is
    // unchanged); told once for all controls of one write, also for those
    // already where they were set.
    void ControlsGeometryChanged(const QStringList& names);
    // A control came into the report (made, pasted or brought back).
    void ControlAdded(const QString& name);
    // A control was put into band.
    void ControlMovedToSection(const QString& name, int band);
    void ControlRenamed(const QString& oldName, const QString& name);
    // The control's type changed (after its content was converted).
    void ControlTypeChanged(const QString& name);
    void ControlPictureChanged(const QString& name, const QImage& picture);
    // The control of that name is gone from the report.
    void ControlRemoved(const QString& name);
    // A rename was refused: the name is taken.
    void ControlNameNotUnique();
    // Controls were not added: the report would hold more than limit.
    void ControlLimitReached(int limit);
    // A picture file was not taken into a control (path as resolved): its
    // picture would never be decoded. Told once per write of the selection.
    void PictureFileRefused(const QString& path, const engine::PictureDecoder::Refused& refused);
    // A replay started (busy, drawing hidden), ended (on every path: the
    // layout brought in line) or failed (after the end: a record could not
    // be replayed).
    void ReplayStarted();
    void ReplayEnded();
    void ReplayError(const vb::Error& error);

private:
    // Notes what a write changed: told at once, or at the end of the
    // operation under way.
    void noteChange(const ReportChange& change);
    void noteControl(const QString& name, const QString& property);
    void noteUpperControl(const QString& name, const QString& upperProperty);
    void noteUpperControls(const QStringList& names, const QSet<QString>& upperProperties, bool distinct);
    void noteBand(int band);
    // A band the editor made gets a height to drop controls into (when it
    // has none) and, when it has no name, its kind's name in the user's
    // language, made unique in the report.
    void fitOutNewBand(int band, qint32 height);
    void noteReport(const QString& property);
    // A write that changed the printed layout: the pages the engine keeps
    // are laid out anew the next time they are shown, also when the
    // preview is hidden now and shown again later.
    void outdatePages();
    // The pages outdated and the preview asked to rebuild: at once, or with
    // the places of a replay's run of records.
    void previewRebuildNeeded();
    static QString upperPropertyName(const QString& name);
    void noteAdded(const QString& name);
    // A new control takes the size of twips, snapped; one that then sticks
    // out on the right ends at the report's right edge, keeping its shape.
    // Pasted and dropped pictures are sized here alike.
    void sizeToPicture(engine::ReportControl& control, const QSizeF& twips, const GridSnap& snap, const QString& source);
    void noteRemoved(const QString& name);
    // After a write of FontBold or FontWeight (written) the other agrees.
    void followBold(engine::ReportControl& control, const QString& written);

    // A path written in the form a save under fileName keeps it in, how to
    // put it back, and whose property it is ("" control: the report's).
    struct RebasedPath {
        std::function<void()> restore;
        QString control;
        QString property;
    };
    std::vector<RebasedPath> rebasePaths(const QString& fileName);
    // After the save: the history follows the report's move, the views the
    // paths written.
    void pathsRebased(const std::vector<RebasedPath>& rebased, const QString& oldFileName, const QString& newFileName);
    // Replay of the undo records.
    void BeginReplay() override;
    void ReplayPropertyChange(const UndoRecord& record, const QVariant& value, bool undo) override;
    void RemoveControl(UndoRecord& record) override;
    void RecreateControl(const UndoRecord& record) override;
    void MoveControlToSection(const UndoRecord& record, const QVariant& section) override;
    void SetDrawingOrder(const QStringList& names) override;
    void EndReplay() override;
    void ReplayFailed(const vb::Error& error) override;
    // The controls a replay made again, in the order it made them, each
    // with the place in the drawing order its record names (-1: none). They
    // are put there together, and announced, before anything else of the
    // replay runs: put there one by one, each would move all behind it.
    struct RecreatedControl {
        engine::ReportControl* control;
        int position;
    };
    std::vector<RecreatedControl> m_recreated;
    // The controls a replay takes out, in the order of their records: they
    // go together before anything else of the replay runs, each record
    // told the place the control had at its turn.
    struct RemovedControl {
        engine::ReportControl* control;
        UndoRecord* record;
    };
    std::vector<RemovedControl> m_removing;
    std::unordered_map<const engine::ReportControl*, qint32> m_designLinks;
    // A control that goes takes its link along (another may be made where
    // it lay).
    void unlink(const engine::ReportControl* control) { m_designLinks.erase(control); }
    std::unordered_set<const engine::ReportControl*> m_removingNow;
    void removePending();
    // For controls taken out one after the other in this order, the place
    // in the drawing order each has at its turn; -1 for one the report
    // does not hold.
    std::vector<qint32> placesOneByOne(const std::vector<engine::ReportControl*>& controls) const;
    // Also tells the places a replay collected, unless told to keep them
    // for the record that comes (a new place of its own).
    // Takes out the controls pending removal first unless told to keep them.
    void placeRecreated(bool tellPlaces = true, bool removals = true);
    // A control's new place (its left or top), told to the views at once,
    // or within a replay collected and told for a run of records together:
    // an undo of a move puts back a thousand places.
    void tellPlaced(const QString& name);
    void replayPlace(engine::ReportControl& control, const document::GeometrySide& side, const QVariant& value);
    void tellReplayPlaces();
    bool m_replaying = false;
    // A write of the selection tells a refused picture file once, not once
    // per control.
    bool m_pictureRefusalOnce = false;
    bool m_pictureRefusalTold = false;
    // Whether the picture file `path` (resolved) is refused before anything
    // is written, told when so: every way a picture file is set (the
    // report's picture, an image control's, an object frame's document)
    // asks this one question, the one a page answers when it draws the
    // picture: a frame shows nothing of a file that holds no picture. A
    // file that cannot be read is left to the write, which takes nothing
    // from it.
    bool refusesPictureFile(const QString& path);
    QStringList m_replayPlaced;

    // The control names in drawing order (first drawn first).
    QStringList drawingOrder() const;
    // Tells the view and the listeners of a new drawing order.
    void drawingOrderChanged(const QStringList& before);
    void passToSubProps(engine::Report* parent);
    void setConnection(const QString& sPropName, const QVariant& vNewValue);
    void connectionChanged();
    void resizeLayoutBandToPage();
    // The report's embedded picture after a picture file was chosen; `held`
    // is the one it held before.
    void takeChosenReportPicture(const QByteArray& held);
    // Each true when the printed layout changed.
    bool setGroupProperty(int Index, const QString& sPropName, const QVariant& vNewValue);
    bool setBandProperty(int Index, const QString& sPropName, QVariant vNewValue);
    bool removeControlsOfBands(int first, int second, QStringList& removed);
    void moveGroupLevel(int from, int to);
    void groupLevelsChanged(int header);
    void convertControlType(engine::ReportControl& control, qint32 newType, std::optional<QString>& pendingSourceDocument);
    // Steps of SetControlProperty: what kind of write it is (false when it is
    // refused), what follows the written value, and an object frame's
    // picture read from its document.
    struct ControlWriteKind {
        bool rebuild = false; // the printed layout changes
        bool forced = false;  // written even when the value is the one held
        std::optional<QString> pendingSourceDocument; // image -> object frame
    };
    bool prepareControlWrite(engine::ReportControl& control, const QString& upper, const QVariant& oldValue,
                             const QVariant& newValue, ControlWriteKind& kind, const vb::ResumeNext& goOn);
    void followControlWrite(engine::ReportControl& control, const QString& upper, const QVariant& newValue,
                            const ControlWriteKind& kind, const vb::ResumeNext& goOn);
    void readSourceDocument(engine::ReportControl& control, const QVariant& newValue);
    // Writes the formatting at the start of the control's rich text; its plain text.
    QString takeOverRichTextFormat(engine::ReportControl& control);
    // Grows a shown band to hold its controls; true when it grew.
    bool growSectionToFit(int Index);
    // The report's hand-on waits for the open edits.
    void listenToHandOn();

    ReportDocumentView& m_view;
    bool m_handOnRefused = false;
    engine::Report* m_report = nullptr;
    int m_controlLimit = startingControlLimit();
    static int& startingControlLimit();
    bool m_isNewReport = false;
    // The report's file as this document last read or wrote it.
    struct FileStamp {
        QString path;
        quint64 device = 0, inode = 0;
        qint64 size = -1, seconds = 0, nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);
    FileStamp m_fileStamp;
    qint16 m_parentReportID = 0;
    QStringList m_memoryOnlyProps;
    UndoStore m_undo;
    // The connection as the engine held it after opening or the last
    // connection write, by upper-cased name ("CONNECT", "CONNECTION"): the
    // old value of the next write, which the engine's own dialog may have
    // overwritten already.
    QHash<QString, QVariant> m_knownConnection;
    QStringList m_recordSources;
    bool m_recordSourcesValid = false;
    int m_operationDepth = 0;
    bool m_rebuildPending = false;
    bool m_fitting = false;
    ReportChange m_pending;
    ReportSelection m_selection{*this};
};

Q_DECLARE_METATYPE(ReportChange)
