#include "TablControlGlyphs.h"

#include <QFont>
#include <QFontMetrics>

#include <array>
#include <utility>

namespace TablControlGlyphs {

namespace {

// Symbol-font codes that report check boxes and option buttons use, and a
// few neighbours, with the Unicode symbol showing the same picture.
constexpr std::array<std::pair<char16_t, char16_t>, 34> SymbolMap{{
    {0x4A, 0x263A}, // smiling face
    {0x4C, 0x2639}, // frowning face
    {0x6C, 0x25CF}, // black circle
    {0x6D, 0x274D}, // shadowed white circle
    {0x6E, 0x25A0}, // black square
    {0x6F, 0x25A1}, // white square (empty check box)
    {0x70, 0x25FB}, // white medium square
    {0x71, 0x2751}, // shadowed squares
    {0x72, 0x2752},
    {0x73, 0x2B27}, // diamonds
    {0x74, 0x29EB},
    {0x75, 0x25C6},
    {0x76, 0x2756},
    {0x77, 0x2B25},
    {0x78, 0x2327}, // X in a rectangle box
    {0x7A, 0x2318},
    {0x9F, 0x2022}, // bullet
    {0xA1, 0x25CB}, // white circle (empty option button)
    {0xA2, 0x25EF}, // large circle
    {0xA4, 0x25C9}, // fisheye (chosen option button)
    {0xA5, 0x25CE}, // bullseye
    {0xA7, 0x25AA}, // small black square
    {0xA8, 0x25FB}, // white medium square
    {0xAA, 0x2726}, // stars
    {0xAB, 0x2605},
    {0xAC, 0x2736},
    {0xAE, 0x2739},
    {0xB1, 0x2316},
    {0xE0, 0x2192}, // arrows
    {0xDF, 0x2190},
    {0xFB, 0x2717}, // ballot x
    {0xFC, 0x2713}, // check mark
    {0xFD, 0x2612}, // ballot box with x
    {0xFE, 0x2611}, // ballot box with check
}};

} // namespace

QString SymbolFontFamily() { return QStringLiteral("DejaVu Sans"); }

QString GlyphFor(const QString& checkedChar)
{
    if (checkedChar.isEmpty())
        return QString();
    const char16_t code = checkedChar.at(0).unicode();
    for (const auto& [symbolCode, unicode] : SymbolMap)
        if (symbolCode == code)
            return QString(QChar(unicode));
    return checkedChar.left(1);
}

} // namespace TablControlGlyphs
