#pragma once
// The maker's menu bar: a QMenuBar built from an XML menu definition.
//
//   <menubar>
//     <menu key="FILE" caption="&amp;Datei">
//       <item key="NEW" caption="&amp;Neu" shortcut="Ctrl+N" image="0"/>
//       <separator key="SEP1"/>
//       <menu key="RECENT" caption="..."> <item .../> </menu>
//     </menu>
//     <popup key="TABSTRIP" caption="..."> <item .../> </popup>
//   </menubar>
//
// Attributes: key (required), caption, shortcut (Qt portable text), image
// (index into the image strip), tag, checkable, checked, enabled, visible
// ("1"/"0"). Top-level menus form the bar; pop-ups are shown by PopupAt.
//
// Items are found by key path ("VIEW|TOOLBARS|TBAR_3"). A path step that is
// not a direct child is looked for among the descendants, so an item that a
// definition groups in a sub-menu ("EDIT|ALIGN|ALIGNTOP") is also found as
// "EDIT|ALIGNTOP". A path that names nothing raises vb::Error 5.
//
// Every click, shortcut and the opening of a top-level menu raise ItemClick
// with the item; a click does not toggle the check mark (the program keeps
// the checked states).

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenuBar>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class cZCMenuBar;

class MenuItem : public QObject {
    Q_OBJECT
public:
    enum class Kind { Item, Menu, Separator, Popup };

    QString Key() const { return m_key; }
    // The key path from the top ("VIEW|TOOLBARS|TBAR_3").
    QString KeyPath() const;
    Kind ItemKind() const { return m_kind; }
    bool IsSeparator() const { return m_kind == Kind::Separator; }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    int Image() const { return m_image; }
    QString Shortcut() const { return m_shortcut; }

    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    MenuItem* Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return m_items; }
    // The item of that key or relative key path below this one; vb::Error 5
    // when there is none.
    MenuItem& SubItem(const QString& keyPath) const;
    // The same, or nullptr.
    MenuItem* FindSubItem(const QString& keyPath) const;

    // Shows this item's sub-menu as a pop-up at the given global position
    // (the pointer when none is given), owned by the window. Returns at once;
    // a chosen item raises the menu bar's ItemClick.
    void PopupAt(QWidget* window, std::optional<QPoint> globalPos = std::nullopt);

    // The action that shows the item, and for a menu or pop-up its QMenu.
    QAction* Action() const { return m_action; }
    QMenu* Menu() const { return m_menu; }

private:
    friend class cZCMenuBar;
    MenuItem(cZCMenuBar* bar, MenuItem* parent, Kind kind, QString key);
    MenuItem* findStep(const QString& key, bool deep) const;

    cZCMenuBar* m_bar;
    MenuItem* m_parent;
    Kind m_kind;
    QString m_key;
    QString m_caption;
    QString m_tag;
    QString m_shortcut;
    int m_image = -1;
    bool m_checkable = false;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    QAction* m_action = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<std::unique_ptr<MenuItem>> m_items;
};

class cZCMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit cZCMenuBar(QWidget* parent = nullptr);
    ~cZCMenuBar() override;

    // Picture of an image index, asked when items are built.
    using ImageProvider = std::function<QIcon(int index)>;
    void SetImageStrip(ImageProvider provider) { m_imageStrip = std::move(provider); }

    // Builds the items of the definition; with append False the old items
    // go first. A definition that is not well-formed or has an element
    // without a key raises vb::Error 5 and leaves the menu as it was.
    void LoadFromXml(const QString& xml, bool append = false);
    void Clear();

    // The default member: the item of a key path; vb::Error 5 when missing.
    MenuItem& Item(const QString& keyPath) const;
    MenuItem& operator()(const QString& keyPath) const { return Item(keyPath); }
    // The same, or nullptr.
    MenuItem* Find(const QString& keyPath) const;
    // Top-level menus and pop-ups in definition order.
    const std::vector<std::unique_ptr<MenuItem>>& TopItems() const { return m_top; }

    // Look of the menus (the option colours and the menu font).
    QColor IconBarColorLeft;
    QColor IconBarColorRight;
    QColor SelectionColor;
    QColor SelectionBorderColor;
    QColor FillColor;
    bool ColoredBar = false;
    // Applies the colours and the font to the bar and every menu.
    void Repaint();

signals:
    void ItemClick(MenuItem* item);

private:
    friend class MenuItem;
    void attach(MenuItem* item, QMenu* into);
    void itemTriggered(MenuItem* item);
    QString menuStyleSheet() const;

    ImageProvider m_imageStrip;
    std::vector<std::unique_ptr<MenuItem>> m_top;
};
