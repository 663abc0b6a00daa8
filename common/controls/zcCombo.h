#pragma once
// The maker's combo box: a QComboBox whose entries may hold several
// ";"-separated columns (ColumnCount), with item data per entry and the
// events the windows handle (Change while typing, Click when an entry is
// chosen from the list, keys and focus). The class name is the one the
// shell's list services look for ("zcCombo").

#include <QComboBox>

class QStandardItemModel;
class QTreeView;

class zcCombo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(int NewIndex READ NewIndex)
    Q_PROPERTY(int ListCount READ ListCount)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE SetListIndex)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString ColumnWidths READ ColumnWidths WRITE SetColumnWidths)
public:
    explicit zcCombo(QWidget* parent = nullptr);

    Q_INVOKABLE void Clear();
    // Adds an entry; its columns are the ";"-separated parts of text (the
    // first ColumnCount of them). index -1 appends.
    Q_INVOKABLE void AddItem(const QString& text, int index = -1);
    // Many entries in one call, with one repaint.
    void AddItems(const QStringList& texts);
    Q_INVOKABLE void RemoveItem(int index);

    int ColumnCount() const { return m_columnCount; }
    void SetColumnCount(int columns);
    // Column widths in twips, ";"-separated ("1800;2400"); "" lets the list
    // size its columns to their contents.
    QString ColumnWidths() const { return m_columnWidths; }
    void SetColumnWidths(const QString& widths);

    int NewIndex() const { return m_newIndex; }
    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int index);

    // The entry's item data (a whole number, 0 when never set).
    qint32 ItemData(int index) const;
    Q_INVOKABLE void SetItemData(int index, int value);
    // The text of one column of an entry; column 0 is what the box shows.
    QString List(int index, int column = 0) const;

    // The text in the box (the edit field when editable).
    QString Text() const;
    void SetText(const QString& text);

    // The list, as wide as its columns.
    void showPopup() override;
    void hidePopup() override;

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // While Click is handled: whether the entry was chosen in the open
    // list, the user's last word on it, rather than stepped to with the
    // arrow keys or the wheel over the closed box.
    bool ChosenInOpenList() const { return m_chosenInOpenList; }

signals:
    // The text was changed by typing.
    void Change();
    // An entry was chosen from the list (mouse or keys in the open list).
    void Click();
    // KeyCode may be set to 0 to swallow the key.
    void KeyDown(int& KeyCode, int Shift);
    // KeyAscii may be set to 0 to swallow the character.
    void KeyPress(int& KeyAscii);
    void GotFocus();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyColumnLayout();

    QStandardItemModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    int m_columnCount = 1;
    int m_newIndex = -1;
    QString m_columnWidths;
    // The keyboard focus went into the open list.
    bool m_focusInList = false;
    // The list closed in this turn of the event loop; a choice in it comes
    // right after.
    bool m_listJustClosed = false;
    bool m_chosenInOpenList = false;
};
