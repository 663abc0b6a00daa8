/*
 * Tests the editor's log and the private-folder check. The fixture points the one EditorLog
 * instance at a temporary owner-only folder and fixes its clock, so every line carries the same
 * timestamp. TearDown clears both so the next test starts clean. Each test writes through
 * foundation::WriteLog or EditorLog::Write and compares the file's bytes: line format, cutting and
 * escaping, procedure-error lines, refusal of paths that are no log of its own, and the size
 * bound.
 */
#include "editor/foundation/EditorLog.h"

#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityErrors.h"
#include "common/vb/GermanTexts.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/foundation/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

class EditorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is narrowed to owner-only before SetFolder, as the later test does for each
        // folder it makes for the log.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        log().SetFolder(m_dir.path());
        // A fixed clock makes every timestamp identical, so expected contents can be written out
        // byte for byte.
        log().SetClock([] { return QDateTime(QDate(2026, 12, 13), QTime(8, 34, 40)); });
    }
    void TearDown() override
    {
        // Undoes SetUp on the process-wide instance, so a later test does not inherit this folder
        // or clock.
        log().SetFolder(QString());
        log().SetClock({});
    }
    static EditorLog& log() { return EditorLog::instance(); }
    QByteArray contents() const { return testsupport::readFile(m_dir.path() + "/" + EditorLog::FileName()); }

    QTemporaryDir m_dir;
};

TEST_F(EditorLogTest, FileNameCarriesMajorAndMinorVersion)
{
    EXPECT_EQ(EditorLog::FileName(), QStringLiteral("TLEdt56.LOG"));
    EXPECT_EQ(log().Path(), m_dir.path() + QStringLiteral("/TLEdt56.LOG"));
}

TEST_F(EditorLogTest, LinesAreAppendedWithTimestampOrSeparator)
{
    foundation::WriteLog(QStringLiteral("Cannot activate previous instance."));
    // An empty text writes a separator of 80 dashes with no timestamp, as the expected bytes show.
    foundation::WriteLog(QString());
    foundation::WriteLog(QStringLiteral("Ä second"));
    // Lines end in CR LF, and non-ASCII text is written as UTF-8.
    EXPECT_EQ(contents(), QByteArray("13-12-2026 08:34:40 Cannot activate previous instance.\r\n")
                              + QByteArray(80, '-') + "\r\n" + QString("13-12-2026 08:34:40 Ä second\r\n").toUtf8());

    // True empties the log first, so only this one line remains.
    foundation::WriteLog(QStringLiteral("only"), true);
    EXPECT_EQ(contents(), QByteArray("13-12-2026 08:34:40 only\r\n"));
}

// A long text keeps its start and a mark of what was cut; a character of
// two halves at the cut is left out whole.
TEST_F(EditorLogTest, LongTextsAreCutWithAMark)
{
    const QString stamp = QStringLiteral("13-12-2026 08:34:40 ");
    const qsizetype max = EditorLog::MaxLineText;
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two halves
    // The mark counts UTF-16 units left out: max + 1 a's gives 1. With max - 1 c's, a two-unit
    // character and "d", the pair would straddle the bound, so it is dropped whole and 3 units are
    // counted.
    const struct {
        const char* name;
        QString text;
        QString line;
    } cases[] = {
        {"short", QStringLiteral("Hand-over received: a.tlp"), stamp + "Hand-over received: a.tlp"},
        {"just the bound", QString(max, QLatin1Char('a')), stamp + QString(max, QLatin1Char('a'))},
        {"one over", QString(max + 1, QLatin1Char('a')), stamp + QString(max, QLatin1Char('a')) + " [... 1 more characters cut]"},
        {"a mebibyte", QString(1 << 20, QLatin1Char('b')),
         stamp + QString(max, QLatin1Char('b')) + QStringLiteral(" [... %1 more characters cut]").arg((1 << 20) - max)},
        {"a pair across the cut", QString(max - 1, QLatin1Char('c')) + pair + "d",
         stamp + QString(max - 1, QLatin1Char('c')) + " [... 3 more characters cut]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties the log first, so the comparison sees only that case's line.
        foundation::WriteLog(c.text, true);
        EXPECT_EQ(QString::fromUtf8(contents()), c.line + "\r\n");
    }
}

// A text from outside (a file name, a report name, an error of the system)
// is written on its one line: its line breaks and other control characters
// show as escapes, so it can neither add a line that looks like the
// editor's own nor hide or reorder what the line says.
TEST_F(EditorLogTest, ControlCharactersAreEscapedOnTheTextsOneLine)
{
    const struct {
        const char* name;
        QString text;
        QString written;
    } cases[] = {
        {"line feed", QStringLiteral("Open report 'a\n13-12-2026 08:34:40 Forged'"),
         QStringLiteral("Open report 'a\\n13-12-2026 08:34:40 Forged'")},
        {"carriage return and tab", QStringLiteral("a\r\nb\tc\rd"), QStringLiteral("a\\r\\nb\\tc\\rd")},
        {"NUL, escape and DEL", QString(QChar(0)) + QStringLiteral("\x1b[2K\x7f"), QStringLiteral("\\x00\\x1B[2K\\x7F")},
        {"next line (C1)", QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"), QStringLiteral("a\\x85b")},
        {"line and paragraph separators", QStringLiteral("a") + QChar(0x2028) + QChar(0x2029) + QStringLiteral("b"),
         QStringLiteral("a\\u2028\\u2029b")},
        {"direction override and isolate", QStringLiteral("a") + QChar(0x202E) + QChar(0x2066) + QStringLiteral("b"),
         QStringLiteral("a\\u202E\\u2066b")},
        {"nothing to escape", QString::fromUtf8("C:\\Berichte\\Käse €.tlp"), QString::fromUtf8("C:\\Berichte\\Käse €.tlp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::WriteLog(c.text, true);
        EXPECT_EQ(QString::fromUtf8(contents()), QStringLiteral("13-12-2026 08:34:40 ") + c.written + QStringLiteral("\r\n"));
    }
    // A text cut at its bound is escaped all the same.
    foundation::WriteLog(QString(EditorLog::MaxLineText - 1, QLatin1Char('a')) + QStringLiteral("\n\nb"), true);
    // Cutting comes before escaping: max - 1 a's plus the first line feed fill the bound, and that
    // line feed shows as \n. The second line feed and the "b" count as 2 cut characters.
    EXPECT_TRUE(contents().endsWith("a\\n [... 2 more characters cut]\r\n")) << contents().right(60).constData();
    // Only the final CR LF holds a line feed, so no break reached the file raw.
    EXPECT_EQ(contents().count('\n'), 1);
}

TEST_F(EditorLogTest, ProcErrorLinePadsOrCutsTheNameAt40)
{
    struct Case {
        const char* name;
        const char* expected;
    } const cases[] = {
        {"Properties.CheckProperties",
         "-> Properties.CheckProperties               ERR '91': Object variable not set"},
        {"A.VeryLongProcedureNameThatGoesOnAndOnForever",
         "-> A.VeryLongProcedureNameThatGoesOnAndOnFo ERR '91': Object variable not set"},
        {"", "->                                          ERR '91': Object variable not set"},
    };
    for (const Case& c : cases) {
        // The name is padded or cut to 40 characters after "-> ", so " ERR '" always starts at
        // index 43 (3 + 40).
        const QString text = foundation::ProcErrorText(QString::fromUtf8(c.name), 91, QStringLiteral("Object variable not set"));
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
        EXPECT_EQ(text.indexOf(QStringLiteral(" ERR '")), 43);
    }

    foundation::LogProcError(QStringLiteral("ReportEditor.SaveReport"), vb::Error(6));
    EXPECT_EQ(contents(), QByteArray("13-12-2026 08:34:40 -> ReportEditor.SaveReport                  ERR '6': ")
                              + vb::Error::standardDescription(6).toUtf8() + "\r\n");
}

TEST_F(EditorLogTest, RecordedErrorsBecomeProcedureErrorLines)
{
    // The previous sink is kept so it can be restored. Until then, recorded errors become
    // procedure-error lines in the log.
    vb::ErrorSink previous = foundation::RouteRecordedErrorsToLog();
    bool next = false;
    // ResumeNext records a thrown error under its procedure name and carries on, so the second
    // callable still runs and sets next.
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ApplyOptions"));
    goOn([] { throw vb::Error(13); });
    goOn([&] { next = true; });
    // An error logged through the utility layer is routed the same way, with its source as the
    // name.
    UtilityGlobal::LogError(-1, QStringLiteral("registry locked"), QStringLiteral("UtilityRegistry"));
    vb::setErrorSink(std::move(previous));
    // After the old sink is restored, this error must not appear; the expected contents list only
    // the two routed lines.
    vb::logError(5, QStringLiteral("after the route"), QStringLiteral("Elsewhere")); // no longer routed

    EXPECT_TRUE(next);
    EXPECT_EQ(contents(), QByteArray("13-12-2026 08:34:40 -> ReportEditor.ApplyOptions                ERR '13': ")
                              + vb::Error::standardDescription(13).toUtf8() + "\r\n"
                              + "13-12-2026 08:34:40 -> UtilityRegistry                          ERR '-1': registry locked\r\n");
}

TEST_F(EditorLogTest, UnwritableFolderReturnsNormally)
{
    // A "folder" that is a file cannot be written into, whoever runs the test.
    const QString file = m_dir.path() + QStringLiteral("/plainfile");
    ASSERT_TRUE(testsupport::writeFile(file, "x"));
    // A path that is a plain file and one that does not exist must both make the write fail and
    // return.
    for (const QString& folder : {file, m_dir.path() + QStringLiteral("/missing")}) {
        log().SetFolder(folder);
        foundation::WriteLog(QStringLiteral("lost"));
        // IsBusy stays false around each failed write, so a failure does not leave the log marked
        // busy.
        EXPECT_FALSE(log().IsBusy());
        EXPECT_FALSE(log().Write(QStringLiteral("lost")));
        EXPECT_FALSE(log().IsBusy());
    }
}

TEST_F(EditorLogTest, SymbolicLinkAtTheLogPathIsNotFollowed)
{
    const QString target = m_dir.path() + QStringLiteral("/victim.txt");
    ASSERT_TRUE(testsupport::writeFile(target, "keep"));
    ASSERT_TRUE(QFile::link(target, log().Path()));
    EXPECT_FALSE(log().Write(QStringLiteral("planted")));
    EXPECT_FALSE(log().Write(QStringLiteral("planted"), true));
    // Neither appending nor emptying may follow the link; the target still holds "keep".
    EXPECT_EQ(testsupport::readFile(target), QByteArray("keep"));
}

TEST(PrivateFolderTest, OnlyOwnerOnlyFoldersArePrivate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.path() + QStringLiteral("/own");
    const QString shared = dir.path() + QStringLiteral("/shared");
    const QString link = dir.path() + QStringLiteral("/link");
    QDir().mkdir(own);
    QDir().mkdir(shared);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther
                                      | QFile::ReadOther | QFile::ExeOther);
    // The link points at the private folder, so it fails only because links are not followed.
    QFile::link(own, link);
    EXPECT_TRUE(foundation::IsPrivateFolder(own));
    EXPECT_FALSE(foundation::IsPrivateFolder(shared));
    EXPECT_FALSE(foundation::IsPrivateFolder(link));
    // /tmp is shared between users and is expected not to pass.
    EXPECT_FALSE(foundation::IsPrivateFolder(QStringLiteral("/tmp")));

    // The test run's state folder (set by the test environment) is used.
    const QString folder = foundation::PrivateUserFolder();
    // The state folder is PrivateUserFolder's first candidate, and the result carries the "/" it
    // appends.
    EXPECT_TRUE(folder.startsWith(testsupport::privateConfigDir())) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Tabulon/")));
}

} // namespace

// A named pipe at the log's path, with or without a reader, is no log: the
// line is not written (nothing reaches the pipe) and nothing waits for a
// reader; the log stays off. Watched far above the quiet figure (no time).
TEST_F(EditorLogTest, APipeAtTheLogsPathIsNoLogAndKeepsNoOneWaiting)
{
    // Opening a pipe for writing can block while it has no reader; the deadline's label names that
    // step.
    const testsupport::Deadline deadline(60, "a log line written to a named pipe");
    const QByteArray path = QFile::encodeName(log().Path());
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    // Both the appending and the emptying write must return false without waiting for a reader.
    EXPECT_FALSE(log().Write(QStringLiteral("no reader"), false));
    EXPECT_FALSE(log().Write(QStringLiteral("no reader, emptied"), true));
    const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(log().Write(QStringLiteral("a reader"), false));
    char buffer[64];
    // read gives 0 or -1 when nothing was written; a positive count would mean the line reached
    // the pipe.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "the line went into the pipe";
    ::close(reader);
}

// What stands at the log's path and is no log of its own (a symbolic link,
// a second name of another file, a pipe, a folder) is never opened, let
// alone emptied, and is named once, in the user's language. A pipe with a
// reader shows whether it was opened: the reader sees a writer come and go.
TEST_F(EditorLogTest, WhatIsNoLogOfItsOwnIsNeverOpenedAndNamedOnce)
{
    // Each case builds one kind of non-log at the log's path from the log path and a plain file.
    // The two phrases are what the message must contain in English and in German.
    struct Case {
        const char* what;
        bool (*make)(const QString& log, const QString& other);
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"a symbolic link", [](const QString& log, const QString& other) { return QFile::link(other, log); },
         "it is a symbolic link", "sie ist eine symbolische Verknüpfung"},
        {"a hard link",
         [](const QString& log, const QString& other) {
             return ::link(QFile::encodeName(other).constData(), QFile::encodeName(log).constData()) == 0;
         },
         "it has 2 names (hard links)", "sie hat 2 Namen (harte Verknüpfungen)"},
        {"a named pipe",
         [](const QString& log, const QString&) { return ::mkfifo(QFile::encodeName(log).constData(), 0600) == 0; },
         "it is a named pipe", "sie ist eine benannte Pipe"},
        {"a folder", [](const QString& log, const QString&) { return QDir().mkdir(log); }, "it is a folder",
         "sie ist ein Ordner"},
    };
    const testsupport::Deadline deadline(60, "log lines at paths that are no log");
    int round = 0;
    // The cases run twice, the second time with a German translator installed, so the message
    // wording is checked in both languages.
    for (const bool german : {false, true}) {
        std::unique_ptr<QTranslator> translator;
        if (german) {
            translator = vb::makeGermanTranslator();
            QCoreApplication::installTranslator(translator.get());
        }
        for (const Case& c : cases) {
            // Each case gets a fresh folder, case1 to case8 over both rounds, so nothing left by
            // an earlier case is met.
            const QString folder = m_dir.path() + QStringLiteral("/case%1").arg(++round);
            ASSERT_TRUE(QDir().mkdir(folder));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            log().SetFolder(folder);
            const QString other = folder + QStringLiteral("/other.txt");
            // The links point to other, and its bytes are checked afterwards to show it was never
            // written or emptied.
            ASSERT_TRUE(testsupport::writeFile(other, "keep"));
            ASSERT_TRUE(c.make(log().Path(), other)) << c.what;
            const QByteArray path = QFile::encodeName(log().Path());
            struct stat kind {};
            ::lstat(path.constData(), &kind);
            // A non-blocking reader is opened only for the pipe, so poll below can tell whether a
            // writer came and went.
            const int reader = S_ISFIFO(kind.st_mode) ? ::open(path.constData(), O_RDONLY | O_NONBLOCK) : -1;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(log().Write(QStringLiteral("appended"), false)) << c.what;
            EXPECT_FALSE(log().Write(QStringLiteral("emptied first"), true)) << c.what;
            EXPECT_FALSE(log().Write(QStringLiteral("appended again"), false)) << c.what;
            const QString said = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
            EXPECT_EQ(testsupport::readFile(other), QByteArray("keep")) << c.what;
            // Three refused writes give one line of standard error, so the path is reported once,
            // not on each write.
            EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << c.what << ": " << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(german ? c.german : c.english))) << said.toStdString();
            EXPECT_TRUE(said.contains(log().Path())) << said.toStdString();
            if (reader >= 0) {
                pollfd watch{reader, POLLIN, 0};
                // poll with a zero timeout returning 0 means no event; a writer that had opened
                // and closed the pipe would have left one.
                EXPECT_EQ(::poll(&watch, 1, 0), 0) << c.what << ": opened for writing";
                ::close(reader);
            }
        }
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    }
}

// A log of its own is still appended to, and emptied when asked.
TEST_F(EditorLogTest, ALogOfItsOwnIsAppendedToAndEmptied)
{
    EXPECT_TRUE(log().Write(QStringLiteral("one")));
    EXPECT_TRUE(log().Write(QStringLiteral("two")));
    EXPECT_EQ(contents(), QByteArray("13-12-2026 08:34:40 one\r\n13-12-2026 08:34:40 two\r\n"));
    EXPECT_TRUE(log().Write(QStringLiteral("three"), true));
    EXPECT_EQ(contents(), QByteArray("13-12-2026 08:34:40 three\r\n"));
    // The log file itself must be neither readable nor writable by others.
    EXPECT_EQ(QFileInfo(log().Path()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

// The log stops growing at its bound, whatever writes to it; emptied, it
// takes lines again.
TEST_F(EditorLogTest, TheLogStopsGrowingAtItsBound)
{
    // One line as written for "x": timestamp, text and CR LF. Its size sets the bounds of the
    // cases below.
    const QByteArray line = "13-12-2026 08:34:40 x\r\n";
    // Worked bound: a log of MaxLogBytes minus the line's size still takes the line and ends
    // exactly at the bound. One byte more and the line is refused, leaving the size unchanged.
    const struct {
        const char* name;
        qint64 size; // of the log before the line
        bool written;
    } cases[] = {
        {"empty", 0, true},
        {"the line just fits", EditorLog::MaxLogBytes - line.size(), true},
        {"one byte too many", EditorLog::MaxLogBytes - line.size() + 1, false},
        {"at the bound", EditorLog::MaxLogBytes, false},
        {"past the bound", EditorLog::MaxLogBytes + 4096, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(log().Path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // resize sets the log's length for the case; only that length matters to the bound.
            ASSERT_TRUE(file.resize(c.size));
        }
        EXPECT_EQ(log().Write(QStringLiteral("x")), c.written);
        // The file grows by exactly one line when the line is written, and not at all when it is
        // refused.
        EXPECT_EQ(QFileInfo(log().Path()).size(), c.size + (c.written ? line.size() : 0));
    }
    // Emptying brings a log that is past its bound back to a single line.
    EXPECT_TRUE(log().Write(QStringLiteral("x"), true));
    EXPECT_EQ(contents(), line);
}
