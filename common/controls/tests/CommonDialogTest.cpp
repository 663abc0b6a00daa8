/*
 * Tests CommonDialog both away from any real dialog and through the toolkit's own dialogs. The
 * pure checks turn a "description|patterns" filter into Qt name filters and turn FileName into
 * full paths. A CommonDialogRecorder answers the Show calls from its queue and logs the settings
 * each call received. The last two tests open the real QFontDialog and QFileDialog and drive them
 * from timers that act on QApplication::activeModalWidget(), because ShowFont and ShowOpen block
 * in the dialog's modal loop until it closes.
 */
#include "common/controls/CommonDialog.h"
#include "common/vb/Variant.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// The filter alternates descriptions and pattern lists. Each pair becomes "description (patterns)"
// with ";" turned into spaces, so "Reports|*.tlp;*.tlz" gives "Reports (*.tlp *.tlz)", and an
// empty filter gives no entries.
TEST(CommonDialogTest, FilterBecomesOneEntryPerDescription)
{
    EXPECT_EQ(CommonDialog::NameFilters(QStringLiteral("Reports|*.tlp;*.tlz|All files|*.*")),
              (QStringList{QStringLiteral("Reports (*.tlp *.tlz)"), QStringLiteral("All files (*.*)")}));
    EXPECT_TRUE(CommonDialog::NameFilters(QString()).isEmpty());
    // A description that names its patterns shows them once.
    EXPECT_EQ(CommonDialog::NameFilters(QStringLiteral("Bilder (*.png;*.jpg)|*.png;*.jpg|Alle Dateien (*.*)|*.*")),
              (QStringList{QStringLiteral("Bilder (*.png *.jpg)"), QStringLiteral("Alle Dateien (*.*)")}));
}

// FileName holds either one path, or a folder followed by NUL-separated names. ChosenFiles joins
// the folder with each name, so "/r" and "/r/" both give "/r/a.tlp", and an empty FileName gives
// an empty list.
TEST(CommonDialogTest, ChosenFilesJoinFolderAndNames)
{
    CommonDialog dialog(nullptr);
    const struct {
        QString fileName;
        QStringList files;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("/r/a.tlp"), {QStringLiteral("/r/a.tlp")}},
        {QStringLiteral("/r") + QChar(0) + QStringLiteral("a.tlp") + QChar(0) + QStringLiteral("b.tlt"),
         {QStringLiteral("/r/a.tlp"), QStringLiteral("/r/b.tlt")}},
        {QStringLiteral("/r/") + QChar(0) + QStringLiteral("a.tlp") + QChar(0) + QStringLiteral("b.tlt"),
         {QStringLiteral("/r/a.tlp"), QStringLiteral("/r/b.tlt")}},
    };
    // One dialog serves every case, so the result depends only on the FileName set just before.
    for (const auto& c : cases) {
        dialog.FileName = c.fileName;
        EXPECT_EQ(dialog.ChosenFiles(), c.files) << c.fileName.toStdString();
    }
}

// The one queued answer is used by ShowSave; the next ShowOpen finds the queue empty and reports a
// cancel.
TEST(CommonDialogTest, RecorderSeesTheSettingsAndCancelRaisesWhenAsked)
{
    CommonDialogRecorder recorder;
    CommonDialog dialog(nullptr);
    dialog.Filter = QStringLiteral("A|*.a");
    dialog.FilterIndex = 3;
    dialog.InitDir = QStringLiteral("/r/");
    dialog.DefaultExt = QStringLiteral(".a");
    dialog.Flags = CommonDialog::cdlOFNOverwritePrompt;
    dialog.DialogTitle = QStringLiteral("T");
    recorder.answers.push_back(QStringLiteral("/r/x.a"));
    // A chosen name makes Show return true and is copied into FileName.
    EXPECT_TRUE(dialog.ShowSave());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/r/x.a"));
    // Exactly one logged call shows that ShowSave opened a single dialog.
    ASSERT_EQ(recorder.calls.size(), 1u);
    const CommonDialogRecorder::Call& call = recorder.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.filterIndex, 3);
    EXPECT_EQ(call.initDir, QStringLiteral("/r/"));
    EXPECT_EQ(call.defaultExt, QStringLiteral(".a"));
    EXPECT_EQ(call.title, QStringLiteral("T"));

    // A cancel keeps the values of the previous use.
    EXPECT_FALSE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/r/x.a"));
    // The FileName of the previous use is what the next dialog starts with.
    EXPECT_EQ(recorder.calls.back().fileName, QStringLiteral("/r/x.a"));
    EXPECT_FALSE(recorder.calls.back().save);
    // With CancelError set, a cancel throws vb::Error carrying CancelErrorNumber instead of
    // returning false; ADD_FAILURE marks the case where nothing was thrown.
    dialog.CancelError = true;
    try {
        dialog.ShowOpen();
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number(), CommonDialog::CancelErrorNumber);
    }
}

// The font dialog as the user meets it: it shows a stand-in for a font that
// is not installed, and what the user leaves alone keeps its stored value.
TEST(CommonDialogTest, TheFontDialogChangesOnlyWhatTheUserChanged)
{
    // Each case holds the stored boldness, what the simulated user changes in the shown font, and
    // the family, size, boldness and italic expected afterwards.
    const struct {
        const char* name;
        bool bold;
        std::function<void(QFont&)> change; // what the user does in the dialog
        QString family;
        double size;
        bool expectBold;
        bool italic;
    } cases[] = {
        {"OK without a change", false, [](QFont&) {}, QStringLiteral("MS Sans Serif"), 8, false, false},
        {"only the size", false, [](QFont& f) { f.setPointSizeF(12); }, QStringLiteral("MS Sans Serif"), 12, false, false},
        {"only the size of a bold font", true, [](QFont& f) { f.setPointSizeF(10); }, QStringLiteral("MS Sans Serif"), 10, true, false},
        {"another family", false, [](QFont& f) { f.setFamily(QStringLiteral("DejaVu Serif")); }, QStringLiteral("DejaVu Serif"), 8, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that picks another family runs only when that family is installed, since the
        // dialog could not select a missing one.
        if (c.family != QLatin1String("MS Sans Serif") && !QFontDatabase::hasFamily(c.family))
            continue;
        CommonDialog dialog(nullptr);
        dialog.FontName = QStringLiteral("MS Sans Serif");
        dialog.FontSize = 8;
        dialog.FontBold = c.bold;
        dialog.FontItalic = false;
        // Starts true so that the check below fails if the timer never found the font dialog.
        bool shownItalic = true;
        // The zero-delay shot runs inside ShowFont's modal loop: it reads the font the dialog
        // shows, applies the case's change and accepts.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QFont font = box->currentFont();
            shownItalic = font.italic();
            c.change(font);
            box->setCurrentFont(font);
            box->accept();
        });
        // Asserting here ends the loop, because every following check assumes the dialog was
        // accepted.
        ASSERT_TRUE(dialog.ShowFont());
        EXPECT_FALSE(shownItalic) << "the dialog shows the upright font";
        // An unchanged family comes back as the stored "MS Sans Serif", not as whatever installed
        // family the dialog showed for it.
        EXPECT_EQ(dialog.FontName, c.family);
        EXPECT_DOUBLE_EQ(dialog.FontSize, c.size);
        EXPECT_EQ(dialog.FontBold, c.expectBold);
        EXPECT_EQ(dialog.FontItalic, c.italic);
    }
}

// The open dialog as the user meets it: a name typed that is a loop of
// symbolic links is handed on (the program's check names the loop), where
// the toolkit's dialog called it missing; a name of nothing stays refused.
TEST(CommonDialogTest, TheOpenDialogHandsOnALoopOfLinksAndRefusesWhatIsMissing)
{
    // QTemporaryDir removes the folder and its contents when it goes out of scope.
    QTemporaryDir dir;
    const QString loop = dir.filePath(QStringLiteral("loop.tlp"));
    // A symbolic link that points at itself, so following it never reaches a file.
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString report = dir.filePath(QStringLiteral("report.tlp"));
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* name;
        QString typed;
        bool chosen;
    } cases[] = {
        {"a loop of links", QStringLiteral("loop.tlp"), true},
        {"a report", QStringLiteral("report.tlp"), true},
        {"nothing", QStringLiteral("missing.tlp"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommonDialog dialog(nullptr);
        dialog.Filter = QStringLiteral("Reports|*.tlp");
        dialog.InitDir = dir.path();
        dialog.Flags = CommonDialog::cdlOFNFileMustExist | CommonDialog::cdlOFNAllowMultiselect;
        // refused records that a message box appeared; typed makes sure the name is entered only
        // once.
        bool refused = false;
        bool typed = false;
        // Types the name and presses Enter once the dialog is up; a refusal's
        // message is closed and the dialog left.
        QTimer poll;
        // Every 20 ms inside ShowOpen's modal loop: a message box counts as a refusal and is
        // closed, after which the next tick rejects the file dialog so ShowOpen returns; otherwise
        // the name is typed into the dialog's line edit, found by its object name.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                refused = true;
                box->reject();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                if (refused) {
                    files->reject();
                } else if (!typed) {
                    typed = true;
                    auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    // An assertion inside the lambda returns only from the lambda, not from the
                    // test.
                    ASSERT_NE(edit, nullptr);
                    edit->setText(c.typed);
                    // Queued so that accept runs after this slot returns rather than nested inside
                    // the timer call.
                    QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
                }
            }
        });
        poll.start(20);
        const bool shown = dialog.ShowOpen();
        poll.stop();
        EXPECT_EQ(shown, c.chosen);
        EXPECT_EQ(refused, !c.chosen);
        if (c.chosen) {
            // A single chosen file comes back as one full path inside the temporary folder.
            EXPECT_EQ(dialog.ChosenFiles(), QStringList{dir.filePath(c.typed)});
        }
    }
}
