#pragma once
// The maker's colour input: a text field that holds a colour value, a
// swatch of that colour and a drop button that asks for the colour list
// (DropDownClick; the owner opens the list). Colours are OLE colours.
//
// The text accepts a decimal OLE value ("255", "-2147483633"), the
// language's hex form ("&HFF&", "&H8000000F&") or "#RRGGBB"; Color reads
// the text, and setting Color writes it in the hex form.

#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

class ColorInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    explicit ColorInput(QWidget* parent = nullptr);

    // The colour the text names; the last valid one while the text names
    // none; -1 (no colour) while the text is empty. Setting -1 empties it.
    qint32 Color() const;
    void SetColor(qint32 oleColor);
    // Whether the text names a colour; while it does not, Color is not what
    // the user typed.
    bool HoldsColor() const;

    QString Text() const;
    void SetText(const QString& text);
    // Caret position and selection in the text (0-based).
    int SelStart() const;
    void SetSelStart(int position);
    int SelLength() const;
    void SetSelLength(int length);

    QFont Font() const { return font(); }
    void SetFont(const QFont& font);

    // The colour a text names, if any.
    static std::optional<qint32> ParseColor(const QString& text);
    // The hex form Color writes ("&H00FF00&", "&H8000000F&").
    static QString FormatColor(qint32 oleColor);

    QLineEdit* Edit() const { return m_edit; }

signals:
    // The text was changed by typing.
    void Change();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void DropDownClick();
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged(const QString& text);

    QWidget* m_swatch = nullptr;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_drop = nullptr;
    qint32 m_color = 0;
};
