#pragma once
// The arithmetic of scrolling a design surface: scroll positions are whole
// millimetres on a 5 mm step, surface positions twips.

#include <QtGlobal>

namespace document {

constexpr qint32 ScrollStepMm = 5;
constexpr qint32 WheelStepMm = 10;

// Rounded down to a multiple of 5 mm (Int(v / 5) * 5; negative values move
// further from 0).
qint32 SnapScrollValue(double millimetres);
// A surface position (0 or negative twips) snapped as ScrollToTop does:
// above 0 becomes 0, then down to the 5 mm step; whole twips.
qint32 SnapSurfacePosition(qint32 twips);
// Millimetres of a twips length, rounded to whole millimetres.
qint32 TwipsToScrollMm(double twips);
qint32 ScrollMmToTwips(qint32 millimetres);
// The vertical value one wheel message leads to; -1 when it moves nothing.
qint32 WheelTarget(qint64 wParam, qint32 valueVert, qint32 maxVert);

} // namespace document
