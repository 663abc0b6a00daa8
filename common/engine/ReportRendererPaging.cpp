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

bool ReportRenderer::paginate(QString& error)
{
    const int headerRule = m_report.GetProperty(QStringLiteral("PageHeader")).toInt();
    const int footerRule = m_report.GetProperty(QStringLiteral("PageFooter")).toInt();
    const SectionInfo& pageHeader = m_sections[SectionPageHeader];
    const SectionInfo& pageFooter = m_sections[SectionPageFooter];
    const bool hasHeader = pageHeader.present && pageHeader.visible && pageHeader.height > 0;
    const bool hasFooter = pageFooter.present && pageFooter.visible && pageFooter.height > 0;
    const qint32 footerHeight = hasFooter ? pageFooter.height : 0;
    const qint32 pageTop = m_printable.top();
    const qint32 pageBottom = m_printable.bottom() + 1 - footerHeight;
    m_cutInstance = -1;
    m_cutTexts.clear();
    m_carries.clear();
    // The room a page leaves between its header and footer: less than one
    // line of text is no room.
    constexpr qint32 MinimumBodyRoom = MinimumRoom;
    const qint64 bodyRoom = qint64(pageBottom) - pageTop - (hasHeader ? pageHeader.height : 0);
    // "ColumnLayout" 1 fills the columns across, then down, and so does 1953,
    // Access's number for it, which converted reports keep; anything else
    // (1954 included) down, then across.
    const int columnLayout = m_report.GetProperty(QStringLiteral("ColumnLayout")).toInt();
    const bool across = m_columns > 1 && (columnLayout == 1 || columnLayout == 1953);

    qint32 y = pageTop;
    qint32 columnTop = pageTop;
    qint32 lowest = pageTop; // lowest bottom of any column on the page
    int column = 0;
    // A column band sits in the present column (down, then across) or row (across, then down).
    bool cellOpen = false;
    bool pageHasBody = false;
    bool pendingBreak = false;
    bool pendingRowOrColumn = false;
    bool reportHeaderOnPage = false;
    bool reportFooterOnPage = false;
    int pageHeaderPlacement = -1;
    std::vector<int> openHeaders(size_t(m_levels), -1); // header instance of each open group level

    const auto addPageBand = [&](int section, qint32 atY) {
        Scope scope;
        // Page bands see the record of the first band on the page.
        for (const Placement& p : m_pages.back().placements) {
            if (p.instance >= 0 && m_instances[size_t(p.instance)].scope.row >= 0) {
                scope = m_instances[size_t(p.instance)].scope;
                break;
            }
        }
        scope.first = 0;
        scope.last = int(m_records.rows.size());
        scope.page = int(m_pages.size());
        m_instances.push_back({section, scope, m_sections[size_t(section)].height, {}});
        m_pages.back().placements.push_back({int(m_instances.size()) - 1, 0, m_sections[size_t(section)].height,
                                             QPoint(m_printable.left(), atY), m_printable.width()});
        return int(m_pages.back().placements.size()) - 1;
    };
    const auto finishPage = [&]() {
        PageLayout& page = m_pages.back();
        if (hasHeader && pageHeaderPlacement >= 0 && ((headerRule & 2) && reportFooterOnPage))
            page.placements.erase(page.placements.begin() + pageHeaderPlacement);
        const bool footerAllowed = !((footerRule & 1) && reportHeaderOnPage) && !((footerRule & 2) && reportFooterOnPage);
        if (hasFooter && footerAllowed)
            addPageBand(SectionPageFooter, pageBottom);
    };
    const auto startPage = [&](bool withHeader) {
        m_pages.emplace_back();
        y = pageTop;
        column = 0;
        cellOpen = false;
        pageHasBody = false;
        reportHeaderOnPage = false;
        reportFooterOnPage = false;
        pageHeaderPlacement = -1;
        if (withHeader && hasHeader) {
            pageHeaderPlacement = int(m_pages.back().placements.size());
            m_pages.back().placements.push_back({-1, 0, pageHeader.height, QPoint(m_printable.left(), y), m_printable.width()});
            y += pageHeader.height;
        }
        // Group headers marked to repeat print again above the rest of their group.
        bool repeatedRow = false;
        for (int header : openHeaders) {
            if (header < 0 || !m_sections[size_t(m_instances[size_t(header)].section)].repeat)
                continue;
            // A repeat that would fill the page leaves its group no room: it is left out.
            const qint32 h = m_instances[size_t(header)].height;
            if (h >= pageBottom - y)
                continue;
            const bool columnHeader = isColumnBand(m_instances[size_t(header)].section);
            m_pages.back().placements.push_back({header, 0, h, QPoint(m_printable.left(), y), columnHeader ? m_columnWidth : m_printable.width()});
            y += h;
            repeatedRow = repeatedRow || (columnHeader && h > 0);
        }
        // A repeated header is a row of the column grid like any other.
        if (repeatedRow)
            y = std::min(y + m_rowSpacing, pageBottom);
        columnTop = y;
        lowest = y;
    };
    const auto newPage = [&]() {
        finishPage();
        startPage(true);
    };
    const auto nextRowOrColumn = [&]() {
        if (across) {
            column = 0;
            columnTop = lowest + m_rowSpacing;
            y = columnTop;
        } else if (column + 1 < m_columns) {
            ++column;
            y = columnTop;
        } else {
            newPage();
        }
        cellOpen = false;
    };

    // Page 1 starts with the report header (before the page header).
    m_pages.emplace_back();
    bool firstPageHeaderDone = false;
    const auto placeFirstPageHeader = [&]() {
        if (firstPageHeaderDone)
            return;
        firstPageHeaderDone = true;
        if (hasHeader && !((headerRule & 1) && reportHeaderOnPage)) {
            pageHeaderPlacement = int(m_pages.back().placements.size());
            m_pages.back().placements.push_back({-1, 0, pageHeader.height, QPoint(m_printable.left(), y), m_printable.width()});
            y += pageHeader.height;
        }
        columnTop = y;
        lowest = y;
    };

    // Page bands are appended to the instances while the pages are made.
    const int bodyCount = int(m_instances.size());
    for (int i = 0; i < bodyCount; ++i) {
        if (stopRequested())
            return false;
        const Instance inst = m_instances[size_t(i)];
        if (inst.section == SectionPageHeader || inst.section == SectionPageFooter)
            continue;
        const SectionInfo& info = m_sections[size_t(inst.section)];
        if (inst.section != SectionReportHeader)
            placeFirstPageHeader();
        const bool columnBand = isColumnBand(inst.section);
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
            } else if (column + 1 < m_columns) {
                ++column;
            } else {
                column = 0;
                columnTop = lowest + m_rowSpacing; // "RowSpacing" between the rows
            }
            y = columnTop;
        }
        // Down, then across: a band below another in its column keeps the
        // row gap; the top of a column stays flush, and an empty band is no row.
        if (columnBand && !across && cellOpen && inst.height > 0 && y > columnTop)
            y += m_rowSpacing;
        const int level = isGroupHeader(inst.section) ? inst.section - SectionFirstGroupHeader
            : isGroupSection(inst.section)           ? SectionLastGroupFooter - inst.section
                                                     : -1;
        // A new group closes the groups at its level and below.
        if (isGroupHeader(inst.section)) {
            for (int l = level; l < m_levels; ++l)
                openHeaders[size_t(l)] = -1;
        }
        const qint32 capacity = pageBottom - columnTop;
        // Keep a group together: the whole group, or its header with the first detail.
        // Wide: a group of many tall bands adds up beyond 32 bits.
        qint64 needed = inst.height;
        if (info.keepTogether > 0) {
            for (int j = i + 1; j < bodyCount; ++j) {
                const Instance& other = m_instances[size_t(j)];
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
        if (y + needed > pageBottom && pageHasBody) {
            if (columnBand && !across && column + 1 < m_columns) {
                ++column;
                y = columnTop;
            } else {
                newPage();
            }
        }
        // A condition on the page is asked on the page the band starts on.
        if (info.conditionByPage) {
            Scope at = inst.scope;
            at.page = int(m_pages.size());
            if (!bandPrints(inst.section, at)) {
                // A group left out still ends where its footer stands.
                if (level >= 0 && level < m_levels && !isGroupHeader(inst.section))
                    std::fill(openHeaders.begin() + level, openHeaders.end(), -1);
                continue;
            }
        }
        const qint32 x = m_printable.left() + (columnBand ? column * (m_columnWidth + m_columnSpacing) : 0);
        const qint32 width = columnBand ? m_columnWidth : m_printable.width();
        // Slices: at page-break controls, and wherever the band meets the page bottom.
        qint32 sliceTop = 0;
        std::vector<qint32> breaks = inst.breaks;
        breaks.push_back(inst.height);
        for (qint32 breakAt : breaks) {
            breakAt = std::min(breakAt, inst.height);
            while (sliceTop < breakAt) {
                if (stopRequested())
                    return false;
                qint32 room = pageBottom - y;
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
                                .arg(m_printable.height());
                    return false;
                }
                // A band cut to fit a sliver of room would take a page per sliver.
                if (bodyRoom > 0 && bodyRoom < MinimumBodyRoom && breakAt - sliceTop > room) {
                    error = QObject::tr("The page header and page footer (%1 twips together) leave no room for a line of the "
                                        "report (%2 twips) on a page with %3 twips of printable height: %4 twips remain.")
                                .arg(qint64(hasHeader ? pageHeader.height : 0) + footerHeight)
                                .arg(MinimumBodyRoom)
                                .arg(m_printable.height())
                                .arg(bodyRoom);
                    return false;
                }
                qint32 slice = std::min(breakAt - sliceTop, room);
                // The band goes on over the next page: no line of its texts is cut in half.
                if (sliceTop + slice < breakAt) {
                    // Only a band that ends here may grow by what its texts carry on.
                    const bool carry = inst.breaks.empty();
                    slice = cutBetweenLines(i, sliceTop, sliceTop + slice, carry) - sliceTop;
                    if (carry && m_cutInstance == i) {
                        qint32 carried = 0;
                        for (const CutText& text : m_cutTexts)
                            carried = std::max(carried, text.carried);
                        breakAt = qint32(std::min<qint64>(qint64(inst.height) + carried, std::numeric_limits<qint32>::max()));
                        m_instances[size_t(i)].height = breakAt;
                    }
                }
                m_pages.back().placements.push_back({i, sliceTop, slice, QPoint(x, y), width});
                y += slice;
                sliceTop += slice;
                pageHasBody = true;
                // What growth left of the band below its texts and controls
                // shows nothing: it takes no page of its own. A band the
                // report made that tall keeps its pages.
                if (sliceTop < breakAt && m_instances[size_t(i)].height > info.height && !showsPart(i, sliceTop, breakAt))
                    sliceTop = breakAt;
                if (sliceTop < breakAt)
                    newPage();
            }
            if (breakAt < inst.height)
                newPage();
        }
        if (inst.height == 0)
            m_pages.back().placements.push_back({i, 0, 0, QPoint(x, y), width});
        if (level >= 0 && level < m_levels) {
            if (isGroupHeader(inst.section))
                openHeaders[size_t(level)] = i;
            else
                for (int l = level; l < m_levels; ++l)
                    openHeaders[size_t(l)] = -1;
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
        cellOpen = columnBand;
        if (columnBand && (info.newRowOrCol & 2))
            pendingRowOrColumn = true;
    }
    placeFirstPageHeader();
    finishPage();
    if (m_report.GetProperty(QStringLiteral("IgnoreEmptyPages")).toBool())
        dropEmptyPages();
    // The page-header placements wait for their instance until the page count is known.
    for (size_t p = 0; p < m_pages.size(); ++p) {
        for (Placement& placement : m_pages[p].placements) {
            if (placement.instance >= 0)
                continue;
            Scope scope;
            for (const Placement& other : m_pages[p].placements) {
                if (other.instance >= 0 && m_instances[size_t(other.instance)].scope.row >= 0) {
                    scope = m_instances[size_t(other.instance)].scope;
                    break;
                }
            }
            scope.first = 0;
            scope.last = int(m_records.rows.size());
            scope.page = int(p) + 1;
            m_instances.push_back({SectionPageHeader, scope, pageHeader.height, {}});
            placement.instance = int(m_instances.size()) - 1;
        }
        // Every placement draws with its page number.
        for (Placement& placement : m_pages[p].placements)
            placement.page = int(p) + 1;
        // The page header and footer print where their condition holds for
        // the page, asked once the page count is known; the body keeps its
        // place on the page either way.
        std::erase_if(m_pages[p].placements, [&](const Placement& placement) {
            const Instance& band = m_instances[size_t(placement.instance)];
            if (band.section != SectionPageHeader && band.section != SectionPageFooter)
                return false;
            Scope at = band.scope;
            at.page = int(p) + 1;
            return !bandPrints(band.section, at);
        });
    }
    return true;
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
