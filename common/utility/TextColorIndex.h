#pragma once
// The sixteen-colour index that callers pass for coloured text: the classic
// console palette in its usual order (dark colours, greys, bright colours).

#include <QtGlobal>

namespace UtilityGlobal {

enum TextColorIndex : qint32 {
    tciBlack = 0,
    tciDarkBlue = 1,
    tciDarkGreen = 2,
    tciDarkCyan = 3,
    tciDarkRed = 4,
    tciDarkMagenta = 5,
    tciDarkYellow = 6,
    tciGray = 7,
    tciDarkGray = 8,
    tciBlue = 9,
    tciGreen = 10,
    tciCyan = 11,
    tciRed = 12,
    tciMagenta = 13,
    tciYellow = 14,
    tciWhite = 15,
};

} // namespace UtilityGlobal
