#pragma once
// What the band and the movement outlines ask back of the designer window
// that hosts them. Everything else travels the other way: the window calls
// the controls' members and listens to their signals.
//
// frmReportEditor implements it with one line per member:
//   TablSectionCtrl(i) -> the element i of its band array (nullptr if none);
//   GridPosition(p, d) -> its tools' grid snapping without bForce.

#include <QtGlobal>

class SectionControl;

class DesignHost {
public:
    virtual ~DesignHost() = default;

    // The band of section index 0..25, or nullptr when the window has none.
    virtual SectionControl* TablSectionCtrl(int index) const = 0;

    // A position in twips snapped to the report grid; direction 0 is
    // horizontal, 1 vertical. Returns whole twips.
    virtual qint32 GridPosition(double orgPos, int direction) const = 0;
};
