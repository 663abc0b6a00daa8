#include "common/controls/ListView.h"

#include "common/vb/Units.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

ListItem::ListItem(const QString& key, const QString& text) : m_key(key)
{
    setText(0, text);
}

QString ListItem::SubItems(int index) const
{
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
    m_view.clear();
}

ListItem* ListItemCollection::Add(const QString& key, const QString& text)
{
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
    return index >= 1 && index <= Count() ? static_cast<ListItem*>(m_view.topLevelItem(index - 1)) : nullptr;
}

ListItem* ListItemCollection::Item(const QString& key) const
{
    return m_byKey.value(key, nullptr);
}

ListView::ListView(QWidget* parent) : QTreeWidget(parent), m_items(*this)
{
    setObjectName(QStringLiteral("ListView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(0);
    setHeaderLabels({});
    header()->setStretchLastSection(false);
    // Widths are set in twips by the callers, however narrow.
    header()->setMinimumSectionSize(0);
}

void ListView::AddColumnHeader(const QString& text, qint32 widthTwips)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, text);
    setColumnWidth(column, vb::twipsToPixels(widthTwips));
}

qint32 ListView::ColumnHeaderWidth(int index) const
{
    if (index < 1 || index > columnCount())
        return 0;
    return vb::pixelsToTwipsInt(columnWidth(index - 1));
}

void ListView::SetColumnHeaderWidth(int index, qint32 twips)
{
    if (index < 1 || index > columnCount())
        return;
    setColumnWidth(index - 1, std::max(0, vb::twipsToPixels(twips)));
}

qint32 ListView::WidthTwips() const
{
    return vb::pixelsToTwipsInt(width());
}

bool ListView::VerticalScrollBarShown()
{
    switch (verticalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOn: return true;
    case Qt::ScrollBarAlwaysOff: return false;
    default: break;
    }
    // The ranges follow the rows only after the pending layout has run.
    executeDelayedItemsLayout();
    updateGeometries();
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() > bar->minimum();
}
