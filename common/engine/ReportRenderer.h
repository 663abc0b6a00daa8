#pragma once
// Turns a report and its records into pages.
//
// layout() reads the records and decides where every band goes: report
// header once, page header and footer on each page (by the report's
// "PageHeader"/"PageFooter" rules), group headers and footers where a group
// level's value changes, the detail band once per record (once when there is
// no record), the report footer once. It only measures bands that can grow
// or shrink, so a long report is laid out quickly; the draw items of a page
// are made when the page is asked for (page()) and kept in a small cache.

#include "common/engine/EngineTypes.h"
#include "common/engine/LongText.h"
#include "common/engine/Report.h"
#include "common/engine/ReportData.h"
#include "common/engine/ReportPages.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRendererData.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace expr {
class Expression;
struct Node;
}

class ReportControl;
class ReportSection;

class ReportRenderer {
public:
    explicit ReportRenderer(Report& report);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    // False with an error text when the records cannot be read or the
    // progress handler cancelled the layout (then there are no pages).
    bool layout(QString& error);
    // Long work: the handler hears how far a layout has come, now and then,
    // and may cancel it. Sub-reports report through their main report.
    using ProgressHandler = std::function<void(RenderProgress& progress)>;
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // Tells the handler how far the work has come (an output tells pages
    // written of `total`); true when it cancels.
    bool progress(RenderProgress::Stage stage, int done, int total = 0);
    // The last layout was cancelled.
    bool cancelled() const { return m_cancelled; }
    // Long work inside one control (a long rich text read and measured a
    // piece at a time) asks between its pieces: the handler hears of the
    // layout or run, and true once it was cancelled.
    bool workStopped();
    // Pages drawn between beginDrawRun and endDrawRun belong to a run the
    // handler may cancel (an output, the first page of a preview): while
    // their values are worked out the handler hears the run's stage, and a
    // cancel ends the page being drawn at once (it is not kept). Pages drawn
    // outside a run (a repaint of the preview) ask no one.
    void beginDrawRun(RenderProgress::Stage stage, int total = 0);
    void endDrawRun();
    // The handler cancelled the open run while a page was drawn.
    bool drawCancelled() const { return m_drawCancelled; }
    // After a run cancelled while the first page was drawn: the report has
    // no pages, as after a cancelled layout.
    void dropCancelledPages();
    // A page was asked for while another was drawn and not given (see
    // page()); true once after that, so the view asks again.
    bool takeRefusedPage() { return std::exchange(m_pageRefused, false); }
    // Why the last layout failed: errCancelled, errRecordSourceFailed or
    // errNoRoomOnPage; 0 after one that succeeded.
    qint32 failureNumber() const { return m_failure; }
    int pageCount() const { return int(m_pages.size()); }
    QSize pageSize() const { return m_pageSize; } // twips
    // 1-based; an empty page outside the range.
    const ReportPage& page(int number);

    // The value of an expression for the first record, sums over all
    // records, and names of text boxes read as their values. With a band
    // (`section`, -1 none) of a laid out report: as that band sees it where
    // it first prints, its record, the records its sums cover and its page.
    // With `as`, the text is that control's value: a name of the control in
    // it refers to itself.
    QVariant evaluate(const QString& text, QString& error, int section = -1, const ReportControl* as = nullptr);
    // Only the records whose child fields equal the values (a sub-report
    // linked to the record of its main report).
    void setLinkFilter(const QStringList& childFields, const std::vector<QVariant>& values);
    // The report's bands one below the other without pages (a sub-report
    // inside a control); items relative to the top left corner. Kept until
    // the link filter changes, as a sub-report is measured and drawn for
    // each record of its main report.
    std::vector<DrawItem> flow(qint32& height);

    const RecordSet& records() const { return m_records; }
    // Whether the records were read from the report's present connection
    // and record source, and the database file has not changed since.
    bool readsCurrentSource() const;
    // Whether the database file the records came from is as it was then.
    bool dataUnchanged() const;
    // After edits that keep the layout: the controls are read again and the
    // pages drawn anew.
    void refreshItems();
    // Errors met while rendering: "control: error", each once; those of a
    // sub-report are told by the renderer of the main report, their control
    // named after the sub-report's file ("sub.tlp: control: error").
    const QStringList& errors() const { return m_errors; }
    // Told of each error met outside a layout (while a page is drawn), when
    // it is first met; the errors of the kept layout stay, those of its
    // pages are met again when refreshItems has them drawn anew.
    void setErrorHandler(std::function<void()> handler) { m_errorHandler = std::move(handler); }
    // The Error number of errors()[i]: errStatus for an expression that
    // failed, another number for what keeps a part of the report from
    // printing (a sub-report that contains itself).
    qint32 errorNumber(qsizetype i) const { return m_errorNumbers.value(i, errStatus); }

    // A value follows at most this many references to other text boxes;
    // a longer chain is an error of the boxes at its head.
    static constexpr size_t MaxValueChain = 256;
    // Sub-reports print inside sub-reports this many levels deep, no deeper.
    static constexpr int MaxSubReportDepth = 7;
    // A report prints no more sub-report controls than this, over all its
    // levels: a few files that each name the next many times would
    // otherwise multiply into millions of copies. Each of them reads its
    // records; all of them together hold no more than MaxRecordBytes.
    static constexpr int MaxSubReports = 1000;
    // The least room a page leaves across and between its margins (and
    // between its page header and footer): about one line of text in the
    // size a text takes when none is set.
    static constexpr qint32 MinimumRoom = 200;
    // The largest side of a page: 200 inches, beyond which PDF viewers stop.
    static constexpr qint32 MaximumPageSide = 288000;
    // Why paper and margins (twips) leave nothing to print on; empty when
    // they leave room.
    static QString pageSetupError(QSize page, qint32 left, qint32 top, qint32 right, qint32 bottom);
    // The paper (turned as printed) and margins of a report, twips.
    struct PageSetup {
        QSize page;
        qint32 left = 0, top = 0, right = 0, bottom = 0;
    };
    static PageSetup pageSetupOf(const Report& report);
    // A control a print leaves out and names: one that starts at or beyond
    // the paper's right edge, leftMargin and paperWidth apart.
    static bool startsBeyondPaper(const ReportControl& control, qint32 leftMargin, qint32 paperWidth);
    // A control of a band that prints (the layout grid is none).
    static bool inPrintedSection(const ReportControl& control);
    // What a print of the report leaves out, known before its records are
    // read: why it prints no page at all (pageSetupError), else the
    // controls that start beyond the paper.
    struct PrintFit {
        QString pageError;
        QStringList controlsLeftOut;
    };
    static PrintFit printFit(const Report& report);

    // Engine side: parts used by the files of the renderer.
    struct Scope {
        int row = -1;   // current record, -1 none
        int first = 0;  // records a sum covers: [first, last)
        int last = 0;
        int page = 1;
    };
    // What the renderer reads of a control for each of its items, read
    // once and read again only after the control or the report changed.
    struct ControlStyle {
        quint64 revision = 0;       // of the control's properties when read
        quint64 reportRevision = 0; // of the report's (the font it falls back to)
        QRect rect;                 // twips in the band, as designed
        bool visible = true;
        bool canGrow = false;
        bool canShrink = false;
        bool hideDuplicates = false;
        QString valueSource;
        QString printCondition;
        QString format;
        QString caption;
        int runningSum = 0;
        int decimalPlaces = 0;
        int alignment = 0;
        int backStyle = 0;
        int borderStyle = 0;
        int borderWidth = 0;
        QColor foreColor;
        QColor borderColor;
        QColor backColor;
        QFont font;
    };
    const ControlStyle& styleOf(const ReportControl& control);
    struct ControlBox {
        const ReportControl* control = nullptr;
        const ControlStyle* style = nullptr;
        QRect rect;    // twips in the band
        QString text;  // what it shows (formatted value or caption)
        QVariant value;
        bool failed = false;
        int shift = 0; // how far growth above it moved it down
        // The lines its text was measured by, when they were laid out then
        // (a long plain text): kept by the renderer for the control.
        const std::vector<WrappedLine>* lines = nullptr;
    };
    QVariant valueOf(const ReportControl& control, const QString& source, const Scope& scope, bool& failed);
    bool conditionHolds(const QString& condition, const Scope& scope, const QString& owner);
    // Whether a band prints for the scope (its record, group and page) by its print condition.
    bool bandPrints(int section, const Scope& scope);
    ReportRenderer* subRenderer(const ReportControl& control);
    // A rich text control's height for its text laid out `width` twips wide,
    // -1 when the layout or run was cancelled meanwhile; and its plain text
    // (false when cancelled). Both are kept for the control's last text, so
    // a text that grew over many pages is read and measured once.
    qint32 richTextHeight(const ReportControl& control, const QString& text, qint32 width);
    bool richPlainText(const ReportControl& control, const QString& text, QString& plain);
    // The lines of a long plain text word-wrapped `width` twips wide in
    // `font`, null when the layout or run was cancelled meanwhile; kept for
    // the control's last text, so a text that grew over many pages is
    // measured and laid out once for all of them.
    const std::vector<WrappedLine>* wrappedLines(const ReportControl& control, const QString& text, const QFont& font, qint32 width);
    // "RunningSum" 1 (over the group) or 2 (over the report) up to the scope's record.
    double runningSum(const ReportControl& control, const Scope& scope);
    Report& report() const { return m_report; }

private:
    struct SectionInfo {
        const ReportSection* section = nullptr;
        bool present = false;
        bool visible = false;
        qint32 height = 0;
        bool measure = false; // grows, shrinks or holds a sub-report
        bool canShrink = false;
        int forceNewPage = 0;
        int newRowOrCol = 0; // start a new row or column: 1 before, 2 after, 3 both
        int keepTogether = 0;
        bool repeat = false; // a group header printed again atop each page of its group
        QString printCondition;
        // The print condition asks for the page number or count: it is asked
        // where the band goes on a page, not when the records are read.
        bool conditionByPage = false;
        // It asks for the page count: known only once the pages are.
        bool conditionByPageCount = false;
        std::vector<const ReportControl*> controls; // drawing order
        std::vector<qint32> breaks; // tops of page-break controls
        QColor back;
        bool opaque = false;
    };
    struct Instance {
        int section;
        Scope scope;
        qint32 height;
        std::vector<qint32> breaks; // tops of page-break controls, after growth
    };
    struct Placement {
        int instance;
        qint32 sliceTop;
        qint32 sliceHeight;
        QPoint origin;
        qint32 width;
        int page = 1;
    };
    struct PageLayout {
        std::vector<Placement> placements;
    };

    // Steps of layout: all a layout before made forgotten, the records read,
    // the page's measures read (false with the error when a step fails),
    // and the pages paginated until the page count the bands ask for holds.
    void forgetLayout();
    bool readLayoutRecords(QString& error);
    bool readPageSetup(QString& error);
    bool paginateAll(QString& pageError);
    void readSections();
    void sortAndGroup(std::vector<int>& changeLevel);
    void buildInstances();
    // False when cancelled, or with an error text when the pages leave no room for the bands.
    bool paginate(QString& error);
    class Paging; // the steps of paginate, and where they stand
    void dropEmptyPages();
    bool carriesBand(const PageLayout& page) const;
    qint32 bandHeight(int section, const Scope& scope, std::vector<qint32>& breaks);
    std::vector<ControlBox> bandBoxes(int section, const Scope& scope, qint32& height);
    void itemsForPlacement(const Placement& placement, std::vector<DrawItem>& out);
    QVariant groupValue(const QString& source, const Scope& scope);
    // `part`, when given, is the band's slice on this page (band twips, from
    // its top to its end) of a text control that goes on over more slices
    // than this one: it then leaves only what that slice shows of it.
    // `moved` is how far above the part's end the text's own cut there is:
    // its lines stop there, and go on on the next part.
    void controlItems(const ControlBox& box, QPoint origin, const Scope& scope, std::vector<DrawItem>& out,
                      const std::pair<qint32, qint32>* part = nullptr, qint32 moved = 0);
    // Builds the draw items of one control, a step for each kind.
    friend class ControlDrawing;
    // Whether the control's text may go on over the slices of its band.
    bool spansSlices(const ControlBox& box);
    // Whether a control a cut crosses shows on each slice the part of it
    // there: a text by its lines (grown or not), a sub-report by its rows.
    bool splitsAtCuts(const ControlBox& box);
    // The rows of a sub-report control for the record of `scope`, as lines
    // from the control's top; null when it has no report.
    const std::vector<WrappedLine>* subReportRows(const ControlBox& box, const Scope& scope);
    // The text lines of a control that spans slices: band twips from the
    // text's top, and how far the text's top is from the box's.
    const std::vector<WrappedLine>* spanLines(const ControlBox& box, qint32& textTop);
    // A slice of the band ending `end` twips from its top, moved up to the
    // top of a line of its grown texts that it would cut in half.
    // With `carry`, where no cut leaves the texts' lines whole, each text
    // cut at `end` goes on from the top of its cut line on the next slice.
    qint32 cutBetweenLines(int instance, qint32 sliceTop, qint32 end, bool carry);
    // The texts of a band instance that went on from their own cuts, read
    // once for all controls of a slice (see ReportRendererControls.cpp).
    class CarriedTexts;
    // Whether a band instance shows anything from band position `from` to
    // `to`: a control that starts there, or a line of a grown text cut above.
    bool showsPart(int instance, qint32 from, qint32 to);
    std::shared_ptr<const expr::Expression> parsed(const QString& text, QString& error);
    // An expression (cached by its text) for the scope; error text when it fails.
    // `pages`, the page count the expression sees; the pages laid out when -1.
    QVariant evaluateFor(const QString& text, const Scope& scope, QString& error, int pages = -1);
    // The scope of a band's first print (its first instance where it prints
    // nowhere); none without pages or such a band.
    std::optional<Scope> firstPrintOf(int section) const;
    bool controlValue(const QString& name, const Scope& scope, QVariant& value);
    // The value of a text box for the scope, kept once worked out; throws
    // for a value on a circle or a chain deeper than MaxValueChain.
    QVariant valueOfControl(const ReportControl& control, const Scope& scope);
    // A control's value source for the scope, with the control on the chain
    // of values being worked out; error text when it fails.
    QVariant sourceValue(const ReportControl& control, const QString& text, const Scope& scope, QString& error);
    void pageBackground(int number, std::vector<DrawItem>& out);
    // A picture file that the report or a control links to, as a page
    // draws it: read and decoded once for the way it is shown, within the
    // report's decoding budget, so that every page showing it shares one
    // image. A file that is not read, or whose picture is beyond the memory
    // set aside for pictures (the placeholder shows), is named for `owner`
    // wherever it is shown.
    struct LinkedPicture {
        QImage image;  // what a page draws; null for a file that is no picture
        QSize pixels;  // the whole picture's
        QRect part;    // of the whole picture that the image holds
        QString error; // why it is not shown, empty when it is
        bool cancelled = false; // the decode was cancelled: nothing is kept
    };
    const LinkedPicture& linkedPicture(const QString& owner, const QString& path, const PictureFit& fit);
    // The picture files the renderer keeps decoded hold no more bytes than
    // a report's own pictures may unpack to; another file beyond that shows
    // the placeholder.
    static constexpr qint64 MaxLinkedPictureBytes = 256LL * 1024 * 1024;
    LinkedPicture readLinkedPicture(const QString& path, const PictureFit& fit);
    using LinkedKey = std::tuple<QString, int, int, int, int>; // path, box, size mode, alignment
    std::map<LinkedKey, LinkedPicture> m_linkedPictures;
    qint64 m_linkedBytes = 0;
    // The barcode a control drew last, kept for the next page or record
    // that shows the same (one in a page header is made once): null with
    // the error text when its data does not fit.
    struct Barcode {
        int type = 0;
        QString data;
        QRgb color = 0;
        double aspect = 0;
        QImage image;
        QString error;
    };
    const Barcode& barcodeOf(const ReportControl& control, int type, const QString& data, const QColor& color, double aspect);
    std::unordered_map<const ReportControl*, Barcode> m_barcodes;
    static QString sourceKeyOf(const Report& report);
    void noteError(const QString& owner, const QString& error, qint32 number = errStatus);
    // Asks the handler of the main report whether to go on with a layout.
    bool stopRequested();
    // The same at a short step of a layout (a record, a band placed): the
    // handler is asked when the pages told have changed since it was last
    // asked, else at one step in QuietSteps; true once the layout is cancelled.
    bool stepStopped()
    {
        ReportRenderer& main = m_parent ? mainRenderer() : *this;
        // Asked at every record, the handler would cost more than the record.
        if (main.m_inLayout && ++main.m_quietSteps < QuietSteps && main.layoutPagesTold() == main.m_toldPages)
            return main.m_cancelled || main.m_drawCancelled;
        return stopRequested();
    }
    static constexpr int QuietSteps = 16;
    // The pages a layout tells: until the placed pages pass them, the pages
    // the measured bands fill.
    int layoutPagesTold() const { return std::max(int(m_pages.size()), m_measuredPages); }
    // The renderer of the report at the top of the sub-report chain.
    ReportRenderer& mainRenderer();
    // Called often while expressions are worked out: now and then asks the
    // handler, and throws errCancelled once the layout is cancelled, so a
    // long evaluation ends soon after the user's cancel. `now`: asks the
    // handler this time, for work that calls it seldom (a text function
    // between pieces of a long text).
    void pollCancel(bool now = false);
    // The same without throwing, for loops over controls: true once the
    // layout or the run drawing pages is cancelled.
    bool cancelDue();
    // The same, after `characters` of text were worked through (a control's
    // value): the handler is asked at once when that work since it was last
    // asked passes a piece of some ten thousand characters.
    bool cancelDueAfter(qsizetype characters);
    // A cancel is unwinding: what is worked out now is no value.
    bool stopping();
    // The values of referenced controls worked out for a scope; emptied
    // whenever the records change, so a control named many times is worked
    // out once per record (and page).
    void forgetControlValues()
    {
        m_controlValues.clear();
        m_aggregates.clear();
        m_chainFailures.clear();
        m_pageFree.clear();
    }
    // Whether the value of the expression below `node` is the same on every
    // page: it names no page number or count, and no text box whose value
    // names one (a circle counts as naming one).
    bool pageFree(const expr::Node& node);
    bool controlPageFree(const ReportControl& control);
    std::unordered_map<const ReportControl*, std::optional<bool>> m_pageFree; // nullopt: being judged
    int m_pageFreeDepth = 0;
    // An aggregate call of the expression `in` over the scope's records, as
    // kept for the same records, page, page count and chain of values, else
    // worked out by `compute` and kept.
    QVariant aggregateValue(const expr::Node& call, const std::shared_ptr<const expr::Expression>& in, const Scope& scope,
                            int pages, const std::function<QVariant()>& compute);
    bool isColumnBand(int section) const;

    Report& m_report;
    RecordSet m_records;
    std::vector<std::vector<QVariant>> m_allRows; // a sub-report's records before the link filter
    QStringList m_linkFields;          // the link filter in force
    std::vector<QVariant> m_linkValues;
    bool m_linked = false;
    bool m_flowed = false;             // the last flow, valid for the link filter in force
    std::vector<DrawItem> m_flowItems;
    qint32 m_flowHeight = 0;
    std::map<const ReportControl*, std::vector<double>> m_runningSums; // per record, from the first
    std::unordered_map<const ReportControl*, ControlStyle> m_styles;
    struct RichTextMeasure {
        QString text;
        qint32 width = -1;
        qint32 height = -1; // -1 not measured
        QString plain;
        bool hasPlain = false;
        // Its lines as a page paints them (twips from its top), laid out
        // only for a text that goes on over pages.
        std::vector<WrappedLine> lines;
        qint32 linesWidth = -1;
    };
    const std::vector<WrappedLine>* richLines(const ReportControl& control, const QString& text, qint32 width);
    RichTextMeasure& richMeasure(const ReportControl& control, const QString& text);
    std::unordered_map<const ReportControl*, RichTextMeasure> m_richTexts;
    struct LongTextMeasure {
        QString text;
        QFont font;
        qint32 width = -1;
        std::vector<WrappedLine> lines;
        bool hasLines = false;
    };
    std::unordered_map<const ReportControl*, LongTextMeasure> m_longTexts;
    std::unordered_map<const ReportControl*, std::vector<WrappedLine>> m_subReportRows;
    // The grown texts of the band instance last cut between pages: their
    // tops in the band and their lines, for its further slices (a copy: the
    // measures keep only each control's last text).
    int m_cutInstance = -1;
    // The page count the expressions of a new pagination see: the count of
    // the pagination before it; 0, the pages laid out so far.
    int m_assumedPages = 0;
    // The pages the bands measured so far fill at the least (their heights
    // over the room of a page), told as the layout's progress before the
    // pages are placed.
    qint64 m_measuredHeight = 0;
    int m_measuredPages = 0;
    // The page count an expression sees while the pages are laid out and after.
    int pagesSeen() const { return m_assumedPages > 0 ? m_assumedPages : pageCount(); }
    struct CutText {
        const ReportControl* control;
        qint32 top;
        std::vector<WrappedLine> lines;
        qint32 carried = 0; // how far its own cuts moved it on so far
        bool grows = true;  // a fixed text or a sub-report never goes on from its own cut
    };
    std::vector<CutText> m_cutTexts;
    // The texts of a band that go on from their own cuts: where the band's
    // slice ended, and how far the text is moved on from there.
    struct Carry {
        qint32 at;
        const ReportControl* control;
        qint32 by;
    };
    std::unordered_map<int, std::vector<Carry>> m_carries; // by instance
    void applyFilter();

    std::vector<SectionInfo> m_sections;
    int m_levels = 0;
    std::vector<Instance> m_instances;
    std::vector<PageLayout> m_pages;
    QSize m_pageSize;
    QRect m_printable; // twips
    int m_columns = 1;
    qint32 m_columnWidth = 0;
    qint32 m_cellHeight = 0; // "ColumnHeight" of a multi-column report: each detail's height; 0 keeps the band's own
    qint32 m_columnSpacing = 0;
    qint32 m_rowSpacing = 0; // "RowSpacing": the gap between rows of a multi-column report
    QHash<QString, std::shared_ptr<const expr::Expression>> m_parsed;
    QHash<QString, QString> m_parseErrors;
    QStringList m_errors;
    QList<qint32> m_errorNumbers;
    qsizetype m_layoutErrors = 0; // of m_errors, met by the layout
    std::function<void()> m_errorHandler;
    std::map<int, ReportPage> m_cache;
    std::list<int> m_cacheOrder;
    std::map<const ReportControl*, std::unique_ptr<ReportRenderer>> m_subRenderers;
    // The sub-report files read for the main report, by canonical path: all
    // controls at every level that name one file share its one copy. Kept
    // by the main renderer only, with how many sub-reports it has made.
    std::map<QString, std::unique_ptr<Report>> m_subReports;
    int m_subReportCount = 0;
    qint64 m_subReportBytes = 0; // the records the sub-reports read
    void dropSubReports();
    // The renderer of the report that shows this one as a sub-report, and
    // how many such levels lie above it.
    ReportRenderer* m_parent = nullptr;
    int m_depth = 0;
    ProgressHandler m_progress;
    bool m_inLayout = false;
    int m_readingRecords = -1; // records read so far while the layout reads them
    bool m_cancelled = false;
    // The run that draws pages (see beginDrawRun): its stage, the pages it
    // has done (as the output last told) and its total.
    bool m_drawRun = false;
    RenderProgress::Stage m_drawStage = RenderProgress::Stage::Output;
    int m_drawDone = 0;
    int m_drawTotal = 0;
    bool m_drawCancelled = false;
    int m_drawingPages = 0; // page() calls under way: one asked inside another finds the cache only
    bool m_pageRefused = false;
    qint32 m_failure = 0;
    bool m_laidOut = false;
    QString m_sourceKey; // connection and record source the records came from
    QString m_dataPath; // the database file the records came from
    ReportData::FileStamp m_dataStamp; // how that file was when they were read
    struct ValueKey {
        const ReportControl* control;
        int row, first, last, page, pages;
        bool operator==(const ValueKey&) const = default;
    };
    friend size_t qHash(const ValueKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.control, key.row, key.first, key.last, key.page, key.pages);
    }
    ValueKey valueKey(const ReportControl& control, const Scope& scope) const;
    bool onValueChain(const ReportControl* control) const;
    // The controls whose values are being worked out, outermost first: a
    // control that meets itself on this chain refers to itself.
    std::vector<ValueKey> m_valueChain;
    // Set when a reference closes a circle (or nests too deeply): every value
    // of the chain fails with it, down to the outermost expression.
    QString m_chainError;
    int m_evaluationDepth = 0;
    QHash<ValueKey, QVariant> m_controlValues;
    // The values that failed for a chain deeper than MaxValueChain: the
    // chain then (outermost first, ending with the value that passed the
    // bound) and where on it each stood. A control that fails this way
    // fails again at once, and the walk of one with more room goes on from
    // the frontier (see knownChainFailure).
    struct ChainFailure {
        std::shared_ptr<const std::vector<ValueKey>> path;
        size_t at = 0;
    };
    QHash<ValueKey, ChainFailure> m_chainFailures;
    void chainTooDeep(const ValueKey& frontier);
    // Throws, without a walk, for a value known to fail where it is asked
    // for now; works out the frontier of its failure first where it has
    // more room now.
    void knownChainFailure(const ValueKey& key);
    // Aggregates worked out, by their call and the records they cover: each
    // record of a scope asks for the same. The chain of values being worked
    // out (its controls: not their records) is part of the key, as a control
    // on it fails when met again and its length bounds the walk. The
    // entry keeps its expression, so that no other call takes its address.
    struct AggregateKey {
        const expr::Node* call;
        int first, last, page, pages;
        std::vector<const ReportControl*> chain;
        bool operator==(const AggregateKey&) const = default;
    };
    friend size_t qHash(const AggregateKey& key, size_t seed)
    {
        return qHashMulti(seed, key.call, key.first, key.last, key.page, key.pages,
                          qHashRange(key.chain.begin(), key.chain.end()));
    }
    struct KnownAggregate {
        QVariant value;
        std::shared_ptr<const expr::Expression> in;
    };
    QHash<AggregateKey, KnownAggregate> m_aggregates;
public:
    // Work done, for tests that count it: expressions evaluated and records
    // that aggregates ran over.
    struct Work {
        quint64 evaluations = 0;
        quint64 aggregateRecords = 0;
    };
    const Work& work() const { return m_work; }
private:
    Work m_work;
    unsigned m_polls = 0; // calls of pollCancel since the handler was last asked
    int m_toldPages = -1; // the pages the layout last told the handler
    int m_quietSteps = 0; // steps of the layout since the handler was last asked
    qsizetype m_textWork = 0; // characters of values made since then
};

// The error text of a layout that was cancelled, as the preview also tells it.
QString layoutCancelledText();

} // namespace engine
