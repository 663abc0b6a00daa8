// The grid's row editors in the running main window: a bracketed expression
// typed as a control's data is an expression; the "..." editor of a group's
// field judges an empty text alike when checking and applying; typing into
// a row that only its dialog sets is told; the editors write in the grid's
// font option; a picture file chosen through "..." that would never be
// decoded is refused before anything is written, and one chosen as the
// report's picture is what its pages are drawn on.

#include "DesignWindowFixture.h"

#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/expredit/ExpressionEditor.h"
#include "common/expredit/ExpressionEditorDialog.h"
#include "common/testsupport/TestSupport.h"
#include "common/vb/Variant.h"
#include "editor/foundation/UiTexts.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The bytes of a PNG file whose header gives width x height pixels and whose
// image data is only begun: what a reader judges before decoding anything.
QByteArray pngHeaderOf(quint32 width, quint32 height)
{
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        const QByteArray checked = type + data;
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : checked) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return bigEndian(quint32(data.size())) + checked + bigEndian(~crc);
    };
    // 8 bits a sample, true colour with alpha.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray("\x78\x9c", 2))
        + chunk("IEND", QByteArray());
}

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

// Text typed into the "..." editor and not yet applied stays through a
// language switch and a change elsewhere in the report, under a heading in
// the language chosen; a change of the value it edits replaces it.
TEST_F(GridEditorsTest, TextTypedIntoTheExpressionEditorStaysUntilItsValueChanges)
{
    ExpressionEditor* exprEdit = m_main->oExprEdit();
    ASSERT_TRUE(exprEdit);
    const int header = 2;
    m_main->SetLanguage(German);
    settle();
    clickBandHeader(header);
    ASSERT_TRUE(clickGridValue(QStringLiteral("VALUESOURCE")));
    press(m_main->PropertyGrid()->cmdDialog());
    ASSERT_TRUE(exprEdit->dialog()->isVisible());
    QPlainTextEdit* editor = exprEdit->dialog()->plainEditor();
    const QString germanHeading = exprEdit->dialog()->headingLabel()->text();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" & \"x\""));
    const QString typed = editor->toPlainText();
    ASSERT_TRUE(typed.endsWith(QStringLiteral(" & \"x\"")));

    m_main->SetLanguage(English);
    settle();
    EXPECT_EQ(editor->toPlainText(), typed) << "a language switch";
    EXPECT_NE(exprEdit->dialog()->headingLabel()->text(), germanHeading);

    const int title = indexOf(QStringLiteral("Titel"));
    ASSERT_GT(title, 0);
    engine::ReportControl* control = report()->Controls()->Item(m_editor->TablCtl(title)->Tag());
    ASSERT_TRUE(control);
    m_editor->Document().SetControlProperty(control, QStringLiteral("Left"), control->GetProperty("Left").toInt() + 15);
    settle();
    EXPECT_EQ(editor->toPlainText(), typed) << "a change elsewhere";

    m_editor->Document().SetSectionProps(header, QStringLiteral("ValueSource"), QStringLiteral("Ort"));
    settle();
    EXPECT_NE(editor->toPlainText(), typed) << "the value it edits changed";
    press(exprEdit->dialog()->closeButton());
    m_main->SetLanguage(German);
    settle();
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

// A message box as a desktop without a window manager has it: the box
// takes the activation from the main window and, closed, does not give it
// back; the main window's widgets get the keyboard again only once the
// window is active again.
class BoxTakingActivation final : public UtilityGlobal::RecordingDialogProvider {
public:
    int messageBox(const QString& prompt, int buttons, const QString& title) override
    {
        QWidget box;
        box.setWindowTitle(title);
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        return RecordingDialogProvider::messageBox(prompt, buttons, title);
    }
};

// A list row's editor left with typed text by a click elsewhere, in the
// grid or on the design surface, is left as the text box is: an entry's
// name is written and the click goes on (a click on another row's value
// opens that row's editor); any other text is refused with the list's
// message and waits in its editor, which keeps the keyboard, to be put
// right: the refusal stops the click, wherever it lands. Never is a text
// left shown over a row that the report does not hold.
TEST_F(GridEditorsTest, AListEditorLeftByAClickWritesAnEntryOrKeepsNoStaleText)
{
    const QString row = QStringLiteral("VISIBLE");
    BoxTakingActivation boxes;
    UtilityGlobal::ScopedDialogProvider scoped(&boxes);
    FlexGrid* grid = m_main->flxProperties();
    // A row the grid shows above the edited one whose editor is a text box
    // (a size): its name or its value.
    const auto clickTextRow = [&](int col) {
        int shown = grid->TopRow();
        while (shown < gridRowOf(row) && !gridValue(grid->TextMatrix(shown, 5)).endsWith(QLatin1String(" cm")))
            ++shown;
        ASSERT_LT(shown, gridRowOf(row));
        const QPoint at((grid->ColPos(col) - grid->ColPos(0)) / 15 + 8,
                        (grid->RowPos(shown) - grid->RowPos(grid->TopRow())) / 15 + 4);
        clickInWindow(grid->viewport()->mapTo(m_main.get(), at));
    };
    struct Target {
        const char* what;
        std::function<void()> click;
        bool keepsRefusedText;
        bool opensTextBox = false; // the clicked row's editor
    } targets[] = {
        {"another row's name", [&] { clickTextRow(2); }, true},
        {"another row's value", [&] { clickTextRow(3); }, true, true},
        {"the design surface", [&] { clickInWindow(inBand(*m_editor, 24, QPoint(600, 8))); }, true},
    };
    for (const Target& target : targets) {
        for (const bool entry : {true, false}) {
            SCOPED_TRACE(testing::Message() << target.what << (entry ? ", an entry" : ", other text"));
            clickInWindow(middleOf(*m_editor, indexOf(QStringLiteral("Titel"))));
            settle();
            const engine::ReportControl* title = report()->Controls()->Item(QStringLiteral("Titel"));
            ASSERT_TRUE(title);
            const QVariant stored = title->GetProperty(QStringLiteral("Visible"));
            const QString shown = gridValue(row);
            ASSERT_TRUE(clickGridValue(row));
            zcCombo* combo = m_main->PropertyGrid()->cboProperty();
            ASSERT_TRUE(combo->isVisible());
            // Typed as keys: an entry whose name has keys of its own.
            const auto typeable = [](const QString& text) {
                return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
            };
            QString other;
            for (int i = 0; i < combo->count() && other.isEmpty(); ++i)
                if (combo->itemText(i) != combo->currentText() && typeable(combo->itemText(i)))
                    other = combo->itemText(i);
            ASSERT_FALSE(other.isEmpty());
            const QString typed = entry ? other : combo->currentText() + QStringLiteral("xyz");
            QLineEdit* line = combo->lineEdit();
            ASSERT_TRUE(line && line->hasFocus());
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, typed);
            QApplication::processEvents();
            boxes.calls.clear();

            target.click();
            settle();

            const auto refusals = boxes.callsOf(QStringLiteral("MessageBox"));
            const bool waits = !entry && target.keepsRefusedText;
            if (entry) {
                EXPECT_EQ(refusals.size(), 0u);
                EXPECT_NE(title->GetProperty(QStringLiteral("Visible")), stored);
            } else {
                ASSERT_EQ(refusals.size(), 1u);
                EXPECT_TRUE(refusals[0].args.value(0).toString().contains(typed))
                    << refusals[0].args.value(0).toString().toStdString();
                EXPECT_EQ(title->GetProperty(QStringLiteral("Visible")), stored);
            }
            if (waits) {
                // The text waits in its editor, which the keyboard goes back
                // to as the window is active again.
                EXPECT_TRUE(combo->isVisible());
                EXPECT_EQ(combo->currentText(), typed);
                EXPECT_TRUE(m_main->focusWidget() == combo || m_main->focusWidget() == line);
                m_main->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
                ASSERT_TRUE(line->hasFocus());
                QTest::keyClick(line, Qt::Key_Escape);
                settle();
            } else if (combo->isVisible()) {
                // Only another list row's editor may be open now, showing
                // that row's own value.
                EXPECT_NE(combo->geometry().top(), (grid->RowPos(gridRowOf(row)) - grid->RowPos(grid->TopRow())) / 15)
                    << "the row's editor stayed open with " << combo->currentText().toStdString();
            }
            EXPECT_FALSE(combo->isVisible() && combo->currentText() == typed) << "the typed text stayed shown";
            if (target.opensTextBox && !waits)
                EXPECT_TRUE(m_main->PropertyGrid()->txtProperty()->isVisible());
            EXPECT_EQ(errorBoxes(), QStringList());
            m_main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
            clickInWindow(middleOf(*m_editor, indexOf(QStringLiteral("Titel"))));
            settle();
            EXPECT_EQ(gridValue(row), entry ? other : shown);
            if (entry) {
                clickButton(m_main->tlbMain(0), QStringLiteral("UNDO"));
                settle();
            }
            EXPECT_EQ(title->GetProperty(QStringLiteral("Visible")), stored);
            EXPECT_EQ(gridValue(row), shown);
        }
    }
}

} // namespace

// A picture file chosen through the grid's "..." whose picture would never
// be decoded (a drawing of too many elements, a picture beyond the memory
// set aside for pictures, a file that is no picture): one box names the
// file and why, in the user's language, and no runtime error; the control
// or the report (its own picture) keeps its picture and value, the report
// stays unchanged and there is nothing to undo. The same for a picture
// embedded or linked and an object frame's document: each would show
// nothing of such a file when printed.
TEST_F(GridEditorsTest, ARefusedPictureFileChosenThroughThePickerLeavesTheReportUnchanged)
{
    const QString drawing = m_dir.filePath(QStringLiteral("rechtecke.svg"));
    const QString large = m_dir.filePath(QStringLiteral("riesig.png"));
    ASSERT_TRUE(testsupport::writeFile(drawing, testsupport::svgOfRectangles(2000, 20000)));
    ASSERT_TRUE(testsupport::writeFile(large, pngHeaderOf(10000, 10000)));
    const QString text = m_dir.filePath(QStringLiteral("notapic.png"));
    const QString empty = m_dir.filePath(QStringLiteral("leer.png"));
    ASSERT_TRUE(testsupport::writeFile(text, QByteArray("This is a text, no picture.\n")));
    ASSERT_TRUE(testsupport::writeFile(empty, QByteArray()));
    // A picture whose header is whole and whose data ends early.
    const QString cut = m_dir.filePath(QStringLiteral("kurz.png"));
    QImage whole(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            whole.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    const QByteArray png = testsupport::imageFile(whole, "PNG");
    ASSERT_TRUE(testsupport::writeFile(cut, png.left(png.size() / 2)));
    constexpr int Embedded = 0, Linked = 1;
    const struct {
        const char* control; // "" the report
        const char* row;
        QString file;
        const char* german;
        const char* english;
        int pictureType; // of an image control
    } cases[] = {
        {"Logo", "PICTURE", drawing, "Elemente", "elements", Embedded},
        {"Logo", "PICTURE", large, "Speicher", "memory", Embedded},
        {"Logo", "PICTURE", text, "kein Bild", "no picture", Embedded},
        {"Logo", "PICTURE", empty, "kein Bild", "no picture", Embedded},
        {"Logo", "PICTURE", cut, "kein Bild", "no picture", Embedded},
        {"Logo", "PICTURE", drawing, "Elemente", "elements", Linked},
        {"Logo", "PICTURE", large, "Speicher", "memory", Linked},
        {"Logo", "PICTURE", text, "kein Bild", "no picture", Linked},
        {"Logo", "PICTURE", cut, "kein Bild", "no picture", Linked},
        {"Anlage", "SOURCEDOCUMENT", drawing, "Elemente", "elements", Embedded},
        {"Anlage", "SOURCEDOCUMENT", large, "Speicher", "memory", Embedded},
        {"Anlage", "SOURCEDOCUMENT", text, "kein Bild", "no picture", Embedded},
        {"Anlage", "SOURCEDOCUMENT", empty, "kein Bild", "no picture", Embedded},
        {"Anlage", "SOURCEDOCUMENT", cut, "kein Bild", "no picture", Embedded},
        {"", "PICTURE", drawing, "Elemente", "elements", Embedded},
        {"", "PICTURE", large, "Speicher", "memory", Embedded},
        {"", "PICTURE", text, "kein Bild", "no picture", Embedded},
        {"", "PICTURE", cut, "kein Bild", "no picture", Embedded},
    };
    EXPECT_FALSE(m_editor->Document().Changed());
    for (int language : {German, English}) {
        m_main->SetLanguage(language);
        settle();
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(language).arg(QLatin1String(c.control), QFileInfo(c.file).fileName()).toStdString());
            engine::ReportControl* control = *c.control ? report()->Controls()->Item(QLatin1String(c.control)) : nullptr;
            if (*c.control) {
                ASSERT_TRUE(control);
                if (control->controlType() == engine::ControlTypeImage)
                    control->SetProperty(QStringLiteral("PictureType"), c.pictureType);
                clickControl(indexOf(QLatin1String(c.control)));
            } else {
                clickBelowBands();
            }
            const auto valueNow = [&] {
                return control ? control->GetProperty(QLatin1String(c.row)) : report()->GetProperty(QLatin1String(c.row));
            };
            const auto pictureNow = [&] { return control ? control->picture().bytes() : report()->fittedPicture().bytes(); };
            const QString shown = gridValue(QLatin1String(c.row));
            ASSERT_TRUE(clickGridValue(QLatin1String(c.row)));
            QWidget* dots = m_main->PropertyGrid()->cmdDialog();
            ASSERT_TRUE(dots->isVisible());
            const QVariant value = valueNow();
            const QByteArray picture = pictureNow();
            const bool changed = m_editor->Document().Changed();
            m_dialogs.calls.clear();
            m_dialogs.answer(c.file);
            press(dots);
            settle();
            ASSERT_EQ(m_dialogs.callsOf(QStringLiteral("FileDialog")).size(), 1u);
            // Every box shown, a runtime error's included.
            QStringList boxes;
            for (const auto& call : m_dialogs.calls)
                if (call.kind == QLatin1String("ShowMessage") || call.kind == QLatin1String("MessageBox"))
                    boxes << call.args.value(call.kind == QLatin1String("ShowMessage") ? 1 : 0).toString();
            ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
            const QString text = boxes.front();
            EXPECT_TRUE(text.contains(QFileInfo(c.file).fileName())) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(language == German ? c.german : c.english))) << text.toStdString();
            EXPECT_EQ(errorBoxes(), QStringList());
            EXPECT_EQ(valueNow(), value);
            EXPECT_EQ(pictureNow(), picture);
            if (control)
                EXPECT_FALSE(control->picture().isPlaceholder());
            EXPECT_FALSE(m_editor->Document().CanUndo());
            EXPECT_EQ(m_editor->Document().Changed(), changed);
            m_main->PropertyGrid()->HidePropertyEditors(true);
            settle();
            EXPECT_EQ(gridValue(QLatin1String(c.row)), shown);
        }
    }
}

// The status line names the picture file of the selected image and the
// document of the selected object frame; a file chosen through the grid's
// "..." is named at once, not only once the control is selected again.
TEST_F(GridEditorsTest, TheStatusLineNamesAChosenPictureFileAtOnce)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const char* name : {"Logo", "Anlage"}) {
        SCOPED_TRACE(name);
        const QString chosen = m_dir.filePath(QStringLiteral("neu_%1.png").arg(QLatin1String(name)));
        ASSERT_TRUE(testsupport::writeFile(chosen, testsupport::imageFile(image, "PNG")));
        clickControl(indexOf(QLatin1String(name)));
        const char* row = QLatin1String(name) == QLatin1String("Logo") ? "PICTURE" : "SOURCEDOCUMENT";
        ASSERT_TRUE(clickGridValue(QLatin1String(row)));
        QWidget* dots = m_main->PropertyGrid()->cmdDialog();
        ASSERT_TRUE(dots->isVisible());
        m_dialogs.answer(chosen);
        press(dots);
        settle();
        const QString taken = vb::CStr(report()->Controls()->Item(QLatin1String(name))->GetProperty(QLatin1String(row)));
        ASSERT_TRUE(taken.contains(QFileInfo(chosen).fileName())) << taken.toStdString();
        EXPECT_TRUE(m_main->StatusText().contains(QFileInfo(chosen).fileName())) << m_main->StatusText().toStdString();
        m_main->PropertyGrid()->HidePropertyEditors(true);
        settle();
    }
}

namespace {

// A toolbar toggle clicked while the grid holds a refused text runs no
// command: one box says why, and the button shows the report's state again,
// not the state the click pressed it into.
TEST_F(GridEditorsTest, AToggleClickedOverARefusedTextShowsTheReportsState)
{
    clickBelowBands();
    ToolbarButton& bold = m_main->tlbMain(1)->Buttons().Item(QStringLiteral("FONTBOLD"));
    const QVariant stored = report()->GetProperty(QStringLiteral("FontBold"));
    const int shown = bold.Value();
    ASSERT_TRUE(clickGridValue(QStringLiteral("LEFTMARGIN")));
    QLineEdit* box = focusedLine();
    ASSERT_TRUE(box && box->isVisible());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("abc"));
    QApplication::processEvents();
    m_dialogs.calls.clear();

    clickButton(m_main->tlbMain(1), QStringLiteral("FONTBOLD"));
    settle();

    const auto boxes = m_dialogs.callsOf(QStringLiteral("MessageBox"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].args.value(0).toString().contains(QLatin1String("abc"))) << boxes[0].args.value(0).toString().toStdString();
    EXPECT_EQ(report()->GetProperty(QStringLiteral("FontBold")), stored);
    EXPECT_FALSE(m_editor->Document().CanUndo());
    // Polled: the toolbar is given back after the click's handlers.
    for (int i = 0; i < 100 && bold.Value() != shown; ++i)
        QTest::qWait(10);
    EXPECT_EQ(bold.Value(), shown) << "the toggle shows what the click pressed, not the report's state";
    EXPECT_EQ(errorBoxes(), QStringList());
}

} // namespace

// A picture file chosen through the grid's "..." for the report's picture
// takes the place of the picture the report held: the pages are drawn on the
// chosen one; one undo gives back the picture held before, redo the chosen.
TEST_F(GridEditorsTest, AReportPictureChosenThroughThePickerIsWhatThePagesShow)
{
    const auto png = [](Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        return testsupport::imageFile(image, "PNG");
    };
    const QString chosen = m_dir.filePath(QStringLiteral("briefpapier.png"));
    ASSERT_TRUE(testsupport::writeFile(chosen, png(Qt::blue)));
    engine::ReportPicture held;
    ASSERT_EQ(report()->pictureDecoder().decode(png(Qt::red), held), engine::PictureDecoder::Result::Decoded);
    report()->setPicture(held);
    ASSERT_EQ(report()->GetProperty(QStringLiteral("PictureType")).toInt(), 0);
    // The colour of the picture behind the first page.
    const auto background = [&]() -> QString {
        engine::ReportRenderer& pages = report()->renderer(true);
        if (pages.pageCount() < 1)
            return QStringLiteral("(no page)");
        for (const engine::DrawItem& item : pages.page(1).items)
            if (item.kind == engine::DrawItem::Kind::Picture && !item.control && !item.image.isNull()) {
                const QColor middle = item.image.pixelColor(item.image.width() / 2, item.image.height() / 2);
                return middle == Qt::red ? QStringLiteral("red") : middle == Qt::blue ? QStringLiteral("blue") : middle.name();
            }
        return QStringLiteral("(none)");
    };
    ASSERT_EQ(background(), QStringLiteral("red"));

    clickBelowBands();
    ASSERT_TRUE(clickGridValue(QStringLiteral("PICTURE")));
    QWidget* dots = m_main->PropertyGrid()->cmdDialog();
    ASSERT_TRUE(dots->isVisible());
    m_dialogs.answer(chosen);
    press(dots);
    settle();
    m_main->PropertyGrid()->HidePropertyEditors(true);
    settle();
    // Chosen beside the report, it is kept relative to the report's folder.
    EXPECT_EQ(report()->GetProperty(QStringLiteral("Picture")).toString(), QFileInfo(chosen).fileName());
    EXPECT_EQ(report()->ResolvePath(report()->GetProperty(QStringLiteral("Picture")).toString()), chosen);
    EXPECT_EQ(background(), QStringLiteral("blue"));

    m_editor->Document().RunUndoAction(UndoActionUndo);
    settle();
    EXPECT_EQ(background(), QStringLiteral("red")) << "undo";
    EXPECT_EQ(report()->picture().bytes(), held.bytes());
    m_editor->Document().RunUndoAction(UndoActionRedo);
    settle();
    EXPECT_EQ(background(), QStringLiteral("blue")) << "redo";
}

// A file chosen through the grid's "..." is kept the way the report keeps
// the files it links to: relative to its folder when it lies there or
// below, else by its full path. The grid shows what the report keeps, the
// picker opens where the file lies, and the saved file holds the same.
TEST_F(GridEditorsTest, AFileChosenThroughThePickerIsKeptAsTheReportKeepsItsFiles)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QByteArray picture = testsupport::imageFile(image, "PNG");
    const QString inside = m_dir.filePath(QStringLiteral("Bilder ä/große Marke.png"));
    const QString outside = elsewhere.filePath(QStringLiteral("fremd.png"));
    ASSERT_TRUE(testsupport::writeFile(inside, picture));
    ASSERT_TRUE(testsupport::writeFile(outside, picture));
    const struct {
        const char* control; // "" the report
        const char* row;
        const char* attribute;
    } rows[] = {{"", "PICTURE", "picture"}, {"Logo", "PICTURE", "picture"}, {"Anlage", "SOURCEDOCUMENT", "sourcedocument"}};
    const struct {
        QString file;
        QString kept;
    } choices[] = {{inside, QStringLiteral("Bilder ä/große Marke.png")}, {outside, outside}};
    for (const auto& choice : choices) {
        for (const auto& row : rows) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(row.control), QLatin1String(row.row), choice.file).toStdString());
            engine::ReportControl* control = *row.control ? report()->Controls()->Item(QLatin1String(row.control)) : nullptr;
            const auto select = [&] {
                if (control)
                    clickControl(indexOf(QLatin1String(row.control)));
                else
                    clickBelowBands();
            };
            const auto valueNow = [&] {
                return (control ? control->GetProperty(QLatin1String(row.row)) : report()->GetProperty(QLatin1String(row.row)))
                    .toString();
            };
            select();
            ASSERT_TRUE(clickGridValue(QLatin1String(row.row)));
            QWidget* dots = m_main->PropertyGrid()->cmdDialog();
            ASSERT_TRUE(dots->isVisible());
            m_dialogs.answer(choice.file);
            press(dots);
            settle();
            m_main->PropertyGrid()->HidePropertyEditors(true);
            settle();
            EXPECT_EQ(valueNow(), choice.kept);
            EXPECT_EQ(gridValue(QLatin1String(row.row)), choice.kept);

            // Opened again, the picker starts at the file the report names.
            ASSERT_TRUE(clickGridValue(QLatin1String(row.row)));
            m_dialogs.calls.clear();
            press(m_main->PropertyGrid()->cmdDialog());
            settle();
            const auto dialogs = m_dialogs.callsOf(QStringLiteral("FileDialog"));
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].args.value(2).toString(), choice.file);
            EXPECT_EQ(dialogs[0].args.value(4).toString(), QFileInfo(choice.file).absolutePath() + QLatin1Char('/'));
            m_main->PropertyGrid()->HidePropertyEditors(true);
            settle();
            EXPECT_EQ(valueNow(), choice.kept) << "a cancelled picker changes nothing";
        }
        const QString saved = m_dir.filePath(QStringLiteral("gespeichert.tlp"));
        ASSERT_TRUE(m_editor->SaveReport(saved));
        const QString text = QString::fromUtf8(testsupport::readFile(saved));
        for (const auto& row : rows)
            EXPECT_TRUE(text.contains(QStringLiteral("%1=\"%2\"").arg(QLatin1String(row.attribute), choice.kept)))
                << row.attribute;
        EXPECT_FALSE(text.contains(QStringLiteral("=\"%1\"").arg(inside))) << "no full path of a file beside the report";
    }
    EXPECT_EQ(errorBoxes(), QStringList());
}
