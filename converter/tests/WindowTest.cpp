// The converter window: load and language texts, the start state, the
// check marks, the path checks of the report list, the PARTNER row, the
// layout, and the window run over the fixture database.

#include "converter/tests/RunTestSupport.h"

#include "common/controls/zcXPButton.h"
#include "common/engine/EngineTexts.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityResources.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/GermanTexts.h"
#include "common/vb/Units.h"
#include "common/access/AccessErrors.h"
#include "common/access/ReportSource.h"
#include "converter/Application.h"
#include "converter/ConverterLog.h"
#include "converter/Globals.h"
#include "converter/Run.h"
#include "converter/Start.h"
#include "converter/frmMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QFont>
#include <QTest>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// Qt's entry for input from the window system (its header is not
// installed): a key given here is queued as a key from the display server
// is, and reaches the program only where it takes the user's input, unlike
// QTest's keys, which are delivered at once.
class Q_GUI_EXPORT QWindowSystemInterface {
public:
    // Only declared: passed as the template argument, it selects the queued delivery of the key.
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                               const QString& text = QString(), bool autorepeat = false, ushort count = 1);
};

namespace {

using namespace runtest;
using converter::frmMain;
using UtilityGlobal::HKEY_CURRENT_USER;
using UtilityGlobal::HKEY_LOCAL_MACHINE;

// Eighty dashes: the run's progress text puts one such line after its start line and one before
// its end line, as the expected line lists below show.
const QString kRule = QString(80, QLatin1Char('-'));

// Each test starts with the converter's stored settings removed, German texts, the test program
// registered as Access version 8 and the key tracker reset; TearDown removes the Access entry
// again and returns to German.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.isValid());
        ASSERT_TRUE(empty.isValid());
        // Settings a window saved in an earlier test would otherwise be restored into the next
        // window.
        UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, converter::GetRegistryKey());
        setLanguage(1);
        // Registered as version 8, the test program is what a run starts instead of Access.
        installTlAccess();
        UtilityGlobal::ResetKeyTracker();
        // Records the work copies already present, so a test can check that its own run added
        // none.
        workBefore = workDatabases();
    }
    void TearDown() override
    {
        installAccess(QStringLiteral("8"), QString());
        setLanguage(1);
        UtilityGlobal::ResetKeyTracker();
    }
    static void setLanguage(int language)
    {
        UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, UtilityGlobal::ProductVersionKey(), QStringLiteral("Language"),
                                          qint16(language));
        // Drops the language chosen before, so the next text lookup reads the value just written.
        converter::ForgetLanguage();
    }

    // A window with usable inputs and the fixture's reports listed.
    std::unique_ptr<frmMain> validWindow()
    {
        // Field 0 is the source, 2 the user, 3 the password and 4 the target. cmdBrowse(5) reads
        // the source's report list. No report is checked afterwards, so Start stays disabled until
        // one is.
        auto w = std::make_unique<frmMain>();
        w->txtField(0)->setText(sourceDatabase());
        w->txtField(2)->setText(QStringLiteral("Admin"));
        w->txtField(3)->setText(QStringLiteral("geheim"));
        w->txtField(4)->setText(target.path());
        w->cmdBrowse(5)->click();
        return w;
    }
    // A shown window that listed the fixture's reports, then given `source`
    // as its source, the dialogs it met before forgotten; none when it
    // listed nothing to begin with.
    std::unique_ptr<frmMain> windowOnSource(const QString& source)
    {
        // Shown before the new source is read: a shown window reports an unexpected error in a
        // message that a hidden one does not raise.
        auto w = validWindow();
        w->show();
        // Without the fixture's list, the result on the new source could not be told apart from a
        // list that was never filled.
        if (w->lboReports()->count() == 0)
            return nullptr;
        // Only the dialogs raised by the new source stay recorded.
        dialogs.calls.clear();
        w->txtField(0)->setText(source);
        w->cmdBrowse(5)->click();
        return w;
    }
    // The progress text starts with an empty line, so the first element of the split is "", as the
    // expected line lists show.
    static QStringList progress(const frmMain& w) { return w.txtMessage()->toPlainText().split(QLatin1Char('\n')); }
    static QStringList checkedReports(const frmMain& w)
    {
        QStringList names;
        for (int i = 0; i < w.lboReports()->count(); ++i) {
            if (w.lboReports()->item(i)->checkState() == Qt::Checked)
                names << w.lboReports()->item(i)->text();
        }
        return names;
    }
    // Only sets check marks, never clears them; names missing from the list are ignored.
    static void check(frmMain& w, const QStringList& names)
    {
        for (int i = 0; i < w.lboReports()->count(); ++i) {
            if (names.contains(w.lboReports()->item(i)->text()))
                w.lboReports()->item(i)->setCheckState(Qt::Checked);
        }
    }

    // target is a real output folder; empty is a folder that holds no reports at all.
    QTemporaryDir target;
    QTemporaryDir empty;
    QStringList workBefore; // copies other tests of this process left
    UtilityGlobal::RecordingDialogProvider dialogs;
    // For the fixture's lifetime the recording provider answers dialogs instead of showing them;
    // declared after dialogs, scoped is destroyed first, while the provider it names still exists.
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
};

TEST_F(WindowTest, LoadShowsTheLanguageTextsAndClosesThePartnerRow)
{
    struct Case {
        int language;
        const char* frame;
        const char* start;
        const char* password;
        const char* status;
    } cases[] = {
        {1, "Einstellungen", "Starten", "&Kennwort:", "Herkunftsdatenbank nicht angegeben."},
        {2, "Settings", "Start", "&Pass&word:", "Missing source database."},
    };
    // For each language a fresh window shows that language's captions, and, because no source is
    // given yet, the status for a missing source (text id 100).
    for (const Case& c : cases) {
        setLanguage(c.language);
        frmMain w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("TabulonConverter 5.1"));
        EXPECT_EQ(w.fraSettings()->text(), QString::fromUtf8(c.frame));
        EXPECT_EQ(w.cmdOK()->text(), QString::fromUtf8(c.start));
        EXPECT_EQ(w.labField(3)->text(), QString::fromUtf8(c.password));
        EXPECT_EQ(w.StatusText(), QString::fromUtf8(c.status));
        EXPECT_FALSE(w.cmdOK()->isEnabled());
        // The partner row starts hidden and unchecked.
        EXPECT_TRUE(w.chkPARTNER()->isHidden());
        EXPECT_FALSE(w.chkPARTNER()->isChecked());
        // The user and password rows sit 360 twips higher than at 1500 and 2340 twips, and labels
        // 1 and 2 share one x position.
        EXPECT_EQ(w.labField(2)->x(), w.labField(1)->x());
        EXPECT_EQ(w.txtField(2)->y(), vb::twipsToPixels(1500 - 360));
        EXPECT_EQ(w.txtField(4)->y(), vb::twipsToPixels(2340 - 360));
        // With nothing stored, the version list shows its first entry.
        EXPECT_EQ(w.cboAccVer()->currentText(), QStringLiteral("Access 97"));
        EXPECT_EQ(w.fraSettings()->ButtonStyle(), zcXPButton::Frame);
        EXPECT_EQ(w.chkConvAll()->ButtonStyle(), zcXPButton::CheckBox);
        EXPECT_EQ(w.cmdBrowse(0)->ButtonStyle(), zcXPButton::Ellipsis);
    }
}

// Each case starts from a valid window with every report checked and makes one change; the status
// shows the text of the first check that fails, and Start is enabled only when the status is
// empty.
TEST_F(WindowTest, StartStateNamesTheFirstMissingInput)
{
    struct Case {
        const char* what;
        std::function<void(frmMain&)> change;
        int id;
        bool enabled = false;
    } cases[] = {
        {"all valid", [](frmMain&) {}, 0, true},
        {"blank source", [](frmMain& w) { w.txtField(0)->clear(); }, 100},
        // Start waits for a user name; blanks are no name.
        {"blank user", [](frmMain& w) { w.txtField(2)->clear(); }, 200},
        {"user of blanks", [](frmMain& w) { w.txtField(2)->setText(QStringLiteral("   ")); }, 200},
        {"blank user and no workgroup",
         [](frmMain& w) {
             // With both a blank user and a missing workgroup the user's id 200 is shown, so the
             // user is checked before the workgroup (500).
             w.txtField(2)->clear();
             w.txtField(1)->setText(QStringLiteral("/nowhere/system.mdw"));
         },
         200},
        {"blank user, then a name",
         [](frmMain& w) {
             w.txtField(2)->clear();
             w.txtField(2)->setText(QStringLiteral("Ute"));
         },
         0, true},
        {"no reports", [this](frmMain& w) { w.txtField(0)->setText(empty.path()); w.cmdBrowse(5)->click(); }, 300},
        {"none checked", [](frmMain& w) { w.chkConvAll()->click(); }, 400},
        {"missing workgroup", [](frmMain& w) { w.txtField(1)->setText(QStringLiteral("/nowhere/system.mdw")); }, 500},
        {"missing target", [](frmMain& w) { w.txtField(4)->setText(QStringLiteral("/nowhere/out")); }, 600},
        {"blank target", [](frmMain& w) { w.txtField(4)->clear(); }, 600},
        {"missing source", [](frmMain& w) { w.txtField(0)->setText(QStringLiteral("/nowhere/Sales.mdb")); }, 700},
    };
    for (const Case& c : cases) {
        auto w = validWindow();
        // Checks every report; the "none checked" case clicks the box again and clears them all.
        w->chkConvAll()->click();
        c.change(*w);
        EXPECT_EQ(w->cmdOK()->isEnabled(), c.enabled) << c.what;
        // An id of 0 means the status line must be empty.
        EXPECT_EQ(w->StatusText(), c.id ? converter::LoadLangString(c.id) : QString()) << c.what;
    }
}

TEST_F(WindowTest, SelectAllAndItemCheckFollowEachOther)
{
    auto w = validWindow();
    QListWidget* list = w->lboReports();
    // The fixture's source lists nine reports.
    ASSERT_EQ(list->count(), 9);
    w->chkConvAll()->click();
    EXPECT_EQ(checkedReports(*w).size(), 9);
    EXPECT_TRUE(w->cmdOK()->isEnabled());

    // Unchecking one entry clears the select-all box, and checking it again sets the box: each
    // follows the other.
    list->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w->chkConvAll()->isChecked());
    EXPECT_EQ(checkedReports(*w).size(), 8);
    list->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(w->chkConvAll()->isChecked());

    // A click on the checked box clears every mark and also leaves no current row.
    w->chkConvAll()->click();
    EXPECT_TRUE(checkedReports(*w).isEmpty());
    EXPECT_EQ(list->currentRow(), -1);

    // An empty list stays empty and Start stays disabled.
    w->txtField(0)->setText(empty.path());
    w->cmdBrowse(5)->click();
    // Clicking the box on an empty list checks nothing; the status then names the missing reports
    // (id 300).
    w->chkConvAll()->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(w->cmdOK()->isEnabled());
    EXPECT_EQ(w->StatusText(), converter::LoadLangString(300));
}

// The list follows the source as the user chooses or types it, before a
// target and a user name are given; Start then waits only for them.
TEST_F(WindowTest, TheReportListFollowsTheChosenSource)
{
    frmMain w;
    w.show();
    // A fresh window has no target and no user, so Start cannot be enabled by the source alone.
    ASSERT_TRUE(w.txtField(4)->text().isEmpty());
    // The answered file is an export inside the reports folder; the field then holds the database
    // folder above it, and its nine reports are listed.
    dialogs.answer(sourceDatabase() + QStringLiteral("/reports/Umsatz.bas"));
    QTest::mouseClick(w.cmdBrowse(0), Qt::LeftButton);
    EXPECT_EQ(w.txtField(0)->text(), sourceDatabase());
    EXPECT_EQ(w.lboReports()->count(), 9);

    w.txtField(0)->clear();
    // A single export file typed and confirmed with Return lists one report, named after the file
    // without its extension.
    QTest::keyClicks(w.txtField(0), QStringLiteral(CONVERTER_FIXTURES "/single/Einzeln.txt"));
    QTest::keyClick(w.txtField(0), Qt::Key_Return);
    ASSERT_EQ(w.lboReports()->count(), 1);
    EXPECT_EQ(w.lboReports()->item(0)->text(), QStringLiteral("Einzeln"));
    // Leaving the field again without a change reads nothing again.
    w.lboReports()->item(0)->setCheckState(Qt::Checked);
    // The mark set before survives this Return, which shows the list was not read again.
    QTest::keyClick(w.txtField(0), Qt::Key_Return);
    EXPECT_EQ(w.lboReports()->item(0)->checkState(), Qt::Checked);

    w.txtField(4)->setText(target.path());
    EXPECT_FALSE(w.cmdOK()->isEnabled()) << "no user name yet";
    w.txtField(2)->setText(QStringLiteral("Admin"));
    EXPECT_TRUE(w.cmdOK()->isEnabled()) << w.StatusText().toStdString();
    // No step here raises a message box.
    EXPECT_TRUE(dialogs.callsOf(QStringLiteral("MessageBox")).empty());
}

// Every button the user can see says what it does: its caption, or its
// tooltip for the "..." buttons, in both languages.
TEST_F(WindowTest, EveryButtonHasACaptionOrATooltip)
{
    for (const int language : {1, 2}) {
        setLanguage(language);
        frmMain w;
        w.show();
        QStringList silent;
        // Visible buttons with neither text nor tooltip are collected by object name, so a failure
        // names them.
        for (QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text().trimmed().isEmpty() && button->toolTip().trimmed().isEmpty())
                silent << button->objectName();
        }
        EXPECT_TRUE(silent.isEmpty()) << language << ": " << silent.join(' ').toStdString();
        // The reread button is one of the "..." buttons and is named by its tooltip.
        EXPECT_EQ(w.cmdBrowse(5)->toolTip(), language == 1 ? QStringLiteral("Berichtsliste neu einlesen")
                                                            : QStringLiteral("Read the report list again"));
    }
}

TEST_F(WindowTest, RefreshReportListChecksThePaths)
{
    // Each case puts a path that does not exist into one field and rereads the list. after is what
    // the field holds then: the source and workgroup fields are emptied, the target field is set
    // to the program's own folder.
    struct Case {
        int language;
        int field;
        const char* value;
        const char* message;
        QString after;
    } cases[] = {
        {1, 0, "/nowhere/Sales.mdb", "Die angegebene Datenbank '/nowhere/Sales.mdb' konnte nicht geöffnet werden.", ""},
        {1, 1, "/nowhere/System.mdw", "Die Benutzerdatenbank '/nowhere/System.mdw' konnte nicht geöffnet werden.", ""},
        {1, 4, "/nowhere/out", "Das Zielverzeichnis '/nowhere/out' konnte nicht gefunden werden.",
         QCoreApplication::applicationDirPath()},
        {2, 0, "/nowhere/Sales.mdb", "The database '/nowhere/Sales.mdb' could not be opened.", ""},
        {2, 1, "/nowhere/System.mdw", "The user database '/nowhere/System.mdw' could not be opened.", ""},
        {2, 4, "/nowhere/out", "The target folder '/nowhere/out' could not be found.",
         QCoreApplication::applicationDirPath()},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        auto w = validWindow();
        const int entries = w->lboReports()->count();
        // Only the box raised by this reread stays recorded.
        dialogs.calls.clear();
        w->txtField(c.field)->setText(QString::fromUtf8(c.value));
        w->cmdBrowse(5)->click();
        const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u) << c.value;
        EXPECT_EQ(boxes[0].args.value(0).toString(), QString::fromUtf8(c.message));
        // The box carries the exclamation icon and the window's title.
        EXPECT_EQ(boxes[0].args.value(1).toInt(), UtilityGlobal::mbExclamation);
        EXPECT_EQ(boxes[0].args.value(2).toString(), w->windowTitle());
        EXPECT_EQ(w->txtField(c.field)->text(), c.after);
        // A failed reread leaves the entries listed before it.
        EXPECT_EQ(w->lboReports()->count(), entries) << "the list keeps its entries";
    }
}

// A source named through a loop of symbolic links is there but leads to
// nothing: the status line and the warning call it a loop, not missing.
TEST_F(WindowTest, ASourceThatIsALinkLoopIsNamedALoop)
{
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString loop = links.filePath(QStringLiteral("Sales.mdb"));
    const QString other = links.filePath(QStringLiteral("Other.mdb"));
    // Two links naming each other: the path exists as a link but resolves to no file.
    ASSERT_TRUE(QFile::link(other, loop));
    ASSERT_TRUE(QFile::link(loop, other));
    struct Case {
        int language;
        const char* status;
        const char* message;
    } cases[] = {
        {1, "Die Herkunftsdatenbank ist eine Schleife symbolischer Verknüpfungen.",
         "Die Datei '%1' wird nicht gelesen: sie ist eine Schleife symbolischer Verknüpfungen."},
        {2, "The source database is a loop of symbolic links.", "The file '%1' is not read: it is a loop of symbolic links."},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        auto w = validWindow();
        w->chkConvAll()->click();
        // Setting the text alone updates Start and the status, before any reread.
        w->txtField(0)->setText(loop);
        EXPECT_FALSE(w->cmdOK()->isEnabled()) << c.language;
        EXPECT_EQ(w->StatusText(), QString::fromUtf8(c.status));
        dialogs.calls.clear();
        w->cmdBrowse(5)->click();
        const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u) << c.language;
        EXPECT_EQ(boxes[0].args.value(0).toString(), QString::fromUtf8(c.message).arg(loop));
        // Rereading empties the source field after the warning.
        EXPECT_TRUE(w->txtField(0)->text().isEmpty());
    }
}

// A source that is there but is no database of reports (a pipe, a device,
// a file or folder that cannot be read, a folder without exports) is named
// for what it is in a plain message in the user's language, not as an
// unexpected error of the database engine; the list stays empty.
TEST_F(WindowTest, ASourceThatIsNoDatabaseOfReportsIsNamedForWhatItIs)
{
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    const QString pipe = sources.filePath(QStringLiteral("Sales.mdb"));
    // A named pipe under a database's name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString noExports = sources.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(noExports));
    // A folder that holds only a file that is not an export.
    QFile other(noExports + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("no report here\n");
    other.close();
    // Only a user other than root is kept out by the file's mode.
    const QString locked = sources.filePath(QStringLiteral("Locked.bas"));
    QFile::copy(sourceDatabase() + QStringLiteral("/reports/Umsatz.bas"), locked);
    // All permission bits are removed; root reads the file anyway, so this case runs only for
    // other users.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const bool modeKeepsOut = ::geteuid() != 0;

    // cleared tells whether the source field is emptied; the folder without exports stays in the
    // field with an empty list.
    struct Case {
        QString path;
        bool run;
        bool cleared;
        const char* german;
        const char* english;
    } cases[] = {
        {pipe, true, true, "Die Herkunftsdatenbank '%1' wird nicht gelesen: sie ist eine benannte Pipe oder ein Gerät.",
         "The source database '%1' is not read: it is a named pipe or a device."},
        {QStringLiteral("/dev/null"), true, true,
         "Die Herkunftsdatenbank '%1' wird nicht gelesen: sie ist eine benannte Pipe oder ein Gerät.",
         "The source database '%1' is not read: it is a named pipe or a device."},
        {noExports, true, false, "Der Ordner '%1' enthält keine Berichtsexporte.", "The folder '%1' holds no report exports."},
        {locked, modeKeepsOut, true, "Die Herkunftsdatenbank '%1' kann nicht gelesen werden.",
         "The source database '%1' cannot be read."},
    };
    for (const int language : {1, 2}) {
        setLanguage(language);
        for (const Case& c : cases) {
            if (!c.run)
                continue;
            SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(language));
            // Each source is given to a window that first listed the fixture's reports, so the one
            // box recorded belongs to this source.
            auto w = windowOnSource(c.path);
            ASSERT_TRUE(w);
            // None of these sources is reported as an unexpected error.
            EXPECT_TRUE(dialogs.callsOf(QStringLiteral("ShowMessage")).empty());
            const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].args.value(0).toString(),
                      QString::fromUtf8(language == 1 ? c.german : c.english).arg(c.path));
            EXPECT_EQ(w->txtField(0)->text().isEmpty(), c.cleared);
            EXPECT_FALSE(w->cmdOK()->isEnabled());
            // The busy pointer is reset after the failed read.
            EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
            if (!c.cleared)
                EXPECT_EQ(w->lboReports()->count(), 0);
        }
    }
}

TEST_F(WindowTest, ASourceThatCannotBeOpenedIsAnUnexpectedErrorOnceTheWindowShows)
{
    // The same source is tried in a hidden and in a shown window.
    for (const bool visible : {false, true}) {
        auto w = validWindow();
        if (visible)
            w->show();
        dialogs.calls.clear();
        w->txtField(0)->setText(QStringLiteral(CONVERTER_FIXTURES "/single/NoExport.dat"));
        w->cmdBrowse(5)->click();
        const auto messages = dialogs.callsOf(QStringLiteral("ShowMessage"));
        // Only the shown window raises the unexpected-error message; the hidden one raises none,
        // and the list ends empty either way.
        ASSERT_EQ(messages.size(), visible ? 1u : 0u);
        if (visible) {
            // The language is still German here, so the message reads in German with the error's
            // number.
            EXPECT_EQ(messages[0].args.value(0).toString(), QStringLiteral("Unerwarteter Programmfehler (ERR=3343)"));
        }
        EXPECT_EQ(w->lboReports()->count(), 0);
        EXPECT_FALSE(UtilityGlobal::IsBusyPointer());
    }
}

// A source that is no database of reports is named for what it is alike in
// the window's message, in the automation run's answer and in its log, in
// the user's language; the run starts no Access on it and waits for nothing.
// An entry of a source folder that cannot be read as a file is named by its
// kind in the log, one line each, and the run goes on with the others.
TEST_F(WindowTest, TheWindowAndTheAutomationRunNameASourceAlike)
{
    // Every source is given first to the window and then to an automation run with the same
    // language, and both must name it alike.
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    const auto at = [&](const char* name) { return sources.filePath(QString::fromUtf8(name)); };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QString pipe = at("Sales.mdb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString loop = at("loopA");
    // Two links naming each other by relative names form a loop.
    ASSERT_EQ(::symlink("loopB", QFile::encodeName(loop).constData()), 0);
    ASSERT_EQ(::symlink("loopA", QFile::encodeName(at("loopB")).constData()), 0);
    const QString text = at("notes.txt");
    ASSERT_TRUE(write(text, "no report here\n"));
    const QString empty = at("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(write(empty + QStringLiteral("/notes.txt"), "no report here\n"));
    const QString withPipe = at("withpipe");
    ASSERT_TRUE(QDir().mkpath(withPipe));
    ASSERT_TRUE(write(withPipe + QStringLiteral("/notes.txt"), "no report here\n"));
    // This folder holds a non-export file, a pipe named like an export and a link to itself named
    // like one, so no entry converts.
    const QString pipeEntry = withPipe + QStringLiteral("/Report1.bas");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeEntry).constData(), 0600), 0);
    const QString loopEntry = withPipe + QStringLiteral("/Report2.bas");
    ASSERT_EQ(::symlink("Report2.bas", QFile::encodeName(loopEntry).constData()), 0);
    // Only a user other than root is kept out by a mode.
    const bool modeKeepsOut = ::geteuid() != 0;
    const QString lockedFile = at("Locked.bas");
    ASSERT_TRUE(QFile::copy(sourceDatabase() + QStringLiteral("/reports/Umsatz.bas"), lockedFile));
    ASSERT_TRUE(QFile::setPermissions(lockedFile, QFileDevice::Permissions()));
    // An export the run may not read is named too; root reads it, so it
    // lies there only for another user.
    const QString lockedEntry = withPipe + QStringLiteral("/Report3.bas");
    // Root would read this export, so it is created only when the mode keeps the test user out.
    if (modeKeepsOut) {
        ASSERT_TRUE(QFile::copy(sourceDatabase() + QStringLiteral("/reports/Umsatz.bas"), lockedEntry));
        ASSERT_TRUE(QFile::setPermissions(lockedEntry, QFileDevice::Permissions()));
    }
    const QString lockedFolder = at("locked");
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    // A folder without permissions; they are given back at the end so the temporary folder can be
    // removed.
    ASSERT_TRUE(QFile::setPermissions(lockedFolder, QFileDevice::Permissions()));

    // Each text array holds the German text at index 0 and the English one at index 1, picked with
    // language - 1.
    const char* const pipeText[] = {"Die Herkunftsdatenbank '%1' wird nicht gelesen: sie ist eine benannte Pipe oder ein Gerät.",
                                    "The source database '%1' is not read: it is a named pipe or a device."};
    const char* const loopText[] = {"Die Datei '%1' wird nicht gelesen: sie ist eine Schleife symbolischer Verknüpfungen.",
                                    "The file '%1' is not read: it is a loop of symbolic links."};
    const char* const lockedText[] = {"Die Herkunftsdatenbank '%1' kann nicht gelesen werden.",
                                      "The source database '%1' cannot be read."};
    const char* const emptyText[] = {"Der Ordner '%1' enthält keine Berichtsexporte.",
                                     "The folder '%1' holds no report exports."};
    const char* const notExport[] = {"Die Datei '%1' ist kein Berichtsexport; sie wird übergangen.",
                                     "The file '%1' is not a report export; it is skipped."};
    const char* const pipeEntryText[] = {"Die Datei '%1' wird nicht gelesen: sie ist eine benannte Pipe oder ein Gerät.",
                                         "The file '%1' is not read: it is a named pipe or a device."};
    const char* const lockedEntryText[] = {"Die Datei '%1' kann nicht gelesen werden; sie wird übergangen.",
                                           "The file '%1' cannot be read; it is skipped."};
    // The log lines expected for the folder with the pipe in each language: one per skipped entry,
    // and the locked export's line only when it was created.
    QStringList withPipeLines[2];
    for (const int l : {0, 1}) {
        withPipeLines[l] << QString::fromUtf8(notExport[l]).arg(withPipe + QStringLiteral("/notes.txt"))
                         << QString::fromUtf8(pipeEntryText[l]).arg(pipeEntry)
                         << QString::fromUtf8(loopText[l]).arg(loopEntry);
        if (modeKeepsOut)
            withPipeLines[l] << QString::fromUtf8(lockedEntryText[l]).arg(lockedEntry);
    }
    // A case without a message is a plain text file: the window reports it as an unexpected error
    // whose text holds the number, and the run's answer holds the path.
    struct Case {
        QString path;
        bool run;
        const char* const* message; // the window's and the answer's, by language; none: Access's own
        int number;
        QStringList logged[2]; // further lines of the log, by language
    } cases[] = {
        {pipe, true, pipeText, msaccess::errUnrecognizedFormat, {}},
        {QStringLiteral("/dev/null"), true, pipeText, msaccess::errUnrecognizedFormat, {}},
        {loop, true, loopText, msaccess::errFileNotFound, {}},
        {lockedFile, modeKeepsOut, lockedText, msaccess::errUnrecognizedFormat, {}},
        {lockedFolder, modeKeepsOut, lockedText, converter::kErrNothingConverted, {}},
        {empty, true, emptyText, converter::kErrNothingConverted,
         {{QString::fromUtf8(notExport[0]).arg(empty + QStringLiteral("/notes.txt"))},
          {QString::fromUtf8(notExport[1]).arg(empty + QStringLiteral("/notes.txt"))}}},
        {withPipe, true, emptyText, converter::kErrNothingConverted, {withPipeLines[0], withPipeLines[1]}},
        {text, true, nullptr, msaccess::errUnrecognizedFormat, {}},
    };
    for (const int language : {1, 2}) {
        setLanguage(language);
        for (const Case& c : cases) {
            if (!c.run)
                continue;
            SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(language));
            auto w = windowOnSource(c.path);
            ASSERT_TRUE(w);
            const auto boxes = dialogs.callsOf(QStringLiteral("MessageBox"));
            const auto errors = dialogs.callsOf(QStringLiteral("ShowMessage"));
            // The window's message and the run's answer must be this same text.
            const QString said = c.message ? QString::fromUtf8(c.message[language - 1]).arg(c.path) : QString();
            if (c.message) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].args.value(0).toString(), said);
                EXPECT_TRUE(errors.empty());
            } else {
                // No kind to name: Access's own reason, by its number.
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_TRUE(errors[0].args.value(0).toString().contains(QString::number(c.number)));
            }
            // The window goes before the run, so nothing the window does can show up in what the
            // run records.
            w.reset();

            // The run must raise no dialog at all, which is checked once it ends.
            dialogs.calls.clear();
            converter::Application app;
            // The run uses user "Admin", an empty workgroup and password, the test's target folder
            // and version 8, the version the fixture registered.
            const std::optional<vb::Error> answer =
                app.Start(c.path, QString(), QStringLiteral("Admin"), QString(), target.path(), QStringLiteral("*"),
                          QStringLiteral("8"));
            // Every one of these sources gives an error answer.
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->number(), c.number);
            if (c.message) {
                EXPECT_EQ(answer->description(), said);
            } else {
                EXPECT_TRUE(answer->description().contains(c.path)) << answer->description().toStdString();
            }
            // The run writes its log into the target folder; the error must appear there exactly
            // as ErrorText formats the answer.
            const QStringList lines = logMessages(target.filePath(QStringLiteral("TLCnv.LOG")));
            EXPECT_TRUE(lines.contains(converter::ErrorText(answer->number(), answer->source(), answer->description())))
                << lines.join('\n').toStdString();
            // Each further expected line appears exactly once, so a skipped entry is not named
            // twice.
            for (const QString& line : c.logged[language - 1])
                EXPECT_EQ(lines.count(line), 1) << line.toStdString() << "\n" << lines.join('\n').toStdString();
            EXPECT_TRUE(dialogs.calls.empty());
            // No test Access process is left alive after the run.
            EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
        }
    }
    // The permissions are given back so the temporary folder can be removed.
    QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(WindowTest, AnExportFileInAReportsFolderChoosesItsTree)
{
    // The field holds a single export file when the browse button is clicked.
    auto w = validWindow();
    dialogs.answer(sourceDatabase() + QStringLiteral("/reports/Umsatz.bas"));
    w->txtField(0)->setText(QStringLiteral(CONVERTER_FIXTURES "/single/Einzeln.txt"));
    w->cmdBrowse(0)->click();
    EXPECT_EQ(w->txtField(0)->text(), sourceDatabase());
    // The file dialog is asked for once, with the filter shown, and opens in the folder of the
    // file already in the field.
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].filter,
              QStringLiteral("Microsoft Access Datenbank|*.MDB;*.bas;*.report;*.txt"));
    EXPECT_EQ(dialogs.fileRequests[0].folder, QStringLiteral(CONVERTER_FIXTURES "/single"));
    // The chosen export lies in a reports folder, so the field gets the database folder above it,
    // and all nine reports are listed.
    EXPECT_EQ(w->lboReports()->count(), 9);
}

TEST_F(WindowTest, PartnerLoginComesFromTheSettingsAndHidesItsReports)
{
    struct Case {
        const char* name;
        bool hidden;
    } cases[] = {{"qryUmsatz", true}, {"QryUmsatz", false}, {"abcWASx", true}, {"abcwasx", false},
                 {"abWAS", false},    {"Umsatz", false}};
    // "qryUmsatz" and "abcWASx" are hidden while "QryUmsatz", "abcwasx", "abWAS" and "Umsatz" are
    // not, so case matters in both checks.
    for (const Case& c : cases)
        EXPECT_EQ(converter::PartnerHidesReport(c.name), c.hidden) << c.name;

    const QString key = converter::GetRegistryKey();
    // The partner's user and password are read from the converter's key under HKEY_LOCAL_MACHINE.
    UtilityGlobal::WriteRegistryValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("PartnerUser"), QStringLiteral("PU"));
    UtilityGlobal::WriteRegistryValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("PartnerPassword"),
                                      QStringLiteral("PP"));
    auto w = validWindow();
    // Checking the partner box fills user and password from those values and disables the user
    // field and the password label.
    w->chkPARTNER()->click();
    EXPECT_EQ(w->txtField(2)->text(), QStringLiteral("PU"));
    EXPECT_EQ(w->txtField(3)->text(), QStringLiteral("PP"));
    EXPECT_FALSE(w->txtField(2)->isEnabled());
    EXPECT_FALSE(w->labField(3)->isEnabled());
    // Unchecking keeps the user, empties the password and enables the password field again.
    w->chkPARTNER()->click();
    EXPECT_EQ(w->txtField(2)->text(), QStringLiteral("PU"));
    EXPECT_TRUE(w->txtField(3)->text().isEmpty());
    EXPECT_TRUE(w->txtField(3)->isEnabled());
    // Removed so later windows do not find these values.
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, key);
}

TEST_F(WindowTest, FieldTooltipsShowTheirTextButThePassword)
{
    auto w = validWindow();
    // The tooltips show the source and target paths; the password field's tooltip stays empty.
    EXPECT_EQ(w->txtField(0)->toolTip(), sourceDatabase());
    EXPECT_EQ(w->txtField(4)->toolTip(), target.path());
    EXPECT_TRUE(w->txtField(3)->toolTip().isEmpty());
}

TEST_F(WindowTest, ANarrowWindowLaysOutAsIfItWere8500TwipsWide)
{
    frmMain w;
    w.show();
    // At 6000 twips wide the frame is as wide as at 8500: 8500 - 6570 - 45 = 1885 twips, so the
    // layout never uses a width below 8500.
    w.resize(vb::twipsToPixels(6000), vb::twipsToPixels(6840));
    QCoreApplication::processEvents();
    EXPECT_NEAR(w.fraReports()->width(), vb::twipsToPixels(8500 - 6570 - 45), 1);
    w.resize(vb::twipsToPixels(12000), vb::twipsToPixels(7500));
    QCoreApplication::processEvents();
    // At 12000 twips the frame grows to 12000 - 6570 - 45 = 5385 twips; the one-pixel tolerance
    // covers rounding twips to pixels.
    EXPECT_NEAR(w.fraReports()->width(), vb::twipsToPixels(12000 - 6570 - 45), 1);
    // The Quit button's right edge lines up with the frame's, and the status bar ends at the
    // window's bottom.
    EXPECT_NEAR(w.cmdQuit()->x() + w.cmdQuit()->width(), w.fraReports()->x() + w.fraReports()->width(), 1);
    EXPECT_NEAR(w.stbMain()->y() + w.stbMain()->height(), w.height(), 1);
}

// The status text shows whole at the bottom edge, at any window height
// and with the large fonts of a desktop scaled up: the bar is as high as
// its text needs, and the buttons stay above it.
TEST_F(WindowTest, TheStatusBarShowsItsTextWhole)
{
    frmMain w;
    w.show();
    const struct {
        int height;
        double points;
    } cases[] = {{6840, 8.25}, {9000, 8.25}, {6840, 14}, {9000, 16}};
    for (const auto& c : cases) {
        const int height = c.height;
        QFont font = w.font();
        font.setPointSizeF(c.points);
        w.setFont(font);
        // A first size one pixel taller makes the second resize a real change even when the window
        // already has that height, so the layout always runs.
        w.resize(vb::twipsToPixels(11160), vb::twipsToPixels(height) + 1);
        w.resize(vb::twipsToPixels(11160), vb::twipsToPixels(height));
        for (int round = 0; round < 3; ++round) // the bar's layout request, then the window's answer
            QCoreApplication::processEvents();
        // The first label in the status bar is the panel that holds the status text.
        const QLabel* panel = w.stbMain()->findChild<QLabel*>();
        ASSERT_TRUE(panel);
        ASSERT_FALSE(panel->text().isEmpty()); // a missing input is named
        // The panel is at least as tall as its text needs, ends inside the bar, the bar ends at
        // the window's bottom, and the Start button stays above the bar.
        EXPECT_GE(panel->height(), panel->sizeHint().height()) << height << " " << c.points;
        EXPECT_LE(panel->geometry().bottom(), w.stbMain()->height() - 1) << height << " " << c.points;
        EXPECT_EQ(w.stbMain()->y() + w.stbMain()->height(), w.height()) << height << " " << c.points;
        EXPECT_LE(w.cmdOK()->y() + w.cmdOK()->height(), w.stbMain()->y()) << height << " " << c.points;
    }
}

// After a run the progress text shows its last line whole, whatever the
// window's height and font.
TEST_F(WindowTest, TheProgressShowsItsLastLineWhole)
{
    auto w = validWindow();
    w->show();
    check(*w, {QStringLiteral("Preise"), QStringLiteral("Umsatz")});
    // A real run of two reports fills the progress text before the sizes are tried.
    w->cmdOK()->click();
    for (double points : {8.25, 11.0}) {
        QFont font = w->font();
        font.setPointSizeF(points);
        w->setFont(font);
        QCoreApplication::processEvents();
        // Heights from 6840 up to 7425 twips in 45-twip steps, 14 in all, for each font size.
        for (int height = 6840; height < 7440; height += 45) {
            w->resize(vb::twipsToPixels(11160), vb::twipsToPixels(height));
            QCoreApplication::processEvents();
            // A line is added at each size, and the cursor rectangle at the end of the text must
            // lie inside the viewport from top to bottom.
            w->AddMsg(QStringLiteral("Konvertierung abgeschlossen."));
            QCoreApplication::processEvents();
            QTextCursor end = w->txtMessage()->textCursor();
            end.movePosition(QTextCursor::End);
            const QRect last = w->txtMessage()->cursorRect(end);
            EXPECT_GE(last.top(), 0) << height << " " << points;
            EXPECT_LE(last.bottom(), w->txtMessage()->viewport()->height() - 1) << height << " " << points;
        }
    }
}

TEST_F(WindowTest, WindowRunConvertsTheCheckedReports)
{
    struct Case {
        int language;
        const char* start;
        const char* reports; // %1 the source
        const char* converting; // %1 the report
        const char* end;
    } cases[] = {
        {1, "Starte Konvertierung", "Berichte in der Quelle '%1': 9", "Konvertiere '%1' ...", "Konvertierung abgeschlossen."},
        {2, "Starting conversion", "Reports in the source '%1': 9", "Converting '%1' ...", "Conversion finished."},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        auto w = validWindow();
        // Preise and Umsatz are checked; Preise is converted first, as the fifth expected line
        // shows.
        check(*w, {QStringLiteral("Preise"), QStringLiteral("Umsatz")});
        ASSERT_TRUE(w->cmdOK()->isEnabled()) << w->StatusText().toStdString();
        w->cmdOK()->click();
        const QStringList lines = progress(*w);
        const QString converting = QString::fromUtf8(c.converting);
        // The text starts with an empty line, the start line, the rule, the report count of the
        // source and the first converting line.
        EXPECT_EQ(lines.mid(0, 5), (QStringList{"", QString::fromUtf8(c.start), kRule,
                                                QString::fromUtf8(c.reports).arg(sourceDatabase()),
                                                converting.arg(QStringLiteral("Preise"))}));
        EXPECT_TRUE(lines.contains(converting.arg(QStringLiteral("Umsatz"))));
        // The text ends with the rule and the finished line.
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{kRule, QString::fromUtf8(c.end)}));
        for (const char* file : {"Preise.tlz", "Umsatz.tlz", "X.tlz"}) {
            // Each report file opens in the report engine.
            engine::Report* report = engine::ReportEngine::instance()->OpenReport(target.filePath(QLatin1String(file)));
            ASSERT_NE(report, nullptr) << file;
            EXPECT_GT(report->Controls()->Count(), 0) << file;
            engine::ReportEngine::instance()->CloseReport(report);
        }
        // After a finished run no report stays checked.
        EXPECT_TRUE(checkedReports(*w).isEmpty());
        // After the run the Quit button acts as the cancel button; during a run it does not, as
        // the Esc test checks.
        EXPECT_TRUE(w->QuitIsCancelButton());
        EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
        // The run leaves no work copy beyond those found before the test.
        EXPECT_EQ(workDatabases(), workBefore);
        // The password given in the window never appears in the progress text.
        EXPECT_FALSE(w->txtMessage()->toPlainText().contains(QStringLiteral("geheim")));
    }
}

// A window run that leaves a checked report unwritten names it and ends
// saying so, not that it finished; the other reports are written.
TEST_F(WindowTest, ARunThatLeavesAReportUnwrittenDoesNotEndAsFinished)
{
    const struct {
        int language;
        const char* notConverted;
        const char* reason; // why the report's file was not written
        const char* end;
    } cases[] = {
        {1, "Nicht oder unvollständig konvertiert: ", "Das ist ein Verzeichnis", "Konvertierung mit Fehlern beendet."},
        {2, "Not converted or converted incompletely: ", "Is a directory", "Conversion ended with errors."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(c.language);
        // The engine's and the system's texts follow the language, as the
        // program's start installs them.
        vb::addGermanTexts(engine::germanTexts());
        const auto german = vb::makeGermanTranslator();
        if (c.language == 1)
            QCoreApplication::installTranslator(german.get());
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        // The report's file cannot be written where a folder has its name.
        ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("Preise.tlz")));
        auto w = validWindow();
        w->txtField(4)->setText(out.path());
        check(*w, {QStringLiteral("Preise"), QStringLiteral("Umsatz")});
        ASSERT_TRUE(w->cmdOK()->isEnabled()) << w->StatusText().toStdString();
        w->cmdOK()->click();
        const QStringList lines = progress(*w);
        ASSERT_GE(lines.size(), 3);
        // The summary is the third line from the end, just before the rule and the end line.
        const QString summary = lines.at(lines.size() - 3);
        EXPECT_TRUE(summary.startsWith(QString::fromUtf8(c.notConverted)) && summary.contains(QStringLiteral("Preise"))
                    && !summary.contains(QStringLiteral("Umsatz")) && summary.endsWith(QString::fromUtf8(c.reason)))
            << summary.toStdString();
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{kRule, QString::fromUtf8(c.end)}));
        // Umsatz is still written as a file, while Preise's name stays a folder.
        EXPECT_TRUE(QFileInfo(out.filePath(QStringLiteral("Umsatz.tlz"))).isFile());
        EXPECT_TRUE(QFileInfo(out.filePath(QStringLiteral("Preise.tlz"))).isDir());
        // Removed before german is destroyed at the end of the iteration, so the next case and
        // later tests see no German translator.
        QCoreApplication::removeTranslator(german.get());
    }
}

TEST_F(WindowTest, EscOnTheSecondCheckedEntryEndsTheRun)
{
    auto w = validWindow();
    // Every report is checked, so the run would go on past the second entry.
    w->chkConvAll()->click();
    bool pressed = false;
    // Reacts while the run goes: when the second report's converting line appears, Escape is
    // pressed once; when the text ends with the aborted line, the release is posted so the key is
    // not left held.
    QObject::connect(w->txtMessage(), &QTextEdit::textChanged, w.get(), [&] {
        const QString text = w->txtMessage()->toPlainText();
        // pressed keeps the press to one, although the text keeps changing.
        if (!pressed && text.contains(QStringLiteral("Konvertiere 'A/B' ..."))) {
            pressed = true;
            EXPECT_FALSE(w->QuitIsCancelButton());
            // The Start button shows that a second start waits for this run's end.
            EXPECT_FALSE(w->cmdOK()->isEnabled());
            // A second click while the run goes does nothing.
            w->cmdOK()->click();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the press at once, inside the run.
            QCoreApplication::sendEvent(w.get(), &press);
        } else if (text.endsWith(QStringLiteral("Konvertierung abgebrochen."))) {
            // Posted, the release is delivered once the run's own event handling reaches it.
            QCoreApplication::postEvent(w.get(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    w->cmdOK()->click();
    const QStringList lines = progress(*w);
    EXPECT_EQ(lines.count(QStringLiteral("Starte Konvertierung")), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Konvertiere 'A/B' ...")));
    // The next report is never begun after the abort.
    EXPECT_FALSE(lines.contains(QStringLiteral("Konvertiere 'A:B' ...")));
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{kRule, "Konvertierung abgebrochen."}));
    // The release reached the key tracker, so Escape is no longer counted as held.
    EXPECT_FALSE(UtilityGlobal::IsKeyDown(UtilityGlobal::vkEscape));
    // The select-all box is checked: every entry keeps its check mark.
    EXPECT_EQ(checkedReports(*w).size(), 9);
    // Start is enabled again once the run has ended.
    EXPECT_TRUE(w->cmdOK()->isEnabled());
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// Esc typed on the window while a large export is read (pressed and
// released, as a key from the display server comes) stops the run there,
// in the user's language: the export is not read to its end, no report is
// written and the next one is not begun. A key typed meanwhile for another
// field waits for the run's end and is not lost.
TEST_F(WindowTest, EscTypedWhileALargeExportIsReadStopsTheRunThere)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    ASSERT_TRUE(QDir(source.path()).mkpath(QStringLiteral("reports")));
    // Writes a small report export whose caption is the given bytes; only a nonzero written length
    // is checked.
    const auto writeExport = [&](const char* name, const QByteArray& caption) {
        QFile file(source.filePath(QStringLiteral("reports/%1.bas").arg(QLatin1String(name))));
        return file.open(QIODevice::WriteOnly)
               && file.write("Version =20\nBegin Report\n    Width =5000\n    Caption =\"" + caption
                             + "\"\n    Begin\n        Begin Section\n            Height =300\n"
                               "            Name =\"Detail\"\n        End\n    End\nEnd\n")
                      > 0;
    };
    // A caption of 16 << 20 bytes (16,777,216) makes this export large enough that reading it
    // takes many polls; Klein is small.
    ASSERT_TRUE(writeExport("Gross", QByteArray(16 << 20, 'x')));
    ASSERT_TRUE(writeExport("Klein", "klein"));
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        auto w = validWindow();
        w->txtField(0)->setText(source.path());
        w->txtField(4)->setText(out.path());
        w->cmdBrowse(5)->click();
        w->chkConvAll()->click();
        // Gross is listed and checked first, so the run reads it first.
        ASSERT_EQ(checkedReports(*w), (QStringList{QStringLiteral("Gross"), QStringLiteral("Klein")}));
        w->show();
        w->activateWindow();
        // The window must be active for keys given through the window system to reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The focus lies in the password field, so the X key typed meanwhile is meant for it.
        w->txtField(3)->setFocus();
        QWindow* window = w->windowHandle();
        ASSERT_NE(window, nullptr);

        // Typed at the third poll of the export's reading (the program's
        // poll, counted); the reading then lasts at least until the run
        // serves again, as a large export's does on any machine.
        quint64 polls = 0;
        // The hook replaces the poll made while an export is read; it counts the polls and calls
        // PollSourceReading itself, so the run still serves callers at each poll.
        msaccess::SetFolderReadingPoll([&] {
            // At the third poll Escape and then X are queued, each pressed and released, and the
            // hook busy-waits past kServeCallersMs so the next serving is due and takes the keys.
            if (++polls == 3) {
                for (const auto& [key, text] :
                     {std::pair{Qt::Key_Escape, QString()}, std::pair{Qt::Key_X, QStringLiteral("x")}}) {
                    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                            window, type, key, Qt::NoModifier, text);
                }
                QElapsedTimer typed;
                typed.start();
                while (typed.elapsed() <= converter::kServeCallersMs)
                    QThread::msleep(5);
            }
            converter::PollSourceReading();
        });
        // The click returns only when the run has ended.
        w->cmdOK()->click();
        // The default poll is put back before any other reading.
        msaccess::SetFolderReadingPoll({});
        // Delivers what the run left waiting, the X key among it, to the password field.
        QCoreApplication::processEvents();

        // The keys are taken at the next serving of the run, and the reading
        // ends at the poll that took them.
        EXPECT_EQ(polls, 3u);
        const QStringList lines = progress(*w);
        EXPECT_TRUE(lines.contains(QLatin1String(language == 1 ? "Benutzerabbruch" : "Stopped by the user")))
            << lines.join(QLatin1Char('\n')).toStdString();
        // The text of id 2500 appears for neither report.
        EXPECT_FALSE(lines.contains(converter::LoadLangString(2500).arg(QStringLiteral("Gross"))));
        EXPECT_FALSE(lines.contains(converter::LoadLangString(2500).arg(QStringLiteral("Klein"))));
        EXPECT_EQ(lines.mid(lines.size() - 2),
                  (QStringList{kRule, QLatin1String(language == 1 ? "Konvertierung abgebrochen." : "Conversion aborted.")}));
        // No file at all is written into the target folder.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());
        EXPECT_FALSE(UtilityGlobal::IsKeyDown(UtilityGlobal::vkEscape));
        // The field selects its text when it gets the focus: the key typed
        // replaced it once the run had ended.
        EXPECT_EQ(w->txtField(3)->text(), QStringLiteral("x"));
        // Start is enabled again after the aborted run.
        EXPECT_TRUE(w->cmdOK()->isEnabled());
    }
}

// In the window a relative source and a relative target both lie in the
// working folder: the report names its source as seen from the target's
// folder, and finds it there.
TEST_F(WindowTest, ARelativeSourceWithARelativeTargetIsNamedFromTheTarget)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString source = work.filePath(QStringLiteral("Namen.accdb.src"));
    // The source is a folder with one export in its reports folder, in the working folder.
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/reports")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CONVERTER_FIXTURES "/Sales.accdb.src/reports/Preise.bas"),
                            source + QStringLiteral("/reports/Preise.bas")));
    for (const char* folder : {"out", "tief/ziel"})
        ASSERT_TRUE(QDir(work.path()).mkpath(QLatin1String(folder)));
    // Restores the working folder when it goes, also when an assertion returns early; it is made
    // before the folder is changed.
    struct WorkingFolder {
        QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // connect is the source as seen from the target's folder: "out" is one level down, so
    // "../Namen.accdb.src"; "tief/ziel" is two; "." needs no prefix; "./" and a trailing "/" give
    // the same result as without them.
    const struct {
        const char* source;
        const char* target;
        const char* connect;
    } cases[] = {
        {"Namen.accdb.src", "out", "../Namen.accdb.src"},
        {"Namen.accdb.src", "./out/", "../Namen.accdb.src"},
        {"./Namen.accdb.src", "tief/ziel", "../../Namen.accdb.src"},
        {"Namen.accdb.src", ".", "Namen.accdb.src"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto w = std::make_unique<frmMain>();
        w->txtField(0)->setText(QLatin1String(c.source));
        w->txtField(2)->setText(QStringLiteral("Admin"));
        w->txtField(4)->setText(QLatin1String(c.target));
        w->cmdBrowse(5)->click();
        check(*w, {QStringLiteral("Preise")});
        ASSERT_TRUE(w->cmdOK()->isEnabled()) << w->StatusText().toStdString();
        w->cmdOK()->click();
        // The written report is looked for in the target folder below the working folder.
        const QString written = QDir(work.filePath(QLatin1String(c.target))).filePath(QStringLiteral("Preise.tlz"));
        engine::Report* report = engine::ReportEngine::instance()->OpenReport(written);
        ASSERT_NE(report, nullptr) << progress(*w).join('\n').toStdString();
        const QString connect = report->GetProperty(QStringLiteral("Connect")).toString();
        EXPECT_EQ(connect, QLatin1String(c.connect));
        // Resolving the stored path from the report's folder must lead to the same source folder.
        EXPECT_EQ(QFileInfo(QFileInfo(written).dir().filePath(connect)).canonicalFilePath(),
                  QFileInfo(source).canonicalFilePath());
        engine::ReportEngine::instance()->CloseReport(report);
        // Removed so the next case with the same target writes and opens its own file.
        ASSERT_TRUE(QFile::remove(written));
    }
}

TEST_F(WindowTest, WithoutAccessTheRunOnlyEnds)
{
    // Removing the version 8 entry leaves no Access registered for the run.
    installAccess(QStringLiteral("8"), QString());
    auto w = validWindow();
    w->chkConvAll()->click();
    w->cmdOK()->click();
    // The progress shows only an empty line, the rule and the finished line: no start line and no
    // report line.
    EXPECT_EQ(progress(*w), (QStringList{"", kRule, "Konvertierung abgeschlossen."}));
    // Exactly one error message is shown for the missing Access.
    EXPECT_EQ(dialogs.callsOf(QStringLiteral("ShowMessage")).size(), 1u);
}

} // namespace
