#pragma once
// The views beside a report window that its mouse and key handling asks
// directly, each through a narrow face of the object that provides it: the
// property model, the property grid's in-place editing, the dialog behind
// the grid's "..." button, the expression editor and the side panel.

#include <QString>
#include <QVariant>

class QTreeWidget;
class SelectionModel; // the property model's face (editor/properties/SelectionModel.h)

namespace engine {
class Report;
}

namespace interaction {

class ObjectLibrary;

// The property grid's in-place editing.
class PropertyEditing {
public:
    virtual ~PropertyEditing() = default;
    // Writes a pending edit of the grid and hides its editors.
    virtual void CommitPropertyEdit() = 0;
    // Writes a pending edit of the grid before the report is saved or
    // handed on. A refused value is told and stays in its editor to be put
    // right; false then.
    virtual bool FinishPropertyEdit() = 0;
    // Hides the editors; with focusGrid the grid takes the focus first.
    virtual void HidePropertyEditors(bool focusGrid) = 0;
    // The grid takes a character typed on the design surface when it shows
    // a current property; false when it did not.
    virtual bool PropertyGridKeyPress(int& keyAscii) = 0;
};

// The dialog behind the grid's "..." button.
class PropertyDialogs {
public:
    virtual ~PropertyDialogs() = default;
    // The dialog of the property model's expression property.
    virtual void PropertyDialogClick() = 0;
};

// The expression editor beside the report windows.
class ExpressionEditing {
public:
    virtual ~ExpressionEditing() = default;
    // Shows expression for report (opened for it when it is not yet or
    // forceInit); empty leaves the editor disabled.
    virtual void InitExprEdit(engine::Report* report, const QString& expression, bool forceInit) = 0;
    // The same with a value: an Empty one disables the editor.
    virtual void InitExprEdit(engine::Report* report, const QVariant& expression, bool forceInit) = 0;
    virtual void SetExpressionEditorEnabled(bool enabled) = 0;
    // The editor takes the focus.
    virtual void FocusExpressionEditor() = 0;
};

// The side panel: its open pages (PanelPageBits, editor/session/EditorSession.h)
// and its drag sources, the only ones a band takes.
class DesignerPanel {
public:
    virtual ~DesignerPanel() = default;
    virtual int OpenPanelPages() const = 0;
    // Opens pages: added to the open ones (add), replacing them (replace).
    virtual void OpenPanelPages(int bits, bool add, bool force, bool replace) = 0;
    // The field list and the object-library tree (nullptr: none), and the
    // object library the tree shows.
    virtual QTreeWidget* lvwFieldList() const = 0;
    virtual QTreeWidget* tvwObjectList() const = 0;
    virtual const interaction::ObjectLibrary& ObjectLibrary() const = 0;
};

struct DesignerViews {
    SelectionModel& Model;
    PropertyEditing& Grid;
    PropertyDialogs& Dialogs;
    ExpressionEditing& Expression;
    DesignerPanel& Panel;
};

} // namespace interaction
