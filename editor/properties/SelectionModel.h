#pragma once
// What the views beside a report window ask of the property model, given
// to them directly: read the selection anew, the report's grouping levels,
// and the property the grid's dialog and the expression editor work on.
// The model announces what it read through its own signals, and each view
// decides what it shows.

class QString;

class SelectionModel {
public:
    virtual ~SelectionModel() = default;
    // Brings the property set in line with the selection: bOnlyProps leaves
    // the report's lists alone; SectionIndex is the band of interest (-1:
    // the band selected in the active window).
    virtual void RefreshProperties(bool bOnlyProps, int SectionIndex) = 0;
    // The grouping levels of the active report, the level of that band
    // selected (-1 none).
    virtual void FillGroupList(int SectionIndex) = 0;
    // The property the grid's dialog and the expression editor work on.
    virtual void SetExpressionProperty(const QString& name) = 0;
};
