// A value the grid refuses ends alike wherever the user presses next, and
// at every try: the box says why once a try, the text stays in its editor to
// be put right, and the press does nothing else: no selection changes, no
// other report or page comes to the front, no ruler strip or gesture is left
// begun. The box opens inside the press and takes its release, as a modal
// box does.

#include "DesignWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/TabStrip.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/TreeView.h"
#include "common/controls/zcToolbar.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"
#include "editor/interaction/GestureController.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each box is a modal window while it is open: the release of the press
// inside which it opened comes while it stands and goes nowhere, as the
// user lets the button go before clicking OK.
class ModalBoxes final : public UtilityGlobal::RecordingDialogProvider {
public:
    QWindow* pressedIn = nullptr;
    QPoint pressedAt;
    bool releaseTaken = false;

    int messageBox(const QString& prompt, int buttons, const QString& title) override
    {
        standInTheWay();
        return RecordingDialogProvider::messageBox(prompt, buttons, title);
    }
    void showMessage(const UtilityGlobal::MessageRequest& request) override
    {
        standInTheWay();
        RecordingDialogProvider::showMessage(request);
    }

private:
    void standInTheWay()
    {
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.setGeometry(0, 0, 40, 40);
        box.show();
        QCoreApplication::processEvents();
        if (pressedIn && !releaseTaken) {
            QTest::mouseRelease(pressedIn, Qt::LeftButton, {}, pressedAt);
            releaseTaken = true;
        }
        box.close();
        QCoreApplication::processEvents();
    }
};

class RefusedPressTest : public DesignWindowFixture {
protected:
    int boxes() const
    {
        return int(m_boxes.callsOf(QStringLiteral("MessageBox")).size() + m_boxes.callsOf(QStringLiteral("ShowMessage")).size());
    }
    // A press of the left button at a point of the main window; its release
    // follows, while a box opened inside the press stands if one did.
    void pressAsUserDoes(QPoint at)
    {
        QWindow* window = m_main->windowHandle();
        QTest::mouseMove(window, at + QPoint(1, 0));
        QTest::mouseMove(window, at);
        m_boxes.pressedIn = window;
        m_boxes.pressedAt = at;
        m_boxes.releaseTaken = false;
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        if (!m_boxes.releaseTaken)
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        m_boxes.pressedIn = nullptr;
        QCoreApplication::processEvents();
        // The main window is active again once the box is gone.
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
    }
    QList<int> selected() const
    {
        QList<int> indices;
        for (int i = 1; i <= m_editor->TablCtlUBound(); ++i)
            if (const TablControl* c = m_editor->TablCtl(i); c && c->Selected())
                indices << i;
        return indices;
    }
    // The guide bars a ruler press shows.
    QStringList guidesShown() const
    {
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            if (m_editor->picResizeVert(i)->isVisible())
                shown << QStringLiteral("vertical %1").arg(i);
            if (m_editor->picResizeHorz(i)->isVisible())
                shown << QStringLiteral("horizontal %1").arg(i);
        }
        return shown;
    }
    QString treeSelection() const
    {
        const Node* node = tree()->SelectedItem();
        return node ? node->Key() : QString();
    }
    QLineEdit* textBox() const { return m_main->PropertyGrid()->txtProperty(); }

    ModalBoxes m_boxes;
    UtilityGlobal::ScopedDialogProvider m_scopedBoxes{&m_boxes};
};

// Every way a press, a key or a close can take the user elsewhere, with a
// text the grid refuses in its editor, tried twice.
TEST_F(RefusedPressTest, ARefusedValueStopsThePressWhereverItLands)
{
    // A second report, so that a tab leads elsewhere; then the sample again.
    TheApplication().NewReportWindow();
    settle();
    frmReportEditor* other = m_main->ActiveReportEditor();
    ASSERT_TRUE(other && other != m_editor);
    ASSERT_EQ(m_main->tbsReports()->Tabs().Count(), 2);
    const auto tabOf = [this](frmReportEditor* editor) {
        for (int i = 0; i < m_main->tbsReports()->Tabs().Count(); ++i)
            if (m_main->tbsReports()->Tabs().Item(i + 1).Key() == QStringLiteral("R%1").arg(editor->Document().Report()->ReportID()))
                return i;
        return -1;
    };
    const auto tabPoint = [this](int tab) { return m_main->tbsReports()->mapTo(m_main.get(), m_main->tbsReports()->tabRect(tab).center()); };
    pressAsUserDoes(tabPoint(tabOf(m_editor)));
    settle();
    ASSERT_EQ(m_main->ActiveReportEditor(), m_editor);
    showStructureAndProperties();

    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    const int logo = indexOf(*m_editor, QStringLiteral("Logo"));
    ASSERT_GT(title, 0);
    ASSERT_GT(logo, 0);
    const int band = m_editor->TablCtl(title)->SectionType();

    // A press at a point, or another step of the user's.
    struct Way {
        std::string way;
        std::function<QPoint()> at;
        std::function<void()> step = {};
    };
    std::vector<Way> ways = {
        {"another control", [&] { return middleOf(*m_editor, logo); }},
        {"the empty part of a band",
         [&] {
             QWidget* area = m_editor->TablSectionCtrl(band)->SectionArea();
             return area->mapTo(m_main.get(), QPoint(area->width() - 4, area->height() - 4));
         }},
        {"a band's bar",
         [&] {
             QWidget* bar = m_editor->TablSectionCtrl(band)->HeaderSurface();
             return bar->mapTo(m_main.get(), QPoint(200, bar->height() / 2));
         }},
        {"the grey area",
         [&] {
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             return surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12));
         }},
        {"the top ruler",
         [&] {
             Ruler* ruler = m_editor->rlrReport();
             return ruler->mapTo(m_main.get(), QPoint(ruler->width() / 3, ruler->height() / 2));
         }},
        {"a band's ruler",
         [&] {
             Ruler* ruler = m_editor->rlrSection(band);
             return ruler->mapTo(m_main.get(), QPoint(ruler->width() / 2, ruler->height() / 2));
         }},
        {"the structure tree",
         [&] {
             Node* node = tree()->Nodes().Find(QStringLiteral("Logo"));
             node->EnsureVisible();
             return tree()->viewport()->mapTo(m_main.get(), tree()->visualItemRect(node).center());
         }},
        {"another report's tab", [&] { return tabPoint(tabOf(other)); }},
        {"a toolbar button",
         [&] {
             ToolbarButton& bold = m_main->tlbMain(1)->Buttons().Item(QStringLiteral("FONTBOLD"));
             return centreOf(bold.Widget());
         }},
        {"the menu bar",
         [&] {
             QMenuBar* bar = m_main->mnuMain();
             return bar->mapTo(m_main.get(), bar->actionGeometry(bar->actions().constFirst()).center());
         }},
        {"the close button",
         [&] {
             ToolbarButton& close = m_main->tlbMain(0)->Buttons().Item(QStringLiteral("CLOSE"));
             return centreOf(close.Widget());
         }},
        {"another row of the grid",
         [&] {
             FlexGrid* grid = m_main->flxProperties();
             const int row = gridRowOf(QStringLiteral("TOP"));
             EXPECT_TRUE(grid->RowIsVisible(row));
             const QPoint at((grid->ColPos(3) - grid->ColPos(0)) / vb::TwipsPerPixel + 8,
                             (grid->RowPos(row) - grid->RowPos(grid->TopRow())) / vb::TwipsPerPixel + 4);
             return grid->viewport()->mapTo(m_main.get(), at);
         }},
        {"the preview key", {}, [this] { QTest::keyClick(textBox(), Qt::Key_F5); }},
    };
    // Every tab of the side panel, the one in front included.
    for (QTabBar* strip : {m_main->sidePanel()->tbsProps(), m_main->sidePanel()->tbsObjects()}) {
        for (int i = 0; strip->isVisible() && i < strip->count(); ++i)
            ways.push_back({"the side panel's tab " + strip->tabText(i).toStdString(),
                            [this, strip, i] { return strip->mapTo(m_main.get(), strip->tabRect(i).center()); }});
    }
    ways.push_back({"closing the main window", {}, [this] { m_main->close(); }});
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        clickControl(title);
        ASSERT_EQ(selected(), QList<int>{title});
        const auto left = m_editor->TablCtl(title)->ControlLeft();
        const bool bold = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(title)->Tag())->GetProperty(QStringLiteral("FontBold")).toBool();
        ASSERT_TRUE(clickGridValue(QStringLiteral("LEFT")));
        QLineEdit* box = textBox();
        ASSERT_TRUE(box && box->isVisible());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("qq"));
        QCoreApplication::processEvents();
        const QString treeBefore = treeSelection();
        const bool couldUndo = m_editor->Document().CanUndo();
        const int pages = m_main->Session().PanelPages();
        m_boxes.calls.clear();

        // A second try is no answer to the box: it is told again.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt == 1 ? "first try" : "second try");
            if (way.at) {
                pressAsUserDoes(way.at());
            } else {
                way.step();
                QCoreApplication::processEvents();
                // The main window is active again once a box is gone.
                m_main->activateWindow();
                (void)QTest::qWaitForWindowActive(m_main.get());
            }
            settle();
            ASSERT_TRUE(m_main->isVisible()) << "the main window stays";

            EXPECT_EQ(boxes(), attempt) << "the refusal is told once a try";
            if (!m_boxes.calls.empty())
                EXPECT_EQ(m_boxes.calls.front().args, m_boxes.calls.back().args) << "each try is told the same refusal";
            EXPECT_TRUE(box->isVisible()) << "the editor stays open";
            EXPECT_EQ(box->text(), QStringLiteral("qq")) << "the text stays to be put right";
            EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard is back in the editor";
            EXPECT_EQ(m_main->ActiveReportEditor(), m_editor) << "no other report comes to the front";
            EXPECT_FALSE(m_editor->PreviewVisible());
            EXPECT_EQ(m_main->Session().PanelPages(), pages) << "the side panel keeps its page";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opens";
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            EXPECT_EQ(selected(), QList<int>{title}) << "the selection stays";
            EXPECT_EQ(treeSelection(), treeBefore);
            EXPECT_EQ(guidesShown(), QStringList()) << "no ruler strip is begun";
            EXPECT_FALSE(m_editor->Tools().Gestures().LeftButtonDown()) << "no gesture is begun";
            EXPECT_FALSE(m_editor->Tools().Gestures().RubberBandActive());
            EXPECT_EQ(m_editor->TablCtl(title)->ControlLeft(), left);
            EXPECT_EQ(m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(title)->Tag())->GetProperty(QStringLiteral("FontBold")).toBool(), bold);
            EXPECT_EQ(m_editor->Document().CanUndo(), couldUndo);
            EXPECT_EQ(m_boxes.callsOf(QStringLiteral("ShowError")).size(), 0u);
        }

        // Esc gives the text up; the window is as before.
        if (box->isVisible())
            QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (m_main->Session().PanelPages() != pages)
            showStructureAndProperties();
        if (m_main->ActiveReportEditor() != m_editor) {
            pressAsUserDoes(tabPoint(tabOf(m_editor)));
            settle();
        }
    }
}


// A text the grid refused, whichever way it was refused, stays in its open
// editor with the keyboard; its correction is written by every way that
// ends an edit, once, and a still-wrong text is told once more and kept.
// Alike for a text box, a list and a colour row.
TEST_F(RefusedPressTest, ACorrectedValueIsWrittenByEveryWayOut)
{
    showStructureAndProperties();
    const int title = indexOf(*m_editor, QStringLiteral("Titel"));
    ASSERT_GT(title, 0);
    const auto greyArea = [this] {
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        return surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12));
    };
    const auto value = [this, title](const char* property) {
        return m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(title)->Tag())->GetProperty(QLatin1String(property)).toString();
    };
    enum class Way { Enter, Tab, ShiftTab, Press };
    const struct {
        const char* row;
        const char* property;
        const char* wrong;
        const char* right;
    } rows[] = {
        {"LEFT", "Left", "qq", "5"},
        {"FONTSIZE", "FontSize", "xx", "13"},
        {"FORECOLOR", "ForeColor", "xyz", "255"},
    };
    const struct {
        const char* name;
        Way refuse;
        Way correct;
    } cases[] = {
        {"refused by Enter, put right by Enter", Way::Enter, Way::Enter},
        {"refused by Enter, put right by Tab", Way::Enter, Way::Tab},
        {"refused by Enter, put right by Shift+Tab", Way::Enter, Way::ShiftTab},
        {"refused by Enter, put right by a press", Way::Enter, Way::Press},
        {"refused by Tab, put right by Enter", Way::Tab, Way::Enter},
        {"refused by a press, put right by Enter", Way::Press, Way::Enter},
        {"refused by a press, put right by Tab", Way::Press, Way::Tab},
        {"refused by a press, put right by a press", Way::Press, Way::Press},
    };
    const auto leave = [&](QWidget* editor, Way way) {
        switch (way) {
        case Way::Enter:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case Way::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case Way::ShiftTab:
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Way::Press:
            pressAsUserDoes(greyArea());
            break;
        }
        settle();
        // The main window is active again once a box is gone.
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        QCoreApplication::processEvents();
    };
    for (const auto& row : rows) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(row.row) + ", " + c.name);
            clickControl(title);
            ASSERT_EQ(selected(), QList<int>{title});
            const QString before = value(row.property);
            ASSERT_TRUE(clickGridValue(QLatin1String(row.row)));
            // The keyboard's widget; a list's typed text lies in its line.
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && m_main->fraProps()->isAncestorOf(editor));
            auto* combo = qobject_cast<QComboBox*>(editor);
            QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(editor);
            ASSERT_TRUE(line) << editor->metaObject()->className();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QLatin1String(row.wrong));
            m_boxes.calls.clear();

            leave(editor, c.refuse);
            EXPECT_EQ(boxes(), 1) << "the refusal is told once";
            EXPECT_TRUE(line->isVisible()) << "the editor stays open";
            EXPECT_EQ(line->text(), QLatin1String(row.wrong)) << "the text stays to be put right";
            EXPECT_EQ(QApplication::focusWidget(), editor) << "the keyboard is back in the editor";

            // The same wrong text again: told again, kept again.
            leave(editor, Way::Enter);
            EXPECT_EQ(boxes(), 2) << "a still-wrong text is told";
            EXPECT_TRUE(line->isVisible());
            EXPECT_EQ(line->text(), QLatin1String(row.wrong));
            EXPECT_EQ(value(row.property), before);

            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QLatin1String(row.right));
            leave(editor, c.correct);
            EXPECT_EQ(boxes(), 2) << "a good value is written without a word";
            EXPECT_NE(value(row.property), before) << "the correction is written";
            if (QLatin1String(row.row) == QLatin1String("LEFT"))
                EXPECT_NEAR(vb::twipsToCentimetres(m_editor->TablCtl(title)->ControlLeft()), 5.0, 0.01);
            EXPECT_FALSE(line->isVisible() && line->text() == QLatin1String(row.wrong));

            // One step takes the correction back.
            if (editor->isVisible())
                QTest::keyClick(editor, Qt::Key_Escape);
            clickControl(title);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
            settle();
            EXPECT_EQ(value(row.property), before) << "the correction is one step";
        }
    }
}

} // namespace
