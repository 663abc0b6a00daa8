/*
 * Draws and drives the maker's flat button on top of QToolButton. SetButtonStyle decides
 * checkability, keyboard focus and the arrow or text a style shows. paintEvent draws the check box
 * and frame styles itself through the current QStyle, and leaves every other style to QToolButton.
 * hitButton keeps a frame from taking clicks, and the focus handlers pass GotFocus and LostFocus
 * on only for focus changes that Controls::ControlFocusChange accepts.
 */
#include "common/controls/zcXPButton.h"

#include "common/controls/KeyCodes.h"

#include <QFocusEvent>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

zcXPButton::zcXPButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void zcXPButton::SetButtonStyle(int style)
{
    m_style = style;
    // Setting a style resets checkability, so a button made switchable and then given style 0, 10
    // or 11 is no longer switchable; call SetSwitchable after SetButtonStyle.
    setCheckable(style == ToggleButton || style == CheckBox);
    // A frame is only a holder, so tabbing passes it by.
    setFocusPolicy(style == Frame ? Qt::NoFocus : Qt::StrongFocus);
    switch (style) {
    case Ellipsis:
        setArrowType(Qt::NoArrow);
        setText(QStringLiteral("..."));
        break;
    case DropArrow:
        // The drop arrow shows no caption, only the arrow.
        setText(QString());
        setArrowType(Qt::DownArrow);
        break;
    default:
        setArrowType(Qt::NoArrow);
        break;
    }
}

void zcXPButton::paintEvent(QPaintEvent* event)
{
    if (m_style == CheckBox) {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        // The box is drawn from the checked state, and pressing it adds the sunken look.
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        painter.drawControl(QStyle::CE_CheckBox, option);
        return;
    }
    if (m_style == Frame) {
        QStylePainter painter(this);
        // A frame hides what lies behind it, as a frame shown over another does.
        painter.fillRect(rect(), palette().window());
        QStyleOptionGroupBox option;
        option.initFrom(this);
        option.text = text();
        option.lineWidth = 1;
        option.textAlignment = Qt::AlignLeft;
        option.textColor = palette().color(QPalette::WindowText);
        option.subControls = QStyle::SC_GroupBoxFrame;
        if (!text().isEmpty())
            option.subControls |= QStyle::SC_GroupBoxLabel;
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        return;
    }
    QToolButton::paintEvent(event);
}

bool zcXPButton::hitButton(const QPoint& pos) const
{
    // A frame only holds its controls.
    return m_style != Frame && QToolButton::hitButton(pos);
}

void zcXPButton::SetValue(bool pressed)
{
    // The blocker holds back the toggled signal that setChecked would send, so a value set from
    // code reaches no handler.
    const QSignalBlocker quiet(this);
    setChecked(pressed);
}

void zcXPButton::focusInEvent(QFocusEvent* event)
{
    QToolButton::focusInEvent(event);
    // The base handler runs first, so the widget's focus state is already updated when GotFocus is
    // sent.
    if (Controls::ControlFocusChange(event))
        emit GotFocus();
}

void zcXPButton::focusOutEvent(QFocusEvent* event)
{
    QToolButton::focusOutEvent(event);
    if (Controls::ControlFocusChange(event))
        emit LostFocus();
}
