// The command line: file list and switches, the hand-over text, and the
// starts the entry routine makes from the file list.

#include "common/registry/Registry.h"
#include "editor/session/EditorSession.h"
#include "common/utility/UtilityRegistry.h"
#include "editor/shell/CommandLine.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Start.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct Flags {
    bool n = false, v = false, noSplash = false, reg = false, unreg = false;
    bool operator==(const Flags&) const = default;
};

struct ParseCase {
    const char* commandLine;
    const char* fileList;
    Flags flags;
};

QString parse(const QString& commandLine, Flags& flags)
{
    return shell::ParseCommandLine(commandLine, QLatin1String(shell::EditorSwitches),
                                     {&flags.n, &flags.v, &flags.noSplash, &flags.reg, &flags.unreg});
}

TEST(CommandLineTest, ParseTable)
{
    const ParseCase cases[] = {
        // A switch cut out between two names leaves two blanks: an empty entry.
        {"-V /home/a.tlp /N /home/b.tlp", "/home/a.tlp||/home/b.tlp", {true, true}},
        // A switch inside quotes belongs to the file name.
        {"\"/home/my -V file.tlp\"", "/home/my -V file.tlp", {}},
        // Whole words: /NOSPLASH is not /N.
        {"/NOSPLASH a.tlp", "a.tlp", {false, false, true}},
        {"-n a.tlp", "a.tlp", {true}},
        // A blank at the end gives an empty last entry (nothing was cut, so nothing trimmed).
        {"a.tlp ", "a.tlp|", {}},
        {"a.tlp b.tlp", "a.tlp|b.tlp", {}},
        // Only the first occurrence of a switch is cut out.
        {"-V -V a.tlp", "-V|a.tlp", {false, true}},
        {"/REGSERVER", "", {false, false, false, true}},
        {"/UNREGSERVER", "", {false, false, false, false, true}},
        {"\"a b.tlp\" \"c d.tlp\"", "a b.tlp|c d.tlp", {}},
        {"", "", {}},
    };
    for (const ParseCase& c : cases) {
        Flags flags{true, true, true, true, true}; // every flag is cleared first
        EXPECT_EQ(parse(QString::fromUtf8(c.commandLine), flags), QString::fromUtf8(c.fileList)) << c.commandLine;
        EXPECT_TRUE(flags == c.flags) << c.commandLine;
    }
}

QStringList arguments(Flags& flags, const QStringList& given)
{
    return Start::EditorArguments(given, QLatin1String(shell::EditorSwitches),
                                  {&flags.n, &flags.v, &flags.noSplash, &flags.reg, &flags.unreg});
}

// Each argument of the program is one file name, whatever it holds; only
// an argument that is exactly a switch is one.
TEST(CommandLineTest, EachArgumentIsOneFileNameOrASwitch)
{
    const struct {
        QStringList given;
        QStringList files;
        Flags flags;
    } cases[] = {
        {{"/r/x|y.tlp"}, {"/r/x|y.tlp"}, {}},
        {{"q\"uote.tlp", "\"a b\".tlp"}, {"q\"uote.tlp", "\"a b\".tlp"}, {}},
        {{"-V", "/home/a.tlp", "/N", "/home/b.tlp"}, {"/home/a.tlp", "/home/b.tlp"}, {true, true}},
        {{"/home/my -V file.tlp"}, {"/home/my -V file.tlp"}, {}},
        {{"/NOSPLASH", "a.tlp"}, {"a.tlp"}, {false, false, true}},
        {{"-n", "-v", "-v"}, {}, {true, true}},
        // A path that starts like a switch is a path.
        {{"/v/report.tlp", "/n", "-"}, {"/v/report.tlp", "-"}, {true}},
        {{"a.tlp", "", "b.tlp"}, {"a.tlp", "", "b.tlp"}, {}},
        {{"/REGSERVER"}, {}, {false, false, false, true}},
        {{"-unregserver"}, {}, {false, false, false, false, true}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.join(QLatin1Char(' ')).toStdString());
        Flags flags{true, true, true, true, true}; // every flag is cleared first
        EXPECT_EQ(arguments(flags, c.given), c.files);
        EXPECT_TRUE(flags == c.flags);
    }
}

TEST(CommandLineTest, HandOverTextCarriesThePreviewSwitchAndAbsoluteNames)
{
    // The second copy was started in /home/u/reports.
    const struct {
        QStringList given;
        const char* handOver;
    } cases[] = {
        {{"-V", "/r/a.tlp"}, ">/r/a.tlp"},
        {{"-N", "/r/a.tlp"}, "/r/a.tlp"},
        {{"/NOSPLASH", "/r/a.tlp", "/r/b.tlp"}, "/r/a.tlp|/r/b.tlp"},
        // Names as typed in the second copy's folder.
        {{"sample.tlp"}, "/home/u/reports/sample.tlp"},
        {{"-V", "sub/a.tlp", "../b.tlp"}, ">/home/u/reports/sub/a.tlp|/home/u/reports/../b.tlp"},
        {{"my report.tlp", "/r/c.tlp"}, "/home/u/reports/my report.tlp|/r/c.tlp"},
        // A "|" or "%" of a name is written so that it stays in the name.
        {{"x|y.tlp", "/r/100%.tlp", "/r/%7C.tlp"}, "/home/u/reports/x%7Cy.tlp|/r/100%25.tlp|/r/%257C.tlp"},
        {{"q\"uote.tlp"}, "/home/u/reports/q\"uote.tlp"},
        // An empty entry stays empty.
        {{"a.tlp", "", "b.tlp"}, "/home/u/reports/a.tlp||/home/u/reports/b.tlp"},
        // Without files nothing is handed over, with V neither.
        {{"-V"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.join(QLatin1Char(' ')).toStdString());
        Flags flags;
        const QStringList files = arguments(flags, c.given);
        const QString text = Start::OpenReportHandOver(flags.v, files, QStringLiteral("/home/u/reports"));
        EXPECT_EQ(text, QString::fromUtf8(c.handOver));
        if (files.isEmpty())
            continue;
        // The first copy reads back the very names.
        QStringList absolute;
        for (const QString& file : files)
            absolute << (file.isEmpty() ? file : QDir(QStringLiteral("/home/u/reports")).absoluteFilePath(file));
        EXPECT_EQ(Start::HandOverNames(text), absolute);
    }
    // Codes the sender never writes stay as they are.
    EXPECT_EQ(Start::HandOverNames(QStringLiteral(">/r/%41%|/r/a%7cb%7")), QStringList({"/r/%41%", "/r/a|b%7"}));
}

TEST(CommandLineTest, ArgumentsWithBlanksStayOneFileName)
{
    const QString line = Start::EditorCommandLine({QStringLiteral("/r/my report.tlp"), QStringLiteral("-V"),
                                                   QStringLiteral("/n/b.tlp")});
    EXPECT_EQ(line, QStringLiteral("\"/r/my report.tlp\" -V \"/n/b.tlp\""));
    Flags flags;
    // The path /n/b.tlp is a file, not the switch N.
    EXPECT_EQ(parse(line, flags), QStringLiteral("/r/my report.tlp||/n/b.tlp"));
    EXPECT_TRUE(flags.v);
    EXPECT_FALSE(flags.n);
}

TEST(CommandLineTest, BatchOpeningIsTrueForAllButTheLastEntry)
{
    EditorSession session;
    std::vector<std::pair<QString, bool>> starts;
    Start::StartEach(session, {"a", "b", "c"}, [&](QString& file) { starts.emplace_back(file, session.BatchOpening()); });
    const std::vector<std::pair<QString, bool>> expected = {
        {QStringLiteral("a"), true}, {QStringLiteral("b"), true}, {QStringLiteral("c"), false}};
    EXPECT_EQ(starts, expected);
    EXPECT_FALSE(session.BatchOpening());

    starts.clear();
    Start::StartEach(session, {}, [&](QString& file) { starts.emplace_back(file, session.BatchOpening()); });
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, QString());
    EXPECT_FALSE(starts[0].second);

    // Every entry is started, an empty one too.
    starts.clear();
    Start::StartEach(session, {"a", "", "b"}, [&](QString& file) { starts.emplace_back(file, session.BatchOpening()); });
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1].first, QString());
}

TEST(CommandLineTest, LastReportOnlyWithoutFilesAndWithTheOption)
{
    const QString key = foundation::ProductRegistryKey(true);
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("LastReport"),
                                      QStringLiteral("/r/last.tlp"));
    EXPECT_EQ(Start::StartFileList({}, true), QStringList{"/r/last.tlp"});
    EXPECT_EQ(Start::StartFileList({"/r/a.tlp"}, true), QStringList{"/r/a.tlp"});
    EXPECT_EQ(Start::StartFileList({}, false), QStringList());
    // The last report is one name, whatever it holds.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("LastReport"),
                                      QStringLiteral("/r/x|y.tlp"));
    EXPECT_EQ(Start::StartFileList({}, true), QStringList{"/r/x|y.tlp"});
    registry::deleteValue(registry::Hive::CurrentUser, key, QStringLiteral("LastReport"));
}

} // namespace
