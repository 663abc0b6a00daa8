// The band numbers: which bands are group bands and which bands pair up.

#include "common/engine/EngineTypes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(BandNumbers, KindsPairsAndLevelsOfEveryBand)
{
    // paired is the value pairedSection must return, partner the value partnerSection must return,
    // and -1 marks no band or no level.
    struct Case {
        int band;
        bool groupHeader, groupFooter;
        int paired, partner, header, level;
    };
    // Group header h pairs with footer 24 - h, and both have level h - 2: for example 2 with 22 at
    // level 0, and 11 with 13 at level 9. A non-group band is its own partner and its own header
    // and has level -1. pairedSection links the report and page headers to their footers, and
    // gives -1 for the layout band and past the end.
    const Case cases[] = {
        {-1, false, false, -1, -1, -1, -1},
        {SectionReportHeader, false, false, SectionReportFooter, 0, 0, -1},
        {SectionPageHeader, false, false, SectionPageFooter, 1, 1, -1},
        {2, true, false, 22, 22, 2, 0},
        {3, true, false, 21, 21, 3, 1},
        {11, true, false, 13, 13, 11, 9},
        {SectionDetail, false, false, SectionDetail, 12, 12, -1},
        {13, false, true, 11, 11, 11, 9},
        {21, false, true, 3, 3, 3, 1},
        {22, false, true, 2, 2, 2, 0},
        {SectionPageFooter, false, false, SectionPageHeader, 23, 23, -1},
        {SectionReportFooter, false, false, SectionReportHeader, 24, 24, -1},
        {SectionPageLayout, false, false, -1, 25, 25, -1},
        {SectionCount, false, false, -1, 26, 26, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        EXPECT_EQ(isGroupHeader(c.band), c.groupHeader);
        EXPECT_EQ(isGroupFooter(c.band), c.groupFooter);
        EXPECT_EQ(isGroupSection(c.band), c.groupHeader || c.groupFooter);
        EXPECT_EQ(pairedSection(c.band), c.paired);
        EXPECT_EQ(partnerSection(c.band), c.partner);
        EXPECT_EQ(groupHeaderOf(c.band), c.header);
        EXPECT_EQ(groupLevelOf(c.band), c.level);
    }
}

TEST(BandNumbers, EveryGroupLevelHasOneHeaderAndOneFooter)
{
    // Runs the pairing in both directions for each level, so a footer also reports its header's
    // level.
    for (int level = 0; level < MaxGroupLevels; ++level) {
        const int header = SectionFirstGroupHeader + level;
        const int footer = partnerSection(header);
        EXPECT_TRUE(isGroupFooter(footer)) << level;
        EXPECT_EQ(partnerSection(footer), header);
        EXPECT_EQ(groupLevelOf(footer), level);
    }
}

} // namespace
