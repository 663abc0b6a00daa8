// Pictures of in-place editing and of an insert drag, for looking at: set
// TABULON_INTERACTION_SHEET to a folder to get them.

#include "DesignerFixture.h"

#include "common/engine/ReportControl.h"
#include "editor/design/DesignCursors.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A double-click's first press lies this far (ms of the test clock) after
// the last press, so that the two never make a double-click of their own.
constexpr int NoDoubleClickWithTheLastPress = 1000;

TEST(InteractionPictures, InPlaceTextAndInsertRectangle)
{
    const QString folder = qEnvironmentVariable("TABULON_INTERACTION_SHEET");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TABULON_INTERACTION_SHEET to a folder to get the pictures";
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    e.activateWindow();
    (void)QTest::qWaitForWindowActive(&e);
    const int label = f.add(12, 100, 600, 300, 2000, 400);
    e.Document().SetControlProperty(f.engineControl(label), label, "Caption", "Customer");
    f.add(12, 109, 3000, 300, 1500, 400);

    const QPoint on = f.on(label, 700, 200);
    f.move(on);
    f.click(on);
    QTest::mouseDClick(e.windowHandle(), Qt::LeftButton, {}, on, NoDoubleClickWithTheLastPress);
    QTest::keyClicks(e.txtInput(), "Customer name");
    e.grab().save(folder + "/inplace.png");
    QTest::keyClick(e.txtInput(), Qt::Key_Return);

    f.host.insertControlType = 1;
    const QPoint from = f.at(12, 1200, 900), to = f.at(12, 4200, 1350);
    f.move(from);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    QPixmap shot = e.grab();
    // The pointer shows where the window system puts it; a grab has none.
    if (const auto cursor = DesignCursors::LoadCursor(302)) {
        QPainter painter(&shot);
        const QPixmap picture = cursor->pixmap();
        painter.drawPixmap(to - cursor->hotSpot(), picture);
    }
    shot.save(folder + "/insert.png");
    f.release(to);
    SUCCEED();
}

} // namespace
