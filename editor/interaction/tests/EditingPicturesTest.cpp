// Pictures of in-place editing and of an insert drag, for looking at: set
// TABULON_INTERACTION_SHEET to a folder to get them.

#include "DesignerFixture.h"

#include "common/engine/ReportControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"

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
    e.Document().SetControlProperty(f.engineControl(label), "Caption", "Customer");
    f.add(12, 109, 3000, 300, 1500, 400);

    const QPoint on = f.on(label, 700, 200);
    f.move(on);
    f.click(on);
    QTest::mouseDClick(e.windowHandle(), Qt::LeftButton, {}, on, NoDoubleClickWithTheLastPress);
    QTest::keyClicks(e.Tools().InPlace().txtInput(), "Customer name");
    e.grab().save(folder + "/inplace.png");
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
    shot.save(folder + "/insert.png");
    f.release(to);
    SUCCEED();
}

} // namespace
