// The references dialog on a fixture HKEY_CLASSES_ROOT: the scan rules,
// the cache, reference lists, views, the library check, search and closing.

#include "common/controls/TreeView.h"
#include "common/controls/zcXPButton.h"
#include "common/registry/Registry.h"
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "editor/propertygrid/ReferenceScan.h"
#include "editor/propertygrid/frmSelRef.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using registry::Hive;

// One fixture class as addClass writes it. An empty localServer, inproc, typeLib or version leaves
// that subkey out entirely, while the ProgID subkey and the description (the CLSID key's default
// value) are always written, even when empty.
struct ClassSpec {
    QString name;
    QString clsid;
    QString progId;
    QString localServer;
    QString inproc;
    QString typeLib;
    QString version;
    QString description;
};

// Writes the name key's CLSID value, then CLSID\<clsid> with its ProgID. Two names sharing a CLSID
// (Alpha.Chart and Alpha.Chart.1 in SetUp) write into the same CLSID key.
void addClass(const ClassSpec& c)
{
    registry::write(Hive::ClassesRoot, c.name + QStringLiteral("\\CLSID"), QString(), c.clsid);
    const QString key = QStringLiteral("CLSID\\") + c.clsid;
    registry::write(Hive::ClassesRoot, key, QString(), c.description);
    registry::write(Hive::ClassesRoot, key + QStringLiteral("\\ProgID"), QString(), c.progId);
    // Empty fields write nothing rather than an empty value. The scan rules checked in ScanRules
    // depend on a missing TypeLib or Version subkey being absent.
    auto opt = [&](const char* sub, const QString& value) {
        if (!value.isEmpty())
            registry::write(Hive::ClassesRoot, key + QLatin1Char('\\') + QLatin1String(sub), QString(), value);
    };
    opt("LocalServer32", c.localServer);
    opt("InprocServer32", c.inproc);
    opt("TypeLib", c.typeLib);
    opt("Version", c.version);
}

// A scan that ends after a number of names, as Esc does.
class CountingProgress : public references::ScanProgress {
public:
    // A stopAfter of -1 never cancels. Otherwise Cancelled turns true once index+1 reaches
    // stopAfter: with stopAfter 3 it cancels at index 2, the third name.
    explicit CountingProgress(int stopAfter = -1) : m_stopAfter(stopAfter) {}
    void Begin(int count) override { total = count; }
    void Found(const QString& name, int) override { found << name; }
    bool Cancelled(int index) override { return m_stopAfter >= 0 && index + 1 >= m_stopAfter; }
    // ended counts End calls. The tests compare it before and after opening a dialog to tell
    // whether that dialog scanned.
    void End() override { ++ended; }
    int total = 0;
    int ended = 0;
    QStringList found;

private:
    int m_stopAfter;
};

class ReferencesTest : public ::testing::Test {
protected:
    // Order matters. The hive is emptied, then the cache file and the dialog's session are reset,
    // so the first dialog of each test scans; only then are the fixture classes written.
    void SetUp() override
    {
        // The cache folder of this test process (XDG_CACHE_HOME), not the
        // shared one of the test mode.
        QStandardPaths::setTestModeEnabled(false);
        // Both the root path and every remaining subkey are deleted, so no key from an earlier
        // test reaches this one's scan.
        registry::deleteKey(Hive::ClassesRoot, QString());
        for (const QString& key : registry::subkeys(Hive::ClassesRoot, QString()))
            registry::deleteKey(Hive::ClassesRoot, key);
        QFile::remove(references::CacheFilePath());
        frmSelRef::ResetSession();
        // Every fixture class with a type library uses this one library, registered as version 1.0
        // with the title "Alpha Library".
        const QString lib = QStringLiteral("{11111111-0000-0000-0000-000000000001}");
        registry::write(Hive::ClassesRoot, QStringLiteral("TypeLib\\") + lib + QStringLiteral("\\1.0"), QString(),
                        QStringLiteral("Alpha Library"));
        addClass({"Alpha.Chart", "{A1}", "Alpha.Chart", "", "/usr/lib/alpha.so", lib, "1.0", ""});
        addClass({"Alpha.Chart.1", "{A1}", "Alpha.Chart", "", "/usr/lib/alpha.so", lib, "1.0", ""}); // same CLSID
        addClass({"Alpha.Table", "{A2}", "Alpha.Table", "", "C:\\alpha.dll", lib, "1.0", ""});
        // Missing from ScanRules' expected list because it has no TypeLib.
        addClass({"Beta.NoTypeLib", "{B1}", "Beta.NoTypeLib", "", "C:\\beta.dll", "", "", ""});
        // Missing from ScanRules' expected list because its TypeLib has no Version.
        addClass({"Beta.NoVersion", "{B2}", "Beta.NoVersion", "", "C:\\beta.dll", lib, "", ""});
        // A local server with a description. ScanRules expects that description as its library and
        // the full quoted command line as its server.
        addClass({"Gamma.App", "{C1}", "Gamma.App", "\"C:\\gamma.exe\" /automation", "", "", "", "Gamma Application"});
        // A local server without a description. It is scanned, but the full view in
        // ReferenceListRoundTripKeepsUnknownClasses leaves it out.
        addClass({"Gamma.Quiet", "{C2}", "Gamma.Quiet", "C:\\quiet.exe", "", "", "", ""});
        addClass({"Delta.Text", "{D1}", "Delta.Text", "", "/opt/delta.txt", lib, "1.0", ""}); // no server type
        // The versioned ".so.2" file name still lands in the scan, as ScanRules expects Zeta.Lib.
        addClass({"Zeta.Lib", "{E1}", "Zeta.Lib", "", "/usr/lib/libzeta.so.2", lib, "1.0", ""});
        // A key with no CLSID subkey, which never appears among the scanned names.
        registry::write(Hive::ClassesRoot, QStringLiteral(".txt"), QString(), QStringLiteral("txtfile"));
    }
    // SetUp turned Qt's test mode off; this turns it back on for whatever runs next in the
    // process.
    void TearDown() override { QStandardPaths::setTestModeEnabled(true); }
    // Uses its own CountingProgress, so calling it never changes the fixture's progress.ended.
    QString scan(int stopAfter = -1)
    {
        CountingProgress progress(stopAfter);
        return references::ScanRegistry(progress);
    }
    // Parses scan text with references::Records and keeps each record's progId, in record order.
    static QStringList progIds(const QString& info)
    {
        QStringList ids;
        for (const references::ScanRecord& r : references::Records(info))
            ids << r.progId;
        return ids;
    }
    // Flattens the tree into each top-level library key, followed by its children's keys indented
    // two spaces, matching the expected lists in the tests.
    static QStringList shownKeys(TreeView* tree)
    {
        QStringList keys;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            auto* library = static_cast<Node*>(tree->topLevelItem(i));
            keys << library->Key();
            for (int j = 0; j < library->childCount(); ++j)
                keys << QStringLiteral("  ") + static_cast<Node*>(library->child(j))->Key();
        }
        return keys;
    }
    // The dialog reports through the fixture's progress. Merely constructing it already scans or
    // reads the cache, which the tests detect through progress.ended.
    std::unique_ptr<frmSelRef> open()
    {
        auto dialog = std::make_unique<frmSelRef>(nullptr, &progress);
        return dialog;
    }
    CountingProgress progress;
};

// Expected: of the two names sharing a CLSID only Alpha.Chart stays, and classes lacking a type
// library, a version or a server type drop out. records[0]'s library is "<libid>\<version>", while
// records[2] (Gamma.App, a local server) takes its description.
TEST_F(ReferencesTest, ScanRules)
{
    const QString info = scan();
    EXPECT_EQ(progIds(info), (QStringList{"Alpha.Chart", "Alpha.Table", "Gamma.App", "Gamma.Quiet", "Zeta.Lib"}));
    const std::vector<references::ScanRecord> records = references::Records(info);
    EXPECT_EQ(records[0].library, QStringLiteral("{11111111-0000-0000-0000-000000000001}\\1.0"));
    EXPECT_EQ(records[2].library, QStringLiteral("Gamma Application"));
    EXPECT_EQ(records[2].server, QStringLiteral("\"C:\\gamma.exe\" /automation"));
    EXPECT_TRUE(info.startsWith(QLatin1Char('|')) && info.endsWith(QLatin1Char('|')));
    // Esc after three names keeps a shorter scan.
    EXPECT_EQ(progIds(scan(3)), (QStringList{"Alpha.Chart"}));
}

TEST_F(ReferencesTest, CacheValidityAndFile)
{
    // A cache needs a leading and a trailing bar on at least two characters, so "|" fails although
    // it both starts and ends with one.
    const std::pair<QString, bool> validity[] = {{"|", false}, {"||", true}, {"", false}, {"|a", false}, {"|a|", true}};
    for (const auto& [text, valid] : validity)
        EXPECT_EQ(references::IsValidCache(text), valid) << text.toStdString();
    // Written only after a scan, in the cache folder, one byte per character.
    {
        auto dialog = open();
        // FreshScan tells that this session's list came from a scan, which is what makes the cache
        // get written.
        EXPECT_TRUE(frmSelRef::FreshScan());
    }
    // The path follows XDG_CACHE_HOME only because SetUp disabled Qt's test mode.
    EXPECT_TRUE(references::CacheFilePath().startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QLatin1Char('/')));
    EXPECT_TRUE(references::CacheFilePath().endsWith(QStringLiteral("/ZObjStat.inf")));
    QFile file(references::CacheFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Finding the character as one raw byte shows it was written one byte per character, not
    // multi-byte.
    EXPECT_TRUE(bytes.contains('\xA7'));
    // The registry is unchanged since the dialog's scan, so a new scan must equal what was cached.
    EXPECT_EQ(references::ReadCache(), scan());
    // CR/LF read as if absent; a shorter rewrite leaves no tail.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("|a\xA7s\r\n\xA7P.Q|\r\n");
    file.close();
    // fromLatin1 maps each file byte to one character, the inverse of the one-byte writing.
    EXPECT_EQ(references::ReadCache(), QString::fromLatin1("|a\xA7s\xA7P.Q|"));
    // The 3-character text replaces a 13-byte file and must read back without any of the old
    // bytes.
    ASSERT_TRUE(references::WriteCache(QStringLiteral("|x|")));
    EXPECT_EQ(references::ReadCache(), QStringLiteral("|x|"));
    // Without a scan the cache is left alone.
    frmSelRef::ResetSession();
    // scan() below uses its own progress, so only the dialog can change this count.
    const int scans = progress.ended;
    // ResetSession forgot the session's scan; with a valid cache present, the next dialog reads it
    // instead of scanning.
    ASSERT_TRUE(references::WriteCache(scan()));
    { auto dialog = open(); }
    EXPECT_EQ(progress.ended, scans); // the dialog read the cache
    EXPECT_FALSE(frmSelRef::FreshScan());
}

// A cache that is no regular file or beyond its bound is no cache: a pipe
// is never opened (its read would wait for a writer), a device or a huge
// file is not read, and the dialog scans afresh.
TEST_F(ReferencesTest, ACacheThatIsNoFileOrTooLargeIsScannedAfresh)
{
    const QString path = references::CacheFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    {
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("|a\xA7s\xA7P.Q|");
        // One byte over MaxCacheBytes is the smallest size the bound must reject.
        ASSERT_TRUE(big.resize(references::MaxCacheBytes + 1)); // sparse: no time to write
    }
    EXPECT_EQ(references::ReadCache(), QString()) << "a cache beyond the bound was read";
    QFile::remove(path);
    // A named pipe at the cache path; opening it for reading would block until some writer
    // appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // A writer that tries for a while to find a reader of the pipe: the old
    // read would wait until it comes, the check never opens the pipe.
    std::atomic<bool> metReader{false};
    std::atomic<bool> stop{false};
    // A non-blocking write-only open of a FIFO succeeds only while a reader holds it open, so
    // metReader turns true only if ReadCache opened the pipe.
    std::thread writer([&] {
        // Up to 300 tries 10 ms apart, about three seconds, cut short once ReadCache has returned.
        for (int i = 0; i < 300 && !stop; ++i) {
            if (const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                metReader = true;
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(references::ReadCache(), QString());
    stop = true;
    writer.join();
    EXPECT_FALSE(metReader) << "the pipe was opened";
    QFile::remove(path);
    // A symbolic link to an endless character device: not a regular file, so it must not be read.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    EXPECT_EQ(references::ReadCache(), QString());
    QFile::remove(path);
    // A directory at the cache path is rejected as well.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(references::ReadCache(), QString());
    QDir(path).removeRecursively();
    // The dialog then scans.
    frmSelRef::ResetSession();
    const int scans = progress.ended;
    { auto dialog = open(); }
    // Exactly one scan, since none of the rejected caches counted.
    EXPECT_EQ(progress.ended, scans + 1);
}

TEST_F(ReferencesTest, ReferenceListRoundTripKeepsUnknownClasses)
{
    auto dialog = open();
    // The input is "progId|library" pairs joined by semicolons. Missing.Class is in no scan but
    // must survive.
    dialog->SetReferences(QStringLiteral("Zeta.Lib|Zeta;Missing.Class|Missing;Alpha.Chart|Alpha"));
    // Node order: the scan's (Alpha, Zeta), the unknown class last, kept.
    EXPECT_EQ(dialog->References(), QStringLiteral("Alpha.Chart|Alpha;Zeta.Lib|Zeta;Missing.Class|Missing"));
    Node* missing = dialog->tvwRefs()->Nodes().Find(QStringLiteral("Missing.Class"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Checked());
    // The unknown class is kept checked and marked in its text, so the user can see it is absent.
    EXPECT_TRUE(missing->Text().endsWith(frmSelRef::MissingMark()));
    // The only-checked view and back keep every check.
    dialog->chkOnlySelected()->click();
    EXPECT_EQ(shownKeys(dialog->tvwRefs()), (QStringList{"Alpha", "  Alpha.Chart", "Zeta", "  Zeta.Lib", "Missing", "  Missing.Class"}));
    dialog->chkOnlySelected()->click();
    EXPECT_EQ(dialog->References(), QStringLiteral("Alpha.Chart|Alpha;Zeta.Lib|Zeta;Missing.Class|Missing"));
    // A refresh scans again and keeps the checks; unchecked, the unknown class goes.
    dialog->tvwRefs()->Nodes().Find(QStringLiteral("Missing.Class"))->SetChecked(false);
    dialog->RefreshClick();
    EXPECT_EQ(dialog->References(), QStringLiteral("Alpha.Chart|Alpha;Zeta.Lib|Zeta"));
    EXPECT_FALSE(dialog->tvwRefs()->Nodes().Exists(QStringLiteral("Missing.Class")));
    // The full view sorts libraries by text (Zeta's is its type library's
    // title); the local server without a description stays out.
    EXPECT_EQ(shownKeys(dialog->tvwRefs()),
              (QStringList{"Alpha", "  Alpha.Chart", "  Alpha.Table", "Zeta", "  Zeta.Lib", "Gamma", "  Gamma.App"}));
}

TEST_F(ReferencesTest, CheckingALibraryChecksItsFirstClass)
{
    auto dialog = open();
    Node* library = dialog->tvwRefs()->Nodes().Find(QStringLiteral("Alpha"));
    library->SetChecked(true);
    // NodeCheck on a library hands the check to its first class and selects it, leaving the
    // library itself unchecked.
    dialog->NodeCheck(library);
    // Lets queued events run before the assertions, so any deferred part of the check has
    // happened.
    QApplication::processEvents();
    EXPECT_FALSE(library->Checked());
    EXPECT_TRUE(dialog->tvwRefs()->Nodes().Find(QStringLiteral("Alpha.Chart"))->Checked());
    EXPECT_EQ(dialog->tvwRefs()->SelectedItem()->Key(), QStringLiteral("Alpha.Chart"));
}

TEST_F(ReferencesTest, SearchTable)
{
    auto dialog = open();
    UtilityGlobal::RecordingDialogProvider input;
    UtilityGlobal::ScopedDialogProvider scoped(&input);
    struct Case {
        const char* term; // nullptr: the input box is cancelled
        bool continueSearch;
        const char* found; // "" none
    };
    // "?" matches one character and "[GZ]" a set. "#" and the unclosed "[A" find nothing and
    // disable Continue. "gamma" finds the Gamma library regardless of case. Continuing from Gamma
    // then reaches its class Gamma.App.
    const Case cases[] = {
        {"A?PHA.T", false, "Alpha.Table"},
        {nullptr, false, "Alpha.Table"}, // cancelled: the stored term again, wrapping round
        {"[GZ]ETA", false, "Zeta.Lib"},
        {"#", false, ""},
        {"[A", false, ""},
        {"gamma", false, "Gamma"},
        {"", true, "Gamma.App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "(cancel)");
        // An answer is queued only for new searches; continuing searches on with the stored term
        // and asks no input.
        if (!c.continueSearch)
            input.answer(c.term ? QVariant(QString::fromLatin1(c.term)) : QVariant());
        // Clearing the selection before the first case makes the search start at the top of the
        // tree.
        if (QString::fromLatin1(c.term ? c.term : "") == QLatin1String("A?PHA.T"))
            dialog->tvwRefs()->SetSelectedItem(nullptr);
        dialog->FindReferenceNode(c.continueSearch);
        Node* selected = dialog->tvwRefs()->SelectedItem();
        if (*c.found) {
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(selected->Key(), QString::fromLatin1(c.found));
            EXPECT_TRUE(dialog->cmdContinue()->isEnabled());
            // For a library the object label shows its first class's key, otherwise the node's own
            // key.
            EXPECT_EQ(dialog->labObject(1)->text(), selected->Children() ? selected->Child()->Key() : selected->Key());
        } else {
            EXPECT_FALSE(dialog->cmdContinue()->isEnabled());
        }
    }
    // F3 with a modifier does nothing; without, it searches on.
    const size_t asked = input.callsOf(QStringLiteral("InputText")).size();
    Node* before = dialog->tvwRefs()->SelectedItem();
    QKeyEvent shiftF3(QEvent::KeyRelease, Qt::Key_F3, Qt::ShiftModifier);
    QApplication::sendEvent(dialog->tvwRefs(), &shiftF3);
    EXPECT_EQ(dialog->tvwRefs()->SelectedItem(), before);
    QKeyEvent f3(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(dialog->tvwRefs(), &f3);
    EXPECT_NE(dialog->tvwRefs()->SelectedItem(), before);
    EXPECT_EQ(input.callsOf(QStringLiteral("InputText")).size(), asked);
}

TEST_F(ReferencesTest, OnlyOkAccepts)
{
    for (const char* how : {"ok", "cancel", "close"}) {
        SCOPED_TRACE(how);
        auto dialog = open();
        // A zero-delay timer fires only once exec's event loop runs, so the click or close reaches
        // a dialog that is actually open.
        QTimer::singleShot(0, dialog.get(), [&] {
            if (QLatin1String(how) == QLatin1String("ok"))
                dialog->cmdOK()->click();
            else if (QLatin1String(how) == QLatin1String("cancel"))
                dialog->cmdCancel()->click();
            else
                dialog->close();
        });
        // Only the OK button yields Accepted; Cancel and the window's close both reject.
        EXPECT_EQ(dialog->exec() == QDialog::Accepted, QLatin1String(how) == QLatin1String("ok"));
    }
}

TEST_F(ReferencesTest, InformationPanel)
{
    auto dialog = open();
    Node* app = dialog->tvwRefs()->Nodes().Find(QStringLiteral("Gamma.App"));
    app->SetChecked(true);
    app->EnsureVisible();
    dialog->tvwRefs()->SetSelectedItem(app);
    // The panel is filled by NodeClick on the selected node; checking and selecting alone are not
    // relied on.
    dialog->NodeClick(app);
    EXPECT_EQ(dialog->fraReference()->title(), QStringLiteral("Gamma Application"));
    // The space in the server's command line is shown as a non-breaking space (U+00A0).
    EXPECT_EQ(dialog->labPath(1)->text(), QStringLiteral("\"C:\\gamma.exe\"\u00A0/automation"));
    EXPECT_EQ(dialog->labObject(1)->text(), QStringLiteral("Gamma.App"));
    // A picture of the dialog is saved only when TABULON_PICTURES names a folder.
    if (!qEnvironmentVariableIsEmpty("TABULON_PICTURES"))
        dialog->grab().save(qEnvironmentVariable("TABULON_PICTURES") + QStringLiteral("/references.png"));
}

// Without any class to show, the information frame has no title.
TEST_F(ReferencesTest, NoClassesLeaveTheInformationFrameUntitled)
{
    // Unlike SetUp, this writes no classes afterwards and removes the cache again, so the scan
    // finds nothing.
    for (const QString& key : registry::subkeys(Hive::ClassesRoot, QString()))
        registry::deleteKey(Hive::ClassesRoot, key);
    QFile::remove(references::CacheFilePath());
    frmSelRef::ResetSession();
    auto dialog = open();
    EXPECT_EQ(dialog->tvwRefs()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->fraReference()->title(), QString());
}

} // namespace
