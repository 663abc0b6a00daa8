/*
 * Table-driven tests for interaction::GridPosition, which takes a position in twips, a direction,
 * grid options, the Alt state and a force flag, and returns a qint32 that is either snapped to the
 * grid or just rounded. Each GridCase row runs through the one parameterized test, and the row's
 * name becomes the generated test name. The rows cover snapping with two step sizes, rounding when
 * the grid is switched off, Alt held, a zero vertical step, and forcing.
 */
#include "editor/interaction/GridPosition.h"

#include "common/vb/Units.h"

#include <gtest/gtest.h>

namespace {

using interaction::GridOptions;

// One row of the table; the noVertical rows show that direction 1 reads the vertical step and
// direction 0 the horizontal one.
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
    // The row name is streamed into the failure message, so a failing row can be told apart from
    // the others.
    EXPECT_EQ(interaction::GridPosition(c.position, c.direction, c.options, c.altDown, c.force), c.expected)
        << c.name;
}

// Worked example: 1000 twips is 1.76 cm, the nearest 0.1 cm is 1.8 cm, which is 1020 twips; with
// step100, 150 twips is 0.26 cm, which is nearest to one step of 0.18 cm, so the result is 102.
const GridOptions step57{true, 57, 57};
const GridOptions step100{true, 100, 100};
// Snapping is switched off, so positions are only rounded unless force is set.
const GridOptions off{false, 57, 57};
const GridOptions noVertical{true, 57, 0};

// Snapping works in centimetres: 57 twips are a step of 0.1 cm (56.69
// twips), 100 twips one of 0.18 cm (102.05 twips).
INSTANTIATE_TEST_SUITE_P(Table, GridPositionTable,
    ::testing::Values(
        GridCase{"zero stays zero", 0, 0, step57, false, false, 0},
        GridCase{"one twip gives one step", 1, 0, step57, false, false, 57},
        GridCase{"85 gives one step", 85, 0, step57, false, false, 57},
        GridCase{"86 gives two steps", 86, 0, step57, false, false, 113},
        GridCase{"1000 on the centimetre grid", 1000, 0, step57, false, false, 1020},
        GridCase{"5000 on the centimetre grid", 5000, 0, step57, false, false, 4989},
        GridCase{"minus 30 gives minus one step", -30, 0, step57, false, false, -57},
        GridCase{"minus 20 gives 0", -20, 0, step57, false, false, 0},
        GridCase{"step 100 at 10", 10, 0, step100, false, false, 102},
        GridCase{"step 100 at 50", 50, 0, step100, false, false, 102},
        GridCase{"step 100 at 100", 100, 0, step100, false, false, 102},
        GridCase{"step 100 at 150", 150, 0, step100, false, false, 102},
        GridCase{"half a step goes to the even multiple", vb::centimetresToTwips(0.25), 0, step57, false, false, 113},
        GridCase{"GridY 0 rounds vertically", 130.6, 1, noVertical, false, false, 131},
        GridCase{"GridY 0 still snaps horizontally", 130.6, 0, noVertical, false, false, 113},
        GridCase{"report does not align", 131.5, 0, off, false, false, 132},
        GridCase{"alt held rounds, halves to even", 130.5, 0, step57, true, false, 130},
        GridCase{"forced without the report's switch", 130, 0, off, false, true, 113},
        GridCase{"forced but alt held", 130, 0, off, true, true, 130}),
    [](const ::testing::TestParamInfo<GridCase>& info) {
        // gtest names may hold only letters, digits and underscores, so "85 gives one step"
        // becomes "85_gives_one_step"; row names must therefore stay unique after this
        // replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
