#include "common/engine/PaperSizes.h"

#include <cmath>

namespace engine {
namespace {

enum class Unit { Millimetre, Inch };

struct Paper {
    int code;
    double width;
    double height;
    Unit unit;
};

constexpr Unit mm = Unit::Millimetre;
constexpr Unit in = Unit::Inch;

// Upright sizes as the printer system defines them. B4 and B5 (12, 13)
// are the JIS papers, 257 x 364 and 182 x 257 mm.
constexpr Paper kPapers[] = {
    {1, 8.5, 11, in},        // Letter
    {2, 8.5, 11, in},        // Letter Small
    {3, 11, 17, in},         // Tabloid
    {4, 17, 11, in},         // Ledger
    {5, 8.5, 14, in},        // Legal
    {6, 5.5, 8.5, in},       // Statement
    {7, 7.25, 10.5, in},     // Executive
    {8, 297, 420, mm},       // A3
    {9, 210, 297, mm},       // A4
    {10, 210, 297, mm},      // A4 Small
    {11, 148, 210, mm},      // A5
    {12, 257, 364, mm},      // B4 (JIS)
    {13, 182, 257, mm},      // B5 (JIS)
    {14, 8.5, 13, in},       // Folio
    {15, 215, 275, mm},      // Quarto
    {16, 10, 14, in},        // 10 x 14 in
    {17, 11, 17, in},        // 11 x 17 in
    {18, 8.5, 11, in},       // Note
    {19, 3.875, 8.875, in},  // Envelope #9
    {20, 4.125, 9.5, in},    // Envelope #10
    {21, 4.5, 10.375, in},   // Envelope #11
    {22, 4.75, 11, in},      // Envelope #12
    {23, 5, 11.5, in},       // Envelope #14
    {24, 17, 22, in},        // C size sheet
    {25, 22, 34, in},        // D size sheet
    {26, 34, 44, in},        // E size sheet
    {27, 110, 220, mm},      // Envelope DL
    {28, 162, 229, mm},      // Envelope C5
    {29, 324, 458, mm},      // Envelope C3
    {30, 229, 324, mm},      // Envelope C4
    {31, 114, 162, mm},      // Envelope C6
    {32, 114, 229, mm},      // Envelope C65
    {33, 250, 353, mm},      // Envelope B4
    {34, 176, 250, mm},      // Envelope B5
    {35, 176, 125, mm},      // Envelope B6
    {36, 110, 230, mm},      // Envelope Italy
    {37, 3.875, 7.5, in},    // Envelope Monarch
    {38, 3.625, 6.5, in},    // 6 3/4 Envelope
    {39, 14.875, 11, in},    // US Std Fanfold
    {40, 8.5, 12, in},       // German Std Fanfold
    {41, 8.5, 13, in},       // German Legal Fanfold
    {42, 250, 353, mm},      // B4 (ISO)
    {43, 100, 148, mm},      // Japanese Postcard
    {44, 9, 11, in},         // 9 x 11 in
    {45, 10, 11, in},        // 10 x 11 in
    {46, 15, 11, in},        // 15 x 11 in
    {47, 220, 220, mm},      // Envelope Invite
    {50, 9.5, 12, in},       // Letter Extra
    {51, 9.5, 15, in},       // Legal Extra
    {52, 11.69, 18, in},     // Tabloid Extra
    {53, 9.27, 12.69, in},   // A4 Extra
    {54, 8.5, 11, in},       // Letter Transverse
    {55, 210, 297, mm},      // A4 Transverse
    {56, 9.5, 12, in},       // Letter Extra Transverse
    {57, 227, 356, mm},      // Super A
    {58, 305, 487, mm},      // Super B
    {59, 8.5, 12.69, in},    // Letter Plus
    {60, 210, 330, mm},      // A4 Plus
    {61, 148, 210, mm},      // A5 Transverse
    {62, 182, 257, mm},      // B5 (JIS) Transverse
    {63, 322, 445, mm},      // A3 Extra
    {64, 174, 235, mm},      // A5 Extra
    {65, 201, 276, mm},      // B5 (ISO) Extra
    {66, 420, 594, mm},      // A2
    {67, 297, 420, mm},      // A3 Transverse
    {68, 322, 445, mm},      // A3 Extra Transverse
    {69, 200, 148, mm},      // Japanese Double Postcard
    {70, 105, 148, mm},      // A6
    {88, 128, 182, mm},      // B6 (JIS)
    {90, 12, 11, in},        // 12 x 11 in
};

int twips(double length, Unit unit)
{
    return int(std::lround(unit == Unit::Inch ? length * 1440 : length * 1440 / 25.4));
}

} // namespace

std::optional<QSize> paperSizeOfCode(int code)
{
    for (const Paper& p : kPapers)
        if (p.code == code)
            return QSize(twips(p.width, p.unit), twips(p.height, p.unit));
    return std::nullopt;
}

} // namespace engine
