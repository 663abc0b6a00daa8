// The status window: its menu and the events it raises, closing, saving as
// rich text, keys, and what it looks like.

#include "status/tests/StatusTestSupport.h"

#include "common/richtext/RichTextBox.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "status/frmStatus.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace statustest;
using namespace UtilityGlobal;

namespace {

// Every test here starts from initialize(false), so ForceAdd is off, unlike the default;
// checkedLimits lists the texts of the checked line-limit entries, skipping separators, so an
// empty list means no limit entry is checked.
class StatusWindow : public ::testing::Test, public StatusFixture {
protected:
    void SetUp() override { initialize(false); }
    QStringList checkedLimits()
    {
        QStringList checked;
        for (const auto& [index, action] : form().mnuMaxLine())
            if (action->isChecked() && !action->isSeparator())
                checked << action->text();
        return checked;
    }
};

TEST_F(StatusWindow, WindowAndMenuAsBuilt)
{
    frmStatus& f = form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Statusfenster"));
    // A tool window, with neither a minimize nor a maximize button.
    EXPECT_TRUE(f.windowFlags() & Qt::Tool);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QStringList captions;
    for (QAction* a : f.mnuStatus()->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions.join(u'|'), QStringLiteral("&Anzeige löschen|Zeilen&beschränkung|-|&Zeilenumbruch|"
                                                  "Automatisch zum E&nde|Zeit&stempel|-|Zum An&fang|Zum &Ende|-|"
                                                  "&Speichern unter..."));
    // The limit menu is keyed by index: each entry's key equals the limit it sets, 0 for &Keine,
    // and the two separators sit at keys 1 and 26, which no listed limit uses; the submenu holds
    // 16 actions, separators included.
    QStringList family;
    for (const auto& [index, action] : f.mnuMaxLine())
        family << QStringLiteral("%1 %2").arg(index).arg(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(family.join(u'|'), QStringLiteral("0 &Keine|1 -|5 5|10 10|15 15|20 20|25 25|26 -|30 30|40 40|"
                                                "50 50|60 60|70 70|80 80|90 90|100 100"));
    EXPECT_EQ(f.mnuMaxLineS->menu()->actions().size(), 16);
}

TEST_F(StatusWindow, UpdateMenuChecks)
{
    // Each case sets a limit, runs UpdateMenuChecks, then checks the limit and the checked entry:
    // 7, which the menu lacks, becomes 20; 1 and 26 stay as set but check nothing, since their
    // keys are separators; 0 checks &Keine.
    const struct {
        qint32 limit;
        qint32 after;
        const char* checked;
    } cases[] = {
        {7, 20, "20"}, {1, 1, ""}, {26, 26, ""}, {0, 0, "&Keine"}, {100, 100, "100"}, {40, 40, "40"},
    };
    for (const auto& c : cases) {
        status().SetMaxLines(c.limit);
        form().UpdateMenuChecks();
        EXPECT_EQ(status().MaxLines(), c.after) << c.limit;
        EXPECT_EQ(checkedLimits().join(u','), QString::fromLatin1(c.checked)) << c.limit;
    }
    // The program-set limit that became 20 is not stored.
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("MaxLines")), 20);

    // The three toggles are set through Status, and UpdateMenuChecks must then mirror each one in
    // its menu check.
    status().SetWordWrap(false);
    status().SetAutoEnd(true);
    status().SetTimeStamp(true);
    form().UpdateMenuChecks();
    EXPECT_FALSE(form().mnuStatusWrap->isChecked());
    EXPECT_TRUE(form().mnuStatusAutoEnd->isChecked());
    EXPECT_TRUE(form().mnuStatusTimeStamp->isChecked());
}

TEST_F(StatusWindow, MenuChoicesChangeAndStoreTheOptions)
{
    // Each menu choice sets the option on Status and writes it under key() at once: limits as
    // numbers, the toggles as "1" or "0" strings.
    form().mnuMaxLineAt(0)->trigger();
    EXPECT_EQ(status().MaxLines(), 0);
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("MaxLines")), 0);
    form().mnuMaxLineAt(60)->trigger();
    EXPECT_EQ(status().MaxLines(), 60);
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("MaxLines")), 60);

    form().mnuStatusTimeStamp->trigger();
    EXPECT_TRUE(status().TimeStamp());
    EXPECT_EQ(readOption(QStringLiteral("TimeStamp")), QStringLiteral("1"));
    form().mnuStatusWrap->trigger();
    EXPECT_FALSE(status().WordWrap());
    EXPECT_EQ(readOption(QStringLiteral("WordWrap")), QStringLiteral("0"));
    // With wrapping off the right margin is 600000, the same value a resize gives while wrap is
    // off.
    EXPECT_EQ(box().RightMargin(), 600000);
    form().mnuStatusAutoEnd->trigger();
    EXPECT_TRUE(status().AutoEnd());
    EXPECT_EQ(readOption(QStringLiteral("AutoEnd")), QStringLiteral("1"));

    status().Show();
    // The last argument, 120, leaves a tab indent that clearing the display must reset to 0 along
    // with the text.
    status().Add(QStringLiteral("x"), 0, tciBlack, false, false, 0, 0, false, 120);
    form().mnuStatusClear->trigger();
    EXPECT_EQ(box().Text(), QString());
    EXPECT_EQ(status().TabIndent(), 0);
}

TEST_F(StatusWindow, GotoStartAndEnd)
{
    status().Show();
    status().Add(QStringLiteral("one"));
    status().Add(QStringLiteral("two"));
    form().mnuStatusGotoStart->trigger();
    // Going to the start leaves the caret at 0 with nothing selected; going to the end puts it
    // after the last character.
    EXPECT_EQ(box().SelStart(), 0);
    EXPECT_EQ(box().SelLength(), 0);
    form().mnuStatusGotoEnd->trigger();
    EXPECT_EQ(box().SelStart(), box().Text().size());
}

TEST_F(StatusWindow, UsersCloseOnlyHides)
{
    status().Show();
    status().Add(QStringLiteral("kept"));
    form().move(50, 60);
    // The spies count across both halves of the test, so after Unload SavePos has fired twice and
    // Unloaded once.
    QSignalSpy savePos(&form(), &frmStatus::SavePos);
    QSignalSpy unloaded(&form(), &frmStatus::Unloaded);
    // Closing keeps the form and its text, emits SavePos and stores the window's left edge, 50,
    // but does not unload.
    form().close(); // as the close box does
    EXPECT_EQ(savePos.count(), 1);
    EXPECT_EQ(unloaded.count(), 0);
    EXPECT_FALSE(status().Visible());
    ASSERT_NE(status().Form(), nullptr);
    EXPECT_EQ(readLong(HKEY_CURRENT_USER, QStringLiteral("Left")), 50);

    status().Show();
    EXPECT_TRUE(status().Visible());
    EXPECT_EQ(box().Text(), QStringLiteral("kept\r\n"));

    // Unloading from code.
    form().Unload();
    EXPECT_EQ(savePos.count(), 2);
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(form().IsLoaded());
}

TEST_F(StatusWindow, ResizeSetsTheRightMarginWithWordWrap)
{
    status().Show();
    ASSERT_TRUE(status().WordWrap());
    form().resize(300, 200);
    EXPECT_EQ(box().width(), 300);
    // The margin is fifteen per pixel of viewport width, less 120: a viewport 280 pixels wide
    // gives 280 * 15 - 120 = 4080.
    EXPECT_EQ(box().RightMargin(), form().WrapMarginTwips());
    EXPECT_EQ(box().RightMargin(), box().editor()->viewport()->width() * 15 - 120);
    // Once wrap is off, a resize leaves the margin at 600000 instead of following the width.
    status().SetWordWrap(false);
    form().resize(320, 200);
    EXPECT_EQ(box().RightMargin(), 600000);
}

TEST_F(StatusWindow, SaveAsWritesRtfThatReadsBack)
{
    status().Show();
    // With time stamps on, each line starts with kClock's 12:34:56, which must come back grey from
    // the file.
    status().SetTimeStamp(true);
    status().Add(QStringLiteral("red"), 0, tciRed, true);
    status().Add(QStringLiteral("Größe"), 0, tciDarkGreen);

    const QString path = QDir(testsupport::privateConfigDir()).filePath(QStringLiteral("saved.rtf"));
    RecordingDialogProvider dialogs;
    ScopedDialogProvider scope(&dialogs);
    // The recording provider answers the next file dialog with this path and keeps each request
    // for the checks below.
    dialogs.answer(path);
    form().mnuStatusSaveAs->trigger();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& request = dialogs.fileRequests.front();
    EXPECT_EQ(request.filter, QStringLiteral("RTF-Datei|*.rtf"));
    EXPECT_EQ(request.title, QStringLiteral("Statusmeldungen speichern unter"));
    EXPECT_EQ(request.mode, 2);
    EXPECT_EQ(request.owner, &form());
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("ShowError")).empty());

    const QByteArray bytes = testsupport::readFile(path);
    ASSERT_TRUE(bytes.startsWith("{\\rtf1"));
    richtext::RichTextBox copy;
    // The file is read as Latin-1 text, and its text, Größe included, must equal the box text.
    copy.SetTextRTF(QString::fromLatin1(bytes));
    EXPECT_EQ(copy.Text(), box().Text());
    const struct {
        const char* word;
        qint32 color;
    } colours[] = {{"12:34:56", 0x7F7F7F}, {"red", 0x0000FF}, {"Größe", 0x007F00}};
    for (const auto& c : colours) {
        const QString word = QString::fromUtf8(c.word);
        copy.SetSelStart(int(copy.Text().indexOf(word)));
        copy.SetSelLength(int(word.size()));
        EXPECT_EQ(copy.SelColor(), QVariant(c.color)) << c.word;
    }
}

TEST_F(StatusWindow, CancelledOrFailedSave)
{
    status().Show();
    status().Add(QStringLiteral("x"));
    RecordingDialogProvider dialogs;
    ScopedDialogProvider scope(&dialogs);
    // With no answer queued the dialog counts as cancelled: one request, and no error shown.
    form().mnuStatusSaveAs->trigger(); // no answer: cancelled
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("ShowError")).empty());

    // A path in a folder that does not exist makes the save fail, shown as one ShowError call
    // whose first argument is 75.
    dialogs.answer(QDir(testsupport::privateConfigDir()).filePath(QStringLiteral("missing/folder/x.rtf")));
    form().mnuStatusSaveAs->trigger();
    const auto errors = dialogs.callsOf(QStringLiteral("ShowError"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().args.at(0).toInt(), 75);
}

TEST_F(StatusWindow, KeyPressSendsTheFocusToTheOwner)
{
    QWidget owner;
    owner.setFocusPolicy(Qt::StrongFocus);
    owner.show();
    // Initialized again, now with the owner widget, so that a key pressed in the box emits
    // SetFocus once and the focus moves to the owner.
    initialize(false, QString(), &owner);
    status().Show();
    QSignalSpy focus(&form(), &frmStatus::SetFocus);
    form().activateWindow();
    box().editor()->setFocus();
    QTest::keyClick(box().editor(), Qt::Key_A);
    QApplication::processEvents();
    EXPECT_EQ(focus.count(), 1);
    EXPECT_TRUE(owner.hasFocus());
    status().Quit();
}

// Keys as the keyboard types them: to the window that has the focus, once
// the window system has given it the focus.
void typeKeys(const QWidget& window, const QString& keys)
{
    // Waits up to testsupport::PatienceMs for the window system to focus the window, then sends
    // each key to its QWindow, as the platform would, rather than to a chosen widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, testsupport::PatienceMs));
    for (const QChar key : keys)
        QTest::keyClick(window.windowHandle(), key.toLatin1());
}

// The owner's control that had the focus keeps it when the window shows,
// and gets it back when a key is pressed in the window: what the user types
// goes on reaching it.
TEST_F(StatusWindow, TheOwnersControlKeepsTheFocusAndTheKeys)
{
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* other = new QLineEdit(&owner);
    auto* edit = new QLineEdit(&owner);
    layout->addWidget(other);
    layout->addWidget(edit);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    // The edit has the focus before the status window shows; showing it must not take that focus
    // away.
    edit->setFocus();
    initialize(false, QString(), &owner);
    status().Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    typeKeys(owner, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    // The user clicks into the window and types: the keys typed there
    // reach the edit too, none is lost on the way.
    form().activateWindow();
    box().editor()->setFocus();
    typeKeys(form(), QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    typeKeys(owner, QStringLiteral("c"));
    EXPECT_EQ(edit->text(), QStringLiteral("abxc"));
    EXPECT_EQ(other->text(), QString());
    // A shortcut stays with the window.
    form().activateWindow();
    box().editor()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == form().windowHandle(); }, testsupport::PatienceMs));
    // Ctrl+A goes to the status window and must change neither edit.
    QTest::keyClick(form().windowHandle(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abxc"));
    EXPECT_EQ(other->text(), QString());
    status().Quit();
}

TEST_F(StatusWindow, RightClickOpensTheMenuWithChecks)
{
    status().Show();
    status().SetMaxLines(7);
    // The right click opens the menu and updates its checks first, so the limit 7, which the menu
    // lacks, is raised to 20 and 20 is the only check.
    QTest::mouseClick(box().editor()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(form().mnuStatus()->isVisible());
    EXPECT_EQ(status().MaxLines(), 20);
    EXPECT_EQ(checkedLimits(), QStringList{QStringLiteral("20")});
    form().mnuStatus()->hide();
}

// A picture of the window with formatted lines, for looking at.
TEST_F(StatusWindow, Picture)
{
    status().SetTimeStamp(true);
    status().SetMaxLines(0);
    status().Show();
    form().resize(520, 260);
    status().Add(QStringLiteral("Conversion started"), 20, tciDarkBlue, true);
    status().Add(QStringLiteral("Report \"Orders\""), 0, tciBlack, false, false, 0, 1, false, 300);
    status().Add(QStringLiteral("12 sections written"), 0, tciDarkGreen);
    status().Add(QStringLiteral("Picture missing:\tlogo.bmp"), 0, tciRed, false, true, 2400);
    status().Reset();
    status().Add(QStringLiteral("Finished with a warning, and a message long enough to wrap in the window"), 0,
                 tciDarkYellow, false, false, 0, 0, true);
    const QImage picture = form().grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Only when STATUS_PICTURE names a file is the picture saved there; otherwise the test checks
    // just that grabbing worked.
    const QString out = qEnvironmentVariable("STATUS_PICTURE");
    if (!out.isEmpty())
        picture.save(out);
}

} // namespace
