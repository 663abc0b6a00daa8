#pragma once
// One band of the report in a designer window: a caption bar with a glyph,
// the band's caption and a 3-D frame, and below it the band area, the size
// of the section, with the millimetre grid laid over it.
//
// The band decides nothing: the designer window (its DesignHost) stacks the
// bands, selects, moves and sizes them; the band draws itself from the
// values it is given and reports input through its signals. Positions and
// sizes across this interface are twips; mouse positions are twips from the
// band area's top-left corner (negative Y on the caption bar).
//
// Report controls may be children of SectionArea(): they then lie above the
// grid, and their own input stays theirs.

#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>

class DesignHost;
class DesignTimer;
class GridControl;
class DesignControlSettings;
class QMimeData;
class SectionAreaSurface;
class SectionHeaderSurface;

class SectionControl : public QWidget {
    Q_OBJECT
public:
    // The three input surfaces: the caption bar, the band area where the
    // grid does not cover it, and the band's own surface (over the grid and
    // wherever no part covers the band).
    enum class Surface { Header, Area, Band };

    // Drag states of OLEDragOver.
    enum DragState { vbEnter = 0, vbLeave = 1, vbOver = 2 };
    // Drop effects.
    enum DropEffect { vbDropEffectNone = 0, vbDropEffectCopy = 1, vbDropEffectMove = 2 };

    static constexpr int kCaptionBarPixels = 18; // top of the band area
    static constexpr qint32 kResizeBottom = 2;   // ResizeMode bit of the lower edge

    explicit SectionControl(int index = 0, QWidget* parent = nullptr);
    ~SectionControl() override;

    void SetHost(DesignHost* host) { m_host = host; }
    DesignHost* Host() const { return m_host; }
    // Replaces the flash timer (tests drive it tick by tick).
    void SetFlashTimer(std::unique_ptr<DesignTimer> timer);
    DesignTimer* FlashTimer() const { return m_flashTimer.get(); }

    // --- members in interface order ---
    // The designer window that hosts the band.
    QWidget* Parent() const;
    qint32 BackColor() const { return m_backColor; }
    void SetBackColor(qint32 value);
    void SetSelectedBarColor(qint32 value);
    qint32 SelectedBarColor() const { return m_selectedBarColor; }
    void SetSelectedTextColor(qint32 value);
    qint32 SelectedTextColor() const { return m_selectedTextColor; }
    void SetGridColor(qint32 value);
    qint32 GridColor() const;
    qint32 Bottom() const;
    void SetCaption(const QString& value);
    QString Caption() const { return m_caption; }
    void SetFont(const QFont& font);
    QFont Font() const { return m_captionFont; }
    qint32 ResizeMode() const { return m_resizeMode; }
    // A gesture ended: the edge counts again only once the pointer moves
    // over the band, so a press on a control is never taken for a resize.
    void ForgetResizeZone();
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool value);
    float Width() const;
    float Height() const;
    void SetWidth(float twips);
    int Index() const { return m_index; }
    void SetIsLastSection(bool value);
    bool IsLastSection() const { return m_isLastSection; }
    void SetMoveable(bool value) { m_moveable = value; }
    bool Moveable() const { return m_moveable; }
    void SetReset(bool value);
    bool Reset() const { return false; }
    void SetSectionName(const QString& value) { m_sectionName = value; }
    QString SectionName() const { return m_sectionName; }
    void Flash();
    void Refresh();
    void SetRepaint(bool value);
    bool Repaint() const { return m_repaint; }
    qint32 SectionWidth() const;
    void SetSectionWidth(qint32 twips);
    qint32 SectionHeight() const;
    void SetSectionHeight(qint32 twips);
    bool IsVisible() const { return m_exists; }
    void SetIsVisible(bool value) { m_exists = value; }
    void SetSelected(bool value);
    bool Selected() const;
    float Top() const;
    float ExternalTopOfSection() const;
    float InternalTopOfSection() const;
    void SetTop(float twips);
    void SetVisible(bool value) { setVisible(value); }
    bool Visible() const { return !isHidden(); }
    // 0 brings the band to the front of its host's stacking, 1 to the back.
    void ZOrder(int position);

    // --- persisted settings ---
    void InitProperties();                 // a band created without settings
    void ReadProperties(const DesignControlSettings& bag);
    void WriteProperties(DesignControlSettings& bag) const;

    // --- the parts, for the designer window and for inspection ---
    QWidget* SectionArea() const;        // labSection
    QWidget* HeaderSurface() const;      // labMousePointer
    GridControl* Grid() const { return m_grid; }
    // The glyph as character codes of the symbol font (140, 32, 201 for the
    // first group header); painted with the desktop font's own characters.
    QList<int> GlyphCodes() const;
    QRect GlyphRect() const { return m_glyphRect; }
    qint32 BarColor() const { return m_barColor; }       // current fill of the caption bar
    qint32 CaptionTextColor() const { return m_textColor; }
    bool CaptionEnabled() const { return m_captionEnabled; }
    int FlashCount() const { return m_flashCount; }
    // The cursor id (201) a surface shows, 0 for the default pointer.
    int ShownCursorId(Surface surface) const;
    // A frame line of the caption bar (1 left, 2 top, 3 right, 4 bottom).
    struct FrameLine {
        QPoint from;
        QPoint to; // not drawn itself
        qint32 color = 0;
        bool visible = false;
    };
    FrameLine Frame(int line) const { return m_frame[qBound(1, line, 4) - 1]; }

    // The host's default font for the caption.
    QFont DefaultFont() const;

signals:
    void Click();
    void ClickOnHeader();
    void DblClickOnHeader();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    // Drops carry X, Y in twips of the band's parent (the designer's
    // surface); the Effect the handler leaves is reported to the source.
    void OLEDragDrop(const QMimeData* Data, int& Effect, int Button, int Shift, float X, float Y);
    void OLEDragOver(const QMimeData* Data, int& Effect, int Button, int Shift, float X, float Y, int State);
    void SelectionChanged(bool Selected);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class SectionHeaderSurface;
    friend class SectionAreaSurface;

    enum class MouseAction { Down, Move, Up };
    struct CursorState {
        int id = 0;          // remembered cursor id
        bool custom = false; // showing it
    };

    void ArrangeSection();
    void ArrangeCaption();
    void note(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }
    void setFrameLine(int line, QPoint from, QPoint to);
    void setFrameColor(int line, qint32 color);

    // Input from the parts; positions in pixels of the band.
    QPointF areaTwips(QPointF bandPixels) const;
    void routeMouse(Surface surface, MouseAction action, QMouseEvent* event, QPointF bandPixels);
    bool UpdateResizeCursor(Surface target, double x, double y);
    void applyCursors();
    void FlashTick();
    SectionControl* partner() const;
    // Drops on the band area or the band's surface.
    void dragOver(QDragMoveEvent* event, QPointF bandPixels, int state);
    void drop(QDropEvent* event, QPointF bandPixels);
    void dragLeft();

    DesignHost* m_host = nullptr;
    int m_index = 0;
    SectionHeaderSurface* m_header = nullptr; // labMousePointer
    SectionAreaSurface* m_area = nullptr;     // labSection
    GridControl* m_grid = nullptr;            // grdSection
    std::unique_ptr<DesignTimer> m_flashTimer;

    bool m_selected = false;
    bool m_repaint = true;
    bool m_moveable = true;
    bool m_isLastSection = true;
    bool m_showGrid = false;
    bool m_exists = false;
    int m_flashCount = 0;
    qint32 m_areaWidth = 0;  // pixels: section width + 1
    qint32 m_areaHeight = 0; // pixels: section height + 2
    qint32 m_resizeMode = 0;
    qint32 m_selectedBarColor;
    qint32 m_selectedTextColor;
    qint32 m_backColor;
    QString m_caption;
    QString m_sectionName;
    QFont m_captionFont;

    // What the caption bar shows (set by the layout, Refresh and Flash).
    int m_barWidth = 0;
    qint32 m_barColor;
    qint32 m_textColor;
    bool m_captionEnabled = false;
    QRect m_glyphRect;
    QRect m_captionRect;
    FrameLine m_frame[4];

    CursorState m_bandCursor;
    CursorState m_headerCursor;
    CursorState m_areaCursor;
    QPointF m_lastDragPos;
};
