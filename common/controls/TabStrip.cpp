/*
 * Implements the tab strip on QTabBar: each tab stores its key as tab data, and a TabStripTab is
 * only a strip pointer plus that key, so every member looks up the tab's current position by key
 * before it reads or writes the bar. Selection changes made by the collection (add, remove, clear)
 * run inside a Quiet scope that raises the strip's m_quiet count, and the currentChanged handler
 * raises Click only while that count is zero. SetSelectedItem selects quietly and then raises one
 * Click itself. Errors leave as vb::Error with the source "TabStrip".
 */
#include "common/controls/TabStrip.h"

#include "common/controls/KeyCodes.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <QMouseEvent>

namespace {

constexpr int ErrIndexOutOfBounds = 35600;
constexpr int ErrKeyNotUnique = 35602;

// Being noreturn lets callers such as Item(key) end right after the call with no return value.
[[noreturn]] void fail(int number, const QString& text)
{
    throw vb::Error(number, text, QStringLiteral("TabStrip"));
}

// Holds back Click while the strip changes its selection by itself.
class Quiet {
public:
    // A count rather than a flag, so nested scopes work; the destructor lowers it even when an
    // exception leaves the scope.
    explicit Quiet(int& depth) : m_depth(depth) { ++m_depth; }
    ~Quiet() { --m_depth; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int& m_depth;
};

} // namespace

// --- TabStripTab ---

int TabStripTab::position() const
{
    // The QPointer turns null once the strip is deleted, which gives -1 and error 35600 here.
    // Looking the key up on each call lets a handle follow its tab: with tabs a, b, c, after a is
    // removed the handle for c reports position 1.
    const int at = m_strip ? m_strip->PositionOf(m_key) : -1;
    if (at < 0)
        fail(ErrIndexOutOfBounds, QStringLiteral("Tab '%1' does not exist").arg(m_key));
    return at;
}

QString TabStripTab::Caption() const
{
    return m_strip->tabText(position());
}

void TabStripTab::SetCaption(const QString& caption)
{
    m_strip->setTabText(position(), caption);
}

QString TabStripTab::ToolTipText() const
{
    return m_strip->tabToolTip(position());
}

void TabStripTab::SetToolTipText(const QString& text)
{
    m_strip->setTabToolTip(position(), text);
}

bool TabStripTab::Selected() const
{
    // True only for the current tab.
    return m_strip->currentIndex() == position();
}

void TabStripTab::SetSelected(bool selected)
{
    if (selected)
        m_strip->SetSelectedItem(*this);
}

int TabStripTab::Index() const
{
    return position() + 1;
}

int TabStripTab::Left() const
{
    // tabRect is in pixels relative to the strip, converted to twips; Top, Width and Height work
    // the same way.
    return vb::pixelsToTwipsInt(m_strip->tabRect(position()).x());
}

int TabStripTab::Top() const
{
    return vb::pixelsToTwipsInt(m_strip->tabRect(position()).y());
}

int TabStripTab::Width() const
{
    return vb::pixelsToTwipsInt(m_strip->tabRect(position()).width());
}

int TabStripTab::Height() const
{
    return vb::pixelsToTwipsInt(m_strip->tabRect(position()).height());
}

// --- TabStripTabs ---

TabStripTab TabStripTabs::Add(const QString& key, const QString& caption)
{
    // An empty key is treated like any other, so a second tab with an empty key fails as not
    // unique.
    if (m_strip->PositionOf(key) >= 0)
        fail(ErrKeyNotUnique, QStringLiteral("Key '%1' is not unique").arg(key));
    // Adding the first tab to an empty bar makes it current and fires currentChanged; the Quiet
    // scope keeps that from becoming a Click.
    const Quiet quiet(m_strip->m_quiet);
    const int at = m_strip->addTab(caption);
    // The key, not the position, is what identifies the tab from here on.
    m_strip->setTabData(at, key);
    return TabStripTab(m_strip, key);
}

void TabStripTabs::Remove(int index)
{
    // With 3 tabs, indexes 1 to 3 are accepted and map to positions 0 to 2.
    if (index < 1 || index > Count())
        fail(ErrIndexOutOfBounds, QStringLiteral("Index %1 out of bounds").arg(index));
    const Quiet quiet(m_strip->m_quiet);
    // Removing the current tab moves the selection, quietly.
    m_strip->removeTab(index - 1);
}

void TabStripTabs::Remove(const QString& key)
{
    // Item(key) raises 35600 for an unknown key; Index turns the position back into the 1-based
    // index Remove(int) expects.
    Remove(Item(key).Index());
}

void TabStripTabs::Clear()
{
    const Quiet quiet(m_strip->m_quiet);
    // Removes from the front until the bar is empty; each step may move the selection, and none of
    // those moves raises Click.
    while (m_strip->count() > 0)
        m_strip->removeTab(0);
}

int TabStripTabs::Count() const
{
    return m_strip->count();
}

TabStripTab TabStripTabs::Item(int index) const
{
    if (index < 1 || index > Count())
        fail(ErrIndexOutOfBounds, QStringLiteral("Index %1 out of bounds").arg(index));
    return TabStripTab(m_strip, m_strip->tabData(index - 1).toString());
}

TabStripTab TabStripTabs::Item(const QString& key) const
{
    if (auto tab = Find(key))
        return *tab;
    fail(ErrIndexOutOfBounds, QStringLiteral("Tab '%1' does not exist").arg(key));
}

std::optional<TabStripTab> TabStripTabs::Find(const QString& key) const
{
    if (m_strip->PositionOf(key) < 0)
        return std::nullopt;
    return TabStripTab(m_strip, key);
}

// --- TabStrip ---

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(true);
    // Fires for user clicks and for changes made in code; index is -1 once the bar is empty, which
    // raises nothing.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (m_quiet == 0 && index >= 0)
            emit Click();
    });
}

int TabStrip::PositionOf(const QString& key) const
{
    // A linear scan, run once by every TabStripTab member call.
    for (int i = 0; i < count(); ++i)
        if (tabData(i).toString() == key)
            return i;
    return -1;
}

std::optional<TabStripTab> TabStrip::SelectedItem() const
{
    const int at = currentIndex();
    if (at < 0)
        return std::nullopt;
    return TabStripTab(const_cast<TabStrip*>(this), tabData(at).toString());
}

void TabStrip::SetSelectedItem(const TabStripTab& tab)
{
    const int at = PositionOf(tab.Key());
    if (at < 0)
        fail(ErrIndexOutOfBounds, QStringLiteral("Tab '%1' does not exist").arg(tab.Key()));
    {
        // The quiet block stops currentChanged from raising Click, and the Click after it is
        // raised exactly once, whether or not the current tab changed.
        const Quiet quiet(m_quiet);
        setCurrentIndex(at);
    }
    emit Click();
}

int TabStrip::ClientTop() const
{
    // The row of tabs; an empty strip keeps the height a tab would take.
    const int row = count() > 0 ? tabRect(0).bottom() + 1 : fontMetrics().height() + 8;
    // y() places the strip in its container, so the result is in the container's twips.
    return vb::pixelsToTwipsInt(y() + row);
}

void TabStrip::Refresh()
{
    update();
}

int TabStrip::Left() const
{
    return vb::pixelsToTwipsInt(x());
}

int TabStrip::Top() const
{
    return vb::pixelsToTwipsInt(y());
}

void TabStrip::SetTop(int value)
{
    // Only the vertical place changes; x stays as it is.
    move(x(), vb::twipsToPixels(value));
}

int TabStrip::Width() const
{
    return vb::pixelsToTwipsInt(width());
}

void TabStrip::SetWidth(int value)
{
    // A negative width in twips gives width 0.
    resize(std::max(0, vb::twipsToPixels(value)), height());
}

int TabStrip::Height() const
{
    return vb::pixelsToTwipsInt(height());
}

void TabStrip::SetHeight(int value)
{
    resize(width(), std::max(0, vb::twipsToPixels(value)));
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Raised before the base handler, so for a left press the receiver sees MouseDown before the
    // selection change and its Click. Other buttons are accepted without reaching the base
    // handler, so they never change the tab.
    emit MouseDown(Controls::ButtonBits(event->button()), Controls::ShiftBits(event->modifiers()),
                   vb::pixelsToTwipsInt(at.x()), vb::pixelsToTwipsInt(at.y()));
    // Only the left button chooses a tab.
    if (event->button() == Qt::LeftButton)
        QTabBar::mousePressEvent(event);
    else
        event->accept();
}
