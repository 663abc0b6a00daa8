#pragma once
// The dialogs behind the property grid's "..." button: a colour, a font, a
// picture, object or other file, a database connection, the sub-report
// links, an expression, rich text or script in the expression editor, and
// the references. The chosen value is written back through the property
// model in one undo group, and the grid's editor shows again. The main
// window holds one and forwards its cmdDialog click and mouse-up to it.

#include "editor/interaction/DesignerViews.h"

#include <QString>
#include <QVariant>

#include <optional>

class PropertyGridView;
class QFont;
class TablProperties;
class TablProperty;

// What the dialogs ask of the main window.
class PropertyDialogHost {
public:
    virtual ~PropertyDialogHost() = default;
    // The common dialog's colour and font dialogs under the title, starting
    // at the value given; false when cancelled.
    virtual bool ShowColor(const QString& title, qint32& color) = 0;
    virtual bool ShowFont(const QString& title, QFont& font) = 0;
    // The active report window opens the expression editor for the current
    // property with the text.
    virtual void EditExpression(const QString& text) = 0;
    // The sub-report links dialog; it writes its own result.
    virtual void EditSubreportLinks() = 0;
    // The references dialog on a reference list: the list chosen with OK,
    // nothing when the dialog was cancelled or closed.
    virtual std::optional<QString> EditReferences(const QString& references) = 0;
};

// The report windows open a property's dialog through it directly
// (interaction::PropertyDialogs), as the grid's "..." button does.
class PropertyValueDialogs : public interaction::PropertyDialogs {
public:
    PropertyValueDialogs(TablProperties& model, PropertyGridView& grid, PropertyDialogHost& host);

    // The dialog of the current property (the model's ExpressionProperty).
    void CmdDialogClick();
    void PropertyDialogClick() override { CmdDialogClick(); }
    // The expression editor, which takes the focus after a tree-view
    // property's dialog (none: there is no editor).
    void SetExpressionEditing(interaction::ExpressionEditing* editor) { m_expression = editor; }
    // The grid takes the focus back.
    void CmdDialogMouseUp();

    // The text the expression editor gets for a TREEVIEW value by its
    // format; nothing when the format opens no editor.
    static std::optional<QString> TreeViewText(const QString& format, const QString& name, const QString& value);

private:
    // Returns the value to write, or nothing.
    std::optional<QVariant> runDialog(TablProperty& property, bool& treeView);
    std::optional<QVariant> chooseConnection(TablProperty& property);
    void openTreeView(TablProperty& property);

    TablProperties& m_model;
    PropertyGridView& m_grid;
    PropertyDialogHost& m_host;
    interaction::ExpressionEditing* m_expression = nullptr;
};
