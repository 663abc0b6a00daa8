/*
 * Builds a list control on QTreeWidget with flat top-level rows. ListItem holds a key and the
 * column texts. ListItemCollection adds, finds and removes rows in the view, and keeps a
 * key-to-item map beside it. ListView adds column headers sized in twips, sorting on a chosen
 * column, and the KeyDown, KeyUp, ItemClick and ColumnClick signals. Header indexes and collection
 * indexes are 1-based; SetColumnWidthPixels takes Qt's 0-based column.
 */
#include "common/controls/ListView.h"

#include "common/vb/Units.h"

#include "common/controls/KeyCodes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

ListItem::ListItem(const QString& key, const QString& text) : m_key(key)
{
    setText(0, text);
}

QString ListItem::SubItems(int index) const
{
    // Sub-items start at column 1, because column 0 is the item's own text; index 0 or below reads
    // empty and is never set.
    return index >= 1 ? text(index) : QString();
}

void ListItem::SetSubItems(int index, const QString& value)
{
    if (index >= 1)
        setText(index, value);
}

void ListItemCollection::Clear()
{
    m_byKey.clear();
    // The map holds raw pointers to the view's items, so both are emptied together.
    m_view.clear();
}

ListItem* ListItemCollection::Add(const QString& key, const QString& text)
{
    // A duplicate non-empty key adds nothing and returns null. Empty keys never enter the map, so
    // those rows are found only by index.
    if (!key.isEmpty() && m_byKey.contains(key))
        return nullptr;
    auto* item = new ListItem(key, text);
    m_view.addTopLevelItem(item);
    if (!key.isEmpty())
        m_byKey.insert(key, item);
    return item;
}

int ListItemCollection::Count() const
{
    return m_view.topLevelItemCount();
}

ListItem* ListItemCollection::Item(int index) const
{
    // Item(1) is top-level row 0; an index out of range gives null.
    return index >= 1 && index <= Count() ? static_cast<ListItem*>(m_view.topLevelItem(index - 1)) : nullptr;
}

ListItem* ListItemCollection::Item(const QString& key) const
{
    return m_byKey.value(key, nullptr);
}

void ListItemCollection::Remove(int index)
{
    ListItem* item = Item(index);
    if (!item)
        return;
    if (!item->Key().isEmpty())
        m_byKey.remove(item->Key());
    // Deleting a QTreeWidgetItem removes it from its view. The key entry goes first, so the map
    // never points at a deleted item.
    delete item;
}

ListView::ListView(QWidget* parent) : QTreeWidget(parent), m_items(*this)
{
    setObjectName(QStringLiteral("ListView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // The view starts with no columns; AddColumnHeader adds them one at a time.
    setColumnCount(0);
    setHeaderLabels({});
    header()->setStretchLastSection(false);
    // Widths are set in twips by the callers, however narrow.
    header()->setMinimumSectionSize(0);
    header()->setSectionsClickable(true);
    // Qt's 0-based section becomes the 1-based column the other header members use.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { emit ColumnClick(column + 1); });
}

void ListView::SetSortKey(int column)
{
    m_sortKey = column;
    Sort();
}

void ListView::SetSortOrder(int order)
{
    // Any order other than 1 is ascending.
    m_sortOrder = order == 1 ? 1 : 0;
    Sort();
}

void ListView::SetSorted(bool sorted)
{
    m_sorted = sorted;
    Sort();
}

void ListView::Sort()
{
    // While Sorted is off, changing the key or the order only stores it.
    if (!m_sorted)
        return;
    const Qt::SortOrder order = m_sortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortItems(m_sortKey, order);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(m_sortKey, order);
}

void ListView::AddColumnHeader(const QString& text, qint32 widthTwips)
{
    // The column count before growing is the new column's 0-based index.
    const int column = columnCount();
    setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, text);
    setColumnWidth(column, vb::twipsToPixels(widthTwips));
}

qint32 ListView::ColumnHeaderWidth(int index) const
{
    // An index out of range reads width 0 instead of raising an error.
    if (index < 1 || index > columnCount())
        return 0;
    return vb::pixelsToTwipsInt(columnWidth(index - 1));
}

void ListView::SetColumnHeaderWidth(int index, qint32 twips)
{
    if (index < 1 || index > columnCount())
        return;
    // Negative twips clamp to width 0.
    setColumnWidth(index - 1, std::max(0, vb::twipsToPixels(twips)));
}

qint32 ListView::WidthTwips() const
{
    return vb::pixelsToTwipsInt(width());
}

bool ListView::VerticalScrollBarShown()
{
    // A fixed policy answers at once; only the as-needed policy looks at the range.
    switch (verticalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOn: return true;
    case Qt::ScrollBarAlwaysOff: return false;
    default: break;
    }
    // The ranges follow the rows only after the pending layout has run.
    executeDelayedItemsLayout();
    updateGeometries();
    const QScrollBar* bar = verticalScrollBar();
    // A maximum above the minimum means there is something to scroll to.
    return bar->maximum() > bar->minimum();
}

void ListView::SetColumnWidthPixels(int column, int pixels)
{
    if (column >= 0 && column < columnCount())
        setColumnWidth(column, std::max(0, pixels));
}

ListItem* ListView::SelectedItem() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    // With several rows selected, the first item of selectedItems is returned.
    return items.isEmpty() ? nullptr : static_cast<ListItem*>(items.first());
}

void ListView::SetSelectedItem(ListItem* item)
{
    clearSelection();
    if (!item)
        return;
    item->setSelected(true);
    // NoUpdate moves the current item without changing the selection set just above.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The base class handles the release first. ItemClick is raised only for a left release over a
    // ListItem.
    if (auto* item = dynamic_cast<ListItem*>(itemAt(event->position().toPoint())))
        emit ItemClick(item);
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    int keyCode = Controls::VirtualKey(event);
    if (keyCode != 0) {
        emit KeyDown(keyCode, Controls::ShiftBits(event->modifiers()));
        // When the handler sets the code to 0, the tree never sees the key and does not move.
        if (keyCode == 0)
            return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ListView::keyReleaseEvent(QKeyEvent* event)
{
    int keyCode = Controls::VirtualKey(event);
    // Auto-repeated releases raise no KeyUp but still reach the base class.
    if (keyCode != 0 && !event->isAutoRepeat()) {
        emit KeyUp(keyCode, Controls::ShiftBits(event->modifiers()));
        if (keyCode == 0)
            return;
    }
    QTreeWidget::keyReleaseEvent(event);
}
