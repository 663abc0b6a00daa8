/*
 * Implements a single-column tree of Node items on QTreeWidget. Beside the widget's own hierarchy,
 * TreeNodes keeps the nodes in the order they were added (which gives the 1-based Index) and a
 * hash from non-empty key to node. Each Node holds a back-pointer to its tree, and TreeNodes nulls
 * it whenever a node leaves the collection, so a Node destructor updates the lists only while it
 * still belongs. Changes made in code run inside quietly(), which raises m_quiet so that Expand,
 * Collapse and NodeCheck are raised only for user actions. Label editing asks BeforeLabelEdit when
 * an editor opens, records the node, and Node::setData turns the commit into AfterLabelEdit.
 */
#include "common/controls/TreeView.h"
#include "common/controls/ControlErrors.h"

#include "common/controls/DragSources.h"

#include "common/controls/ImageList.h"
#include "common/controls/KeyCodes.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

namespace {
using Controls::errIndexOutOfBounds;
using Controls::errElementNotFound;
using Controls::errKeyNotUnique;
constexpr int errImageListNotSet = 35613;

// Known numbers get their message; any other number is thrown with the number alone.
[[noreturn]] void raiseError(int number)
{
    switch (number) {
    case errIndexOutOfBounds: throw vb::Error(number, QStringLiteral("Index out of bounds"));
    case errElementNotFound: throw vb::Error(number, QStringLiteral("Element not found"));
    case errKeyNotUnique: throw vb::Error(number, QStringLiteral("Key is not unique in collection"));
    case errImageListNotSet:
        throw vb::Error(number, QStringLiteral("ImageList must be initialized before it can be used"));
    default: throw vb::Error(number);
    }
}

bool isNumber(const QVariant& v)
{
    // A QString such as "3" can convert to int, so strings and byte arrays are excluded
    // explicitly: 3 is an index, "3" is a key.
    return v.canConvert<int>() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray;
}

// No picture: nothing, an empty text or index 0.
bool noImage(const QVariant& image)
{
    // QVariant(0) and QVariant("") mean no image, while QVariant("0") is a key.
    if (!image.isValid() || image.isNull())
        return true;
    return isNumber(image) ? image.toInt() == 0 : image.toString().isEmpty();
}

Node* asNode(QTreeWidgetItem* item)
{
    // Gives nullptr for a null item and for items that are not Nodes. The navigation methods rely
    // on this, because child() and topLevelItem() return nullptr for an index past either end.
    return dynamic_cast<Node*>(item);
}

bool textBefore(const QString& a, const QString& b)
{
    // Case-insensitive, so "apple" sorts before "Banana".
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

Controls::DragSources<TreeView>& draggableTrees()
{
    // One function-local registry that every tree shares.
    static Controls::DragSources<TreeView> trees;
    return trees;
}
} // namespace

// Measures each look of a node once: a tree of thousands of nodes sizes its
// column to the widest node at every layout, and the size of a node
// depends only on what the key holds. Wrapped texts, whose size follows
// the width, and nodes with a size of their own are measured every time.
class TreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem look = option;
        // Fills the text, font and features from the model, so the key holds what layout uses.
        initStyleOption(&look, index);
        // Wrapped texts and nodes with a size of their own are measured again each time.
        if ((look.features & QStyleOptionViewItem::WrapText) || index.data(Qt::SizeHintRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const Look key{look.text, look.font, int(look.features), look.decorationSize, int(look.checkState),
                       int(look.displayAlignment), int(look.decorationPosition)};
        auto found = m_sizes.constFind(key);
        if (found == m_sizes.constEnd())
            found = m_sizes.insert(key, QStyledItemDelegate::sizeHint(option, index));
        return *found;
    }
    // Drops the sizes once they are many more than the nodes that use them.
    void Trim(qsizetype nodes)
    {
        // With 500 nodes, the cache is cleared once it holds more than 2000 sizes.
        if (m_sizes.size() > 2 * nodes + 1000)
            m_sizes.clear();
    }
    void Forget() { m_sizes.clear(); }

private:
    struct Look {
        QString text;
        QFont font;
        int features;
        QSize decorationSize;
        int checkState;
        int alignment;
        int decorationPosition;
        bool operator==(const Look&) const = default;
    };
    friend size_t qHash(const Look& look, size_t seed = 0)
    {
        // Hashes the same fields that == compares, the QSize as its width and height.
        return qHashMulti(seed, look.text, look.font, look.features, look.decorationSize.width(),
                          look.decorationSize.height(), look.checkState, look.alignment, look.decorationPosition);
    }
    mutable QHash<Look, QSize> m_sizes;
};

// Code changes of the expanded and checked state raise no events.
template <typename F> void TreeView::quietly(F&& change)
{
    // The guard lowers the count even if change throws, and counting lets quiet changes nest.
    struct Guard {
        int& count;
        explicit Guard(int& c) : count(c) { ++count; }
        ~Guard() { --count; }
    } guard(m_quiet);
    change();
}

// --- Node ---

Node::Node(TreeView* tree, const QString& key, const QString& text)
    : QTreeWidgetItem(QStringList{text}, QTreeWidgetItem::UserType), m_tree(tree), m_key(key)
{
    // Editable lets an editor open; whether one does depends on the edit triggers SetLabelEdit
    // sets.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
}

Node::~Node()
{
    // A node that was removed or cleared already has a null m_tree and skips this.
    if (m_tree)
        m_tree->m_nodes.forget(this);
}

void Node::SetKey(const QString& key)
{
    // Setting the same key again does nothing rather than failing as a duplicate.
    if (key == m_key)
        return;
    if (m_tree) {
        auto& byKey = m_tree->m_nodes.m_byKey;
        // Empty keys never conflict and are never put in the hash.
        if (!key.isEmpty() && byKey.contains(key))
            raiseError(errKeyNotUnique);
        // The old entry is removed only if it points to this node.
        if (byKey.value(m_key) == this)
            byKey.remove(m_key);
        if (!key.isEmpty())
            byKey.insert(key, this);
    }
    m_key = key;
}

void Node::SetImage(const QVariant& image)
{
    // iconOf runs first and can throw when there is no image list, leaving the node unchanged.
    const QIcon icon = m_tree ? m_tree->iconOf(image) : QIcon();
    m_image = noImage(image) ? QVariant() : image;
    setIcon(0, icon);
}

void Node::SetExpanded(bool expanded)
{
    // Done quietly, so no Expand or Collapse is raised.
    if (m_tree)
        m_tree->quietly([&] { setExpanded(expanded); });
    else
        setExpanded(expanded);
}

bool Node::Selected() const
{
    return isSelected();
}

void Node::SetSelected(bool selected)
{
    if (!m_tree)
        return;
    if (selected) {
        // The node becomes current and selected; deselecting leaves the current item where it is.
        m_tree->setCurrentItem(this);
        setSelected(true);
    } else if (isSelected()) {
        setSelected(false);
    }
}

void Node::SetChecked(bool checked)
{
    if (m_tree)
        m_tree->quietly([&] { setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); });
    else
        setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void Node::SetBold(bool bold)
{
    // Copies the font so that only its weight changes.
    QFont f = font(0);
    f.setBold(bold);
    setFont(0, f);
}

void Node::SetSorted(bool sorted)
{
    m_sorted = sorted;
    // The flag is stored first, so later Adds under this node find their place by text even when
    // there is nothing to sort now.
    if (!sorted || childCount() < 2 || !m_tree)
        return;
    m_tree->quietly([&] {
        // Records the expanded state of every node and restores it after the children are taken
        // out and put back.
        std::vector<std::pair<Node*, bool>> expanded;
        for (Node* node : m_tree->m_nodes)
            expanded.emplace_back(node, node->isExpanded());
        QList<QTreeWidgetItem*> children = takeChildren();
        // stable_sort keeps siblings with equal texts in their order; only the direct children are
        // sorted.
        std::stable_sort(children.begin(), children.end(),
                         [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return textBefore(a->text(0), b->text(0)); });
        addChildren(children);
        for (auto& [node, open] : expanded)
            node->setExpanded(open);
    });
}

Node* Node::Child() const
{
    return childCount() ? asNode(child(0)) : nullptr;
}

Node* Node::Parent() const
{
    return asNode(parent());
}

Node* Node::Next() const
{
    // Past the last sibling, child() gives nullptr, and so does Next.
    if (QTreeWidgetItem* p = parent())
        return asNode(p->child(p->indexOfChild(const_cast<Node*>(this)) + 1));
    if (!m_tree)
        return nullptr;
    return asNode(m_tree->topLevelItem(m_tree->indexOfTopLevelItem(const_cast<Node*>(this)) + 1));
}

Node* Node::Previous() const
{
    if (QTreeWidgetItem* p = parent())
        return asNode(p->child(p->indexOfChild(const_cast<Node*>(this)) - 1));
    if (!m_tree)
        return nullptr;
    return asNode(m_tree->topLevelItem(m_tree->indexOfTopLevelItem(const_cast<Node*>(this)) - 1));
}

Node* Node::FirstSibling() const
{
    if (QTreeWidgetItem* p = parent())
        return asNode(p->child(0));
    return m_tree ? asNode(m_tree->topLevelItem(0)) : nullptr;
}

Node* Node::LastSibling() const
{
    if (QTreeWidgetItem* p = parent())
        return asNode(p->child(p->childCount() - 1));
    return m_tree ? asNode(m_tree->topLevelItem(m_tree->topLevelItemCount() - 1)) : nullptr;
}

Node* Node::Root() const
{
    const QTreeWidgetItem* item = this;
    while (item->parent())
        item = item->parent();
    return asNode(const_cast<QTreeWidgetItem*>(item));
}

int Node::Index() const
{
    if (!m_tree)
        return 0;
    // The place in the order nodes were added, not the place shown, found by a linear search.
    // Adding A, then B, then C as a child of A gives C the Index 3, and removing A's subtree
    // lowers B's Index to 1.
    const auto& order = m_tree->m_nodes.m_order;
    const auto found = std::find(order.begin(), order.end(), this);
    return found == order.end() ? 0 : int(found - order.begin()) + 1;
}

QString Node::FullPath() const
{
    QStringList parts;
    // Joins from the root down, such as "Root\Child\Leaf" with the separator used without a tree.
    for (const QTreeWidgetItem* item = this; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(m_tree ? m_tree->PathSeparator() : QStringLiteral("\\"));
}

bool Node::Visible() const
{
    // True when every ancestor is expanded; the scroll position is not considered.
    for (const QTreeWidgetItem* item = parent(); item; item = item->parent())
        if (!item->isExpanded())
            return false;
    return true;
}

void Node::EnsureVisible()
{
    if (!m_tree)
        return;
    m_tree->quietly([&] {
        for (QTreeWidgetItem* item = parent(); item; item = item->parent())
            item->setExpanded(true);
    });
    // The ancestors are opened quietly first, so the node has a row to scroll to.
    m_tree->scrollToItem(this);
}

void Node::setData(int column, int role, const QVariant& value)
{
    TreeView* tree = m_tree;
    // Only a commit to the node being label-edited. The marker is cleared before the handler runs,
    // so a setData the handler makes takes the normal path.
    if (tree && column == 0 && role == Qt::EditRole && tree->m_labelEditNode == this) {
        // The label editor commits: the handler may refuse or change the text.
        tree->m_labelEditNode = nullptr;
        int cancel = 0;
        QString newString = value.toString();
        emit tree->AfterLabelEdit(cancel, newString);
        // A non-zero cancel discards the edit; otherwise the text the handler left is stored.
        if (cancel == 0)
            QTreeWidgetItem::setData(column, role, newString);
        return;
    }
    // A check change made by the user; comparing before and after means a write of the same state
    // raises nothing.
    if (tree && column == 0 && role == Qt::CheckStateRole && tree->m_quiet == 0) {
        const bool before = Checked();
        QTreeWidgetItem::setData(column, role, value);
        if (Checked() != before)
            emit tree->NodeCheck(this);
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

// --- TreeNodes ---

Node* TreeNodes::Add(const QVariant& relative, int relationship, const QString& key, const QString& text,
                     const QVariant& image)
{
    Node* rel = nullptr;
    // A null value or an empty text means no relative; any other value goes through Item, which
    // raises 35600 or the not-found error.
    if (relative.isValid() && !relative.isNull() && !(relative.typeId() == QMetaType::QString && relative.toString().isEmpty()))
        rel = Item(relative);
    return Add(rel, relationship, key, text, image);
}

Node* TreeNodes::Add(Node* relative, int relationship, const QString& key, const QString& text, const QVariant& image)
{
    if (relationship < tvwFirst || relationship > tvwChild)
        throw vb::Error(vb::errInvalidCall);
    // A relative from another tree fails, and so does a removed node, since its m_tree is null.
    if (relative && relative->m_tree != &m_tree)
        raiseError(errElementNotFound);
    if (!key.isEmpty() && m_byKey.contains(key))
        raiseError(errKeyNotUnique);
    // Resolved before anything changes, so a missing image list throws with nothing added.
    const QIcon icon = m_tree.iconOf(image);

    QTreeWidgetItem* parent = nullptr;
    int position = m_tree.topLevelItemCount();
    auto siblingIndex = [&](Node* node) {
        return node->parent() ? node->parent()->indexOfChild(node) : m_tree.indexOfTopLevelItem(node);
    };
    auto siblingCount = [&](QTreeWidgetItem* p) { return p ? p->childCount() : m_tree.topLevelItemCount(); };
    // Without a relative, tvwFirst places at the top and the rest at the end. tvwChild appends to
    // the relative's children. The other values place among the relative's siblings: for a
    // relative at 2, tvwNext gives 3 and tvwPrevious gives 2, which pushes the relative to 3.
    if (!relative) {
        position = relationship == tvwFirst ? 0 : m_tree.topLevelItemCount();
    } else if (relationship == tvwChild) {
        parent = relative;
        position = relative->childCount();
    } else {
        parent = relative->parent();
        switch (relationship) {
        case tvwFirst: position = 0; break;
        case tvwNext: position = siblingIndex(relative) + 1; break;
        case tvwPrevious: position = siblingIndex(relative); break;
        default: position = siblingCount(parent); break;
        }
    }
    const bool sorted = parent ? static_cast<Node*>(parent)->m_sorted : m_tree.m_sorted;
    // Sorted siblings ignore the relationship's position: the node goes before the first sibling
    // whose text sorts after it. Among "a" and "c", "b" goes to 1, and a new "a" also goes to 1,
    // after the existing one.
    if (sorted) {
        const int count = siblingCount(parent);
        position = count;
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : m_tree.topLevelItem(i);
            if (textBefore(text, sibling->text(0))) {
                position = i;
                break;
            }
        }
    }

    auto* node = new Node(&m_tree, key, text);
    node->m_image = noImage(image) ? QVariant() : image;
    node->setIcon(0, icon);
    // Done quietly, so the new check box raises no NodeCheck.
    m_tree.quietly([&] {
        if (m_tree.m_checkboxes)
            node->setCheckState(0, Qt::Unchecked);
        if (parent)
            parent->insertChild(position, node);
        else
            m_tree.insertTopLevelItem(position, node);
    });
    // The new node's Index is the count after the add.
    m_order.push_back(node);
    if (!key.isEmpty())
        m_byKey.insert(key, node);
    return node;
}

// Adds many nodes at once. Each branch keeps its slot in the result, which stays nullptr when its
// parent key is unknown, its key is already used or its image fails; such branches are skipped
// rather than thrown. The key hash is filled as nodes are made, so a branch may name as Parent a
// node made earlier in the same call, even a root not yet in the tree.
std::vector<Node*> TreeNodes::AddBranches(const std::vector<Branch>& branches)
{
    std::vector<Node*> added(branches.size(), nullptr);
    Reserve(Count() + int(branches.size()));
    // New roots join the tree at the end, with everything below them.
    QList<QTreeWidgetItem*> roots;
    // Consecutive branches under the same parent skip the hash lookup.
    QString lastParentKey;
    Node* lastParent = nullptr;
    // The branches share a few pictures: the icon of a picture named by
    // key is looked up in the image list once per call, not once per node.
    QHash<QString, QIcon> iconByKey;
    const auto iconOf = [&](const QVariant& image) {
        // Only text keys are cached; the constData cast depends on this type check.
        if (image.typeId() != QMetaType::QString)
            return m_tree.iconOf(image);
        const QString& key = *static_cast<const QString*>(image.constData());
        auto found = iconByKey.constFind(key);
        if (found == iconByKey.constEnd())
            found = iconByKey.insert(key, m_tree.iconOf(image));
        return *found;
    };
    for (size_t i = 0; i < branches.size(); ++i) {
        const Branch& branch = branches[i];
        Node* parent = nullptr;
        if (!branch.Parent.isEmpty()) {
            if (lastParent && branch.Parent == lastParentKey) {
                parent = lastParent;
            } else {
                parent = Find(branch.Parent);
                // An unknown parent skips the branch.
                if (!parent)
                    continue;
                lastParentKey = branch.Parent;
                lastParent = parent;
            }
        }
        if (parent ? parent->m_sorted : m_tree.m_sorted) {
            // Sorted siblings: the place comes from Add.
            try {
                // Errors from Add are swallowed, leaving this branch's slot empty.
                added[i] = Add(parent, parent ? tvwChild : tvwLast, branch.Key, branch.Text, branch.Image);
            } catch (const vb::Error&) {
            }
            continue;
        }
        QIcon icon;
        try {
            // The icon is resolved before any hash slot is made, so a bad image leaves no empty
            // entry behind.
            icon = iconOf(branch.Image);
        } catch (const vb::Error&) {
            continue;
        }
        Node** slot = nullptr;
        if (!branch.Key.isEmpty()) {
            // operator[] makes an empty slot for a new key; a slot that already holds a node means
            // a duplicate.
            slot = &m_byKey[branch.Key];
            if (*slot)
                continue;
        }
        auto* node = new Node(&m_tree, branch.Key, branch.Text);
        if (slot)
            *slot = node;
        node->m_image = noImage(branch.Image) ? QVariant() : branch.Image;
        node->setIcon(0, icon);
        m_tree.quietly([&] {
            if (m_tree.m_checkboxes)
                node->setCheckState(0, Qt::Unchecked);
            if (!parent)
                roots.append(node);
            else
                parent->addChild(node);
        });
        m_order.push_back(node);
        added[i] = node;
    }
    if (!roots.isEmpty())
        m_tree.quietly([&] { m_tree.addTopLevelItems(roots); });
    return added;
}

void TreeNodes::Clear()
{
    // Trimmed against the count before clearing.
    m_tree.m_delegate->Trim(Count());
    // Nulling the back-pointers first makes the destructors that clear() triggers skip forget.
    for (Node* node : m_order)
        node->m_tree = nullptr;
    m_order.clear();
    m_byKey.clear();
    // These would otherwise point to deleted nodes.
    m_tree.m_labelEditNode = nullptr;
    m_tree.m_pressedNode = nullptr;
    m_tree.clear();
}

void TreeNodes::Reserve(int count)
{
    // A negative count reserves nothing.
    m_order.reserve(size_t(std::max(count, 0)));
    m_byKey.reserve(count);
}

Node* TreeNodes::Item(const QVariant& keyOrIndex) const
{
    // A number is a 1-based position in the order added, and a text is a key: Item(2) is the
    // second node still present, Item("2") the node keyed "2".
    if (isNumber(keyOrIndex)) {
        const int index = keyOrIndex.toInt();
        if (index < 1 || index > Count())
            raiseError(errIndexOutOfBounds);
        return m_order[size_t(index - 1)];
    }
    Node* node = Find(keyOrIndex.toString());
    if (!node)
        raiseError(errElementNotFound);
    return node;
}

Node* TreeNodes::Find(const QString& key) const
{
    // The empty key is never found.
    return key.isEmpty() ? nullptr : m_byKey.value(key, nullptr);
}

void TreeNodes::Remove(const QVariant& keyOrIndex)
{
    Remove(Item(keyOrIndex));
}

void TreeNodes::Remove(Node* node)
{
    if (!node || node->m_tree != &m_tree)
        raiseError(errElementNotFound);
    // Walks the whole subtree without recursion, forgetting and detaching every node, so deleting
    // the node, which deletes its descendants, leaves the lists alone.
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
        if (Node* n = asNode(item)) {
            forget(n);
            n->m_tree = nullptr;
        }
    }
    delete node;
}

void TreeNodes::forget(Node* node)
{
    // A linear search; erasing moves every later Index down by one.
    const auto found = std::find(m_order.begin(), m_order.end(), node);
    if (found != m_order.end())
        m_order.erase(found);
    // The hash entry is removed only if it points to this node.
    if (!node->m_key.isEmpty() && m_byKey.value(node->m_key) == node)
        m_byKey.remove(node->m_key);
    if (m_tree.m_labelEditNode == node)
        m_tree.m_labelEditNode = nullptr;
    if (m_tree.m_pressedNode == node)
        m_tree.m_pressedNode = nullptr;
}

// --- TreeView ---

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent), m_nodes(*this)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // Sorting by the view is off; the Sorted properties place the nodes instead.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // The column is as wide as its widest node, so long texts scroll.
    header()->setStretchLastSection(false);
    // The width is recomputed at every layout, which is why the delegate caches sizes.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Lets MouseMove be raised when no button is held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    m_delegate = new TreeItemDelegate(this);
    setItemDelegate(m_delegate);
    SetLabelEdit(tvwAutomatic);
    // Expand and Collapse are raised only while not quiet, that is, for user actions.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (m_quiet == 0)
            if (Node* node = asNode(item))
                emit Expand(node);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (m_quiet == 0)
            if (Node* node = asNode(item))
                emit Collapse(node);
    });
    // Registered so a drag payload can be traced back to this tree; the destructor removes the
    // tree again.
    draggableTrees().Add(this);
}

TreeView::~TreeView()
{
    draggableTrees().Remove(this);
    // The items outlive this part of the tree; they must not call back.
    for (Node* node : m_nodes.m_order)
        node->m_tree = nullptr;
    m_nodes.m_order.clear();
    m_nodes.m_byKey.clear();
}

QIcon TreeView::iconOf(const QVariant& image) const
{
    // No image gives an empty icon, even when there is no image list.
    if (noImage(image))
        return QIcon();
    if (!m_imageList)
        raiseError(errImageListNotSet);
    const QPixmap picture = m_imageList->Picture(image);
    // Icons are cached by the pixmap's cacheKey, so the same picture reuses one QIcon.
    auto icon = m_icons.constFind(picture.cacheKey());
    if (icon == m_icons.constEnd())
        icon = m_icons.insert(picture.cacheKey(), QIcon(picture));
    return *icon;
}

Node* TreeView::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : asNode(selected.first());
}

void TreeView::SetSelectedItem(Node* node)
{
    if (node) {
        node->SetSelected(true);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
}

Node* TreeView::HitTest(float x, float y) const
{
    // The twips are converted to pixels and read as viewport coordinates.
    return asNode(itemAt(QPoint(vb::twipsToPixels(x), vb::twipsToPixels(y))));
}

void TreeView::applyPendingResize() const
{
    // A hidden tree gets its resize event only when shown; its scroll bars
    // and viewport must follow the size now.
    auto* self = const_cast<TreeView*>(this);
    // Sends the pending resize now and clears the attribute, so it is handled once.
    if (self->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resized(size(), QSize());
        QCoreApplication::sendEvent(self, &resized);
        self->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}

int TreeView::GetVisibleCount() const
{
    applyPendingResize();
    int rowHeight = 0;
    if (topLevelItemCount() > 0)
        rowHeight = indexRowSizeHint(model()->index(0, 0));
    if (rowHeight <= 0)
        rowHeight = fontMetrics().height() + 2;
    return viewport()->height() / rowHeight;
}

bool TreeView::HorizontalScrollBarShown()
{
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return false;
    applyPendingResize();
    // Lays out the items, sizes the column and updates the scroll range, so the check reflects the
    // nodes as they stand now.
    executeDelayedItemsLayout();
    header()->resizeSections(QHeaderView::ResizeToContents);
    updateGeometries();
    return horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum();
}

void TreeView::SetSorted(bool sorted)
{
    m_sorted = sorted;
    // Sorts only the roots; children are sorted per node with Node::SetSorted.
    if (sorted)
        sortRoots();
}

void TreeView::sortRoots()
{
    if (topLevelItemCount() < 2)
        return;
    quietly([&] {
        // Taking the roots out and adding them back would lose expansion and selection, so both
        // are recorded first and restored afterwards.
        std::vector<std::pair<Node*, bool>> expanded;
        for (Node* node : m_nodes)
            expanded.emplace_back(node, node->isExpanded());
        Node* selected = SelectedItem();
        QList<QTreeWidgetItem*> roots;
        while (topLevelItemCount() > 0)
            roots.append(takeTopLevelItem(0));
        std::stable_sort(roots.begin(), roots.end(),
                         [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return textBefore(a->text(0), b->text(0)); });
        addTopLevelItems(roots);
        for (auto& [node, open] : expanded)
            node->setExpanded(open);
        if (selected)
            selected->SetSelected(true);
    });
}

void TreeView::SetCheckboxes(bool on)
{
    m_checkboxes = on;
    quietly([&] {
        for (Node* node : m_nodes) {
            if (on)
                node->setCheckState(0, node->checkState(0));
            else
                node->setData(0, Qt::CheckStateRole, QVariant());
        }
    });
}

void TreeView::SetLabelEdit(int mode)
{
    m_labelEdit = mode;
    // Automatic opens the editor on a click on the selected node or on the edit key. Otherwise
    // only StartLabelEdit opens it, because it passes AllEditTriggers.
    setEditTriggers(mode == tvwAutomatic ? (QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed)
                                         : QAbstractItemView::NoEditTriggers);
}

void TreeView::StartLabelEdit()
{
    Node* node = SelectedItem();
    if (!node || state() == EditingState)
        return;
    // Asked here, so a refusal opens nothing and leaves nothing to report.
    int cancel = 0;
    emit BeforeLabelEdit(cancel);
    if (cancel != 0)
        return;
    // Calling the base edit directly skips the override, so the handler is not asked twice; the
    // node is recorded only when an editor opened.
    if (QTreeWidget::edit(indexFromItem(node), AllEditTriggers, nullptr))
        m_labelEditNode = node;
}

bool TreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click on the selected node only arms a delayed edit, which comes
    // back here with AllEditTriggers; ask the handler once, when it opens.
    const bool opens = trigger != SelectedClicked && index.isValid() && state() != EditingState
        && (trigger == AllEditTriggers || (editTriggers() & trigger)) && (index.flags() & Qt::ItemIsEditable);
    if (!opens)
        return QTreeWidget::edit(index, trigger, event);
    int cancel = 0;
    emit BeforeLabelEdit(cancel);
    if (cancel != 0)
        return false;
    const bool opened = QTreeWidget::edit(index, trigger, event);
    if (opened)
        m_labelEditNode = asNode(itemFromIndex(index));
    return opened;
}

void TreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    // Also runs when an edit is cancelled without a commit, so a later setData is not taken as a
    // label commit.
    m_labelEditNode = nullptr;
}

QString TreeView::MimeType()
{
    return QStringLiteral("application/x-tabulon-treeview");
}

QByteArray TreeView::DragPayload() const
{
    return draggableTrees().Payload(this);
}

TreeView* TreeView::DraggedTree(const QMimeData* data)
{
    return draggableTrees().Find(data, MimeType());
}

void TreeView::Drag(int action)
{
    // Only the begin-drag action does anything.
    if (action != vbBeginDrag)
        return;
    // Cleared so the release that ends the drag raises no NodeClick or Click.
    m_leftPressed = false;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(MimeType(), DragPayload());
    drag->setMimeData(data);
    if (!m_dragIcon.isNull()) {
        drag->setDragCursor(m_dragIcon, Qt::MoveAction);
        drag->setDragCursor(m_dragIcon, Qt::CopyAction);
    }
    // Runs the drag until it ends, offering move or copy with move as the default.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        // The node under the press; NodeClick needs the release on the same node.
        m_pressedNode = asNode(itemAt(at.toPoint()));
    }
    QTreeWidget::mousePressEvent(event);
    // Raised after the base handler, with the pixel position scaled to twips as floats.
    emit MouseDown(Controls::ButtonBits(event->button()), Controls::ShiftBits(event->modifiers()),
                   float(at.x() * vb::TwipsPerPixel), float(at.y() * vb::TwipsPerPixel));
}

void TreeView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    const QPointF at = event->position();
    emit MouseMove(Controls::ButtonBits(event->buttons()), Controls::ShiftBits(event->modifiers()),
                   float(at.x() * vb::TwipsPerPixel), float(at.y() * vb::TwipsPerPixel));
}

void TreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // The node under the release is taken before the base handler runs.
    Node* node = asNode(itemAt(at.toPoint()));
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        // NodeClick needs the press and the release on the same node; Click follows each left
        // press and release that no drag or double click interrupted.
        if (node && node == m_pressedNode)
            emit NodeClick(node);
        m_pressedNode = nullptr;
        emit Click();
    }
    emit MouseUp(Controls::ButtonBits(event->button()), Controls::ShiftBits(event->modifiers()),
                 float(at.x() * vb::TwipsPerPixel), float(at.y() * vb::TwipsPerPixel));
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Cancels the pending press, so the release after a double click raises no Click.
    m_leftPressed = false;
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    const bool swallowed = Controls::DeliverKeyEvents(
        event, [this](int& keyCode, int shift) { emit KeyDown(keyCode, shift); },
        [this](int& keyAscii) { emit KeyPress(keyAscii); });
    // A key the handlers swallowed never reaches the list.
    if (swallowed) {
        event->accept();
        return;
    }
    // Moving the selection with the keys clicks the node it lands on.
    Node* before = SelectedItem();
    QTreeWidget::keyPressEvent(event);
    Node* after = SelectedItem();
    // A key that moves the selection raises NodeClick for the node it lands on.
    if (after && after != before)
        emit NodeClick(after);
}

void TreeView::keyReleaseEvent(QKeyEvent* event)
{
    int keyCode = Controls::VirtualKey(event);
    // KeyUp is raised only for keys with a virtual code; the base handler gets every release.
    if (keyCode != 0)
        emit KeyUp(keyCode, Controls::ShiftBits(event->modifiers()));
    QTreeWidget::keyReleaseEvent(event);
}

void TreeView::changeEvent(QEvent* event)
{
    // Sizes measured in another style or font no longer hold.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_delegate->Forget();
    QTreeWidget::changeEvent(event);
}

void TreeView::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // Raised after the base handler has taken the focus.
    emit GotFocus();
}

void TreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    emit LostFocus();
}
