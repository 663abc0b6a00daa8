// The Access program: its arguments, the ready line, the end when its input
// closes, and the attach of a client to a running copy.

#include "common/access/AccessErrors.h"
#include "common/access/AccessProgram.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include "common/vb/tests/VbTestUtil.h"

using namespace msaccess;
using vbtest::errorOf;

namespace {

// The fixture database as its source tree, passed to the program as its database argument.
const QString kSource = QStringLiteral(ACCESS_FIXTURES "/Sales.accdb.src");
// Path of the built program, which the process tests start as a child.
const QString kProgram = QStringLiteral(TLACCESS_PATH);

// Switches are recognised in any case, and /PWD, /USER and /wrkgrp each take the argument that
// follows them. The first remaining argument is the database, and any later one is ignored.
TEST(AccessArgumentsTest, ReadsDatabaseAndSwitches)
{
    struct Case {
        QStringList arguments;
        QString database, systemDb, user;
        bool embedding;
    } cases[] = {
        {{"/data/a b.mdb", "/EMBEDDING"}, "/data/a b.mdb", "", "", true},
        {{"/nostartup", "x.mdb", "/wrkgrp", "/s/sys tem.mdw", "/User", "Max Muster"},
         "x.mdb", "/s/sys tem.mdw", "Max Muster", false},
        // a switch's value is never taken for the database
        {{"/USER", "Admin", "/PWD", "p", "db.mdb", "other.mdb"}, "db.mdb", "", "Admin", false},
        {{}, "", "", "", false},
    };
    for (const Case& c : cases) {
        const AccessArguments parsed = ParseAccessArguments(c.arguments);
        EXPECT_EQ(parsed.database, c.database) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.systemDb, c.systemDb);
        EXPECT_EQ(parsed.user, c.user);
        EXPECT_EQ(parsed.embedding, c.embedding);
    }
}

TEST(AccessArgumentsTest, ArgumentLineQuotesWhatHoldsBlanks)
{
    // Quotes an argument that holds blanks or is empty, and doubles any quote inside one: x"y
    // becomes "x""y".
    EXPECT_EQ(ArgumentLine("/p/tlaccess", {"/d/a b.mdb", "/EMBEDDING", "/USER", "", "x\"y"}),
              QStringLiteral("/p/tlaccess \"/d/a b.mdb\" /EMBEDDING /USER \"\" \"x\"\"y\""));
}

// The program's body: the ready line only for a database it can open, and
// the end when its input ends.
TEST(AccessProgramBodyTest, ReadyOnlyForAnOpenableDatabase)
{
    // The input file is empty, so the program ends as soon as it reads. It exits 0 and writes
    // READY for the fixture, and exits 1 with nothing on its output for a path that does not
    // exist.
    for (const auto& [database, code, ready] :
         {std::tuple{kSource, 0, true}, std::tuple{QStringLiteral("/nowhere/x.mdb"), 1, false}}) {
        FILE* in = std::tmpfile();
        FILE* out = std::tmpfile();
        FILE* err = std::tmpfile();
        EXPECT_EQ(RunAccessProgram({database, "/EMBEDDING"}, in, out, err), code);
        // The program wrote through the same FILE, so the position has to go back to the start
        // before its line can be read.
        std::rewind(out);
        char line[64] = {};
        const bool said = std::fgets(line, sizeof line, out) != nullptr;
        EXPECT_EQ(said && QByteArray(line) == "READY\n", ready);
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
    }
}

TEST(AccessProcessTest, StartsWaitsForReadyAttachesAndQuits)
{
    auto process = std::make_shared<AccessProcess>(kProgram, QStringList{kSource, "/EMBEDDING", "/USER", "Admin"});
    ASSERT_TRUE(process->Start());
    // Registration comes only after the program has said it is ready, so an attach never meets a
    // copy that is still opening its database.
    ASSERT_EQ(process->WaitForReady(2000, 30000), AccessProcess::Wait::Ready);
    RegisterRunningAccess(process);

    // Attaches with the same program path and the user the copy was started for. The password is
    // not among the copy's arguments.
    auto attached = AttachRunningAccess(kProgram, "Admin", "geheim");
    ASSERT_TRUE(attached);
    EXPECT_GT(attached->Application().CurrentDb().Containers("Reports").Documents.Count(), 3);
    // Quitting through the attached client ends the child process itself, not just the client.
    attached->Quit();
    EXPECT_FALSE(process->IsRunning());
    EXPECT_TRUE(attached->Application().quitted());
    // A quitted copy serves nobody.
    EXPECT_EQ(errorOf([&] { AttachRunningAccess(kProgram, "Admin", QString()); }), errCannotCreateObject);
}

TEST(AccessProcessTest, EndsBeforeReadyOnAMissingDatabase)
{
    // The database path does not exist, so the child exits before it writes the ready line.
    AccessProcess process(kProgram, {"/nowhere/x.mdb", "/EMBEDDING"});
    ASSERT_TRUE(process.Start());
    // Ended rather than a timeout: the wait notices that the child has gone.
    EXPECT_EQ(process.WaitForReady(2000, 30000), AccessProcess::Wait::Ended);
    EXPECT_FALSE(process.IsRunning());
}

TEST(AccessProcessTest, AProgramThatIsNotThereDoesNotStart)
{
    AccessProcess process("/nowhere/tlaccess", {kSource});
    EXPECT_FALSE(process.Start());
}

TEST(AccessProcessTest, AttachNeedsAnEmbeddingCopyOfTheSameProgram)
{
    // Started without /EMBEDDING, so although it is registered and ready, it is not offered for
    // attach.
    auto process = std::make_shared<AccessProcess>(kProgram, QStringList{kSource});
    ASSERT_TRUE(process->Start());
    ASSERT_EQ(process->WaitForReady(2000, 30000), AccessProcess::Wait::Ready);
    RegisterRunningAccess(process);
    EXPECT_EQ(errorOf([&] { AttachRunningAccess(kProgram, "Admin", QString()); }), errCannotCreateObject);
    // A copy is only attached by a client naming the same program path.
    EXPECT_EQ(errorOf([&] { AttachRunningAccess("/other/program", "Admin", QString()); }), errCannotCreateObject);
    process->Quit();
    EXPECT_FALSE(process->IsRunning());
}

} // namespace
