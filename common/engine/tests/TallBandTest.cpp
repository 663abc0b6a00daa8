// A band taller than a page goes on over the pages it needs, whatever it
// holds: every line of a text, grown or of a fixed height, and every row of
// a sub-report prints exactly once, and nothing of the band is drawn over the
// page header or footer or into the margins; a page has one page header.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

// Two records, so the report header (first record), the report footer (last record) and the
// per-record bands each get a different expected count in the loop below.
constexpr int Records = 2;
// With TextLines lines of 300 twips each, one record's text is 18000 twips tall; this is the
// `tall` used for the fixed-height controls.
constexpr int TextLines = 60;   // of a text, each 300 twips: more than a page holds
// Seven rows of SubRowHeight twips give 21000 twips of sub-report for each record.
constexpr int SubRows = 7;      // of a sub-report for each record, each 3000 twips
constexpr int SubRowHeight = 3000;

// A text box of a fixed height (its record's text), a label of a fixed
// height (the same caption for each record), a grown text box, a sub-report,
// a sub-report that holds the sub-report of the rows.
enum class Holds { FixedTextBox, FixedLabel, GrownTextBox, SubReport, NestedSubReport };

// The lines of a text for record `m`: "T1.0" ... "T1.59".
QString numberedText(int m)
{
    // Each line is a distinct marker that markersPrinted can count; for m = 2 the text is
    // "T2.0\nT2.1\n...\nT2.59".
    QStringList lines;
    for (int i = 0; i < TextLines; ++i)
        lines << QStringLiteral("T%1.%2").arg(m).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// The records of the main report, each with its text; the sub-report's
// rows "S<record>.<row>" for each record.
QString recordsSql()
{
    // The text goes inside a quoted SQL literal unescaped; it holds only letters, digits, dots and
    // newlines. With two records the result is "SELECT 1 AS m, '...' AS body UNION ALL SELECT 2 AS
    // m, '...' AS body ORDER BY m".
    QStringList rows;
    for (int m = 1; m <= Records; ++m)
        rows << QStringLiteral("SELECT %1 AS m, '%2' AS body").arg(m).arg(numberedText(m));
    return rows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY m");
}

// Gives 2 x 7 = 14 rows. QString::arg fills every "%1" and every "%2", so m = 1, r = 3 gives
// "SELECT 1 AS m, 3 AS r, 'S1.3' AS t". The ORDER BY keeps each record's rows in order once they
// are linked by m.
QString subRowsSql()
{
    QStringList rows;
    for (int m = 1; m <= Records; ++m)
        for (int r = 0; r < SubRows; ++r)
            rows << QStringLiteral("SELECT %1 AS m, %2 AS r, 'S%1.%2' AS t").arg(m).arg(r);
    return rows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY m, r");
}

// The markers every text item of the pages shows, counted.
QMap<QString, int> markersPrinted(ReportRenderer& renderer)
{
    // The word boundaries stop a match from starting inside a longer token, and the greedy digits
    // take "T1.59" whole rather than "T1.5". The expression is static, so it is compiled once.
    static const QRegularExpression marker(QStringLiteral("\\b([TS]\\d+\\.\\d+)\\b"));
    QMap<QString, int> seen;
    for (int p = 1; p <= renderer.pageCount(); ++p) {
        for (const DrawItem& item : renderer.page(p).items) {
            // Rectangles and any other non-text items carry no markers; both plain and rich text
            // are searched.
            if (item.kind != DrawItem::Kind::Text && item.kind != DrawItem::Kind::RichText)
                continue;
            // One item can hold many lines, such as the whole text of a fixed box, so every match
            // in it is counted separately.
            for (auto it = marker.globalMatch(item.text); it.hasNext();)
                ++seen[it.next().captured(1)];
        }
    }
    return seen;
}

} // namespace

TEST(TallBands, EveryLineAndRowPrintsOnceInsideThePageBody)
{
    // Each case names the band that gets the tall content, what that content is, and the group's
    // KeepTogether value, which is 0, 1 or 2 across the cases.
    const struct {
        const char* name;
        int band;
        Holds holds;
        int keepTogether; // of the group; 0 when the band is no group band
    } cases[] = {
        {"fixed text box in the detail", SectionDetail, Holds::FixedTextBox, 0},
        {"fixed label in the detail", SectionDetail, Holds::FixedLabel, 0},
        {"fixed label in the detail, group kept together", SectionDetail, Holds::FixedLabel, 1},
        {"fixed label in the report header", SectionReportHeader, Holds::FixedLabel, 0},
        {"fixed text box in the group header", SectionFirstGroupHeader, Holds::FixedTextBox, 0},
        {"fixed text box in the group footer, group kept together", SectionLastGroupFooter, Holds::FixedTextBox, 1},
        {"fixed label in the report footer", SectionReportFooter, Holds::FixedLabel, 0},
        {"grown text box in the detail", SectionDetail, Holds::GrownTextBox, 0},
        {"grown text box in the group header, kept with the first detail", SectionFirstGroupHeader, Holds::GrownTextBox, 2},
        {"sub-report in the detail", SectionDetail, Holds::SubReport, 0},
        {"sub-report in the detail, group kept together", SectionDetail, Holds::SubReport, 1},
        {"sub-report in the report header", SectionReportHeader, Holds::SubReport, 0},
        {"sub-report in the group header", SectionFirstGroupHeader, Holds::SubReport, 0},
        {"sub-report in the group footer, group kept together", SectionLastGroupFooter, Holds::SubReport, 1},
        {"sub-report in the report footer", SectionReportFooter, Holds::SubReport, 0},
        {"nested sub-report in the detail", SectionDetail, Holds::NestedSubReport, 0},
        {"nested sub-report in the report header", SectionReportHeader, Holds::NestedSubReport, 0},
        {"nested sub-report in the group header, group kept together", SectionFirstGroupHeader, Holds::NestedSubReport, 1},
    };
    QTemporaryDir dir;
    // Both record sources are SELECT statements, so the file only serves as the connection that
    // all the reports share.
    const QString database = oneBodyDatabase(dir.filePath("tall.sqlite"), QStringLiteral("unused"));
    const QString sub = dir.filePath("rows.tlp");
    {
        // The inner scope releases the report once it is saved; later reports load it again from
        // `sub` through SourceObject.
        ScopedReport made(ReportEngine::instance()->OpenReport());
        made->SetProperty("Connection", database);
        made->SetProperty("RecordSource", subRowsSql());
        setSection(*made.report, SectionDetail, {{"Height", SubRowHeight}});
        addControl(*made.report, SectionDetail, ControlTypeTextBox, "Row", {0, 0, 3000, 285}, {{"ValueSource", "t"}});
        // The box is 100 twips shorter than its row, so a row's rectangle that spills past a page
        // bottom shows up in the outside check.
        addControl(*made.report, SectionDetail, ControlTypeRectangle, "RowBox", {0, 0, 4000, SubRowHeight - 100}, {});
        ASSERT_TRUE(made->Save(sub));
    }
    // For the nested case, the main report's link on m keeps only the outer row matching the
    // record, and that row shows the same seven "S" rows; the expected counts therefore equal
    // those of the plain sub-report.
    const QString outer = dir.filePath("outer.tlp");
    {
        ScopedReport made(ReportEngine::instance()->OpenReport());
        made->SetProperty("Connection", database);
        made->SetProperty("RecordSource", QStringLiteral("SELECT 1 AS m UNION ALL SELECT 2"));
        // CanGrow on both the section and the control lets the outer detail stretch to hold all
        // seven inner rows.
        setSection(*made.report, SectionDetail, {{"Height", 600}, {"CanGrow", true}});
        addControl(*made.report, SectionDetail, ControlTypeSubReport, "Inner", {0, 100, 6000, 300},
                   {{"SourceObject", sub}, {"LinkMasterFields", "m"}, {"LinkChildFields", "m"}, {"CanGrow", true}});
        ASSERT_TRUE(made->Save(outer));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedReport report(ReportEngine::instance()->OpenReport());
        Report& r = *report.report;
        r.SetProperty("Connection", database);
        r.SetProperty("RecordSource", recordsSql());
        // Grouping on m gives one group per record, so group headers and footers print once for
        // each record.
        ASSERT_NE(r.AddGroup(SectionFirstGroupHeader, "m"), nullptr);
        setSection(r, SectionFirstGroupHeader, {{"GroupFooter", true}, {"Height", 300}, {"KeepTogether", c.keepTogether}});
        setSection(r, SectionLastGroupFooter, {{"Height", 300}});
        setSection(r, SectionPageHeader, {{"Height", 400}});
        setSection(r, SectionPageFooter, {{"Height", 400}});
        setSection(r, SectionDetail, {{"Height", 300}});
        // The caption "Head" is counted per page below to check that each page has at most one
        // page header.
        addControl(r, SectionPageHeader, ControlTypeLabel, "Head", {0, 0, 4000, 285}, {{"Caption", "Head"}});
        addControl(r, SectionPageFooter, ControlTypeLabel, "Foot", {0, 0, 4000, 285}, {{"Caption", "Foot"}});
        const int tall = TextLines * 300;
        switch (c.holds) {
        case Holds::FixedTextBox:
            // The extra 400 twips leave 200 above and 200 below the 18000-twip control. With
            // CanGrow off, the band keeps this fixed height and must be split across pages.
            setSection(r, c.band, {{"Height", tall + 400}});
            addControl(r, c.band, ControlTypeTextBox, "Body", {0, 200, 6000, tall}, {{"ValueSource", "body"}, {"CanGrow", false}});
            break;
        case Holds::FixedLabel:
            setSection(r, c.band, {{"Height", tall + 400}});
            // Every record shows record 1's text, so in a per-record band each "T1.n" is expected
            // twice, once per record.
            addControl(r, c.band, ControlTypeLabel, "Body", {0, 200, 6000, tall}, {{"Caption", numberedText(1)}, {"CanGrow", false}});
            break;
        case Holds::GrownTextBox:
            // The band and box start small, so only growing to the text's height makes them tall.
            setSection(r, c.band, {{"Height", 700}, {"CanGrow", true}});
            addControl(r, c.band, ControlTypeTextBox, "Body", {0, 200, 6000, 300}, {{"ValueSource", "body"}, {"CanGrow", true}});
            break;
        case Holds::SubReport:
        case Holds::NestedSubReport:
            setSection(r, c.band, {{"Height", 700}, {"CanGrow", true}});
            addControl(r, c.band, ControlTypeSubReport, "Rows", {0, 200, 6000, 300},
                       {{"SourceObject", c.holds == Holds::SubReport ? sub : outer},
                        {"LinkMasterFields", "m"},
                        {"LinkChildFields", "m"},
                        {"CanGrow", true}});
            break;
        }

        ReportRenderer& renderer = r.renderer(true);
        // The content is taller than what a page holds, so anything under two pages means it was
        // cut or squeezed.
        ASSERT_GE(renderer.pageCount(), 2);

        // Each record's lines or rows, once each; the report header and
        // footer see the first and the last record.
        QMap<QString, int> expected;
        const bool rows = c.holds == Holds::SubReport || c.holds == Holds::NestedSubReport;
        // Report header and footer content prints only once, for the first and the last record
        // respectively.
        const bool once = c.band == SectionReportHeader || c.band == SectionReportFooter;
        for (int m = 1; m <= Records; ++m) {
            if (once && m != (c.band == SectionReportHeader ? 1 : Records))
                continue;
            // A sub-report case expects "S1.0".."S1.6" and "S2.0".."S2.6" once each. A fixed label
            // in the report header expects only "T1.0".."T1.59", once each.
            for (int line = 0; line < (rows ? SubRows : TextLines); ++line)
                ++expected[QStringLiteral("%1%2.%3")
                               .arg(rows ? 'S' : 'T')
                               .arg(c.holds == Holds::FixedLabel ? 1 : m)
                               .arg(line)];
        }
        const QMap<QString, int> seen = markersPrinted(renderer);
        QStringList wrong;
        // Missing or repeated markers are reported as, for example, "T1.5 x0" or "T1.5 x2".
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (seen.value(it.key()) != it.value())
                wrong << QStringLiteral("%1 x%2").arg(it.key()).arg(seen.value(it.key()));
        }
        // Markers that no case expects, such as text from the wrong record, fail the case as well.
        for (auto it = seen.begin(); it != seen.end(); ++it) {
            if (!expected.contains(it.key()))
                wrong << QStringLiteral("%1 unexpected x%2").arg(it.key()).arg(it.value());
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char(' ')).toStdString();

        // Nothing of the body over the page header or footer, or past the margins.
        const qint32 top = r.GetProperty("TopMargin").toInt();
        // The body runs from the top margin down to the page height minus the bottom margin.
        const qint32 bottom = r.PageHeight() - r.GetProperty("BottomMargin").toInt();
        int outside = 0;
        for (int p = 1; p <= renderer.pageCount(); ++p) {
            const ReportPage& page = renderer.page(p);
            // An empty QRect stays when a page lacks that band, and `over` ignores empty rects.
            QRect header, footer;
            for (const ReportPage::BandArea& band : page.bands) {
                if (band.section == SectionPageHeader)
                    header = band.rect;
                if (band.section == SectionPageFooter)
                    footer = band.rect;
            }
            int heads = 0;
            for (const DrawItem& item : page.items)
                heads += item.kind == DrawItem::Kind::Text && item.text == QLatin1String("Head");
            EXPECT_LE(heads, 1) << "page " << p << " has one page header";
            for (const DrawItem& item : page.items) {
                // Only the main report's own page header and footer are exempt; items from
                // sub-reports never match `&r`, so they are checked like the body.
                const bool pageBand = item.report == &r && (item.section == SectionPageHeader || item.section == SectionPageFooter);
                if (pageBand)
                    continue;
                const QRect shown = item.shownRect();
                // Summing in 64 bits keeps top plus height from overflowing.
                const qint64 itemBottom = qint64(shown.top()) + shown.height();
                const auto over = [&](const QRect& band) {
                    // Spans are treated as half-open: an item at 300..600 overlaps a header at
                    // 400..800, but one at 800..900 only touches it and passes.
                    return !band.isEmpty() && shown.top() < band.top() + band.height() && itemBottom > band.top();
                };
                if (shown.top() < top || itemBottom > bottom || over(header) || over(footer)) {
                    // Only the first five stray items are described, to keep the output short;
                    // `outside` still counts them all.
                    if (++outside <= 5)
                        ADD_FAILURE() << "page " << p << ": " << (item.control ? item.control->name().toStdString() : "band")
                                      << " at " << shown.top() << ".." << itemBottom << " outside the body";
                }
            }
        }
        EXPECT_EQ(outside, 0);
    }
}
