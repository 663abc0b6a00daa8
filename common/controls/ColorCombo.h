#pragma once
// The maker's colour drop-down: a floating list of colours that opens under
// a control (DropDown) and reports the chosen colour with the name its
// opener gave (ColorSelected), then that it closed (CloseUp, also after a
// choice and when it is closed without one). Colours are OLE colours.
//
// The list holds a palette of standard colours; opened with the flag True
// it also lists the system colours. "Other colour…" asks through a colour
// dialog.
//
// It is a tool window above every other window that never takes the focus:
// the control that opened it keeps it. While it is open it takes the keys
// of the whole program (arrows move the marked colour, Enter or Space
// choose it, Esc closes) and closes at a press outside it.

#include "common/vb/GermanTexts.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <span>

class QGridLayout;
class QListWidget;
class QPushButton;

class ColorCombo : public QFrame {
    Q_OBJECT
public:
    explicit ColorCombo(QWidget* parent = nullptr);

    // Opens the list under alignTo (at its left edge, or left pixels from
    // it when given), with color marked. owner is the window the list
    // belongs to; name is handed back with the choice. Returns at once.
    void DropDown(QWidget* owner, qint32 color, QWidget* alignTo, bool flag, const QString& name, int left = -1);
    bool IsDroppedDown() const { return isVisible(); }
    // Closes the list without a choice.
    void CloseList();

    // The window of the list (the platform's handle).
    QWidget* hWnd() { return this; }

    qint32 CurrentColor() const { return m_color; }
    // Chooses a colour as a click on it would (tests and keyboard).
    void Choose(qint32 color);
    // The colour the keys have marked (the start colour at opening).
    qint32 MarkedColor() const;

    // The standard palette, in list order.
    static const QList<qint32>& PaletteColors();

    // The colour the "Other colour…" button asks for; replaceable in tests.
    using ColorDialog = std::function<std::optional<qint32>(qint32 start, QWidget* parent)>;
    void SetColorDialog(ColorDialog dialog) { m_colorDialog = std::move(dialog); }

    // The German texts of the list; added to vb::addGermanTexts when shown.
    static std::span<const vb::GermanText> germanTexts();

signals:
    void ColorSelected(qint32 Color, QString& Name);
    void CloseUp();

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void markColor(qint32 color);
    // The colours in key order: the palette, then the system colours shown.
    QList<qint32> keyColors() const;
    // Handles a key of the open list; false for keys it leaves alone.
    bool handleKey(int key);

    QGridLayout* m_grid = nullptr;
    QListWidget* m_systemList = nullptr;
    QPushButton* m_other = nullptr;
    qint32 m_color = 0;
    int m_marked = -1; // index in keyColors()
    QString m_name;
    bool m_choosing = false;
    // Hidden for the other-colour dialog, not yet closed up.
    bool m_steppedAside = false;
    ColorDialog m_colorDialog;
};
