// Pictures of the designer's gestures as a user sees them, for review: a
// selection, a rubber band, a move, the band bar, in-place editing, an
// insert drag, a library folder dropped on a band and a control of every
// kind, each on an offscreen designer window.
//   QT_QPA_PLATFORM=offscreen interaction_pictures <output folder>
// Exits with 1 when a picture could not be written.

#include "common/testsupport/PrivateSettings.h"
#include "editor/interaction/tests/DesignerFixture.h"
#include "editor/interaction/tests/DropsFixture.h"
#include "editor/interaction/tests/SurfaceScene.h"

#include "common/engine/ReportControl.h"
#include "common/engine/ui/ReportUi.h"
#include "common/utility/GuardedApplication.h"
#include "common/vb/Colors.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/RulerController.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/design/SectionControl.h"
#include "editor/designer/DesignSurface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Save = std::function<void(const QPixmap&, const char*)>;

// A double-click's first press lies this far (ms of the test clock) after
// the last press, so that the two never make a double-click of their own.
constexpr int NoDoubleClickWithTheLastPress = 1000;

void selectionRubberBandMoveAndBandBar(const Save& save)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    f.options.ControlSelectionColor = vb::vbHighlight; // as the program starts
    const int a = f.add(12, 100, 600, 300, 1500, 600);
    const int b = f.add(12, 109, 3000, 300, 1500, 600);
    f.add(0, 100, 600, 300, 2500, 600);
    f.add(24, 101, 600, 300, 2500, 900, 0);

    f.click(f.on(a, 700, 300));
    f.click(f.on(b, 700, 300), Qt::ShiftModifier);
    e.Tools().Rulers().MarkSelectionOnRulers(0, 0);
    save(e.grab(), "selection.png");

    const QPoint from = f.at(12, 300, 100), to = f.at(12, 4000, 1200);
    f.move(from);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    save(e.grab(), "rubberband.png");
    f.release(to);

    const QPoint grip = f.on(a, 700, 300);
    f.move(grip);
    f.press(grip);
    f.move(grip + QPoint(10, 10));
    f.move(grip + QPoint(60, 40));
    save(e.grab(), "move.png");
    f.release(grip + QPoint(60, 40));

    const SectionControl* band = e.TablSectionCtrl(12);
    const double edge = band->SectionHeight() - 30;
    f.move(f.at(12, 6000, edge - 150));
    f.move(f.at(12, 6000, edge));
    f.press(f.at(12, 6000, edge));
    f.move(f.at(12, 6000, edge + 300));
    f.move(f.at(12, 6000, edge + 600));
    save(e.grab(), "bandbar.png");
    f.release(f.at(12, 6000, edge + 600));
}

void inPlaceTextAndInsertRectangle(const Save& save)
{
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    e.activateWindow();
    (void)QTest::qWaitForWindowActive(&e);
    const int label = f.add(12, 100, 600, 300, 2000, 400);
    e.Document().SetControlProperty(f.engineControl(label), "Caption", "Customer");
    f.add(12, 109, 3000, 300, 1500, 400);

    const QPoint on = f.on(label, 700, 200);
    f.move(on);
    f.click(on);
    QTest::mouseDClick(e.windowHandle(), Qt::LeftButton, {}, on, NoDoubleClickWithTheLastPress);
    QTest::keyClicks(e.Tools().InPlace().txtInput(), "Customer name");
    save(e.grab(), "inplace.png");
    QTest::keyClick(e.Tools().InPlace().txtInput(), Qt::Key_Return);

    f.host.insertControlType = 1;
    e.SetMouseIcon(302); // as the main window does for the chosen tool
    const QPoint from = f.at(12, 1200, 900), to = f.at(12, 4200, 1350);
    f.move(from);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    QPixmap shot = e.grab();
    // A grab has no pointer: it is drawn where the window system shows it.
    const QCursor cursor = e.picForm()->cursor();
    QPainter(&shot).drawPixmap(to - cursor.hotSpot(), cursor.pixmap());
    save(shot, "insert.png");
    f.release(to);
}

// The first folder of the program's object library dropped on the report
// header; false when the drop did not make the folder's three controls.
bool libraryFolderOnABand(const Save& save)
{
    PanelDrops d;
    d.useLibrary([] {
        QFile file(QStringLiteral(TABULON_EXAMPLES_DIR "/../editor/app/ObjList.XML"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    if (d.library.topLevelItemCount() == 0)
        return false;
    d.library.setCurrentItem(d.library.topLevelItem(0));
    auto data = d.from(&d.library);
    d.drop(d.at(0, 600, 150), data.get());
    if (d.madeAll().size() != 3)
        return false;
    save(d.editor->grab(), "library-drop.png");
    return true;
}

} // namespace

// A control of every kind in three bands, every second one selected; the
// same picture before and after a change of how the surface paints.
void controlsOfEveryKind(const Save& save)
{
    DesignerFixture f;
    SurfaceScene::build(f);
    QApplication::processEvents();
    save(f.editor->grab(), "surface.png");
}

int main(int argc, char** argv)
{
    const testsupport::PrivateSettings settings;
    GuardedApplication app(argc, argv);
    engine::ReportUi::install();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;

    bool written = true;
    const Save save = [&](const QPixmap& picture, const char* name) {
        written = picture.save(out.filePath(QLatin1String(name))) && written;
    };
    selectionRubberBandMoveAndBandBar(save);
    inPlaceTextAndInsertRectangle(save);
    controlsOfEveryKind(save);
    written = libraryFolderOnABand(save) && written;
    return written ? 0 : 1;
}
