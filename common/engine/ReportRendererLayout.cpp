// The renderer's layout: records filtered and sorted for the group levels,
// the band instances in report order with their heights.

#include "common/engine/ReportData.h"
#include "common/engine/ReportRenderer.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportGroupOrder.h"
#include "common/engine/ReportRendererControls.h"
#include "common/engine/ReportSection.h"

#include "common/vb/Variant.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace engine {

QString ReportRenderer::pageSetupError(QSize page, qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    if (page.width() > MaximumPageSide || page.height() > MaximumPageSide)
        return QObject::tr("The paper (%1 x %2 twips) is too large: a page is at most %3 twips wide and high.")
            .arg(page.width())
            .arg(page.height())
            .arg(MaximumPageSide);
    // Margins are whole twips from 0 up; their sums are taken in 64 bits all the same.
    if (qint64(page.width()) - left - right < MinimumRoom)
        return QObject::tr("The left and right margins (%1 and %2 twips) leave no room across a page %3 twips wide.")
            .arg(left)
            .arg(right)
            .arg(page.width());
    if (qint64(page.height()) - top - bottom < MinimumRoom)
        return QObject::tr("The top and bottom margins (%1 and %2 twips) leave no room for a line of the report on a "
                           "page %3 twips high.")
            .arg(top)
            .arg(bottom)
            .arg(page.height());
    return QString();
}

ReportRenderer::PageSetup ReportRenderer::pageSetupOf(const Report& report)
{
    PageSetup setup;
    setup.page = QSize(report.PageWidth(), report.PageHeight());
    setup.left = report.GetProperty(QStringLiteral("LeftMargin")).toInt();
    setup.top = report.GetProperty(QStringLiteral("TopMargin")).toInt();
    setup.right = report.GetProperty(QStringLiteral("RightMargin")).toInt();
    setup.bottom = report.GetProperty(QStringLiteral("BottomMargin")).toInt();
    return setup;
}

bool ReportRenderer::inPrintedSection(const ReportControl& control)
{
    const int index = control.sectionType();
    return index >= 0 && index < SectionCount && index != SectionPageLayout;
}

bool ReportRenderer::startsBeyondPaper(const ReportControl& control, qint32 leftMargin, qint32 paperWidth)
{
    return control.controlType() != ControlTypePageBreak && qint64(leftMargin) + control.intProperty("left") >= paperWidth;
}

ReportRenderer::PrintFit ReportRenderer::printFit(const Report& report)
{
    PrintFit fit;
    const PageSetup setup = pageSetupOf(report);
    fit.pageError = pageSetupError(setup.page, setup.left, setup.top, setup.right, setup.bottom);
    if (!fit.pageError.isEmpty())
        return fit;
    for (const ReportControl* c : *report.Controls())
        if (inPrintedSection(*c) && startsBeyondPaper(*c, setup.left, setup.page.width()))
            fit.controlsLeftOut << c->name();
    return fit;
}

void ReportRenderer::setLinkFilter(const QStringList& childFields, const std::vector<QVariant>& values)
{
    if (m_linked && childFields == m_linkFields && values == m_linkValues)
        return;
    m_linked = true;
    m_linkFields = childFields;
    m_linkValues = values;
    m_flowed = false;
    forgetControlValues();
    // Each link value has records of its own: its running sums start afresh.
    m_runningSums.clear();
    std::vector<int> columns;
    for (const QString& f : childFields)
        columns.push_back(m_records.column(f.trimmed()));
    m_records.rows.clear();
    for (const auto& row : m_allRows) {
        bool match = true;
        for (size_t i = 0; i < columns.size() && i < values.size(); ++i)
            match = match && columns[i] >= 0 && compareValues(row[size_t(columns[i])], values[i]) == 0;
        if (match)
            m_records.rows.push_back(row);
    }
}

QVariant ReportRenderer::groupValue(const QString& source, const Scope& scope)
{
    // A level not yet given a field (empty, or the placeholder older files
    // hold) keeps every record in one group; it is no expression in error.
    if (isUnsetGroupSource(source))
        return vb::Null();
    const int column = m_records.column(source.trimmed());
    if (column >= 0)
        return scope.row >= 0 ? m_records.rows[size_t(scope.row)][size_t(column)] : vb::Null();
    QString error;
    const QVariant value = evaluateFor(source, scope, error);
    if (error.isEmpty())
        return value;
    noteError(QObject::tr("group %1").arg(source), error);
    return vb::Null();
}

void ReportRenderer::forgetLayout()
{
    m_pages.clear();
    m_instances.clear();
    m_cache.clear();
    m_cacheOrder.clear();
    m_richTexts.clear();
    m_longTexts.clear();
    m_linkedPictures.clear();
    m_linkedBytes = 0;
    m_barcodes.clear();
    m_errors.clear();
    m_errorNumbers.clear();
    m_layoutErrors = 0;
    m_laidOut = false;
    m_cancelled = false;
    m_failure = 0;
    m_polls = 0;
    m_measuredHeight = 0;
    m_measuredPages = 0;
    m_toldPages = -1;
    m_quietSteps = 0;
    forgetControlValues();
    m_sourceKey = sourceKeyOf(m_report);
}

bool ReportRenderer::readLayoutRecords(QString& error)
{
    // The read is the first part of the layout, stopped as the rest is.
    m_inLayout = true;
    const bool read = loadRecords(m_report, m_records, error, [this](int records) {
        m_readingRecords = records;
        return progress(RenderProgress::Stage::Layout, 0);
    });
    m_readingRecords = -1;
    m_inLayout = false;
    m_dataPath.clear();
    m_dataStamp = {};
    if (read && !m_records.fields.isEmpty()) {
        if (const ReportData* data = m_report.Data()) {
            m_dataPath = data->databasePath();
            m_dataStamp = data->openedStamp();
        }
    }
    if (!read) {
        if (m_cancelled)
            error = layoutCancelledText();
        m_failure = m_cancelled ? errCancelled : errRecordSourceFailed;
    }
    return read;
}

bool ReportRenderer::readPageSetup(QString& error)
{
    const auto [page, left, top, right, bottom] = pageSetupOf(m_report);
    m_pageSize = page;
    // Paper and margins that leave nothing to print on are the report's
    // error, not a blank page that passes for success.
    if (const QString pageError = pageSetupError(m_pageSize, left, top, right, bottom); !pageError.isEmpty()) {
        m_pageSize = QSize();
        error = pageError;
        m_failure = errNoRoomOnPage;
        return false;
    }
    m_printable = QRect(left, top, m_pageSize.width() - left - right, m_pageSize.height() - top - bottom);
    if (const std::optional<int> code = m_report.unknownPaperCode(); code && !m_parent)
        noteError(m_report.GetProperty(QStringLiteral("Name")).toString(),
                  QObject::tr("The paper code %1 is not known; the report prints on A4.").arg(*code), errUnknownPaper);
    m_columns = std::clamp(m_report.GetProperty(QStringLiteral("PageColumns")).toInt(), 1, 20);
    // Spacing and width of columns stay within the page, so places on it fit in 32 bits.
    m_columnSpacing = std::clamp(m_report.GetProperty(QStringLiteral("ColumnSpacing")).toInt(), 0, m_printable.width());
    // Rows of the column grid only; a one-column report keeps its bands flush.
    m_rowSpacing = m_columns > 1 ? std::clamp(m_report.GetProperty(QStringLiteral("RowSpacing")).toInt(), 0, int(m_printable.height())) : 0;
    m_columnWidth = m_report.GetProperty(QStringLiteral("ColumnWidth")).toInt();
    if (m_columns > 1 && (m_columnWidth <= 0 || qint64(m_columnWidth) * m_columns > m_printable.width()))
        m_columnWidth = qint32(std::max<qint64>(1, (qint64(m_printable.width()) - qint64(m_columnSpacing) * (m_columns - 1)) / m_columns));
    // A label report: every detail is a cell of "ColumnWidth" by "ColumnHeight",
    // whatever its band's own height or growth.
    const qint32 columnHeight = m_report.GetProperty(QStringLiteral("ColumnHeight")).toInt();
    m_cellHeight = m_columns > 1 && columnHeight > 0 ? std::min(columnHeight, qint32(m_printable.height())) : 0;
    return true;
}

bool ReportRenderer::paginateAll(QString& pageError)
{
    const size_t bodyInstances = m_instances.size();
    bool paged = !m_cancelled && paginate(pageError);
    // A band printed on the last page only, or not on it, asks for the page
    // count while the pages are still being laid out: it is laid out again
    // with the count the pages before came to, until the count holds.
    if (!paged || std::none_of(m_sections.begin(), m_sections.end(), [](const SectionInfo& s) { return s.conditionByPageCount; }))
        return paged;
    constexpr int MaxPaginations = 4;
    const std::vector<Instance> built(m_instances.begin(), m_instances.begin() + qsizetype(bodyInstances));
    for (int pass = 1; paged && pass < MaxPaginations && !m_cancelled && m_assumedPages != pageCount(); ++pass) {
        m_assumedPages = pageCount();
        m_pages.clear();
        m_cache.clear();
        m_cacheOrder.clear();
        m_instances = built;
        forgetControlValues();
        paged = paginate(pageError);
    }
    m_assumedPages = 0;
    forgetControlValues();
    return paged;
}

bool ReportRenderer::layout(QString& error)
{
    forgetLayout();
    if (!readLayoutRecords(error) || !readPageSetup(error))
        return false;
    readSections();
    m_inLayout = true;
    applyFilter();
    if (!m_cancelled)
        buildInstances();
    QString pageError;
    const bool paged = paginateAll(pageError);
    m_inLayout = false;
    if (m_cancelled || !paged) {
        m_pages.clear();
        m_instances.clear();
        dropSubReports();
        error = m_cancelled ? layoutCancelledText() : pageError;
        m_failure = m_cancelled ? errCancelled : errNoRoomOnPage;
        return false;
    }
    m_laidOut = true;
    // What the pages met from here on is met again when they are drawn anew.
    m_layoutErrors = m_errors.size();
    return true;
}

// The report's "Filter" is an expression of ours, evaluated per record; it
// is never handed to the database.
void ReportRenderer::applyFilter()
{
    const QString filter = m_report.GetProperty(QStringLiteral("Filter")).toString().trimmed();
    if (filter.isEmpty())
        return;
    std::vector<std::vector<QVariant>> kept;
    for (size_t r = 0; r < m_records.rows.size(); ++r) {
        if (stepStopped())
            return;
        Scope scope;
        scope.row = int(r);
        if (conditionHolds(filter, scope, QObject::tr("Filter")))
            kept.push_back(std::move(m_records.rows[r]));
    }
    m_records.rows = std::move(kept);
    forgetControlValues();
}

double ReportRenderer::runningSum(const ReportControl& control, const Scope& scope)
{
    auto it = m_runningSums.find(&control);
    if (it == m_runningSums.end()) {
        std::vector<double> sums;
        sums.reserve(m_records.rows.size());
        double total = 0;
        const QString source = styleOf(control).valueSource;
        for (int r = 0; r < int(m_records.rows.size()) && !cancelDue(); ++r) {
            Scope at;
            at.row = r;
            bool failed = false;
            const QVariant v = valueOf(control, source, at, failed);
            try {
                if (!failed && !vb::isNull(v) && v.isValid())
                    total += vb::CDbl(v);
            } catch (const vb::Error&) {
            }
            sums.push_back(total);
        }
        // Sums cut short by a cancel are not kept.
        if (stopping())
            return 0;
        it = m_runningSums.emplace(&control, std::move(sums)).first;
    }
    const std::vector<double>& sums = it->second;
    if (scope.row < 0 || scope.row >= int(sums.size()))
        return 0;
    // 1 sums over the group, 2 over the whole report.
    const bool overGroup = styleOf(control).runningSum == 1;
    const double before = overGroup && scope.first > 0 ? sums[size_t(scope.first - 1)] : 0;
    return sums[size_t(scope.row)] - before;
}

void ReportRenderer::sortAndGroup(std::vector<int>& changeLevel)
{
    m_levels = 0;
    while (m_levels < MaxGroupLevels && m_sections[size_t(SectionFirstGroupHeader + m_levels)].present)
        ++m_levels;
    auto& rows = m_records.rows;
    const size_t n = rows.size();
    // Group values of every record, evaluated once.
    std::vector<std::vector<QVariant>> values(n, std::vector<QVariant>(size_t(m_levels)));
    const size_t levels = size_t(m_levels);
    std::vector<int> groupBy(levels, 0), interval(levels, 1);
    std::vector<bool> descending(levels, false);
    for (int level = 0; level < m_levels; ++level) {
        const ReportSection* s = m_sections[size_t(SectionFirstGroupHeader + level)].section;
        const QString source = s->GetProperty(QStringLiteral("ValueSource")).toString();
        groupBy[size_t(level)] = s->GetProperty(QStringLiteral("GroupBy")).toInt();
        interval[size_t(level)] = s->GetProperty(QStringLiteral("GroupInterval")).toInt();
        descending[size_t(level)] = s->GetProperty(QStringLiteral("SortingDesc")).toBool();
        // A field is looked up once for the level, not once a record.
        const int column = isUnsetGroupSource(source) ? -1 : m_records.column(source.trimmed());
        for (size_t r = 0; r < n && !stepStopped(); ++r) {
            Scope scope;
            scope.row = int(r);
            values[r][size_t(level)] = column >= 0 ? rows[r][size_t(column)] : groupValue(source, scope);
        }
    }
    if (stopping())
        return;
    // A sort of very many records, or of long texts, takes long by itself.
    const GroupOrder order = groupOrder(values, descending, [this] { return workStopped(); });
    if (order.stopped || stopping())
        return;
    changeLevel.assign(n, m_levels);
    std::vector<QVariant> previous(levels, QVariant());
    for (size_t i = 0; i < n; ++i) {
        const size_t record = order.records[i];
        // A key of a text is a copy of it, compared with the one before.
        qsizetype textWork = 0;
        for (const QVariant& v : values[record])
            textWork += v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData())->size() : 0;
        if (cancelDueAfter(textWork))
            return;
        for (size_t level = 0; level < levels; ++level) {
            // A level of ranked values grouped by the whole value changes where its rank does.
            const std::vector<int>& rank = order.ranks[level];
            if (groupBy[level] == 0 && !rank.empty()) {
                if (i > 0 && rank[record] != rank[order.records[i - 1]])
                    changeLevel[i] = std::min(changeLevel[i], int(level));
                continue;
            }
            const QVariant key = groupKey(values[record][level], groupBy[level], interval[level]);
            if (i == 0 || compareValues(key, previous[level]) != 0)
                changeLevel[i] = std::min(changeLevel[i], int(level));
            previous[level] = key;
        }
        if (i == 0)
            changeLevel[i] = 0;
    }
    // The records are moved only once nothing can stop the move.
    std::vector<std::vector<QVariant>> sorted;
    sorted.reserve(n);
    for (size_t i = 0; i < n; ++i)
        sorted.push_back(std::move(rows[order.records[i]]));
    rows = std::move(sorted);
}

void ReportRenderer::buildInstances()
{
    std::vector<int> changeLevel;
    sortAndGroup(changeLevel);
    if (stopping())
        return;
    // The records are in a new order: values known by record number are not.
    forgetControlValues();
    const int n = int(m_records.rows.size());
    // End of the group that starts at each record, per level.
    std::vector<std::vector<int>> groupEnd(size_t(m_levels), std::vector<int>(size_t(n), n));
    for (int level = 0; level < m_levels; ++level) {
        int next = n;
        for (int i = n - 1; i >= 0; --i) {
            if (changeLevel[size_t(i)] <= level) {
                groupEnd[size_t(level)][size_t(i)] = next;
                next = i;
            }
        }
    }
    // Whether each band prints at all, asked once rather than for each record.
    std::vector<bool> shown(m_sections.size(), false);
    for (size_t section = 0; section < m_sections.size(); ++section) {
        const SectionInfo& info = m_sections[section];
        const int index = int(section);
        shown[section] = info.present && info.visible
            && (!isGroupHeader(index) || info.section->GetProperty(QStringLiteral("GroupHeader")).toBool())
            && (!isGroupSection(index) || isGroupHeader(index) || info.section->GetProperty(QStringLiteral("GroupFooter")).toBool());
    }
    // Measuring the bands is most of a long layout: the pages they fill at
    // the least are its progress until the pages are placed.
    const qint64 pageRoom = std::max<qint64>(1, qint64(m_printable.height()) * m_columns);
    const bool tellsPages = !m_parent && m_inLayout;
    const auto add = [&](int section, const Scope& scope) {
        const SectionInfo& info = m_sections[size_t(section)];
        if (!shown[size_t(section)])
            return;
        if (!info.conditionByPage && !bandPrints(section, scope))
            return;
        std::vector<qint32> breaks;
        const qint32 height = section == SectionDetail && m_cellHeight > 0 ? m_cellHeight : bandHeight(section, scope, breaks);
        if (tellsPages && section != SectionPageHeader && section != SectionPageFooter) {
            m_measuredHeight += std::max<qint32>(height, 0);
            m_measuredPages = int(std::min<qint64>(m_measuredHeight / pageRoom, std::numeric_limits<int>::max()));
        }
        m_instances.push_back({section, scope, height, std::move(breaks)});
    };
    const Scope whole{n > 0 ? 0 : -1, 0, n, 1};
    add(SectionReportHeader, whole);
    std::vector<int> groupStart(size_t(m_levels), 0);
    if (n == 0)
        add(SectionDetail, whole);
    for (int i = 0; i < n; ++i) {
        if (stepStopped())
            return;
        const int k = changeLevel[size_t(i)];
        if (i > 0) {
            for (int level = m_levels - 1; level >= k; --level)
                add(SectionLastGroupFooter - level, Scope{i - 1, groupStart[size_t(level)], i, 1});
        }
        for (int level = k; level < m_levels; ++level) {
            groupStart[size_t(level)] = i;
            add(SectionFirstGroupHeader + level, Scope{i, i, groupEnd[size_t(level)][size_t(i)], 1});
        }
        const int first = m_levels > 0 ? groupStart[size_t(m_levels - 1)] : 0;
        const int last = m_levels > 0 ? groupEnd[size_t(m_levels - 1)][size_t(first)] : n;
        add(SectionDetail, Scope{i, first, last, 1});
    }
    for (int level = m_levels - 1; level >= 0 && n > 0; --level)
        add(SectionLastGroupFooter - level, Scope{n - 1, groupStart[size_t(level)], n, 1});
    add(SectionReportFooter, Scope{n > 0 ? n - 1 : -1, 0, n, 1});
}

qint32 ReportRenderer::bandHeight(int section, const Scope& scope, std::vector<qint32>& breaks)
{
    const SectionInfo& info = m_sections[size_t(section)];
    breaks.clear();
    if (!info.measure) {
        breaks = info.breaks;
        return info.height;
    }
    qint32 height = 0;
    for (const ControlBox& box : bandBoxes(section, scope, height)) {
        if (box.control->controlType() == ControlTypePageBreak)
            breaks.push_back(box.rect.top());
    }
    std::sort(breaks.begin(), breaks.end());
    return height;
}

namespace {

// A control moves down by the growth of the controls above it: the
// most any other control ending above it (as designed) grew. The
// controls sorted by their designed bottom, with the two largest
// growths up to each (of two controls, for the one that asks itself),
// answer each control at the cost of a search, not of all controls.
void shiftByGrowthAbove(std::vector<ReportRenderer::ControlBox>& boxes)
{
    struct Grown {
        qint64 bottom;
        int growth;
        size_t index;
    };
    std::vector<Grown> grown;
    grown.reserve(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const QRect& designed = boxes[i].style->rect;
        grown.push_back({qint64(designed.top()) + designed.height(), boxes[i].rect.height() - designed.height(), i});
    }
    std::sort(grown.begin(), grown.end(), [](const Grown& a, const Grown& b) { return a.bottom < b.bottom; });
    constexpr int None = std::numeric_limits<int>::min();
    struct Most {
        int first = None;
        size_t firstIndex = 0;
        int second = None;
    };
    std::vector<Most> most(grown.size());
    Most upTo;
    for (size_t k = 0; k < grown.size(); ++k) {
        if (grown[k].growth > upTo.first) {
            upTo.second = upTo.first;
            upTo.first = grown[k].growth;
            upTo.firstIndex = grown[k].index;
        } else if (grown[k].growth > upTo.second) {
            upTo.second = grown[k].growth;
        }
        most[k] = upTo;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        ReportRenderer::ControlBox& box = boxes[i];
        const qint64 top = box.style->rect.top();
        const size_t above = size_t(std::upper_bound(grown.begin(), grown.end(), top,
                                                     [](qint64 t, const Grown& g) { return t < g.bottom; })
                                    - grown.begin());
        int shift = 0;
        if (above > 0) {
            const Most& m = most[above - 1];
            shift = std::max(shift, m.firstIndex != i ? m.first : m.second);
        }
        box.shift = shift;
    }
}

} // namespace

std::vector<ReportRenderer::ControlBox> ReportRenderer::bandBoxes(int section, const Scope& scope, qint32& height)
{
    const SectionInfo& info = m_sections[size_t(section)];
    std::vector<ControlBox> boxes;
    boxes.reserve(info.controls.size());
    qint32 originalBottom = 0;
    qsizetype lastText = 0; // characters of the value of the control before
    for (const ReportControl* c : info.controls) {
        // A band of very many controls takes long by itself, and so does
        // one of a few controls of long values.
        if (cancelDueAfter(std::exchange(lastText, 0)))
            break;
        ControlBox box;
        box.control = c;
        box.style = &styleOf(*c);
        box.rect = box.style->rect;
        if (c->controlType() == ControlTypePageBreak) {
            // Kept only to move with the growth above it; it draws nothing.
            box.rect.setHeight(0);
            boxes.push_back(std::move(box));
            continue;
        }
        originalBottom = std::max(originalBottom, box.rect.bottom() + 1);
        if (!box.style->visible)
            continue;
        if (!conditionHolds(box.style->printCondition, scope, c->name()))
            continue;
        fillControlValue(*this, box, scope);
        lastText = box.text.size();
        if (info.measure) {
            const qint32 needed = measureControl(*this, box, scope);
            const bool grow = box.style->canGrow || c->controlType() == ControlTypeSubReport;
            const bool shrink = box.style->canShrink;
            if ((grow && needed > box.rect.height()) || (shrink && needed < box.rect.height()))
                box.rect.setHeight(needed);
        }
        boxes.push_back(std::move(box));
    }
    if (!info.measure) {
        height = info.height;
        return boxes;
    }
    shiftByGrowthAbove(boxes);
    qint32 newBottom = 0;
    for (ControlBox& box : boxes) {
        box.rect.translate(0, box.shift);
        newBottom = std::max(newBottom, box.rect.bottom() + 1);
    }
    height = info.height;
    if (newBottom > originalBottom)
        height += newBottom - originalBottom;
    else if (info.canShrink && newBottom < originalBottom)
        height = std::max(0, height - (originalBottom - newBottom));
    return boxes;
}

} // namespace engine
