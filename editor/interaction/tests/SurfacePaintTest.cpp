// The design surface draws its controls in one pass of their layer. Its
// picture is the one the controls make when each paints itself, in their
// stacking, over the bands; a change repaints where it lies and no more.

#include "editor/interaction/tests/DesignerFixture.h"
#include "editor/interaction/tests/SurfaceScene.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/controls/zcResize.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/GridControl.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QPaintEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The surface as each control paints itself alone, back to front, over
// what the surface shows without its controls.
QImage eachControlAlone(QWidget* surface)
{
    DesignControlLayer* layer = DesignControlLayer::of(surface);
    layer->hide();
    QImage picture = surface->grab().toImage();
    layer->show();
    layer->forEach([&picture](const TablControl* control) {
        if (!control->isHidden())
            control->render(&picture, control->pos());
    });
    return picture;
}

QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

// What the window shows of a surface where its controls lie (its backing
// store, as painted so far) and where that is on the surface; a null
// picture when nothing of them shows.
// A grab paints everything anew; this is what the repaints left.
QImage shownWhereControlsLie(QWidget* surface, QRect* seen)
{
    QApplication::processEvents();
    QWidget* window = surface->window();
    auto* store = dynamic_cast<QImage*>(window->backingStore() ? window->backingStore()->paintDevice() : nullptr);
    // Where the controls lie: the window shows bars of its own beside them.
    QRect controls;
    DesignControlLayer::of(surface)->forEach([&controls](const TablControl* control) {
        if (!control->isHidden())
            controls |= control->geometry();
    });
    *seen = surface->visibleRegion().boundingRect() & controls;
    if (!store || seen->isEmpty())
        return QImage();
    return store->copy(QRect(surface->mapTo(window, seen->topLeft()), seen->size()))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What the window shows where the controls lie, against the same part of
// the picture each control makes alone.
bool showsEachControlAlone(QWidget* surface, std::string* difference)
{
    QRect seen;
    const QImage shown = shownWhereControlsLie(surface, &seen);
    if (shown.isNull()) {
        *difference = "nothing shown";
        return false;
    }
    const QImage expected = eachControlAlone(surface).copy(seen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    *difference = firstDifference(shown, expected).toStdString();
    return shown == expected;
}

// What the window shows where the controls lie, against the same part of
// the surface painted anew, with whatever shows over the controls.
bool showsAsPaintedAnew(QWidget* surface, std::string* difference)
{
    QRect seen;
    const QImage shown = shownWhereControlsLie(surface, &seen);
    if (shown.isNull()) {
        *difference = "nothing shown";
        return false;
    }
    const QImage expected = surface->grab().toImage().copy(seen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    *difference = firstDifference(shown, expected).toStdString();
    return shown == expected;
}

// Where the layer of a surface painted since the last clear.
class LayerPaints : public QObject {
public:
    explicit LayerPaints(QWidget* layer) { layer->installEventFilter(this); }
    QRegion painted;
    int paints = 0;
    std::vector<int> rectangles; // of each paint's region

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            rectangles.push_back(int(static_cast<QPaintEvent*>(event)->region().rectCount()));
            ++paints;
        }
        return false;
    }
};

// The scene on a shown designer window, every control selected.
struct AllSelected {
    AllSelected()
    {
        e.Tools().Selection().SelectControls(true, -1);
        QApplication::processEvents();
    }
    DesignerFixture f;
    const std::vector<int> made = SurfaceScene::build(f);
    frmReportEditor& e = *f.editor;
    QWidget* surface = e.picReport();
};

} // namespace

TEST(SurfacePaint, TheSurfaceShowsEveryControlAsItPaintsAlone)
{
    DesignerFixture f;
    const std::vector<int> made = SurfaceScene::build(f);
    QWidget* surface = f.editor->picReport();
    QApplication::processEvents();
    const QImage drawn = surface->grab().toImage();

    DesignControlLayer* layer = DesignControlLayer::of(surface);
    layer->hide();
    const QImage bandsOnly = surface->grab().toImage();
    layer->show();
    ASSERT_NE(drawn, bandsOnly) << "the controls show";
    const QImage expected = eachControlAlone(surface);
    EXPECT_TRUE(drawn == expected) << firstDifference(drawn, expected).toStdString();

    // After selecting others, moving one over the stack and sending one
    // to the back, as before.
    for (size_t i = 0; i < made.size(); ++i)
        f.control(made[i])->setSelected(i % 2 == 1);
    f.control(made[12])->setControlPlace(f.control(made[9])->ControlLeft() + 300, f.control(made[9])->ControlTop() + 150);
    f.editor->Document().ReorderControls({f.control(made[10])->Tag()}, true);
    QApplication::processEvents();
    const QImage after = surface->grab().toImage();
    const QImage expectedAfter = eachControlAlone(surface);
    EXPECT_NE(after, drawn);
    EXPECT_TRUE(after == expectedAfter) << firstDifference(after, expectedAfter).toStdString();
}

// The layer lies over the bands and under whatever the window shows over
// the controls; it takes no input.
// Dark pixels of the surface inside a control's box.
int inkOf(frmReportEditor& e, const TablControl* control)
{
    const QImage shot = e.picReport()->grab().toImage();
    const QRect box = QRect(control->pos(), control->size()) & shot.rect();
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 96;
    return ink;
}

// A rich-text field shows its text as a page prints it, laid out for the
// field's size: when opened, after a move (without laying it out again) and
// after a resize by a grab handle (laid out for the new width).
TEST(SurfacePaint, ARichTextFieldShowsItsTextThroughAMoveAndAResize)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    engine::ReportControl* rich = e.Document().Report()->AddControl(24, engine::ControlTypeRichText);
    rich->SetProperty("Left", 600);
    rich->SetProperty("Top", 300);
    rich->SetProperty("Width", 4000);
    rich->SetProperty("Height", 600);
    rich->SetProperty("ValueSource",
                      QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Danke f\\'fcr Ihre \\b Bestellungen\\b0 .\\par}"));
    const int index = e.CreateDesignControl(rich)->Index();
    TablControl* field = f.control(index);
    QApplication::processEvents();
    const int opened = inkOf(e, field);
    EXPECT_GT(opened, 40);

    // The engine's own picture of the text, shown in the field's box.
    const QImage engineShown = rich->Image();
    ASSERT_FALSE(engineShown.isNull());
    EXPECT_EQ(engineShown.size(), QSize(267, 40));

    const qint64 laidOut = field->Image().cacheKey();
    f.drag(f.on(index, 2000, 300), f.on(index, 2000, 300) + QPoint(30, 6));
    EXPECT_NE(rich->GetProperty("Left").toInt(), 600);
    // Measured without the grab handles of the selection.
    e.Tools().Selection().SelectControls(false, -1);
    QApplication::processEvents();
    EXPECT_EQ(inkOf(e, field), opened);
    f.click(f.on(index, 2000, 300));
    EXPECT_EQ(field->Image().cacheKey(), laidOut);

    // Narrower than the text's line: it wraps onto a second line.
    const QPoint handle = f.on(index, field->ControlWidth(), 300);
    f.move(handle + QPoint(-2, 0));
    f.move(handle);
    f.press(handle);
    f.move(handle - QPoint(100, 0));
    f.move(handle - QPoint(200, 0));
    f.release(handle - QPoint(200, 0));
    EXPECT_LT(rich->GetProperty("Width").toInt(), 1500);
    QApplication::processEvents();
    EXPECT_NE(field->Image().cacheKey(), laidOut);
    e.Tools().Selection().SelectControls(false, -1);
    QApplication::processEvents();
    EXPECT_GT(inkOf(e, field), opened / 2);
    const QImage wrapped = rich->Image();
    int rowsWithInk = 0;
    for (int y = 0; y < wrapped.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < wrapped.width() && !ink; ++x)
            ink = qAlpha(wrapped.pixel(x, y)) > 128;
        rowsWithInk += ink;
    }
    // Two lines of ten-point text, not one.
    EXPECT_GT(rowsWithInk, 16);
}

TEST(SurfacePaint, TheLayerLiesRightAboveTheBands)
{
    DesignerFixture f;
    SurfaceScene::build(f);
    QWidget* surface = f.editor->picReport();
    DesignControlLayer* layer = DesignControlLayer::of(surface);
    const QObjectList& children = surface->children();
    const qsizetype at = children.indexOf(layer);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(qobject_cast<SectionControl*>(children.at(at - 1))) << "right above a band";
    for (qsizetype i = at + 1; i < children.size(); ++i)
        EXPECT_FALSE(qobject_cast<SectionControl*>(children.at(i))) << "no band above it";
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(layer->geometry(), surface->rect());
}

// Selecting one control of many repaints that control's place only; a
// move repaints where it was and where it is.
TEST(SurfacePaint, AChangeRepaintsWhereItLies)
{
    DesignerFixture f;
    const std::vector<int> made = SurfaceScene::build(f);
    QWidget* surface = f.editor->picReport();
    QApplication::processEvents();
    LayerPaints paints(DesignControlLayer::of(surface));

    TablControl* one = f.control(made[1]);
    ASSERT_FALSE(one->Selected());
    one->setSelected(true);
    QApplication::processEvents();
    EXPECT_EQ(paints.painted, QRegion(one->geometry()));

    paints.painted = QRegion();
    const QRect from = one->geometry();
    one->setControlPlace(one->ControlLeft() + 600, one->ControlTop());
    QApplication::processEvents();
    EXPECT_EQ(paints.painted, QRegion(from) + QRegion(one->geometry()));
    EXPECT_TRUE(surface->grab().toImage() == eachControlAlone(surface));

    paints.painted = QRegion();
    const QRect wide = one->geometry();
    one->setControlWidth(one->ControlWidth() - 900);
    QApplication::processEvents();
    EXPECT_TRUE((QRegion(wide) - paints.painted).isEmpty()) << "a narrower control repaints where it reached";
    EXPECT_TRUE(surface->grab().toImage() == eachControlAlone(surface));
}

// A drag of the whole selection, then one Undo of it, with the surface
// shown all along: after each, the surface looks as each control paints
// itself where it now lies, and the section rulers stand beside their bands.
TEST(SurfacePaint, AMoveAndItsUndoLeaveTheSurfaceAsEachControlPaintsAlone)
{
    AllSelected scene;
    auto& [f, made, e, surface] = scene;
    const QImage before = surface->grab().toImage();
    const auto lefts = [&] {
        std::vector<double> all;
        for (int index : made)
            all.push_back(f.control(index)->ControlLeft());
        return all;
    };
    const std::vector<double> placed = lefts();
    // Placed as placing them again would place them.
    const auto rulersBesideBands = [&] {
        std::vector<QRect> now;
        for (int band = 0; band < 26; ++band)
            now.push_back(e.rlrSection(band) ? e.rlrSection(band)->geometry() : QRect());
        e.PlaceSectionRulers();
        for (int band = 0; band < 26; ++band)
            if (now[size_t(band)] != (e.rlrSection(band) ? e.rlrSection(band)->geometry() : QRect()))
                return false;
        return true;
    };
    ASSERT_TRUE(rulersBesideBands());
    std::string difference;
    ASSERT_TRUE(showsEachControlAlone(surface, &difference)) << "before the drag: " << difference;

    const QPoint from = f.on(made[0], 300, 200);
    f.drag(from, from + QPoint(24, 0));
    QApplication::processEvents();
    ASSERT_NE(lefts(), placed) << "the drag moved the controls";
    EXPECT_NE(surface->grab().toImage(), before);
    EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << difference;
    EXPECT_TRUE(rulersBesideBands());

    e.Document().RunUndoAction(UndoActionUndo);
    QApplication::processEvents();
    ASSERT_EQ(lefts(), placed) << "one Undo put them back";
    EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << difference;
    EXPECT_TRUE(rulersBesideBands());
}

// Every step of a resize of the whole selection by a handle, and an arrow
// key's press and release, with the surface shown all along: what the
// window shows is what painting the surface anew shows, outlines of the
// gesture included.
TEST(SurfacePaint, EveryStepOfAGestureLeavesTheSurfaceAsPaintedAnew)
{
    enum Handle { Right, Bottom, Left };
    const struct {
        const char* gesture;
        Handle handle;
    } cases[] = {{"by the right handle", Right}, {"by the bottom handle", Bottom}, {"by the left handle", Left}};
    for (const auto& c : cases) {
        AllSelected scene;
        auto& [f, made, e, surface] = scene;
        TablControl* control = f.control(made[0]);
        const QRect g = control->geometry();
        const QPoint grip = surface->mapTo(&e, c.handle == Right    ? QPoint(g.right() - 3, g.center().y())
                                                : c.handle == Bottom ? QPoint(g.center().x(), g.bottom() - 3)
                                                                     : QPoint(g.left() + 3, g.center().y()));
        const QPoint step = c.handle == Bottom ? QPoint(0, 4) : QPoint(4, 0);
        const double width = control->ControlWidth(), height = control->ControlHeight();
        std::string difference;
        f.move(grip + QPoint(0, 1));
        f.move(grip);
        f.press(grip);
        for (int i = 1; i <= 3; ++i) {
            f.move(grip + i * step);
            EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << c.gesture << ", step " << i << ": " << difference;
        }
        EXPECT_NE(std::pair(control->ControlWidth(), control->ControlHeight()), std::pair(width, height)) << c.gesture;
        f.release(grip + 3 * step);
        EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << c.gesture << ", released: " << difference;
        EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << c.gesture << ", released: " << difference;
    }

    AllSelected scene;
    auto& [f, made, e, surface] = scene;
    e.activateWindow();
    (void)QTest::qWaitForWindowActive(&e);
    e.picForm()->setFocus();
    QApplication::processEvents();
    const double left = f.control(made[0])->ControlLeft();
    const auto key = [](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    std::string difference;
    key(QEvent::KeyPress);
    EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << "an arrow pressed: " << difference;
    key(QEvent::KeyRelease);
    EXPECT_GT(f.control(made[0])->ControlLeft(), left) << "the arrow moved the selection";
    EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << "an arrow released: " << difference;
    EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << "an arrow released: " << difference;
}

// An arrow key moves (or with Shift sizes) the whole selection while it is
// held, and the press shows it; the release writes the places into the
// report and leaves the surface as it is: shown content changes nothing
// drawn, so no control repaints, and the surface still looks as each
// control paints itself where it now lies.
TEST(SurfacePaint, AnArrowKeysReleaseWritesThePlacesAndRepaintsNothing)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {"Right moves", Qt::Key_Right, Qt::NoModifier},
        {"Down moves", Qt::Key_Down, Qt::NoModifier},
        {"Shift+Left narrows", Qt::Key_Left, Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
        DesignerFixture f;
        const std::vector<int> made = SurfaceScene::build(f);
        frmReportEditor& e = *f.editor;
        QWidget* surface = e.picReport();
        e.activateWindow();
        (void)QTest::qWaitForWindowActive(&e);
        e.picForm()->setFocus();
        QApplication::processEvents();
        const auto send = [&](QEvent::Type type) {
            QWidget* focus = QApplication::focusWidget();
            QKeyEvent event(type, c.key, c.mods);
            QApplication::sendEvent(focus && e.isAncestorOf(focus) ? focus : &e, &event);
            QApplication::processEvents();
        };
        int chosen = 0;
        for (int index : made)
            if (!chosen && f.control(index)->Selected())
                chosen = index;
        ASSERT_NE(chosen, 0) << c.name;
        TablControl* selected = f.control(chosen);
        const auto place = [&] {
            return std::vector<double>{selected->ControlLeft(), selected->ControlTop(), selected->ControlWidth(),
                                       selected->ControlHeight()};
        };
        const std::vector<double> before = place();
        const QString written = QString::fromLatin1(c.key == Qt::Key_Down ? "Top" : c.mods ? "Width" : "Left");
        const QVariant engineBefore = f.engineControl(chosen)->GetProperty(written);

        send(QEvent::KeyPress);
        ASSERT_NE(place(), before) << c.name << ": the press moves the selection";
        std::string difference;
        EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << c.name << " after the press: " << difference;

        QApplication::processEvents(); // the repaint that picture's grab asked for
        LayerPaints paints(DesignControlLayer::of(surface));
        send(QEvent::KeyRelease);
        EXPECT_NE(f.engineControl(chosen)->GetProperty(written), engineBefore)
            << c.name << ": the release writes the place";
        EXPECT_EQ(paints.paints, 0) << c.name << ": repainted " << paints.painted.boundingRect().width() << "x"
                                      << paints.painted.boundingRect().height();
        EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << c.name << " after the release: " << difference;
    }
}

// What the controls keep between paints (their captions' layouts and the
// pixels their lines touch, the images of their grab handles) follows
// every change of what they show: after a change of the caption, the font,
// the colour, the alignment or the size of the whole selection, and after
// its Undo, the window shows the surface as painted anew and as each
// control paints itself.
TEST(SurfacePaint, AChangeAndItsUndoLeaveTheSurfaceAsPaintedAnew)
{
    const struct {
        const char* property;
        QVariant value;
    } changes[] = {
        {"Caption", QStringLiteral("Jy 199 Wq")},
        {"FontSize", 13},
        {"FontBold", true},
        {"FontItalic", true},
        {"ForeColor", 0x0000C0},
        {"Alignment", 2},
        {"Width", 700},
        {"Height", 200},
    };
    AllSelected scene;
    auto& [f, made, e, surface] = scene;
    std::string difference;
    ASSERT_TRUE(showsAsPaintedAnew(surface, &difference)) << "before: " << difference;
    const QImage before = surface->grab().toImage();
    for (const auto& change : changes) {
        e.Document().InitNewUndoGroup();
        e.Document().SetControlProps(QString::fromLatin1(change.property), false, QString(), change.value);
        QApplication::processEvents();
        EXPECT_NE(surface->grab().toImage(), before) << change.property << " changed what the surface shows";
        EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << change.property << ": " << difference;
        EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << change.property << ": " << difference;
        e.Document().RunUndoAction(UndoActionUndo);
        QApplication::processEvents();
        EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << change.property << " undone: " << difference;
        EXPECT_TRUE(showsEachControlAlone(surface, &difference)) << change.property << " undone: " << difference;
    }
}

// The release of a drag of many selected controls repaints them where they
// were and where they are, and where the grey outlines lay, in one
// rectangle each time the layer paints: a region of several rectangles
// paints every control the slow way (handles, fills and glyphs clipped
// span by span). The outlines' frame reaches from the surface's top, far
// above the controls it outlines.
TEST(SurfacePaint, TheReleaseOfADragOfManyRepaintsTheLayerInOneRectangle)
{
    DesignerFixture f;
    std::vector<int> made;
    for (int i = 0; i < 40; ++i)
        made.push_back(f.add(12, engine::ControlTypeTextBox, 300 + (i % 10) * 800, 600 + (i / 10) * 400, 600, 250));
    frmReportEditor& e = *f.editor;
    e.Tools().Selection().SelectControls(true, -1);
    QApplication::processEvents();
    QWidget* surface = e.picReport();
    const auto lefts = [&] {
        std::vector<double> all;
        for (int index : made)
            all.push_back(f.control(index)->ControlLeft());
        return all;
    };

    // The first release of the window repaints the whole surface; the
    // second is the one measured.
    const QPoint first = f.on(made[0], 300, 100);
    f.drag(first, first + QPoint(24, 0));
    QApplication::processEvents();
    const std::vector<double> placed = lefts();
    const QPoint from = f.on(made[0], 300, 100);
    const QPoint to = from - QPoint(16, 0);
    f.move(from);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    QApplication::processEvents();
    LayerPaints paints(DesignControlLayer::of(surface));
    f.release(to);
    QApplication::processEvents();

    ASSERT_NE(lefts(), placed) << "the drag moved the controls";
    ASSERT_GT(paints.paints, 0) << "the release repainted the controls";
    for (int count : paints.rectangles)
        EXPECT_EQ(count, 1) << "a paint of the layer in " << count << " rectangles";
    // Every control repainted where it now lies.
    for (int index : made)
        EXPECT_TRUE(paints.painted.contains(f.control(index)->geometry())) << "control " << index;
    std::string difference;
    EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << difference;
}

namespace {

// The grid of a band as a grid made anew with its settings paints it: what
// a grid keeps between paints must not outlive a change.
bool gridLooksAsMadeAnew(const SectionControl* band, std::string* difference)
{
    const GridControl* grid = band->Grid();
    GridControl fresh;
    fresh.setPalette(grid->palette());
    fresh.SetGridSize(grid->GridSize());
    fresh.SetGridColor(grid->GridColor());
    fresh.SetBorder(grid->Border());
    fresh.resize(grid->size());
    const QImage shown = const_cast<GridControl*>(grid)->grab().toImage();
    const QImage expected = fresh.grab().toImage();
    *difference = firstDifference(shown, expected).toStdString();
    return shown == expected;
}

} // namespace

// A sequence of what a user does on the surface (a drag of the selection,
// a resize by a handle, a scroll, the grid hidden, shown and recoloured, a
// band made taller by its edge, and Undo): after each step the window shows
// the surface as painting it anew shows it, and each band's grid looks as a
// grid made anew.
TEST(SurfacePaint, AfterEachStepOfASessionTheSurfaceLooksAsPaintedAnew)
{
    AllSelected scene;
    auto& [f, made, e, surface] = scene;
    const std::vector<int> bands{0, 12, 24};
    std::string difference;
    const auto check = [&](const char* step) {
        QApplication::processEvents();
        EXPECT_TRUE(showsAsPaintedAnew(surface, &difference)) << step << ": " << difference;
        for (int index : bands)
            if (const SectionControl* band = e.TablSectionCtrl(index); band && band->ShowGrid()) {
                EXPECT_TRUE(gridLooksAsMadeAnew(band, &difference)) << step << ", band " << index << ": " << difference;
            }
    };
    check("at the start");

    const QPoint from = f.on(made[0], 300, 200);
    f.drag(from, from + QPoint(24, 8));
    check("a drag");

    TablControl* control = f.control(made[0]);
    const QRect g = control->geometry();
    const QPoint grip = surface->mapTo(&e, QPoint(g.right() - 3, g.center().y()));
    f.move(grip + QPoint(0, 1));
    f.move(grip);
    f.press(grip);
    f.move(grip + QPoint(12, 0));
    check("a resize step");
    f.release(grip + QPoint(12, 0));
    check("a resize");

    QScrollBar* bar = e.Resizer()->HorizontalBar();
    ASSERT_TRUE(bar && bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 4, bar->height() / 2));
    ASSERT_GT(bar->value(), 0) << "the click scrolled";
    check("a scroll");

    e.SetShowGrid(false);
    check("the grid hidden");
    e.SetShowGrid(true);
    check("the grid shown");
    for (int index : bands)
        e.TablSectionCtrl(index)->SetGridColor(0x0000C0);
    check("the grid recoloured");

    const SectionControl* band = e.TablSectionCtrl(12);
    const double edge = band->SectionHeight() - 30;
    f.move(f.at(12, 9000, edge - 150));
    f.move(f.at(12, 9000, edge));
    ASSERT_EQ(band->ResizeMode(), 2) << "the pointer on the band's edge";
    f.press(f.at(12, 9000, edge));
    f.release(f.at(12, 9000, edge));
    f.move(f.at(12, 9000, edge + 15));
    f.move(f.at(12, 9000, edge));
    f.press(f.at(12, 9000, edge));
    f.move(f.at(12, 9000, edge + 300));
    f.move(f.at(12, 9000, edge + 600));
    check("a band's edge dragged");
    f.release(f.at(12, 9000, edge + 600));
    ASSERT_GT(band->SectionHeight(), edge + 300) << "the band grew";
    check("a taller band");

    e.Document().RunUndoAction(UndoActionUndo);
    check("Undo");
}

namespace {

// The pixels a ruler's mark inverts, in the ruler's pixels.
QRect markedPixels(const Ruler* ruler)
{
    if (!ruler->Marked())
        return QRect();
    const Ruler::MarkRectangle m = ruler->MarkRect();
    return QRect(QPoint(m.left, m.top), QPoint(m.right - 1, m.bottom - 1)) & ruler->rect();
}

// What the window shows of a widget against the widget painted anew.
bool widgetShowsAsPaintedAnew(QWidget* widget, std::string* difference)
{
    QApplication::processEvents();
    QWidget* window = widget->window();
    auto* store = dynamic_cast<QImage*>(window->backingStore() ? window->backingStore()->paintDevice() : nullptr);
    if (!store) {
        *difference = "no backing store";
        return false;
    }
    const QImage shown = store->copy(QRect(widget->mapTo(window, QPoint()), widget->size()))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    *difference = firstDifference(shown, expected).toStdString();
    return shown == expected;
}

} // namespace

// While a drag of the selection goes on, the rulers mark where it lies;
// the release takes the marks away and repaints each ruler where its mark
// was or is now, not the whole ruler: the ticks and numbers elsewhere
// stayed as they were. Each ruler then shows as painted anew.
TEST(SurfacePaint, TheEndOfADragRepaintsTheRulersOnlyWhereTheirMarksLay)
{
    AllSelected scene;
    auto& [f, made, e, surface] = scene;
    std::vector<Ruler*> rulers{e.rlrReport()};
    for (int band : {0, 12, 24})
        rulers.push_back(e.rlrSection(band));
    const QPoint from = f.on(made[0], 300, 200);
    f.move(from);
    f.press(from);
    f.move(from + QPoint(12, 4));
    f.move(from + QPoint(24, 8));
    QApplication::processEvents();
    std::vector<QRect> marks;
    std::vector<std::unique_ptr<LayerPaints>> paints;
    int marked = 0;
    for (Ruler* ruler : rulers) {
        ASSERT_TRUE(ruler);
        marks.push_back(markedPixels(ruler));
        marked += !marks.back().isEmpty();
        paints.push_back(std::make_unique<LayerPaints>(ruler));
    }
    ASSERT_GT(marked, 1) << "the drag marks the rulers";

    f.release(from + QPoint(24, 8));
    QApplication::processEvents();
    std::string difference;
    for (size_t i = 0; i < rulers.size(); ++i) {
        const QRegion marksArea = QRegion(marks[i]) + QRegion(markedPixels(rulers[i]));
        EXPECT_TRUE((paints[i]->painted - marksArea).isEmpty())
            << rulers[i]->objectName().toStdString() << " repainted " << paints[i]->painted.boundingRect().width()
            << "x" << paints[i]->painted.boundingRect().height() << " of "
            << rulers[i]->width() << "x" << rulers[i]->height();
        EXPECT_TRUE(widgetShowsAsPaintedAnew(rulers[i], &difference))
            << rulers[i]->objectName().toStdString() << ": " << difference;
    }
}
