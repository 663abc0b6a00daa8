/*
 * Shows a report window's structure as a tree, either docked in the side panel or dropped down
 * inside another window, and turns clicks, presses and keys on its nodes into signals. Two tree
 * views share one image list. Show picks one of them and build fills it from StructureModel rows;
 * in docked mode the newly built tree then replaces the other in front. In dropped-down mode,
 * sizeDropDown and then placeDropDown fit the control into its parent window, and a shadow frame
 * draws its edge. The message filter calls FilterMessage, which hides the control when a message
 * closes the drop-down. m_busy is set during nodeClick and makes Show do nothing while the host
 * reacts to a selection.
 */
#include "editor/sidepanel/StructureControl.h"
#include "editor/sidepanel/Step.h"

#include "common/controls/TreeView.h"
#include "common/controls/zcMessageFilter.h"
#include "common/vb/Units.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/UiTexts.h"
#include "editor/sidepanel/StructureWindow.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QResizeEvent>
#include <QScrollBar>

#include <exception>

namespace {

using StructureModel::NodeKind;

// The drop-down grows and shrinks in steps of 16 pixels.
constexpr int SizeStep = 16;

using sidepanel::step;

} // namespace

StructureControl::StructureControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StructureControl"));
    // The shadow stays hidden until layoutParts runs with a parent window; the Shadow palette role
    // gives it the dark edge colour.
    m_shadow = new QFrame(this);
    m_shadow->setObjectName(QStringLiteral("shpShadow"));
    m_shadow->setAutoFillBackground(true);
    m_shadow->setBackgroundRole(QPalette::Shadow);
    m_shadow->hide();
    // Every image key gets a 16-pixel picture, so any image key a StructureModel row carries can
    // be looked up by GetImage.
    for (const QString& key : StructureModel::ImageKeys())
        m_imlIcons.Add(key, QIcon(QStringLiteral(":/structure/%1.svg").arg(key)).pixmap(16, 16));
    // Both trees get the same setup; the lambdas capture i so the mouse and expand handlers know
    // which of the two trees sent the event.
    for (int i = 0; i < 2; ++i) {
        auto* tree = new TreeView(this);
        tree->setObjectName(QStringLiteral("tvwStruct%1").arg(i));
        tree->SetImageList(&m_imlIcons);
        tree->SetLabelEdit(tvwManual);
        tree->setIconSize(QSize(16, 16));
        connect(tree, &TreeView::NodeClick, this, &StructureControl::nodeClick);
        connect(tree, &TreeView::MouseDown, this, [this, i](int b, int s, float x, float y) { treeMouseDown(i, b, s, x, y); });
        connect(tree, &TreeView::MouseMove, this, [this, i](int b, int s, float x, float y) { treeMouseMove(i, b, s, x, y); });
        connect(tree, &TreeView::MouseUp, this, [this, i](int b, int s, float x, float y) { treeMouseUp(i, b, s, x, y); });
        connect(tree, &TreeView::KeyDown, this, &StructureControl::treeKeyDown);
        // Each expand or collapse rewrites the active window's collapsed-node list from that tree.
        connect(tree, &TreeView::Expand, this, [this, i](Node*) { SaveExpandedState(i); });
        connect(tree, &TreeView::Collapse, this, [this, i](Node*) { SaveExpandedState(i); });
        m_trees[size_t(i)] = tree;
    }
    m_filter = new zcMessageFilter(this);
    connect(m_filter, &zcMessageFilter::WindowMessage, this, &StructureControl::FilterMessage);
    layoutParts();
}

QFont StructureControl::Font() const
{
    // Only tree 0 is asked, since SetFont always gives both trees the same font.
    return m_trees[0]->font();
}

void StructureControl::SetFont(const QFont& font)
{
    for (TreeView* tree : m_trees)
        tree->setFont(font);
}

QPixmap StructureControl::GetImage(const QString& Index) const
{
    return m_imlIcons.IndexOf(Index) > 0 ? m_imlIcons.Picture(Index) : QPixmap();
}

QPixmap StructureControl::CurrentImage() const
{
    // CurrentImage, CurrentDesc and CurrentKey read the selection of the tree Show last built
    // (m_current), and they return empty values when nothing is selected.
    const Node* node = m_trees[size_t(m_current)]->SelectedItem();
    return node ? GetImage(node->Image().toString()) : QPixmap();
}

QString StructureControl::CurrentDesc() const
{
    const Node* node = m_trees[size_t(m_current)]->SelectedItem();
    return node ? node->Text() : QString();
}

QString StructureControl::CurrentKey() const
{
    const Node* node = m_trees[size_t(m_current)]->SelectedItem();
    return node ? node->Key() : QString();
}

quintptr StructureControl::hWnd() const
{
    return zcMessageFilter::WindowHandle(this);
}

void StructureControl::Hide()
{
    // The filter is switched off first, so no more window messages reach FilterMessage while the
    // control hides and Closed is handled.
    m_filter->SetActive(false);
    hide();
    emit Closed();
}

void StructureControl::Show(QWidget* ParentHWnd, QWidget* AlignToControl, bool bAlignRight, int lLeftCorr,
                            const QString& sDefaultKey)
{
    // The host rebuilds the tree in answer to a click; the clicked tree
    // keeps its nodes and its selection.
    if (m_busy)
        return;
    m_parent = ParentHWnd;
    // A hidden control gets its resize event late: lay the parts out for
    // the size it has now.
    layoutParts();
    // In docked mode m_current moves to the tree that is hidden now, so the visible tree stays
    // untouched while the other is rebuilt. If both trees are visible, the second test runs last
    // and tree 0 is chosen; if both are hidden, m_current stays as it was.
    bool swapped = false;
    if (!ParentHWnd) {
        if (!m_trees[0]->isHidden())
            m_current = 1;
        if (!m_trees[1]->isHidden())
            m_current = 0;
        swapped = true;
    }
    TreeView* tree = m_trees[size_t(m_current)];
    TreeView* other = m_trees[size_t(1 - m_current)];
    // The tree is hidden and lowered while build fills it, so a half-filled tree is never painted.
    tree->hide();
    tree->lower();
    m_shadow->lower();
    build(m_current);
    tree->show();
    tree->raise();
    // A key that matches no node leaves the selection as build left it.
    if (!sDefaultKey.isEmpty()) {
        step([&] {
            if (Node* node = tree->Nodes().Find(sDefaultKey)) {
                tree->SetSelectedItem(node);
                node->EnsureVisible();
            }
        });
    }
    // The size is settled before the control is placed, because placeDropDown clips the tree
    // against the parent using this size.
    if (ParentHWnd)
        step([&] { sizeDropDown(tree); });
    if (swapped) {
        // The rebuilt tree takes the place of the one shown, the keyboard
        // included.
        const QWidget* focus = QApplication::focusWidget();
        // Focus moves before the other tree hides, so the keyboard stays in the structure tree
        // instead of leaving when the focused tree disappears.
        if (focus && (focus == other || other->isAncestorOf(focus)))
            tree->setFocus();
        other->hide();
    }
    if (ParentHWnd)
        step([&] { placeDropDown(tree, AlignToControl, bAlignRight, lLeftCorr); });
    show();
    // The drop-down is raised above its siblings in the parent, and the filter starts watching the
    // parent window's messages.
    if (ParentHWnd) {
        raise();
        tree->setFocus();
        m_filter->AttachWindow(ParentHWnd);
    }
}

void StructureControl::build(int index)
{
    TreeView* tree = m_trees[size_t(index)];
    Built& built = m_built[size_t(index)];
    StructureWindow* window = activeWindow();
    QList<StructureModel::NodeRow> rows;
    if (window)
        rows = StructureModel::BuildRows(
            window,
            catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("report"), QStringLiteral("desc")),
            foundation::ResText(QStringLiteral("idStrGroup")));
    TreeNodes& nodes = tree->Nodes();
    // When both the rows and the node count match what this tree was last filled with, the nodes
    // are kept and only the view is reset. Otherwise the tree is cleared and refilled.
    if (rows == built.Rows && nodes.Count() == built.Count) {
        // The same structure as this tree holds: it looks as rebuilt once
        // nothing is selected and it shows its top again.
        tree->SetSelectedItem(nullptr);
        tree->scrollToTop();
        tree->horizontalScrollBar()->setValue(0);
    } else {
        nodes.Clear();
        std::vector<TreeNodes::Branch> branches;
        branches.reserve(size_t(rows.size()));
        for (const StructureModel::NodeRow& row : rows)
            branches.push_back({row.Key, row.Parent, row.Text, row.Image});
        // The results of AddBranches are paired with rows by position, and a null entry gets no
        // tag. built.Count records the nodes actually present, which can be fewer than the rows.
        const std::vector<Node*> added = nodes.AddBranches(branches);
        for (size_t i = 0; i < added.size(); ++i)
            if (added[i])
                added[i]->SetTag(rows[qsizetype(i)].Tag);
        built.Rows = std::move(rows);
        built.Count = nodes.Count();
    }
    // With no window the tree stays empty and no expand state is applied.
    if (!window)
        return;
    // This runs on both paths. Every node with children is expanded unless its key is in the
    // window's saved list, so a kept tree also picks up state that was saved from the other tree.
    const QSet<QString> collapsed = StructureModel::CollapsedKeys(window->ObjListState());
    for (Node* node : nodes)
        if (node->Children() > 0)
            node->SetExpanded(!collapsed.contains(node->Key()));
}

void StructureControl::sizeDropDown(TreeView* tree)
{
    const int stepWidth = SizeStep;
    // Wider until no node needs the horizontal scroll bar; never beyond the
    // parent window.
    const int widest = m_parent ? m_parent->width() : 4000;
    // Example: at width 184 with a parent 200 wide, a shown scroll bar grows the control to 200.
    // The next step would reach 216, so the loop stops even if the bar is still shown.
    while (tree->HorizontalScrollBarShown() && width() + stepWidth <= widest) {
        resize(width() + stepWidth, height());
        layoutParts();
    }
    // Lower until the rows that fit are no more than the nodes.
    while (tree->Nodes().Count() < tree->GetVisibleCount() && height() > stepWidth) {
        resize(width(), height() - stepWidth);
        layoutParts();
    }
}

void StructureControl::placeDropDown(TreeView* tree, QWidget* align, bool alignRight, int leftCorr)
{
    QPoint point;
    // With no align control, the point starts at global (0, 0).
    if (align) {
        const QPoint corner = align->mapToGlobal(QPoint(0, 0));
        point = QPoint(alignRight ? corner.x() + align->width() - width() : corner.x(), corner.y() + align->height());
    }
    // lLeftCorr is in twips, and the integer division drops any fraction of a pixel.
    point.rx() += leftCorr / vb::TwipsPerPixel;
    // The control is reparented only when its parent changes. The explicit hide keeps it hidden
    // until Show calls show after placement.
    if (parentWidget() != m_parent) {
        setParent(m_parent);
        hide();
    }
    // The global point is turned into the parent's coordinates, which is what move expects.
    point = m_parent->mapFromGlobal(point);
    move(point);
    layoutParts();
    const QRect client = m_parent->rect();
    const QRect own(point, size());
    // Only the tree shrinks, not the control. For example, a bottom edge at 620 against a client
    // bottom of 599 takes 21 pixels off the tree's height. m_laidOutSize keeps a later resize
    // event of the same size from undoing this.
    if (own.bottom() > client.bottom())
        tree->resize(tree->width(), tree->height() - (own.bottom() - client.bottom()));
    if (own.right() > client.right())
        tree->resize(tree->width() - (own.right() - client.right()), tree->height());
}

void StructureControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is redone only for a size not laid out yet, because layoutParts would reset a
    // tree that placeDropDown has clipped.
    if (size() != m_laidOutSize)
        layoutParts();
}

void StructureControl::layoutParts()
{
    m_laidOutSize = size();
    // When docked, both trees fill the whole control and no shadow is shown.
    if (!m_parent) {
        for (TreeView* tree : m_trees)
            tree->setGeometry(0, 0, width(), height());
        m_shadow->hide();
        return;
    }
    // A one-pixel dark edge at the right and at the bottom.
    for (TreeView* tree : m_trees)
        tree->setGeometry(0, 0, width() - 1, height() - 1);
    m_shadow->setGeometry(1, 1, width() - 1, height() - 1);
    m_shadow->show();
    m_shadow->lower();
}

StructureModel::NodeKind StructureControl::kindOf(const Node* node) const
{
    // A node's kind comes from its image key alone, and a null node gives None.
    return node ? StructureModel::KindOfImage(node->Image().toString()) : NodeKind::None;
}

void StructureControl::nodeClick(Node* node)
{
    // While a button is held, NodeClick is ignored. treeMouseUp clears the flag and calls
    // nodeClick itself, so a click is acted on only at release.
    if (m_buttonDown || !node)
        return;
    m_busy = true;
    // The guard clears m_busy on every exit, including when a slot throws, so Show works again
    // afterwards.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_busy};
    const QString key = node->Key();
    switch (kindOf(node)) {
    case NodeKind::Control:
        emit SelectControl(key);
        break;
    case NodeKind::Section:
        // Section keys are S plus the type, so S25 gives 25; group keys are G plus the number, so
        // G3 gives 3.
        emit SelectSection(qint32(key.mid(1).toInt()));
        break;
    case NodeKind::Group:
        emit SelectGroup(qint16(key.mid(1).toInt()));
        break;
    case NodeKind::Report:
        emit SelectReport();
        break;
    case NodeKind::None:
        break;
    }
}

void StructureControl::treeMouseDown(int index, int button, int shift, float x, float y)
{
    m_buttonDown = true;
    TreeView* tree = m_trees[size_t(index)];
    Node* node = tree->HitTest(x, y);
    // A press on empty space clears the selection, and the pressed control and group fall back to
    // empty and 0.
    tree->SetSelectedItem(node);
    const NodeKind kind = kindOf(node);
    m_pressedControl = kind == NodeKind::Control ? node->Key() : QString();
    m_pressedGroup = kind == NodeKind::Group ? qint16(node->Key().mid(1).toInt()) : qint16(0);
    // Only control and group nodes forward the press, so listeners see MouseDown only when
    // PressedControl or PressedGroup is set.
    if (kind == NodeKind::Control || kind == NodeKind::Group)
        emit MouseDown(button, shift, x, y);
}

void StructureControl::treeMouseMove(int index, int button, int shift, float x, float y)
{
    TreeView* tree = m_trees[size_t(index)];
    const Node* node = tree->HitTest(x, y);
    // The tooltip shows the hovered node's tag, which is the value of its control type's tag
    // property, or nothing over empty space.
    m_trees[size_t(m_current)]->SetToolTipText(node ? node->Tag() : QString());
    emit MouseMove(button, shift, x, y);
}

void StructureControl::treeMouseUp(int index, int button, int shift, float x, float y)
{
    m_buttonDown = false;
    // The release acts on the node selected at the press, not on the node now under the pointer.
    Node* node = m_trees[size_t(index)]->SelectedItem();
    if (!node)
        return;
    const NodeKind kind = kindOf(node);
    if (kind == NodeKind::Control || kind == NodeKind::Group)
        emit MouseUp(button, shift, x, y);
    nodeClick(node);
}

void StructureControl::treeKeyDown(int& keyCode, int shift)
{
    // Only this one key code with no modifier acts; the key code is taken by reference but left
    // unchanged.
    if (keyCode != 46 || shift != 0)
        return;
    const Node* node = m_trees[size_t(m_current)]->SelectedItem();
    if (kindOf(node) == NodeKind::Control)
        emit DeleteControl(node->Key());
}

void StructureControl::SaveExpandedState(int index)
{
    StructureWindow* window = activeWindow();
    if (!window)
        return;
    QString list;
    // The list puts a bar before each collapsed parent's key, as in "|S3|G2"; CollapsedKeys skips
    // the empty part before the first bar.
    for (const Node* node : m_trees[size_t(index)]->Nodes())
        if (node->Children() > 0 && !node->Expanded())
            list += QLatin1Char('|') + node->Key();
    window->SetObjListState(list);
}

void StructureControl::FilterMessage(quintptr hWnd, int Msg, qint64 wParam, qint64 lParam)
{
    Q_UNUSED(wParam);
    // This is the handle of the parent window, which the close table compares with the message's
    // window.
    const quintptr parent = zcMessageFilter::WindowHandle(m_parent.data());
    if (!StructureModel::ClosesDropDown(Msg, hWnd, lParam, parent, this->hWnd()))
        return;
    // The close is logged only when the shell's message debugging is on.
    if (shell::ExtMessageDebug())
        foundation::WriteLog(QStringLiteral("STRUCTURE CLOSED. MSG=%1, HWND=%2, MyParentHWND=%3")
                              .arg(zcMessageFilter::MessageName(Msg))
                              .arg(qulonglong(hWnd))
                              .arg(qulonglong(parent)),
                          false);
    // Hide runs as a step, so an error from Hide or from a Closed slot does not escape this
    // handler.
    step([&] { Hide(); });
}
