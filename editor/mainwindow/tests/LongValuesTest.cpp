// A value of megabytes (a caption of 2 MB of words, a pasted text of 5 MB)
// in the running main window: a click on its control or the paste costs what
// the same step costs with a short text, within a generous factor, and
// every view (status bar, grid, structure tree, tooltips, design control)
// lays out only the start it can show, while the report keeps it whole.

#include "DesignWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/ShownText.h"
#include "common/controls/TreeView.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportXml.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <time.h>

#include <algorithm>

namespace {

// The CPU time of this thread: what the user's step made the program do,
// whatever else runs on the machine.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Words, blanks between them, about `length` characters.
QString wordsOf(qsizetype length)
{
    static const char* const words[] = {"Lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
    QString text;
    text.reserve(length + 16);
    for (size_t i = 0; text.size() < length; ++i) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1String(words[i % std::size(words)]);
    }
    return text;
}

// A generous factor over the short text's cost, and a floor for a machine
// where a short step costs next to nothing. Before, a 2 MB caption cost
// seconds a click.
constexpr double CostFactor = 6;
constexpr double CostFloorSeconds = 0.3;

class LongValuesTest : public DesignWindowFixture {
protected:
    int indexOf(const QString& name) const { return DesignWindowFixture::indexOf(*m_editor, name); }
    // The CPU time of a click on a design control, until the panels have
    // followed and painted.
    double clickCost(int index)
    {
        const double start = threadSeconds();
        clickControl(index);
        settle();
        QCoreApplication::processEvents();
        return threadSeconds() - start;
    }
};

TEST_F(LongValuesTest, AClickOnACaptionOfMegabytesCostsWhatAClickOnAShortOneCosts)
{
    showStructureAndProperties();
    const int longLabel = indexOf(QStringLiteral("Titel"));
    const int shortLabel = indexOf(QStringLiteral("KopfArtikel"));
    ASSERT_GT(longLabel, 0);
    ASSERT_GT(shortLabel, 0);
    // Clicks to and fro between the two labels, the cheapest of three
    // rounds after one not counted.
    const auto roundCost = [&] {
        clickCost(shortLabel);
        clickCost(longLabel);
        double cheapest = 1e9;
        for (int i = 0; i < 3; ++i)
            cheapest = std::min(cheapest, clickCost(shortLabel) + clickCost(longLabel));
        return cheapest;
    };
    const double shortCost = roundCost();
    const QString caption = wordsOf(2'000'000);
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetControlProps(QStringLiteral("Caption"), true, QStringLiteral("Titel"), caption);
    QCoreApplication::processEvents();
    const double longCost = roundCost();
    EXPECT_LT(longCost, CostFactor * shortCost + CostFloorSeconds) << "short " << shortCost << " s, long " << longCost << " s";

    // The report keeps the caption whole; the views show its start.
    ASSERT_EQ(m_editor->SelCount(), 1);
    EXPECT_EQ(m_editor->Document().Report()->Controls()->Item(QStringLiteral("Titel"))->GetProperty(QStringLiteral("Caption")).toString(),
              caption);
    const QString status = m_main->StatusText();
    EXPECT_TRUE(status.startsWith(caption.left(200)));
    EXPECT_LE(status.size(), Controls::ShownLineLength + 1);

    // The tooltips of the grid's caption row and the tree's node.
    FlexGrid* grid = m_main->flxProperties();
    const int row = gridRowOf(QStringLiteral("CAPTION"));
    ASSERT_GE(row, 0);
    grid->SetTopRow(std::max(0, row - 2));
    QApplication::processEvents();
    const QPoint cell((grid->ColPos(3) - grid->ColPos(0)) / 15 + 8, (grid->RowPos(row) - grid->RowPos(grid->TopRow())) / 15 + 4);
    QTest::mouseMove(grid->viewport(), cell);
    QApplication::processEvents();
    EXPECT_TRUE(grid->ToolTipText().startsWith(caption.left(50)));
    EXPECT_LE(grid->ToolTipText().size(), Controls::ShownTipLength + 1);

    TreeView* view = tree();
    ASSERT_TRUE(view);
    Node* node = view->Nodes().Find(QStringLiteral("Titel"));
    ASSERT_TRUE(node);
    node->EnsureVisible();
    QApplication::processEvents();
    QTest::mouseMove(view->viewport(), view->visualItemRect(node).center());
    QApplication::processEvents();
    EXPECT_TRUE(view->ToolTipText().startsWith(caption.left(50)));
    EXPECT_LE(view->ToolTipText().size(), Controls::ShownTipLength + 1);
}

// A long caption or value source edited in the grid's text box (its first
// character deleted, Enter) is written whole less that character, not cut
// to the 32,767 characters a line box holds by default; Ctrl+Z gives the
// whole text back. (The box lays out the whole text it edits: a second or
// so for 2 MB, against losing all but the first 32 KB before.)
TEST_F(LongValuesTest, AValueOfMegabytesEditedInTheGridStaysWhole)
{
    const struct {
        const char* control;
        const char* property;
        const char* row;
    } rows[] = {{"Titel", "Caption", "CAPTION"}, {"Ort", "ValueSource", "VALUESOURCE"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.property);
        const QString name = QString::fromLatin1(r.control);
        const QString property = QString::fromLatin1(r.property);
        engine::ReportControl* control = m_editor->Document().Report()->Controls()->Item(name);
        ASSERT_TRUE(control);
        for (const QString& text : {QStringLiteral("Ein kurzer Text"), wordsOf(32'767), wordsOf(2'000'000)}) {
            m_editor->Document().InitNewUndoGroup();
            m_editor->Document().SetControlProps(property, true, name, text);
            clickControl(indexOf(name));
            ASSERT_TRUE(clickGridValue(QString::fromLatin1(r.row)));
            QLineEdit* box = m_main->PropertyGrid()->txtProperty();
            ASSERT_TRUE(box->isVisible());
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
            settle();
            const QString stored = control->GetProperty(property).toString();
            EXPECT_EQ(stored.size(), text.size() - 1);
            EXPECT_TRUE(stored == text.mid(1));
            // Undo gives the whole text back.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            QCoreApplication::processEvents();
            EXPECT_TRUE(control->GetProperty(property).toString() == text);
        }
    }
}

// A text pasted with Ctrl+V becomes a label whose caption is the whole
// text; megabytes, just below the most a report file takes back, cost what
// a short text costs, within a generous factor.
TEST_F(LongValuesTest, APastedTextOfMegabytesCostsWhatAShortTextCosts)
{
    const QString texts[] = {QStringLiteral("Ein kurzer Text"), wordsOf(engine::MaxAttributeBytes - 1024)};
    double costs[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString& text = texts[i];
        SCOPED_TRACE(text.size());
        QApplication::clipboard()->setText(text);
        // The report header selected by a click into it, then Ctrl+V.
        clickInWindow(inBand(*m_editor, 0, QPoint(590, 20)));
        settle();
        const int before = m_editor->TablCtlUBound();
        const double start = threadSeconds();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        settle();
        QCoreApplication::processEvents();
        costs[i] = threadSeconds() - start;
        ASSERT_GT(m_editor->TablCtlUBound(), before);
        const TablControl* pasted = m_editor->TablCtl(m_editor->TablCtlUBound());
        ASSERT_TRUE(pasted);
        EXPECT_EQ(m_editor->Document().Report()->Controls()->Item(pasted->Tag())->GetProperty(QStringLiteral("Caption")).toString(),
                  text);
        EXPECT_LE(m_main->StatusText().size(), Controls::ShownLineLength + 1);
    }
    EXPECT_LT(costs[1], CostFactor * costs[0] + CostFloorSeconds) << "short " << costs[0] << " s, long " << costs[1] << " s";
}

} // namespace
