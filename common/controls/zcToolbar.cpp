/*
 * Implements a toolbar whose entries are buttons, separators or placeholders that host other
 * controls, each kept in the ToolbarButtons collection under a string key. Add checks the key and
 * hands a new ToolbarButton to addButton, which creates the entry's widget by its style and adds
 * it to the toolbar. Clicks pass through buttonClicked, which keeps toggle values (1 checked, 2
 * not) and emits ButtonClick. A grip at the start begins a drag whose mime payload comes from a
 * registry of the live toolbars, so a drop target can find the toolbar again and dock it with
 * SetAlign.
 */
#include "common/controls/zcToolbar.h"
#include "common/controls/ControlErrors.h"

#include "common/controls/DragSources.h"
#include "common/controls/KeyCodes.h"
#include "common/vb/Variant.h"

#include <QApplication>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>


namespace {
using Controls::ErrInvalidCall;

constexpr int DefaultSeparatorWidth = 8;

// Shared registry of each zcToolbar from its constructor to its destructor; it builds the drag
// payload and resolves it back to the toolbar.
Controls::DragSources<zcToolbar>& draggableToolbars()
{
    static Controls::DragSources<zcToolbar> toolbars;
    return toolbars;
}

// Cursor for every toolbar drag; while it is a null pixmap, its first value, the default drag
// cursor stays.
QPixmap& dragCursor()
{
    static QPixmap cursor;
    return cursor;
}

// Edges are numbered 1 top, 2 bottom, 3 left, 4 right; any other number maps to the top, and
// edgeOf is the inverse.
Qt::ToolBarArea areaOf(int edge)
{
    switch (edge) {
    case 2: return Qt::BottomToolBarArea;
    case 3: return Qt::LeftToolBarArea;
    case 4: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

int edgeOf(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::BottomToolBarArea: return 2;
    case Qt::LeftToolBarArea: return 3;
    case Qt::RightToolBarArea: return 4;
    default: return 1;
    }
}

// A thin line between groups of buttons, across the toolbar's direction.
class SeparatorLine : public QWidget {
public:
    SeparatorLine(int width, QWidget* parent) : QWidget(parent), m_width(width) {}
    QSize sizeHint() const override
    {
        auto* bar = qobject_cast<QToolBar*>(parentWidget());
        const bool vertical = bar && bar->orientation() == Qt::Vertical;
        // The separator's thickness runs along the toolbar: width 8 gives 8×16 in a horizontal
        // toolbar and 16×8 in a vertical one.
        return vertical ? QSize(16, m_width) : QSize(m_width, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // The longer side decides the line: an 8×16 separator is taller than wide, so it gets a
        // vertical line at x 4 from y 2 to 13.
        if (width() >= height())
            painter.drawLine(2, height() / 2, width() - 3, height() / 2);
        else
            painter.drawLine(width() / 2, 2, width() / 2, height() - 3);
    }

private:
    int m_width;
};

} // namespace

// The grip at the toolbar's start: dragging it carries the toolbar to
// another edge of its window.
class ToolbarGrip : public QWidget {
public:
    explicit ToolbarGrip(zcToolbar* bar) : QWidget(bar), m_bar(bar)
    {
        setObjectName(QStringLiteral("grip"));
        setCursor(Qt::SizeAllCursor);
    }
    QSize sizeHint() const override
    {
        return m_bar->orientation() == Qt::Vertical ? QSize(16, 7) : QSize(7, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor dark = palette().color(QPalette::Mid);
        const bool vertical = m_bar->orientation() == Qt::Vertical;
        const int length = vertical ? width() : height();
        // Dots 2 pixels square every 3 pixels, with 3 pixels free at each end; a 16-pixel grip
        // gets dots at 3, 6, 9 and 12.
        for (int along = 3; along < length - 3; along += 3) {
            const QPoint at = vertical ? QPoint(along, 2) : QPoint(2, along);
            painter.fillRect(QRect(at, QSize(2, 2)), dark);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressAt = event->position().toPoint();
        // The press is accepted for any button, so it does not go on to the toolbar and its
        // MouseDown.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The drag starts only once the pointer is the platform's drag distance from the press, so
        // a plain click on the grip does nothing.
        if ((event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
            m_bar->startDrag();
    }

private:
    zcToolbar* m_bar;
    QPoint m_pressAt;
};

// --- ToolbarButton ---

ToolbarButton::ToolbarButton(zcToolbar* bar, QString key, ToolbarButtonStyle style, int image, bool toggle,
                             int width)
    : m_bar(bar), m_key(std::move(key)), m_style(style), m_image(image), m_toggle(toggle), m_requestedWidth(width)
{
}

int ToolbarButton::Value() const
{
    return m_value;
}

void ToolbarButton::SetValue(int value)
{
    // Any value other than 1 is stored as 2; the check state is set with the button's signals
    // blocked, so setting it by program emits nothing.
    m_value = value == 1 ? 1 : 2;
    if (m_button && m_button->isCheckable()) {
        const QSignalBlocker block(m_button);
        m_button->setChecked(m_value == 1);
    }
}

void ToolbarButton::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // Only push-button widgets take the enabled state; separators and placeholders keep theirs,
    // though m_enabled is still stored.
    if (m_widget && m_style == ToolbarButtonStyle::Button)
        m_widget->setEnabled(enabled);
}

void ToolbarButton::SetVisible(bool visible)
{
    m_visible = visible;
    // Visibility goes through the toolbar action, since QToolBar shows and hides its widgets by
    // their actions; before the action exists only the flag is kept.
    if (m_action)
        m_action->setVisible(visible);
}

QString ToolbarButton::ToolTipText() const
{
    // Tool tip, position and width are read from the widget, so they are empty or 0 before it is
    // created.
    return m_widget ? m_widget->toolTip() : QString();
}

void ToolbarButton::SetToolTipText(const QString& text)
{
    if (m_widget)
        m_widget->setToolTip(text);
}

int ToolbarButton::Left() const
{
    return m_widget ? m_widget->x() : 0;
}

int ToolbarButton::Width() const
{
    return m_widget ? m_widget->width() : 0;
}

// --- ToolbarButtons ---

ToolbarButton* ToolbarButtons::Add(const QString& key, ToolbarButtonStyle style, int image, bool toggle,
                                   bool enabled, const QString&, bool visible, int width, const QString&,
                                   int helpId)
{
    // A repeated key throws, except for separators, which may share a key; Find then returns the
    // first entry with that key.
    if (Find(key) && style != ToolbarButtonStyle::Separator)
        throw vb::Error(35602, QStringLiteral("Key '%1' is not unique in the toolbar").arg(key),
                        QStringLiteral("zcToolbar"));
    std::unique_ptr<ToolbarButton> button(new ToolbarButton(m_bar, key, style, image, toggle, width));
    return m_bar->addButton(std::move(button), enabled, visible, helpId);
}

ToolbarButton* ToolbarButtons::Find(const QString& key) const
{
    for (const auto& button : m_items)
        if (button->m_key == key)
            return button.get();
    return nullptr;
}

ToolbarButton& ToolbarButtons::Item(const QString& key) const
{
    if (ToolbarButton* button = Find(key))
        return *button;
    // Item never returns a missing entry: an unknown key throws ErrInvalidCall.
    throw vb::Error(ErrInvalidCall, QStringLiteral("Toolbar button '%1' not found").arg(key),
                    QStringLiteral("zcToolbar"));
}

// --- zcToolbar ---

zcToolbar::zcToolbar(QWidget* parent) : QToolBar(parent), m_buttons(this)
{
    draggableToolbars().Add(this);
    // Qt's own move handle and floating are off; the grip, added first so it sits at the start,
    // moves the toolbar instead.
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Right clicks are the program's (MouseDown), not the main window's toolbar menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_gripAction = addWidget(new ToolbarGrip(this));
}

void zcToolbar::SetGripVisible(bool visible)
{
    m_gripAction->setVisible(visible);
}

zcToolbar::~zcToolbar()
{
    draggableToolbars().Remove(this);
}

QIcon zcToolbar::imageOf(int index) const
{
    return m_picture ? m_picture(index) : QIcon();
}

void zcToolbar::SetPicture(ImageProvider provider)
{
    m_picture = std::move(provider);
    // Icons of existing buttons are refreshed from the new provider; without a provider imageOf
    // gives an empty icon.
    for (const auto& button : m_buttons.m_items)
        if (button->m_button)
            button->m_button->setIcon(imageOf(button->m_image));
}

ToolbarButton* zcToolbar::addButton(std::unique_ptr<ToolbarButton> button, bool enabled, bool visible, int helpId)
{
    ToolbarButton* raw = button.get();
    raw->m_helpContextId = helpId;
    switch (raw->m_style) {
    case ToolbarButtonStyle::Button: {
        auto* tool = new QToolButton(this);
        tool->setObjectName(raw->m_key);
        tool->setAutoRaise(true);
        tool->setIcon(imageOf(raw->m_image));
        tool->setIconSize(iconSize());
        tool->setCheckable(raw->m_toggle);
        if (raw->m_requestedWidth > 0)
            tool->setFixedWidth(raw->m_requestedWidth);
        // The lambda captures the raw ToolbarButton, whose unique_ptr the collection holds.
        connect(tool, &QToolButton::clicked, this, [this, raw](bool checked) { buttonClicked(raw, checked); });
        raw->m_button = tool;
        raw->m_widget = tool;
        break;
    }
    case ToolbarButtonStyle::Separator:
        // A separator uses its requested width as its thickness, or 8 when no width above 0 was
        // given.
        raw->m_widget = new SeparatorLine(raw->m_requestedWidth > 0 ? raw->m_requestedWidth : DefaultSeparatorWidth, this);
        raw->m_widget->setObjectName(raw->m_key);
        break;
    case ToolbarButtonStyle::Placeholder: {
        auto* holder = new QWidget(this);
        holder->setObjectName(raw->m_key);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        if (raw->m_requestedWidth > 0)
            holder->setFixedWidth(raw->m_requestedWidth);
        raw->m_widget = holder;
        break;
    }
    }
    // The entry is stored before SetEnabled and SetVisible run, and both act on the widget and
    // action set up here.
    raw->m_action = addWidget(raw->m_widget);
    m_buttons.m_items.push_back(std::move(button));
    raw->SetEnabled(enabled);
    raw->SetVisible(visible);
    return raw;
}

void zcToolbar::buttonClicked(ToolbarButton* button, bool checked)
{
    if (!m_acceptClicks) {
        // A busy toolbar takes no click; a toggle goes back to its state.
        button->SetValue(button->m_value);
        return;
    }
    if (button->m_toggle)
        button->m_value = checked ? 1 : 2;
    emit ButtonClick(button);
}

void zcToolbar::SetRedraw(bool redraw)
{
    m_redraw = redraw;
    // While redraw is off, painting is suspended; switching it back on repaints once.
    setUpdatesEnabled(redraw);
    if (redraw)
        update();
}

void zcToolbar::Relayout()
{
    // Each entry's size hint is read again and the layout is run at once, so changed widths take
    // effect before this returns.
    for (const auto& button : m_buttons.m_items)
        if (button->m_widget)
            button->m_widget->updateGeometry();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    updateGeometry();
    if (m_redraw)
        update();
}

void zcToolbar::AttachControl(QWidget* frame, const QString& key)
{
    ToolbarButton* button = m_buttons.Find(key);
    // Throws unless the key names a placeholder and a frame is given.
    if (!button || button->m_style != ToolbarButtonStyle::Placeholder || !frame)
        throw vb::Error(ErrInvalidCall, QStringLiteral("No placeholder '%1' to attach to").arg(key),
                        QStringLiteral("zcToolbar"));
    // The frame goes into the placeholder's zero-margin row; a child added to a widget already
    // shown stays hidden until it is shown.
    button->m_widget->layout()->addWidget(frame);
    frame->show();
}

void zcToolbar::SetColors(const QColor& back, const QColor& fore)
{
    QPalette p = palette();
    // An invalid colour leaves its roles as they are; a background colour also turns on auto-fill
    // so that it is painted.
    if (back.isValid()) {
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Button, back);
        setAutoFillBackground(true);
    }
    if (fore.isValid()) {
        p.setColor(QPalette::WindowText, fore);
        p.setColor(QPalette::ButtonText, fore);
    }
    setPalette(p);
}

int zcToolbar::Align() const
{
    // Inside a QMainWindow its docking area decides; elsewhere the last edge given to SetAlign is
    // returned.
    if (auto* window = qobject_cast<QMainWindow*>(parentWidget()))
        return edgeOf(window->toolBarArea(const_cast<zcToolbar*>(this)));
    return m_align;
}

void zcToolbar::SetAlign(int edge)
{
    // An edge outside 1..4 becomes 1, the top.
    m_align = (edge >= 1 && edge <= 4) ? edge : 1;
    if (auto* window = qobject_cast<QMainWindow*>(parentWidget())) {
        // addToolBar moves the toolbar to the new area; the visibility read before the move is
        // restored after it.
        const bool shown = isVisibleTo(window);
        window->addToolBar(areaOf(m_align), this);
        setVisible(shown);
    }
}

QString zcToolbar::MimeType()
{
    return QStringLiteral("application/x-tabulon-toolbar");
}

zcToolbar* zcToolbar::DraggedToolbar(const QMimeData* data)
{
    // Returns the toolbar whose payload the mime data carries, looked up in the registry.
    return draggableToolbars().Find(data, MimeType());
}

void zcToolbar::SetDragCursor(const QPixmap& cursor)
{
    dragCursor() = cursor;
}

void zcToolbar::startDrag()
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(MimeType(), draggableToolbars().Payload(this));
    drag->setMimeData(data);
    // The drag image is a snapshot of the toolbar scaled to 16 pixels high; exec runs until the
    // drag ends.
    drag->setPixmap(grab().scaledToHeight(16, Qt::SmoothTransformation));
    if (!dragCursor().isNull())
        drag->setDragCursor(dragCursor(), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
}

void zcToolbar::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // MouseDown carries the pressed button, the modifier bits and the point in toolbar
    // coordinates, and then the base class handles the press.
    emit MouseDown(Controls::ButtonBits(event->button()), Controls::ShiftBits(event->modifiers()), at.x(), at.y());
    QToolBar::mousePressEvent(event);
}

void zcToolbar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Moves report every held button (buttons()), while a press reports only the one pressed.
    emit MouseMove(Controls::ButtonBits(event->buttons()), Controls::ShiftBits(event->modifiers()), at.x(), at.y());
    QToolBar::mouseMoveEvent(event);
}
