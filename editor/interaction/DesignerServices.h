#pragma once
// What the designer's mouse and key handling asks of the main window around
// a report window: the editor options, the read-out of place and size, the
// side-panel pages, the menus and commands, the toolbox, the property grid,
// the expression editor, sub-reports, the drops the main window takes and
// the side panel's drag sources. The main window's report host provides it.

#include <QString>
#include <QVariant>

class QMimeData;
class QTreeWidget;
class QWidget;
struct EditorOptions;

namespace engine {
class Report;
}

namespace interaction {

class ObjectLibrary;

class DesignerServices {
public:
    virtual ~DesignerServices() = default;

    // The editor options the window draws its design with (grid, rulers,
    // selection colours).
    virtual const EditorOptions& Options() = 0;
    // Nested busy mark.
    virtual void SetBusy(bool busy) = 0;

    // Side-panel page bits (PanelPageBits, editor/session/EditorSession.h).
    virtual int GetPanelPages() = 0;
    virtual void SetPanelPages(int bits, bool add, bool force, bool replace) = 0;

    virtual void UpdateEditMenu() = 0;
    virtual void UpdateCommandState() = 0;

    // The designer's read-out of the reference control's place and size
    // (the main window's labShowPos and labShowSize).
    virtual void SetPositionReadout(const QString& position, const QString& size) = 0;
    // The main menu's Edit pop-up, shown at the window.
    virtual void PopupEditMenu(QWidget* window) = 0;
    // The toolbox type chosen (0: the pointer); back to the pointer.
    virtual int InsertControlType() = 0;
    virtual void ResetInsertControlType() = 0;
    // Deletes the selected controls of the active window (one undo group).
    virtual void DeleteSelection() = 0;
    // The flag the clipboard and delete commands set when they run; the
    // write first lets pending messages run, so that a menu accelerator of
    // the key just pressed has run its command when the flag is read.
    virtual void SetCommandHandled(bool handled) = 0;
    virtual bool CommandHandled() = 0;

    // The property grid.
    virtual void CommitPropertyEdit() = 0;
    virtual void HidePropertyEditors(bool focusGrid) = 0;
    // The property the grid's dialog and the expression editor work on.
    virtual void SetExpressionProperty(const QString& name) = 0;
    // The click of the grid's "..." button: the dialog of that property.
    virtual void PropertyDialogClick() = 0;
    // The grid's key handler takes a character typed on the design surface
    // when the grid shows a current property; false when it did not.
    virtual bool PropertyGridKeyPress(int& keyAscii) = 0;
    // Shows expression in the expression editor for report (opened for it
    // when it is not yet or forceInit); empty leaves the editor disabled.
    virtual void InitExprEdit(engine::Report* report, const QString& expression, bool forceInit) = 0;
    // The main window's expression editor: pointed at a report window's
    // report with a text as frmMainFrame::InitExprEdit does (an Empty text
    // disables it), and allowed or blocked.
    virtual void InitExprEdit(engine::Report* Source, const QVariant& vExpression, bool bForceInit) = 0;
    // The property model re-reads the active window's selection.
    virtual void RefreshProperties(bool bOnlyProps, int SectionIndex) = 0;

    // Opens a report file as a sub-report of parent (an open file only
    // brings its window forward).
    virtual void OpenSubReport(const QString& fileName, engine::Report* parent) = 0;
    // Data dragged over or dropped on the report view's empty surface: the
    // main window's own drop handlers, which take report files and open
    // them. effect (0 none, 1 copy, 2 move) and state (0 entering, 1
    // leaving, 2 over) are written back; shift holds the Shift bits.
    virtual void DesignerDragOver(const QMimeData* data, int& effect, int shift, int& state) = 0;
    virtual void DesignerDragDrop(const QMimeData* data, int& effect, int shift) = 0;
    // The side panel's field list and object-library tree, the only drag
    // sources a band takes (nullptr: the host has none), and the object
    // library the tree shows.
    virtual QTreeWidget* lvwFieldList() = 0;
    virtual QTreeWidget* tvwObjectList() = 0;
    virtual const interaction::ObjectLibrary& ObjectLibrary() = 0;
};

} // namespace interaction
