// Text typed into the boxes of the running main window that turn it into a
// value (the font size box, the structure selector, the grid's number,
// list and colour rows): letters, a number beyond every range, "-0" and an
// empty text, left by Tab, by Enter and by a click elsewhere. No error ever
// leaves a handler, and what is no value changes nothing in the report;
// the colour row says why and keeps the typed text for correction.

#include "MainWindowFixture.h"

#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/utility/GuardedApplication.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/sidepanel/StructureSelection.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// How the user leaves the box.
enum class Leave { Tab, Enter, Click };

const char* leaveName(Leave leave)
{
    switch (leave) {
    case Leave::Tab: return "Tab";
    case Leave::Enter: return "Enter";
    case Leave::Click: return "click";
    }
    return "";
}

class TypedTextTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_previousReporter = GuardedApplication::SetReporter([this](std::exception_ptr error, const QString& source) {
            m_escaped << source + QStringLiteral(": ") + vb::caughtError(error).description();
        });
        m_editor = openSample();
        ASSERT_TRUE(m_editor);
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(2, add, force, replace);
        settle();
        m_label = firstControlOfType(*m_editor, 100);
        ASSERT_GT(m_label, 0);
        m_control = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(m_label)->Tag());
        ASSERT_TRUE(m_control);
    }
    void TearDown() override
    {
        GuardedApplication::SetReporter(m_previousReporter);
        MainWindowFixture::TearDown();
    }

    // The label alone selected and shown in the grid.
    void selectLabel()
    {
        m_editor->Tools().Selection().SelectControls(false, m_label);
        m_main->PropertyModel().RefreshProperties(false, -1);
        m_main->UpdateCommandState();
        QApplication::setActiveWindow(m_main.get());
        QApplication::processEvents();
    }
    // Where a click takes the focus away from the box.
    QWidget* elsewhere(QWidget* box) const
    {
        QWidget* structure = m_main->ctlStruct()->txtInput();
        return box == structure ? m_main->cboFontName()->lineEdit() : structure;
    }
    void leave(QWidget* box, Leave how)
    {
        switch (how) {
        case Leave::Tab: QTest::keyClick(box, Qt::Key_Tab); break;
        case Leave::Enter:
            QTest::keyClick(box, Qt::Key_Return);
            // Enter may keep the focus; the box is left by a click then.
            if (box->hasFocus())
                QTest::mouseClick(elsewhere(box), Qt::LeftButton);
            break;
        case Leave::Click: QTest::mouseClick(elsewhere(box), Qt::LeftButton); break;
        }
        QApplication::processEvents();
    }
    static QString typedText(const QWidget* box)
    {
        const auto* line = qobject_cast<const QLineEdit*>(box);
        return line ? line->text() : QString();
    }
    // Types the text over the box's own (all selected first).
    static void typeOver(QWidget* box, const QString& text)
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(box, text);
    }

    struct Box {
        const char* name;
        std::function<QWidget*()> open; // the box with the focus, ready for typing
        const char* property;           // the label's property the box writes, "" none
        bool keepsText = false;         // a refused text stays in the box, with a message
    };
    void sweep(const Box& box)
    {
        const QString texts[] = {QStringLiteral("abc"), QStringLiteral("1e999"), QStringLiteral("-0"), QString()};
        for (const QString& text : texts) {
            for (Leave how : {Leave::Tab, Leave::Enter, Leave::Click}) {
                const std::string name = std::string(box.name) + " \"" + text.toStdString() + "\" " + leaveName(how);
                SCOPED_TRACE(name);
                selectLabel();
                const QVariant before = *box.property ? m_control->GetProperty(QLatin1String(box.property)) : QVariant();
                const QString xmlBefore = m_control->GetProperty(QStringLiteral("XMLStream")).toString();
                QWidget* target = box.open();
                ASSERT_TRUE(target);
                ASSERT_TRUE(target->hasFocus());
                const size_t messages = m_dialogs.callsOf(QStringLiteral("MessageBox")).size();
                typeOver(target, text);
                leave(target, how);
                EXPECT_TRUE(m_escaped.isEmpty()) << m_escaped.join(QLatin1Char('\n')).toStdString();
                m_escaped.clear();
                if (*box.property) {
                    // What is no value for the property writes nothing.
                    const QVariant after = m_control->GetProperty(QLatin1String(box.property));
                    if (!accepted(box, text))
                        EXPECT_EQ(after, before) << after.toString().toStdString();
                    if (box.keepsText && !accepted(box, text)) {
                        EXPECT_GT(m_dialogs.callsOf(QStringLiteral("MessageBox")).size(), messages);
                        EXPECT_TRUE(target->isVisible());
                        EXPECT_TRUE(target->hasFocus());
                        EXPECT_EQ(typedText(target), text);
                    }
                } else {
                    EXPECT_EQ(m_control->GetProperty(QStringLiteral("XMLStream")).toString(), xmlBefore);
                }
                m_main->PropertyGrid()->HidePropertyEditors(false);
                if (m_control->GetProperty(QLatin1String("XMLStream")).toString() != xmlBefore)
                    m_editor->Document().RunUndoAction(1);
            }
        }
    }

    frmReportEditor* m_editor = nullptr;
    int m_label = -1;
    engine::ReportControl* m_control = nullptr;
    QStringList m_escaped;
    GuardedApplication::Reporter m_previousReporter;
    UtilityGlobal::RecordingDialogProvider m_dialogs;
    UtilityGlobal::ScopedDialogProvider m_scope{&m_dialogs};

private:
    // Whether a typed text is a value of the box's property: "-0" is the
    // number 0, a place and a colour (black), but no font size.
    static bool accepted(const Box& box, const QString& text)
    {
        return text == QLatin1String("-0") && QByteArray(box.name) != "font size box";
    }
};

TEST_F(TypedTextTest, TheToolbarBoxesTakeNoTextThatIsNoValue)
{
    sweep({"font size box", [this]() -> QWidget* {
               QComboBox* box = m_main->cboFontSize();
               QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
               return box->lineEdit()->hasFocus() ? box->lineEdit() : nullptr;
           },
           "FontSize"});
    sweep({"structure selector", [this]() -> QWidget* {
               QLineEdit* box = m_main->ctlStruct()->txtInput();
               QTest::mouseClick(box, Qt::LeftButton);
               return box;
           },
           ""});
}

TEST_F(TypedTextTest, TheGridRowsTakeNoTextThatIsNoValue)
{
    sweep({"number row", [this]() -> QWidget* {
               EXPECT_TRUE(clickGridValue(QStringLiteral("LEFT")));
               return m_main->PropertyGrid()->txtProperty()->isVisible() ? static_cast<QWidget*>(m_main->PropertyGrid()->txtProperty()) : nullptr;
           },
           "Left"});
    sweep({"font size row", [this]() -> QWidget* {
               EXPECT_TRUE(clickGridValue(QStringLiteral("FONTSIZE")));
               zcCombo* box = m_main->PropertyGrid()->cboProperty();
               return box->isVisible() ? box->lineEdit() : nullptr;
           },
           "FontSize", true});
    sweep({"colour row", [this]() -> QWidget* {
               EXPECT_TRUE(clickGridValue(QStringLiteral("FORECOLOR")));
               ColorInput* box = m_main->PropertyGrid()->cliProperty();
               return box->isVisible() ? static_cast<QWidget*>(box->Edit()) : nullptr;
           },
           "ForeColor", true});
}

// Where the locale's decimal sign is ".", a decimal comma typed into a
// number row is still a decimal sign: in a row with limits as in one
// without, and checked against the limits as the number it is.
TEST_F(TypedTextTest, ADecimalCommaIsTakenByRowsWithAndWithoutLimits)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char* row;
        const char* property;
        const char* text;
        int twips; // -1: refused, the property keeps its value
    } cases[] = {
        {"HEIGHT", "Height", "0,6", 340}, // limits 0 to 100 cm
        {"HEIGHT", "Height", "0.7", 397},
        {"HEIGHT", "Height", "100,5", -1}, // beyond the limit
        {"LEFT", "Left", "0,6", 340}, // no limits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " \"" + c.text + "\"");
        selectLabel();
        const QVariant old = m_control->GetProperty(QLatin1String(c.property));
        const size_t boxes = m_dialogs.calls.size();
        ASSERT_TRUE(clickGridValue(QLatin1String(c.row)));
        QWidget* box = m_main->PropertyGrid()->txtProperty();
        ASSERT_TRUE(box->isVisible());
        typeOver(box, QLatin1String(c.text));
        leave(box, Leave::Tab);
        EXPECT_TRUE(m_escaped.isEmpty()) << m_escaped.join(QLatin1Char('\n')).toStdString();
        m_escaped.clear();
        if (c.twips >= 0) {
            EXPECT_EQ(vb::CLng(m_control->GetProperty(QLatin1String(c.property))), c.twips);
            // Written without a word to the user.
            EXPECT_EQ(m_dialogs.calls.size(), boxes);
            m_editor->Document().RunUndoAction(1);
        } else {
            EXPECT_EQ(m_control->GetProperty(QLatin1String(c.property)), old);
            EXPECT_GT(m_dialogs.calls.size(), boxes);
        }
        m_main->PropertyGrid()->HidePropertyEditors(false);
    }
    QLocale::setDefault(before);
}

// The font name box writes a name, never an empty text or one no font can
// have: those are refused with a word, as a bad size is, and the box shows
// the name again.
TEST_F(TypedTextTest, TheFontNameBoxRefusesEmptyAndAbsurdNames)
{
    QComboBox* box = m_main->cboFontName();
    const auto typeName = [&](const QString& text, Leave how) {
        selectLabel();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        EXPECT_TRUE(box->lineEdit()->hasFocus());
        typeOver(box->lineEdit(), text);
        leave(box->lineEdit(), how);
        EXPECT_TRUE(m_escaped.isEmpty()) << m_escaped.join(QLatin1Char('\n')).toStdString();
        m_escaped.clear();
    };
    // A font's name is written.
    const QString name = QStringLiteral("DejaVu Sans");
    ASSERT_NE(m_control->GetProperty(QStringLiteral("FontName")).toString(), name);
    typeName(name, Leave::Tab);
    ASSERT_EQ(m_control->GetProperty(QStringLiteral("FontName")).toString(), name);
    EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).empty());

    const struct {
        const char* what;
        QString text;
    } refused[] = {
        {"empty", QString()},
        {"blanks", QStringLiteral("   ")},
        {"5000 characters", QString(5000, QLatin1Char('W'))},
    };
    for (const auto& c : refused) {
        for (Leave how : {Leave::Tab, Leave::Enter}) {
            SCOPED_TRACE(std::string(c.what) + " " + leaveName(how));
            const size_t messages = m_dialogs.callsOf(QStringLiteral("MessageBox")).size();
            typeName(c.text, how);
            EXPECT_EQ(m_control->GetProperty(QStringLiteral("FontName")).toString(), name);
            EXPECT_EQ(box->currentText(), name);
            const auto told = m_dialogs.callsOf(QStringLiteral("MessageBox"));
            ASSERT_EQ(told.size(), messages + 1);
            // The message stays readable, however long the text was.
            EXPECT_LT(told.back().args.value(0).toString().size(), 400);
        }
    }
}

} // namespace
