// Keys typed into the inputs of the running main window: a letter held with
// Alt or Meta alone types nothing into any of them (the grid's row editors,
// the toolbar's boxes, the structure selector) while the menu's letters and
// the inputs' own commands keep working, and text composed by an input
// method (a dead key and its letter) starts a row edit in the grid as typed
// keys do. The dialogs the window opens hold to the same rule.

#include "DesignWindowFixture.h"

#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmSearchReplace.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/sidepanel/StructureSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class TypingRuleTest : public DesignWindowFixture {
protected:
    int indexOf(const QString& name) const { return DesignWindowFixture::indexOf(*m_editor, name); }
    // The text of the input that has the keyboard.
    static QString focusedText()
    {
        QWidget* focus = QApplication::focusWidget();
        if (auto* combo = qobject_cast<QComboBox*>(focus))
            return combo->currentText();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            return line->text();
        return QStringLiteral("(no input has the keyboard)");
    }
    void clickBandCaption(int band)
    {
        QWidget* bar = m_editor->TablSectionCtrl(band)->HeaderSurface();
        clickInWindow(bar->mapTo(m_main.get(), QPoint(40, bar->height() / 2)));
        settle();
    }
    static void clickInto(QWidget* input)
    {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(6, input->height() / 2));
        QApplication::processEvents();
    }
    // A click on a row's name gives the grid itself the keyboard.
    bool giveGridTheKeyboard(const QString& name)
    {
        FlexGrid* grid = m_main->flxProperties();
        const int row = gridRowOf(name);
        if (row < 0)
            return false;
        grid->SetTopRow(std::max(0, row - 2));
        QApplication::processEvents();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, (grid->RowPos(row) - grid->RowPos(grid->TopRow())) / 15 + 4));
        QApplication::processEvents();
        return QApplication::focusWidget() == grid;
    }
    // Ends whatever an input began without writing it.
    void leaveInput()
    {
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_Escape);
        m_main->PropertyGrid()->HidePropertyEditors(true);
        clickControl(indexOf(QStringLiteral("Summe")));
    }
};

// Every input of the window a user types into, in both languages: Alt or
// Meta with a letter no menu bears leaves its text as it was, Ctrl+A still
// selects its text, AltGr (Ctrl and Alt) still types, and Alt with the
// letter of a menu still opens that menu. Nothing reaches the report.
TEST_F(TypingRuleTest, ALetterWithAltOrMetaTypesNothingIntoAnyInputOfTheWindow)
{
    const struct {
        const char* what;
        std::function<void()> open;
        bool altGrTried; // AltGr's letter is typed and then given up with Esc
    } inputs[] = {
        {"text row", [&] { clickControl(indexOf(QStringLiteral("KopfArtikel"))); clickGridValue(QStringLiteral("CAPTION")); }, true},
        {"row with a list", [&] { clickControl(indexOf(QStringLiteral("Summe"))); clickGridValue(QStringLiteral("FORMAT")); }, false},
        {"font row", [&] { clickControl(indexOf(QStringLiteral("Summe"))); clickGridValue(QStringLiteral("FONTNAME")); }, false},
        {"colour row", [&] { clickControl(indexOf(QStringLiteral("Summe"))); clickGridValue(QStringLiteral("FORECOLOR")); }, false},
        {"group level row", [&] { clickBandCaption(2); clickGridValue(QStringLiteral("VALUESOURCE")); }, true},
        {"toolbar's font name box", [&] { clickControl(indexOf(QStringLiteral("Summe"))); clickInto(m_main->cboFontName()); }, false},
        {"toolbar's font size box", [&] { clickControl(indexOf(QStringLiteral("Summe"))); clickInto(m_main->cboFontSize()); }, false},
        {"structure selector", [&] { clickInto(m_main->ctlStruct()->txtInput()); }, true},
    };
    const struct {
        int language;
        Qt::Key menu;
    } languages[] = {{German, Qt::Key_D}, {English, Qt::Key_F}};
    ASSERT_FALSE(m_editor->Document().CanUndo());
    for (const auto& l : languages) {
        m_main->SetLanguage(l.language);
        settle();
        for (const auto& input : inputs) {
            SCOPED_TRACE(testing::Message() << "language " << l.language << ", " << input.what);
            input.open();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && focus->window() == m_main.get() && focusedText() != QStringLiteral("(no input has the keyboard)"))
                << (focus ? focus->metaObject()->className() : "nothing");
            const QString before = focusedText();
            for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
                                                     Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier)}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, held);
                QApplication::processEvents();
                EXPECT_EQ(focusedText().toStdString(), before.toStdString()) << "held " << int(held);
                EXPECT_EQ(QApplication::focusWidget(), focus);
            }
            // The input's own command with Ctrl still works.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
                EXPECT_EQ(combo->lineEdit()->selectedText(), before);
            else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
                EXPECT_EQ(line->selectedText(), before);
            }
            if (input.altGrTried) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
                EXPECT_EQ(focusedText().toStdString(), (before + QLatin1Char('q')).toStdString()) << "AltGr types";
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            }
            // A menu's letter opens the menu.
            QTest::keyClick(QApplication::focusWidget(), l.menu, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                                        testsupport::PatienceMs))
                << "the menu opened";
            while (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                QApplication::processEvents();
            }
            // The window has the keys back, as after a menu closed with Esc.
            m_main->activateWindow();
            (void)QTest::qWaitForWindowActive(m_main.get());
            leaveInput();
            EXPECT_FALSE(m_editor->Document().CanUndo()) << "nothing written";
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// Text an input method commits while the grid has the keyboard (a dead key
// and its letter compose "é") starts the edit of every row kind that takes
// text as the typed character does, and more than one character goes on
// into the editor it opened. Both languages; nothing is written until the
// edit ends, and Esc gives it up.
TEST_F(TypingRuleTest, ComposedTextStartsARowEditInTheGridAsTypedKeysDo)
{
    FlexGrid* grid = m_main->flxProperties();
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(grid, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool()) << "the grid takes an input method's text";
    const struct {
        const char* what;
        std::function<void()> select;
        const char* row;
    } rows[] = {
        {"text row", [&] { clickControl(indexOf(QStringLiteral("KopfArtikel"))); }, "CAPTION"},
        {"data row", [&] { clickControl(indexOf(QStringLiteral("Summe"))); }, "VALUESOURCE"},
        {"row with a list", [&] { clickControl(indexOf(QStringLiteral("Summe"))); }, "FORMAT"},
        {"font row", [&] { clickControl(indexOf(QStringLiteral("Summe"))); }, "FONTNAME"},
        {"colour row", [&] { clickControl(indexOf(QStringLiteral("Summe"))); }, "FORECOLOR"},
        {"number row", [&] { clickControl(indexOf(QStringLiteral("Summe"))); }, "LEFT"},
        {"group level row", [&] { clickBandCaption(2); }, "VALUESOURCE"},
    };
    const char* const composed[] = {"é", "éà"};
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        for (const auto& r : rows) {
            for (const char* text : composed) {
                SCOPED_TRACE(testing::Message() << "language " << language << ", " << r.what << ", " << text);
                r.select();
                ASSERT_TRUE(giveGridTheKeyboard(QLatin1String(r.row)));
                QInputMethodEvent commit;
                commit.setCommitString(QString::fromUtf8(text));
                QCoreApplication::sendEvent(QApplication::focusWidget(), &commit);
                QApplication::processEvents();
                EXPECT_NE(QApplication::focusWidget(), grid) << "the row's editor took the keyboard";
                EXPECT_EQ(focusedText().toStdString(), std::string(text));
                leaveInput();
                EXPECT_FALSE(m_editor->Document().CanUndo()) << "nothing written";
            }
        }
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}

// The dialogs the window opens hold to the same rule as its own inputs: in
// the find dialog and the expression editor, Alt or Meta with a letter
// types nothing, while AltGr types and Ctrl+A selects. Both languages.
TEST_F(TypingRuleTest, ALetterWithAltOrMetaTypesNothingIntoTheWindowsDialogs)
{
    // The keys pressed in a dialog's input; what it showed after each.
    struct Seen {
        QString afterHeld, selected, afterAltGr;
    };
    const auto tryKeys = [](QWidget* input, const std::function<QString()>& text, const std::function<QString()>& selection) {
        Seen seen;
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("ab"));
        for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
                                                 Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier)})
            QTest::keyClick(input, Qt::Key_Q, held);
        seen.afterHeld = text();
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        seen.selected = selection();
        QTest::keyClick(input, Qt::Key_End);
        QTest::keyClick(input, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        seen.afterAltGr = text();
        return seen;
    };
    const struct {
        const char* what;
        std::function<Seen()> walk;
    } dialogs[] = {
        {"find dialog",
         [&] {
             Seen seen;
             clickControl(indexOf(QStringLiteral("Summe")));
             // The dialog is modal: the steps in it run once it is open.
             QTimer::singleShot(0, m_main.get(), [&] {
                 auto* dialog = qobject_cast<frmSearchReplace*>(QApplication::activeModalWidget());
                 if (!dialog)
                     return;
                 QLineEdit* input = dialog->txtSearch();
                 seen = tryKeys(input, [input] { return input->text(); }, [input] { return input->selectedText(); });
                 QTest::mouseClick(dialog->cmdCancel(), Qt::LeftButton);
                 if (dialog->isVisible())
                     dialog->close();
             });
             m_editor->picReport()->setFocus();
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
             QApplication::processEvents();
             settle();
             return seen;
         }},
        {"expression editor",
         [&] {
             Seen seen;
             clickControl(indexOf(QStringLiteral("Summe")));
             clickGridValue(QStringLiteral("VALUESOURCE"));
             QWidget* dots = m_main->PropertyGrid()->cmdDialog();
             if (!dots->isVisible())
                 return seen;
             QTest::mouseClick(dots, Qt::LeftButton, {}, dots->rect().center());
             QApplication::processEvents();
             expredit::ExpressionEditorDialog* dialog = m_main->oExprEdit()->dialog();
             if (!dialog->isVisible())
                 return seen;
             QPlainTextEdit* input = dialog->plainEditor();
             input->selectAll();
             QTest::keyClick(input, Qt::Key_Delete);
             seen = tryKeys(input, [input] { return input->toPlainText(); }, [input] { return input->textCursor().selectedText(); });
             QTest::mouseClick(dialog->closeButton(), Qt::LeftButton, {}, dialog->closeButton()->rect().center());
             QApplication::processEvents();
             m_main->activateWindow();
             (void)QTest::qWaitForWindowActive(m_main.get());
             leaveInput();
             return seen;
         }},
    };
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        for (const auto& d : dialogs) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", " << d.what);
            const Seen seen = d.walk();
            EXPECT_EQ(seen.afterHeld.toStdString(), "ab") << "Alt, Meta or Alt+Shift with a letter";
            EXPECT_EQ(seen.selected.toStdString(), "ab") << "Ctrl+A selects";
            EXPECT_EQ(seen.afterAltGr.toStdString(), "abq") << "AltGr types";
        }
    }
    EXPECT_FALSE(m_editor->Document().CanUndo()) << "nothing written";
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace
