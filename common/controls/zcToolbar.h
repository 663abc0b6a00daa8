#pragma once
// The maker's toolbar: a QToolBar whose buttons are added by key with a
// style (button, separator, placeholder), an image index into the
// toolbar's picture strip, a toggle flag, a width and a help id. A
// placeholder is an empty place of a given width that later holds a frame
// with other controls (AttachControl).
//
// The toolbar docks at an edge of its main window (Align: 1 top, 2 bottom,
// 3 left, 4 right). Dragging its grip starts a drag that carries the
// toolbar (MimeType); the window it is dropped on decides the new edge.

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QToolButton;
class zcToolbar;

enum class ToolbarButtonStyle { Button = 1, Separator = 2, Placeholder = 3 };

class ToolbarButton : public QObject {
    Q_OBJECT
public:
    QString Key() const { return m_key; }
    ToolbarButtonStyle Style() const { return m_style; }
    int Image() const { return m_image; }
    bool Toggle() const { return m_toggle; }

    // 1 pressed, 2 released.
    int Value() const;
    void SetValue(int value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    int HelpContextID() const { return m_helpContextId; }
    void SetHelpContextID(int id) { m_helpContextId = id; }
    QString ToolTipText() const;
    void SetToolTipText(const QString& text);

    // Left edge on the toolbar and width, in pixels.
    int Left() const;
    int Width() const;

    // The widget that shows the button (a tool button, a separator line or
    // the placeholder's holder).
    QWidget* Widget() const { return m_widget; }

private:
    friend class zcToolbar;
    friend class ToolbarButtons;
    ToolbarButton(zcToolbar* bar, QString key, ToolbarButtonStyle style, int image, bool toggle, int width);

    zcToolbar* m_bar;
    QString m_key;
    ToolbarButtonStyle m_style;
    int m_image;
    bool m_toggle;
    int m_requestedWidth;
    bool m_enabled = true;
    bool m_visible = true;
    int m_value = 2;
    QString m_tag;
    int m_helpContextId = 0;
    QWidget* m_widget = nullptr;
    QToolButton* m_button = nullptr;
    QAction* m_action = nullptr;
};

// The buttons of one toolbar, in the order they were added.
class ToolbarButtons {
public:
    // Adds a button. caption and description are not shown (kept for the
    // callers' argument order); width -1 lets the toolbar choose.
    ToolbarButton* Add(const QString& key, ToolbarButtonStyle style, int image, bool toggle, bool enabled,
                       const QString& caption = {}, bool visible = true, int width = -1,
                       const QString& description = {}, int helpId = 0);
    // The button of that key (exact, case-sensitive); vb::Error 5 when none.
    ToolbarButton& Item(const QString& key) const;
    ToolbarButton* Find(const QString& key) const;
    int Count() const { return int(m_items.size()); }
    ToolbarButton* At(int index) const { return m_items.at(size_t(index)).get(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class zcToolbar;
    explicit ToolbarButtons(zcToolbar* bar) : m_bar(bar) {}
    zcToolbar* m_bar;
    std::vector<std::unique_ptr<ToolbarButton>> m_items;
};

class zcToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit zcToolbar(QWidget* parent = nullptr);
    ~zcToolbar() override;

    ToolbarButtons& Buttons() { return m_buttons; }
    const ToolbarButtons& Buttons() const { return m_buttons; }

    // Picture of an image index of the toolbar's strip.
    using ImageProvider = std::function<QIcon(int index)>;
    void SetPicture(ImageProvider provider);

    // False while buttons are added or frames attached; True repaints.
    bool Redraw() const { return m_redraw; }
    void SetRedraw(bool redraw);
    // Lays the buttons out again (after buttons, frames or visibility changed).
    void Relayout();
    // Puts the frame into the placeholder of that key; vb::Error 5 when the
    // key names no placeholder.
    void AttachControl(QWidget* frame, const QString& key);

    // While False the toolbar takes no click (its buttons keep their look).
    bool Enabled() const { return m_acceptClicks; }
    void SetEnabled(bool enabled) { m_acceptClicks = enabled; }

    // Background (wParam 1) and text (wParam 2) colours, as the maker's
    // toolbar takes them through its user message.
    void SetColors(const QColor& back, const QColor& fore);

    QString HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString& file) { m_helpFile = file; }
    int HelpContextID() const { return m_helpContextId; }
    void SetHelpContextID(int id) { m_helpContextId = id; }
    int WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void SetWhatsThisHelpID(int id) { m_whatsThisHelpId = id; }
    QString Tag() const { return m_tagText; }
    void SetTag(const QString& tag) { m_tagText = tag; }

    // The grip that starts a drag to another edge; a toolbar that is not
    // docked on a main window hides it.
    void SetGripVisible(bool visible);

    // Dock edge on the main window: 1 top, 2 bottom, 3 left, 4 right.
    int Align() const;
    void SetAlign(int edge);

    // The drag that carries a toolbar: its mime type, and the toolbar a
    // drop's data names (nullptr for anything else).
    static QString MimeType();
    static zcToolbar* DraggedToolbar(const QMimeData* data);
    // The pointer shown while a toolbar is dragged.
    static void SetDragCursor(const QPixmap& cursor);

signals:
    void ButtonClick(ToolbarButton* button);
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt;
    // position in pixels on the toolbar.
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class ToolbarButton;
    friend class ToolbarButtons;
    friend class ToolbarGrip;
    ToolbarButton* addButton(std::unique_ptr<ToolbarButton> button, bool enabled, bool visible, int helpId);
    void buttonClicked(ToolbarButton* button, bool checked);
    void startDrag();
    QIcon imageOf(int index) const;

    ToolbarButtons m_buttons;
    ImageProvider m_picture;
    bool m_redraw = true;
    bool m_acceptClicks = true;
    QString m_helpFile;
    int m_helpContextId = 0;
    int m_whatsThisHelpId = 0;
    QString m_tagText;
    int m_align = 1;
    QAction* m_gripAction = nullptr;
};
