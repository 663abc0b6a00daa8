#pragma once
// One open report: its properties, bands and controls, its file, its data
// connection and the events it raises.
//
// Output (ReportRenderer and the files beside it): the preview inside a host,
// printing, PDF and PNG export, the page setup and expressions. What needs a
// user interface (dialogs, the preview, the progress window, the printer)
// goes through the front end the program installs (ReportFrontEnd.h).
//
// Paper bins (PaperBins, PaperBinName): Qt lists no paper bins on this
// platform, so an installed printer offers its automatic feed only.

#include "common/engine/ReportCollections.h"
#include "common/engine/ReportPicture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace engine {

class PropertyBag;
class ReportControl;
class ReportData;
class ReportPreviewView;
class ReportRenderer;
class ReportSection;

// What the connection dialog hands back.
struct ConnectionChoice {
    QString databasePath;
    QString recordSource; // a table or view name, or a SELECT statement
};
// The dialogs of the connection and of export, in place of the front end's
// (tests replace them); an empty hook puts the front end's dialog back.
// The connection hook answers nullopt when cancelled; the export hook the
// file name ("" cancels).
using ConnectDialogProvider = std::function<std::optional<ConnectionChoice>(Report& report)>;
using ExportDialogProvider = std::function<QString(Report& report, const QString& format)>;
// The full export dialog: shows the settings (ReportExport.h), lets the
// user change them and answers whether they confirmed.
struct ExportSettings;
using ExportSettingsDialogProvider = std::function<bool(Report& report, ExportSettings& settings)>;

// How far a long layout, export or print of a report has come. The handler
// that receives it may cancel the work, which then fails with errCancelled.
struct RenderProgress {
    // Open: the report's pictures are read while it opens.
    enum class Stage { Layout, Output, Open };
    Stage stage = Stage::Layout;
    int pages = 0; // laid out (Layout), written (Output) or pictures read (Open) so far
    int total = 0; // pages to write (Output); 0 while laying out
    // A layout starts with reading the records: how many arrived so far
    // while the record source runs; -1 once they are read.
    int records = -1;
    bool cancel = false;
};
// Called now and then while a report is opened, laid out, exported or printed (tests
// replace it). An empty handler puts back the front end's: a progress window
// that shows when the work lasts longer than a moment, with a Cancel button.
using RenderProgressHandler = std::function<void(Report& report, RenderProgress& progress)>;

class Report : public QObject {
    Q_OBJECT
public:
    ~Report() override;

    // Report properties by name (also the default member). Besides the table
    // properties: "ReportID", "FileName", "ZippedFile", "Fields",
    // "FieldDescriptions" (joined by "|"), "RecordSources" (QStringList),
    // "ConnDesc", "IsSubReport", "NewGroup" (a control group number no
    // control uses yet), "ReportWidth", "XMLImage", "OLEImagesLoaded"
    // (read only: the open took pictures of object frames from the
    // converter's picture side file, which no save has put into a report
    // file yet), "PicturesNotShown" (read only: how many of the report's
    // embedded pictures show a placeholder, being beyond the decoding
    // budget; they are kept unchanged); "!name" the raw attribute; "#NAME"
    // for a name the report lacks.
    QVariant GetProperty(const QString& name) const;
    bool SetProperty(const QString& name, const QVariant& value);
    QVariant operator[](const QString& name) const { return GetProperty(name); }

    bool Changed() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    bool DesignMode() const { return m_designMode; }
    void SetDesignMode(bool designMode) { m_designMode = designMode; }
    // "" until the report was opened from or saved to a file.
    QString FileName() const { return m_fileName; }
    qint32 ReportID() const { return m_id; }

    // Writes ".tlp"/".tlt" (XML) or ".tlz" (zip) by the extension, through a
    // temporary file that replaces the target only when complete. An empty
    // name saves to FileName. False (and Error) on failure; the old file stays.
    bool Save(const QString& fileName = QString());

    ReportControls* Controls() const { return m_controls; }
    ReportSections* Sections() const { return m_sections; }

    // ControlType -1 makes an untyped control for "XMLStream" to fill. An
    // empty name takes NewControlName. nullptr (and Error) when refused:
    // unknown band or type, or a name already used.
    ReportControl* AddControl(int sectionType, int controlType, const QString& name = QString());
    QString NewControlName(int controlType) const;
    bool RemoveControl(const QString& name);
    // Removes these controls of the report at once, in one pass over the
    // drawing order (one by one, each leaves the middle of it); those the
    // report does not hold are left alone. How many it removed.
    int RemoveControls(const std::vector<ReportControl*>& controls);
    // Puts the control at that place of the drawing order (0 is drawn
    // first; beyond the end the last place). False when there is no such control.
    bool PlaceControl(const QString& name, int position);
    // Puts the controls into this drawing order (first drawn first) in one
    // step: the list holds each of the report's controls once. False, and
    // the order kept, for any other list.
    bool ArrangeControls(const std::vector<ReportControl*>& order);
    void RenameControl(const QString& oldName, const QString& newName, bool& ok);
    void IsUniqueName(const QString& name, bool& unique) const { unique = IsUniqueName(name); }
    bool IsUniqueName(const QString& name) const;

    // Twips.
    qint32 ReportWidth() const;
    void SetReportWidth(qint32 width);
    qint32 MinReportWidth() const;
    qint32 PageWidth() const;
    qint32 PageHeight() const;
    // The report's paper code when its page is A4 in place of a code that
    // is not known (and it gives no paper size of its own).
    std::optional<int> unknownPaperCode() const;
    // Paper bins of the report's printer; "" when there is no such bin.
    QString PaperBinName(int index) const;
    // The bins of a printer ("" the report's "PrinterName"), as the front
    // end knows them; none without a front end. engine::FillPaperBins (the
    // engine UI library) puts them into a list control.
    QStringList PaperBins(const QString& printerName = QString()) const;
    // Lists the bins of a printer in place of the front end's (an empty
    // provider puts the front end's list back).
    static void setPaperBinProvider(std::function<QStringList(const QString& printerName)> provider);

    // Groups: level is the header band (2..11). AddGroup takes the number of
    // levels + 2 (appends) or an existing level (inserts before it).
    ReportSection* AddGroup(int level, const QString& expression);
    bool RemoveGroup(int level);
    bool MoveGroup(int level, bool up);
    int GroupLevelCount() const;

    // A sub-report file: as given when absolute, else against the report's
    // folder, then the program folder. Only ever opened as a report.
    QString ResolvePath(const QString& path) const;
    // The form the report keeps a chosen file in: relative to the report's
    // folder when the file lies in that folder or below it, so that the
    // folder can move with its files; any other path as given. A report
    // without a file keeps every path as given.
    QString StoredPath(const QString& path) const;
    // The same for a report kept in `folder` ("" none).
    static QString StoredPathIn(const QString& folder, const QString& path);

    // The controls in the order "GetFriendObject" names: "SortedControls"
    // (band, then top, then left) or "BackSortedControls" (the reverse).
    ReportControls* FriendObject();
    // The controls in "SortedControls" order, without filling the friend
    // collection or touching "GetFriendObject".
    std::vector<ReportControl*> sortedControls() const;

    // Data: the record source of the stored "Connection" (a SQLite file,
    // opened read-only). Data() opens it silently when needed.
    ReportData* Data();
    // Data() for a new layout: a database or record source that failed
    // before is tried again (the file may be back), where Data() alone
    // keeps its answer until the connection changes.
    ReportData* DataForLayout();
    // Why the last Data() found no database or record source: empty when
    // it found both.
    const QString& dataError() const { return m_dataError; }
    void ResetData();
    void ResetConnection();
    void Connect(bool showDialog, bool& result);
    // The connection dialog's choice, nothing written (none when cancelled).
    std::optional<ConnectionChoice> ChooseConnection();
    static void setConnectDialogProvider(ConnectDialogProvider provider);

    // Preview, print, export, expressions: see the note at the top.
    // ShowPreview draws the pages inside `host` (embedded; for the front
    // end's preview a widget) or in a window of its own; the page shown is
    // "PreviewPage". RebuildPreview reads the data and lays the pages out
    // again, then shows "PageAfterRefresh"; RepaintPreview draws the current
    // page anew from the controls.
    void ShowPreview(QObject* host, bool embedded = true);
    void ClosePreview(bool cancel = false);
    void RebuildPreview();
    void RepaintPreview();
    void ResizePreview();
    bool PreviewVisible() const;
    // The preview on show; nullptr when there is none.
    ReportPreviewView* previewView() const;
    // Printing. fromPage/toPage: 1-based, 0 the first / the last page.
    // showDialog: the print dialog, started from these values, chooses the
    // printer and may change them. copies: below 1 counts as 1. collate:
    // whole copies one after the other. mode: 1 the pages fromPage..toPage,
    // 2 only the page the preview shows ("PreviewPage"); any other value is
    // an error. The report's "PrinterName" and "Duplex" go to the printer.
    // Pages are laid out anew from the data. False (and Error) on failure,
    // also when no front end offers a printer; False without Error when the
    // dialog was cancelled.
    bool PrintOut(int fromPage = 0, bool showDialog = true, int toPage = 0, int copies = 1, bool collate = true, int mode = 1);
    // Export to PDF or PNG pictures (ExportSettings in ReportExport.h).
    // format: "PDF", "PNG", "" by the file's extension (else PDF).
    // fileName: the target; "" lets the dialog propose the report's name
    // (without a dialog "" is an error). options: "name=value;..." with
    // "Resolution" (PNG dots per inch, 36..1200, default 150) and "Title"
    // (PDF title, default the report's "Description", else its "Name").
    // showDialog: the export dialog, filled with all these values, chooses
    // the file, format, pages, resolution and whether to open the file.
    // range: 1 all pages, 2 the one page `page` (0 the preview's page),
    // 3 from `page` (0 page 1) to the last. openAfter: open the written file
    // in the desktop's viewer, only when the dialog was shown (an export
    // without a dialog runs unattended). overwrite: False keeps an existing
    // file and fails. refresh: True reads the data and lays the pages out
    // anew, unless a preview shows pages laid out from the report as it is
    // now: those are written, drawn anew as a repaint draws them. False
    // writes the pages as last laid out (as the preview shows them), drawn
    // anew the same way. False (and Error) on failure, with no file written;
    // False without Error when the dialog was cancelled.
    bool Export(const QString& format = QString(), const QString& fileName = QString(), const QString& options = QString(),
                bool showDialog = true, int range = 1, bool openAfter = true, int page = 0, bool overwrite = true, bool refresh = true);
    // The page-setup dialog of the front end; ok False when cancelled (or
    // without a front end).
    void PageSetup(bool& ok);
    // The value of an expression for the first record (sums over all
    // records); an invalid expression gives Empty and the error text. For
    // the value of a control (`control`) or a text of a band (`section`),
    // as the page shows it where that band first prints: its record, the
    // records of its sums, its page; the control's own name in it refers
    // to itself.
    QVariant Evaluate(const QString& expression, QString& errorText, int section = -1, const QString& control = QString()) const;
    static void setExportDialogProvider(ExportDialogProvider provider);
    static void setExportSettingsDialogProvider(ExportSettingsDialogProvider provider);
    static void setRenderProgressHandler(RenderProgressHandler handler);
    // How long a layout or output runs before the progress window shows.
    static constexpr int ProgressDelayMs = 500;

    // The renderer of the last layout; made and laid out when needed (or
    // again with `rebuild`). Never null; its errors go to the Error event.
    // A cancelled layout leaves a renderer without pages (errCancelled).
    // While a layout or output runs (its progress window lets events
    // through), a call gets the renderer in force and lays out nothing.
    ReportRenderer& renderer(bool rebuild = false);
    // A layout or output of this report is running.
    bool isRendering() const { return m_layingOut || m_writing; }
    // Closed while a layout or output runs (from an event its progress
    // window let through): the run is cancelled and the report deleted
    // when the run has ended. Used by ReportEngine::CloseReport.
    bool closeWhenIdle();
    // Set for a report read as the sub-report of another ("IsSubReport").
    void setSubReport(bool subReport) { m_isSubReport = subReport; }
    bool isSubReport() const { return m_isSubReport; }
    // Set by the open when the side file gave object frames their pictures.
    void setOleImagesLoaded(bool loaded) { m_oleImagesLoaded = loaded; }
    // The controls a drag in the editable preview touched, as one collection
    // owned by the report (replaced by the next drag).
    ReportControls* previewSelection(std::vector<ReportControl*> controls);
    // Raises an Error for each error the renderer met that was not told
    // since the pages were laid out, or since the preview or an output began
    // to draw them: each once, however many pages meet it; the pictures not
    // shown as one Error that names them all. Errors met while
    // a page is drawn outside a run (the preview paints it) are told once
    // control is back in the event loop.
    void reportRenderErrors();

    // The report's own embedded picture (the page background a converted
    // report brings along); "XMLImage" gives it as base64 text.
    QImage Image() const { return fittedPicture().image(); }
    void SetImage(const QImage& image);
    const ReportPicture& picture() const { return m_picture; }
    void setPicture(const ReportPicture& picture);
    // The page behind which it shows, by "PictureSizeMode" and "PictureAlignment".
    PictureFit pictureFit() const;
    // The picture decoded for the page it is shown on now.
    const ReportPicture& fittedPicture() const;
    // Decodes the pictures of this report within its budget.
    PictureDecoder& pictureDecoder() { return m_pictureDecoder; }
    // A picture file a control links to, as the design view shows it: read
    // and decoded through this report's decoder once per way of showing it,
    // so every control showing it shares one image of no more than its box
    // needs. A file changed on disk since is read again; null for a file
    // that is not read or holds no picture.
    QImage linkedPicture(const QString& path, const std::optional<PictureFit>& fit);
    // Embedded pictures (the report's and its controls') that show the placeholder.
    int picturesNotShown() const;
    // Raises the Error that says `count` pictures were kept but are not shown.
    void tellPicturesNotShown(int count);
    // The attribute values of the opened file that did not fit their
    // property's type, each as its element, attribute and text; those
    // properties read their defaults (and a save writes them so).
    const QStringList& badValues() const { return m_badValues; }
    // Why the pictures beside the opened file (its side file) were left out,
    // in the user's language: the side file is no regular file or too
    // large. Empty when they were read or there are none.
    const QString& picturesLeftOut() const { return m_picturesLeftOut; }
    void setPicturesLeftOut(const QString& why) { m_picturesLeftOut = why; }

    // Engine side.
    const PropertyBag& properties() const;
    PropertyBag& properties();
    const QStringList& foreignChildren() const { return m_foreign; }
    void raiseError(qint32 number, const QString& description);
    void markChanged()
    {
        m_changed = true;
        ++m_edits;
    }
    bool moveControlToSection(ReportControl* control, int sectionType);
    void bringToFront(ReportControl* control, bool front);
    bool renameInIndex(ReportControl* control, const QString& newName);
    ReportSection* ensureSection(int index);
    int controlCountIn(int sectionType) const;
    QString folder() const;

Q_SIGNALS:
    // Out arguments are references: connect directly (same thread).
    void AskForConfirm(const QString& message, bool& confirm);
    void Error(qint32 number, const QString& description);
    void MouseOverPreviewControl(QObject* object, QVariant& value);
    void PreviewClosed(bool& cancel);
    // The report is about to be saved, printed, exported, previewed or set
    // up for its pages: whoever holds an edit not yet written brings it in
    // now. cancel: an edit was refused; nothing is written or handed on.
    void HandingOn(bool& cancel);
    void SectionDropped(int index);
    void ShowDesignControl(QObject* object);

private:
    friend class ReportEngine;
    friend class ReportXmlReader;
    Report(qint32 id, QObject* parent);
    void createFixedSections();
    // Asks the HandingOn listeners first; false when one refused.
    bool mayHandOn();
    std::pair<qint32, qint32> pageSize() const;
    std::pair<qint32, qint32> paperOfCode() const;
    ReportControl* createControl(const QString& name, int type, int section);
    void appendControl(ReportControl* control);
    void shiftGroupLevel(int fromHeader, int toHeader);
    void dropSection(int index);
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    qint32 m_id;
    QString m_fileName;
    bool m_changed = false;
    bool m_designMode = false;
    std::unique_ptr<PropertyBag> m_props;
    ReportControls* m_controls;
    ReportSections* m_sections;
    ReportControls* m_friends = nullptr;
    ReportControls* m_previewSelection = nullptr;
    ReportData* m_data = nullptr;
    // Kept so that a failing database is reported once, not on every read
    // of "Fields", until the connection or the record source is reset.
    enum class DataState { Unknown, Ready, Failed } m_dataState = DataState::Unknown;
    QString m_dataError;
    QStringList m_foreign;
    // The view of ShowPreview; m_previewObject ends with it.
    QPointer<QObject> m_previewObject;
    ReportPreviewView* m_previewView = nullptr;
    std::unique_ptr<ReportRenderer> m_renderer;
    bool m_isSubReport = false;
    bool m_oleImagesLoaded = false;
    // What reportRenderErrors told of the pages in force; a new layout and
    // each preview or output that draws them anew tells again.
    QSet<QString> m_toldRenderErrors;
    bool m_renderErrorsPending = false;
    // A print or export whose dialog is still to come tells what its pages
    // lack only once the user goes on with it.
    int m_renderErrorsHeld = 0;
    struct HeldRenderErrors {
        explicit HeldRenderErrors(Report& report) : m_report(report) { ++m_report.m_renderErrorsHeld; }
        ~HeldRenderErrors() { --m_report.m_renderErrorsHeld; }
        HeldRenderErrors(const HeldRenderErrors&) = delete;
        HeldRenderErrors& operator=(const HeldRenderErrors&) = delete;
        Report& m_report;
    };
    void forgetToldRenderErrors() { m_toldRenderErrors.clear(); }
    // The renderer, whose errors met while pages are drawn are told.
    std::unique_ptr<ReportRenderer> makeRenderer();
    // Changes made to the report, its sections and controls, counted; the
    // count the pages in force were laid out at.
    quint64 m_edits = 0;
    quint64 m_editsAtLayout = 0;
    // The preview shows pages laid out from the report as it is now.
    bool previewPagesCurrent() const;
    // Decoded again when the page changes; its bytes never change.
    mutable ReportPicture m_picture;
    QStringList m_badValues;
    QString m_picturesLeftOut;
    mutable PictureDecoder m_pictureDecoder;
    struct LinkedPicture {
        QDateTime modified; // of the file when it was read
        qint64 size = 0;
        ReportPicture picture;
    };
    // path, box, size mode, alignment; -1 for the whole picture
    using LinkedKey = std::tuple<QString, int, int, int, int>;
    std::map<LinkedKey, LinkedPicture> m_linkedPictures;

    // One layout or output of the report. The outermost run starts the clock
    // of the progress window and closes the window at its end.
    class RenderRun {
    public:
        explicit RenderRun(Report& report);
        ~RenderRun();
        RenderRun(const RenderRun&) = delete;
        RenderRun& operator=(const RenderRun&) = delete;

    private:
        Report& m_report;
    };
    void reportProgress(RenderProgress& progress);
    int m_renderRuns = 0;
    bool m_cancelRequested = false; // in the present run
    bool m_closePending = false;
    bool m_layingOut = false;
    bool m_writing = false;
    QElapsedTimer m_runClock;
    QElapsedTimer m_progressShown; // valid while the front end shows progress
};

} // namespace engine
