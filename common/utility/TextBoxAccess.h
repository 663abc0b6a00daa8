#pragma once
// Text of the text-like widgets (text boxes, combos, labels, buttons), read
// and written in one place for the members that take "a text box".

#include <QString>

#include <optional>

class QWidget;

namespace UtilityGlobal::detail {

// The widget's text; nullopt when it is no text-like widget.
std::optional<QString> widgetText(const QWidget* widget);
// Sets the text; false when the widget holds no editable text.
bool setWidgetText(QWidget* widget, const QString& text);

} // namespace UtilityGlobal::detail
