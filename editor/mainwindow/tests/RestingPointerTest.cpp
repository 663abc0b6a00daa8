// A click with a mouse that did not move goes to what lies under the
// pointer when the button goes down, whatever the keys, an undo or a
// delete changed there since the pointer came to rest.

#include "DesignWindowFixture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportControl.h"
#include "editor/design/SectionControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/SelectionTool.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

// Each round of a test builds its own scene with makeScene, changes it through the user's keys and
// clicks, and clears it again with removeScene, so every case meets the same starting layout.
class RestingPointerTest : public DesignWindowFixture {
protected:
    // A filled rectangle and an opaque label lying on it, in the free part
    // of the report header, the label in front.
    struct Scene {
        // The round number ends each name, so a round's names never meet those of a scene deleted
        // earlier.
        QString rectangle;
        QString label;
    };
    Scene makeScene(int round)
    {
        const auto control = [](qint32 type, const QString& name, qint32 left, qint32 top, qint32 width, qint32 height) {
            ReportDocument::NewControl made;
            made.type = type;
            made.name = name;
            // The label lies wholly on the rectangle: across 6500 to 7700 within 6200 to 8000,
            // down 200 to 500 within 100 to 600.
            made.properties = {{QStringLiteral("Left"), left},     {QStringLiteral("Top"), top},
                               {QStringLiteral("Width"), width},   {QStringLiteral("Height"), height},
                               {QStringLiteral("BackStyle"), 1},   {QStringLiteral("BackColor"), 0xC0FFC0}};
            return made;
        };
        const Scene scene{QStringLiteral("Unterlage%1").arg(round), QStringLiteral("Auflage%1").arg(round)};
        ReportDocument& document = m_editor->Document();
        document.InitNewUndoGroup();
        // The rectangle comes first in the list, which leaves the label in front.
        document.InsertControls(engine::SectionReportHeader,
                                {control(engine::ControlTypeRectangle, scene.rectangle, 6200, 100, 1800, 500),
                                 control(engine::ControlTypeLabel, scene.label, 6500, 200, 1200, 300)});
        // A fresh undo group after the insertion keeps a case's Ctrl+Z to that case's own edit, so
        // it never takes the scene away.
        document.InitNewUndoGroup();
        // Nothing stays selected from the round before.
        m_editor->Tools().Selection().SelectControls(false, -1);
        QCoreApplication::processEvents();
        settle();
        return scene;
    }
    void removeScene(const Scene& scene)
    {
        QStringList names;
        // A case may already have deleted the label; only names still found, with an index above
        // zero, go to DeleteControls.
        for (const QString& name : {scene.rectangle, scene.label})
            if (indexOf(*m_editor, name) > 0)
                names << name;
        m_editor->Document().InitNewUndoGroup();
        m_editor->Document().DeleteControls(names);
        QCoreApplication::processEvents();
        settle();
    }
    QPoint middleOfNamed(const QString& name) { return middleOf(*m_editor, indexOf(*m_editor, name)); }
    // A key where the keyboard is, as the user's keys go.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // A failed ASSERT here ends only this helper, not the test; the failure is still reported.
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // A press and release where the pointer rests, with no move before.
    void clickInPlace(QPoint at)
    {
        QWindow* window = m_main->windowHandle();
        // No mouseMove comes before the press, so the editor must find the control under the
        // pointer as the button goes down, not from a hover seen earlier.
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        settle();
    }
    QStringList selectedNames() const { return DesignWindowFixture::selectedNames(*m_editor); }
};

// The pointer comes to rest over the label; something changes what lies
// there; a click without a move selects what lies there now.
TEST_F(RestingPointerTest, AClickWithoutAMoveGoesToWhatLiesUnderThePointerNow)
{
    enum class Now { Rectangle, Label, Nothing };
    const struct {
        const char* name;
        // Leaves the pointer resting where the next click goes.
        std::function<QPoint(const Scene&)> change;
        Now expected;
    } cases[] = {
        {"the label sent to the back",
         [&](const Scene& s) {
             clickControl(indexOf(*m_editor, s.label));
             key(Qt::Key_K, Qt::ControlModifier);
             // Both controls have the same middle, (7100, 350), so the pointer rests over the
             // label's place while the rectangle, sent in front by Ctrl+K, is what lies there.
             return middleOfNamed(s.rectangle);
         },
         Now::Rectangle},
        {"the rectangle brought to the front",
         [&](const Scene& s) {
             const QPoint rest = middleOfNamed(s.label);
             // The rectangle chosen beside the label, the pointer back over the label.
             clickInWindow(rest + QPoint(0, vb::twipsToPixels(210)));
             // The one-pixel move aside and back leaves the last hover over the label before
             // Ctrl+J brings the rectangle to the front.
             QTest::mouseMove(m_main->windowHandle(), rest + QPoint(1, 0));
             QTest::mouseMove(m_main->windowHandle(), rest);
             key(Qt::Key_J, Qt::ControlModifier);
             return rest;
         },
         Now::Rectangle},
        {"the label moved away with the arrow keys",
         [&](const Scene& s) {
             const QPoint rest = middleOfNamed(s.label);
             clickControl(indexOf(*m_editor, s.label));
             // Twelve steps down take the label off the resting point, uncovering the rectangle
             // there.
             for (int i = 0; i < 12; ++i)
                 key(Qt::Key_Down);
             return rest;
         },
         Now::Rectangle},
        {"the label's move to the back undone",
         [&](const Scene& s) {
             const QPoint rest = middleOfNamed(s.label);
             clickControl(indexOf(*m_editor, s.label));
             key(Qt::Key_K, Qt::ControlModifier);
             clickInWindow(rest); // the rectangle, now in front
             // Undoing the Ctrl+K puts the label back in front, though the last click there chose
             // the rectangle.
             key(Qt::Key_Z, Qt::ControlModifier);
             return rest;
         },
         Now::Label},
        {"the label's move to the back undone and redone",
         [&](const Scene& s) {
             const QPoint rest = middleOfNamed(s.label);
             clickControl(indexOf(*m_editor, s.label));
             key(Qt::Key_K, Qt::ControlModifier);
             key(Qt::Key_Z, Qt::ControlModifier);
             // Redo sends the label to the back again, so the rectangle lies on top.
             key(Qt::Key_Y, Qt::ControlModifier);
             return rest;
         },
         Now::Rectangle},
        {"the label deleted",
         [&](const Scene& s) {
             const QPoint rest = middleOfNamed(s.label);
             clickControl(indexOf(*m_editor, s.label));
             key(Qt::Key_Delete);
             return rest;
         },
         Now::Rectangle},
        {"the label deleted and the delete undone",
         [&](const Scene& s) {
             const QPoint rest = middleOfNamed(s.label);
             clickControl(indexOf(*m_editor, s.label));
             key(Qt::Key_Delete);
             // Undoing the delete brings the label back in front of the rectangle.
             key(Qt::Key_Z, Qt::ControlModifier);
             return rest;
         },
         Now::Label},
        {"a text box moved away from the pointer with the arrow keys",
         [&](const Scene&) {
             const int title = indexOf(*m_editor, QStringLiteral("Titel"));
             const TablControl* control = m_editor->TablCtl(title);
             // (20, 3) in the control's own coordinates, mapped into the main window, is where the
             // text box lies before it moves.
             const QPoint rest = control->mapTo(m_main.get(), QPoint(20, 3));
             clickInWindow(rest);
             EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Titel")});
             for (int i = 0; i < 12; ++i)
                 key(Qt::Key_Down);
             return rest;
         },
         Now::Nothing},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rounds count from 1, so the first scene's names end in 1.
        const Scene scene = makeScene(++round);
        // Stops the whole test if the scene was not built, since every later step looks the label
        // up.
        ASSERT_GT(indexOf(*m_editor, scene.label), 0);
        const QPoint rest = c.change(scene);
        clickInPlace(rest);
        switch (c.expected) {
        case Now::Rectangle: EXPECT_EQ(selectedNames(), QStringList{scene.rectangle}); break;
        case Now::Label: EXPECT_EQ(selectedNames(), QStringList{scene.label}); break;
        case Now::Nothing:
            EXPECT_EQ(selectedNames(), QStringList());
            EXPECT_TRUE(m_editor->TablSectionCtrl(engine::SectionReportHeader)->Selected()) << "the band under the pointer";
            break;
        }
        // Each round removes its scene, so the next scene goes on an empty spot.
        removeScene(scene);
    }
    // Checked once, after every round, so an error box raised by any case fails the test.
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
