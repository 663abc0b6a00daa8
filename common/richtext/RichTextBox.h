#pragma once
// A text box that speaks rich text, with the members of a RichTextBox.
//
// Character positions (SelStart, SelLength, GetLineFromChar) index the string
// that Text returns, in which every paragraph break and line break is CR LF:
// a break counts as two characters. A position between the CR and the LF
// belongs to the line before the break; a selection that ends there takes
// the whole break. What a caller sets as SelStart and SelLength reads back
// unchanged while neither the text nor the selection changes.
//
// Formatting of the selection reads as a null QVariant (vb Null) when the
// selected text mixes values; with nothing selected it is the formatting new
// text would get at the caret. Colours are OLE colour values (red in the low
// byte; &H800000nn names a system colour).

#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QTextCharFormat;
class QTextDocument;
class QTextEdit;

namespace richtext {

class RtfOpening;

class RichTextBox : public QWidget {
    Q_OBJECT

public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QTextEdit* editor() const { return m_edit; }
    QTextDocument* document() const;

    // The whole text, plain and as rich text. Setting either puts the caret
    // at the start. Plain text takes the box's font; rich text that is not
    // RTF is taken as plain text.
    QString Text() const;
    void SetText(const QString& text);
    QString TextRTF() const;
    void SetTextRTF(const QString& rtf);

    int SelStart() const;
    void SetSelStart(int position); // clamps to the text, clears the selection
    int SelLength() const;
    void SetSelLength(int length);  // from SelStart, clamped to the text
    QString SelText() const;
    void SetSelText(const QString& text);  // in the format of the selection's first character
    QString SelRTF() const;
    void SetSelRTF(const QString& rtf);    // replaces the selection, caret after it
    // The same for opening.text() + rest, the opening read once for many.
    void SetSelRTF(const RtfOpening& opening, QStringView rest);

    QVariant SelFontName() const;  // QString or Null
    void SetSelFontName(const QString& family);
    QVariant SelFontSize() const;  // points as double, or Null
    void SetSelFontSize(double points);
    QVariant SelBold() const;      // bool or Null
    void SetSelBold(bool bold);
    QVariant SelItalic() const;
    void SetSelItalic(bool italic);
    QVariant SelUnderline() const;
    void SetSelUnderline(bool underline);
    QVariant SelColor() const;     // qint32 OLE colour or Null
    void SetSelColor(qint32 oleColor);

    // Width in twips at which lines wrap; 0 wraps at the box's width.
    int RightMargin() const { return m_rightMargin; }
    void SetRightMargin(int twips);

    // 0-based line of a character position, counting wrapped lines as the
    // box shows them.
    int GetLineFromChar(int position) const;
    // Position of the first character of a 0-based line; -1 past the last line.
    int GetCharFromLine(int line) const;

    bool Locked() const;
    void SetLocked(bool locked);

    // The font of text without a font of its own (plain text, rich text
    // without \f).
    QString FontName() const;
    void SetFontName(const QString& family);

    // True (the default) shows the editor's own menu on the right button;
    // False leaves the right button to a MouseDown handler.
    bool AutoVerbMenu() const { return m_autoVerbMenu; }
    void SetAutoVerbMenu(bool on) { m_autoVerbMenu = on; }

    // Writes the whole content as an RTF file (temporary file, then rename).
    bool SaveFile(const QString& path, QString* error = nullptr) const;

signals:
    void Change();
    void SelChange();
    // A mouse button went down in the text: button 1 left, 2 right, 4 middle;
    // shift bits 1 Shift, 2 Ctrl, 4 Alt; the position in twips from the
    // text area's top left corner.
    void MouseDown(int button, int shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Selection {
        int start = 0;
        int length = 0;
        int anchor = 0;   // document positions the request mapped to
        int position = 0;
        int revision = 0;
    };

    void select(int start, int length);
    std::optional<Selection> requestedSelection() const;
    template <typename T, typename Get>
    QVariant uniform(Get get) const;
    void mergeFormat(const QTextCharFormat& format);

    QTextEdit* m_edit;
    int m_rightMargin = 0;
    bool m_autoVerbMenu = true;
    std::optional<Selection> m_requested;
};

} // namespace richtext
