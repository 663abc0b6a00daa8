/*
 * These tests check the editing rules that need no window. They cover how typed expressions are
 * normalised, the order in which a sub-report file is looked for, the default sizes of a
 * click-inserted control, the limits of keyboard moves and sizing against a 9000-twip edge, and
 * the moves that horizontal and vertical spacing produce.
 */
#include "editor/interaction/EditingRules.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace interaction;

TEST(EditingRules, ExpressionsTakeTheEditorsForm)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"=Sum([Amount])", "Sum([Amount])"},
        {"Amount", "[Amount]"},
        {"[Amount]", "[Amount]"},
        {"Amount*2)", "Amount*2)"},
        {"{Expression}", ""},
        {"", ""},
        {"=", ""},
        {"{\\rtf1\\ansi Amount}", "{\\rtf1\\ansi Amount}"},
        {"{\\rtf1 no closing brace", "[{\\rtf1 no closing brace]"},
        {"// Javascript\nreturn 1;", "// Javascript\nreturn 1;"},
        {"// javascript", "[// javascript]"},
        {"Net Amount", "[Net Amount]"},
        {"=[A]+[B]", "[A]+[B]"},
    };
    // A leading "=" is dropped and a bare name is put in brackets. RTF that has a closing brace,
    // and script text starting with "// Javascript" in that exact case, are kept as typed.
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseExpression(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(EditingRules, SubReportCandidatesInTheirOrder)
{
    // The dragged path comes first, then the file name in the report's folder, then the file name
    // in the install folder.
    EXPECT_EQ(SubReportCandidates("/data/sub/Part.tlp", "/reports/Main.tlp", "/opt/tabulon"),
              (QStringList{"/data/sub/Part.tlp", "/reports/Part.tlp", "/opt/tabulon/Part.tlp"}));
    EXPECT_EQ(SubReportCandidates("/data/sub/Part.tlp", "", "/opt/tabulon"),
              (QStringList{"/data/sub/Part.tlp", "/opt/tabulon/Part.tlp"}))
        << "a report never saved has no folder of its own";
}

TEST(EditingRules, DefaultSizesOfAClick)
{
    // One millimetre is 1440 / 25.4 = 56.7 twips.
    const double mm = 1440.0 / 25.4;
    const struct {
        int type;
        double width, height;
    } sized[] = {{100, 20 * mm, 5 * mm}, {109, 20 * mm, 5 * mm}, {161, 20 * mm, 5 * mm}, {101, 20 * mm, 20 * mm},
                 {103, 20 * mm, 20 * mm}, {114, 20 * mm, 20 * mm}, {112, 20 * mm, 20 * mm}, {102, 30 * mm, 0},
                 {105, 240, 240}, {106, 240, 240}};
    for (const auto& c : sized) {
        const auto size = DefaultInsertSize(c.type);
        ASSERT_TRUE(size) << c.type;
        EXPECT_DOUBLE_EQ(size->width, c.width) << c.type;
        EXPECT_DOUBLE_EQ(size->height, c.height) << c.type;
    }
    EXPECT_FALSE(DefaultInsertSize(118)) << "page break keeps the engine's size";
    EXPECT_FALSE(DefaultInsertSize(160)) << "barcode keeps the engine's size";
}

TEST(EditingRules, KeyStepGuard)
{
    const struct {
        KeyStepControl control;
        int key;
        bool size;
        double step;
        bool refused;
    } cases[] = {
        {{30, 500, 1000, 300}, KeyLeft, false, 57, true},
        {{57, 500, 1000, 300}, KeyLeft, false, 57, false},   // exactly 0 allowed
        {{7943, 500, 1000, 300}, KeyRight, false, 57, false}, // right edge exactly at 9000
        {{7944, 500, 1000, 300}, KeyRight, false, 57, true},
        {{7944, 500, 1000, 300}, KeyRight, true, 57, true},   // sizing has the same right limit
        {{30, 56, 1000, 300}, KeyUp, false, 57, true},
        {{30, 57, 1000, 300}, KeyUp, false, 57, false},
        {{30, 0, 1000, 300}, KeyDown, false, 57, false},      // Down never refused
        {{30, 0, 1000, 300}, KeyDown, true, 57, false},
        {{30, 0, 57, 300}, KeyLeft, true, 57, false},          // width 0 allowed
        {{30, 0, 56, 300}, KeyLeft, true, 57, true},           // one twip narrower refused
        {{30, 0, 57, 56}, KeyUp, true, 57, true},
    };
    // A step is refused when it would push a left or top below 0, a right edge past 9000, or a
    // width or height below 0. For example, 7943 + 1000 + 57 is exactly 9000 and allowed, while
    // 7944 is refused.
    for (const auto& c : cases)
        EXPECT_EQ(KeyStepRefused(c.control, c.key, c.size, c.step, 9000), c.refused)
            << c.key << " " << c.size << " left " << c.control.left;
}

// Lefts after a horizontal spacing of controls given by left and width.
std::vector<qint32> spaced(std::vector<std::pair<double, double>> controls, int type, double grid = 57)
{
    std::vector<SpacingControl> list;
    for (const auto& [left, width] : controls)
        list.push_back({left, 0, 0, width, 100});
    std::vector<qint32> lefts;
    for (const auto& c : controls)
        lefts.push_back(qint32(c.first));
    for (const SpacingMove& move : SpacingMoves(list, true, type, grid))
        lefts[move.control] = move.position;
    return lefts;
}

TEST(EditingRules, SpacingExamples)
{
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> controls;
        int type;
        std::vector<qint32> expected;
    } cases[] = {
        {"equal gaps", {{0, 500}, {1000, 500}, {3000, 500}}, 1, {0, 1500, 3000}},
        {"remainder between the last two", {{0, 100}, {500, 100}, {900, 100}, {2000, 100}}, 1, {0, 666, 1332, 2000}},
        {"overlap gives a negative gap", {{0, 1000}, {500, 1000}, {901, 1000}}, 1, {0, 450, 901}},
        {"increase whatever the array order", {{3000, 100}, {0, 100}, {2000, 100}, {1000, 100}}, 2,
         {3171, 0, 2114, 1057}},
        {"decrease", {{0, 100}, {1000, 100}, {2000, 100}}, 3, {0, 943, 1886}},
        {"remove packs against a wide control", {{0, 2000}, {1000, 100}, {3000, 100}}, 4, {0, 2000, 2100}},
        {"equal lefts keep array order", {{0, 100}, {0, 200}, {1000, 100}}, 4, {0, 100, 300}},
        {"a wide control not last sets the span", {{0, 100}, {1000, 5000}, {3000, 100}}, 1, {0, 500, 3000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spaced(c.controls, c.type), c.expected) << c.name;
    EXPECT_TRUE(SpacingMoves({}, true, 1, 57).empty());
    EXPECT_TRUE(SpacingMoves({{0, 0, 0, 100, 100}}, true, 1, 57).empty()) << "one control: no gap to divide by";
}

TEST(EditingRules, VerticalSpacingWritesBandTops)
{
    // Surface tops order and span; band-relative tops are written.
    const std::vector<SpacingControl> list{{0, 2000, 500, 100, 300}, {0, 2600, 1100, 100, 300}, {0, 4000, 2500, 100, 300}};
    // Surface tops 2000 to 4300 hold 900 of height, so each gap is 700. The middle band top is 500
    // + 300 + 700 = 1500.
    const auto moves = SpacingMoves(list, false, 1, 57);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].control, 1u);
    EXPECT_EQ(moves[0].position, 500 + 300 + 700);
    EXPECT_EQ(moves[1].position, 2500) << "the last stays";
}

} // namespace
