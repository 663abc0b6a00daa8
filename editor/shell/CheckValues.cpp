/*
 * Reads and sets the on/off state of check boxes, option buttons and widgets whose class is
 * "zcXPButton", through one pair of functions that accept any QWidget. A null widget or any other
 * kind of widget reads false, and setting it does nothing.
 */
#include "editor/shell/CheckValues.h"

#include "common/vb/Variant.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

namespace shell {

namespace {

bool isXpButton(const QWidget* control)
{
    // Tested by class name through the meta-object, so no declaration of that class is needed
    // here.
    return control->inherits("zcXPButton");
}

} // namespace

bool GetCheckValue(const QWidget* control)
{
    if (!control)
        return false;
    if (const auto* check = qobject_cast<const QCheckBox*>(control))
        return check->checkState() == Qt::Checked;
    if (const auto* option = qobject_cast<const QRadioButton*>(control))
        return option->isChecked();
    if (isXpButton(control)) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            return button->isChecked();
        // The widget is not a QAbstractButton, so its state is read from the dynamic "Value"
        // property and converted with vb::CBool.
        return vb::CBool(control->property("Value"));
    }
    return false;
}

void SetCheckValue(QWidget* control, bool checked)
{
    if (!control)
        return;
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    } else if (auto* option = qobject_cast<QRadioButton*>(control)) {
        option->setChecked(checked);
    } else if (isXpButton(control)) {
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(checked);
        else
            control->setProperty("Value", checked);
    }
}

} // namespace shell
