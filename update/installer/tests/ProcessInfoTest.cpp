/*
 * Tests ProcessInfo, which counts running processes whose image names match a wildcard pattern,
 * fed here by FakeProcesses, and ProcFsProcessSource, which builds that list from a proc-style
 * folder tree. ProcessInfo loads the list on its first count and reuses it until a call asks for a
 * reload. A failed listing counts as one running process and shows a critical message box in the
 * set language. ImageNameOf gives names without an extension a ".exe" suffix, so every platform's
 * names compare as image names.
 */
#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "update/installer/ProcessInfo.h"
#include "update/installer/tests/FakeProcesses.h"
#include "common/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProcessInfoTest, CountProcessesMatchesImageNamesByPattern)
{
    FakeProcesses source;
    // The fake lists this test program under its ".exe" image name, so "<current application>" is
    // expected to match exactly that one entry.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".exe";
    source.names = {"tledt56.exe", "TLEDT56.exe", "bash.exe", "python3.11", self};
    ProcessInfo info(source);
    // Matching ignores case: "TLEDT56.EXE" finds both spellings. "#" stands for a digit, "[!5]6"
    // excludes the 5 both names carry, and "*.exe" finds 4 names, all but "python3.11". Both the
    // empty pattern and the unclosed "[" match nothing rather than failing.
    const std::vector<std::pair<QString, int>> cases = {
        {"TLEDT56.EXE", 2}, {"tledt5?.exe", 2}, {"tledt##.exe", 2},   {"tledt[0-9]6.exe", 2},
        {"tledt[!5]6.exe", 0}, {"*.exe", 4},    {"python*", 1},       {"", 0},
        {"<current application>", 1}, {"[", 0},
    };
    for (const auto& [pattern, count] : cases)
        EXPECT_EQ(info.CountProcesses(pattern, false), count) << pattern.toStdString();
    // The fake's new list is not read yet: counts without reload still see the five loaded names,
    // and only the reloading call sees the new one.
    source.names = {"bash.exe"};
    EXPECT_EQ(info.CountProcesses("tledt56.exe", false), 2); // the list as loaded
    EXPECT_EQ(info.CountProcesses("tledt56.exe", true), 0);
}

// A wait pattern as long as a pattern may be is read once for the whole
// process list, not once per process: a retry answers at once.
TEST(ProcessInfoTest, ALongPatternIsReadOnceForAllProcesses)
{
    FakeProcesses source;
    for (int i = 0; i < 1000; ++i)
        source.names << QString(200, QLatin1Char('a' + i % 26)) + QStringLiteral(".exe");
    source.names << QStringLiteral("tledt56.exe");
    ProcessInfo info(source);
    QString wide;
    // Each character lies between U+0100 and U+D0FF, so none is a letter of an ASCII name and none
    // is a surrogate.
    for (int i = 0; i < 65530; ++i)
        wide += QChar(char16_t(0x100 + i % 0xd000));
    // The fourth case matches each of the 1000 long names: every one of its 200 lists takes one of
    // the 200 letters, then ".exe" follows. "tledt56.exe" has only 7 characters before its
    // extension, so it fails.
    const struct {
        const char* name;
        QString pattern;
        int count;
    } cases[] = {
        {"13,107 lists", QString("[a-z]").repeated(13107), 0},
        {"negated lists", QString("[!b-y]").repeated(10922), 0},
        {"lists after stars", QString("*[a]").repeated(16384), 0},
        {"200 long lists, then the extension", ("[" + wide.left(300) + "a-z]").repeated(200) + ".exe", 1000},
        {"one list of 65,530 then a name", "*[" + wide + "]" + "tledt56.exe", 0},
        {"stars and letters", QString("*e").repeated(32767) + "x", 0},
    };
    // Each case took seconds of CPU when the pattern was read per process;
    // read once it takes a few hundredths.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Thread CPU time, not wall time, keeps a busy test machine from failing the one-second
        // limit.
        const qint64 start = testsupport::threadCpuMilliseconds();
        const int count = info.CountProcesses(c.pattern, false);
        const qint64 spent = testsupport::threadCpuMilliseconds() - start;
        EXPECT_LT(spent, 1000);
        EXPECT_EQ(count, c.count);
    }
}

// A listing that fails counts as one process running, so a caller waiting for a program to end
// keeps waiting. The box title carries the fake's error number 13, and the next reload that
// succeeds counts normally again.
TEST(ProcessInfoTest, AFailedEnumerationCountsAsRunningAndIsShown)
{
    UtilityGlobal::RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
    FakeProcesses source;
    source.fail = true;
    ProcessInfo info(source);
    EXPECT_EQ(info.CountProcesses("nothing.exe", true), 1);
    const auto boxes = dialogs.callsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args.at(2).toString(), "Error 13");
    EXPECT_EQ(boxes[0].args.at(1).toInt(), UtilityGlobal::mbCritical);
    EXPECT_TRUE(boxes[0].args.at(0).toString().startsWith("Error occurred calling WTSEnumerateProcesses."));
    source.fail = false;
    EXPECT_EQ(info.CountProcesses("nothing.exe", true), 0);
}

// The failure's message is in the installer's language.
TEST(ProcessInfoTest, AFailedEnumerationIsToldInTheLanguage)
{
    const struct {
        qint16 language;
        const char* text;
        const char* title;
    } cases[] = {
        {1, "Beim Aufruf von WTSEnumerateProcesses ist ein Fehler aufgetreten.", "Fehler 13"},
        {2, "Error occurred calling WTSEnumerateProcesses.", "Error 13"},
    };
    for (const auto& c : cases) {
        UtilityGlobal::RecordingDialogProvider dialogs;
        UtilityGlobal::ScopedDialogProvider scoped(&dialogs);
        FakeProcesses source;
        source.fail = true;
        ProcessInfo info(source);
        // Language 1 is German and 2 English; LoadProcessList alone reports the failure, without a
        // count.
        info.setLanguage(c.language);
        info.LoadProcessList();
        const auto boxes = dialogs.callsOf("MessageBox");
        ASSERT_EQ(boxes.size(), 1u) << c.language;
        EXPECT_TRUE(boxes[0].args.at(0).toString().startsWith(QString::fromUtf8(c.text))) << c.language;
        EXPECT_EQ(boxes[0].args.at(2).toString(), QString::fromUtf8(c.title));
    }
}

TEST(ProcessInfoTest, ProcFsGivesImageNamesWithExeForNamesWithoutExtension)
{
    // A name that already has an extension of any case keeps it, and an empty path stays empty.
    EXPECT_EQ(ImageNameOf("/opt/tabulon/tledt56"), "tledt56.exe");
    EXPECT_EQ(ImageNameOf("/usr/bin/python3.11"), "python3.11");
    EXPECT_EQ(ImageNameOf("setup.EXE"), "setup.EXE");
    EXPECT_EQ(ImageNameOf(""), "");

    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath("12");
    // Each numbered folder offers a different source for the name: an "exe" link (whose target
    // need not exist), the first NUL-separated word of "cmdline", or "comm" with its newline
    // dropped. A folder with a non-numeric name is skipped.
    QFile::link("/opt/tabulon/tledt56", root.filePath("12/exe"));
    dir.mkpath("13");
    QFile cmdline(root.filePath("13/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
    cmdline.write(QByteArray("/usr/bin/ZUpdate\0/app=x\0", 24));
    cmdline.close();
    dir.mkpath("14");
    QFile comm(root.filePath("14/comm"));
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    comm.write("kthreadd\n");
    comm.close();
    dir.mkpath("self-not-numeric");
    ProcFsProcessSource source(root.path());
    QList<ProcessEntry> processes;
    int error = 0;
    ASSERT_TRUE(source.listProcesses(processes, error));
    QStringList names;
    for (const ProcessEntry& p : processes)
        names.append(QString::number(p.processId) + "=" + p.imageName);
    names.sort();
    EXPECT_EQ(names, (QStringList{"12=tledt56.exe", "13=ZUpdate.exe", "14=kthreadd.exe"}));
    // A root folder that does not exist makes the listing fail.
    EXPECT_FALSE(ProcFsProcessSource(root.filePath("missing")).listProcesses(processes, error));

    // The real list holds this test program.
    ProcFsProcessSource real;
    ASSERT_TRUE(real.listProcesses(processes, error));
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".exe";
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(),
                            [&](const ProcessEntry& p) { return p.imageName == self; }));
}

} // namespace

