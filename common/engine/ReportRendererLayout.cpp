// The renderer's layout: records filtered and sorted for the group levels,
// the band instances in report order with their heights.

#include "common/engine/ReportRenderer.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportRendererControls.h"
#include "common/engine/ReportSection.h"

#include "common/vb/Variant.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// QString::compare without case, for two texts of ASCII letters and signs
// without the folding tables; nullopt for any other text.
std::optional<int> compareAsciiTexts(const QString& a, const QString& b)
{
    const auto* x = reinterpret_cast<const char16_t*>(a.utf16());
    const auto* y = reinterpret_cast<const char16_t*>(b.utf16());
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t c = x[i], d = y[i];
        if (c >= 0x80 || d >= 0x80)
            return std::nullopt;
        if (c == d)
            continue;
        const int fc = unsigned(c - u'A') < 26u ? c + 32 : c;
        const int fd = unsigned(d - u'A') < 26u ? d + 32 : d;
        if (fc != fd)
            return fc < fd ? -1 : 1;
    }
    for (qsizetype i = common; i < a.size(); ++i)
        if (x[i] >= 0x80)
            return std::nullopt;
    for (qsizetype i = common; i < b.size(); ++i)
        if (y[i] >= 0x80)
            return std::nullopt;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    // Two texts, the common group value (never Null): compared in place,
    // as the rules for texts compare them, without copies.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const QString& x = *static_cast<const QString*>(a.constData());
        const QString& y = *static_cast<const QString*>(b.constData());
        if (const std::optional<int> ascii = compareAsciiTexts(x, y))
            return *ascii;
        const int c = QString::compare(x, y, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const bool an = vb::isNull(a) || !a.isValid();
    const bool bn = vb::isNull(b) || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    try {
        // Mixed kinds (a text among numbers) order by their text.
        if ((a.typeId() == QMetaType::QString) != (b.typeId() == QMetaType::QString))
            return vb::compare(vb::CStr(a), vb::CStr(b), vb::CompareMode::Text).value_or(0);
        return vb::compare(a, b, vb::CompareMode::Text).value_or(0);
    } catch (const vb::Error&) {
        return 0;
    }
}

// The value a group level compares: the whole value, a prefix of a text,
// or a date cut to year, quarter, month, week, day, hour or minute, or a
// number cut to intervals.
QVariant groupKey(const QVariant& v, int groupBy, int interval)
{
    if (groupBy == 0 || vb::isNull(v) || !v.isValid())
        return v;
    interval = std::max(1, interval);
    try {
        if (groupBy == 1)
            return vb::CStr(v).left(interval).toUpper();
        if (groupBy == 9)
            return std::floor(vb::CDbl(v) / interval);
        const QDateTime dt = vb::CDate(v);
        const QDate d = dt.date();
        switch (groupBy) {
        case 2: return d.year() / interval;
        case 3: return (d.year() * 4 + (d.month() - 1) / 3) / interval;
        case 4: return (d.year() * 12 + d.month() - 1) / interval;
        case 5: return qint64(d.addDays(-(d.dayOfWeek() % 7)).toJulianDay()) / (7 * interval);
        case 6: return qint64(d.toJulianDay()) / interval;
        case 7: return (qint64(d.toJulianDay()) * 24 + dt.time().hour()) / interval;
        case 8: return ((qint64(d.toJulianDay()) * 24 + dt.time().hour()) * 60 + dt.time().minute()) / interval;
        default: break;
        }
    } catch (const vb::Error&) {
    }
    return v;
}

// For a level whose values are all texts (or Null): each record's place
// in the order of the level's distinct values, equal for values that
// compare equal. Empty for a level with other values, which compares its
// values themselves.
std::vector<int> textRanks(const std::vector<std::vector<QVariant>>& values, size_t level)
{
    std::vector<int> distinctOf(values.size());
    std::vector<QVariant> distinct;
    QHash<QString, int> seen;
    int nullIndex = -1;
    for (size_t r = 0; r < values.size(); ++r) {
        const QVariant& v = values[r][level];
        if (v.typeId() == QMetaType::QString) {
            const QString& text = *static_cast<const QString*>(v.constData());
            auto it = seen.constFind(text);
            if (it == seen.constEnd()) {
                it = seen.insert(text, int(distinct.size()));
                distinct.push_back(v);
            }
            distinctOf[r] = it.value();
        } else if (vb::isNull(v) || !v.isValid()) {
            if (nullIndex < 0) {
                nullIndex = int(distinct.size());
                distinct.push_back(v);
            }
            distinctOf[r] = nullIndex;
        } else {
            return {};
        }
    }
    std::vector<int> sorted(distinct.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = int(i);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return compareValues(distinct[size_t(a)], distinct[size_t(b)]) < 0; });
    std::vector<int> rankOf(distinct.size());
    int rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && compareValues(distinct[size_t(sorted[i - 1])], distinct[size_t(sorted[i])]) != 0)
            ++rank;
        rankOf[size_t(sorted[i])] = rank;
    }
    std::vector<int> ranks(values.size());
    for (size_t r = 0; r < values.size(); ++r)
        ranks[r] = rankOf[size_t(distinctOf[r])];
    return ranks;
}

} // namespace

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

bool ReportRenderer::layout(QString& error)
{
    m_pages.clear();
    m_instances.clear();
    m_cache.clear();
    m_cacheOrder.clear();
    m_richTexts.clear();
    m_longTexts.clear();
    m_errors.clear();
    m_errorNumbers.clear();
    m_laidOut = false;
    m_cancelled = false;
    m_failure = 0;
    m_polls = 0;
    forgetControlValues();
    m_sourceKey = sourceKeyOf(m_report);
    // The read is the first part of the layout, stopped as the rest is.
    m_inLayout = true;
    const bool read = loadRecords(m_report, m_records, error, [this](int records) {
        m_readingRecords = records;
        return progress(RenderProgress::Stage::Layout, 0);
    });
    m_readingRecords = -1;
    m_inLayout = false;
    if (!read) {
        if (m_cancelled)
            error = QObject::tr("The layout of the report was cancelled.");
        m_failure = m_cancelled ? errCancelled : errRecordSourceFailed;
        return false;
    }
    const qint32 left = m_report.GetProperty(QStringLiteral("LeftMargin")).toInt();
    const qint32 right = m_report.GetProperty(QStringLiteral("RightMargin")).toInt();
    const qint32 top = m_report.GetProperty(QStringLiteral("TopMargin")).toInt();
    const qint32 bottom = m_report.GetProperty(QStringLiteral("BottomMargin")).toInt();
    m_pageSize = QSize(m_report.PageWidth(), m_report.PageHeight());
    // Paper and margins that leave nothing to print on are the report's
    // error, not a blank page that passes for success.
    if (const QString pageError = pageSetupError(m_pageSize, left, top, right, bottom); !pageError.isEmpty()) {
        m_pageSize = QSize();
        error = pageError;
        m_failure = errNoRoomOnPage;
        return false;
    }
    m_printable = QRect(left, top, m_pageSize.width() - left - right, m_pageSize.height() - top - bottom);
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
    readSections();
    m_inLayout = true;
    applyFilter();
    if (!m_cancelled)
        buildInstances();
    const size_t bodyInstances = m_instances.size();
    QString pageError;
    bool paged = !m_cancelled && paginate(pageError);
    // A band printed on the last page only, or not on it, asks for the page
    // count while the pages are still being laid out: it is laid out again
    // with the count the pages before came to, until the count holds.
    if (paged && std::any_of(m_sections.begin(), m_sections.end(), [](const SectionInfo& s) { return s.conditionByPageCount; })) {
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
    }
    m_inLayout = false;
    if (m_cancelled || !paged) {
        m_pages.clear();
        m_instances.clear();
        dropSubReports();
        error = m_cancelled ? QObject::tr("The layout of the report was cancelled.") : pageError;
        m_failure = m_cancelled ? errCancelled : errNoRoomOnPage;
        return false;
    }
    m_laidOut = true;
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
        if (stopRequested())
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
        for (size_t r = 0; r < n && !stopRequested(); ++r) {
            Scope scope;
            scope.row = int(r);
            values[r][size_t(level)] = groupValue(source, scope);
        }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    if (m_levels > 0) {
        // A level of texts compares the ranks of its few distinct values
        // instead of the texts, record against record.
        std::vector<std::vector<int>> ranks(levels);
        for (size_t level = 0; level < levels; ++level)
            ranks[level] = textRanks(values, level);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t level = 0; level < levels; ++level) {
                const std::vector<int>& rank = ranks[level];
                const int c = rank.empty() ? compareValues(values[a][level], values[b][level])
                                           : (rank[a] > rank[b]) - (rank[a] < rank[b]);
                if (c != 0)
                    return descending[level] ? c > 0 : c < 0;
            }
            return false;
        });
    }
    std::vector<std::vector<QVariant>> sorted;
    sorted.reserve(n);
    changeLevel.assign(n, m_levels);
    std::vector<QVariant> previous(levels, QVariant());
    for (size_t i = 0; i < n; ++i) {
        sorted.push_back(std::move(rows[order[i]]));
        for (int level = 0; level < m_levels; ++level) {
            const QVariant key = groupKey(values[order[i]][size_t(level)], groupBy[size_t(level)], interval[size_t(level)]);
            if (i == 0 || compareValues(key, previous[size_t(level)]) != 0) {
                changeLevel[i] = std::min(changeLevel[i], level);
            }
            previous[size_t(level)] = key;
        }
        if (i == 0)
            changeLevel[i] = 0;
    }
    rows = std::move(sorted);
}

void ReportRenderer::buildInstances()
{
    std::vector<int> changeLevel;
    sortAndGroup(changeLevel);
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
    const auto add = [&](int section, const Scope& scope) {
        const SectionInfo& info = m_sections[size_t(section)];
        if (!info.present || !info.visible)
            return;
        if (isGroupHeader(section) && !info.section->GetProperty(QStringLiteral("GroupHeader")).toBool())
            return;
        if (isGroupSection(section) && !isGroupHeader(section) && !info.section->GetProperty(QStringLiteral("GroupFooter")).toBool())
            return;
        if (!info.conditionByPage && !bandPrints(section, scope))
            return;
        std::vector<qint32> breaks;
        const qint32 height = section == SectionDetail && m_cellHeight > 0 ? m_cellHeight : bandHeight(section, scope, breaks);
        m_instances.push_back({section, scope, height, std::move(breaks)});
    };
    const Scope whole{n > 0 ? 0 : -1, 0, n, 1};
    add(SectionReportHeader, whole);
    std::vector<int> groupStart(size_t(m_levels), 0);
    if (n == 0)
        add(SectionDetail, whole);
    for (int i = 0; i < n; ++i) {
        if (stopRequested())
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

std::vector<ReportRenderer::ControlBox> ReportRenderer::bandBoxes(int section, const Scope& scope, qint32& height)
{
    const SectionInfo& info = m_sections[size_t(section)];
    std::vector<ControlBox> boxes;
    boxes.reserve(info.controls.size());
    qint32 originalBottom = 0;
    for (const ReportControl* c : info.controls) {
        // A band of very many controls takes long by itself.
        if (cancelDue())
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
    // A control moves down by the growth of the controls above it.
    for (ControlBox& box : boxes) {
        int shift = 0;
        for (const ControlBox& other : boxes) {
            const QRect& designed = other.style->rect;
            if (&other != &box && designed.top() + designed.height() <= box.style->rect.top())
                shift = std::max(shift, other.rect.height() - designed.height());
        }
        box.shift = shift;
    }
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
