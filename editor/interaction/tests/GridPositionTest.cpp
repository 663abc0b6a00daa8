#include "editor/interaction/GridPosition.h"

#include <gtest/gtest.h>

namespace {

using interaction::GridOptions;

struct GridCase {
    const char* name;
    double position;
    int direction;
    GridOptions options;
    bool altDown;
    bool force;
    qint32 expected;
};

class GridPositionTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridPositionTable, SnapsOrRounds)
{
    const GridCase& c = GetParam();
    EXPECT_EQ(interaction::GridPosition(c.position, c.direction, c.options, c.altDown, c.force), c.expected)
        << c.name;
}

const GridOptions aligned{true, 57, 100};
const GridOptions free{false, 57, 100};

INSTANTIATE_TEST_SUITE_P(Table, GridPositionTable,
    ::testing::Values(
        GridCase{"nearest multiple", 130, 0, aligned, false, false, 114},
        GridCase{"nearest multiple up", 150, 0, aligned, false, false, 171},
        GridCase{"vertical uses GridY", 130, 1, aligned, false, false, 100},
        GridCase{"half a step rounds to even", 250, 1, aligned, false, false, 200},
        GridCase{"below one step gives one step", 10, 0, aligned, false, false, 57},
        GridCase{"zero stays zero", 0, 0, aligned, false, false, 0},
        GridCase{"negative to nearest multiple", -80, 0, aligned, false, false, -57},
        GridCase{"alt held rounds only", 130.4, 0, aligned, true, false, 130},
        GridCase{"alt held halves to even", 130.5, 0, aligned, true, false, 130},
        GridCase{"report does not align", 131.5, 0, free, false, false, 132},
        GridCase{"forced without the report's switch", 130, 0, free, false, true, 114},
        GridCase{"step 0 rounds", 130.6, 0, GridOptions{true, 0, 0}, false, false, 131},
        GridCase{"negative step rounds", 130.6, 1, GridOptions{true, 57, -5}, false, false, 131},
        GridCase{"fractional step", 120, 0, GridOptions{true, 56.7f, 56.7f}, false, false, 113}),
    [](const ::testing::TestParamInfo<GridCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
