// A press and release with a mouse that did not move between them is a
// click: whatever it pressed on (a grab handle, a line's end, a control's
// body, a band's lower edge, an empty spot), it changes nothing in the
// report, with the grid's snapping on or off and with one control or several
// selected. A drag, however short, still resizes.

#include "DesignWindowFixture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/document/ReportDocument.h"
#include "editor/interaction/GridPosition.h"
#include "editor/interaction/SelectionTool.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

class StillClickTest : public DesignWindowFixture {
protected:
    // Two rectangles and a falling line in the free part of the report
    // header, each edge off the grid and off whole pixels.
    void makeScene()
    {
        const auto control = [](qint32 type, const QString& name, qint32 left, qint32 top, qint32 width, qint32 height) {
            ReportDocument::NewControl made;
            made.type = type;
            made.name = name;
            made.properties = {{QStringLiteral("Left"), left},   {QStringLiteral("Top"), top},
                               {QStringLiteral("Width"), width}, {QStringLiteral("Height"), height}};
            return made;
        };
        ReportDocument& document = m_editor->Document();
        document.InitNewUndoGroup();
        document.InsertControls(engine::SectionReportHeader,
                                {control(engine::ControlTypeRectangle, QStringLiteral("Erster"), 6203, 107, 807, 393),
                                 control(engine::ControlTypeRectangle, QStringLiteral("Zweiter"), 7403, 107, 807, 393),
                                 control(engine::ControlTypeLine, QStringLiteral("Strich"), 6203, 653, 1807, 143)});
        document.InitNewUndoGroup();
        m_editor->Tools().Selection().SelectControls(false, -1);
        QCoreApplication::processEvents();
        settle();
    }
    TablControl* named(const char* name) { return m_editor->TablCtl(indexOf(*m_editor, QLatin1String(name))); }
    // The scene's controls back where they were made.
    void placeScene()
    {
        m_editor->Document().InitNewUndoGroup();
        m_editor->Document().SetControlsGeometry({{QStringLiteral("Erster"), 6203, 107, 807, 393},
                                                  {QStringLiteral("Zweiter"), 7403, 107, 807, 393},
                                                  {QStringLiteral("Strich"), 6203, 653, 1807, 143}});
        m_editor->Document().InitNewUndoGroup();
        QCoreApplication::processEvents();
        settle();
    }
    // A point of a design control's extender, counted from its top left
    // corner, or from its bottom right one for negative figures.
    QPoint at(const char* name, int x, int y)
    {
        const TablControl* c = named(name);
        return c->mapTo(m_main.get(), QPoint(x < 0 ? c->width() + x : x, y < 0 ? c->height() + y : y));
    }
    // The pointer comes to rest at a point; the button goes down and up
    // there with no move in between.
    void stillClick(QPoint p)
    {
        QWindow* window = m_main->windowHandle();
        QTest::mouseMove(window, p + QPoint(1, 0));
        QTest::mouseMove(window, p);
        QCoreApplication::processEvents();
        QTest::mousePress(window, Qt::LeftButton, {}, p);
        QTest::mouseRelease(window, Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
        settle();
    }
    // What the report holds and what its history and changed mark say.
    QStringList state()
    {
        QStringList held;
        engine::Report* report = m_editor->Document().Report();
        for (const char* name : {"Erster", "Zweiter", "Strich"}) {
            engine::ReportControl* control = report->Controls()->Item(QLatin1String(name));
            if (!control) {
                held << QStringLiteral("%1 missing").arg(QLatin1String(name));
                continue;
            }
            QStringList values;
            for (const char* property : {"Left", "Top", "Width", "Height", "SlantUp", "SectionType"})
                values << vb::CStr(control->GetProperty(QLatin1String(property)));
            held << QLatin1String(name) + QLatin1Char(' ') + values.join(QLatin1Char(','));
        }
        held << QStringLiteral("band height %1")
                    .arg(vb::CStr(report->Sections()->Item(engine::SectionReportHeader)->GetProperty(QStringLiteral("Height"))));
        const UndoStore& undo = m_editor->Document().Undo();
        held << QStringLiteral("undo %1 %2 %3")
                    .arg(m_editor->Document().CanUndo())
                    .arg(undo.CurrentGroup())
                    .arg(undo.RecordCount(undo.CurrentGroup()));
        held << QStringLiteral("changed %1").arg(m_editor->Document().Changed());
        return held;
    }
    QStringList selectedNames() const { return DesignWindowFixture::selectedNames(*m_editor); }
};

TEST_F(StillClickTest, AClickWithoutAMoveLeavesTheReportAsItWas)
{
    const auto select = [&](std::initializer_list<const char*> names) {
        m_editor->Tools().Selection().SelectControls(false, -1);
        bool first = true;
        for (const char* name : names) {
            // A line takes the mouse along its stroke only.
            if (named(name)->ControlType() == engine::ControlTypeLine)
                clickInWindow(at(name, 4, 4));
            else
                clickControl(indexOf(*m_editor, QLatin1String(name)), first ? Qt::KeyboardModifiers{} : Qt::ShiftModifier);
            first = false;
        }
        settle();
    };
    const struct {
        const char* name;
        std::function<QPoint()> prepare; // selects and answers where the click goes
        QStringList selectedAfter;
    } cases[] = {
        {"the bottom right handle of a selected control",
         [&] {
             select({"Erster"});
             return at("Erster", -3, -3);
         },
         {QStringLiteral("Erster")}},
        {"the top left handle of a selected control",
         [&] {
             select({"Erster"});
             return at("Erster", 3, 3);
         },
         {QStringLiteral("Erster")}},
        {"the right middle handle of one of several selected controls",
         [&] {
             select({"Erster", "Zweiter"});
             return at("Zweiter", -3, named("Zweiter")->height() / 2);
         },
         {QStringLiteral("Erster"), QStringLiteral("Zweiter")}},
        {"an end of a selected line",
         [&] {
             select({"Strich"});
             return at("Strich", -3, -3);
         },
         {QStringLiteral("Strich")}},
        {"the other end of a selected line",
         [&] {
             select({"Strich"});
             return at("Strich", 3, 3);
         },
         {QStringLiteral("Strich")}},
        {"the body of a selected control",
         [&] {
             select({"Erster"});
             return middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Erster")));
         },
         {QStringLiteral("Erster")}},
        {"the body of one of several selected controls",
         [&] {
             select({"Erster", "Zweiter"});
             return middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Zweiter")));
         },
         {QStringLiteral("Zweiter")}},
        {"the body of a control not selected",
         [&] {
             select({"Zweiter"});
             return middleOf(*m_editor, indexOf(*m_editor, QStringLiteral("Erster")));
         },
         {QStringLiteral("Erster")}},
        {"the lower edge of a band",
         [&] {
             select({});
             const QWidget* area = m_editor->TablSectionCtrl(engine::SectionReportHeader)->SectionArea();
             return area->mapTo(m_main.get(), QPoint(area->width() / 3, area->height() - 1));
         },
         {}},
        {"an empty spot of a band, a rubber band of no size",
         [&] {
             select({"Erster"});
             const QPoint left = at("Erster", -1, 10);
             const QPoint right = at("Zweiter", 0, 10);
             return QPoint((left.x() + right.x()) / 2, left.y());
         },
         {}},
    };
    makeScene();
    for (const bool snap : {true, false}) {
        placeScene();
        ASSERT_TRUE(named("Erster") && named("Zweiter") && named("Strich"));
        m_editor->Document().SetEditorSetting(QStringLiteral("AlignToGrid"), snap);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (snap ? ", snapping to the grid" : ", not snapping"));
            const QPoint where = c.prepare();
            m_editor->Document().SetChanged(false);
            const QStringList before = state();
            stillClick(where);
            EXPECT_EQ(state(), before);
            EXPECT_EQ(selectedNames(), c.selectedAfter);
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A drag of a grab handle by a single pixel is a resize, snapped to the
// grid when the report snaps.
TEST_F(StillClickTest, AOnePixelDragOfAHandleStillResizes)
{
    makeScene();
    TablControl* first = named("Erster");
    ASSERT_TRUE(first);
    engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(QStringLiteral("Erster"));
    ASSERT_TRUE(control);
    for (const bool snap : {true, false}) {
        SCOPED_TRACE(snap ? "snapping to the grid" : "not snapping");
        m_editor->Document().SetEditorSetting(QStringLiteral("AlignToGrid"), snap);
        clickControl(indexOf(*m_editor, QStringLiteral("Erster")));
        m_editor->Document().SetChanged(false);
        const qint32 width = vb::CLng(control->GetProperty(QStringLiteral("Width")));
        const QPoint handle = at("Erster", -3, first->height() / 2);
        drawInWindow(handle, handle + QPoint(1, 0));
        settle();
        const qint32 resized = vb::CLng(control->GetProperty(QStringLiteral("Width")));
        EXPECT_NE(resized, width);
        EXPECT_TRUE(m_editor->Document().Changed());
        if (snap)
            EXPECT_EQ(resized, interaction::GridPosition(resized, interaction::GridHorizontal, interaction::GridOptions{true, 57, 57}, false))
                << "on the grid";
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
