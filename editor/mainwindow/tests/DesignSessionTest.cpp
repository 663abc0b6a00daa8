// A user's session on the design surface of the running main window, with
// real mouse and key events: a control inserted from the toolbox is the
// selection the grid shows; the toolbar's place and size read-out follows
// every change of the selection, whatever made it; and the whole session
// of selecting, editing and saving leaves no error line in the log.

#include "MainWindowFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/UtilityDialogs.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/document/UndoStore.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/InPlaceEditor.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/interaction/SidePanelDrag.h"
#include "editor/foundation/EditorLog.h"
#include "editor/sidepanel/SidePanel.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QTreeWidget>

#include <functional>

namespace {

class DesignSessionTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        EditorLog::instance().SetFolder(m_dir.path());
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
        settle();
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        EditorLog::instance().SetFolder(QString());
        MainWindowFixture::TearDown();
    }

    QPoint inBand(int band, QPoint at) const
    {
        return m_editor->TablSectionCtrl(band)->SectionArea()->mapTo(m_main.get(), at);
    }
    // The read-out the toolbar shows for a control of the report.
    static QString readout(double first, double second)
    {
        const auto cm = [](double twips) { return QLocale().toString(vb::twipsToCentimetres(twips), 'f', 2); };
        return cm(first) + QStringLiteral(" x ") + cm(second);
    }
    QString shownPlace(const QString& name) const
    {
        const engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(name);
        return readout(vb::CDbl(control->GetProperty(QStringLiteral("Left"))),
                       vb::CDbl(control->GetProperty(QStringLiteral("Top"))));
    }
    QString shownSize(const QString& name) const
    {
        const engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(name);
        return readout(vb::CDbl(control->GetProperty(QStringLiteral("Width"))),
                       vb::CDbl(control->GetProperty(QStringLiteral("Height"))));
    }
    int gridRowOf(const QString& name) const
    {
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 0; row < grid->Rows(); ++row)
            if (grid->TextMatrix(row, 5) == name)
                return row;
        return -1;
    }
    // The grid's value of a property row, "" without that row.
    QString gridValue(const QString& name) const
    {
        const int row = gridRowOf(name);
        return row < 0 ? QString() : m_main->flxProperties()->TextMatrix(row, 3);
    }
    QStringList errorLines() const
    {
        QFile log(EditorLog::instance().Path());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral(" ERR '"));
    }

    frmReportEditor* m_editor = nullptr;
};

TEST_F(DesignSessionTest, ANewControlIsTheSelectionTheGridShows)
{
    // A band chosen first: the grid shows it.
    m_editor->Tools().Selection().SelectControls(false, -1);
    m_editor->Tools().Selection().SelectSectionBand(false, 23);
    TheProperties().RefreshProperties(false, -1);
    ASSERT_EQ(TheProperties().CurrentType(), QStringLiteral("Section23"));

    // A text box from the toolbox, clicked into the report footer.
    m_main->SetInsertControlType(2);
    const int before = m_editor->TablCtlUBound();
    clickInWindow(inBand(24, QPoint(545, 45)));
    ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
    TablControl* added = m_editor->TablCtl(before + 1);
    ASSERT_TRUE(added);
    // The in-place editor is open on it; Esc leaves it selected.
    if (m_editor->Tools().InPlace().txtInput()->isVisible())
        QTest::keyClick(m_editor->Tools().InPlace().txtInput(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(added->Selected());
    EXPECT_EQ(m_editor->SelCount(), 1);
    EXPECT_EQ(m_editor->LastSelectedControl(), before + 1);
    EXPECT_EQ(m_editor->SelectedSection(), 24) << "the new control's band, as after a click on it";
    EXPECT_EQ(TheProperties().CurrentType(), QStringLiteral("Control109"));
    EXPECT_EQ(gridValue(QStringLiteral("NAME")), added->Tag());
    EXPECT_EQ(m_main->labShowPos()->text(), shownPlace(added->Tag()));
    if (const QString folder = qEnvironmentVariable("TABULON_GRID_SHEET"); !folder.isEmpty())
        m_main->grab().save(folder + QStringLiteral("/inserted.png"));
}

TEST_F(DesignSessionTest, TheReadOutFollowsEveryChangeOfTheSelection)
{
    engine::Report* report = m_editor->Document().Report();
    const int title = firstControlOfType(*m_editor, 100);
    ASSERT_GT(title, 0);
    const QString name = m_editor->TablCtl(title)->Tag();
    clickInWindow(middleOf(*m_editor, title));
    ASSERT_TRUE(m_editor->TablCtl(title)->Selected());
    const QString start = shownPlace(name);
    EXPECT_EQ(m_main->labShowPos()->text(), start);

    // An arrow key moves it; a shifted one makes it wider.
    m_editor->setFocus();
    QTest::keyPress(m_editor, Qt::Key_Right);
    QTest::keyRelease(m_editor, Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_NE(shownPlace(name), start);
    EXPECT_EQ(m_main->labShowPos()->text(), shownPlace(name)) << "arrow key";
    const QString narrow = shownSize(name);
    QTest::keyPress(m_editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyRelease(m_editor, Qt::Key_Right, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_NE(shownSize(name), narrow);
    EXPECT_EQ(m_main->labShowSize()->text(), shownSize(name)) << "shifted arrow key";

    // A grid edit of its top.
    const QString beforeGrid = shownPlace(name);
    settle();
    FlexGrid* grid = m_main->flxProperties();
    const int top = gridRowOf(QStringLiteral("TOP"));
    ASSERT_GE(top, 0);
    grid->SetRow(top);
    m_main->PropertyGrid()->ShowPropertyEditor(true, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_main->PropertyGrid()->txtProperty()->isVisible());
    m_main->PropertyGrid()->txtProperty()->selectAll();
    QTest::keyClicks(m_main->PropertyGrid()->txtProperty(), QStringLiteral("1"));
    QTest::keyClick(m_main->PropertyGrid()->txtProperty(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(shownPlace(name), beforeGrid);
    EXPECT_EQ(m_main->labShowPos()->text(), shownPlace(name)) << "grid edit";

    // Undo and redo.
    m_editor->Document().RunUndoAction(UndoActionUndo);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPlace(name), beforeGrid);
    EXPECT_EQ(m_main->labShowPos()->text(), beforeGrid) << "undo";
    m_editor->Document().RunUndoAction(UndoActionRedo);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_main->labShowPos()->text(), shownPlace(name)) << "redo";

    // A field of the side panel dropped on the detail band.
    QTreeWidget* fields = m_main->sidePanel()->lvwFieldList();
    if (fields->topLevelItemCount() == 0)
        m_main->sidePanel()->ShowFieldList(m_editor);
    ASSERT_GE(fields->topLevelItemCount(), 1);
    fields->clearSelection();
    fields->topLevelItem(0)->setSelected(true);
    std::unique_ptr<QMimeData> data(interaction::SidePanelDragData(fields));
    QWidget* area = m_editor->TablSectionCtrl(12)->SectionArea();
    const QPoint at(400, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(area, &drop);
    QCoreApplication::processEvents();
    const int reference = m_editor->LastSelectedControl() > 0 ? m_editor->LastSelectedControl()
                                                              : m_editor->FirstSelectedControl();
    ASSERT_GT(reference, 0);
    const QString dropped = m_editor->TablCtl(reference)->Tag();
    ASSERT_NE(dropped, name);
    EXPECT_EQ(m_main->labShowPos()->text(), shownPlace(dropped)) << "field drop";
    EXPECT_EQ(m_main->labShowSize()->text(), shownSize(dropped)) << "field drop";

    // Selected, edited and saved: the log holds no error line.
    ASSERT_TRUE(m_editor->SaveReport(m_dir.filePath(QStringLiteral("session.tlp"))));
    EXPECT_EQ(errorLines(), QStringList());
    (void)report;
}

// Wherever the keyboard was, in the grid after typing or in the side panel,
// a click on a design control or a band gives the design surface the keys:
// an arrow key then moves the clicked control at once.
TEST_F(DesignSessionTest, AClickOnTheDesignSurfaceTakesTheKeyboard)
{
    const int label = firstControlOfType(*m_editor, 100);
    const int textBox = firstControlOfType(*m_editor, 109);
    ASSERT_GT(label, 0);
    ASSERT_GT(textBox, 0);
    QTreeWidget* library = m_main->sidePanel()->tvwObjectList();
    ASSERT_TRUE(library->isVisible());
    struct Place {
        const char* name;
        std::function<QWidget*()> focus; // the widget that has the keyboard then
    };
    const Place places[] = {
        {"after typing in the grid",
         [&]() -> QWidget* {
             clickInWindow(middleOf(*m_editor, textBox));
             settle();
             if (!clickGridValue(QStringLiteral("TAG")))
                 return nullptr;
             QTest::keyClicks(m_main->PropertyGrid()->txtProperty(), QStringLiteral("x"));
             return m_main->PropertyGrid()->txtProperty();
         }},
        {"after a click on the side panel",
         [&]() -> QWidget* {
             clickInWindow(library->viewport()->mapTo(m_main.get(), library->viewport()->rect().center()));
             return library;
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QWidget* before = place.focus();
        ASSERT_TRUE(before);
        ASSERT_TRUE(before->hasFocus());

        clickInWindow(middleOf(*m_editor, label));
        ASSERT_TRUE(m_editor->TablCtl(label)->Selected());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && m_editor->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "none");
        const QString name = m_editor->TablCtl(label)->Tag();
        const QString start = shownPlace(name);
        QTest::keyClick(focus, Qt::Key_Right);
        QCoreApplication::processEvents();
        EXPECT_NE(shownPlace(name), start) << "the arrow key moved the clicked control";
        m_editor->Document().RunUndoAction(UndoActionUndo);
        EXPECT_EQ(shownPlace(name), start);

        // A click on a band's empty spot: the keys stay with the surface.
        place.focus();
        clickInWindow(inBand(24, QPoint(545, 45)));
        focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && m_editor->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "none");
    }
}

} // namespace
