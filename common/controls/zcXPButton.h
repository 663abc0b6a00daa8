#pragma once
// The maker's flat button. Besides the plain push button it draws two small
// styles that sit at the right end of a cell: style 10, the ellipsis ("...")
// that opens a dialog, and style 11, a drop arrow. A switchable button
// toggles on each click; Value is True while it is pressed.

#include <QToolButton>

class zcXPButton : public QToolButton {
    Q_OBJECT
public:
    enum Style { PushButton = 0, Ellipsis = 10, DropArrow = 11 };

    explicit zcXPButton(QWidget* parent = nullptr);

    int ButtonStyle() const { return m_style; }
    void SetButtonStyle(int style);

    bool Switchable() const { return isCheckable(); }
    void SetSwitchable(bool on) { setCheckable(on); }
    // Pressed (True) or up; setting it raises no Click.
    bool Value() const { return isChecked(); }
    void SetValue(bool pressed);

    int HelpContextID() const { return m_helpContextId; }
    void SetHelpContextID(int id) { m_helpContextId = id; }

signals:
    void GotFocus();
    void LostFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_style = PushButton;
    int m_helpContextId = 0;
};
