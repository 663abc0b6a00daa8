#pragma once
// What the designer's mouse and key handling asks of the main window around
// a report window: the editor options, the read-out of place and size, the
// menus and commands, the toolbox, sub-reports and the drops the main window
// takes. The main window's report host provides it, and hands out the views
// beside the window (DesignerViews), which the handling asks directly.

#include "editor/interaction/DesignerViews.h"

#include <QString>
#include <QVariant>

class QMimeData;
class QWidget;
struct EditorOptions;

namespace engine {
class Report;
}

namespace interaction {

class ToolboxChoice;

class DesignerServices {
public:
    virtual ~DesignerServices() = default;

    // The editor options the window draws its design with (grid, rulers,
    // selection colours).
    virtual const EditorOptions& Options() = 0;
    // Nested busy mark.
    virtual void SetBusy(bool busy) = 0;
    // The property model, the grid, its dialogs, the expression editor and
    // the side panel beside the window, each asked directly.
    virtual DesignerViews Views() = 0;

    virtual void UpdateEditMenu() = 0;

    // The designer's read-out of the reference control's place and size
    // (the main window's labShowPos and labShowSize).
    virtual void SetPositionReadout(const QString& position, const QString& size) = 0;
    // The main menu's Edit pop-up, shown at the window.
    virtual void PopupEditMenu(QWidget* window) = 0;
    // The toolbox's choice, which announces its changes; the toolbox back
    // at the pointer.
    virtual const ToolboxChoice& Toolbox() = 0;
    virtual void ResetInsertControlType() = 0;
    // Deletes the selected controls of the active window (one undo group).
    virtual void DeleteSelection() = 0;
    // The flag the clipboard and delete commands set when they run; the
    // write first lets pending messages run, so that a menu accelerator of
    // the key just pressed has run its command when the flag is read.
    virtual void SetCommandHandled(bool handled) = 0;
    virtual bool CommandHandled() = 0;

    // Opens a report file as a sub-report of parent (an open file only
    // brings its window forward).
    virtual void OpenSubReport(const QString& fileName, engine::Report* parent) = 0;
    // Data dragged over or dropped on the report view's empty surface: the
    // main window's own drop handlers, which take report files and open
    // them. effect (0 none, 1 copy, 2 move) and state (0 entering, 1
    // leaving, 2 over) are written back; shift holds the Shift bits.
    virtual void DesignerDragOver(const QMimeData* data, int& effect, int shift, int& state) = 0;
    virtual void DesignerDragDrop(const QMimeData* data, int& effect, int shift) = 0;
};

} // namespace interaction
