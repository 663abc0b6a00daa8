#pragma once
// The maker's flat button. Besides the plain push button it has a toggle
// button that keeps its state (style 2), a check box (style 3), a frame with
// a caption that holds other controls and takes no clicks (style 4), and two
// small styles that sit at the right end of a cell: style 10, the ellipsis
// ("...") that opens a dialog, and style 11, a drop arrow. Styles 2 and 3
// are the checkable ones; any other can be made switchable, toggling on
// each click, with Value True while it is pressed.

#include <QToolButton>

class zcXPButton : public QToolButton {
    Q_OBJECT
public:
    enum Style { PushButton = 0, ToggleButton = 2, CheckBox = 3, Frame = 4, Ellipsis = 10, DropArrow = 11 };
    // The control's kind name, as forms compare it.
    static constexpr const char* KindName = "ZCXPBUTTON";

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
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_style = PushButton;
    int m_helpContextId = 0;
};
