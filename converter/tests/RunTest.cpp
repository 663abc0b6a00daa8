// The conversion run: the Access command's argument list, the installation
// check, the start of the Access program, the report filter and the
// automation run over the fixture database.

#include "converter/tests/RunTestSupport.h"

#include "common/utility/UtilityDialogs.h"
#include "common/testsupport/RecordingDialogProvider.h"
#include "converter/Application.h"
#include "converter/ConverterLog.h"
#include "converter/Run.h"
#include "common/vb/SystemError.h"

#include "common/access/AccessErrors.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportArchive.h"

#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace runtest;
using UtilityGlobal::RecordingDialogProvider;

// Path of the probe program that stands in for Access; the tests pass it a mode word as its first
// argument ("ready", "end", "silent") and expect, in turn, a process ready for automation, one
// that ends early, or one that never gets ready.
const QString kProbe = QStringLiteral(EXECCMD_PROBE);

// BuildAccessCommand puts the database where the registry command has "%1", or appends it after
// the command's own arguments when there is none (third case). It then adds /EMBEDDING, then
// /WRKGRP only for a non-empty system database and /USER only for a non-empty user. Paths with
// spaces stay single arguments.
TEST(AccessCommandTest, ArgumentListFromTheRegistryCommand)
{
    struct Case {
        const char* command;
        const char* database;
        const char* systemDb;
        const char* user;
        // The whole argument list in order; a changed position of /EMBEDDING or /WRKGRP fails the
        // case.
        QStringList expected;
    } cases[] = {
        {R"("/opt/access/tlaccess" "%1")", "/d/Sales.mdb", "", "Admin",
         {"/d/Sales.mdb", "/EMBEDDING", "/USER", "Admin"}},
        {R"(/opt/access/tlaccess %1 /NOSTARTUP)", "/d/My Sales.mdb", "/s/Sys tem.mdw", "Max Muster",
         {"/d/My Sales.mdb", "/NOSTARTUP", "/EMBEDDING", "/WRKGRP", "/s/Sys tem.mdw", "/USER", "Max Muster"}},
        {R"("/opt/my access/tlaccess" /NOSTARTUP)", "/d/a b.mdb", "", "",
         {"/NOSTARTUP", "/d/a b.mdb", "/EMBEDDING"}},
        {R"(/opt/access/tlaccess "%1")", "/d/x.mdb", "/s/sys.mdw", "", {"/d/x.mdb", "/EMBEDDING", "/WRKGRP", "/s/sys.mdw"}},
    };
    for (const Case& c : cases) {
        const converter::AccessCommand command =
            converter::BuildAccessCommand(QString::fromUtf8(c.command), c.database, c.systemDb, c.user);
        EXPECT_EQ(command.arguments, c.expected) << c.command;
        // The program is unquoted and kept whole, even with a space in its folder as in the third
        // case.
        EXPECT_TRUE(command.program.endsWith(QLatin1String("/tlaccess"))) << c.command;
        // the password has no way onto the command line
        EXPECT_FALSE(command.arguments.contains(QStringLiteral("/PWD")));
    }
}

// The dialog provider is swapped for a recorder for the fixture's lifetime, so checks that would
// show a message box record the call instead.
class InstallationTest : public ::testing::Test {
protected:
    // Registers version 8 with an empty command after each test, so later tests start from a
    // machine without Access.
    void TearDown() override { installAccess(QStringLiteral("8"), QString()); }
    RecordingDialogProvider dialogs;
    // Declared after dialogs, so the recorder exists when the scope is built and is destroyed
    // after it.
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
};

TEST_F(InstallationTest, CheckAccessInstalledTellsWhatIsMissing)
{
    using namespace UtilityGlobal;
    struct Case {
        const char* what;
        // Sets up the registry state that the check then reads; each case starts from a cleared
        // registration.
        std::function<void()> install;
        bool installed;
        const char* heading;
    } cases[] = {
        {"nothing", [] { installAccess("8", QString()); }, false, "Microsoft Access nicht gefunden"},
        {"no command",
         [] {
             installAccess("8", QString());
             // A class entry without a shell command: Access is registered but cannot be started,
             // which gives the second heading rather than "nicht gefunden".
             WriteRegistryValue(HKEY_CLASSES_ROOT, QStringLiteral("Access.Application.8"), QString(),
                                QStringLiteral("Access"));
         },
         false, "Microsoft Access nicht korrekt installiert"},
        {"missing program", [] { installAccess("8", QStringLiteral("\"/nowhere/msaccess.exe\" \"%1\"")); }, false,
         "Microsoft Access nicht korrekt installiert"},
        {"complete", [] { installTlAccess(); }, true, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared per case so each case counts only the messages of its own check.
        dialogs.calls.clear();
        c.install();
        EXPECT_EQ(converter::CheckAccessInstalled(QStringLiteral("8")), c.installed) << c.what;
        const auto messages = dialogs.callsOf(QStringLiteral("ShowMessage"));
        // A null heading marks the case where the check passes and must show nothing.
        if (!c.heading) {
            EXPECT_TRUE(messages.empty()) << c.what;
            continue;
        }
        // Exactly one message per failing case: the check reports one cause, not each missing
        // piece.
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].args.value(0).toString(), QString::fromUtf8(c.heading));
        // The remaining arguments are pinned as the provider receives them; changing
        // CheckAccessInstalled's call to ShowMessage shows up here.
        EXPECT_EQ(messages[0].args.value(2).toInt(), 16);
        EXPECT_EQ(messages[0].args.value(3).toString(), QStringLiteral("Installation unvollständig"));
        EXPECT_EQ(messages[0].args.value(4).toInt(), 4);
        EXPECT_EQ(messages[0].args.value(5).toInt(), 10);
        EXPECT_TRUE(messages[0].args.value(6).toBool());
    }
    // The last case cleared the record before its passing check, so this proves the complete
    // installation left no message.
    EXPECT_TRUE(dialogs.callsOf("ShowMessage").empty());
}

// Runs the call and returns the vb::Error number it throws, copying description and source when
// asked; 0 means the call returned normally. Exceptions of other types pass through to the test.
int errorOf(const std::function<void()>& call, QString* description = nullptr, QString* source = nullptr)
{
    try {
        call();
    } catch (const vb::Error& error) {
        if (description)
            *description = error.description();
        if (source)
            *source = error.source();
        return error.number();
    }
    return 0;
}

TEST(ExecCmdTest, ReadyAtOnceServesAutomation)
{
    // "ready" makes the probe answer at once, so ExecCmd returns a handle instead of throwing.
    auto process = converter::ExecCmd({kProbe, {"ready", "/EMBEDDING"}});
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->IsRunning());
    EXPECT_TRUE(process->IsReady());
    process->Quit();
    // Quit ends the process before returning, so no probe outlives the test.
    EXPECT_FALSE(process->IsRunning());
}

TEST(ExecCmdTest, FailuresAreErrorsAndLeaveNoProcess)
{
    struct Case {
        converter::AccessCommand command;
        // How long ExecCmd waits for readiness; the "silent" case uses 300 ms so the timeout is
        // reached quickly instead of after kReadyLimitMs.
        int limitMs;
        int number;
    } cases[] = {
        {{kProbe, {"end", "/d/a b.mdb", "/USER", "Admin"}}, converter::kReadyLimitMs, converter::kErrProcessEnded},
        {{kProbe, {"silent"}}, 300, converter::kErrReadyTimeout},
        {{"/nowhere/msaccess", {"x"}}, converter::kReadyLimitMs, converter::kErrCannotStart},
    };
    for (const Case& c : cases) {
        QString description, source;
        // A start that unexpectedly succeeds returns 0 from errorOf and fails this comparison.
        EXPECT_EQ(errorOf([&] { converter::ExecCmd(c.command, c.limitMs); }, &description, &source), c.number);
        EXPECT_EQ(source, QStringLiteral("VK.VKAcStrt.ExecCmd"));
        // The description ends with the full argument line, so the log shows the exact command
        // tried, including "/d/a b.mdb" with its space.
        EXPECT_TRUE(description.endsWith(msaccess::ArgumentLine(c.command.program, c.command.arguments)))
            << description.toStdString();
        // After each failure no probe child may remain: ExecCmd cleans up the process it started
        // before throwing.
        EXPECT_EQ(childProcesses(QStringLiteral("execcmd_probe")), 0);
    }
    QString description;
    errorOf([&] { converter::ExecCmd({kProbe, {"end"}}); }, &description);
    // The description's first line is fixed text ended by CRLF; the log test below matches only
    // this first line.
    EXPECT_TRUE(description.startsWith(QStringLiteral("The process terminated unexpectedly\r\n")));
}

// Name and filter are upper-cased before a Like match: "*" any text, "?" one character, "#" one
// digit, "[!a-c]" one character outside the range. "Rpt10" fails "RPT?" because two characters
// follow "RPT"; "Brpt" and "bRpt" both become "BRPT", whose "B" lies inside "A-C".
TEST(ReportFilterTest, UpperCasedLike)
{
    struct Case {
        const char* name;
        const char* filter;
        bool taken;
    } cases[] = {
        {"Umsatz", "*", true}, {"rpt1", "RPT?", true},   {"RptA", "RPT?", true},    {"Rpt10", "RPT?", false},
        {"Rpt7", "rpt#", true}, {"RptX", "rpt#", false}, {"dRpt", "[!a-c]*", true}, {"bRpt", "[!a-c]*", false},
        {"Brpt", "[!a-c]*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(converter::ReportMatchesFilter(c.name, c.filter), c.taken) << c.name << " " << c.filter;
}

// Each run test converts into a fresh temporary folder with the fake tlaccess registered as
// version 8; TearDown removes that registration again.
class AutomationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.isValid());
        installTlAccess();
        // Snapshot of the work databases already present, so a test can show that its own run left
        // none behind.
        workBefore = workDatabases();
    }
    void TearDown() override { installAccess(QStringLiteral("8"), QString()); }

    // Starts a run with user "Admin" and password "geheim" and returns the failure the run answers
    // with, empty when every report was converted. The tests search the log for "geheim" to show
    // the password is never written.
    std::optional<vb::Error> start(const QString& filter, const QString& source = sourceDatabase(),
                                   const QString& version = QStringLiteral("8"))
    {
        return app.Start(source, QString(), QStringLiteral("Admin"), QStringLiteral("geheim"), target.path(), filter,
                         version);
    }
    // The run's log lies in the target folder under a fixed name; logMessages splits it into its
    // messages.
    QStringList log() const { return logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))); }

    QTemporaryDir target;
    QStringList workBefore; // copies other tests of this process left
    converter::Application app;
    RecordingDialogProvider dialogs;
    // Same declaration order as InstallationTest: the recorder outlives the scope that installs
    // it.
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
};

TEST_F(AutomationRunTest, ConvertsEveryReportAndQuitsAccess)
{
    // "A:B" would overwrite the files of "A/B": the one report not converted.
    const std::optional<vb::Error> failure = start(QStringLiteral("*"));
    // One report left out is enough for the run to answer with a failure, though all others are
    // written.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), converter::kErrNotAllConverted);
    EXPECT_EQ(failure->description(), QStringLiteral("Nicht oder unvollständig konvertiert: 'A:B': sein Dateiname "
                                                     "'A_B' ist schon für den Bericht 'A/B' geschrieben worden."));
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("Starte Konvertierung"));
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));
    // Reports are converted in name order: "A/B" comes before "A:B", so "A/B" claims the file name
    // "A_B" first and "A:B" is refused.
    QStringList reports;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Konvertiere '")))
            reports << line;
    }
    EXPECT_EQ(reports, (QStringList{"Konvertiere 'A/B' ...", "Konvertiere 'A:B' ...", "Konvertiere 'Loop1' ...",
                                    "Konvertiere 'Loop2' ...", "Konvertiere 'NurBreit' ...",
                                    "Konvertiere 'O'Brien' ...", "Konvertiere 'Preise' ...",
                                    "Konvertiere 'Umsatz' ...", "Konvertiere 'X' ..."}));
    // Nothing else but the count of the source's reports, the line naming
    // each control of "Umsatz" whose kind is not converted, and the report
    // that would overwrite another's files.
    QStringList others;
    // Lines naming controls of "Umsatz" that are left out; every other line must belong to the
    // expected set, or it ends up in others.
    QStringList leftOut;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Bericht 'Umsatz': Steuerelement ")))
            leftOut << line;
        else if (!line.startsWith(QLatin1String("Konvertiere '")) && !line.startsWith(QLatin1String(" -> "))
                 && line != QLatin1String("Starte Konvertierung") && line != QLatin1String("Konvertierung abgeschlossen.")
                 && line != QStringLiteral("Berichte in der Quelle '%1': 9").arg(sourceDatabase())
                 && !line.startsWith(QLatin1String("Der Bericht 'A:B' "))
                 && line != QStringLiteral("Der Bericht 'A/B' wird unter dem Dateinamen 'A_B.tlz' geschrieben.")
                 && line != converter::ErrorText(failure->number(), failure->source(), failure->description()))
            others << line;
    }
    // The two reports whose names are no file names say where they went.
    EXPECT_TRUE(lines.contains(QStringLiteral("Der Bericht 'A/B' wird unter dem Dateinamen 'A_B.tlz' geschrieben.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Der Bericht 'A:B' wird nicht konvertiert: sein Dateiname 'A_B' ist "
                                              "schon für den Bericht 'A/B' geschrieben worden.")));
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
    // The expected order follows the order of the controls in "Umsatz", one line per control left
    // out.
    const QString leftOutEnd = QStringLiteral(" wird ausgelassen; Steuerelemente dieser Art werden nicht konvertiert.");
    EXPECT_EQ(leftOut, (QStringList{"Bericht 'Umsatz': Steuerelement 'cmdDrucken' (CommandButton)" + leftOutEnd,
                                    "Bericht 'Umsatz': Steuerelement 'oleFeld' (BoundObjectFrame)" + leftOutEnd,
                                    "Bericht 'Umsatz': Steuerelement 'lstArt' (ListBox)" + leftOutEnd,
                                    "Bericht 'Umsatz': Steuerelement 'cboArt' (ComboBox)" + leftOutEnd}));
    // "Umsatz" converts its subreport "X" while it is converted, so the subreport line follows the
    // parent's.
    const qsizetype umsatz = lines.indexOf(QStringLiteral("Konvertiere 'Umsatz' ..."));
    const qsizetype subreport = lines.indexOf(QStringLiteral(" -> Konvertiere Unterbericht 'X' ..."));
    EXPECT_GT(subreport, umsatz);
    // The line right after the subreport marker converts "X", and "X" appears only once among the
    // converted reports, though it is both an entry of the source and a subreport.
    EXPECT_EQ(lines.value(subreport + 1), QStringLiteral("Konvertiere 'X' ..."));
    // "Umsatz" is the one report here that also gets a ".tlx" file.
    for (const char* file : {"Umsatz.tlz", "Umsatz.tlx", "X.tlz", "Preise.tlz", "O'Brien.tlz", "NurBreit.tlz"})
        EXPECT_TRUE(QFile::exists(target.filePath(QLatin1String(file)))) << file;
    // SubReports answers the names of converted subreports joined by '|'.
    EXPECT_TRUE(app.SubReports().split('|').contains(QStringLiteral("X")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("geheim")));
    // The run removes the working copies of the database it made.
    EXPECT_EQ(workDatabases(), workBefore);
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
    // An automation run never opens a dialog; everything goes to the log and the returned failure.
    EXPECT_TRUE(dialogs.calls.empty());
}

// It still starts and quits Access, and it says that it wrote nothing: in
// its log and to its caller.
TEST_F(AutomationRunTest, AFilterThatMatchesNothingStillStartsAndQuitsAccess)
{
    // Nothing is written, yet the run still counts the source's reports and answers with its own
    // error that quotes the filter.
    const std::optional<vb::Error> failure = start(QStringLiteral("NICHTS*"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), converter::kErrNothingConverted);
    EXPECT_TRUE(failure->description().contains(QStringLiteral("'NICHTS*'"))) << failure->description().toStdString();
    // Exactly four lines: the start line, the report count, the failure and the closing line, so
    // no "Konvertiere" line for any report.
    EXPECT_EQ(log(), (QStringList{"Starte Konvertierung", QStringLiteral("Berichte in der Quelle '%1': 9").arg(sourceDatabase()),
                                  converter::ErrorText(failure->number(), failure->source(), failure->description()),
                                  "Konvertierung abgeschlossen."}));
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// Exports that cannot be read cost only their own report: each is logged
// with its file and line, and the run goes on to its end.
TEST_F(AutomationRunTest, BrokenExportsAreLoggedAndTheRunGoesOn)
{
    // A folder of export files, some of which cannot be parsed.
    const QString broken = QStringLiteral(CONVERTER_FIXTURES "/broken");
    // The caller learns that not every report was converted, and which.
    const std::optional<vb::Error> failure = start(QStringLiteral("*"), broken);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), converter::kErrNotAllConverted);
    // The returned failure names every broken report, not only the first one.
    for (const char* name : {"'BadHex'", "'NoEnd'", "'Truncated'", "'Unterminated'"})
        EXPECT_TRUE(failure->description().contains(QLatin1String(name))) << name;
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("Starte Konvertierung"));
    QStringList skipped;
    // Each "Der Bericht '...'" line names a skipped report between its first pair of quotes and
    // carries ", line " with the position where parsing failed.
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("Der Bericht '")))
            continue;
        skipped << line.section(QLatin1Char('\''), 1, 1);
        EXPECT_TRUE(line.contains(QStringLiteral(", line "))) << line.toStdString();
    }
    // NoReport.bas is the export of a form: no report, passed over in the
    // one line that names the exports of other objects.
    EXPECT_EQ(skipped, (QStringList{"BadHex", "NoEnd", "Truncated", "Unterminated"})) << lines.join('\n').toStdString();
    // Exports of objects other than reports are not errors: one summary line gives their count and
    // file names.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exporte anderer Access-Objekte (Formulare, Abfragen, Module, Makros) werden "
                                              "übergangen: 1 (NoReport.bas)")))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));
    // The failure is logged just before the closing line, after every report has been tried.
    EXPECT_EQ(lines.value(lines.size() - 2),
              converter::ErrorText(failure->number(), failure->source(), failure->description()));
    EXPECT_EQ(workDatabases(), workBefore);
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
    EXPECT_TRUE(dialogs.calls.empty());
}

// Failures while Access starts: the run's log in the target has them from
// its first line on, the run returns them, and no Access process stays.
TEST_F(AutomationRunTest, FailuresOfTheAccessStartAreLogged)
{
    struct Case {
        const char* mode;
        const char* line;
    } cases[] = {
        {"end", "Fehler 1067 (VK.VKAcStrt.ExecCmd): The process terminated unexpectedly - "},
        // ready, but its first argument names no database to attach to
        {"ready", "Fehler 3024 ("},
    };
    for (const Case& c : cases) {
        // Registers the probe with the mode word and "%1" as the command of version 9, so the run
        // starts the probe in place of Access.
        installAccess(QStringLiteral("9"), QLatin1Char('"') + kProbe + QStringLiteral("\" ") + QLatin1String(c.mode)
                                               + QStringLiteral(" %1"));
        app.SetLogFolder(target.path());
        // A message added before Start must not reach the run's log: only three lines are
        // expected, starting with the run's own first line.
        app.AddMsg(QStringLiteral("vorher"), true);
        const std::optional<vb::Error> failure = start(QStringLiteral("*"), sourceDatabase(), QStringLiteral("9"));
        ASSERT_TRUE(failure);
        const QStringList lines = log();
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Starte Konvertierung"));
        EXPECT_TRUE(lines[1].startsWith(QLatin1String(c.line))) << lines[1].toStdString();
        // The log line holds the first line of the returned description, the part before its CRLF.
        EXPECT_TRUE(lines[1].contains(failure->description().section(QStringLiteral("\r\n"), 0, 0)));
        EXPECT_FALSE(lines[1].contains(QStringLiteral("geheim")));
        EXPECT_EQ(lines[2], QStringLiteral("Konvertierung abgeschlossen."));
        EXPECT_EQ(childProcesses(QStringLiteral("execcmd_probe")), 0);
    }
    // Removes the version 9 registration that the cases installed.
    installAccess(QStringLiteral("9"), QString());
}

// A source that Access refuses: its own reason, with the file, reaches the
// log in the target and the caller, not a line about a process that ended.
TEST_F(AutomationRunTest, TheReasonAccessRefusesTheSourceIsLoggedAndReturned)
{
    QTemporaryDir sources;
    const QString bigEndian = sources.filePath(QStringLiteral("Breit.bas"));
    QFile file(bigEndian);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringEncoder encoder(QStringEncoder::Utf16BE);
    // The export is written as UTF-16 big-endian text after two leading bytes; Access refuses it
    // as an unrecognized database format.
    file.write("\xFE\xFF" + QByteArray(encoder(QStringLiteral("Version =20\r\nBegin Report\r\nEnd\r\n"))));
    file.close();

    const std::optional<vb::Error> failure = start(QStringLiteral("*"), bigEndian);
    ASSERT_TRUE(failure);
    // Access's own error number reaches the caller, not the number of a process that ended.
    EXPECT_EQ(failure->number(), msaccess::errUnrecognizedFormat);
    EXPECT_TRUE(failure->description().contains(bigEndian)) << failure->description().toStdString();
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Starte Konvertierung"));
    // Access speaks the converter's language.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Fehler 3343 (Access): Nicht erkanntes Datenbankformat '%1'").arg(bigEndian)))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Konvertierung abgeschlossen."));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// A folder of exports as real projects keep them: ".report" and ".txt"
// files, two names of one report that differ only in case, a broken export, a chart whose
// server cannot run, controls of kinds that are not converted and a file
// that is no export. The run finishes without waiting for anyone, converts
// every good report and names the rest in its log.
TEST_F(AutomationRunTest, AnUnattendedRunOverARealFolderConvertsEveryGoodReport)
{
    // A folder of exports with a broken report, two exports of one report whose names differ only
    // in case, a chart, and a file that is no export.
    const QString source = QStringLiteral(CONVERTER_FIXTURES "/unattended");
    const std::optional<vb::Error> failure = start(QStringLiteral("*"), source);
    ASSERT_TRUE(failure); // "Kaputt" was not converted
    EXPECT_EQ(failure->number(), converter::kErrNotAllConverted);
    EXPECT_TRUE(failure->description().startsWith(QStringLiteral("Nicht oder unvollständig konvertiert: 'Kaputt': ")))
        << failure->description().toStdString();
    EXPECT_TRUE(dialogs.calls.empty());
    const QStringList lines = log();
    const QString all = lines.join('\n');
    // Three reports are counted: the second export of "rptStatement" and the file that is no
    // export are not among them.
    EXPECT_EQ(lines.value(1), QStringLiteral("Berichte in der Quelle '%1': 3").arg(source));
    EXPECT_TRUE(lines.contains(QStringLiteral("Die Datei '%1/Notizen.md' ist kein Berichtsexport; sie wird übergangen.")
                                   .arg(source)))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Der Bericht 'Kaputt' wird nicht konvertiert: %1/Kaputt.report, line 5").arg(source)))
        << all.toStdString();
    // A chart whose server cannot start costs only that OLE object; the report is still written
    // without it.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Bericht 'rptChart', Steuerelement 'Diagramm1': Ein OLE-Objekt konnte nicht konvertiert werden, da die "
        "Serveranwendung nicht gestartet werden konnte (Typ \"MSGraph.Chart.8\"); der Bericht wird ohne dieses "
        "OLE-Objekt erzeugt.")))
        << all.toStdString();
    for (const char* control : {"'cmdDrucken' (CommandButton)", "'Umsatzdiagramm' (Chart)", "'lstKonten' (ListBox)"})
        EXPECT_TRUE(lines.contains(QStringLiteral("Bericht 'rptChart': Steuerelement %1 wird ausgelassen; Steuerelemente "
                                                  "dieser Art werden nicht konvertiert.")
                                       .arg(QLatin1String(control))))
            << control;
    EXPECT_FALSE(all.contains(QStringLiteral("Invalid use of Null")));
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));

    // Two names that differ only in case are one report for Access: the
    // first by file name is converted, the other named as a further export.
    for (const char* file : {"rptStatement.tlz", "rptChart.tlz"})
        EXPECT_TRUE(QFile::exists(target.filePath(QLatin1String(file)))) << file;
    // "rptStatement" sorts before "rptstatement" since 'S' comes before 's' in code-point order;
    // only the first is converted, so no lower-case file exists.
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("rptstatement.tlz"))));
    EXPECT_EQ(lines.count(QStringLiteral("Konvertiere 'rptStatement' ...")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("Konvertiere 'rptstatement' ...")), 0);
    EXPECT_TRUE(lines.contains(QStringLiteral("Die Datei '%1/rptstatement.report' ist ein weiterer Export des Berichts "
                                              "'rptStatement' und wird übergangen; konvertiert wird '%1/rptStatement.report'.")
                                   .arg(source)))
        << all.toStdString();
    // The extra export also appears among the failures returned, with its file path.
    EXPECT_TRUE(failure->description().contains(
        QStringLiteral("'%1/rptstatement.report': ein weiterer Export des Berichts 'rptStatement'").arg(source)))
        << failure->description().toStdString();
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    // Opens a written report file with the engine, reads one control's Caption and closes the
    // report again; answers an empty string when the file cannot be opened.
    const auto captionOf = [&](const char* file, const char* control) {
        engine::Report* report = reportEngine->OpenReport(target.filePath(QLatin1String(file)));
        if (!report)
            return QString();
        const QString caption = report->Controls()->Item(QLatin1String(control))->GetProperty("Caption").toString();
        reportEngine->CloseReport(report);
        return caption;
    };
    // A caption spanning two lines keeps its CRLF through the conversion.
    EXPECT_EQ(captionOf("rptStatement.tlz", "lblAnschrift"), QStringLiteral("Zeile 1\r\nZeile 2"));
    EXPECT_EQ(workDatabases(), workBefore);
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// Without Access nobody is asked: the installation message is a line of
// the run's log and the run's failure.
TEST_F(AutomationRunTest, WithoutAccessTheMessageIsALogLineAndTheFailure)
{
    // Removes Access for this test only; TearDown would do the same afterwards.
    installAccess(QStringLiteral("8"), QString());
    const std::optional<vb::Error> failure = start(QStringLiteral("*"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->description().startsWith(QStringLiteral("Microsoft Access nicht gefunden: ")));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Starte Konvertierung"));
    // The installation message becomes the second log line word for word, and the same text is the
    // returned description.
    EXPECT_EQ(lines[1], failure->description());
    EXPECT_EQ(lines[2], QStringLiteral("Konvertierung abgeschlossen."));
    EXPECT_TRUE(dialogs.calls.empty());
    // The run stops before converting anything.
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("Umsatz.tlz"))));
}

} // namespace

namespace {

TEST(UnexpectedErrorTest, TemplateWithTheDaoDetailsNewestLast)
{
    RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    // Three detail lines are passed after the error number, the text and the object name.
    converter::ShowUnexpectedError(3024, QStringLiteral("Datei nicht gefunden"), QStringLiteral("DAO.Workspace"),
                                 {QStringLiteral("erster"), QStringLiteral("zweiter"), QStringLiteral("letzter")});
    const auto messages = dialogs.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].args.value(0).toString(), QStringLiteral("Unerwarteter Programmfehler (ERR=3024)"));
    // Of the three details, the expected text holds "zweiter" then "erster", in reverse order;
    // "letzter" does not appear.
    EXPECT_EQ(messages[0].args.value(1).toString(),
              QStringLiteral("Beim Objekt \"DAO.Workspace\" ist ein unerwarteter Programmfehler mit der Fehlernummer "
                             "3024 aufgetreten. Der gemeldete Fehlertext lautet:\r\n\r\n\"Datei nicht gefunden\"\r\n"
                             "\r\nzweiter\r\nerster\r\n\r\nWenn Ihnen die Fehlermeldung nicht bei der Lösung Ihres "
                             "Problems helfen kann, setzen Sie sich bitte mit Ihrem Systembetreuer in Verbindung und "
                             "teilen Sie ihm die Fehlermeldung und Fehlernummer mit."));
    EXPECT_EQ(messages[0].args.value(2).toInt(), 16);
    EXPECT_EQ(messages[0].args.value(3).toString(), QStringLiteral("Tabulon Converter"));
    EXPECT_EQ(messages[0].args.value(4).toInt(), 4);
    EXPECT_EQ(messages[0].args.value(5).toInt(), 13);
    // Unlike the installation message, this flag is expected false.
    EXPECT_FALSE(messages[0].args.value(6).toBool());
}

// Exports of our own as real projects leave them: a report with a
// subreport, dates, controls that are not converted and an OLE object whose
// program is missing; a name outside Latin-1; a name that is no file name.
QString besideFixtures()
{
    return QStringLiteral(CONVERTER_FIXTURES "/beside");
}

// report.xml of a written report file.
QByteArray reportDocument(const QString& tlz)
{
    // Reads the whole file and opens it as a zip in memory; any failure answers an empty array,
    // which makes the XML load below fail.
    QFile file(tlz);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    engine::ZipReader zip;
    QString error;
    QByteArray document;
    // The document entry's name comes from the engine's archive code, so this helper follows any
    // change there.
    if (!zip.open(bytes, error) || !zip.read(QLatin1String(engine::ArchiveDocumentEntry), document, error))
        return {};
    return document;
}

// A run that cannot write into its target writes nothing anywhere else and
// answers why; a missing folder is not made, as the window refuses it too.
TEST_F(AutomationRunTest, ATargetThatCannotTakeFilesIsAnsweredAndNothingIsWritten)
{
    QTemporaryDir other;
    const QString file = other.filePath(QStringLiteral("Ziel.txt"));
    // Creates an empty file where a folder is expected as the target.
    QFile(file).open(QIODevice::WriteOnly);
    // Two levels that do not exist, to show the run makes none of them.
    const QString missing = other.filePath(QStringLiteral("fehlt/noch"));
    // The program folder and the working folder are where a log could go when the target fails;
    // neither file may change.
    const QString programLog = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TLCnv.LOG"));
    const QString workingLog = QDir::current().filePath(QStringLiteral("TLCnv.LOG"));
    // Answers -1 for a missing file, so a log created during the run also shows up as a change.
    const auto stamp = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    };
    const qint64 programBefore = stamp(programLog);
    const qint64 workingBefore = stamp(workingLog);
    const struct {
        QString target;
        int number;
        QString says;
    } cases[] = {
        {QString(), converter::kErrTargetMissing, QStringLiteral("Kein Zielverzeichnis angegeben.")},
        {QStringLiteral("  "), converter::kErrTargetMissing, QStringLiteral("Kein Zielverzeichnis angegeben.")},
        {missing, converter::kErrTargetMissing, QStringLiteral("'%1' ist nicht vorhanden").arg(missing)},
        {file, converter::kErrTargetRefused, QStringLiteral("'%1' ist eine Datei").arg(file)},
        // a folder that takes no file, even from the administrator
        {QStringLiteral("/proc/self"), converter::kErrTargetRefused,
         QStringLiteral("In das Zielverzeichnis '/proc/self' kann nicht geschrieben werden: ")},
        // a service cannot know its caller's folder
        {QStringLiteral("."), converter::kErrTargetRefused, QStringLiteral("'.' ist ein relativer Pfad")},
        {QStringLiteral("out/x"), converter::kErrTargetRefused, QStringLiteral("'out/x' ist ein relativer Pfad")},
    };
    for (const auto& c : cases) {
        // Called directly with an empty password, to show the target is checked before any
        // password matters.
        const std::optional<vb::Error> failure =
            app.Start(sourceDatabase(), QString(), QStringLiteral("Admin"), QString(), c.target, QStringLiteral("*"),
                      QStringLiteral("8"));
        ASSERT_TRUE(failure) << c.target.toStdString();
        EXPECT_EQ(failure->number(), c.number) << c.target.toStdString();
        EXPECT_TRUE(failure->description().contains(c.says)) << failure->description().toStdString();
        // The system's reason in the user's language.
        for (int reason : {EPERM, ENOENT, EACCES, EROFS})
            EXPECT_FALSE(failure->description().endsWith(vb::SystemErrorEnglish(reason)))
                << failure->description().toStdString();
    }
    // The missing folder was not made.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(stamp(programLog), programBefore);
    EXPECT_EQ(stamp(workingLog), workingBefore);
    // A relative target like "." never led to files in the working folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Umsatz.tlz"))));
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
    EXPECT_TRUE(dialogs.calls.empty());
}

// A report whose file cannot be written (a folder holds its name) is
// logged with its reason, leaves nothing behind, and the run says so; the
// other reports are written.
TEST_F(AutomationRunTest, AReportThatCannotBeWrittenIsLoggedAndAnswered)
{
    // A folder under the report's file name makes writing "Sub.tlz" fail.
    ASSERT_TRUE(QDir(target.path()).mkdir(QStringLiteral("Sub.tlz")));
    // "S*" selects "Sub" and "Statistics-Overall%"; the second must still be written.
    const std::optional<vb::Error> failure = start(QStringLiteral("S*"), besideFixtures());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), converter::kErrNotAllConverted);
    EXPECT_TRUE(failure->description().startsWith(QStringLiteral("Nicht oder unvollständig konvertiert: 'Sub': ")))
        << failure->description().toStdString();
    const QStringList lines = log();
    const QString prefix = QStringLiteral("Der Bericht 'Sub' konnte nicht geschrieben werden: ");
    const auto written = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
    ASSERT_NE(written, lines.end()) << lines.join('\n').toStdString();
    EXPECT_TRUE(written->contains(target.filePath(QStringLiteral("Sub.tlz")))) << written->toStdString();
    // The failed write leaves no other file of "Sub" in the target.
    EXPECT_FALSE(QFileInfo::exists(target.filePath(QStringLiteral("Sub.tlp"))));
    EXPECT_TRUE(QFileInfo(target.filePath(QStringLiteral("Sub.tlz"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("Statistics-Overall_.tlz"))));
    EXPECT_TRUE(dialogs.calls.empty());
}

// A report that is a subreport and an entry of its own, and cannot be
// written, is named once in the answer.
TEST_F(AutomationRunTest, AReportConvertedTwiceIsNamedOnceAmongTheFailures)
{
    ASSERT_TRUE(QDir(target.path()).mkdir(QStringLiteral("Sub.tlz")));
    // With "*", "Sub" is tried once as the subreport of "Main" and again as its own entry, and
    // fails both times.
    const std::optional<vb::Error> failure = start(QStringLiteral("*"), besideFixtures());
    ASSERT_TRUE(failure);
    // The answer names "Sub" once, however many times it failed.
    EXPECT_EQ(failure->description().count(QStringLiteral("'Sub': ")), 1) << failure->description().toStdString();
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("Main.tlz"))));
}

// Each converted control whose expression the engine cannot evaluate is
// logged with its reason: "will" show #Error where it fails whatever the
// data (its constant parts are evaluated), "may" where that depends on the
// data; a call in a branch never taken counts for nothing.
TEST_F(AutomationRunTest, ControlsWhoseExpressionsCannotBeEvaluatedAreLogged)
{
    QTemporaryDir source;
    QFile file(source.filePath(QStringLiteral("Formeln.bas")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts the text of a report export with two grouping levels: one on a domain function, one
    // on a field expression.
    QByteArray text = "Version =20\r\nVersionRequired =20\r\nBegin Report\r\n    Width =6000\r\n    Begin\r\n"
                      "        Begin BreakLevel\r\n            ControlSource =\"=DFirst(\\\"Gruppe\\\",\\\"Kunden\\\")\"\r\n"
                      "        End\r\n        Begin BreakHeader\r\n            Height =300\r\n"
                      "            Name =\"Gruppenkopf0\"\r\n        End\r\n"
                      "        Begin BreakLevel\r\n            ControlSource =\"=Left([Name],1)\"\r\n        End\r\n"
                      "        Begin Section\r\n            Height =6000\r\n            Name =\"Detail\"\r\n"
                      "            Begin\r\n";
    // The two verdict texts of the log line: "will" for failures whatever the data, "may" for
    // failures that depend on it.
    const char* will = "wird #Error zeigen: ";
    const char* may = "kann je nach Daten #Error zeigen: ";
    const struct {
        const char* name;
        const char* source;
        const char* verdict; // nullptr when nothing is logged
        const char* reason;
    } controls[] = {
        {"txtLookup", R"(=DLookUp(\"Name\",\"Kunden\",\"Nr=1\"))", will, "\"DLookUp\" is unknown"},
        {"txtNested", R"(=\"Summe: \" & Nz(DSum(\"Betrag\",\"Posten\"),0))", will, "\"DSum\" is unknown"},
        {"txtHalfIIf", R"(=IIf([Betrag]>0,\"plus\"))", will, "IIf takes 3 argument(s), not 2"},
        {"txtBroken", R"(=[Betrag] +)", will, "expression"},
        {"txtTextPlusNumber", R"(=\"Seite \" + 1)", will, "Type mismatch"},
        {"txtDivision", R"(=1/0)", will, "Division by zero"},
        {"txtDataBranch", R"(=IIf([Betrag]>0,DLookUp(\"Name\",\"Kunden\"),0))", may, "\"DLookUp\" is unknown"},
        {"txtPageSum", R"(=[Page] + Sum(DCount(\"*\",\"Posten\")))", may, "\"DCount\" is unknown"},
        {"txtBranchNotTaken", R"(=IIf(True,\"x\",DLookUp(\"Name\",\"Kunden\")))", nullptr, ""},
        {"txtFine", R"(=IIf(IsNull([Betrag]),0,[Betrag]) & Format(#3/5/2024#,\"yyyy\"))", nullptr, ""},
        {"txtField", "Betrag", nullptr, ""},
    };
    // Each text box is placed 400 below the last: Top runs 0, 400, ..., 4000 for the eleven
    // controls, inside the 6000 high section.
    int top = 0;
    for (const auto& c : controls) {
        text += QByteArray("                Begin TextBox\r\n                    Top =") + QByteArray::number(top)
              + "\r\n                    Width =2000\r\n                    Height =300\r\n                    Name =\""
              + c.name + "\"\r\n                    ControlSource =\"" + c.source + "\"\r\n                End\r\n";
        top += 400;
    }
    text += "            End\r\n        End\r\n    End\r\nEnd\r\n";
    file.write(text);
    file.close();

    // The run answers no failure: controls that cannot be evaluated are logged, and the report is
    // still written.
    EXPECT_FALSE(start(QStringLiteral("*"), source.path()));
    const QStringList lines = log();
    for (const auto& c : controls) {
        const QString prefix = QStringLiteral("Das Steuerelement '%1' im Bericht 'Formeln' ").arg(QLatin1String(c.name));
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
        // A control with a verdict must have its line, starting with that verdict and holding the
        // reason; a control without one must have no line.
        if (c.verdict) {
            ASSERT_NE(line, lines.end()) << c.name << "\n" << lines.join('\n').toStdString();
            EXPECT_TRUE(line->startsWith(prefix + QLatin1String(c.verdict))) << line->toStdString();
            EXPECT_TRUE(line->contains(QString::fromUtf8(c.reason))) << line->toStdString();
        } else {
            EXPECT_EQ(line, lines.end()) << line->toStdString();
        }
    }
    // One grouping line only: the grouping on "=Left([Name],1)" evaluates, the one on DFirst does
    // not.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Die Gruppierung"); }), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Die Gruppierung nach '=DFirst(\"Gruppe\",\"Kunden\")' im Bericht 'Formeln' "
                                              "kann nicht ausgewertet werden: The function \"DFirst\" is unknown.")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("Formeln.tlz"))));
}

// The failure list of a run: a report once, with its last reason, and not
// at all once its file is written in the run (a subreport converted again
// on its own) unless that file lacks a part; files left out follow.
TEST(ConversionRunTest, TheFailureListNamesAReportOnceAndNotWhenItsFileIsWritten)
{
    // The same report with the same reason, noted twice, is listed once.
    Start::ConversionRun failedTwice;
    failedTwice.NoteNotConverted(QStringLiteral("Sub"), QStringLiteral("voll"));
    failedTwice.NoteNotConverted(QStringLiteral("Sub"), QStringLiteral("voll"));
    EXPECT_EQ(failedTwice.Failures(), QStringList{QStringLiteral("'Sub': voll")});

    // A second reason replaces the first: the list keeps the last.
    Start::ConversionRun failedTwiceForTwoReasons;
    failedTwiceForTwoReasons.NoteNotConverted(QStringLiteral("Sub"), QStringLiteral("voll"));
    failedTwiceForTwoReasons.NoteNotConverted(QStringLiteral("Sub"), QStringLiteral("schreibgeschützt"));
    EXPECT_EQ(failedTwiceForTwoReasons.Failures(), QStringList{QStringLiteral("'Sub': schreibgeschützt")});

    // Once a report's file is written, a later failure of the same report is not listed.
    Start::ConversionRun writtenFirst;
    writtenFirst.NoteWritten(QStringLiteral("Sub"), {});
    writtenFirst.NoteNotConverted(QStringLiteral("Sub"), QStringLiteral("voll"));
    EXPECT_TRUE(writtenFirst.Failures().isEmpty());
    EXPECT_TRUE(writtenFirst.Written(QStringLiteral("Sub")));

    // "Sub" keeps its first place while its entry is replaced by the missing part of its written
    // file; "Main" keeps its own reason.
    Start::ConversionRun writtenLater;
    writtenLater.NoteNotConverted(QStringLiteral("Sub"), QStringLiteral("voll"));
    writtenLater.NoteNotConverted(QStringLiteral("Main"), QStringLiteral("der Unterbericht 'Sub' fehlt"));
    writtenLater.NoteWritten(QStringLiteral("Sub"), {QStringLiteral("der Unterbericht 'Z' fehlt")});
    EXPECT_EQ(writtenLater.Failures(), (QStringList{QStringLiteral("'Sub': der Unterbericht 'Z' fehlt"),
                                                    QStringLiteral("'Main': der Unterbericht 'Sub' fehlt")}));
    // Written again with no missing part, "Sub" leaves the list; the reason of "Main" stays.
    writtenLater.NoteWritten(QStringLiteral("Sub"), {});
    EXPECT_EQ(writtenLater.Failures(), QStringList{QStringLiteral("'Main': der Unterbericht 'Sub' fehlt")});

    // Parts missing from a written report, then its file not written: the
    // last reason alone.
    Start::ConversionRun partsThenWrite;
    // A written report with a missing part is listed with that part.
    partsThenWrite.NoteWritten(QStringLiteral("Other"), {QStringLiteral("der Unterbericht 'T' fehlt")});
    partsThenWrite.NoteNotConverted(QStringLiteral("Main"), QStringLiteral("der Unterbericht 'T' fehlt"));
    partsThenWrite.NoteNotConverted(QStringLiteral("Main"), QStringLiteral("voll"));
    // Left-out files are listed once, after every report, with their path.
    partsThenWrite.NoteLeftOut(QStringLiteral("/q/Main.txt"), QStringLiteral("zweiter Export"));
    partsThenWrite.NoteLeftOut(QStringLiteral("/q/Main.txt"), QStringLiteral("zweiter Export"));
    EXPECT_EQ(partsThenWrite.Failures(), (QStringList{QStringLiteral("'Other': der Unterbericht 'T' fehlt"),
                                                      QStringLiteral("'Main': voll"),
                                                      QStringLiteral("'/q/Main.txt': zweiter Export")}));
}

// A single export: its subreport is converted from beside it; without it,
// the log and the answer name it as missing.
TEST_F(AutomationRunTest, ASingleExportTakesItsSubreportFromBesideIt)
{
    // A single export file as source: only that report is an entry, and its subreport is read from
    // the same folder.
    EXPECT_FALSE(start(QStringLiteral("*"), besideFixtures() + QStringLiteral("/Main.bas")));
    QStringList lines = log();
    EXPECT_EQ(lines.value(1), QStringLiteral("Berichte in der Quelle '%1/Main.bas': 1").arg(besideFixtures()));
    EXPECT_TRUE(lines.contains(QStringLiteral(" -> Konvertiere Unterbericht 'Sub' ..."))) << lines.join('\n').toStdString();
    for (const char* file : {"Main.tlz", "Sub.tlz"})
        EXPECT_TRUE(QFileInfo::exists(target.filePath(QLatin1String(file)))) << file;
    // The other export in that folder is not converted: only the subreports it needs are taken
    // from it.
    EXPECT_FALSE(QFileInfo::exists(target.filePath(QStringLiteral("Statistics-Overall_.tlz"))));
    EXPECT_EQ(app.SubReports(), QStringLiteral("Sub"));

    QTemporaryDir alone;
    const QString main = alone.filePath(QStringLiteral("Main.bas"));
    ASSERT_TRUE(QFile::copy(besideFixtures() + QStringLiteral("/Main.bas"), main));
    // A copy in a folder without the subreport: the report is written without it and the run
    // answers with the missing part.
    const std::optional<vb::Error> failure = start(QStringLiteral("*"), main);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(),
              QStringLiteral("Nicht oder unvollständig konvertiert: 'Main': der Unterbericht 'Sub' fehlt"));
    lines = log();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("Bericht 'Main': der Unterbericht 'Sub' wurde nicht gefunden ("))
            && l.endsWith(QStringLiteral("); der Bericht wird ohne ihn erzeugt."));
    })) << lines.join('\n').toStdString();
    EXPECT_TRUE(dialogs.calls.empty());
}

// What the log names as left out is not in the written report: no element
// without a band, no OLE frame whose object was dropped (with its path).
TEST_F(AutomationRunTest, WhatTheLogLeavesOutIsNotInTheReport)
{
    // The result is not checked here; only the log and the written file are.
    start(QStringLiteral("Main"), besideFixtures());
    const QStringList lines = log();
    const QString all = lines.join('\n');
    for (const char* control : {"'cboArt' (ComboBox)", "'cmdDrucken' (CommandButton)", "'EmptyCell17' (EmptyCell)"})
        EXPECT_TRUE(lines.contains(QStringLiteral("Bericht 'Main': Steuerelement %1 wird ausgelassen; Steuerelemente "
                                                  "dieser Art werden nicht konvertiert.")
                                       .arg(QLatin1String(control))))
            << control << "\n" << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Steuerelement 'oleVorlage': Ein OLE-Objekt konnte nicht konvertiert werden")))
        << all.toStdString();

    pugi::xml_document doc;
    // The report's XML document from the written file; the loop reads the name of each top-level
    // "control" element.
    const QByteArray xml = reportDocument(target.filePath(QStringLiteral("Main.tlz")));
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    QStringList names;
    for (const pugi::xml_node& control : doc.document_element().children("control"))
        names << QString::fromUtf8(control.attribute("name").value());
    // Only three controls remain: those the log leaves out are not written at all.
    EXPECT_EQ(names, (QStringList{"txtStichtag", "txtBeginn", "subPositionen"}));
    // The text "Akten" of the dropped OLE frame does not appear in the document.
    EXPECT_FALSE(xml.contains("Akten")) << xml.constData();
}

// Date literals as Access writes them, and DateSerial, print as dates
// in the converted report, whatever the locale.
TEST_F(AutomationRunTest, DatesOfTheSourcePrint)
{
    start(QStringLiteral("Main"), besideFixtures());
    const QLocale before;
    // German as default locale, to show dates do not depend on the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    engine::Report* report = reportEngine->OpenReport(target.filePath(QStringLiteral("Main.tlz")));
    ASSERT_TRUE(report);
    const auto value = [&](const char* control, QString& error) {
        // Evaluates the expression the control took from the source, as the engine will when
        // printing.
        const QString source = report->Controls()->Item(QLatin1String(control))->GetProperty("ValueSource").toString();
        return report->Evaluate(source, error);
    };
    QString error;
    // "#3/5/2024#" is read month first: 5 March 2024 at midnight.
    EXPECT_EQ(value("txtStichtag", error).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(value("txtBeginn", error).toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The same date formatted as "Short Date" follows the default locale: day, month, year with
    // dots.
    EXPECT_EQ(report->Evaluate(QStringLiteral("=Format(#3/5/2024#, \"Short Date\")"), error).toString(),
              QStringLiteral("05.03.2024"));
    reportEngine->CloseReport(report);
    // Restores the locale taken before the change, so later tests are not affected.
    QLocale::setDefault(before);
}

// Names of any script survive in the log; a name that is no file name is
// written under another, and the log says which.
TEST_F(AutomationRunTest, TheLogKeepsEveryNameAndSaysWhereARenamedReportWent)
{
    // A report name given as UTF-8 bytes; the log must hold it unchanged.
    const QString omega = QString::fromUtf8("\xE5\xA0\xB1\xE5\x91\x8A \xCE\xA9");
    start(QStringLiteral("*"), besideFixtures());
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("Konvertiere '%1' ...").arg(omega))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Bericht '\xE5\xA0\xB1\xE5\x91\x8A \xCE\xA9': Steuerelement "
                                                 "'cmd\xE5\xA0\xB1\xE5\x91\x8A' (CommandButton) wird ausgelassen; "
                                                 "Steuerelemente dieser Art werden nicht konvertiert.")));
    // A name that is a valid file name is written under itself.
    EXPECT_TRUE(QFileInfo::exists(target.filePath(omega + QStringLiteral(".tlz"))));
    // '%' is not kept in a file name: "Statistics-Overall%" is written as
    // "Statistics-Overall_.tlz", and the log says so.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Der Bericht 'Statistics-Overall%' wird unter dem Dateinamen 'Statistics-Overall_.tlz' geschrieben.")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(target.filePath(QStringLiteral("Statistics-Overall_.tlz"))));
}

} // namespace
