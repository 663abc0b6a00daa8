// The expression editor as its owner drives it: opening for a report, the
// properties by name, apply and check through connected handlers, closing
// and hiding, the captions by language, and inserting into the text.

#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"

#include "common/richtext/RichTextBox.h"
#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <ostream>


using expredit::ExpressionEditorDialog;

namespace {

// Each test gets a shown owner widget, a plain QObject passed wherever a report is asked for, and
// a fresh ExpressionEditor. The helpers reach into the editor's dialog to place the caret and
// double-click entries as a user would.
class ExpressionEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<QWidget>();
        // Shown up front, as an owner window would be when it opens the editor above itself.
        owner->show();
        report = std::make_unique<QObject>();
    }

    // The editor goes first. Its dialog is a child of the owner, as the first test checks, so
    // deleting the owner first would delete the dialog while the editor still holds it.
    void TearDown() override
    {
        editor.reset();
        owner.reset();
    }

    // Opens for the fixture's report with record source "Orders", then sets three fields as one
    // "|"-separated string. Fields stay when Open is called again for the same report, but go when
    // it names another report.
    void open(const QString& text)
    {
        editor->Open(report.get(), QStringLiteral("Orders"), text, QString(), owner.get(), QString());
        editor->SetProperty(QStringLiteral("Fields"), QStringLiteral("Amount|Customer|Ordered"));
    }

    // Several tests call this before anything was opened. They expect dialog() to create the
    // window then, carrying the state set beforehand.
    ExpressionEditorDialog* window() { return editor->dialog(); }

    QPlainTextEdit* plain() { return window()->plainEditor(); }

    // Moves the caret without selecting, so an insert lands at exactly that position. For example,
    // 8 in "[Amount]" is just after the closing bracket.
    void putCaret(int position)
    {
        QTextCursor cursor = plain()->textCursor();
        cursor.setPosition(position);
        plain()->setTextCursor(cursor);
    }

    // Emits the list's signal directly instead of clicking the widget. The editor's handler
    // therefore runs even while the list is disabled, which lets the disabled test check that the
    // handler itself ignores the insert.
    void doubleClickField(const QString& name)
    {
        QListWidget* list = window()->fieldList();
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        // An ASSERT inside a void helper only returns from the helper. The calling test carries
        // on, with this failure already recorded.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        emit list->itemDoubleClicked(found.front());
    }

    void doubleClickEntry(const QString& display)
    {
        QTreeWidget* tree = window()->functionList();
        // Recursive, because catalogue entries sit under group rows. Requiring exactly one match
        // makes a caption shared by two rows fail.
        const QList<QTreeWidgetItem*> found = tree->findItems(display, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << display.toStdString();
        emit tree->itemDoubleClicked(found.front(), 0);
    }

    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QObject> report;
    // Built by the member initializer, before SetUp runs, so every test starts with an editor that
    // has no window.
    std::unique_ptr<ExpressionEditor> editor = std::make_unique<ExpressionEditor>();
};

// ---- opening and properties ----

TEST_F(ExpressionEditorTest, OpenShowsTheTextForTheReportAboveItsOwner)
{
    // Disabled before Open, to show that Open makes the editor enabled again.
    editor->SetEnabled(false);
    editor->Open(report.get(), QStringLiteral("Orders"), QStringLiteral("[Amount] * 2"), QString(), owner.get(),
                 QStringLiteral("Barcode;Extra"));

    EXPECT_TRUE(editor->GetProperty("Visible").toBool());
    EXPECT_TRUE(editor->Enabled());
    // The window is a non-modal tool window parented to the owner that Open was given.
    EXPECT_EQ(window()->parentWidget(), owner.get());
    EXPECT_TRUE(window()->windowFlags() & Qt::Tool);
    EXPECT_FALSE(window()->isModal());
    EXPECT_EQ(editor->GetProperty("Text").toString(), "[Amount] * 2");
    EXPECT_EQ(editor->GetProperty("Report").value<QObject*>(), report.get());
    EXPECT_EQ(editor->GetProperty("RecordSource").toString(), "Orders");
    EXPECT_EQ(editor->GetProperty("PlugIns").toString(), "Barcode;Extra");
    EXPECT_EQ(plain()->toPlainText(), "[Amount] * 2");
    // The ";"-separated plug-in names reach the function catalogue: "Barcode" shows up as the
    // single entry "Barcode()".
    EXPECT_EQ(window()->functionList()->findItems("Barcode()", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
}

TEST_F(ExpressionEditorTest, FieldsStayForTheSameReportAndGoForAnother)
{
    open(QStringLiteral("[Amount]"));
    EXPECT_EQ(window()->fieldList()->count(), 3);

    // The same report again: the three fields stay, although nothing set them this time.
    editor->Open(report.get(), QStringLiteral("Orders"), QStringLiteral("x"), QString(), owner.get(), QString());
    EXPECT_EQ(window()->fieldList()->count(), 3);

    QObject other;
    editor->Open(&other, QStringLiteral("Customers"), QStringLiteral("x"), QString(), owner.get(), QString());
    EXPECT_EQ(window()->fieldList()->count(), 0);
    EXPECT_TRUE(editor->GetProperty("Fields").toStringList().isEmpty());
}

// Each row gives a property name, the value set and the value expected back. "Amount| Customer
// ||Ordered" reads back as three trimmed names, with the empty piece between "||" dropped. A
// QStringList is taken as it is.
TEST_F(ExpressionEditorTest, PropertiesReadBackWhatWasSet)
{
    const struct {
        const char* name;
        QVariant set;
        QVariant read;
    } cases[] = {
        {"Language", 2, 2},
        {"Language", 1, 1},
        {"RecordSource", "SELECT * FROM Orders", "SELECT * FROM Orders"},
        {"PlugIns", "Barcode", "Barcode"},
        {"Fields", "Amount| Customer ||Ordered", QStringList{"Amount", "Customer", "Ordered"}},
        {"Fields", QStringList{"A", "B"}, QStringList{"A", "B"}},
        {"Enabled", false, false},
        {"Enabled", true, true},
        {"Heading", "Text1 (Value source)", "Text1 (Value source)"},
        {"Text", "Text1 (Value source)|=[Amount]", "Text1 (Value source)|=[Amount]"},
        {"Text", "{\\rtf1\\ansi Hello}", "{\\rtf1\\ansi Hello}"},
        {"Text", "// Javascript\r\nx = 1;\r\n", "// Javascript\r\nx = 1;\r\n"},
        {"Expression", "[Customer]", "[Customer]"},
    };
    for (const auto& c : cases) {
        // Before and after the window exists: both must keep the value.
        for (bool withWindow : {false, true}) {
            ExpressionEditor fresh;
            // Forces the window into existence, so the value must also survive being pushed into
            // and read back from the widgets.
            if (withWindow)
                fresh.dialog();
            EXPECT_TRUE(fresh.SetProperty(QString::fromUtf8(c.name), c.set)) << c.name;
            EXPECT_EQ(fresh.GetProperty(QString::fromUtf8(c.name)), c.read) << c.name << " window " << withWindow;
        }
    }
}

// Property names match in any case. An unknown name gives false from SetProperty and an invalid
// QVariant from GetProperty.
TEST_F(ExpressionEditorTest, NamesAreCaseBlindAndUnknownOnesRefused)
{
    EXPECT_TRUE(editor->SetProperty("language", 2));
    EXPECT_EQ(editor->GetProperty("LANGUAGE").toInt(), 2);
    EXPECT_FALSE(editor->SetProperty("NoSuchProperty", 1));
    EXPECT_FALSE(editor->GetProperty("NoSuchProperty").isValid());
    // A language the editor has no texts for leaves the last one in place.
    for (const QVariant& bad : {QVariant(3), QVariant(0), QVariant("English")}) {
        // 3, 0 and a language name are all refused, and the 2 set earlier stays.
        EXPECT_FALSE(editor->SetProperty("Language", bad));
        EXPECT_EQ(editor->GetProperty("Language").toInt(), 2);
    }
}

TEST_F(ExpressionEditorTest, HeadingIsShownApartFromTheValue)
{
    // The heading goes to its label and only the value reaches the plain editor. "Expression"
    // reads just the value and "Heading" just the heading, while "Text" keeps the whole headed
    // text.
    open(QStringLiteral("Text1 (Value source)|=[Amount]"));
    EXPECT_EQ(window()->headingLabel()->text(), "Text1 (Value source)");
    EXPECT_EQ(plain()->toPlainText(), "[Amount]");
    EXPECT_EQ(editor->GetProperty("Expression").toString(), "[Amount]");
    EXPECT_EQ(editor->GetProperty("Heading").toString(), "Text1 (Value source)");
}

TEST_F(ExpressionEditorTest, ShowingAndFocusByProperty)
{
    EXPECT_FALSE(editor->GetProperty("Visible").toBool());
    // No focus for a window that does not show.
    EXPECT_FALSE(editor->SetProperty("Focus", true));
    EXPECT_TRUE(editor->SetProperty("Visible", true));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(editor->SetProperty("Focus", true));
    EXPECT_TRUE(editor->SetProperty("Visible", false));
    EXPECT_FALSE(window()->isVisible());
}

// ---- apply ----

TEST_F(ExpressionEditorTest, ApplyCarriesTheEditedText)
{
    // The plain editor holds only "[Amount]", so caret 8 is its end. After inserting " * 2", Apply
    // joins the heading back on with "|=".
    open(QStringLiteral("Text1 (Value source)|=[Amount]"));
    QStringList applied;
    QObject::connect(editor.get(), &ExpressionEditor::Apply, [&](const QString& text) { applied << text; });

    putCaret(8);
    plain()->insertPlainText(QStringLiteral(" * 2"));
    window()->applyButton()->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0], "Text1 (Value source)|=[Amount] * 2");
    // No language was set, and the status comes in German: the default language gives German
    // texts.
    EXPECT_EQ(window()->statusText(), "Übernommen.");

    // A value holding the owner's separator is sent in the form that keeps it whole.
    plain()->setPlainText(QStringLiteral("\"a|=b\""));
    window()->applyButton()->click();
    ASSERT_EQ(applied.size(), 2);
    // The value contains "|=", so "|:" is used instead. An owner that drops everything up to the
    // first "|:" then gets "\"a|=b\"" back intact.
    EXPECT_EQ(applied[1], "Text1 (Value source)|:\"a|=b\"");
}

TEST_F(ExpressionEditorTest, ApplyLeavesUneditedTextsByteForByte)
{
    // Texts that Apply must hand back exactly as sent when nothing was edited: rich text, a script
    // with CR LF, a text with a bare LF, and "=", whose "=" the editing form drops.
    const QString texts[] = {
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello}"),
        QStringLiteral("// Javascript (<< Diesen Kommentar bitte nicht entfernen!)\r\n"),
        QStringLiteral("a\nb"),
        QStringLiteral("="),
    };
    QString applied;
    QObject::connect(editor.get(), &ExpressionEditor::Apply, [&](const QString& text) { applied = text; });
    // One Apply connection serves every text. Each open() replaces the text but reuses the same
    // report.
    for (const QString& text : texts) {
        open(text);
        window()->applyButton()->click();
        EXPECT_EQ(applied, text);
    }
}

TEST_F(ExpressionEditorTest, EditedScriptKeepsItsLineBreaks)
{
    // The editor holds lines with LF. The inserted line's LF comes out as CR LF because the script
    // arrived with CR LF breaks.
    open(QStringLiteral("// Javascript\r\nvar a = 1;\r\n"));
    QString applied;
    QObject::connect(editor.get(), &ExpressionEditor::Apply, [&](const QString& text) { applied = text; });
    plain()->moveCursor(QTextCursor::End);
    plain()->insertPlainText(QStringLiteral("var b = 2;\n"));
    window()->applyButton()->click();
    EXPECT_EQ(applied, "// Javascript\r\nvar a = 1;\r\nvar b = 2;\r\n");
}

TEST_F(ExpressionEditorTest, EditedRichTextIsAppliedAsRichText)
{
    // "{\rtf1 }" counts as rich text, so it opens in the rich editor, which shows an empty plain
    // text. The double-clicked field goes there too.
    open(QStringLiteral("{\\rtf1 }"));
    EXPECT_TRUE(editor->GetProperty("RichText").toBool());
    EXPECT_EQ(window()->richEditor()->Text(), "");
    doubleClickField(QStringLiteral("Customer"));
    QString applied;
    QObject::connect(editor.get(), &ExpressionEditor::Apply, [&](const QString& text) { applied = text; });
    window()->applyButton()->click();
    EXPECT_TRUE(applied.startsWith("{\\rtf")) << applied.toStdString();
    EXPECT_TRUE(applied.contains("[Customer]")) << applied.toStdString();
}

// ---- check ----

TEST_F(ExpressionEditorTest, CheckAsksTheOwnerAndShowsTheAnswer)
{
    // The handler answers through the bool and QString references, so it has to run during the
    // emit. Here it fails any text ending in "+".
    open(QStringLiteral("Text1 (Value source)|=[Amount] +"));
    QStringList asked;
    QObject::connect(editor.get(), &ExpressionEditor::CheckExpression,
                     [&](const QString& text, bool& ok, QString& message) {
                         asked << text;
                         ok = !text.endsWith('+');
                         message = ok ? QStringLiteral("42") : QStringLiteral("Operand expected at 11");
                     });

    window()->checkButton()->click();
    ASSERT_EQ(asked.size(), 1);
    // Only the value is an expression, never the heading.
    EXPECT_EQ(asked[0], "[Amount] +");
    // A failed check shows "Fehler: " followed by the handler's message, both in the window and
    // through the "Status" property.
    EXPECT_EQ(window()->statusText(), "Fehler: Operand expected at 11");
    EXPECT_EQ(editor->GetProperty("Status").toString(), "Fehler: Operand expected at 11");

    plain()->setPlainText(QStringLiteral("[Amount] + 1"));
    window()->checkButton()->click();
    // On success the handler's message is appended as the result.
    EXPECT_EQ(window()->statusText(), "Der Ausdruck ist gültig. Ergebnis: 42");

    // A new text makes the old result stale.
    editor->SetText(QStringLiteral("[Customer]"));
    EXPECT_EQ(window()->statusText(), "");
}

// When the handler sets ok but no message, the status falls back to a fixed sentence for each
// outcome.
TEST_F(ExpressionEditorTest, CheckAnswersWithoutTextsStillSaySomething)
{
    open(QStringLiteral("[Amount]"));
    const struct {
        bool ok;
        const char* status;
    } cases[] = {{true, "Der Ausdruck ist gültig."}, {false, "Der Ausdruck ist ungültig."}};
    for (const auto& c : cases) {
        ExpressionEditor* e = editor.get();
        const QMetaObject::Connection connection = QObject::connect(
            e, &ExpressionEditor::CheckExpression, [&](const QString&, bool& ok, QString&) { ok = c.ok; });
        window()->checkButton()->click();
        EXPECT_EQ(window()->statusText(), QString::fromUtf8(c.status));
        // Disconnected each round, so that the final click below finds no receiver at all.
        QObject::disconnect(connection);
    }
    // Nobody to ask: the editor says so instead of calling the text valid.
    window()->checkButton()->click();
    // With nobody answering, the editor shows its own text instead of reading the untouched ok as
    // valid.
    EXPECT_EQ(window()->statusText(), "Der Ausdruck kann hier nicht geprüft werden.");
}

TEST_F(ExpressionEditorTest, ScriptsAndRichTextAreNeverHandedOnForChecking)
{
    int asked = 0;
    QObject::connect(editor.get(), &ExpressionEditor::CheckExpression,
                     [&](const QString&, bool& ok, QString&) { ++asked, ok = true; });
    const QString texts[] = {QStringLiteral("// Javascript\r\napp.alert('x');"), QStringLiteral("{\\rtf1 x}")};
    for (const QString& text : texts) {
        open(text);
        // The Check button is greyed for scripts and rich text.
        EXPECT_FALSE(window()->checkButton()->isEnabled());
        // The shortcut and any other path end in the same place.
        QMetaObject::invokeMethod(window(), "checkRequested");
        EXPECT_FALSE(window()->statusText().isEmpty());
    }
    EXPECT_EQ(asked, 0);
    // "RichText" follows the last text opened, which here is the rich one.
    EXPECT_TRUE(editor->GetProperty("RichText").toBool());
}

// ---- enabled ----

TEST_F(ExpressionEditorTest, DisabledEditorGreysItsEditingPartsAndIgnoresThem)
{
    open(QStringLiteral("[Amount]"));
    int applies = 0;
    QObject::connect(editor.get(), &ExpressionEditor::Apply, [&](const QString&) { ++applies; });

    // This is QObject::setProperty, not the editor's own SetProperty. Enabled() turns false only
    // if ExpressionEditor declares "Enabled" as a Qt property with a setter; otherwise a dynamic
    // property would be stored instead.
    editor->setProperty("Enabled", false);
    EXPECT_FALSE(editor->Enabled());
    EXPECT_FALSE(plain()->isEnabled());
    EXPECT_FALSE(window()->fieldList()->isEnabled());
    EXPECT_FALSE(window()->functionList()->isEnabled());
    EXPECT_FALSE(window()->applyButton()->isEnabled());
    EXPECT_FALSE(window()->checkButton()->isEnabled());
    // Close stays usable, so a disabled editor can still be left.
    EXPECT_TRUE(window()->closeButton()->isEnabled());

    // The signal goes straight to the handler, past the disabled list, so the handler itself must
    // refuse the insert.
    doubleClickField(QStringLiteral("Customer"));
    EXPECT_EQ(plain()->toPlainText(), "[Amount]");
    QMetaObject::invokeMethod(window(), "applyRequested");
    EXPECT_EQ(applies, 0);

    // Text still arrives while disabled; enabling gives the parts back.
    editor->SetText(QStringLiteral("[Customer]"));
    EXPECT_EQ(plain()->toPlainText(), "[Customer]");
    editor->SetEnabled(true);
    EXPECT_TRUE(plain()->isEnabled());
    EXPECT_TRUE(window()->applyButton()->isEnabled());
    EXPECT_TRUE(window()->checkButton()->isEnabled());
}

TEST_F(ExpressionEditorTest, EnabledStateCarriesIntoALaterWindow)
{
    // No window exists yet. The disabled state and the text both have to reach the window that
    // window() creates next.
    editor->SetEnabled(false);
    editor->SetText(QStringLiteral("[Amount]"));
    EXPECT_FALSE(window()->applyButton()->isEnabled());
    EXPECT_EQ(plain()->toPlainText(), "[Amount]");
}

// ---- hide, close, leave ----

TEST_F(ExpressionEditorTest, HideOnlyHides)
{
    open(QStringLiteral("Text1 (Value source)|=[Amount]"));
    int closed = 0;
    QObject::connect(editor.get(), &ExpressionEditor::Closed, [&](bool&) { ++closed; });
    editor->Hide();
    // A second Hide on an already hidden window is harmless and still raises no Closed.
    editor->Hide();
    EXPECT_FALSE(editor->GetProperty("Visible").toBool());
    EXPECT_EQ(closed, 0);
    // The owner's close request expects its state to stay: the text is kept.
    EXPECT_EQ(editor->GetText(), "Text1 (Value source)|=[Amount]");
}

TEST_F(ExpressionEditorTest, ClosingTheWindowRaisesClosedOnce)
{
    open(QStringLiteral("[Amount]"));
    int closed = 0;
    ExpressionEditor* e = editor.get();
    // The handler closes the window again from inside Closed. The count of 1 shows that this
    // nested close does not raise Closed a second time.
    QObject::connect(e, &ExpressionEditor::Closed, [&](bool& cancel) {
        ++closed;
        // The owner hides the window from its handler, even by closing it again.
        e->SetProperty("Visible", false);
        e->dialog()->close();
        cancel = true;
    });

    window()->closeButton()->click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window()->isVisible());

    editor->SetProperty("Visible", true);
    window()->close();
    // Shown again and closed, Closed comes once more, so the guard only covers the nested call.
    EXPECT_EQ(closed, 2);
}

TEST_F(ExpressionEditorTest, CancelDecidesWhetherTheEditorKeepsItsState)
{
    bool answer = true;
    QObject::connect(editor.get(), &ExpressionEditor::Closed, [&](bool& cancel) { cancel = answer; });

    // With cancel set to true, the window hides but the text and the report stay.
    open(QStringLiteral("[Amount]"));
    window()->close();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(editor->GetText(), "[Amount]");
    EXPECT_EQ(editor->GetProperty("Report").value<QObject*>(), report.get());

    // With cancel left false, closing resets the editor: no text, no report, no fields.
    answer = false;
    editor->SetProperty("Visible", true);
    window()->close();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_EQ(editor->GetProperty("Report").value<QObject*>(), nullptr);
    EXPECT_EQ(window()->fieldList()->count(), 0);
}

TEST_F(ExpressionEditorTest, EscapeLeavesTheEditor)
{
    open(QStringLiteral("[Amount]"));
    int left = 0;
    int closed = 0;
    QObject::connect(editor.get(), &ExpressionEditor::ExitFocus, [&] { ++left; });
    QObject::connect(editor.get(), &ExpressionEditor::Closed, [&](bool&) { ++closed; });
    // Escape in the text leaves through ExitFocus and hides the window, without the close path and
    // its Closed.
    QTest::keyClick(plain(), Qt::Key_Escape);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(ExpressionEditorTest, SurvivesItsOwnerWindowGoing)
{
    open(QStringLiteral("[Amount]"));
    // Deleting the owner deletes its child dialog too. The editor still keeps its text and builds
    // a new window for the next owner.
    owner.reset();
    EXPECT_FALSE(editor->GetProperty("Visible").toBool());
    EXPECT_EQ(editor->GetText(), "[Amount]");

    QWidget second;
    editor->Open(report.get(), QStringLiteral("Orders"), QStringLiteral("[Customer]"), QString(), &second, QString());
    EXPECT_EQ(window()->parentWidget(), &second);
    EXPECT_EQ(plain()->toPlainText(), "[Customer]");
    editor.reset(); // before the second owner, which would otherwise delete the window first
}

// ---- language ----

TEST_F(ExpressionEditorTest, CaptionsFollowTheLanguage)
{
    // Checked once while German. Switching the language then re-renders "Error: x" from the stored
    // result, so the editor keeps the check's outcome and message, not just the shown string.
    open(QStringLiteral("[Amount] +"));
    QObject::connect(editor.get(), &ExpressionEditor::CheckExpression,
                     [](const QString&, bool& ok, QString& message) { ok = false, message = "x"; });
    window()->checkButton()->click();

    const struct {
        int language;
        const char* title;
        const char* apply;
        const char* close;
        const char* fields;
        const char* status;
        const char* function;
    } cases[] = {
        {2, "Expression editor", "&Apply", "&Close", "Fields of Orders", "Error: x", "IIf(condition, true part, false part)"},
        {1, "Ausdruckseditor", "Ü&bernehmen", "&Schließen", "Felder von Orders", "Fehler: x", "IIf(Bedingung, Dann, Sonst)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(editor->SetProperty("Language", c.language));
        EXPECT_EQ(window()->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(editor->GetProperty("Caption").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(window()->applyButton()->text(), QString::fromUtf8(c.apply));
        EXPECT_EQ(window()->closeButton()->text(), QString::fromUtf8(c.close));
        EXPECT_EQ(window()->fieldsLabel()->text(), QString::fromUtf8(c.fields));
        EXPECT_EQ(window()->statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(window()->functionList()
                      ->findItems(QString::fromUtf8(c.function), Qt::MatchExactly | Qt::MatchRecursive)
                      .size(),
                  1);
    }
}

// The rows a label's text inks, top and bottom (-1 for none): darker than
// the window's grey by far.
std::pair<int, int> inkedRows(QWidget& label)
{
    // grab() renders the label with its background. A row counts as inked when any pixel has a
    // grey value under 200 out of 255. Inked rows 3 to 14 give {3, 14}.
    const QImage image = label.grab().toImage();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) {
                // Set only by the first inked row, while bottom follows every inked row after it.
                top = top < 0 ? y : top;
                bottom = y;
                // Leaves only the x loop: one dark pixel settles the row.
                break;
            }
    return {top, bottom};
}

// Every label of the window shows the whole of its first line: the dots and
// accents of capitals above the font's ascent too, whatever the language and
// the size of the font, as a label that Qt draws without any clip shows them.
TEST_F(ExpressionEditorTest, LabelsShowTheAccentsOfCapitalsWhole)
{
    // The record source and the heading start with "Ä" and "Ü", so the heading and the fields
    // caption reach above the ascent in both languages.
    editor->Open(report.get(), QStringLiteral("Äpfel"), QStringLiteral("Übersicht (Wert)|=[Amount]"), QString(),
                 owner.get(), QString());
    QObject::connect(editor.get(), &ExpressionEditor::CheckExpression,
                     [](const QString&, bool& ok, QString& message) { ok = false, message = QStringLiteral("Überlauf"); });
    enum class Shown { Heading, Fields, Applied, Checked };
    const struct {
        Shown shown;
        const char* what;
        bool english; // "Applied." has no capital reaching that high
    } labels[] = {
        {Shown::Heading, "heading", true},
        {Shown::Fields, "field list caption", true},
        {Shown::Applied, "status after a click on Apply", false},
        {Shown::Checked, "status after a click on Check", true},
    };
    // Every language is tried at every size from 8 to 14 points.
    for (int language : {expredit::kGerman, expredit::kEnglish}) {
        ASSERT_TRUE(editor->SetProperty("Language", language));
        for (int points = 8; points <= 14; ++points) {
            QFont font = window()->font();
            font.setPointSize(points);
            window()->setFont(font);
            // Laid out anew for the font, as the event loop does it.
            QCoreApplication::sendPostedEvents();
            window()->layout()->activate();
            for (const auto& l : labels) {
                if (language == expredit::kEnglish && !l.english)
                    continue;
                SCOPED_TRACE(testing::Message() << "language " << language << ", " << points << " pt, " << l.what);
                QLabel* label = window()->headingLabel();
                QString text = label->text();
                if (l.shown == Shown::Fields) {
                    label = window()->fieldsLabel();
                    text = label->text();
                } else if (l.shown != Shown::Heading) {
                    // The status label shows text only after a click, so the click is repeated for
                    // every size and language.
                    QPushButton* button = l.shown == Shown::Applied ? window()->applyButton() : window()->checkButton();
                    QTest::mouseClick(button, Qt::LeftButton);
                    label = window()->statusLabel();
                    text = window()->statusText();
                }
                // Only texts that reach above the ascent tell.
                ASSERT_TRUE(text.contains(QRegularExpression(QStringLiteral("[ÄÜ]")))) << text.toStdString();
                // A reference label with the same font and text, kept as plain text.
                QLabel unclipped(text);
                unclipped.setFont(label->font());
                unclipped.setTextFormat(Qt::PlainText);
                // Room to spare around the text, which a label draws centred.
                unclipped.adjustSize();
                // Three times its natural height leaves room above and below, so nothing in it is
                // clipped.
                unclipped.resize(unclipped.width(), 3 * unclipped.height());
                const auto [top, bottom] = inkedRows(*label);
                const auto [wantedTop, wantedBottom] = inkedRows(unclipped);
                ASSERT_GE(top, 0);
                // Only the inked heights are compared, not their positions. A clipped accent would
                // make the window's label shorter than the reference.
                EXPECT_GE(bottom - top, wantedBottom - wantedTop) << text.toStdString();
            }
        }
    }
}

TEST_F(ExpressionEditorTest, LanguageSetBeforeTheWindowIsUsedByIt)
{
    // Set while no window exists: the window created afterwards starts in English.
    editor->SetProperty("Language", 2);
    EXPECT_EQ(window()->checkButton()->text(), "C&heck");
}

// ---- inserting ----

TEST_F(ExpressionEditorTest, FieldGoesInAtTheCaret)
{
    // Caret 4 sits just before "b". Inserting "[Amount]", 8 characters, leaves the caret at 4 + 8
    // = 12.
    open(QStringLiteral("a + b"));
    putCaret(4);
    doubleClickField(QStringLiteral("Amount"));
    EXPECT_EQ(plain()->toPlainText(), "a + [Amount]b");
    EXPECT_EQ(plain()->textCursor().position(), 12);
    // The insert counts as a modification, and GetText already returns the new text without any
    // Apply.
    EXPECT_TRUE(editor->GetProperty("Modified").toBool());
    EXPECT_EQ(editor->GetText(), "a + [Amount]b");
}

TEST_F(ExpressionEditorTest, FunctionsWrapTheSelectionOrTakeTheCaretInside)
{
    open(QStringLiteral("[Amount]"));
    // The selection covers 0 to 8, exactly "[Amount]". The function then wraps it instead of
    // replacing it.
    QTextCursor cursor = plain()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    plain()->setTextCursor(cursor);
    doubleClickEntry(QStringLiteral("Sum(Ausdruck)"));
    EXPECT_EQ(plain()->toPlainText(), "Sum([Amount])");

    plain()->moveCursor(QTextCursor::End);
    // Both entries are inserted at the end, and they come out separated by blanks as shown.
    doubleClickEntry(QStringLiteral("<>"));
    doubleClickEntry(QStringLiteral("Nz(Wert, Ersatz)"));
    EXPECT_EQ(plain()->toPlainText(), "Sum([Amount]) <> Nz()");
    // "Sum([Amount]) <> Nz(" is 20 characters long, so the caret waits between the parentheses.
    EXPECT_EQ(plain()->textCursor().position(), 20);
    // Group rows insert nothing.
    doubleClickEntry(QStringLiteral("Funktionen"));
    EXPECT_EQ(plain()->toPlainText(), "Sum([Amount]) <> Nz()");
}

TEST_F(ExpressionEditorTest, FieldGoesIntoRichTextAtTheCaret)
{
    open(QStringLiteral("{\\rtf1 Dear ,}"));
    richtext::RichTextBox* rich = window()->richEditor();
    ASSERT_EQ(rich->Text(), "Dear ,");
    // 5 is just before the ",". The 10 characters of "[Customer]" move the selection start to 15.
    rich->SetSelStart(5);
    doubleClickField(QStringLiteral("Customer"));
    EXPECT_EQ(rich->Text(), "Dear [Customer],");
    EXPECT_EQ(rich->SelStart(), 15);
}

TEST_F(ExpressionEditorTest, CatalogueOffersTheReportFunctionsAndOperators)
{
    open(QString());
    QTreeWidget* tree = window()->functionList();
    for (const char* name : {"IIf", "IsNull", "IsEmpty", "Nz", "Format", "Left", "Right", "Mid", "Len", "Trim",
                             "UCase", "LCase", "Date", "Now", "Year", "Month", "Day", "CStr", "CInt", "CLng",
                             "CDbl", "Sum", "Count", "Avg", "Min", "Max"}) {
        // Each function name followed by "(" has to start exactly one entry, so two entries for
        // the same function would be caught.
        const QList<QTreeWidgetItem*> found = tree->findItems(
            QString::fromUtf8(name) + "(", Qt::MatchStartsWith | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << name;
    }
    for (const char* op : {"+", "-", "*", "/", "&", "=", "<>", "<=", ">=", "And", "Or", "Not", "Like", "Mod"})
        EXPECT_EQ(tree->findItems(QString::fromUtf8(op), Qt::MatchExactly | Qt::MatchRecursive).size(), 1) << op;
}

} // namespace
