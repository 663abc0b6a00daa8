// The "..." button's dialogs and what they write back.

#include "editor/propertygrid/PropertyValueDialogs.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/properties/PropertyVariant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/shell/FontString.h"

#include <QFont>
#include <QLineEdit>

namespace {

// Marks a script's text; TreeViewText adds it as the first line only when the value does not
// already start with it.
const QString ScriptComment = QStringLiteral("// Javascript");

// Values are compared by their shown text. A number and a string with the same text count as the
// same value.
bool sameValue(const QVariant& a, const QString& b)
{
    return PropertyValueText(a) == b;
}

} // namespace

PropertyValueDialogs::PropertyValueDialogs(TablProperties& model, PropertyGridView& grid, PropertyDialogHost& host)
    : m_model(model), m_grid(grid), m_host(host)
{
}

// Returns the text the expression editor opens with, or nothing for formats it does not edit. For
// example, an Expressions value "Sum(x)" opens as "=Sum(x)", unless the property is VALUESOURCE. A
// JavaScript value "a()" opens as "// Javascript\r\na()". Rich text is left as it is.
std::optional<QString> PropertyValueDialogs::TreeViewText(const QString& format, const QString& name, const QString& value)
{
    const ValueFormat kind = ValueFormatOf(format);
    if (kind == ValueFormat::Expressions) {
        // The report window drops a leading "=", so any other property's
        // text reaches the editor as stored and is never put in brackets.
        if (name.compare(QLatin1String("VALUESOURCE"), Qt::CaseInsensitive) == 0)
            return value;
        return QLatin1Char('=') + value;
    }
    if (kind == ValueFormat::RichText)
        return value;
    if (kind == ValueFormat::JavaScript) {
        if (value.startsWith(ScriptComment))
            return value;
        return ScriptComment + QStringLiteral("\r\n") + value;
    }
    return std::nullopt;
}

void PropertyValueDialogs::openTreeView(TablProperty& property)
{
    const QString value = PropertyValueText(property.Value());
    const std::optional<QString> text = TreeViewText(property.Format, property.Name, value);
    // For any other format, no editor opens and the property is left alone.
    if (!text)
        return;
    // A stored expression that is not a value source loses its leading "=" and the spaces after
    // it. For example, "= a+b" becomes "a+b". It is set directly, not through WriteProperties.
    m_host.EditExpression(*text);
    // A value source keeps its "=": it is what the grid writes back.
    if (property.FormatKind() == ValueFormat::Expressions && value.startsWith(QLatin1Char('='))
        && property.Name.compare(QLatin1String("VALUESOURCE"), Qt::CaseInsensitive) != 0)
        property.SetValue(value.mid(1).trimmed());
}

// Writes the connection itself and always returns nothing, so the caller writes nothing more. A
// cancelled dialog, an empty path, or a choice equal to both current values writes nothing.
std::optional<QVariant> PropertyValueDialogs::chooseConnection(TablProperty& property)
{
    const std::optional<engine::ConnectionChoice> choice = m_model.EditConnection(property);
    if (!choice || choice->databasePath.isEmpty())
        return std::nullopt;
    TablProperty* recordSource = m_model.Item(QStringLiteral("RecordSource"));
    // Written only when it changed; the connection is written whenever either value changed.
    const bool connectionChanged = !sameValue(property.Value(), choice->databasePath);
    const bool sourceChanged = recordSource && !sameValue(recordSource->Value(), choice->recordSource);
    if (!connectionChanged && !sourceChanged)
        return std::nullopt;
    // Both go through the door in one undo group.
    QString names = property.Name.toLower() + QLatin1Char(',');
    property.SetNewValue(choice->databasePath);
    if (sourceChanged) {
        recordSource->SetNewValue(choice->recordSource);
        names += QStringLiteral("recordsource,");
    }
    m_model.WriteProperties(names);
    return std::nullopt;
}

// Returns the value to write, or nothing when the dialog was cancelled, chose the current value,
// or wrote the value itself. Sets treeView for TreeView properties, so the caller focuses the
// expression editor.
std::optional<QVariant> PropertyValueDialogs::runDialog(TablProperty& property, bool& treeView)
{
    const QVariant value = property.Value();
    const QString text = PropertyValueText(value);
    switch (property.Kind()) {
    case PropertyKind::Colour: {
        // An empty colour starts the dialog at 0.
        const qint32 current = vb::isEmpty(value) ? 0 : vb::CLng(value);
        qint32 color = current;
        if (m_host.ShowColor(property.Caption, color) && color != current)
            return QVariant(color);
        break;
    }
    case PropertyKind::Font: {
        QFont font;
        shell::ApplyFontString(font, text);
        if (m_host.ShowFont(property.Caption, font))
            return shell::FontToString(font);
        break;
    }
    case PropertyKind::Picture: {
        const QVariant pictureType = m_model.Properties(QStringLiteral("picturetype"));
        // When picturetype reads "2", the expression editor opens instead of the image picker.
        if (!vb::isEmpty(pictureType) && PropertyValueText(pictureType) == QLatin1String("2")) {
            m_host.EditExpression(text);
            return std::nullopt;
        }
        const QString path = m_model.PickImageFile(text);
        if (!path.isEmpty() && path != text)
            return path;
        break;
    }
    case PropertyKind::Object: {
        // Any path that is not empty is returned, even one equal to the current value.
        const QString path = m_model.PickObjectFile(text);
        if (!path.isEmpty())
            return path;
        break;
    }
    case PropertyKind::Connection:
        return chooseConnection(property);
    case PropertyKind::File: {
        const QString path = m_model.PickFile(property);
        if (!path.isEmpty() && path != text)
            return path;
        break;
    }
    case PropertyKind::Link: {
        // Nothing is returned here, so the grid writes no value.
        m_host.EditSubreportLinks();
        break;
    }
    case PropertyKind::TreeView: {
        treeView = true;
        openTreeView(property);
        break;
    }
    case PropertyKind::References: {
        const std::optional<QString> chosen = m_host.EditReferences(text);
        if (chosen && *chosen != text)
            return *chosen;
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Runs the dialog of the current property and writes its result, then reopens the in-place editor.
// Each step is handed to goOn as its own call.
void PropertyValueDialogs::CmdDialogClick()
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.cmdDialog_Click"));
    bool treeView = false;
    goOn([&] {
        // The name is kept so the record can be looked up again after the dialog.
        const QString name = m_model.ExpressionProperty();
        TablProperty* property = m_model.Item(name);
        if (!property)
            return;
        const std::optional<QVariant> chosen = runDialog(*property, treeView);
        if (!chosen)
            return;
        // The model may have been rebuilt while a dialog was open.
        if (TablProperty* record = m_model.Item(name)) {
            record->SetNewValue(*chosen);
            // Only this one property's lowercased name is written.
            m_model.WriteProperties(record->Name.toLower());
        }
    });
    // After a tree-view edit, the grid's editor reopens without taking the focus, and the
    // expression editor takes it if there is one.
    if (treeView) {
        goOn([&] { m_grid.ShowPropertyEditor(false, false); });
        goOn([&] {
            if (m_expression)
                m_expression->FocusExpressionEditor();
        });
        return;
    }
    // Otherwise the editor reopens with the focus, and the text box takes it when it is shown.
    goOn([&] { m_grid.ShowPropertyEditor(false, true); });
    goOn([&] {
        if (QLineEdit* box = m_grid.txtProperty(); box && box->isVisible())
            UtilityGlobal::SetFocusTo(box);
    });
}

// Releasing the "..." button hands the focus back to the grid.
void PropertyValueDialogs::CmdDialogMouseUp()
{
    UtilityGlobal::SetFocusTo(&m_grid.Grid());
}
