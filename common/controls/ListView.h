#pragma once
// The list view in its report mode: rows with a key, a text and sub-items
// (the further columns), column headers with widths in twips, and whether
// its vertical scroll bar shows. The class name is the one the list fills
// look for ("ListView").

#include <QHash>
#include <QString>
#include <QTreeWidget>

class ListView;

// One row. Column 0 is the text; SubItems(1) is the second column.
class ListItem : public QTreeWidgetItem {
public:
    ListItem(const QString& key, const QString& text);

    QString Key() const { return m_key; }
    QString Text() const { return text(0); }
    void SetText(const QString& value) { setText(0, value); }
    QString SubItems(int index) const;
    void SetSubItems(int index, const QString& value);
    bool Selected() const { return isSelected(); }
    void SetSelected(bool value) { setSelected(value); }

private:
    QString m_key;
};

// The rows of a list view, counted from 1 as the callers count them.
class ListItemCollection {
public:
    explicit ListItemCollection(ListView& view) : m_view(view) {}

    void Clear();
    // Appends a row. A key already in use adds nothing and gives nullptr,
    // so a duplicate never overwrites or shadows the row that has it; an
    // empty key is never in use.
    ListItem* Add(const QString& key, const QString& text);
    int Count() const;
    ListItem* Item(int index) const;
    ListItem* Item(const QString& key) const;
    // Removes the row at 1-based index; nothing when there is none.
    void Remove(int index);

private:
    friend class ListView;
    ListView& m_view;
    QHash<QString, ListItem*> m_byKey;
};

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    ListItemCollection& ListItems() { return m_items; }
    const ListItemCollection& ListItems() const { return m_items; }

    // Column headers, counted from 1; widths in twips.
    void AddColumnHeader(const QString& text, qint32 widthTwips);
    int ColumnHeaderCount() const { return columnCount(); }
    qint32 ColumnHeaderWidth(int index) const;
    void SetColumnHeaderWidth(int index, qint32 twips);

    // The list's own width in twips.
    qint32 WidthTwips() const;
    // Whether the vertical scroll bar shows for the rows as they stand now:
    // always with the "always on" policy, never with "always off", else
    // when the rows do not fit the list's height.
    bool VerticalScrollBarShown();

    // The column's width in pixels (0-based column, as the list's own
    // messages count).
    int ColumnWidthPixels(int column) const { return columnWidth(column); }
    void SetColumnWidthPixels(int column, int pixels);

    // The selected row (one at most); nullptr when none. Setting it raises
    // no ItemClick; nullptr clears the selection.
    ListItem* SelectedItem() const;
    void SetSelectedItem(ListItem* item);

    // Sorting by the 0-based column SortKey, SortOrder 0 ascending or 1
    // descending, while Sorted; a change sorts the rows at once, and Sort()
    // sorts them again after a fill.
    int SortKey() const { return m_sortKey; }
    void SetSortKey(int column);
    int SortOrder() const { return m_sortOrder; }
    void SetSortOrder(int order);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    void Sort();

    // The help ids the help lookup reads: the what's-this id of the list
    // and its help context id; 0 until set.
    qint32 WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void SetWhatsThisHelpID(qint32 id) { m_whatsThisHelpId = id; }
    qint32 HelpContextID() const { return m_helpContextId; }
    void SetHelpContextID(qint32 id) { m_helpContextId = id; }

signals:
    // A click on a column header, the column counted from 1.
    void ColumnClick(int position);
    // A left click on a row, after it became the selected one.
    void ItemClick(ListItem* item);
    // KeyCode a virtual key, Shift the 1 Shift, 2 Ctrl, 4 Alt bits; a
    // receiver that sets KeyCode to 0 keeps the key from the list.
    void KeyDown(int& KeyCode, int Shift);
    // The release of a key, with the same codes as KeyDown.
    void KeyUp(int& KeyCode, int Shift);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    ListItemCollection m_items;
    int m_sortKey = 0;
    int m_sortOrder = 0;
    bool m_sorted = false;
    qint32 m_whatsThisHelpId = 0;
    qint32 m_helpContextId = 0;
};
