// The report's layout options in the page model: columns filled across
// before down ("ColumnLayout"), sections that start a new row or column
// ("NewRowOrCol") and pages without any band left out ("IgnoreEmptyPages").

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

constexpr int Margin = 1134;       // the default margins
constexpr int ColumnWidth = 3000;
constexpr int ColumnSpacing = 300;
constexpr int Pitch = ColumnWidth + ColumnSpacing;

struct Placed {
    int page;
    QString control;
    QString text;
    QRect rect;
};

// Text items of the named controls, in printing order.
std::vector<Placed> placed(ReportRenderer& renderer, const QStringList& names)
{
    std::vector<Placed> out;
    for (int p = 1; p <= renderer.pageCount(); ++p) {
        for (const DrawItem& item : renderer.page(p).items) {
            if (item.kind == DrawItem::Kind::Text && item.control && names.contains(item.control->name()))
                out.push_back({p, item.control->name(), item.text, item.rect});
        }
    }
    return out;
}

class LayoutOptions : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    // Records 0..rows-1, one 300-twip detail each, in `columns` columns;
    // no page header or footer.
    Report* numbers(int rows, int columns)
    {
        Report* r = ReportEngine::instance()->OpenReport();
        report.report = r;
        r->SetProperty("Connection", makeSalesDatabase(dir.filePath(QString("sales%1.sqlite").arg(++databases)), rows));
        r->SetProperty("RecordSource", "sales");
        r->SetProperty("PageColumns", columns);
        r->SetProperty("ColumnWidth", ColumnWidth);
        r->SetProperty("ColumnSpacing", ColumnSpacing);
        setSection(*r, SectionPageHeader, {{"Height", 0}});
        setSection(*r, SectionPageFooter, {{"Height", 0}});
        setSection(*r, SectionDetail, {{"Height", 300}});
        addControl(*r, SectionDetail, ControlTypeTextBox, "N", {0, 0, 1000, 285}, {{"ValueSource", "=[n]"}});
        return r;
    }

    QTemporaryDir dir;
    ScopedReport report;
    int databases = 0;
};

} // namespace

TEST_F(LayoutOptions, AcrossThenDownFillsEachRowBeforeTheNext)
{
    Report* r = numbers(160, 3);
    r->SetProperty("ColumnLayout", 1);
    setSection(*r, SectionReportFooter, {{"Height", 300}});
    addControl(*r, SectionReportFooter, ControlTypeLabel, "End", {0, 0, 1000, 285}, {{"Caption", "end"}});
    ReportRenderer& renderer = r->renderer(true);
    const std::vector<Placed> items = placed(renderer, {"N"});
    ASSERT_EQ(items.size(), 160u);
    const int rowsPerPage = (16838 - 2 * Margin) / 300; // 48
    for (int i = 0; i < 160; ++i) {
        const int onPage = i % (3 * rowsPerPage);
        SCOPED_TRACE(i);
        EXPECT_EQ(items[size_t(i)].text, QString::number(i));
        EXPECT_EQ(items[size_t(i)].page, 1 + i / (3 * rowsPerPage));
        EXPECT_EQ(items[size_t(i)].rect.topLeft(), items[0].rect.topLeft() + QPoint((onPage % 3) * Pitch, (onPage / 3) * 300));
    }
    // 160 - 144 = 16 records on page 2 fill five rows and a part of the
    // sixth; the full-width report footer goes below that part.
    ASSERT_EQ(renderer.pageCount(), 2);
    const std::vector<Placed> end = placed(renderer, {"End"});
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, 2);
    EXPECT_EQ(end[0].rect.topLeft(), items[0].rect.topLeft() + QPoint(0, 6 * 300));
}

TEST_F(LayoutOptions, AcrossThenDownRowsAreAsTallAsTheirTallestBand)
{
    Report* r = numbers(4, 2);
    r->SetProperty("ColumnLayout", 1);
    // Record 0 prints a longer text that grows, so the first row is taller.
    addControl(*r, SectionDetail, ControlTypeTextBox, "Long", {1000, 0, 500, 285},
               {{"ValueSource", "=IIf([n] = 0, \"" + QString("word ").repeated(20) + "\", \"x\")"}, {"CanGrow", true}});
    ReportRenderer& renderer = r->renderer(true);
    const std::vector<Placed> items = placed(renderer, {"N"});
    const std::vector<Placed> longs = placed(renderer, {"Long"});
    ASSERT_EQ(items.size(), 4u);
    ASSERT_EQ(longs.size(), 4u);
    const int firstRowBottom = longs[0].rect.bottom() + 1;
    ASSERT_GT(firstRowBottom, Margin + 300);
    EXPECT_EQ(items[1].rect.topLeft(), items[0].rect.topLeft() + QPoint(Pitch, 0)) << "record 1 beside record 0";
    EXPECT_EQ(items[2].rect.left(), items[0].rect.left());
    EXPECT_GE(items[2].rect.top(), firstRowBottom) << "record 2 below the taller band";
    EXPECT_EQ(items[3].rect.top(), items[2].rect.top());
}

// Every record of a detail-only report asks for a new column (down, then
// across) or row (across, then down), before, after or both: each record
// then sits alone in its column or row, and "both" never leaves one empty.
TEST_F(LayoutOptions, NewRowOrColStartsTheNextColumnOrRow)
{
    struct Case {
        int layout;
        int newRowOrCol;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", NewRowOrCol " << c.newRowOrCol);
        Report* r = numbers(5, 2);
        r->SetProperty("ColumnLayout", c.layout);
        setSection(*r, SectionDetail, {{"NewRowOrCol", c.newRowOrCol}});
        ReportRenderer& renderer = r->renderer(true);
        const std::vector<Placed> items = placed(renderer, {"N"});
        ASSERT_EQ(items.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            if (c.layout == 0) { // one record per column, two columns a page
                EXPECT_EQ(items[size_t(i)].page, 1 + i / 2);
                EXPECT_EQ(items[size_t(i)].rect.topLeft(), items[0].rect.topLeft() + QPoint((i % 2) * Pitch, 0));
            } else { // one record per row, all in the first column
                EXPECT_EQ(items[size_t(i)].page, 1);
                EXPECT_EQ(items[size_t(i)].rect.topLeft(), items[0].rect.topLeft() + QPoint(0, i * 300));
            }
        }
        EXPECT_EQ(renderer.pageCount(), c.layout == 0 ? 3 : 1);
        ReportEngine::instance()->CloseReport(report.report);
        report.report = nullptr;
    }
}

// Each region of the sales report starts its own column, asked for by its
// header (before) or by the footer of the region before it (after).
TEST_F(LayoutOptions, NewRowOrColOfGroupSections)
{
    const int regionHeader = SectionFirstGroupHeader;
    const std::pair<int, int> cases[] = {{regionHeader, 1}, {partnerSection(regionHeader), 2}};
    for (const auto& [section, value] : cases) {
        SCOPED_TRACE(testing::Message() << "section " << section << ", NewRowOrCol " << value);
        report.report = salesReport(makeSalesDatabase(dir.filePath(QString("sales%1.sqlite").arg(section)), 12));
        report->SetProperty("PageColumns", 2);
        report->SetProperty("ColumnWidth", 4500);
        report->SetProperty("ColumnSpacing", 300);
        setSection(*report.report, section, {{"NewRowOrCol", value}});
        ReportRenderer& renderer = report->renderer(true);
        const std::vector<Placed> regions = placed(renderer, {"Region"});
        ASSERT_EQ(regions.size(), 3u);
        EXPECT_EQ(regions[0].page, 1);
        EXPECT_EQ(regions[1].page, 1);
        EXPECT_EQ(regions[1].rect.top(), regions[0].rect.top()) << "South heads the second column";
        EXPECT_EQ(regions[1].rect.left() - regions[0].rect.left(), 4800);
        EXPECT_EQ(regions[2].page, 2) << "West heads the first column of the next page";
        EXPECT_EQ(regions[2].rect.left(), regions[0].rect.left());
        ReportEngine::instance()->CloseReport(report.report);
        report.report = nullptr;
    }
}

// A page break at the top of the detail band leaves the first page with only
// the page header and footer; left out, the pages are numbered without it.
TEST_F(LayoutOptions, IgnoreEmptyPagesLeavesOutPagesWithoutBands)
{
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        Report* r = numbers(3, 1);
        setSection(*r, SectionPageHeader, {{"Height", 300}});
        setSection(*r, SectionPageFooter, {{"Height", 300}});
        addControl(*r, SectionPageHeader, ControlTypeLabel, "Head", {0, 0, 1000, 285}, {{"Caption", "head"}});
        addControl(*r, SectionPageFooter, ControlTypeTextBox, "PageNo", {0, 0, 3000, 285},
                   {{"ValueSource", "=\"Page \" & [Page] & \" of \" & [Pages]"}});
        addControl(*r, SectionDetail, ControlTypePageBreak, "Break", {0, 0, 100, 100});
        r->SetProperty("IgnoreEmptyPages", ignore);
        ReportRenderer& renderer = r->renderer(true);
        const int pages = ignore ? 3 : 4;
        ASSERT_EQ(renderer.pageCount(), pages);
        const std::vector<Placed> footers = placed(renderer, {"PageNo"});
        ASSERT_EQ(footers.size(), size_t(pages));
        for (int p = 0; p < pages; ++p)
            EXPECT_EQ(footers[size_t(p)].text, QString("Page %1 of %2").arg(p + 1).arg(pages));
        const std::vector<Placed> records = placed(renderer, {"N"});
        ASSERT_EQ(records.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(records[size_t(i)].page, ignore ? i + 1 : i + 2);
        ReportEngine::instance()->CloseReport(report.report);
        report.report = nullptr;
    }
}

TEST_F(LayoutOptions, IgnoreEmptyPagesKeepsOnePageOfAnEmptyReport)
{
    Report* r = ReportEngine::instance()->OpenReport();
    report.report = r;
    setSection(*r, SectionPageHeader, {{"Height", 300}});
    setSection(*r, SectionDetail, {{"Height", 0}});
    addControl(*r, SectionPageHeader, ControlTypeLabel, "Head", {0, 0, 1000, 285}, {{"Caption", "head"}});
    r->SetProperty("IgnoreEmptyPages", true);
    ReportRenderer& renderer = r->renderer(true);
    ASSERT_EQ(renderer.pageCount(), 1);
    EXPECT_EQ(placed(renderer, {"Head"}).size(), 1u);
}

// "RowSpacing" keeps a gap between the rows of the column grid: between
// bands one below the other in a column (down, then across) or between the
// rows of cells (across, then down). The top of a column or page stays
// flush, a band of no height is no row, and a one-column report ignores it.
TEST_F(LayoutOptions, RowSpacingSeparatesTheRowsOfTheColumnGrid)
{
    struct Case {
        const char* name;
        int columns;
        int layout;
        int spacing;
        bool emptyGroupBands; // a group level whose header and footer have no height
        bool rowPerRecord;    // across with "NewRowOrCol" 1: every record starts a row
    };
    const Case cases[] = {
        {"down, two columns", 2, 0, 200, false, false},
        {"down, bands of no height between the records", 2, 0, 200, true, false},
        {"across, three columns", 3, 1, 200, false, false},
        {"across, a new row per record", 3, 1, 250, false, true},
        {"one column ignores it", 1, 0, 200, false, false},
        {"no spacing", 2, 0, 0, false, false},
    };
    const int body = 16838 - 2 * Margin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report* r = numbers(100, c.columns);
        r->SetProperty("ColumnLayout", c.layout);
        r->SetProperty("RowSpacing", c.spacing);
        if (c.emptyGroupBands) {
            r->AddGroup(SectionFirstGroupHeader, "region");
            setSection(*r, SectionFirstGroupHeader, {{"Height", 0}});
            setSection(*r, partnerSection(SectionFirstGroupHeader), {{"Height", 0}});
        }
        if (c.rowPerRecord)
            setSection(*r, SectionDetail, {{"NewRowOrCol", 1}});
        ReportRenderer& renderer = r->renderer(true);
        const std::vector<Placed> items = placed(renderer, {"N"});
        ASSERT_EQ(items.size(), 100u);
        const int gap = c.columns > 1 ? c.spacing : 0;
        const int rows = (body + gap) / (300 + gap); // rows of a column on a page
        const int cellsPerRow = c.rowPerRecord ? 1 : c.columns;
        const int perPage = rows * cellsPerRow;
        for (int i = 0; i < 100; ++i) {
            SCOPED_TRACE(i);
            const int onPage = i % perPage;
            const bool down = c.layout == 0;
            const int column = down ? onPage / rows : onPage % cellsPerRow;
            const int row = down ? onPage % rows : onPage / cellsPerRow;
            EXPECT_EQ(items[size_t(i)].page, 1 + i / perPage);
            EXPECT_EQ(items[size_t(i)].rect.topLeft(), items[0].rect.topLeft() + QPoint(column * Pitch, row * (300 + gap)));
        }
        EXPECT_EQ(renderer.pageCount(), (100 + perPage - 1) / perPage);
        ReportEngine::instance()->CloseReport(report.report);
        report.report = nullptr;
    }
}

// A group header repeated atop the next page is a row too: the first record
// below it keeps the gap, as it does below the header on the page before.
TEST_F(LayoutOptions, RowSpacingFollowsARepeatedGroupHeader)
{
    Report* r = numbers(80, 2);
    r->SetProperty("RowSpacing", 150);
    r->AddGroup(SectionFirstGroupHeader, "[n] < 1000"); // one group over all records
    setSection(*r, SectionFirstGroupHeader, {{"Height", 300}, {"RepeatSection", true}});
    setSection(*r, partnerSection(SectionFirstGroupHeader), {{"Height", 0}});
    addControl(*r, SectionFirstGroupHeader, ControlTypeLabel, "Head", {0, 0, 1000, 285}, {{"Caption", "head"}});
    ReportRenderer& renderer = r->renderer(true);
    ASSERT_GE(renderer.pageCount(), 2);
    const std::vector<Placed> heads = placed(renderer, {"Head"});
    const std::vector<Placed> records = placed(renderer, {"N"});
    ASSERT_EQ(heads.size(), size_t(renderer.pageCount()));
    for (const Placed& head : heads) {
        SCOPED_TRACE(head.page);
        const auto first = std::find_if(records.begin(), records.end(), [&](const Placed& p) { return p.page == head.page; });
        ASSERT_NE(first, records.end());
        EXPECT_EQ(first->rect.top(), head.rect.top() + 300 + 150);
    }
}

// "ColumnHeight" above 0 makes every detail of a multi-column report a cell
// of "ColumnWidth" by "ColumnHeight" (a label sheet), however tall its band
// is; 0, or a report of one column, keeps the band's own height.
TEST_F(LayoutOptions, ColumnHeightSetsTheSizeOfEachDetailCell)
{
    struct Case {
        int columns;
        int columnHeight;
        int detailHeight;
        int cellHeight;
    };
    const Case cases[] = {
        {3, 0, 300, 300},     // no item height: the band's height
        {3, 1440, 300, 1440}, // a label taller than its band
        {3, 1000, 2000, 1000}, // a label shorter than its band
        {1, 1440, 300, 300},  // one column: no cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns, ColumnHeight " << c.columnHeight << ", detail " << c.detailHeight);
        Report* r = numbers(7, c.columns);
        r->SetProperty("ColumnLayout", 1);
        r->SetProperty("ColumnHeight", c.columnHeight);
        setSection(*r, SectionDetail, {{"Height", c.detailHeight}});
        ReportRenderer& renderer = r->renderer(true);
        ASSERT_EQ(renderer.pageCount(), 1);
        const ReportPage& page = renderer.page(1);
        std::vector<QRect> cells;
        for (const ReportPage::BandArea& band : page.bands) {
            if (band.section == SectionDetail)
                cells.push_back(band.rect);
        }
        const std::vector<Placed> items = placed(renderer, {"N"});
        ASSERT_EQ(cells.size(), 7u);
        ASSERT_EQ(items.size(), 7u);
        const int width = c.columns > 1 ? ColumnWidth : 11906 - 2 * Margin; // one column spans the A4 page
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const QPoint at(Margin + (i % c.columns) * Pitch, Margin + (i / c.columns) * c.cellHeight);
            EXPECT_EQ(cells[size_t(i)], QRect(at, QSize(width, c.cellHeight)));
            EXPECT_EQ(items[size_t(i)].text, QString::number(i));
            // The text keeps its place in the cell.
            EXPECT_EQ(items[size_t(i)].rect.topLeft() - at, items[0].rect.topLeft() - cells[0].topLeft());
        }
        ReportEngine::instance()->CloseReport(r);
        report.report = nullptr;
    }
}

// Converted reports keep Access's numbers for the order of the cells: 1953
// is across, then down, as 1 is; 1954 down, then across.
TEST_F(LayoutOptions, AccessNumbersOfTheColumnLayout)
{
    const struct {
        int layout;
        bool across;
    } cases[] = {{0, false}, {1, true}, {1953, true}, {1954, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Report* r = numbers(4, 2);
        r->SetProperty("ColumnLayout", c.layout);
        ReportRenderer& renderer = r->renderer(true);
        const std::vector<Placed> items = placed(renderer, {"N"});
        ASSERT_EQ(items.size(), 4u);
        const QPoint second = c.across ? QPoint(Pitch, 0) : QPoint(0, 300);
        EXPECT_EQ(items[1].rect.topLeft(), items[0].rect.topLeft() + second);
        ReportEngine::instance()->CloseReport(r);
        report.report = nullptr;
    }
}
