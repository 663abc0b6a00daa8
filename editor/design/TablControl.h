#pragma once
// The design picture of one engine report control, drawn from its
// constituent items (frame, shadow, text, line, picture, grab handles,
// page-break marks). It is no widget: its container's DesignControlLayer
// stacks the controls of the container, paints them in one pass, and hands
// each the mouse events that fall on it. Alone (render) it paints itself.
//
// Positions cross the interface in twips. The extender (Left, Top, Width,
// Height, Visible, Tag, Index, Container, z-order) is the host's rectangle of
// the instance; the report control sits inside it, one handle margin in from
// the left and top, so that the grab handles fit around it.
//
// The control decides nothing: the designer window selects, moves and writes
// the engine, and calls the members below. What it has to tell (the mouse,
// its hit tests, its selection) it tells its DesignControlListener.
//
// Implementation by concern: TablControlModel.cpp (state and properties),
// TablControlPersistence.cpp (persistence), TablControlGeometry.cpp (extender,
// selection, grab handles), TablControlHitTest.cpp (hit tests, mouse),
// TablControlLayout.cpp (the redraw), TablControlPicture.cpp (the picture),
// TablControlPaint.cpp (painting), TablControlMirror.cpp (engine control).

#include "editor/design/CaptionLayout.h"
#include "editor/design/DesignControlListener.h"
#include "editor/design/MovableControl.h"
#include "editor/design/TablControlItems.h"

#include "common/engine/ReportControl.h"
#include "common/vb/Variant.h"

#include <QImage>
#include <QPointer>
#include <QObject>
#include <QRect>

#include <memory>
#include <optional>
#include <utility>

class DesignControlLayer;
class DesignControlSettings;
class QMouseEvent;
class QPaintDevice;
class QPainter;
class QWidget;
class DesignSelection;

// Left, top, right, bottom in twips, each a whole number.
struct TablRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    bool operator==(const TablRect&) const = default;
};

// A control on a container belongs to it (to the container's layer) and
// goes with it; one without a container belongs to whoever made it. It is
// no child object of the container: thousands of them leave it one by one.
class TablControl : public QObject, public MovableControl {
    Q_OBJECT
public:
    explicit TablControl(QWidget* container = nullptr);
    ~TablControl() override;

    // --- Extender (twips of the container) -------------------------------
    double Left() const { return m_ExtLeft; }
    double Top() const { return m_ExtTop; }
    double Width() const { return m_ExtWidth; }
    double Height() const { return m_ExtHeight; }
    void setLeft(double twips);
    void setTop(double twips);
    // A change of size runs the redraw, as a resize does.
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width, double height);
    bool Visible() const { return !m_hidden; }
    QString Tag() const { return m_Tag; }
    void setTag(const QString& tag)
    {
        if (tag != m_Tag)
            ++s_tagChanges;
        m_Tag = tag;
        m_SelectedAsOf = 0;
    }
    // Counts every change of any design control's name: an index by name
    // built since the last change answers a miss without a walk.
    static quint64 TagChanges() { return s_tagChanges; }
    int Index() const { return m_Index; }
    void setIndex(int index) { m_Index = index; }
    QWidget* Container() const { return m_container; }
    void setContainer(QWidget* container);

    // --- Place on the container, in its pixels --------------------------------
    // Shown or hidden on the container; a control is made hidden.
    bool isHidden() const { return m_hidden; }
    // Shown on a container that is visible itself.
    bool isVisible() const;
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    QWidget* parentWidget() const { return m_container; }
    void setParent(QWidget* container) { setContainer(container); }
    // Where the control lies on its container.
    QRect geometry() const { return m_geometry; }
    QPoint pos() const { return m_geometry.topLeft(); }
    QSize size() const { return m_geometry.size(); }
    QRect rect() const { return QRect(QPoint(0, 0), m_geometry.size()); }
    QPoint mapToParent(const QPoint& p) const { return p + m_geometry.topLeft(); }
    QPointF mapToParent(const QPointF& p) const { return p + QPointF(m_geometry.topLeft()); }
    int x() const { return m_geometry.x(); }
    int y() const { return m_geometry.y(); }
    int width() const { return m_geometry.width(); }
    int height() const { return m_geometry.height(); }
    // A point of the control in the pixels of one of the widgets its
    // container lies in.
    QPoint mapTo(const QWidget* widget, const QPoint& p) const;
    // Paints the control alone onto device with its top left corner at
    // offset, within its own pixels.
    void render(QPaintDevice* device, const QPoint& offset = QPoint()) const;

    // --- Model and properties ---------------------------------------------
    // The control answers from an engine control, and what it draws is
    // derived from that control's values: from the report's control it
    // shows, each time that control announces a change (ApplyProperties),
    // the lets below leaving it alone; or, for one that shows none (the
    // template, one read from its settings or made alone), from an engine
    // control of its own, of no report, that the lets write.
    // The report's control shown; none for the template and a control alone.
    const engine::ReportControl* EngineControl() const { return m_ownControl ? nullptr : m_engine; }
    bool HideContent() const { return m_HideContent; }
    void setHideContent(bool value);
    // The picture imgPicture shows; set stores the engine's picture and redraws.
    QImage Image() const { return m_Items.picture.image; }
    void setImage(const QImage& image);

    // The band of the engine control.
    qint32 SectionType(qint32 = 0) const { return sectionType(); }
    void setSectionType(qint32 sectionTop, qint32 value);

    // The type drawn: the engine control's, taken at its every announcement.
    qint32 ControlType() const { return m_look.type; }
    void setControlType(qint32 value);
    qint32 BorderStyle() const;
    void setBorderStyle(qint32 value);
    qint32 BackStyle() const;
    void setBackStyle(qint32 value);
    qint32 SpecialEffect() const;
    void setSpecialEffect(qint32 value);
    qint16 BorderWidth() const;
    void setBorderWidth(qint16 value);
    qint32 ForeColor() const;
    void setForeColor(qint32 value);
    bool FlipHorizontal() const;
    void setFlipHorizontal(bool value);
    bool FlipVertical() const;
    void setFlipVertical(bool value);
    qint32 PictureAlignment() const;
    void setPictureAlignment(qint32 value);
    qint32 BackColor() const;
    void setBackColor(qint32 value);
    qint32 BorderColor() const;
    void setBorderColor(qint32 value);
    qint32 Alignment() const;
    void setAlignment(qint32 value);
    // The text the label shows.
    QString Text() const { return m_Items.text.caption; }
    // On a control that shows a report's control: a text typed for it, shown
    // until that control announces its own.
    void setText(const QString& value);
    QString Picture() const;
    // Ignored unless the file exists; the old path stays.
    void setPicture(const QString& value);
    qint32 SizeMode() const;
    void setSizeMode(qint32 value);
    qint16 Shape() const;
    void setShape(qint16 value);
    // The document the designer found for an object frame: no value of the
    // engine control, but what the designer learnt of it; it stays while
    // the control shows that engine control, whatever changes of it.
    QString SourceDoc() const { return m_SourceDoc; }
    void setSourceDoc(const QString& value);
    // The text's font.
    QFont Font() const;
    void setFont(const QFont& font);
    QString FontName() const { return Font().family(); }
    void setFontName(const QString& value);
    bool FontBold() const { return Font().bold(); }
    void setFontBold(bool value);
    bool FontItalic() const { return Font().italic(); }
    void setFontItalic(bool value);
    bool FontUnderline() const { return Font().underline(); }
    void setFontUnderline(bool value);
    vb::Currency FontSize() const;
    void setFontSize(vb::Currency value);
    // The direction the line is drawn in, a drag turning it over included.
    bool SlantUp() const { return m_look.slantUp; }
    void setSlantUp(bool value);
    qint32 MarkPointBorder() const { return m_MarkPointBorder; }
    void setMarkPointBorder(qint32 value);
    qint32 MarkPointBack() const { return m_MarkPointBack; }
    void setMarkPointBack(qint32 value);
    QString CheckedChar() const;

    // --- Geometry and selection --------------------------------------------
    // The selection is the document's: a control without one (the
    // template) is never selected.
    void setSelectionModel(DesignSelection* selection)
    {
        m_Selection = selection;
        m_SelectedAsOf = 0;
    }
    // The listener hears the control while lifetime lives (nullptr: none).
    void setListener(DesignControlListener* listener, QObject* lifetime)
    {
        m_listener = listener;
        m_listenerLifetime = lifetime;
    }
    bool Selected() const;
    // Asks the selection for the change and shows its answer.
    void setSelected(bool value);
    // Brings the grab handles in line with the selection and tells the
    // listener when what they show changed, or when asked to
    // redraw them for a new type or direction.
    void ShowSelection(bool redraw = false);
    // An in-place edit lays its text box over the control: the control stays
    // the selection (the grid shows it) while its grab handles hide.
    void SetHandlesHidden(bool hidden);
    bool HandlesShown() const { return m_HandlesShown; }
    double ControlLeft() const;
    void setControlLeft(double value);
    double ControlTop() const;
    void setControlTop(double value);
    // Left and top at once, as the two setters give them, with one change
    // of the control's place.
    void setControlPlace(double left, double top);
    // Where setControlPlace(left, top) would put the control, the control
    // left where it is: its ControlLeft and RelativeTop.
    std::pair<double, double> placeFor(double left, double top) const;
    // What ControlWidth (horizontal) or ControlHeight would read once set
    // to value, which is not below zero; nothing is changed.
    double extentFor(double value, bool horizontal) const;
    double RelativeTop() const;
    void setRelativeTop(double value);
    double ControlWidth() const;
    void setControlWidth(double value);
    double ControlHeight() const;
    void setControlHeight(double value);
    // Grab handle under a point of the container: ResizeEdge bits, 0 for none.
    qint32 ResizePos(double x, double y) const;
    void SavePos();
    // Changes are totals since the last SavePos.
    void ChangePosAndSize(qint32 changeLeft, qint32 changeTop, qint32 changeWidth, qint32 changeHeight);
    TablRect GetControlRect() const;
    // Left, top, width and height at the last SavePos.
    QRect SavedRect() const { return m_SavedRect; }
    double HandleMargin() const { return m_HandleMargin; }
    double SectionTop() const { return m_SectionTop; }
    // The engine control's top within its band (0 without one).
    double EngineTop() const;

    // --- Outlines: what movControl reads while the control is dragged -------
    qint32 OutlineSectionType() const override { return sectionType(); }
    qint32 OutlineControlType() const override { return m_look.type; }
    float OutlineLeft() const override { return float(ControlLeft()); }
    float OutlineTop() const override { return float(ControlTop()); }
    float OutlineWidth() const override { return float(ControlWidth()); }
    float OutlineHeight() const override { return float(ControlHeight()); }
    bool OutlineSlantUp() const override { return m_look.slantUp; }

    // How a point in the control's own twips hits it (HitResult).
    int HitTestPoint(double x, double y) const;

    // --- Engine control ------------------------------------------------------
    // Shows the engine control from now on: takes what it draws from it
    // again and redraws once. addTop
    // is the band's top in the container, -1 to keep the current one. A
    // failing step raises RuntimeError and ends the load.
    void ApplyProperties(const engine::ReportControl* control, qint32 addTop);
    // Takes place and size from the engine control (the report's document
    // wrote them); the rest of what it shows stays.
    void TakeGeometry(const engine::ReportControl* control);

    // --- Persistence and drawing -------------------------------------------
    void ReadProperties(const DesignControlSettings& bag);
    void WriteProperties(DesignControlSettings& bag);
    // Lays the items out (the resize handler); does nothing while suspended.
    void Redraw();
    // Repaints all the control shows, though nothing of it changed.
    void RepaintWhole() { updateInView(); }
    void update() { updateInView(); }
    // Draws the items as the last redraw left them, in the control's own
    // pixels: what the control shows on its container.
    void Paint(QPainter& painter) const;
    // What Paint may cover, in the same pixels; it may reach beyond the
    // control (a thick line, a bar under a thick border).
    QRect PaintedArea() const;
    bool SuspendDraw() const { return m_SuspendDraw; }
    // The computed layout of the last redraw, in twips inside the extender.
    const TablControlItems::Items& Items() const { return m_Items; }
    // Where the check glyph sits (twips inside the extender); empty unless
    // the control is a check box or option button.
    QRect GlyphRect() const { return m_GlyphRect; }

Q_SIGNALS:
    // A step of ApplyProperties failed; the designer shows the runtime-error box.
    void RuntimeError(int number, const QString& description, const QString& source);

protected:
    // Mouse events the layer hands on, in the control's own pixels.
    bool event(QEvent* event) override;

private:
    friend class DesignControlLayer;
    void tellMouse(DesignControlListener& heard, DesignControlListener::Mouse what, const QMouseEvent* event);
    // Asks for a repaint where the control can be seen. One out of view is
    // painted as it is when it scrolls into view: a surface of thousands of
    // controls would otherwise collect thousands of areas to repaint.
    void updateInView();
    // Leaves the layer it is on and joins that of the container (or none
    // without one), at the front.
    void attachToLayer();
    void detachFromLayer();
    // Tells the layer where the control was and is now shown.
    void placeOnLayer();
    void syncGeometry();
    // Places the control at the extender's new size and lays the items out
    // again (the resize handler).
    void resizeExtender();
    // Keeps the control where it is while the extender changes in several
    // steps; its end places the control once.
    class GeometryHold;
    void computeHandleMargin();
    void setControlTopInternal(double value, bool clampToBand);
    void setControlExtent(double value, bool horizontal);
    // The redraw's work: places handles, frame, line, text and picture
    // inside the extender, and shows and hides them.
    void placeItems();
    void layoutCheckGlyph(const QRect& labelRect);
    void LayoutPicture(int inset);
    void showBarcodeSample(const engine::ReportControl* control);
    void applyPropertiesSteps(const engine::ReportControl* control, qint32 addTop);
    // Derives what the control draws from the engine control's values, from
    // the design defaults up, so nothing an earlier state drew stays; the
    // picture only from a report's control, as one of the control's own
    // is given its picture (setImage).
    void takeLook(const engine::ReportControl* control);
    // Shows the items of a control type.
    void takeType(qint32 value);
    qint32 sectionType() const { return m_engine ? qint32(m_engine->sectionType()) : 0; }
    // The engine control a let writes: the control's own, made at the first
    // let; none while the control shows a report's control, whose values
    // only the report changes.
    engine::ReportControl* letTarget();
    // Writes a value into the control's own engine control and draws what
    // it holds then; false (nothing written) on one that shows a report's.
    bool let(const QString& name, const QVariant& value);
    // Draws what the control's own engine control holds.
    void takeOwn();
    DesignControlListener* listener() const { return m_listenerLifetime ? m_listener : nullptr; }

    // Place on the container.
    QWidget* m_container = nullptr;
    QRect m_geometry;
    bool m_hidden = true;
    bool m_geometryHeld = false;
    bool m_geometryPending = false;
    // The control's place in its layer's list.
    int m_stackSlot = -1;

    // Extender.
    double m_ExtLeft = 0;
    double m_ExtTop = 0;
    double m_ExtWidth = 0;
    double m_ExtHeight = 0;
    QString m_Tag;
    int m_Index = 0;

    // The engine control the control shows and answers from: a report's,
    // or its own (m_ownControl); none before either.
    const engine::ReportControl* m_engine = nullptr;
    std::unique_ptr<engine::ReportControl> m_ownControl;
    QString m_SourceDoc;
    // What the redraw, the hit test and painting read beside the items,
    // derived with them from the control's values.
    TablControlItems::Look m_look;
    qint32 m_MarkPointBack = 0;
    qint32 m_MarkPointBorder = 0;
    QImage m_Image;
    // What the barcode sample in m_Image was drawn for (type, colour); empty
    // when m_Image is not a sample the engine drew.
    std::optional<std::pair<int, qint64>> m_BarcodeDrawnFor;
    // What items.picture.image was copied from, so an unchanged picture is
    // not copied again by the next redraw.
    struct PictureCopyKey {
        qint64 source = 0;
        QSize painted;
        QSize visible;
        bool flipHorizontal = false;
        bool flipVertical = false;
        QRgb background = 0;
        bool operator==(const PictureCopyKey&) const = default;
    };
    std::optional<PictureCopyKey> m_PictureCopiedFrom;
    double m_HandleMargin = 0;
    double m_SectionTop = 0;
    QRect m_SavedRect;
    DesignSelection* m_Selection = nullptr;
    // Selected()'s last answer and the selection's revision it was given
    // at (0: none): a step over a thousand selected controls asks each
    // several times.
    mutable quint64 m_SelectedAsOf = 0;
    static inline quint64 s_tagChanges = 0;
    DesignControlListener* m_listener = nullptr;
    QPointer<QObject> m_listenerLifetime;
    bool m_HandlesShown = false; // whether the grab handles show the control selected
    bool m_HandlesHidden = false; // an in-place edit covers the control
    bool m_HideContent = false;
    mutable bool m_SelectedAnswer = false;
    bool m_SuspendDraw = false;
    bool m_repaintHeld = false; // a load from the engine control repaints once at its end

    TablControlItems::Items m_Items;
    mutable CaptionLayout* m_captionLayout = nullptr; // the caption as last painted, kept by CaptionLayouts
    QPointer<DesignControlLayer> m_layer;  // what draws the control on its container
    QRect m_shownRect; // where the layer shows the control, empty when it does not
    QRect m_GlyphRect;
};

class TablControl::GeometryHold {
public:
    explicit GeometryHold(TablControl& control) : m_control(control), m_outer(control.m_geometryHeld)
    {
        m_control.m_geometryHeld = true;
    }
    ~GeometryHold()
    {
        if (m_outer)
            return;
        m_control.m_geometryHeld = false;
        if (m_control.m_geometryPending)
            m_control.syncGeometry();
    }
    GeometryHold(const GeometryHold&) = delete;
    GeometryHold& operator=(const GeometryHold&) = delete;

private:
    TablControl& m_control;
    bool m_outer;
};

