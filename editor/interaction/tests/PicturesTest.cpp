// Pictures of the gestures as a user sees them, for looking at: set
// TABULON_INTERACTION_SHEET to a folder to get them.

#include "DesignerFixture.h"

#include "common/vb/Colors.h"
#include "editor/design/SectionControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/RulerController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(InteractionPictures, SelectionRubberBandMoveAndBandBar)
{
    // Without the folder the test is skipped, so ordinary runs write no files.
    const QString folder = qEnvironmentVariable("TABULON_INTERACTION_SHEET");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TABULON_INTERACTION_SHEET to a folder to get the pictures";
    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    // Set before anything is drawn, so the pictures use this selection colour.
    f.options.ControlSelectionColor = vb::vbHighlight; // as the program starts
    const int a = f.add(12, 100, 600, 300, 1500, 600);
    const int b = f.add(12, 109, 3000, 300, 1500, 600);
    f.add(0, 100, 600, 300, 2500, 600);
    f.add(24, 101, 600, 300, 2500, 900, 0);
    // Saves the editor window as it is drawn at that moment.
    const auto shot = [&](const char* name) { e.grab().save(folder + QLatin1Char('/') + QLatin1String(name)); };

    // A click, then a Shift-click, selects both labels before the rulers are marked.
    f.click(f.on(a, 700, 300));
    f.click(f.on(b, 700, 300), Qt::ShiftModifier);
    e.Tools().Rulers().MarkSelectionOnRulers(0, 0);
    shot("selection.png");

    const QPoint from = f.at(12, 300, 100), to = f.at(12, 4000, 1200);
    f.move(from);
    f.press(from);
    f.move((from + to) / 2);
    f.move(to);
    // Taken while the button is down, so the picture shows the rubber band before the release ends
    // it.
    shot("rubberband.png");
    f.release(to);

    const QPoint grip = f.on(a, 700, 300);
    f.move(grip);
    f.press(grip);
    f.move(grip + QPoint(10, 10));
    f.move(grip + QPoint(60, 40));
    shot("move.png");
    f.release(grip + QPoint(60, 40));

    const SectionControl* band = e.TablSectionCtrl(12);
    // 30 twips above the band's bottom, where the press grabs the band bar; the drag pulls it 600
    // twips down.
    const double edge = band->SectionHeight() - 30;
    f.move(f.at(12, 6000, edge - 150));
    f.move(f.at(12, 6000, edge));
    f.press(f.at(12, 6000, edge));
    f.move(f.at(12, 6000, edge + 300));
    f.move(f.at(12, 6000, edge + 600));
    shot("bandbar.png");
    f.release(f.at(12, 6000, edge + 600));
    // There is nothing to compare; the pictures are the only result.
    SUCCEED();
}

} // namespace
