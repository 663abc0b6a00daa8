#pragma once
// The tree view of the side panel, the structure view and the references
// dialog: nodes with a unique key, a text, a Tag and a picture of the
// tree's image list, added relative to other nodes. The Nodes collection
// counts from 1 in the order the nodes were added; the tree shows them in
// sibling order (sorted by text where Sorted is set).
//
// Errors, as the platform's tree raises them: a key already in use is
// vb::Error 35602, a relative or key that names no node 35601, an index out
// of range 35600, a picture without an image list 35613. A failing Add
// changes nothing.
//
// Expand and Collapse are raised when the user opens or closes a node;
// setting Expanded in code raises nothing, so a tree can be rebuilt and its
// state restored without its handlers running.

#include "common/controls/ShownText.h"
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QTreeWidget>
#include <QVariant>

#include <vector>

class ImageList;
class QMimeData;
class TreeView;
class TreeItemDelegate;

enum TreeRelationship { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };
enum TreeLabelEdit { tvwAutomatic = 0, tvwManual = 1 };
// The actions of TreeView::Drag.
enum DragAction { vbCancel = 0, vbBeginDrag = 1, vbEndDrag = 2 };

class Node : public QTreeWidgetItem {
public:
    ~Node() override;

    QString Key() const { return m_key; }
    // vb::Error 35602 when another node has the key.
    void SetKey(const QString& key);
    QString Text() const { return text(0); }
    void SetText(const QString& text) { setText(0, text); }
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    // The picture: a key or a 1-based index of the tree's image list; an
    // empty value for none. Errors as for Nodes.Add.
    QVariant Image() const { return m_image; }
    void SetImage(const QVariant& image);

    bool Expanded() const { return isExpanded(); }
    void SetExpanded(bool expanded);
    bool Selected() const;
    void SetSelected(bool selected);
    bool Checked() const { return checkState(0) == Qt::Checked; }
    void SetChecked(bool checked);
    bool Bold() const { return font(0).bold(); }
    void SetBold(bool bold);
    // Children are kept sorted by text from now on.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);

    // Relatives; nullptr where there is none.
    int Children() const { return childCount(); }
    Node* Child() const;
    Node* Parent() const;
    Node* Next() const;
    Node* Previous() const;
    Node* FirstSibling() const;
    Node* LastSibling() const;
    Node* Root() const;
    // 1-based place in the Nodes collection (the order of adding).
    int Index() const;
    // The texts from the root down, joined by the tree's PathSeparator.
    QString FullPath() const;
    // Shown: every node above it is expanded.
    bool Visible() const;
    // Expands the nodes above it and scrolls it into view.
    void EnsureVisible();

    TreeView* Tree() const { return m_tree; }

    void setData(int column, int role, const QVariant& value) override;

private:
    friend class TreeView;
    friend class TreeNodes;
    Node(TreeView* tree, const QString& key, const QString& text);

    TreeView* m_tree;
    QString m_key;
    QString m_tag;
    QVariant m_image;
    bool m_sorted = false;
};

// The nodes of a tree, counted from 1 in the order they were added.
class TreeNodes {
public:
    // Adds a node. Without a relative it becomes the first (tvwFirst) or
    // last root; with one, relationship places it as the relative's
    // first/last sibling, the sibling after/before it, or its last child.
    // A sorted parent (or a sorted tree at the root) puts it in text order.
    Node* Add(const QVariant& relative = {}, int relationship = tvwLast, const QString& key = {},
              const QString& text = {}, const QVariant& image = {});
    Node* Add(Node* relative, int relationship, const QString& key = {}, const QString& text = {},
              const QVariant& image = {});
    // Many nodes at once, each the last child of the node its Parent key
    // names (a root when Parent is ""), in order; a later node may hang
    // below an earlier one. Faster than one Add each: new branches enter
    // the tree whole. A node whose parent is missing, whose key is in use
    // or whose picture fails is left out, as a failing Add would leave it.
    struct Branch {
        QString Key;
        QString Parent;
        QString Text;
        QVariant Image;
    };
    // The added nodes by place in branches; nullptr for those left out.
    std::vector<Node*> AddBranches(const std::vector<Branch>& branches);
    void Clear();
    // Room for count nodes, ahead of adding many.
    void Reserve(int count);
    int Count() const { return int(m_order.size()); }
    // By 1-based index (a number) or key (a text); errors 35600, 35601.
    Node* Item(const QVariant& keyOrIndex) const;
    // The node of a key; nullptr when none.
    Node* Find(const QString& key) const;
    bool Exists(const QString& key) const { return Find(key) != nullptr; }
    // Removes the node with everything below it.
    void Remove(const QVariant& keyOrIndex);
    void Remove(Node* node);

    auto begin() const { return m_order.begin(); }
    auto end() const { return m_order.end(); }

private:
    friend class TreeView;
    friend class Node;
    explicit TreeNodes(TreeView& tree) : m_tree(tree) {}
    void forget(Node* node);

    TreeView& m_tree;
    std::vector<Node*> m_order;
    QHash<QString, Node*> m_byKey;
};

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    TreeNodes& Nodes() { return m_nodes; }
    const TreeNodes& Nodes() const { return m_nodes; }

    // The selected node; nullptr when none. Setting it raises no NodeClick.
    Node* SelectedItem() const;
    void SetSelectedItem(Node* node);

    // The tree does not own its image list.
    ::ImageList* ImageList() const { return m_imageList; }
    void SetImageList(::ImageList* images) { m_imageList = images; }

    // The node at a point of the tree's client area, in twips; nullptr.
    Node* HitTest(float x, float y) const;
    // How many whole nodes fit in the client area.
    int GetVisibleCount() const;
    // Whether the nodes are wider than the client area, as they stand now.
    bool HorizontalScrollBarShown();

    // Root nodes kept sorted by text (case-insensitive) from now on.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool on);
    int LabelEdit() const { return m_labelEdit; }
    void SetLabelEdit(int mode);
    // Opens the text of the selected node for editing (BeforeLabelEdit
    // first); nothing without a selected node.
    void StartLabelEdit();
    QString PathSeparator() const { return m_pathSeparator; }
    void SetPathSeparator(const QString& separator) { m_pathSeparator = separator; }
    QString ToolTipText() const { return toolTip(); }
    void SetToolTipText(const QString& text) { setToolTip(Controls::ShownText(text, Controls::ShownTipLength)); }
    bool Visible() const { return !isHidden(); }

    // The manual drag: vbBeginDrag starts a drag that carries this tree
    // (the drop target reads it back with DraggedTree) and returns when it
    // was dropped or cancelled; vbEndDrag and vbCancel end nothing else.
    QPixmap DragIcon() const { return m_dragIcon; }
    void SetDragIcon(const QPixmap& icon) { m_dragIcon = icon; }
    void Drag(int action = vbBeginDrag);
    static QString MimeType();
    static TreeView* DraggedTree(const QMimeData* data);
    // What a drag of this tree carries under MimeType().
    QByteArray DragPayload() const;

signals:
    void NodeClick(Node* node);
    void NodeCheck(Node* node);
    void Expand(Node* node);
    void Collapse(Node* node);
    // Cancel set to non-zero keeps the label closed / the old text.
    void BeforeLabelEdit(int& Cancel);
    void AfterLabelEdit(int& Cancel, QString& NewString);
    // A left click, on a node or beside; after NodeClick, before MouseUp.
    void Click();
    void DblClick();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int Shift);
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt;
    // X and Y in twips of the client area.
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void GotFocus();
    void LostFocus();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class Node;
    friend class TreeNodes;
    QIcon iconOf(const QVariant& image) const; // throws the image errors
    void sortRoots();
    void applyPendingResize() const;
    // Runs a change of the expanded state that raises no Expand/Collapse.
    template <typename F> void quietly(F&& change);

    TreeNodes m_nodes;
    ::ImageList* m_imageList = nullptr;
    bool m_sorted = false;
    bool m_checkboxes = false;
    int m_labelEdit = tvwAutomatic;
    QString m_pathSeparator = QStringLiteral("\\");
    QPixmap m_dragIcon;
    Node* m_labelEditNode = nullptr;
    Node* m_pressedNode = nullptr;
    bool m_leftPressed = false;
    int m_quiet = 0;
    // The icon made of each picture of the image list, by the picture's
    // cache key: nodes of one picture share one icon.
    mutable QHash<qint64, QIcon> m_icons;
    TreeItemDelegate* m_delegate = nullptr;
};
