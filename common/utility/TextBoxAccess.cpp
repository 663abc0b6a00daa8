/*
 * Reads and writes the text of text-like widgets by trying qobject_cast against each supported
 * class in turn, and builds IsBlank on the reading side. Reading covers more classes than writing:
 * labels and buttons can be read but not set, and a combo box is written only when it is editable.
 */
#include "common/utility/TextBoxAccess.h"
#include "common/utility/UtilityWindows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace UtilityGlobal::detail {

std::optional<QString> widgetText(const QWidget* widget)
{
    // The first cast that succeeds decides. A null widget fails every cast and yields nullopt.
    if (auto* e = qobject_cast<const QLineEdit*>(widget))
        return e->text();
    if (auto* e = qobject_cast<const QTextEdit*>(widget))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(widget))
        return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(widget))
        return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(widget))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(widget))
        return b->text();
    return std::nullopt;
}

bool setWidgetText(QWidget* widget, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        e->setText(text);
        return true;
    }
    if (auto* e = qobject_cast<QTextEdit*>(widget)) {
        e->setPlainText(text);
        return true;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
        e->setPlainText(text);
        return true;
    }
    // A combo box that is not editable falls through to false, so its current item is left alone.
    if (auto* c = qobject_cast<QComboBox*>(widget); c && c->isEditable()) {
        c->setEditText(text);
        return true;
    }
    return false;
}

} // namespace UtilityGlobal::detail

namespace UtilityGlobal {

bool IsBlank(const QWidget* textBox)
{
    // A null widget, or one that is no text-like widget, counts as blank because nullopt becomes
    // an empty string.
    return detail::widgetText(textBox).value_or(QString()).isEmpty();
}

} // namespace UtilityGlobal
