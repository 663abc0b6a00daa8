#pragma once
// The structure tree: the report of the active report window with its page
// layout section, its bands, its groups of controls and its controls, as a
// tree. Docked (Show with no parent window) it fills the structure page and
// is rebuilt after every selection change: the hidden one of its two trees
// is built and swapped in front, so the panel never shows a half-built
// tree. Dropped down (Show with a parent window) it opens below a control
// of that window and closes again when the user works elsewhere.
//
// It selects nothing itself: a click on a node raises SelectReport,
// SelectSection, SelectGroup or SelectControl on the button's release; the
// Delete key on a control node raises DeleteControl.

#include "common/controls/ImageList.h"
#include "editor/sidepanel/StructureModel.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class Node;
class QFrame;
class StructureWindow;
class TreeView;
class zcMessageFilter;

class StructureControl : public QWidget {
    Q_OBJECT
public:
    explicit StructureControl(QWidget* parent = nullptr);

    // Where the active report window comes from (none: an empty tree).
    void SetWindowSource(std::function<StructureWindow*()> source) { m_windowSource = std::move(source); }
    QFont Font() const;
    void SetFont(const QFont& font);
    // The picture of an image key; an empty picture for an unknown key.
    QPixmap GetImage(const QString& Index) const;
    QPixmap CurrentImage() const;
    QString CurrentDesc() const;
    QString CurrentKey() const;
    // The control (its name) or group (its number) whose node the last
    // press was over; empty and 0 for any other place.
    QString PressedControl() const { return m_pressedControl; }
    qint16 PressedGroup() const { return m_pressedGroup; }
    quintptr hWnd() const;
    // Switches the filter off, hides the control and raises Closed.
    void Hide();
    // Rebuilds the tree and shows it. ParentHWnd none: docked; else the
    // window the drop-down opens in, below AlignToControl (right edges
    // aligned with bAlignRight), moved by lLeftCorr twips; sDefaultKey the
    // node to select. Nothing while a node click is processed.
    void Show(QWidget* ParentHWnd, QWidget* AlignToControl, bool bAlignRight, int lLeftCorr, const QString& sDefaultKey);

    // The tree that holds the last built structure (0 or 1), and both.
    int CurrentTreeIndex() const { return m_current; }
    TreeView* tvwStruct(int index) const { return m_trees[size_t(index)]; }
    QFrame* shpShadow() const { return m_shadow; }
    zcMessageFilter* msgFilter() const { return m_filter; }
    bool DroppedDown() const { return m_parent != nullptr; }
    bool Busy() const { return m_busy; }
    // The message the filter reported: closes the drop-down by the table
    // of StructureModel::ClosesDropDown.
    void FilterMessage(quintptr hWnd, int Msg, qint64 wParam, qint64 lParam);

    // Walks tree index and stores its collapsed nodes in the active
    // window's list.
    void SaveExpandedState(int index);

signals:
    void SelectReport();
    void DeleteControl(const QString& ControlName);
    void SelectControl(const QString& ControlName);
    void SelectGroup(qint16 GroupID);
    void SelectSection(qint32 SectionType);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void Closed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    // Fills tree index with the active window's structure.
    void build(int index);
    void sizeDropDown(TreeView* tree);
    void placeDropDown(TreeView* tree, QWidget* align, bool alignRight, int leftCorr);
    void nodeClick(Node* node);
    void treeMouseDown(int index, int button, int shift, float x, float y);
    void treeMouseMove(int index, int button, int shift, float x, float y);
    void treeMouseUp(int index, int button, int shift, float x, float y);
    void treeKeyDown(int& keyCode, int shift);
    StructureModel::NodeKind kindOf(const Node* node) const;
    StructureWindow* activeWindow() const { return m_windowSource ? m_windowSource() : nullptr; }

    std::array<TreeView*, 2> m_trees{};
    // What each tree was last filled with: a rebuild with the same rows
    // keeps its nodes.
    struct Built {
        QList<StructureModel::NodeRow> Rows;
        int Count = 0;
    };
    std::array<Built, 2> m_built;
    ImageList m_imlIcons;
    QFrame* m_shadow = nullptr;
    zcMessageFilter* m_filter = nullptr;
    QPointer<QWidget> m_parent;
    int m_current = 0;
    QString m_pressedControl;
    qint16 m_pressedGroup = 0;
    // The size the parts were last laid out for: a late resize event of
    // the same size keeps a clipped drop-down tree as it is.
    QSize m_laidOutSize;
    bool m_busy = false;
    bool m_buttonDown = false;
    std::function<StructureWindow*()> m_windowSource;
};
