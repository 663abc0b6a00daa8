#pragma once
// Placing the vertical rulers beside their bands.
//
// frmReportEditor::PlaceSectionRulers() is
//   interaction::PlaceSectionRulers(options.RulerSize, TablSectionCtrl, rlrSection);
// with both arrays indexed by section index 0..25 (missing elements null).

#include <QtGlobal>

#include <span>

class Ruler;
class SectionControl;

namespace interaction {

// Does nothing while rulerSize (twips) is 0 or less. Otherwise each ruler
// of a section index that has a band shows exactly when its band shows on
// a shown surface (the rulers of the other view hide), at
// the left edge of the ruler's parent, rulerSize wide, beside the band's
// area: its top at the section's top (one pixel below the area's top, so
// that the scale's 0 lies on the section's top) and its bottom at the
// area's bottom. A ruler or band that is missing is skipped.
void PlaceSectionRulers(qint32 rulerSize, std::span<SectionControl* const> bands, std::span<Ruler* const> rulers);

} // namespace interaction
