#pragma once
// The common controls' tab strip: a row of tabs, each with a key, a caption
// and a tooltip, addressed by key or by 1-based index. Places and sizes are
// in twips; a tab's place is relative to the strip, the strip's place and
// ClientTop relative to its container.
//
// Click is raised when the selection changes: by the user, and by every
// selection made in code (SetSelectedItem, TabStripTab::SetSelected), even
// of the tab already selected. Adding and removing tabs changes the
// selection without a Click. MouseDown reports a press with the button
// bits (1 left, 2 right, 4 middle), the Shift bits (1 Shift, 2 Ctrl, 4 Alt)
// and the place in twips relative to the strip.

#include <QPointer>
#include <QString>
#include <QTabBar>

#include <optional>

class TabStrip;

// One tab; it stays valid while its tab exists (it holds the key). Its
// members raise vb::Error 35600 once the tab has gone.
class TabStripTab {
public:
    TabStripTab(TabStrip* strip, QString key) : m_strip(strip), m_key(std::move(key)) {}

    QString Key() const { return m_key; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);
    bool Selected() const;
    // Selecting a tab raises Click; False does nothing.
    void SetSelected(bool selected);
    // 1-based.
    int Index() const;
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    bool operator==(const TabStripTab& other) const { return m_strip == other.m_strip && m_key == other.m_key; }

private:
    int position() const; // 0-based, checked
    QPointer<TabStrip> m_strip;
    QString m_key;
};

// The strip's Tabs collection.
class TabStripTabs {
public:
    // Adds a tab at the end; the key must be unique (vb::Error 35602).
    TabStripTab Add(const QString& key, const QString& caption);
    // Removes the tab of a 1-based index or a key (vb::Error 35600 when none).
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();
    int Count() const;
    TabStripTab Item(int index) const;
    TabStripTab Item(const QString& key) const;
    // The tab of a key, or none.
    std::optional<TabStripTab> Find(const QString& key) const;

private:
    friend class TabStrip;
    explicit TabStripTabs(TabStrip* strip) : m_strip(strip) {}
    TabStrip* m_strip;
};

class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    TabStripTabs& Tabs() { return m_tabs; }
    const TabStripTabs& Tabs() const { return m_tabs; }

    // The selected tab, none when the strip is empty.
    std::optional<TabStripTab> SelectedItem() const;
    // Selects the tab and raises Click.
    void SetSelectedItem(const TabStripTab& tab);

    // The top of the area below the row of tabs, in the container's twips.
    int ClientTop() const;
    // Draws the strip again.
    void Refresh();

    bool Visible() const { return isVisibleTo(parentWidget()); }
    void SetVisible(bool visible) { setVisible(visible); }
    int Left() const;
    int Top() const;
    void SetTop(int twips);
    int Width() const;
    void SetWidth(int twips);
    int Height() const;
    void SetHeight(int twips);

    // The 0-based position of a key, -1 when none.
    int PositionOf(const QString& key) const;

signals:
    void Click();
    void MouseDown(int Button, int Shift, int X, int Y);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class TabStripTab;
    friend class TabStripTabs;
    // Changes of the selection that raise no Click.
    int m_quiet = 0;
    TabStripTabs m_tabs{this};
};
