// A design control paints its frame and its grab handles with solid fills:
// they must cover exactly the pixels of the outlines a pen draws, for every
// border width and size, and keep the pen where fills cannot stand for it.

#include "TablControlTestSupport.h"

#include "editor/design/CaptionLayout.h"
#include "editor/design/DesignControlLayer.h"

#include "common/vb/Colors.h"
#include "common/vb/Units.h"
#include "editor/design/TablControlTypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

using namespace TablControlTest;
using namespace TablControlItems;

namespace {

// The frame as a stroked path and every mark as a one-pixel outline over
// its fill: the drawing the fills stand for.
void paintWithPen(QPainter& painter, const Items& items)
{
    const Shape& frame = items.border;
    const QRect px = vb::twipsToPixels(frame.rect);
    if (px.width() >= 0 && px.height() >= 0) {
        const int bw = std::max(1, frame.borderWidth);
        QPainterPath path;
        path.addRect(QRectF(px.x() + bw / 2.0, px.y() + bw / 2.0, px.width() + 1 - bw, px.height() + 1 - bw));
        if (frame.backStyle == 1)
            painter.fillPath(path, vb::oleToColor(frame.backColor));
        if (frame.lineStyle != LineTransparent) {
            QPen pen(vb::oleToColor(frame.borderColor), bw,
                     bw == 1 && frame.lineStyle == LineDash ? Qt::DashLine : Qt::SolidLine);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.strokePath(path, pen);
        }
    }
    for (const Mark& mark : items.handles) {
        if (!mark.visible)
            continue;
        const QRect box = vb::twipsToPixels(mark.rect);
        painter.fillRect(box, vb::oleToColor(mark.fill));
        painter.setPen(QPen(vb::oleToColor(mark.border), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

QImage onWhite(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(TablControlPaint, FramesAndHandlesCoverThePixelsOfTheirOutlines)
{
    struct Case {
        int borderStyle; // 1 solid, 2 dashed
        int borderWidth;
        int backStyle;
        double width, height; // twips
        bool selected;
    };
    const Case cases[] = {
        {1, 1, 0, 1905, 705, true},  {1, 1, 1, 1905, 705, false}, {1, 2, 1, 1500, 600, true},
        {1, 3, 0, 1500, 600, false}, {1, 5, 1, 2010, 1005, true}, {1, 4, 1, 90, 60, false}, // frame narrower than its width
        {1, 2, 1, 30, 15, false},    {2, 1, 1, 1905, 705, true},  {2, 3, 0, 1500, 600, true}, // wide dashes are solid
        {1, 1, 1, 15, 15, false},    {1, 1, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        auto control = makeControl(engine::ControlTypeRectangle, c.width, c.height);
        control->setTag(QStringLiteral("Frame"));
        control->setBorderStyle(c.borderStyle);
        control->setBorderWidth(qint16(c.borderWidth));
        control->setBackStyle(c.backStyle);
        control->setBackColor(0x4080C0);
        control->setBorderColor(0x2020A0);
        control->setSelected(c.selected);
        control->Redraw();
        ASSERT_TRUE(control->Items().text.caption.isEmpty());
        ASSERT_FALSE(control->Items().shadow.visible);
        ASSERT_EQ(control->Items().handles[0].visible, c.selected);

        QImage painted = onWhite(control->size());
        control->render(&painted);
        QImage outlined = onWhite(control->size());
        {
            QPainter painter(&outlined);
            paintWithPen(painter, control->Items());
        }
        EXPECT_EQ(painted, outlined) << "style " << c.borderStyle << " width " << c.borderWidth << " back "
                                     << c.backStyle << " size " << c.width << "x" << c.height;
    }
}

// A selected control painted where the painter moves by whole pixels puts
// its grab handles and page-break marks down as images of them drawn once;
// they cover the pixels the marks' fills cover, for every size, type and
// colour, also where a clip rectangle cuts through them, and follow a
// change of the colours at once. A clip of more than one rectangle makes
// the painter fill the marks instead.
TEST(TablControlPaint, MarksPutDownAsImagesCoverThePixelsOfTheirFills)
{
    struct Case {
        int type;
        double width, height; // twips
        qint32 border, back;  // mark colours; 0x8000000F is a system colour
    };
    const Case cases[] = {
        {engine::ControlTypeTextBox, 1905, 705, 0x000000, 0x808080},
        {engine::ControlTypeLabel, 600, 250, 0x2020A0, 0x40C0FF},
        {engine::ControlTypeRectangle, 90, 60, 0x000000, 0x808080},   // handles overlap
        {engine::ControlTypeRectangle, 15, 15, 0x101010, 0xF0F0F0},   // handles overlap
        {engine::ControlTypeLine, 1500, 600, 0x0000FF, 0x00FF00},
        {engine::ControlTypePageBreak, 600, 250, 0x000080, 0xFFFF00},
        {engine::ControlTypeLabel, 600, 250, qint32(0x8000000F), qint32(0x80000005)}, // system colours
        {engine::ControlTypeLabel, 600, 250, 0x000000, 0x808080},     // back to the first colours
    };
    // The painter clipped to all of the picture, or to its part from a
    // point on, which cuts through the handles at the left and the top.
    const QPoint clips[] = {QPoint(0, 0), QPoint(2, 2), QPoint(4, 1), QPoint(7, 5)};
    const auto paint = [](const TablControl& control, const QPoint& at, bool filled, const QPoint& from) {
        QImage image = onWhite(control.size() + QSize(12, 10));
        QPainter painter(&image);
        const QRect clip(from, image.rect().bottomRight());
        if (filled) {
            // All but the corner pixel, which nothing paints.
            const QRegion allButACorner = QRegion(clip) - QRegion(image.width() - 1, image.height() - 1, 1, 1);
            EXPECT_GT(allButACorner.rectCount(), 1);
            painter.setClipRegion(allButACorner);
        } else if (from != QPoint(0, 0)) {
            painter.setClipRect(clip);
        }
        painter.translate(at);
        control.Paint(painter);
        return image;
    };
    auto kept = makeControl(engine::ControlTypeLabel, 600, 250);
    int compared = 0;
    for (const Case& c : cases) {
        auto control = makeControl(c.type, c.width, c.height);
        for (TablControl* each : {control.get(), kept.get()}) {
            each->setMarkPointBorder(c.border);
            each->setMarkPointBack(c.back);
            each->setSelected(true);
            each->Redraw();
        }
        for (const QPoint& at : {QPoint(0, 0), QPoint(5, 3)})
            for (const QPoint& from : clips) {
                EXPECT_EQ(paint(*control, at, false, from), paint(*control, at, true, from))
                    << "type " << c.type << " size " << c.width << "x" << c.height << " colours " << c.border
                    << "," << c.back << " at " << at.x() << "," << at.y() << " clipped from " << from.x() << ","
                    << from.y();
                EXPECT_EQ(paint(*kept, at, false, from), paint(*kept, at, true, from))
                    << "a control whose colours changed to " << c.border << "," << c.back;
                ++compared;
            }
    }
    EXPECT_EQ(compared, int(std::size(cases)) * 2 * int(std::size(clips)));
}

namespace {

// What the layer of a container painted since the last clear.
class LayerPaints : public QObject {
public:
    void watch(QWidget& widget) { widget.installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

// A changed control repaints where it can be seen, also when only part of it
// shows, and nothing else; one out of view is painted when it scrolls into
// view, and asks for nothing before.
TEST(TablControlPaint, AChangedControlRepaintsWhereItCanBeSeen)
{
    QWidget window;
    window.resize(300, 200);
    QWidget surface(&window);
    surface.setGeometry(0, 0, 300, 3000);
    const struct {
        const char* where;
        double top; // twips
        bool seen;
    } cases[] = {{"in view", 150, true}, {"across the window's edge", 2850, true}, {"out of view", 30000, false}};
    std::vector<std::unique_ptr<TablControl>> controls;
    for (const auto& c : cases) {
        controls.push_back(makeControl());
        controls.back()->setParent(&surface);
        controls.back()->Move(150, c.top, 1905, 705);
        controls.back()->show();
    }
    DesignControlLayer* layer = DesignControlLayer::of(&surface);
    ASSERT_NE(layer, nullptr);
    LayerPaints paints;
    paints.watch(*layer);
    window.show();
    QCoreApplication::processEvents();
    paints.painted = QRegion();
    for (const auto& control : controls)
        control->setFontSize(vb::Currency(13));
    EXPECT_EQ(layer->pendingRectangles(), 2) << "only the controls in view ask for a repaint";
    QCoreApplication::processEvents();
    QRegion expected;
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(paints.painted.intersects(controls[i]->geometry()), cases[i].seen) << cases[i].where;
        if (cases[i].seen)
            expected += controls[i]->geometry() & QRect(QPoint(0, 0), window.size());
    }
    EXPECT_EQ(paints.painted, expected) << "nothing but the changed controls repaints";
    EXPECT_EQ(layer->pendingRectangles(), 0);

    surface.move(0, -1950);
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.painted.intersects(controls.back()->geometry())) << "scrolled into view";
}

// Controls marked selected one after another, each asking for its repaint
// once for its handles and once for each colour of them, as a rubber band
// over a surface does: the layer asks the windowing layer again only for a
// part not asked for yet, and still repaints every control. Laid out by
// rows and by columns, for the bounds to grow either way.
TEST(TablControlPaint, ControlsMarkedInTurnAskOnceEachForWhatIsNotPendingYet)
{
    constexpr int Rows = 8, Columns = 8;
    for (const bool byRows : {true, false}) {
        QWidget window;
        window.resize(1000, 700);
        QWidget surface(&window);
        surface.setGeometry(0, 0, 1000, 700);
        std::vector<std::unique_ptr<TablControl>> controls;
        for (int i = 0; i < Rows * Columns; ++i) {
            const int row = byRows ? i / Columns : i % Rows, column = byRows ? i % Columns : i / Rows;
            controls.push_back(makeControl());
            controls.back()->setParent(&surface);
            controls.back()->Move(150 + column * 1650, 150 + row * 1200, 1500, 705);
            controls.back()->show();
        }
        DesignControlLayer* layer = DesignControlLayer::of(&surface);
        ASSERT_NE(layer, nullptr);
        LayerPaints paints;
        paints.watch(*layer);
        window.show();
        QCoreApplication::processEvents();
        paints.painted = QRegion();
        for (const auto& control : controls) {
            control->setSelected(true);
            control->setMarkPointBack(0xFF);
            control->setMarkPointBorder(0xFF00);
        }
        const int asked = layer->pendingRectangles();
        EXPECT_LE(asked, int(controls.size()) + 16) << (byRows ? "by rows" : "by columns");
        QCoreApplication::processEvents();
        for (const auto& control : controls) {
            ASSERT_TRUE(control->Items().handles[0].visible);
            EXPECT_TRUE(paints.painted.contains(control->geometry()))
                << (byRows ? "by rows " : "by columns ") << control->geometry().x() << "," << control->geometry().y();
        }
        EXPECT_EQ(layer->pendingRectangles(), 0);
    }
}

// A surface repainted whole, as a scroll repaints it, with more captioned
// controls than the caption layouts kept for all controls together: the
// second repaint lays out no caption again, however many there are. Given
// away in paint order, each layout went just before its control asked for
// it, and every repaint laid out every caption.
TEST(TablControlPaint, ARepaintLaysOutNoCaptionTheRepaintBeforeLaidOut)
{
    constexpr size_t bound = CaptionLayouts::Capacity;
    const struct {
        const char* what;
        size_t controls;
    } cases[] = {{"fewer than the bound", bound / 2}, {"one over the bound", bound + 1}, {"twice the bound", 2 * bound}};
    for (const auto& c : cases) {
        QWidget surface;
        surface.resize(200, 100);
        std::vector<std::unique_ptr<TablControl>> controls;
        for (size_t i = 0; i < c.controls; ++i) {
            controls.push_back(makeControl());
            controls.back()->setText(QStringLiteral("Caption %1").arg(i));
            controls.back()->setParent(&surface);
            controls.back()->show();
        }
        DesignControlLayer* layer = DesignControlLayer::of(&surface);
        ASSERT_NE(layer, nullptr);
        QImage image(surface.size(), QImage::Format_ARGB32_Premultiplied);
        quint64 before = CaptionLayouts::taken();
        layer->render(&image);
        EXPECT_EQ(CaptionLayouts::taken() - before, c.controls) << c.what << ": the first repaint";
        for (int repaint = 2; repaint <= 3; ++repaint) {
            before = CaptionLayouts::taken();
            layer->render(&image);
            EXPECT_EQ(CaptionLayouts::taken() - before, 0u) << c.what << ": repaint " << repaint;
        }
        // A small repaint, as a hover asks for, between two whole ones.
        layer->render(&image, QPoint(), QRegion(190, 90, 1, 1));
        before = CaptionLayouts::taken();
        layer->render(&image);
        EXPECT_EQ(CaptionLayouts::taken() - before, 0u) << c.what << ": after a small repaint";
    }
    EXPECT_EQ(CaptionLayouts::kept(), 0u) << "controls that go give their layouts back";
}
