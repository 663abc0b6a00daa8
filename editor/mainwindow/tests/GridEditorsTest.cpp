// The grid's row editors in the running main window: a bracketed expression
// typed as a control's data is an expression; the "..." editor of a group's
// field judges an empty text alike when checking and applying; typing into
// a row that only its dialog sets is told; the editors write in the grid's
// font option.

#include "DesignWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "common/vb/Variant.h"
#include "editor/foundation/UiTexts.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class GridEditorsTest : public DesignWindowFixture {
protected:
    int indexOf(const QString& name) const { return DesignWindowFixture::indexOf(*m_editor, name); }
    engine::Report* report() const { return m_editor->Document().Report(); }
    static void press(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    }
    QLineEdit* focusedLine() const
    {
        QWidget* focus = QApplication::focusWidget();
        if (auto* combo = qobject_cast<QComboBox*>(focus))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(focus);
    }
    // A click on the design window's surface below the last band: the
    // report becomes the selection.
    void clickBelowBands()
    {
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
        settle();
    }
    void clickBandHeader(int band)
    {
        QWidget* bar = m_editor->TablSectionCtrl(band)->HeaderSurface();
        clickInWindow(bar->mapTo(m_main.get(), QPoint(40, bar->height() / 2)));
        settle();
    }
    // Typed over a row's editor and ended with Enter.
    void type(const QString& row, const QString& text)
    {
        ASSERT_TRUE(clickGridValue(row)) << row.toStdString();
        QLineEdit* box = focusedLine();
        ASSERT_TRUE(box && box->isVisible());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();
    }
    QString firstPrintOf(const engine::ReportControl* control)
    {
        engine::ReportRenderer& pages = report()->renderer(true);
        for (int p = 1; p <= pages.pageCount(); ++p)
            for (const engine::DrawItem& item : pages.page(p).items)
                if (item.control == control && item.kind == engine::DrawItem::Kind::Text)
                    return item.text;
        return QStringLiteral("(not printed)");
    }
};

// A control's data that begins with "[" and ends with "]" is a field only
// when it is one name in brackets; anything else is an expression, stored
// with its "=" and printed as its value, never as the typed text.
TEST_F(GridEditorsTest, ABracketedExpressionTypedAsDataPrintsItsValue)
{
    const int index = indexOf(QStringLiteral("Seite"));
    ASSERT_GT(index, 0);
    engine::ReportControl* page = report()->Controls()->Item(QStringLiteral("Seite"));
    const struct {
        const char* typed;
        const char* stored;
        const char* printedStart;
    } cases[] = {
        {"[Page] & \" / \" & [Pages]", "=[Page] & \" / \" & [Pages]", "1 / "},
        {"[Page] & \"-\" & [Page]", "=[Page] & \"-\" & [Page]", "1-1"},
        {"[Page] & [Page]", "=[Page] & [Page]", "11"},
        {"[Page]", "=[Page]", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clickControl(index);
        type(QStringLiteral("VALUESOURCE"), QString::fromUtf8(c.typed));
        EXPECT_EQ(page->GetProperty(QStringLiteral("ValueSource")).toString(), QString::fromUtf8(c.stored));
        EXPECT_TRUE(firstPrintOf(page).startsWith(QString::fromUtf8(c.printedStart))) << firstPrintOf(page).toStdString();
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Blanks in the "..." editor of a group's field: "Check" and "Apply" say the
// same, and neither writes; in German and English.
TEST_F(GridEditorsTest, AGroupFieldsEmptyExpressionIsJudgedAlikeByCheckAndApply)
{
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    const int header = 2;
    const QString field = m_editor->Document().SectionProps(header, QStringLiteral("ValueSource")).toString();
    for (int language : {German, English}) {
        SCOPED_TRACE(language);
        m_main->SetLanguage(language);
        settle();
        clickBandHeader(header);
        ASSERT_TRUE(clickGridValue(QStringLiteral("VALUESOURCE")));
        QWidget* dots = m_main->PropertyGrid()->cmdDialog();
        ASSERT_TRUE(dots->isVisible());
        press(dots);
        ASSERT_TRUE(exprEdit->dialog()->isVisible());
        QPlainTextEdit* editor = exprEdit->dialog()->plainEditor();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QStringLiteral("   "));
        press(exprEdit->dialog()->checkButton());
        const QString checked = exprEdit->dialog()->statusText();
        press(exprEdit->dialog()->applyButton());
        const QString applied = exprEdit->dialog()->statusText();
        EXPECT_EQ(applied, checked);
        EXPECT_NE(applied, QString::fromUtf8(language == German ? "Übernommen." : "Applied."));
        EXPECT_EQ(m_editor->Document().SectionProps(header, QStringLiteral("ValueSource")).toString(), field);
        press(exprEdit->dialog()->closeButton());
        m_main->PropertyGrid()->HidePropertyEditors(true);
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        settle();
    }
}

// Keys typed into the report's "Connection" row, which only its "..." sets,
// are not lost unseen: the status bar says how the value is set, in the
// user's language; the connection stays. (Enter there is the button's: it
// opens the dialog.)
TEST_F(GridEditorsTest, TypingIntoARowSetByItsDialogIsTold)
{
    const QString connection = report()->GetProperty(QStringLiteral("Connection")).toString();
    for (int language : {German, English}) {
        SCOPED_TRACE(language);
        m_main->SetLanguage(language);
        settle();
        clickBelowBands();
        ASSERT_TRUE(clickGridValue(QStringLiteral("CONNECTION")));
        m_main->SetStatusText(QString());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClicks(focus, QStringLiteral("other.sqlite"));
        QApplication::processEvents();
        EXPECT_EQ(m_main->StatusText(), foundation::ResText(QStringLiteral("idMsgValueByDialog")));
        EXPECT_FALSE(m_main->StatusText().isEmpty());
        EXPECT_EQ(report()->GetProperty(QStringLiteral("Connection")).toString(), connection);
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();
    }
}

// The grid's font option reaches the row editors: a text, a list and a
// colour row open in the rows' font.
TEST_F(GridEditorsTest, RowEditorsWriteInTheGridsFont)
{
    m_app->SetOption(QStringLiteral("propfont"), QStringLiteral("FONT;DejaVu Sans;14;1;0"));
    m_app->ApplyOptions();
    settle();
    const QFont rows = m_main->flxProperties()->font();
    ASSERT_EQ(rows.pointSize(), 14);
    clickControl(indexOf(QStringLiteral("Summe")));
    for (const char* row : {"VALUESOURCE", "BACKSTYLE", "FORECOLOR"}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(clickGridValue(QLatin1String(row)));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->font().pointSize(), rows.pointSize());
        EXPECT_EQ(editor->font().bold(), rows.bold());
        EXPECT_EQ(editor->font().family(), rows.family());
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();
    }
}

// A value typed into a list row of a new label and left unfinished while a
// toolbar button runs a command that changes the selection (Undo takes the
// label back, its band becomes the selection): the value goes to the label
// it was typed for before the command runs, never to the band selected
// afterwards ("BackStyle", which bands have too), and no failure is told
// ("Alignment", which bands lack). The Undo then takes that value back
// first; Redo brings it again.
TEST_F(GridEditorsTest, AnUnfinishedListEditGoesToItsControlBeforeAToolbarCommand)
{
    constexpr int LabelTool = 1;
    constexpr int Footer = 24;
    for (const char* row : {"BACKSTYLE", "ALIGNMENT"}) {
        SCOPED_TRACE(row);
        const QString property = QLatin1String(row);
        const auto bandStyle = [&] { return m_editor->Document().SectionProps(Footer, QStringLiteral("BackStyle")).toString(); };
        const QString footerStyle = bandStyle();
        clickInWindow(middleOf(*m_editor, indexOf(QStringLiteral("Titel"))));
        settle();
        const qsizetype before = report()->Controls()->Count();
        chooseTool(LabelTool);
        clickInWindow(inBand(*m_editor, Footer, QPoint(600, 8)));
        endInPlaceEdit(*m_editor);
        settle();
        ASSERT_EQ(report()->Controls()->Count(), before + 1);
        const QString added = report()->Controls()->items().back()->GetProperty(QStringLiteral("Name")).toString();
        const auto labelValue = [&]() -> QString {
            const engine::ReportControl* label = report()->Controls()->Item(added);
            return label ? label->GetProperty(property).toString() : QStringLiteral("(gone)");
        };
        const QString labelBefore = labelValue();

        ASSERT_TRUE(clickGridValue(property));
        zcCombo* combo = m_main->PropertyGrid()->cboProperty();
        ASSERT_TRUE(combo->isVisible());
        QString typed;
        for (int i = 0; i < combo->count() && typed.isEmpty(); ++i)
            if (combo->itemText(i) != combo->currentText())
                typed = combo->itemText(i);
        ASSERT_FALSE(typed.isEmpty());
        QLineEdit* line = combo->lineEdit();
        ASSERT_TRUE(line && line->hasFocus());
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, typed);
        QApplication::processEvents();

        clickButton(m_main->tlbMain(0), QStringLiteral("UNDO"));
        settle();
        // Whatever is clicked next finds nothing left to write.
        clickInWindow(centreOf(m_main->flxProperties()->viewport()));
        settle();

        EXPECT_EQ(bandStyle(), footerStyle) << "the band selected after the command took the value";
        EXPECT_EQ(labelValue(), labelBefore) << "Undo took back the label's new value, not the label";
        EXPECT_EQ(m_dialogs.callsOf(QStringLiteral("ShowMessageBox")).size(), 0u);
        EXPECT_EQ(errorBoxes(), QStringList());
        clickButton(m_main->tlbMain(0), QStringLiteral("REDO"));
        settle();
        EXPECT_NE(labelValue(), labelBefore);
        EXPECT_EQ(bandStyle(), footerStyle);
        // The label goes again for the next row.
        clickButton(m_main->tlbMain(0), QStringLiteral("UNDO"));
        clickButton(m_main->tlbMain(0), QStringLiteral("UNDO"));
        settle();
        ASSERT_EQ(report()->Controls()->Count(), before);
    }
}

} // namespace
