/*
 * Builds a menu bar and its free-standing pop-up menus from an XML definition and keeps them as a
 * tree of MenuItem objects, each named by a key. LoadFromXml parses the text with pugixml, checks
 * the whole tree with validate, clears the old menus unless appending, then builds each item and
 * hands it to attach, which makes its QMenu or QAction. Repaint then applies colours and font.
 * Items are found by key paths joined with '|'. The MenuItem setters store a state and copy it
 * onto the action once one exists; clicks and the opening of top-level menus come out as
 * ItemClick.
 */
#include "common/controls/cZCMenuBar.h"
#include "common/controls/ControlErrors.h"

#include "common/vb/Variant.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>

#include <pugixml.hpp>

#include <cstdlib>

namespace {
using Controls::ErrInvalidCall;

// Every error of the menu bar is a vb::Error with ErrInvalidCall and the source "cZCMenuBar";
// kindOf, SubItem and Item end on this call without a return, so it must never return.
[[noreturn]] void raiseError(const QString& description)
{
    throw vb::Error(ErrInvalidCall, description, QStringLiteral("cZCMenuBar"));
}

// A missing attribute gives byDefault. A present one is true only for "1" or "true" in any case,
// after trimming, so enabled="" or enabled="yes" turns an item off.
bool flag(const pugi::xml_node& node, const char* name, bool byDefault)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return byDefault;
    const QString text = QString::fromUtf8(attribute.value()).trimmed();
    return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A missing attribute yields pugixml's empty value, so this gives an empty text rather than
// failing.
QString text(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// topLevel decides whether <popup> is allowed: a <popup> nested inside a menu falls through to the
// unknown-element error.
MenuItem::Kind kindOf(const pugi::xml_node& node, bool topLevel)
{
    const QString name = QString::fromUtf8(node.name());
    if (name == QLatin1String("menu"))
        return MenuItem::Kind::Menu;
    if (name == QLatin1String("separator"))
        return MenuItem::Kind::Separator;
    if (name == QLatin1String("popup") && topLevel)
        return MenuItem::Kind::Popup;
    if (name == QLatin1String("item"))
        return MenuItem::Kind::Item;
    raiseError(QStringLiteral("Unknown menu element <%1>").arg(name));
}

// Checks the whole definition before anything is built, so a broken one
// leaves the menu as it was.
void validate(const pugi::xml_node& parent, bool topLevel)
{
    // Text and comment nodes between the elements are skipped.
    for (const pugi::xml_node& node : parent.children()) {
        if (node.type() != pugi::node_element)
            continue;
        const MenuItem::Kind kind = kindOf(node, topLevel);
        // Keys are compared after trimming, so a key of only spaces counts as missing. Duplicate
        // keys pass, and lookups then take the first match.
        if (text(node, "key").trimmed().isEmpty())
            raiseError(QStringLiteral("Menu element <%1> without a key").arg(QString::fromUtf8(node.name())));
        if (topLevel && kind != MenuItem::Kind::Menu && kind != MenuItem::Kind::Popup)
            raiseError(QStringLiteral("Only menus and pop-ups stand at the top of a menu definition"));
        if (kind == MenuItem::Kind::Menu || kind == MenuItem::Kind::Popup)
            validate(node, false);
    }
}

} // namespace

// --- MenuItem ---

MenuItem::MenuItem(cZCMenuBar* bar, MenuItem* parent, Kind kind, QString key)
    : m_bar(bar), m_parent(parent), m_kind(kind), m_key(std::move(key))
{
}

// Joins the keys from the top down, e.g. "file", "recent", "item1" gives "file|recent|item1".
QString MenuItem::KeyPath() const
{
    return m_parent ? m_parent->KeyPath() + QLatin1Char('|') + m_key : m_key;
}

void MenuItem::SetCaption(const QString& caption)
{
    m_caption = caption;
    if (m_menu)
        m_menu->setTitle(caption);
    if (m_action)
        m_action->setText(caption);
}

// The state is kept even without an action, and attach applies it when the action is made.
void MenuItem::SetChecked(bool checked)
{
    m_checked = checked;
    if (m_action) {
        // A check mark shows only on a checkable action; an item the
        // definition did not mark becomes checkable once it is checked.
        if (checked && !m_action->isCheckable())
            m_action->setCheckable(true);
        m_action->setChecked(checked);
    }
}

void MenuItem::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_action)
        m_action->setEnabled(enabled);
}

void MenuItem::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_action)
        m_action->setVisible(visible);
}

// Looks through this level first, then depth-first into each child, so a direct child wins over a
// deeper item with the same key.
MenuItem* MenuItem::findStep(const QString& key, bool deep) const
{
    for (const auto& item : m_items)
        if (item->m_key == key)
            return item.get();
    if (!deep)
        return nullptr;
    for (const auto& item : m_items)
        if (MenuItem* found = item->findStep(key, true))
            return found;
    return nullptr;
}

// Each step is searched deep, so a path may skip levels: "edit|copy" finds "copy" anywhere below
// "edit". Because keys are never empty, an empty path finds nothing.
MenuItem* MenuItem::FindSubItem(const QString& keyPath) const
{
    const MenuItem* current = this;
    for (const QString& step : keyPath.split(QLatin1Char('|'))) {
        MenuItem* next = current->findStep(step, true);
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<MenuItem*>(current);
}

// The message shows this item's own path followed by the requested one.
MenuItem& MenuItem::SubItem(const QString& keyPath) const
{
    if (MenuItem* item = FindSubItem(keyPath))
        return *item;
    raiseError(QStringLiteral("Menu item '%1|%2' not found").arg(KeyPath(), keyPath));
}

// Only menus and pop-ups have a QMenu, so calling this on an item or separator raises. Without
// globalPos the menu opens at the mouse cursor.
void MenuItem::PopupAt(QWidget* window, std::optional<QPoint> globalPos)
{
    if (!m_menu)
        raiseError(QStringLiteral("Menu item '%1' has no items to show").arg(KeyPath()));
    // Pop-ups that are not in the bar take the window's look and stay on it.
    if (window && m_menu->parentWidget() != window && m_kind == Kind::Popup)
        m_menu->setParent(window, m_menu->windowFlags());
    m_menu->popup(globalPos.value_or(QCursor::pos()));
}

// --- cZCMenuBar ---

cZCMenuBar::cZCMenuBar(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("mnuMain"));
}

// Clearing here cuts the item signals and schedules the menus for deletion before the MenuItems
// go.
cZCMenuBar::~cZCMenuBar()
{
    Clear();
}

void cZCMenuBar::Clear()
{
    // Clear may run from an item's own click (the language switch), so the
    // menus go later; their signals are cut now, as the items go at once.
    std::function<void(MenuItem*)> detach = [&](MenuItem* item) {
        if (item->m_action)
            item->m_action->disconnect(this);
        if (item->m_menu)
            item->m_menu->disconnect(this);
        for (auto& child : item->m_items)
            detach(child.get());
    };
    // Top-level menus are taken off the bar, hidden and deleted later. Submenus made by addMenu
    // belong to their top menu and go with it.
    for (auto& item : m_top) {
        detach(item.get());
        if (item->m_menu) {
            removeAction(item->m_menu->menuAction());
            item->m_menu->hide();
            item->m_menu->deleteLater();
        }
    }
    // clear() removes whatever actions remain on the bar. The MenuItems, owned through m_top, are
    // destroyed at once, which is why the signals were cut first.
    clear();
    m_top.clear();
}

// Parsing, the root check and validate all run before Clear, so a failing definition leaves the
// current menus in place. With append, new top-level entries follow the old ones and are not
// merged by key.
void cZCMenuBar::LoadFromXml(const QString& xml, bool append)
{
    pugi::xml_document document;
    const QByteArray bytes = xml.toUtf8();
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!parsed)
        raiseError(QStringLiteral("Menu definition is not well-formed: %1").arg(QString::fromUtf8(parsed.description())));
    const pugi::xml_node root = document.document_element();
    if (QString::fromUtf8(root.name()) != QLatin1String("menubar"))
        raiseError(QStringLiteral("Menu definition without <menubar>"));
    validate(root, true);
    if (!append)
        Clear();

    std::function<void(MenuItem*, const pugi::xml_node&)> build = [&](MenuItem* parent, const pugi::xml_node& node) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // kindOf is called with the same topLevel as in validate, so it cannot raise here.
            auto item = std::unique_ptr<MenuItem>(
                new MenuItem(this, parent, kindOf(child, parent == nullptr), text(child, "key").trimmed()));
            item->m_caption = text(child, "caption");
            item->m_tag = text(child, "tag");
            item->m_shortcut = text(child, "shortcut");
            bool ok = false;
            // A missing or non-numeric image gives -1, which attach treats as no icon.
            const int image = text(child, "image").toInt(&ok);
            item->m_image = ok ? image : -1;
            item->m_checkable = flag(child, "checkable", false);
            item->m_checked = flag(child, "checked", false);
            item->m_enabled = flag(child, "enabled", true);
            item->m_visible = flag(child, "visible", true);
            // The raw pointer is taken before ownership moves to the parent or m_top, since attach
            // and the recursion still need it.
            MenuItem* raw = item.get();
            if (parent)
                parent->m_items.push_back(std::move(item));
            else
                m_top.push_back(std::move(item));
            // Top-level entries get no menu to go into. validate allows only menus and pop-ups at
            // the top, so the separator and item branches of attach never see a null menu.
            attach(raw, parent ? parent->m_menu : nullptr);
            // Only menus and pop-ups get an m_menu, so the recursion goes down only into them.
            if (raw->m_menu)
                build(raw, child);
        }
    };
    build(nullptr, root);
    // Repaint also styles and sets the font of the menus just built.
    Repaint();
}

void cZCMenuBar::attach(MenuItem* item, QMenu* into)
{
    // An icon is made only when the item has an image index of 0 or more and an image strip is
    // set. Top-level bar menus are added without it.
    const QIcon icon = (item->m_image >= 0 && m_imageStrip) ? m_imageStrip(item->m_image) : QIcon();
    switch (item->m_kind) {
    case MenuItem::Kind::Popup:
        // A pop-up belongs to no bar; it is deleted with the definition.
        item->m_menu = new QMenu(item->m_caption, this);
        item->m_menu->setObjectName(item->m_key);
        item->m_action = item->m_menu->menuAction();
        break;
    case MenuItem::Kind::Menu:
        item->m_menu = into ? into->addMenu(icon, item->m_caption) : addMenu(item->m_caption);
        item->m_menu->setObjectName(item->m_key);
        item->m_action = item->m_menu->menuAction();
        if (!item->m_parent) {
            // Opening a top-level menu is an item event too, so that the
            // program brings its states up to date before it shows.
            connect(item->m_menu, &QMenu::aboutToShow, this, [this, item] { emit ItemClick(item); });
        }
        break;
    case MenuItem::Kind::Separator:
        item->m_action = into->addSeparator();
        break;
    case MenuItem::Kind::Item:
        item->m_action = into->addAction(icon, item->m_caption);
        if (!item->m_shortcut.isEmpty())
            item->m_action->setShortcut(QKeySequence(item->m_shortcut, QKeySequence::PortableText));
        connect(item->m_action, &QAction::triggered, this, [this, item] { itemTriggered(item); });
        break;
    }
    item->m_action->setObjectName(item->m_key);
    // An item marked checked but not checkable becomes checkable, or its check mark would not
    // show.
    item->m_action->setCheckable(item->m_checkable || item->m_checked);
    item->m_action->setChecked(item->m_checked);
    item->m_action->setEnabled(item->m_enabled);
    item->m_action->setVisible(item->m_visible);
}

void cZCMenuBar::itemTriggered(MenuItem* item)
{
    // The click does not change the check mark: the item keeps the state the
    // program gave it, and the handler reads that state.
    if (item->m_action->isCheckable())
        item->m_action->setChecked(item->m_checked);
    // ItemClick is emitted after the check mark is restored, so handlers read the state the
    // program set.
    emit ItemClick(item);
}

// The first step must equal a top-level key exactly and the rest is searched deep below it: "file"
// returns that menu, "file|open" calls FindSubItem("open"). Only the first top-level entry with
// that key is tried.
MenuItem* cZCMenuBar::Find(const QString& keyPath) const
{
    const QStringList steps = keyPath.split(QLatin1Char('|'));
    for (const auto& top : m_top) {
        if (top->m_key != steps.first())
            continue;
        if (steps.size() == 1)
            return top.get();
        return top->FindSubItem(steps.mid(1).join(QLatin1Char('|')));
    }
    return nullptr;
}

MenuItem& cZCMenuBar::Item(const QString& keyPath) const
{
    if (MenuItem* item = Find(keyPath))
        return *item;
    raiseError(QStringLiteral("Menu item '%1' not found").arg(keyPath));
}

// Gives an empty sheet when neither FillColor nor SelectionColor is valid, so Repaint then falls
// back to the default look.
QString cZCMenuBar::menuStyleSheet() const
{
    QStringList rules;
    const auto css = [](const QColor& color) { return color.name(QColor::HexRgb); };
    if (FillColor.isValid()) {
        if (ColoredBar && IconBarColorLeft.isValid() && IconBarColorRight.isValid()) {
            // The icon column runs from the left to the right bar colour,
            // the rest of the menu is filled.
            rules << QStringLiteral("QMenu { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                                    "stop:0.11 %2, stop:0.111 %3, stop:1 %3); }")
                         .arg(css(IconBarColorLeft), css(IconBarColorRight), css(FillColor));
        } else {
            rules << QStringLiteral("QMenu { background: %1; }").arg(css(FillColor));
        }
        // Disabled items in the desktop's grey; where that grey is the fill
        // (the default fill is a system grey), halfway between the text and
        // the fill, so that they stay readable.
        QColor greyed = palette().color(QPalette::Disabled, QPalette::Text);
        // qGray runs 0–255, and a difference under 64 counts as too close. E.g. black text on a
        // (192,192,192) fill blends to (96,96,96).
        if (std::abs(qGray(greyed.rgb()) - qGray(FillColor.rgb())) < 64) {
            const QColor text = palette().color(QPalette::Active, QPalette::Text);
            greyed = QColor((text.red() + FillColor.red()) / 2, (text.green() + FillColor.green()) / 2,
                            (text.blue() + FillColor.blue()) / 2);
        }
        rules << QStringLiteral("QMenu::item:disabled { color: %1; }").arg(css(greyed));
    }
    if (SelectionColor.isValid()) {
        // Without a border colour the border takes the selection colour, so it does not stand out
        // from the fill.
        const QString border = SelectionBorderColor.isValid() ? css(SelectionBorderColor) : css(SelectionColor);
        rules << QStringLiteral("QMenu::item:selected { background: %1; border: 1px solid %2; }")
                     .arg(css(SelectionColor), border);
        rules << QStringLiteral("QMenuBar::item:selected { background: %1; border: 1px solid %2; }")
                     .arg(css(SelectionColor), border);
    }
    return rules.join(QLatin1Char('\n'));
}

// The bar's sheet reaches its menus through their parent, but a pop-up that PopupAt moved to a
// window no longer has the bar as parent, so pop-ups get the sheet directly.
void cZCMenuBar::Repaint()
{
    const QString sheet = menuStyleSheet();
    setStyleSheet(sheet);
    for (const auto& top : m_top)
        if (top->m_kind == MenuItem::Kind::Popup && top->m_menu) {
            top->m_menu->setStyleSheet(sheet);
            top->m_menu->setFont(font());
        }
    // Each top menu and every QMenu nested below it is given the bar's font explicitly.
    for (const auto& top : m_top)
        if (top->m_menu) {
            top->m_menu->setFont(font());
            for (QMenu* menu : top->m_menu->findChildren<QMenu*>())
                menu->setFont(font());
        }
    update();
}
