// The renderer's pages: where each band instance goes on pages and in
// columns, with page headers and footers, forced breaks, groups kept
// together, repeated group headers and bands split at page breaks; and the
// same bands without pages for a sub-report.

#include "common/engine/ReportRenderer.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// "ColumnLayout" 1 fills the columns across, then down, and so does 1953,
// Access's number for it, which converted reports keep; anything else
// (1954 included) down, then across.
bool fillsAcrossFirst(int columnLayout)
{
    return columnLayout == 1 || columnLayout == 1953;
}

} // namespace

// The making of the pages: the band instances are placed one after another
// on pages, and in the columns of a page, each step below a part of the story
// of a page: a page starts (with its header and the group headers that
// repeat), a band finds its place (a new column or page where it asks for
// one or does not fit), is cut where the page ends (a grown text carried on
// to the next page), and the page is finished with its footer.
class ReportRenderer::Paging {
public:
    Paging(ReportRenderer& renderer, QString& error);

    bool run();

private:
    ReportRenderer& r;
    QString& error;
    const int headerRule;
    const int footerRule;
    const SectionInfo& pageHeader;
    const SectionInfo& pageFooter;
    const bool hasHeader;
    const bool hasFooter;
    const qint32 footerHeight;
    const qint32 pageTop;
    const qint32 pageBottom;
    // The room a page leaves between its header and footer.
    const qint64 bodyRoom;
    const bool across;

    qint32 y;
    qint32 columnTop;
    qint32 lowest; // lowest bottom of any column on the page
    int column = 0;
    // A column band sits in the present column (down, then across) or row (across, then down).
    bool cellOpen = false;
    bool pageHasBody = false;
    bool pendingBreak = false;
    bool pendingRowOrColumn = false;
    bool reportHeaderOnPage = false;
    bool reportFooterOnPage = false;
    int pageHeaderPlacement = -1;
    bool firstPageHeaderDone = false;
    std::vector<int> openHeaders; // header instance of each open group level
    int bodyCount = 0;

    bool placeBand(int i);
    void moveToBandCell(const Instance& inst, const SectionInfo& info);
    void keepTogether(int i, const Instance& inst, const SectionInfo& info);
    bool placeSlices(int i, const Instance& inst, const SectionInfo& info);
    bool roomOnPage(qint32 breakAt, qint32 sliceTop, qint32& room);
    qint32 cutAtPageEnd(int i, const Instance& inst, qint32 sliceTop, qint32 slice, qint32& breakAt);
    void closeBand(int i, const Instance& inst, const SectionInfo& info, int level);
    void closeGroupsFrom(int level);
    int pageBand(int section, qint32 atY);
    void placeFirstPageHeader();
    void startPage(bool withHeader);
    void repeatGroupHeaders();
    void finishPage();
    void newPage();
    void nextRowOrColumn();
    void numberPages();
};

ReportRenderer::Paging::Paging(ReportRenderer& renderer, QString& error)
    : r(renderer),
      error(error),
      headerRule(r.m_report.GetProperty(QStringLiteral("PageHeader")).toInt()),
      footerRule(r.m_report.GetProperty(QStringLiteral("PageFooter")).toInt()),
      pageHeader(r.m_sections[SectionPageHeader]),
      pageFooter(r.m_sections[SectionPageFooter]),
      hasHeader(pageHeader.present && pageHeader.visible && pageHeader.height > 0),
      hasFooter(pageFooter.present && pageFooter.visible && pageFooter.height > 0),
      footerHeight(hasFooter ? pageFooter.height : 0),
      pageTop(r.m_printable.top()),
      pageBottom(r.m_printable.bottom() + 1 - footerHeight),
      bodyRoom(qint64(pageBottom) - pageTop - (hasHeader ? pageHeader.height : 0)),
      across(r.m_columns > 1 && fillsAcrossFirst(r.m_report.GetProperty(QStringLiteral("ColumnLayout")).toInt())),
      y(pageTop),
      columnTop(pageTop),
      lowest(pageTop),
      openHeaders(size_t(r.m_levels), -1)
{
}

bool ReportRenderer::Paging::run()
{
    r.m_cutInstance = -1;
    r.m_cutTexts.clear();
    r.m_carries.clear();
    // Page 1 starts with the report header (before the page header).
    r.m_pages.emplace_back();
    // Page bands are appended to the instances while the pages are made.
    bodyCount = int(r.m_instances.size());
    for (int i = 0; i < bodyCount; ++i) {
        if (!placeBand(i))
            return false;
    }
    placeFirstPageHeader();
    finishPage();
    if (r.m_report.GetProperty(QStringLiteral("IgnoreEmptyPages")).toBool())
        r.dropEmptyPages();
    numberPages();
    return true;
}

// Places band instance `i` where it goes: on this page or the next, in its
// column, cut where pages end. False when cancelled or the pages leave the
// band no room.
inline bool ReportRenderer::Paging::placeBand(int i)
{
    if (r.stepStopped())
        return false;
    const Instance inst = r.m_instances[size_t(i)];
    if (inst.section == SectionPageHeader || inst.section == SectionPageFooter)
        return true;
    const SectionInfo& info = r.m_sections[size_t(inst.section)];
    if (inst.section != SectionReportHeader)
        placeFirstPageHeader();
    moveToBandCell(inst, info);
    const int level = isGroupHeader(inst.section) ? inst.section - SectionFirstGroupHeader
        : isGroupSection(inst.section)           ? SectionLastGroupFooter - inst.section
                                                 : -1;
    // A new group closes the groups at its level and below.
    if (isGroupHeader(inst.section)) {
        for (int l = level; l < r.m_levels; ++l)
            openHeaders[size_t(l)] = -1;
    }
    keepTogether(i, inst, info);
    // A condition on the page is asked on the page the band starts on.
    if (info.conditionByPage) {
        Scope at = inst.scope;
        at.page = int(r.m_pages.size());
        if (!r.bandPrints(inst.section, at)) {
            // A group left out still ends where its footer stands.
            if (level >= 0 && level < r.m_levels && !isGroupHeader(inst.section))
                std::fill(openHeaders.begin() + level, openHeaders.end(), -1);
            return true;
        }
    }
    if (!placeSlices(i, inst, info))
        return false;
    closeBand(i, inst, info, level);
    return true;
}

// The band's page, row and column: breaks asked before it, a band across
// the page after columns, the next cell of a column band.
inline void ReportRenderer::Paging::moveToBandCell(const Instance& inst, const SectionInfo& info)
{
    const bool columnBand = r.isColumnBand(inst.section);
    if (!columnBand && (column > 0 || (across && cellOpen))) {
        y = lowest;
        column = 0;
        columnTop = y;
        cellOpen = false;
    }
    if (pendingBreak || ((info.forceNewPage & 1) && pageHasBody)) {
        pendingBreak = false;
        newPage();
    }
    // Page breaks come first: a new page already starts a new row and column.
    if (columnBand && cellOpen && (pendingRowOrColumn || (info.newRowOrCol & 1)))
        nextRowOrColumn();
    pendingRowOrColumn = false;
    // Across, then down: each band takes the next cell of the row.
    if (columnBand && across) {
        if (!cellOpen) {
            columnTop = y; // a new row starts here
        } else if (column + 1 < r.m_columns) {
            ++column;
        } else {
            column = 0;
            columnTop = lowest + r.m_rowSpacing; // "RowSpacing" between the rows
        }
        y = columnTop;
    }
    // Down, then across: a band below another in its column keeps the
    // row gap; the top of a column stays flush, and an empty band is no row.
    if (columnBand && !across && cellOpen && inst.height > 0 && y > columnTop)
        y += r.m_rowSpacing;
}

// A band that does not fit below what the page holds goes on in the next
// column or page, with the rest of its group when it keeps its group
// together (the whole group, or its header with the first detail).
inline void ReportRenderer::Paging::keepTogether(int i, const Instance& inst, const SectionInfo& info)
{
    const qint32 capacity = pageBottom - columnTop;
    // Wide: a group of many tall bands adds up beyond 32 bits.
    qint64 needed = inst.height;
    if (info.keepTogether > 0) {
        for (int j = i + 1; j < bodyCount; ++j) {
            const Instance& other = r.m_instances[size_t(j)];
            if (info.keepTogether == 2 && other.section == SectionDetail) {
                needed += other.height;
                break;
            }
            // The group ends with its footer, or where a group of its level or above begins.
            if (isGroupHeader(other.section) && other.section <= inst.section)
                break;
            needed += other.height;
            if (other.section == partnerSection(inst.section))
                break;
        }
        if (needed > capacity)
            needed = inst.height;
    }
    // What no page holds is cut wherever it starts: a new page would only
    // leave this one all but empty. It starts here when the room left holds
    // a few lines of it.
    const bool fitsNoPage = needed > bodyRoom && pageBottom - y >= 2 * MinimumRoom;
    if (y + needed > pageBottom && pageHasBody && !fitsNoPage) {
        if (r.isColumnBand(inst.section) && !across && column + 1 < r.m_columns) {
            ++column;
            y = columnTop;
        } else {
            newPage();
        }
    }
}

// Places the band in slices: at its page-break controls, and wherever it
// meets the page bottom.
inline bool ReportRenderer::Paging::placeSlices(int i, const Instance& inst, const SectionInfo& info)
{
    const bool columnBand = r.isColumnBand(inst.section);
    const qint32 x = r.m_printable.left() + (columnBand ? column * (r.m_columnWidth + r.m_columnSpacing) : 0);
    const qint32 width = columnBand ? r.m_columnWidth : r.m_printable.width();
    qint32 sliceTop = 0;
    // Its page-break controls, then its end.
    for (size_t piece = 0; piece <= inst.breaks.size(); ++piece) {
        qint32 breakAt = std::min(piece < inst.breaks.size() ? inst.breaks[piece] : inst.height, inst.height);
        while (sliceTop < breakAt) {
            if (r.stepStopped())
                return false;
            qint32 room = 0;
            if (!roomOnPage(breakAt, sliceTop, room))
                return false;
            qint32 slice = std::min(breakAt - sliceTop, room);
            // The band goes on over the next page: no line of its texts is cut in half.
            if (sliceTop + slice < breakAt)
                slice = cutAtPageEnd(i, inst, sliceTop, slice, breakAt);
            r.m_pages.back().placements.push_back({i, sliceTop, slice, QPoint(x, y), width});
            y += slice;
            sliceTop += slice;
            pageHasBody = true;
            // What growth left of the band below its texts and controls
            // shows nothing: it takes no page of its own. A band the
            // report made that tall keeps its pages.
            if (sliceTop < breakAt && r.m_instances[size_t(i)].height > info.height && !r.showsPart(i, sliceTop, breakAt))
                sliceTop = breakAt;
            if (sliceTop < breakAt)
                newPage();
        }
        if (breakAt < inst.height)
            newPage();
    }
    if (inst.height == 0)
        r.m_pages.back().placements.push_back({i, 0, 0, QPoint(x, y), width});
    return true;
}

// The room left on the page for the next slice of a band, on a new page
// when this one is full; false (with the error) when the page header and
// footer leave a band no room at all.
inline bool ReportRenderer::Paging::roomOnPage(qint32 breakAt, qint32 sliceTop, qint32& room)
{
    room = pageBottom - y;
    if (room <= 0) {
        newPage();
        room = pageBottom - y;
    }
    // Only the page header and footer are on the new page: the
    // band would never fit, and each page would take it further.
    if (room <= 0) {
        error = QObject::tr("The page header and page footer (%1 twips together) leave no room for the report "
                            "on a page with %2 twips of printable height.")
                    .arg(qint64(hasHeader ? pageHeader.height : 0) + footerHeight)
                    .arg(r.m_printable.height());
        return false;
    }
    // A band cut to fit a sliver of room would take a page per sliver:
    // less than one line of text is no room.
    constexpr qint32 MinimumBodyRoom = MinimumRoom;
    if (bodyRoom > 0 && bodyRoom < MinimumBodyRoom && breakAt - sliceTop > room) {
        error = QObject::tr("The page header and page footer (%1 twips together) leave no room for a line of the "
                            "report (%2 twips) on a page with %3 twips of printable height: %4 twips remain.")
                    .arg(qint64(hasHeader ? pageHeader.height : 0) + footerHeight)
                    .arg(MinimumBodyRoom)
                    .arg(r.m_printable.height())
                    .arg(bodyRoom);
        return false;
    }
    return true;
}

// Where the page ends a slice of a band that goes on over the next page:
// between two lines of its texts. A band that ends here grows by what its
// texts carry on to the next page (`breakAt`, its end, moves down by it).
qint32 ReportRenderer::Paging::cutAtPageEnd(int i, const Instance& inst, qint32 sliceTop, qint32 slice, qint32& breakAt)
{
    // Only a band that ends here may grow by what its texts carry on.
    const bool carry = inst.breaks.empty();
    slice = r.cutBetweenLines(i, sliceTop, sliceTop + slice, carry) - sliceTop;
    if (carry && r.m_cutInstance == i) {
        qint32 carried = 0;
        for (const CutText& text : r.m_cutTexts)
            carried = std::max(carried, text.carried);
        breakAt = qint32(std::min<qint64>(qint64(inst.height) + carried, std::numeric_limits<qint32>::max()));
        r.m_instances[size_t(i)].height = breakAt;
    }
    return slice;
}

// After a band: the groups it opens or closes, and what it asks of the bands after it.
inline void ReportRenderer::Paging::closeBand(int i, const Instance& inst, const SectionInfo& info, int level)
{
    if (level >= 0 && level < r.m_levels) {
        if (isGroupHeader(inst.section))
            openHeaders[size_t(level)] = i;
        else
            closeGroupsFrom(level);
    }
    lowest = std::max(lowest, y);
    if (inst.section == SectionReportHeader)
        reportHeaderOnPage = true;
    if (inst.section == SectionReportFooter)
        reportFooterOnPage = true;
    if (inst.section != SectionReportHeader)
        pageHasBody = true;
    else
        pageHasBody = inst.height > 0;
    if (info.forceNewPage & 2)
        pendingBreak = true;
    const bool columnBand = r.isColumnBand(inst.section);
    cellOpen = columnBand;
    if (columnBand && (info.newRowOrCol & 2))
        pendingRowOrColumn = true;
}

inline void ReportRenderer::Paging::closeGroupsFrom(int level)
{
    for (int l = level; l < r.m_levels; ++l)
        openHeaders[size_t(l)] = -1;
}

// A page footer band placed at `atY`; it sees the record of the first band on the page.
int ReportRenderer::Paging::pageBand(int section, qint32 atY)
{
    Scope scope;
    for (const Placement& p : r.m_pages.back().placements) {
        if (p.instance >= 0 && r.m_instances[size_t(p.instance)].scope.row >= 0) {
            scope = r.m_instances[size_t(p.instance)].scope;
            break;
        }
    }
    scope.first = 0;
    scope.last = int(r.m_records.rows.size());
    scope.page = int(r.m_pages.size());
    r.m_instances.push_back({section, scope, r.m_sections[size_t(section)].height, {}});
    r.m_pages.back().placements.push_back({int(r.m_instances.size()) - 1, 0, r.m_sections[size_t(section)].height,
                                           QPoint(r.m_printable.left(), atY), r.m_printable.width()});
    return int(r.m_pages.back().placements.size()) - 1;
}

// The first page's header, below the report header when there is one.
inline void ReportRenderer::Paging::placeFirstPageHeader()
{
    if (firstPageHeaderDone)
        return;
    firstPageHeaderDone = true;
    // A report header that went on over pages left its later pages their
    // own headers: the page the first body band starts on has one.
    if (hasHeader && r.m_pages.size() == 1 && !((headerRule & 1) && reportHeaderOnPage)) {
        pageHeaderPlacement = int(r.m_pages.back().placements.size());
        r.m_pages.back().placements.push_back({-1, 0, pageHeader.height, QPoint(r.m_printable.left(), y), r.m_printable.width()});
        y += pageHeader.height;
    }
    columnTop = y;
    lowest = y;
}

void ReportRenderer::Paging::startPage(bool withHeader)
{
    r.m_pages.emplace_back();
    y = pageTop;
    column = 0;
    cellOpen = false;
    pageHasBody = false;
    reportHeaderOnPage = false;
    reportFooterOnPage = false;
    pageHeaderPlacement = -1;
    if (withHeader && hasHeader) {
        pageHeaderPlacement = int(r.m_pages.back().placements.size());
        r.m_pages.back().placements.push_back({-1, 0, pageHeader.height, QPoint(r.m_printable.left(), y), r.m_printable.width()});
        y += pageHeader.height;
    }
    repeatGroupHeaders();
    columnTop = y;
    lowest = y;
}

// Group headers marked to repeat print again above the rest of their group.
void ReportRenderer::Paging::repeatGroupHeaders()
{
    bool repeatedRow = false;
    for (int header : openHeaders) {
        if (header < 0 || !r.m_sections[size_t(r.m_instances[size_t(header)].section)].repeat)
            continue;
        // A repeat that would fill the page leaves its group no room: it is left out.
        const qint32 h = r.m_instances[size_t(header)].height;
        if (h >= pageBottom - y)
            continue;
        const bool columnHeader = r.isColumnBand(r.m_instances[size_t(header)].section);
        r.m_pages.back().placements.push_back(
            {header, 0, h, QPoint(r.m_printable.left(), y), columnHeader ? r.m_columnWidth : r.m_printable.width()});
        y += h;
        repeatedRow = repeatedRow || (columnHeader && h > 0);
    }
    // A repeated header is a row of the column grid like any other.
    if (repeatedRow)
        y = std::min(y + r.m_rowSpacing, pageBottom);
}

// The page ends: its header goes where the report footer asks it away, and
// its footer comes where the report header or footer allow it.
void ReportRenderer::Paging::finishPage()
{
    PageLayout& page = r.m_pages.back();
    if (hasHeader && pageHeaderPlacement >= 0 && ((headerRule & 2) && reportFooterOnPage))
        page.placements.erase(page.placements.begin() + pageHeaderPlacement);
    const bool footerAllowed = !((footerRule & 1) && reportHeaderOnPage) && !((footerRule & 2) && reportFooterOnPage);
    if (hasFooter && footerAllowed)
        pageBand(SectionPageFooter, pageBottom);
}

void ReportRenderer::Paging::newPage()
{
    finishPage();
    startPage(true);
}

void ReportRenderer::Paging::nextRowOrColumn()
{
    if (across) {
        column = 0;
        columnTop = lowest + r.m_rowSpacing;
        y = columnTop;
    } else if (column + 1 < r.m_columns) {
        ++column;
        y = columnTop;
    } else {
        newPage();
    }
    cellOpen = false;
}

// Once the page count is known: the page headers get their instances, every
// placement its page number, and the page bands whose condition fails for
// their page go.
void ReportRenderer::Paging::numberPages()
{
    for (size_t p = 0; p < r.m_pages.size(); ++p) {
        // The page-header placements wait for their instance until the page count is known.
        for (Placement& placement : r.m_pages[p].placements) {
            if (placement.instance >= 0)
                continue;
            Scope scope;
            for (const Placement& other : r.m_pages[p].placements) {
                if (other.instance >= 0 && r.m_instances[size_t(other.instance)].scope.row >= 0) {
                    scope = r.m_instances[size_t(other.instance)].scope;
                    break;
                }
            }
            scope.first = 0;
            scope.last = int(r.m_records.rows.size());
            scope.page = int(p) + 1;
            r.m_instances.push_back({SectionPageHeader, scope, pageHeader.height, {}});
            placement.instance = int(r.m_instances.size()) - 1;
        }
        // Every placement draws with its page number.
        for (Placement& placement : r.m_pages[p].placements)
            placement.page = int(p) + 1;
        // The page header and footer print where their condition holds for
        // the page, asked once the page count is known; the body keeps its
        // place on the page either way.
        std::erase_if(r.m_pages[p].placements, [&](const Placement& placement) {
            const Instance& band = r.m_instances[size_t(placement.instance)];
            if (band.section != SectionPageHeader && band.section != SectionPageFooter)
                return false;
            Scope at = band.scope;
            at.page = int(p) + 1;
            return !r.bandPrints(band.section, at);
        });
    }
}

bool ReportRenderer::paginate(QString& error)
{
    return Paging(*this, error).run();
}

// Whether the page shows a band of the report's body; a page that only
// carries its page header and footer does not.
bool ReportRenderer::carriesBand(const PageLayout& page) const
{
    return std::any_of(page.placements.begin(), page.placements.end(), [this](const Placement& p) {
        if (p.instance < 0 || p.sliceHeight <= 0)
            return false;
        const int section = m_instances[size_t(p.instance)].section;
        return section != SectionPageHeader && section != SectionPageFooter;
    });
}

// "IgnoreEmptyPages": such pages are left out before pages are numbered, so
// "Page x of y" counts only the pages printed. One page always remains.
void ReportRenderer::dropEmptyPages()
{
    std::vector<PageLayout> kept;
    for (PageLayout& page : m_pages) {
        if (carriesBand(page))
            kept.push_back(std::move(page));
    }
    if (kept.empty() && !m_pages.empty())
        kept.push_back(std::move(m_pages.front()));
    m_pages = std::move(kept);
}

std::vector<DrawItem> ReportRenderer::flow(qint32& height)
{
    if (m_flowed) {
        height = m_flowHeight;
        return m_flowItems;
    }
    m_instances.clear();
    constexpr qint32 MaxFlowHeight = 1 << 28;
    m_printable = QRect(0, 0, m_report.ReportWidth(), MaxFlowHeight);
    buildInstances();
    m_carries.clear(); // of the pages an earlier layout made
    std::vector<DrawItem> items;
    qint32 y = 0;
    for (int i = 0; i < int(m_instances.size()); ++i) {
        const Instance& inst = m_instances[size_t(i)];
        if (inst.section == SectionPageHeader || inst.section == SectionPageFooter)
            continue;
        // Many tall records would run past any position a page can hold: the rest is cut.
        if (inst.height > MaxFlowHeight - y)
            break;
        // Without pages a band stands on the first.
        if (m_sections[size_t(inst.section)].conditionByPage && !bandPrints(inst.section, inst.scope))
            continue;
        itemsForPlacement({i, 0, inst.height, QPoint(0, y), m_printable.width(), 1}, items);
        y += inst.height;
    }
    height = y;
    m_flowItems = items;
    m_flowHeight = y;
    // A flow cut short by a cancel is made again when asked again.
    m_flowed = !stopping();
    return items;
}

} // namespace engine
