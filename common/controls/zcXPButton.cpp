#include "common/controls/zcXPButton.h"

#include "common/controls/KeyCodes.h"

#include <QFocusEvent>
#include <QSignalBlocker>

zcXPButton::zcXPButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void zcXPButton::SetButtonStyle(int style)
{
    m_style = style;
    switch (style) {
    case Ellipsis:
        setArrowType(Qt::NoArrow);
        setText(QStringLiteral("..."));
        break;
    case DropArrow:
        setText(QString());
        setArrowType(Qt::DownArrow);
        break;
    default:
        setArrowType(Qt::NoArrow);
        break;
    }
}

void zcXPButton::SetValue(bool pressed)
{
    const QSignalBlocker quiet(this);
    setChecked(pressed);
}

void zcXPButton::focusInEvent(QFocusEvent* event)
{
    QToolButton::focusInEvent(event);
    if (Controls::ControlFocusChange(event))
        emit GotFocus();
}

void zcXPButton::focusOutEvent(QFocusEvent* event)
{
    QToolButton::focusOutEvent(event);
    if (Controls::ControlFocusChange(event))
        emit LostFocus();
}
