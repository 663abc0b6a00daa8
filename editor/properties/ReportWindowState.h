#pragma once
// What the main window's command state reads of the active report window:
// its selection, its views, its undo store and the switches the Edit menu
// shows. The report window implements it; tests use a fake.

#include <QVariant>
#include <QtGlobal>

class ReportWindowState {
public:
    virtual ~ReportWindowState() = default;

    // Selected design controls; of them the labels, text boxes and
    // rich-text fields. SelCount also sets SelectedControlType.
    virtual qint16 SelCount() = 0;
    virtual qint16 SelCountText() const = 0;
    // The selected controls lie in more than one band.
    virtual bool SelMoreSections() const = 0;
    // The first selected band, -1 when none.
    virtual qint16 SelectedSection() = 0;
    // The type common to the selected controls, -1 when they differ.
    virtual qint32 SelectedControlType() const = 0;
    virtual bool PreviewVisible() const = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    virtual bool IsGridShown() const = 0;
    // The in-place text box over a design control is shown.
    virtual bool InputBoxShown() const = 0;
    // The engine property "Group" of the first selected control; invalid
    // when it cannot be read.
    virtual QVariant FirstSelectedGroup() = 0;
    // The engine property "VisibleInEditor" of the first selected control;
    // false when none is selected.
    virtual bool SelectionVisibleInEditor() const = 0;
    // The engine report's "AlignToGrid"; invalid when it cannot be read.
    virtual QVariant ReportAlignToGrid() = 0;
};
