/*
 * Tests the dialog functions in two ways. The first installs a RecordingDialogProvider, which
 * records each call as a kind and an argument list and answers from values scripted with answer().
 * The second uses a QtDialogProvider that opens real Qt windows, which whenModal inspects and then
 * closes. ScopedDialogProvider swaps the provider in and restores the one before it when it goes
 * out of scope. setErrorSink returns the sink it replaces, and each test puts that sink back
 * before its checks so later tests see the old one.
 */
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityErrors.h"
#include "common/utility/UtilityWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace UtilityGlobal;

namespace {

// The recorder is declared before the scope, so it is built first and outlives the scope that
// points at it.
class Dialogs : public ::testing::Test {
protected:
    RecordingDialogProvider recorder;
    ScopedDialogProvider scope{&recorder};
};

} // namespace

TEST_F(Dialogs, MessagesAreRecordedWithTheirOptions)
{
    // Every argument, the booleans and numbers included, reaches the provider in the order given,
    // as one recorded call.
    ShowMessage("Heading", "Text", 16, "Tabulon", 4, 13, false);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, "ShowMessage");
    EXPECT_EQ(recorder.calls[0].args, (QVariantList{"Heading", "Text", 16, "Tabulon", 4, 13, false}));
}

TEST_F(Dialogs, MessageBoxAnswersFromScriptOrFirstButton)
{
    // Scripted answers are used up one per dialog. The first box takes idCancel; with none left,
    // the next boxes take their first button: idYes for style 67 and idOK for style 64.
    recorder.answer(int(idCancel));
    EXPECT_EQ(ShowMessageBox("Save?", 67, "Report1", 0, 0), idCancel);
    EXPECT_EQ(ShowMessageBox("Save?", 67, "Report1", 0, 0), idYes);
    EXPECT_EQ(ShowMessageBox("Info", 64, "T"), idOK);
    EXPECT_EQ(recorder.callsOf("MessageBox").size(), 3u);
    // AskYesNo takes the scripted false first; with nothing scripted it returns its third
    // argument, so the later calls give true and then false.
    recorder.answer(false);
    EXPECT_FALSE(AskYesNo("Delete?", "T", true));
    EXPECT_TRUE(AskYesNo("Delete?", "T", true));
    EXPECT_FALSE(AskYesNo("Delete?", "T", false));
}

TEST_F(Dialogs, InputTextKeepsValueOnCancel)
{
    QString value;
    recorder.answer(QStringLiteral("typed"));
    // OK returns 1 and writes the typed text into value. Because value was empty, the suggested
    // default is what the dialog was offered.
    EXPECT_EQ(InputText("Name:", "T", value, "suggested"), 1);
    EXPECT_EQ(value, "typed");
    EXPECT_EQ(recorder.calls.back().args[2], "suggested") << "the default is offered when value is empty";

    // A null QVariant stands for cancel: the result is 0, value is left as it was, and the current
    // value, not the default, is offered.
    recorder.answer(QVariant());
    EXPECT_EQ(InputText("Name:", "T", value, "suggested"), 0);
    EXPECT_EQ(value, "typed");
    EXPECT_EQ(recorder.calls.back().args[2], "typed");
}

TEST_F(Dialogs, EditTextDialogWritesBackOnlyOnOk)
{
    QLineEdit line("one");
    QPlainTextEdit plain("two");
    recorder.answer(QStringLiteral("one more"));
    // The recorded arguments are the caption and the widget's current text, and only an OK answer
    // writes the new text back.
    EXPECT_TRUE(EditTextDialog(&line, "Caption", 0));
    EXPECT_EQ(recorder.calls.back().args, (QVariantList{"Caption", "one"}));
    EXPECT_EQ(line.text(), "one more");
    // No answer is scripted for the plain edit, so the call returns false and its text stays as it
    // was. A null widget also returns false.
    EXPECT_FALSE(EditTextDialog(&plain, "Caption", 0));
    EXPECT_EQ(plain.toPlainText(), "two");
    EXPECT_FALSE(EditTextDialog(nullptr, "Caption", 0));
}

TEST_F(Dialogs, FileAndFolderChoices)
{
    QString file;
    recorder.answer(QStringLiteral("/tmp/status.rtf"));
    // The recorded arguments omit the parent pointer: they are filter, title, current name, mode,
    // folder and flag. The chosen path replaces the name only on success.
    EXPECT_TRUE(FileDialog("RTF-Datei|*.rtf", "Save as", file, 2, nullptr, "", false));
    EXPECT_EQ(file, "/tmp/status.rtf");
    EXPECT_EQ(recorder.calls.back().args, (QVariantList{"RTF-Datei|*.rtf", "Save as", "", 2, "", false}));
    EXPECT_FALSE(FileDialog("A|*.a", "Open", file, 0, nullptr, "", true));
    EXPECT_EQ(file, "/tmp/status.rtf") << "cancel keeps the name";
    // With no scripted answer the folder browser returns an empty string rather than the start
    // folder.
    EXPECT_EQ(BrowseForFolder("/tmp", "Pick"), "");
    recorder.answer(QStringLiteral("/home"));
    EXPECT_EQ(BrowseForFolder("/tmp", "Pick"), "/home");
}

TEST_F(Dialogs, ProgressAndErrors)
{
    // Both progress calls are recorded, the second carrying its rich-text detail and a position of
    // 3 out of 10. progressOpen stays set until CloseProgress.
    ShowProgress("Analysing References ...", "", 0, 0, 10);
    ShowProgress("Analysing References ...", "\\pard\\b0 Name", 3, 0, 10);
    EXPECT_TRUE(recorder.progressOpen);
    CloseProgress();
    EXPECT_FALSE(recorder.progressOpen);
    EXPECT_EQ(recorder.callsOf("ShowProgress").size(), 2u);

    int loggedNumber = 0;
    // ShowError does two things: it passes the number to the sink and records a dialog call with
    // the same number, description and source.
    const ErrorSink previous = setErrorSink([&](int n, const QString&, const QString&) { loggedNumber = n; });
    ShowError(53, "File not found", "Converter");
    setErrorSink(previous);
    EXPECT_EQ(loggedNumber, 53);
    EXPECT_EQ(recorder.calls.back().args, (QVariantList{53, "File not found", "Converter"}));
}

// The scopes nest like a stack. Once both are gone, the provider is whatever was active before
// outer.
TEST(DialogProvider, ScopeRestoresThePrevious)
{
    RecordingDialogProvider outer, inner;
    {
        ScopedDialogProvider a(&outer);
        {
            ScopedDialogProvider b(&inner);
            EXPECT_EQ(&dialogProvider(), &inner);
        }
        EXPECT_EQ(&dialogProvider(), &outer);
    }
    EXPECT_NE(&dialogProvider(), &outer);
}

TEST(LogError, GoesToTheSinkOnly)
{
    QString seen;
    const ErrorSink previous = setErrorSink(
        [&](int n, const QString& d, const QString& s) { seen = QStringLiteral("%1|%2|%3").arg(n).arg(d, s); });
    RecordingDialogProvider recorder;
    ScopedDialogProvider scope(&recorder);
    LogError(-1, "timeout", "AutoUpdate", 0);
    setErrorSink(previous);
    EXPECT_EQ(seen, "-1|timeout|AutoUpdate");
    EXPECT_TRUE(recorder.calls.empty()) << "LogError must not show anything";
}

// Hands the first modal dialog of type T to seen once it shows; the look
// lasts as long as the returned watch.
template <typename T>
std::unique_ptr<testsupport::WhenShown> whenModal(std::function<void(T*)> seen)
{
    // The finder returns null unless the active modal widget is a T, so the static_cast in the
    // callback only ever sees a T.
    return std::make_unique<testsupport::WhenShown>([] { return qobject_cast<T*>(QApplication::activeModalWidget()); },
                                                    [seen](QWidget* dialog) { seen(static_cast<T*>(dialog)); });
}

TEST(QtDialogs, ProgressWindowOpensUpdatesAndCloses)
{
    // Here ShowProgress opens a real QDialog, which is found by its title text.
    QtDialogProvider qt;
    ScopedDialogProvider scope(&qt);
    ShowProgress("Analysing References ...", "", 0, 0, 4);
    QWidget* window = FindWindowByPattern(nullptr, "QDialog", "Analysing References ...");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The same window is updated rather than a second one opened. The label shows the detail with
    // its RTF control words removed, and the bar takes position 3 and maximum 4.
    ShowProgress("Analysing References ...", "\\pard\\b0 Library.Name", 3, 0, 4);
    auto* label = FindWindowByPattern(window, "QLabel", "Library.Name");
    EXPECT_NE(label, nullptr) << "the rich-text control words are not shown";
    auto* bar = window->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(bar->maximum(), 4);
    CloseProgress();
    // Deferred deletions are run first, so a window closed through deleteLater is really gone
    // before the search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindWindowByPattern(nullptr, "QDialog", "Analysing References ..."), nullptr);
    CloseProgress(); // none open: nothing
}

// A message with a width of its own: the text column takes it, the icon
// keeps its size, and the window shows the whole text on the screen.
TEST(QtDialogs, AMessageWithAWidthShowsItsWholeText)
{
    QtDialogProvider qt;
    MessageRequest request;
    request.heading = QStringLiteral("Ein OLE-Objekt konnte nicht konvertiert werden");
    request.text = QStringLiteral("Ein OLE-Objekt des Berichts konnte nicht konvertiert werden, da die "
                                  "Serveranwendung nicht gestartet werden konnte.\r\n\r\nBitte installieren Sie "
                                  "diese Anwendung oder starten Sie die Konvertierung auf einem anderen System.");
    request.icon = 48;
    request.title = QStringLiteral("Tabulon Converter");
    request.style = 1;
    // A width of 11 cm is set. The checks below confirm that the frame still fits the available
    // screen area, the icon stays under 100 pixels and the text label ends inside the frame.
    request.widthCm = 11;
    QRect box, screen;
    int iconWidth = -1;
    int textRight = -1;
    // The callback only measures. The accept is queued so that it runs in the dialog's own loop
    // after the callback returns, which lets showMessage return.
    const auto poll = whenModal<QMessageBox>([&](QMessageBox* dialog) {
        box = dialog->frameGeometry();
        screen = dialog->screen()->availableGeometry();
        if (auto* icon = dialog->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            iconWidth = icon->width();
        if (auto* text = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            textRight = text->geometry().right();
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    qt.showMessage(request);
    // An empty frame would mean the callback never ran, so the width checks after it would mean
    // nothing.
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LE(box.width(), screen.width());
    EXPECT_LT(iconWidth, 100) << "the icon keeps its own size";
    EXPECT_LT(textRight, box.width()) << "the text column lies inside the window";
}

TEST(QtDialogs, AMessageBoxShowsItsPromptAsPlainText)
{
    // Prompts quote names from files and servers; markup in them once drew
    // as rich text and loaded pictures.
    QtDialogProvider qt;
    // The prompt holds HTML markup and an image reference, which must come out as literal
    // characters.
    const QString prompt = QStringLiteral("Error at updating '<h1 style=color:red>FIX</h1><img src=/tmp/x.png>'");
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    const auto poll = whenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            format = label->textFormat();
        // Clicking the first button ends the box; with OK only, messageBox returns idOK.
        box->buttons().first()->click();
    });
    EXPECT_EQ(qt.messageBox(prompt, mbOKOnly + mbExclamation, QStringLiteral("Update")), idOK);
    // Shown as given, after the mark of the interface's direction.
    EXPECT_EQ(shown, QChar(0x200E) + prompt);
    // The label itself is switched to plain text, not left to Qt's automatic detection.
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(QtDialogs, SaveDialogProposesTheNameInItsFolderWithTheChosenFilter)
{
    QTemporaryDir dir;
    QtDialogProvider qt;
    FileDialogRequest request;
    // Pipe-separated pairs of description and patterns. filterIndex 3 picks the third pair, which
    // shows as "Berichtsdefinition (*.tlp)".
    request.filter = QStringLiteral("Berichte|*.tlp;*.tlz|Komprimierter Bericht|*.tlz|Berichtsdefinition|*.tlp");
    request.title = QStringLiteral("Bericht speichern unter");
    request.fileName = QStringLiteral("Quartal");
    request.mode = 2;
    // The folder is given with a trailing slash, but the dialog opens on the same folder without
    // it.
    request.folder = dir.path() + QLatin1Char('/');
    request.filterIndex = 3;
    request.defaultSuffix = QStringLiteral("tlp");

    // The dialog as the user meets it; the user takes the proposed name.
    QString folder, name, filter, suffix;
    const auto poll = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name = edit->text();
        filter = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        // A dialog without a usable name stays open; the test then ends it.
        QTimer::singleShot(2000, dialog, [dialog] { QMetaObject::invokeMethod(dialog, "reject"); });
    });
    ASSERT_TRUE(qt.fileDialog(request));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(name, QStringLiteral("Quartal"));
    EXPECT_EQ(filter, QStringLiteral("Berichtsdefinition (*.tlp)"));
    EXPECT_EQ(suffix, QStringLiteral("tlp"));
    // On accept, request.fileName becomes the folder plus the proposed name, with the default
    // suffix tlp appended.
    EXPECT_EQ(request.fileName, dir.filePath(QStringLiteral("Quartal.tlp")));
}

TEST(QtDialogs, FiltersThatNameTheirPatternsShowThemOnce)
{
    QtDialogProvider qt;
    FileDialogRequest request;
    request.filter = QStringLiteral("Bilder (*.png;*.jpg;*.jpeg)|*.png;*.jpg;*.jpeg|Alle Dateien (*.*)|*.*|RTF-Datei|*.rtf");
    request.title = QStringLiteral("Bild öffnen");
    // A rejected dialog makes fileDialog return false; the name filters are read before that.
    request.flag = true;
    QStringList shown;
    const auto poll = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        shown = dialog->nameFilters();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    EXPECT_FALSE(qt.fileDialog(request));
    // A description that already names its patterns keeps them, with semicolons turned into
    // spaces. "*.*" becomes "*", and a bare description such as RTF-Datei gets its pattern
    // appended in parentheses.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Bilder (*.png *.jpg *.jpeg)"), QStringLiteral("Alle Dateien (*)"),
                                  QStringLiteral("RTF-Datei (*.rtf)")}));
}

namespace {

// The direction each paragraph of a label is laid out in: the blocks of its
// text document when it lays out through one, else the one direction the
// label gives its whole text.
QList<Qt::LayoutDirection> paragraphDirections(const QLabel* label)
{
    QList<Qt::LayoutDirection> directions;
    if (const auto* document = label->findChild<QTextDocument*>()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (!block.text().isEmpty())
                directions << block.textDirection();
        return directions;
    }
    // Without a document, QString::isRightToLeft judges the whole text by its first strong
    // character.
    directions << (label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    return directions;
}

} // namespace

// A typed right-to-left text quoted in a message (set apart in an isolate
// as the program quotes typed text) leaves every paragraph of the shown box
// in the interface's direction, whichever box shows it.
TEST(QtDialogs, AQuotedRightToLeftTextLeavesTheMessageInTheInterfacesDirection)
{
    // U+2068 and U+2069 open and close a first-strong isolate, so the Hebrew word sits inside it.
    const QString hebrew = QString(QChar(0x2068)) + QString::fromUtf8("שלום") + QChar(0x2069);
    const QString sizeRefused = QLatin1Char('\'') + hebrew
                                + QStringLiteral("' ist keine Schriftgröße. Bitte geben Sie eine ganze Zahl von Punkten über 0 ein.");
    // Each case names itself, gives the interface direction to set, and shows one box through the
    // provider.
    const struct {
        const char* what;
        Qt::LayoutDirection interface;
        std::function<void(QtDialogProvider&)> show;
    } cases[] = {
        {"a plain box", Qt::LeftToRight, [&](QtDialogProvider& qt) { qt.messageBox(sizeRefused, mbOKOnly + mbExclamation, "Tabulon"); }},
        {"a plain box opening with the quote", Qt::LeftToRight,
         [&](QtDialogProvider& qt) { qt.messageBox(hebrew + QStringLiteral(" ist kein Name.\n") + hebrew + QStringLiteral(" fehlt."), mbOKOnly, "Tabulon"); }},
        {"a box with a heading", Qt::LeftToRight,
         [&](QtDialogProvider& qt) {
             // The fields are in the order heading, text, icon, title, style, width in cm and
             // flag, the same order the recorder saw for ShowMessage.
             qt.showMessage({hebrew + QStringLiteral(" ist keine Zahl"), hebrew + QStringLiteral(" wurde nicht übernommen.\r\n\r\n") + sizeRefused,
                             48, QStringLiteral("Tabulon"), 0, 10, false});
         }},
        {"a plain box in a right-to-left interface", Qt::RightToLeft,
         [&](QtDialogProvider& qt) { qt.messageBox(QStringLiteral("'abc' ist keine Zahl.\n'x' fehlt."), mbOKOnly, "Tabulon"); }},
        {"a box with a heading in a right-to-left interface", Qt::RightToLeft,
         [&](QtDialogProvider& qt) { qt.showMessage({QStringLiteral("'abc' ist keine Zahl"), QStringLiteral("Bitte\nneu"), 48, QStringLiteral("Tabulon"), 0, 0, false}); }},
    };
    // The layout direction is application-wide, so it is saved here and restored after the loop to
    // keep it from leaking into later tests.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QGuiApplication::setLayoutDirection(c.interface);
        QtDialogProvider qt;
        QStringList seen;
        const auto poll = whenModal<QMessageBox>([&](QMessageBox* box) {
            for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                const auto* label = box->findChild<QLabel*>(QLatin1String(name));
                // Labels that are absent or empty are skipped; a plain box leaves its informative
                // label empty.
                if (!label || label->text().isEmpty())
                    continue;
                const QList<Qt::LayoutDirection> directions = paragraphDirections(label);
                for (qsizetype i = 0; i < directions.size(); ++i)
                    if (directions[i] != c.interface)
                        seen << QStringLiteral("%1 paragraph %2 lays out the other way").arg(QLatin1String(name)).arg(i);
                // A label with text but no paragraph to lay out is reported as showing nothing.
                if (directions.isEmpty())
                    seen << QStringLiteral("%1 shows nothing").arg(QLatin1String(name));
            }
            // The only expected entry is "shown". Any direction complaint adds text to it, and a
            // box that never appears leaves it empty, so either way the check below fails.
            seen << QStringLiteral("shown");
            QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
        });
        c.show(qt);
        EXPECT_EQ(seen.join(QStringLiteral("; ")).toStdString(), "shown");
    }
    QGuiApplication::setLayoutDirection(before);
}
