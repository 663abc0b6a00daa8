// Values entered into the grid of the running main window, every way a user
// enters them: a control's data field checks in the expression editor as the
// page prints it; a group level's field takes only a field or an
// expression; a number row names its range for any number; long texts stay
// whole in the rows with a list; a paste with the keyboard in the grid adds
// nothing to the report; a refusal is told once when the menu is reached by
// the keyboard; and the margins typed into the page setup reach the file
// and the grid as typed.

#include "DesignWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/cZCMenuBar.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ui/ReportUi.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "common/utility/UtilityValues.h"
#include "common/vb/Variant.h"
#include "editor/foundation/UiTexts.h"
#include "editor/properties/PropertyVariant.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

class GridEntryTest : public DesignWindowFixture {
protected:
    void TearDown() override
    {
        engine::ReportUi::setPageSetupDialogProvider({});
        DesignWindowFixture::TearDown();
    }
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
    size_t messagesTold() const { return m_dialogs.callsOf(QStringLiteral("MessageBox")).size(); }
    QString lastMessage() const
    {
        const auto told = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        return told.empty() ? QString() : told.back().args.value(0).toString();
    }
    // The row's editor a click on its value opens, once it has the
    // keyboard; nullptr when the grid has no such row or none comes. A busy
    // machine may hand the main window the keyboard back late after a
    // dialog, so the click waits for the window and is polled for.
    QLineEdit* openedLine(const QString& row)
    {
        QLineEdit* box = nullptr;
        const auto focused = [&] {
            box = focusedLine();
            return box && box->isVisible();
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            (void)QTest::qWaitForWindowActive(m_main.get(), testsupport::PatienceMs);
            if (!clickGridValue(row))
                return nullptr;
            if (QTest::qWaitFor(focused, testsupport::PatienceMs / 3))
                return box;
        }
        return nullptr;
    }
    // A text entered into a row's editor, typed or pasted with Ctrl+V over
    // what it holds, and ended with Enter: the message told ("" none). A
    // refused text is then given up with Esc.
    QString enter(const QString& row, const QString& text, bool paste)
    {
        QLineEdit* box = openedLine(row);
        if (!box)
            return QStringLiteral("no editor in ") + row;
        const size_t before = messagesTold();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        if (paste) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box, text);
        }
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        const QString told = messagesTold() > before ? lastMessage() : QString();
        if (!told.isEmpty() && box->isVisible())
            QTest::keyClick(box, Qt::Key_Escape);
        m_main->PropertyGrid()->HidePropertyEditors(true);
        QApplication::processEvents();
        settle();
        return told;
    }
    // A text applied to a row in the expression editor its "..." opens,
    // typed over what the editor shows; the message told ("" none).
    QString applyInExpressionEditor(const QString& row, const QString& text)
    {
        ExpressionEditor* exprEdit = m_main->oExprEdit();
        if (!clickGridValue(row))
            return QStringLiteral("no row ") + row;
        QWidget* dots = m_main->PropertyGrid()->cmdDialog();
        if (!dots->isVisible())
            return QStringLiteral("no \"...\"");
        press(dots);
        if (!exprEdit->dialog()->isVisible())
            return QStringLiteral("no expression editor");
        QPlainTextEdit* editor = exprEdit->dialog()->plainEditor();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        const size_t before = messagesTold();
        press(exprEdit->dialog()->applyButton());
        const QString told = messagesTold() > before ? lastMessage() : QString();
        press(exprEdit->dialog()->closeButton());
        m_main->PropertyGrid()->HidePropertyEditors(true);
        m_main->activateWindow();
        (void)QTest::qWaitForWindowActive(m_main.get());
        settle();
        return told;
    }
    // A click on a band's caption bar, which selects the band.
    void clickBandHeader(int band)
    {
        QWidget* bar = m_editor->TablSectionCtrl(band)->HeaderSurface();
        clickInWindow(bar->mapTo(m_main.get(), QPoint(40, bar->height() / 2)));
        settle();
    }
    // The text a control prints first in the report.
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

// Whatever way a value reaches a text box's data field (typed in the grid,
// pasted in the grid, typed in the grid and applied unchanged from the
// expression editor, or typed in the expression editor), "Check" answers
// what the page prints: names in brackets are references, a bare text the
// page prints as it stands is checked as that text. Both languages.
TEST_F(GridEntryTest, TheCheckOfADataFieldAnswersWhatThePagePrintsEveryWayIn)
{
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    engine::ReportControl* sum = report()->Controls()->Item(QStringLiteral("Summe"));
    ASSERT_TRUE(sum);
    // The page shows the value as the check does: without a number format.
    m_editor->Document().InitNewUndoGroup();
    m_editor->Document().SetControlProperty(sum, QStringLiteral("Format"), QString());
    const int index = indexOf(QStringLiteral("Summe"));
    ASSERT_GT(index, 0);
    const char* const values[] = {"[Page]", "Page", "[Pages]", "Pages", "[Kunde]", "Kunde", "city", "[city]", "[CITY]",
                                  "Year(Date)", "Sum([amount])", "=Sum([amount])", "Set 2 of 3", "42", "\"Total:\"",
                                  "[Page] & \" / \" & [Pages]"};
    enum class Way { GridTyped, GridPasted, GridThenEditorUnchanged, Editor };
    const struct {
        Way way;
        const char* name;
    } ways[] = {{Way::GridTyped, "typed in the grid"},
                {Way::GridPasted, "pasted in the grid"},
                {Way::GridThenEditorUnchanged, "typed in the grid, applied unchanged in the editor"},
                {Way::Editor, "typed in the editor"}};
    const auto openEditor = [&] {
        clickControl(index);
        ASSERT_TRUE(clickGridValue(QStringLiteral("VALUESOURCE")));
        QWidget* dots = m_main->PropertyGrid()->cmdDialog();
        ASSERT_TRUE(dots->isVisible());
        press(dots);
        ASSERT_TRUE(exprEdit->dialog()->isVisible());
    };
    int compared = 0;
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        for (const auto& way : ways) {
            for (const char* value : values) {
                SCOPED_TRACE(testing::Message() << "language " << language << ", " << way.name << ": " << value);
                const QString text = QString::fromUtf8(value);
                if (way.way != Way::Editor) {
                    clickControl(index);
                    ASSERT_EQ(enter(QStringLiteral("VALUESOURCE"), text, way.way == Way::GridPasted).toStdString(), std::string());
                }
                ASSERT_NO_FATAL_FAILURE(openEditor());
                QPlainTextEdit* editor = exprEdit->dialog()->plainEditor();
                if (way.way == Way::Editor) {
                    editor->selectAll();
                    QTest::keyClicks(editor, text);
                }
                press(exprEdit->dialog()->checkButton());
                const QString status = exprEdit->dialog()->statusText();
                if (way.way == Way::GridThenEditorUnchanged || way.way == Way::Editor)
                    press(exprEdit->dialog()->applyButton());
                press(exprEdit->dialog()->closeButton());
                m_main->PropertyGrid()->HidePropertyEditors(true);
                // The window system gives the main window the keyboard
                // back after the dialog; the offscreen one does not.
                m_main->activateWindow();
                (void)QTest::qWaitForWindowActive(m_main.get());
                settle();

                const QString printed = firstPrintOf(sum);
                const QRegularExpressionMatch result = QRegularExpression(QStringLiteral("(?:Ergebnis|Result): (.*)$"),
                                                                          QRegularExpression::DotMatchesEverythingOption)
                                                           .match(status);
                // A check that finds the text no expression is told as the
                // error the page prints.
                if (result.hasMatch())
                    EXPECT_EQ(printed.toStdString(), result.captured(1).toStdString())
                        << "stored " << sum->GetProperty(QStringLiteral("ValueSource")).toString().toStdString();
                else
                    EXPECT_EQ(printed, engine::expr::errorMarker()) << status.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 2 * int(std::size(ways) * std::size(values)));
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A group level's field typed or pasted into the grid: a field or an
// expression is written to both bands of the level; a text that is neither
// ("=" among them) is refused with the grid's message and changes nothing;
// an empty entry keeps the field, the placeholder asks for none. Both
// languages.
TEST_F(GridEntryTest, AGroupLevelTakesOnlyAFieldOrAnExpression)
{
    const int header = 2;
    const int footer = engine::partnerSection(header);
    const auto field = [&](int band) { return m_editor->Document().SectionProps(band, QStringLiteral("ValueSource")).toString(); };
    ASSERT_EQ(field(header), QStringLiteral("customer"));
    const struct {
        const char* typed;
        bool refused;
        const char* stored; // nullptr keeps what the level had, "" no field
    } cases[] = {
        {"=", true, nullptr},
        {" = ", true, nullptr},
        {"=(", true, nullptr},
        {"[customer", true, nullptr},
        {"city +", true, nullptr},
        {"", false, nullptr},
        {"   ", false, nullptr},
        {"{Expression}", false, ""},
        {"city", false, "city"},
        {" city ", false, "city"},
        {"=[city]", false, "=[city]"},
        {"Left([customer], 1)", false, "Left([customer], 1)"},
    };
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        for (bool paste : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << "language " << language << (paste ? ", pasted: " : ", typed: ") << c.typed);
                // Every case starts from the level grouped by customer.
                m_editor->Document().InitNewUndoGroup();
                m_editor->Document().SetSectionProps(header, QStringLiteral("ValueSource"), QStringLiteral("customer"));
                clickBandHeader(header);
                settle();
                const QString typed = QString::fromUtf8(c.typed);
                const QString told = enter(QStringLiteral("VALUESOURCE"), typed, paste);
                const QString expected = c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("customer");
                EXPECT_EQ(field(header), expected);
                EXPECT_EQ(field(footer), expected);
                EXPECT_EQ(gridValue(QStringLiteral("VALUESOURCE")).trimmed(),
                          expected.isEmpty() ? foundation::ResText(QStringLiteral("idExpressionPlaceholder")) : expected);
                if (c.refused) {
                    EXPECT_TRUE(told.contains(typed.trimmed())) << told.toStdString();
                    EXPECT_EQ(told, foundation::ResText(QStringLiteral("idNoGroupExpression"))
                                        .replace(QStringLiteral("%s"), foundation::TypedTextForMessage(typed)));
                } else {
                    EXPECT_EQ(told, QString());
                }
            }
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A group level's field applied from the expression editor ("..." of its
// grid row) follows the rule of the grid: a field or an expression is
// written to both bands of the level; a text that is neither ("=" among
// them) is refused with the grid's message and changes nothing; the editor
// emptied keeps the field, and blanks around a field are no part of it.
// Both languages, with the side panel's groups page open or not.
TEST_F(GridEntryTest, AGroupLevelAppliedInTheExpressionEditorTakesOnlyAFieldOrAnExpression)
{
    ASSERT_TRUE(m_main->oExprEdit());
    const int header = 2;
    const int footer = engine::partnerSection(header);
    const auto field = [&](int band) { return m_editor->Document().SectionProps(band, QStringLiteral("ValueSource")).toString(); };
    const struct {
        const char* applied;
        bool refused;
        const char* stored; // nullptr keeps what the level had
    } cases[] = {
        {"=", true, nullptr},
        {" = ", true, nullptr},
        {"=(", true, nullptr},
        {"[customer", true, nullptr},
        {"city +", true, nullptr},
        {"", false, nullptr},
        {"   ", false, nullptr},
        {"city", false, "city"},
        {" city ", false, "city"},
        {"[city]", false, "city"},
        {"Left([customer], 1)", false, "=Left([customer], 1)"},
    };
    // With the side panel's groups page open as well as without it.
    for (const bool groupsPage : {false, true})
    for (int language : {German, English}) {
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(groupsPage ? (PanelPropertiesPage | PanelGroupsPage) : PanelPropertiesPage, add, force, replace);
        m_main->SetLanguage(language);
        settle();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (groupsPage ? "groups page, " : "") << "language " << language << ": " << c.applied);
            m_editor->Document().InitNewUndoGroup();
            m_editor->Document().SetSectionProps(header, QStringLiteral("ValueSource"), QStringLiteral("customer"));
            clickBandHeader(header);
            const QString told = applyInExpressionEditor(QStringLiteral("VALUESOURCE"), QString::fromUtf8(c.applied));
            const QString expected = c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("customer");
            EXPECT_EQ(field(header).toStdString(), expected.toStdString());
            EXPECT_EQ(field(footer).toStdString(), expected.toStdString());
            if (c.refused)
                EXPECT_EQ(told.toStdString(), foundation::ResText(QStringLiteral("idNoGroupExpression"))
                                                  .replace(QStringLiteral("%s"), foundation::TypedTextForMessage(QString::fromUtf8(c.applied)))
                                                  .toStdString());
            else
                EXPECT_EQ(told.toStdString(), std::string());
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// An entry for a group level's field ends alike every way it is made: typed
// in the grid, pasted there, or applied in the expression editor with the
// side panel's groups page open or not. An empty entry (or blanks only)
// keeps the field, blanks around a field are dropped, "=" is refused.
// Both languages.
TEST_F(GridEntryTest, AGroupLevelsEntryEndsAlikeEveryWayIn)
{
    const int header = 2;
    const int footer = engine::partnerSection(header);
    const auto field = [&](int band) { return m_editor->Document().SectionProps(band, QStringLiteral("ValueSource")).toString(); };
    const char* const entries[] = {"", " ", "   ", " city ", "city  ", "  city", " customer ", "city", "=", " = "};
    const struct {
        const char* way;
        std::function<QString(const QString&)> enter;
        bool groupsPage;
    } ways[] = {
        {"typed in the grid", [&](const QString& text) { return enter(QStringLiteral("VALUESOURCE"), text, false); }, false},
        {"pasted in the grid", [&](const QString& text) { return enter(QStringLiteral("VALUESOURCE"), text, true); }, false},
        {"expression editor", [&](const QString& text) { return applyInExpressionEditor(QStringLiteral("VALUESOURCE"), text); }, false},
        {"expression editor, groups page open",
         [&](const QString& text) { return applyInExpressionEditor(QStringLiteral("VALUESOURCE"), text); }, true},
    };
    for (int language : {German, English}) {
        for (const char* entry : entries) {
            const QString text = QString::fromUtf8(entry);
            std::optional<std::pair<QString, bool>> first;
            for (const auto& way : ways) {
                SCOPED_TRACE(testing::Message() << "language " << language << ", " << way.way << ": \"" << entry << "\"");
                bool add = false, force = true, replace = true;
                m_main->SetPanelPages(way.groupsPage ? (PanelPropertiesPage | PanelGroupsPage) : PanelPropertiesPage, add, force, replace);
                m_main->SetLanguage(language);
                settle();
                m_editor->Document().InitNewUndoGroup();
                m_editor->Document().SetSectionProps(header, QStringLiteral("ValueSource"), QStringLiteral("customer"));
                clickBandHeader(header);
                const QString told = way.enter(text);
                const QString trimmed = text.trimmed();
                const QString expected = trimmed.isEmpty() || trimmed == QLatin1String("=") ? QStringLiteral("customer") : trimmed;
                EXPECT_EQ(field(header).toStdString(), expected.toStdString());
                EXPECT_EQ(field(footer).toStdString(), expected.toStdString());
                EXPECT_EQ(told.isEmpty(), trimmed != QLatin1String("=")) << told.toStdString();
                const std::pair<QString, bool> result{field(header), told.isEmpty()};
                if (!first)
                    first = result;
                EXPECT_EQ(result, *first) << "as the grid's typed entry";
            }
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A key pressed with Ctrl or Alt while the grid itself has the keyboard (a
// click on a row's name) is no typing: Ctrl+Z with nothing to undo, Ctrl+Y
// with nothing to redo or Alt with a letter no menu bears write nothing
// into the row, in either language, for a text row and a group level.
TEST_F(GridEntryTest, AKeyWithCtrlOrAltInTheGridTypesNothingIntoTheRow)
{
    const struct {
        const char* kind;
        std::function<void()> select;
        const char* row;
    } rows[] = {
        {"label", [&] { clickControl(indexOf(QStringLiteral("KopfArtikel"))); }, "CAPTION"},
        {"group header", [&] { clickBandHeader(2); }, "VALUESOURCE"},
    };
    const QKeyCombination keys[] = {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
                                    QKeyCombination(Qt::AltModifier, Qt::Key_Q)};
    ASSERT_FALSE(m_editor->Document().CanUndo());
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        for (const auto& r : rows) {
            for (const QKeyCombination key : keys) {
                SCOPED_TRACE(testing::Message() << "language " << language << ", " << r.kind << ", "
                                                << QKeySequence(key).toString().toStdString());
                r.select();
                const QString shown = gridValue(QLatin1String(r.row));
                // A click on the row's name gives the grid the keyboard.
                FlexGrid* grid = m_main->flxProperties();
                const int row = gridRowOf(QLatin1String(r.row));
                ASSERT_GE(row, 0);
                grid->SetTopRow(std::max(0, row - 2));
                QApplication::processEvents();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  QPoint(20, (grid->RowPos(row) - grid->RowPos(grid->TopRow())) / 15 + 4));
                QApplication::processEvents();
                ASSERT_EQ(QApplication::focusWidget(), grid);
                QTest::keyClick(grid, key.key(), key.keyboardModifiers());
                QApplication::processEvents();
                // Clicking away ends whatever the key began.
                r.select();
                EXPECT_EQ(gridValue(QLatin1String(r.row)).toStdString(), shown.toStdString());
                EXPECT_FALSE(m_editor->Document().CanUndo()) << "nothing written";
                m_main->PropertyGrid()->HidePropertyEditors(true);
            }
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Every number row with limits, of the report, a band and a control, tells
// its range for a number beyond what its type holds, in the words it uses
// for -1, and keeps its value.
TEST_F(GridEntryTest, EveryNumberRowNamesItsRangeForAnyNumber)
{
    m_main->SetLanguage(German);
    settle();
    const struct {
        const char* kind;
        std::function<void()> select;
    } kinds[] = {
        {"report",
         [&] {
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
             settle();
         }},
        {"group header", [&] { clickBandHeader(2); }},
        {"text box", [&] { clickControl(indexOf(QStringLiteral("Summe"))); }},
    };
    QStringList tried;
    for (const auto& kind : kinds) {
        kind.select();
        QStringList rows;
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 1; row < grid->Rows(); ++row) {
            const QString name = grid->TextMatrix(row, 5);
            const TablProperty* record = TheProperties().Item(name);
            if (grid->RowHeight(row) > 0 && record && !record->ReadOnly && !record->IsList && !record->HasTextFormat()
                && !UtilityGlobal::IsBlank(record->MinValue) && !UtilityGlobal::IsBlank(record->MaxValue))
                rows << name;
        }
        EXPECT_FALSE(rows.isEmpty()) << kind.kind;
        for (const QString& row : rows) {
            SCOPED_TRACE(std::string(kind.kind) + " " + row.toStdString());
            kind.select();
            const QString shown = gridValue(row);
            const QString range = enter(row, QStringLiteral("-1"), false);
            ASSERT_FALSE(range.isEmpty());
            for (const char* typed : {"99999999999", "-99999999999", "4294967296"}) {
                kind.select();
                EXPECT_EQ(enter(row, QLatin1String(typed), false), range) << typed;
                EXPECT_EQ(gridValue(row), shown);
            }
            tried << row;
        }
    }
    EXPECT_TRUE(tried.contains(QStringLiteral("STARTATPAGE"))) << tried.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(tried.contains(QStringLiteral("GROUPINTERVAL")) || tried.contains(QStringLiteral("LEFT")));
    EXPECT_EQ(errorBoxes(), QStringList());
}

// A text of 100,000 characters pasted or typed over a row with a list
// ("Format", the record source) is written whole, as a caption is.
TEST_F(GridEntryTest, ALongTextStaysWholeInTheRowsWithAList)
{
    QString comment = QStringLiteral("SELECT * FROM customer_orders /* ");
    while (comment.size() < 100'000 - 3)
        comment += QStringLiteral("Lorem ipsum ");
    comment.truncate(100'000 - 3);
    comment += QStringLiteral(" */");
    QString format = QStringLiteral("0.00");
    while (format.size() < 100'000)
        format += QStringLiteral(" \"x\"");
    format.truncate(100'000);
    const struct {
        const char* kind;
        const char* row;
        const QString* text;
        std::function<void()> select;
        std::function<QString()> stored;
    } rows[] = {
        {"text box", "FORMAT", &format, [&] { clickControl(indexOf(QStringLiteral("Summe"))); },
         [&] { return report()->Controls()->Item(QStringLiteral("Summe"))->GetProperty(QStringLiteral("Format")).toString(); }},
        {"label", "CAPTION", &format, [&] { clickControl(indexOf(QStringLiteral("Titel"))); },
         [&] { return report()->Controls()->Item(QStringLiteral("Titel"))->GetProperty(QStringLiteral("Caption")).toString(); }},
        {"report", "RECORDSOURCE", &comment,
         [&] {
             QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
             clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
             settle();
         },
         [&] { return report()->GetProperty(QStringLiteral("RecordSource")).toString(); }},
    };
    for (const auto& r : rows) {
        for (bool paste : {true, false}) {
            SCOPED_TRACE(std::string(r.kind) + (paste ? " pasted" : " typed"));
            r.select();
            if (paste) {
                EXPECT_EQ(enter(QLatin1String(r.row), *r.text, true), QString());
            } else {
                // Typed: the long text is in the box, then one more key.
                r.select();
                ASSERT_TRUE(clickGridValue(QLatin1String(r.row)));
                QLineEdit* box = focusedLine();
                ASSERT_TRUE(box);
                box->setText(r.text->left(r.text->size() - 1));
                QTest::keyClick(box, Qt::Key_End);
                QTest::keyClicks(box, r.text->right(1));
                QTest::keyClick(box, Qt::Key_Return);
                QApplication::processEvents();
                m_main->PropertyGrid()->HidePropertyEditors(true);
                settle();
            }
            const QString stored = r.stored();
            EXPECT_EQ(stored.size(), r.text->size());
            EXPECT_TRUE(stored == *r.text);
            // The next case writes the text anew.
            m_editor->Document().InitNewUndoGroup();
            if (QLatin1String(r.row) == QLatin1String("RECORDSOURCE"))
                m_editor->Document().SetProperties(QStringLiteral("RecordSource"), QStringLiteral("customer_orders"));
            else if (QLatin1String(r.row) == QLatin1String("FORMAT"))
                m_editor->Document().SetControlProps(QStringLiteral("Format"), true, QStringLiteral("Summe"), QString());
            else
                m_editor->Document().SetControlProps(QStringLiteral("Caption"), true, QStringLiteral("Titel"), QStringLiteral("Titel"));
            settle();
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Ctrl+V or Shift+Insert with the keyboard in the grid, after a click on a
// greyed row or a colour row of the group header or on a row of a text
// box, pastes nothing into the report.
TEST_F(GridEntryTest, APasteWithTheKeyboardInTheGridAddsNothingToTheReport)
{
    QApplication::clipboard()->setText(QStringLiteral("Hallo"));
    const struct {
        const char* kind;
        std::function<void()> select;
        QStringList rows;
    } kinds[] = {
        {"group header", [&] { clickBandHeader(2); },
         {QStringLiteral("GROUPINTERVAL"), QStringLiteral("BACKCOLOR"), QStringLiteral("NAME")}},
        {"text box", [&] { clickControl(indexOf(QStringLiteral("Summe"))); },
         {QStringLiteral("BACKCOLOR"), QStringLiteral("FORECOLOR"), QStringLiteral("LEFT")}},
    };
    const qsizetype controls = report()->Controls()->Count();
    int tried = 0;
    for (const auto& kind : kinds) {
        for (const QString& row : kind.rows) {
            for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_V), QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)}) {
                SCOPED_TRACE(std::string(kind.kind) + " " + row.toStdString() + " " + QKeySequence(key).toString().toStdString());
                kind.select();
                ASSERT_TRUE(clickGridValue(row));
                // The keyboard where the click left it: the grid, unless
                // the row opened an editor or its colour list.
                QWidget* focus = QApplication::focusWidget();
                ASSERT_TRUE(focus);
                const bool editorOpen = m_main->InPlaceEditorShown();
                if (editorOpen) {
                    // Esc closes the editor, the keyboard stays in the grid.
                    QTest::keyClick(focus, Qt::Key_Escape);
                    QApplication::processEvents();
                    focus = QApplication::focusWidget();
                }
                ASSERT_TRUE(focus);
                QTest::keyClick(focus, key.key(), key.keyboardModifiers());
                QApplication::processEvents();
                settle();
                EXPECT_EQ(report()->Controls()->Count(), controls);
                m_main->PropertyGrid()->HidePropertyEditors(true);
                ++tried;
            }
        }
    }
    EXPECT_EQ(tried, 12);
    // A paste with the design window's keyboard still pastes.
    clickInWindow(inBand(*m_editor, 0, QPoint(590, 20)));
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    settle();
    EXPECT_EQ(report()->Controls()->Count(), controls + 1);
}

// A value refused with Enter, then the menu reached by the keyboard (Alt and
// the menu's letter, then the command's letter): the refusal is told again,
// as a click on the same command tells it, the command waits (no page-setup
// dialog opens), the text stays in its editor and the report keeps its
// value. Both languages, each with its own letters.
TEST_F(GridEntryTest, ARefusalIsToldAgainWhenTheMenuIsReachedByTheKeyboard)
{
    engine::ReportControl* box = report()->Controls()->Item(QStringLiteral("Summe"));
    ASSERT_TRUE(box);
    int dialogsSeen = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (qobject_cast<QPageSetupDialog*>(dialog))
                ++dialogsSeen;
            dialog->reject();
        }
    });
    closer.start(10);
    const struct {
        int language;
        Qt::Key menu;
        Qt::Key command;
    } languages[] = {{German, Qt::Key_D, Qt::Key_E}, {English, Qt::Key_F, Qt::Key_U}};
    const struct {
        const char* row;
        const char* property;
        const char* typed;
    } rows[] = {{"FONTSIZE", "FontSize", "0.6"}, {"LEFT", "Left", "abc"}, {"FORECOLOR", "ForeColor", "xyz"}};
    for (const auto& l : languages) {
        m_main->SetLanguage(l.language);
        settle();
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "language " << l.language << ", " << row.row);
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main.get());
            clickControl(indexOf(QStringLiteral("Summe")));
            const QVariant before = box->GetProperty(QLatin1String(row.property));
            ASSERT_TRUE(clickGridValue(QLatin1String(row.row)));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_TRUE(editor && m_main->fraProps()->isAncestorOf(editor));
            m_dialogs.calls.clear();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QLatin1String(row.typed));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(m_dialogs.calls.size(), 1u) << "refused";
            const int seen = dialogsSeen;
            QTest::keyClick(QApplication::focusWidget(), l.menu, Qt::AltModifier);
            QApplication::processEvents();
            // The menu opens; its command's letter is pressed in it.
            for (int i = 0; i < 1000 && !QApplication::activePopupWidget(); ++i)
                QTest::qWait(5);
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup) << "the menu opened";
            const QVariantList told = m_dialogs.calls.back().args;
            QTest::keyClick(popup, l.command);
            for (int i = 0; i < 1000 && m_dialogs.calls.size() < 2; ++i)
                QTest::qWait(5);
            settle();
            ASSERT_EQ(m_dialogs.calls.size(), 2u) << "told again";
            EXPECT_EQ(m_dialogs.calls.back().args, told);
            EXPECT_EQ(dialogsSeen, seen) << "the page setup waits for the value";
            EXPECT_TRUE(m_main->InPlaceEditorShown()) << "the text stays to be put right";
            EXPECT_EQ(box->GetProperty(QLatin1String(row.property)), before);
            m_main->PropertyGrid()->HidePropertyEditors(false);
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Margins typed into the page-setup dialog, in millimetres and in inches,
// are stored as the twips they are (15 mm is 850 twips, not the 860 of 43
// whole points), as the saved file and the grid show them.
TEST_F(GridEntryTest, TypedMarginsReachTheFileAndTheGridAsTyped)
{
    m_main->SetLanguage(German);
    settle();
    const struct {
        const char* unit; // in the dialog's unit list
        double margins[4]; // left, top, right, bottom in that unit
        int twips[4];
    } cases[] = {
        {"mm", {15, 25, 10, 12}, {850, 1417, 567, 680}},
        // Less than half a point from the margins before, still a change.
        {"mm", {15.1, 25.2, 10.1, 12.1}, {856, 1429, 573, 686}},
        {"mm", {8, 33, 18, 21}, {454, 1871, 1020, 1191}},
        {"in", {0.3, 0.55, 1.1, 0.45}, {432, 792, 1584, 648}},
        {"in", {1, 0.5, 0.75, 1.25}, {1440, 720, 1080, 1800}},
    };
    const char* names[] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
    const char* spins[] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
    const QString file = m_dir.filePath(QStringLiteral("sample.tlp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.margins[0] << " " << c.margins[1] << " " << c.margins[2] << " " << c.margins[3]);
        engine::ReportUi::setPageSetupDialogProvider({});
        bool seen = false;
        QString problem;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            QComboBox* units = dialog->findChild<QComboBox*>(QStringLiteral("unitCombo"));
            if (!units) {
                problem = QStringLiteral("no unit list");
                dialog->reject();
                return;
            }
            int unit = -1;
            for (int i = 0; i < units->count() && unit < 0; ++i)
                if (units->itemText(i).contains(QStringLiteral("(%1)").arg(QLatin1String(c.unit))))
                    unit = i;
            if (unit < 0) {
                problem = QStringLiteral("no unit ") + QLatin1String(c.unit);
                dialog->reject();
                return;
            }
            // Chosen with the keyboard, as a user does: the dialog follows
            // the choice, not a change of the list's index alone.
            units->setFocus();
            for (int step = 0; step < units->count() && units->currentIndex() != unit; ++step)
                QTest::keyClick(units, units->currentIndex() < unit ? Qt::Key_Down : Qt::Key_Up);
            QApplication::processEvents();
            for (int side = 0; side < 4; ++side) {
                auto* spin = dialog->findChild<QDoubleSpinBox*>(QLatin1String(spins[side]));
                if (!spin) {
                    problem = QStringLiteral("no box ") + QLatin1String(spins[side]);
                    dialog->reject();
                    return;
                }
                // Typed as the user types: the box's text replaced by the
                // number in the machine's way of writing numbers.
                spin->setFocus();
                QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(spin, spin->locale().toString(c.margins[side]));
                QTest::keyClick(spin, Qt::Key_Tab);
            }
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                dialog->accept();
        });
        typist.start(10);
        bool checked = false, cancel = false;
        QString tag;
        m_main->ExecuteCommand(QStringLiteral("SETUP"), checked, cancel, tag);
        typist.stop();
        ASSERT_TRUE(seen);
        ASSERT_EQ(problem, QString());
        settle();
        m_main->ExecuteCommand(QStringLiteral("SAVE"), checked, cancel, tag);
        settle();
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(saved.readAll());
        // The grid shows the report's rows.
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, m_editor->TablSectionCtrl(24)->geometry().bottom() + 12)));
        settle();
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(names[side]);
            EXPECT_EQ(vb::CLng(report()->GetProperty(QLatin1String(names[side]))), c.twips[side]);
            EXPECT_TRUE(xml.contains(QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(names[side]).toLower()).arg(c.twips[side])))
                << xml.left(400).toStdString();
            // Two decimals, a half rounded up (1800 twips are 3.175 cm).
            const double centimetres = std::floor(c.twips[side] / (1440 / 2.54) * 100 + 0.5 + 1e-6) / 100;
            EXPECT_EQ(gridValue(QString::fromLatin1(names[side]).toUpper()).trimmed(),
                      QLocale().toString(centimetres, 'f', 2) + QStringLiteral(" cm"));
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
