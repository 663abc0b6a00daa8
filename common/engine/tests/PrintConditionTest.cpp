// Every band kind a report holds prints only where its print condition
// holds: a condition on the record or a constant, and one on the page the
// band lands on, for the report header and footer, the page header and
// footer, the group headers and footers and the detail.

#include "common/engine/tests/EngineTestSupport.h"
#include "common/engine/tests/RenderFixtures.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace engine;
using namespace enginetest;

namespace {

// The pages (1-based) on which a band of the section shows a control.
std::set<int> pagesOf(ReportRenderer& renderer, int section)
{
    std::set<int> pages;
    for (int p = 1; p <= renderer.pageCount(); ++p) {
        for (const DrawItem& item : renderer.page(p).items) {
            if (item.control && item.section == section)
                pages.insert(p);
        }
    }
    return pages;
}

} // namespace

TEST(PrintCondition, EveryBandKindPrintsOnlyWhereItsConditionHolds)
{
    QTemporaryDir dir;
    const QString database = makeSalesDatabase(dir.filePath("sales.sqlite"), 120);
    const int regionHeader = SectionFirstGroupHeader, cityHeader = SectionFirstGroupHeader + 1;
    const struct {
        const char* name;
        int section;
    } bands[] = {
        {"report header", SectionReportHeader},
        {"page header", SectionPageHeader},
        {"region header", regionHeader},
        {"city header", cityHeader},
        {"detail", SectionDetail},
        {"city footer", partnerSection(cityHeader)},
        {"region footer", partnerSection(regionHeader)},
        {"page footer", SectionPageFooter},
        {"report footer", SectionReportFooter},
    };
    enum class Expect { Never, FirstPageOnly, NotOnFirstPage, LastPageOnly, NotOnLastPage, Always };
    const struct {
        const char* condition;
        Expect expect;
    } conditions[] = {
        {"False", Expect::Never},
        {"=False", Expect::Never},
        {"1 = 2", Expect::Never},
        {"[Page]=1", Expect::FirstPageOnly},
        {"=[Page] = 1", Expect::FirstPageOnly},
        {"Page > 1", Expect::NotOnFirstPage},
        {"[Page]=[Pages]", Expect::LastPageOnly},
        {"[Page] < [Pages]", Expect::NotOnLastPage},
        {"True", Expect::Always},
        {"", Expect::Always},
    };

    // Where each band prints without a condition.
    std::map<int, std::set<int>> unconditioned;
    int pages = 0;
    {
        ScopedReport report(salesReport(database));
        ReportRenderer& renderer = report->renderer(true);
        pages = renderer.pageCount();
        for (const auto& band : bands)
            unconditioned[band.section] = pagesOf(renderer, band.section);
    }
    ASSERT_GE(pages, 3) << "a report of several pages";
    for (const auto& band : bands)
        ASSERT_FALSE(unconditioned[band.section].empty()) << band.name;

    for (const auto& band : bands) {
        for (const auto& c : conditions) {
            SCOPED_TRACE(testing::Message() << band.name << " with \"" << c.condition << "\"");
            ScopedReport report(salesReport(database));
            ASSERT_TRUE(report->Sections()->Item(band.section)->SetProperty("PrintCondition", false, QString::fromUtf8(c.condition)));
            ReportRenderer& renderer = report->renderer(true);
            const int count = renderer.pageCount();
            ASSERT_GE(count, 1);
            const std::set<int> printed = pagesOf(renderer, band.section);
            const std::set<int>& before = unconditioned[band.section];
            switch (c.expect) {
            case Expect::Never:
                EXPECT_TRUE(printed.empty()) << "printed on page " << *printed.begin();
                break;
            case Expect::FirstPageOnly:
                // On the first page where it stood there, nowhere else.
                EXPECT_EQ(printed, before.count(1) ? std::set<int>{1} : std::set<int>{});
                break;
            case Expect::NotOnFirstPage:
                EXPECT_EQ(printed.count(1), 0u);
                // Where it stood beyond the first page, it still prints (the
                // details left off the first page leave a report of one page).
                if (count > 1) {
                    EXPECT_EQ(printed.empty(), *before.rbegin() == 1);
                }
                break;
            case Expect::LastPageOnly:
                // Asked with the count the pages come to: never before the
                // last page; the bands at the end of the report print there.
                EXPECT_TRUE(std::includes(std::set<int>{count}.begin(), std::set<int>{count}.end(), printed.begin(), printed.end()))
                    << "printed on page " << *printed.begin() << " of " << count;
                if (band.section == SectionPageHeader || band.section == SectionPageFooter || band.section == SectionReportFooter
                    || band.section == partnerSection(regionHeader)) {
                    EXPECT_EQ(printed, std::set<int>{count});
                }
                break;
            case Expect::NotOnLastPage:
                EXPECT_EQ(printed.count(count), 0u) << "of " << count;
                if (band.section == SectionReportHeader && count > 1) {
                    EXPECT_EQ(printed, std::set<int>{1});
                }
                break;
            case Expect::Always:
                EXPECT_EQ(printed, before);
                break;
            }
            // The page bands keep the body where it was.
            if (band.section == SectionPageHeader || band.section == SectionPageFooter) {
                EXPECT_EQ(count, pages);
                EXPECT_EQ(pagesOf(renderer, SectionDetail), unconditioned[SectionDetail]);
            }
        }
    }
}
