// The conversion run: the Access command's argument list, the installation
// check, the start of the Access program, the report filter and the
// automation run over the fixture database.

#include "converter/tests/RunTestSupport.h"

#include "common/utility/UtilityDialogs.h"
#include "converter/Application.h"
#include "converter/Run.h"

#include "common/access/AccessErrors.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace runtest;
using UtilityGlobal::RecordingDialogProvider;

const QString kProbe = QStringLiteral(EXECCMD_PROBE);

TEST(AccessCommandTest, ArgumentListFromTheRegistryCommand)
{
    struct Case {
        const char* command;
        const char* database;
        const char* systemDb;
        const char* user;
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
        const Globals::AccessCommand command =
            Globals::BuildAccessCommand(QString::fromUtf8(c.command), c.database, c.systemDb, c.user);
        EXPECT_EQ(command.arguments, c.expected) << c.command;
        EXPECT_TRUE(command.program.endsWith(QLatin1String("/tlaccess"))) << c.command;
        // the password has no way onto the command line
        EXPECT_FALSE(command.arguments.contains(QStringLiteral("/PWD")));
    }
}

class InstallationTest : public ::testing::Test {
protected:
    void TearDown() override { installAccess(QStringLiteral("8"), QString()); }
    RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
};

TEST_F(InstallationTest, CheckAccessInstalledTellsWhatIsMissing)
{
    using namespace UtilityGlobal;
    struct Case {
        const char* what;
        std::function<void()> install;
        bool installed;
        const char* heading;
    } cases[] = {
        {"nothing", [] { installAccess("8", QString()); }, false, "Microsoft Access nicht gefunden"},
        {"no command",
         [] {
             installAccess("8", QString());
             WriteRegistryValue(HKEY_CLASSES_ROOT, QStringLiteral("Access.Application.8"), QString(),
                                QStringLiteral("Access"));
         },
         false, "Microsoft Access nicht korrekt installiert"},
        {"missing program", [] { installAccess("8", QStringLiteral("\"/nowhere/msaccess.exe\" \"%1\"")); }, false,
         "Microsoft Access nicht korrekt installiert"},
        {"complete", [] { installTlAccess(); }, true, nullptr},
    };
    for (const Case& c : cases) {
        dialogs.calls.clear();
        c.install();
        EXPECT_EQ(Globals::CheckAccessInstalled(QStringLiteral("8")), c.installed) << c.what;
        const auto messages = dialogs.callsOf(QStringLiteral("ShowMessage"));
        if (!c.heading) {
            EXPECT_TRUE(messages.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].args.value(0).toString(), QString::fromUtf8(c.heading));
        EXPECT_EQ(messages[0].args.value(2).toInt(), 16);
        EXPECT_EQ(messages[0].args.value(3).toString(), QStringLiteral("Installation unvollständig"));
        EXPECT_EQ(messages[0].args.value(4).toInt(), 4);
        EXPECT_EQ(messages[0].args.value(5).toInt(), 10);
        EXPECT_TRUE(messages[0].args.value(6).toBool());
    }
    EXPECT_TRUE(dialogs.callsOf("ShowMessage").empty());
}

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
    auto process = Globals::ExecCmd({kProbe, {"ready", "/EMBEDDING"}});
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->IsRunning());
    EXPECT_TRUE(process->IsReady());
    process->Quit();
    EXPECT_FALSE(process->IsRunning());
}

TEST(ExecCmdTest, FailuresAreErrorsAndLeaveNoProcess)
{
    struct Case {
        Globals::AccessCommand command;
        int limitMs;
        int number;
    } cases[] = {
        {{kProbe, {"end", "/d/a b.mdb", "/USER", "Admin"}}, Globals::kReadyLimitMs, Globals::kErrProcessEnded},
        {{kProbe, {"silent"}}, 300, Globals::kErrReadyTimeout},
        {{"/nowhere/msaccess", {"x"}}, Globals::kReadyLimitMs, Globals::kErrCannotStart},
    };
    for (const Case& c : cases) {
        QString description, source;
        EXPECT_EQ(errorOf([&] { Globals::ExecCmd(c.command, c.limitMs); }, &description, &source), c.number);
        EXPECT_EQ(source, QStringLiteral("VK.VKAcStrt.ExecCmd"));
        EXPECT_TRUE(description.endsWith(msaccess::ArgumentLine(c.command.program, c.command.arguments)))
            << description.toStdString();
        EXPECT_EQ(childProcesses(QStringLiteral("execcmd_probe")), 0);
    }
    QString description;
    errorOf([&] { Globals::ExecCmd({kProbe, {"end"}}); }, &description);
    EXPECT_TRUE(description.startsWith(QStringLiteral("The process terminated unexpectedly\r\n")));
}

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
        EXPECT_EQ(Globals::ReportMatchesFilter(c.name, c.filter), c.taken) << c.name << " " << c.filter;
}

class AutomationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.isValid());
        installTlAccess();
        workBefore = workDatabases();
    }
    void TearDown() override { installAccess(QStringLiteral("8"), QString()); }

    std::optional<vb::Error> start(const QString& filter, const QString& source = sourceDatabase(),
                                   const QString& version = QStringLiteral("8"))
    {
        return app.Start(source, QString(), QStringLiteral("Admin"), QStringLiteral("geheim"), target.path(), filter,
                         version);
    }
    QStringList log() const { return logMessages(target.filePath(QStringLiteral("TLCnv.LOG"))); }

    QTemporaryDir target;
    QStringList workBefore; // copies other tests of this process left
    converter::Application app;
    RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
};

TEST_F(AutomationRunTest, ConvertsEveryReportAndQuitsAccess)
{
    start(QStringLiteral("*"));
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("Starte Konvertierung"));
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));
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
    QStringList leftOut;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Bericht 'Umsatz': Steuerelement ")))
            leftOut << line;
        else if (!line.startsWith(QLatin1String("Konvertiere '")) && !line.startsWith(QLatin1String(" -> "))
                 && line != QLatin1String("Starte Konvertierung") && line != QLatin1String("Konvertierung abgeschlossen.")
                 && line != QStringLiteral("Berichte in der Quelle '%1': 9").arg(sourceDatabase())
                 && !line.startsWith(QLatin1String("Der Bericht 'A:B' ")))
            others << line;
    }
    EXPECT_TRUE(others.isEmpty()) << others.join('\n').toStdString();
    const QString leftOutEnd = QStringLiteral(" wird ausgelassen; Steuerelemente dieser Art werden nicht konvertiert.");
    EXPECT_EQ(leftOut, (QStringList{"Bericht 'Umsatz': Steuerelement 'cmdDrucken' (CommandButton)" + leftOutEnd,
                                    "Bericht 'Umsatz': Steuerelement 'oleFeld' (BoundObjectFrame)" + leftOutEnd,
                                    "Bericht 'Umsatz': Steuerelement 'lstArt' (ListBox)" + leftOutEnd,
                                    "Bericht 'Umsatz': Steuerelement 'cboArt' (ComboBox)" + leftOutEnd}));
    const qsizetype umsatz = lines.indexOf(QStringLiteral("Konvertiere 'Umsatz' ..."));
    const qsizetype subreport = lines.indexOf(QStringLiteral(" -> Konvertiere Unterbericht 'X' ..."));
    EXPECT_GT(subreport, umsatz);
    EXPECT_EQ(lines.value(subreport + 1), QStringLiteral("Konvertiere 'X' ..."));
    for (const char* file : {"Umsatz.tlz", "Umsatz.tlx", "X.tlz", "Preise.tlz", "O'Brien.tlz", "NurBreit.tlz"})
        EXPECT_TRUE(QFile::exists(target.filePath(QLatin1String(file)))) << file;
    EXPECT_TRUE(app.SubReports().split('|').contains(QStringLiteral("X")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("geheim")));
    EXPECT_EQ(workDatabases(), workBefore);
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(AutomationRunTest, AFilterThatMatchesNothingStillStartsAndQuitsAccess)
{
    start(QStringLiteral("NICHTS*"));
    EXPECT_EQ(log(), (QStringList{"Starte Konvertierung", QStringLiteral("Berichte in der Quelle '%1': 9").arg(sourceDatabase()),
                                  "Konvertierung abgeschlossen."}));
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// Exports that cannot be read cost only their own report: each is logged
// with its file and line, and the run goes on to its end.
TEST_F(AutomationRunTest, BrokenExportsAreLoggedAndTheRunGoesOn)
{
    const QString broken = QStringLiteral(CONVERTER_FIXTURES "/broken");
    EXPECT_FALSE(start(QStringLiteral("*"), broken));
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("Starte Konvertierung"));
    QStringList skipped;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("Der Bericht '")))
            continue;
        skipped << line.section(QLatin1Char('\''), 1, 1);
        EXPECT_TRUE(line.contains(QStringLiteral(", line "))) << line.toStdString();
    }
    // NoReport.bas has no "Begin Report": it is no report export at all.
    EXPECT_EQ(skipped, (QStringList{"BadHex", "NoEnd", "Truncated", "Unterminated"})) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Die Datei '%1/NoReport.bas' ist kein Berichtsexport; sie wird übergangen.")
                                   .arg(broken)));
    EXPECT_EQ(lines.last(), QStringLiteral("Konvertierung abgeschlossen."));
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
        installAccess(QStringLiteral("9"), QLatin1Char('"') + kProbe + QStringLiteral("\" ") + QLatin1String(c.mode)
                                               + QStringLiteral(" %1"));
        app.SetLogFolder(target.path());
        app.AddMsg(QStringLiteral("vorher"), true);
        const std::optional<vb::Error> failure = start(QStringLiteral("*"), sourceDatabase(), QStringLiteral("9"));
        ASSERT_TRUE(failure);
        const QStringList lines = log();
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Starte Konvertierung"));
        EXPECT_TRUE(lines[1].startsWith(QLatin1String(c.line))) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(failure->description().section(QStringLiteral("\r\n"), 0, 0)));
        EXPECT_FALSE(lines[1].contains(QStringLiteral("geheim")));
        EXPECT_EQ(lines[2], QStringLiteral("Konvertierung abgeschlossen."));
        EXPECT_EQ(childProcesses(QStringLiteral("execcmd_probe")), 0);
    }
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
    file.write("\xFE\xFF" + QByteArray(encoder(QStringLiteral("Version =20\r\nBegin Report\r\nEnd\r\n"))));
    file.close();

    const std::optional<vb::Error> failure = start(QStringLiteral("*"), bigEndian);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), msaccess::errUnrecognizedFormat);
    EXPECT_TRUE(failure->description().contains(bigEndian)) << failure->description().toStdString();
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Starte Konvertierung"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Fehler 3343 (Access): Unrecognized database format '%1'").arg(bigEndian)))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Konvertierung abgeschlossen."));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// A folder of exports as real projects keep them: ".report" and ".txt"
// files, two names that differ only in case, a broken export, a chart whose
// server cannot run, controls of kinds that are not converted and a file
// that is no export. The run finishes without waiting for anyone, converts
// every good report and names the rest in its log.
TEST_F(AutomationRunTest, AnUnattendedRunOverARealFolderConvertsEveryGoodReport)
{
    const QString source = QStringLiteral(CONVERTER_FIXTURES "/unattended");
    EXPECT_FALSE(start(QStringLiteral("*"), source));
    EXPECT_TRUE(dialogs.calls.empty());
    const QStringList lines = log();
    const QString all = lines.join('\n');
    EXPECT_EQ(lines.value(1), QStringLiteral("Berichte in der Quelle '%1': 4").arg(source));
    EXPECT_TRUE(lines.contains(QStringLiteral("Die Datei '%1/Notizen.md' ist kein Berichtsexport; sie wird übergangen.")
                                   .arg(source)))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Der Bericht 'Kaputt' wird nicht konvertiert: %1/Kaputt.report, line 5").arg(source)))
        << all.toStdString();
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

    // Each of the two names that differ only in case is converted once, into its own file.
    for (const char* file : {"rptStatement.tlz", "RPTSTATEMENT.tlz", "rptChart.tlz"})
        EXPECT_TRUE(QFile::exists(target.filePath(QLatin1String(file)))) << file;
    EXPECT_EQ(lines.count(QStringLiteral("Konvertiere 'rptStatement' ...")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("Konvertiere 'RPTSTATEMENT' ...")), 1);
    engine::ReportEngine* reportEngine = engine::ReportEngine::instance();
    const auto captionOf = [&](const char* file, const char* control) {
        engine::Report* report = reportEngine->OpenReport(target.filePath(QLatin1String(file)));
        if (!report)
            return QString();
        const QString caption = report->Controls()->Item(QLatin1String(control))->GetProperty("Caption").toString();
        reportEngine->CloseReport(report);
        return caption;
    };
    EXPECT_EQ(captionOf("rptStatement.tlz", "lblAnschrift"), QStringLiteral("Zeile 1\r\nZeile 2"));
    EXPECT_EQ(captionOf("RPTSTATEMENT.tlz", "lblGross"), QStringLiteral("GROSS"));
    EXPECT_EQ(workDatabases(), workBefore);
    EXPECT_EQ(childProcesses(QStringLiteral("tlaccess")), 0);
}

// Without Access nobody is asked: the installation message is a line of
// the run's log and the run's failure.
TEST_F(AutomationRunTest, WithoutAccessTheMessageIsALogLineAndTheFailure)
{
    installAccess(QStringLiteral("8"), QString());
    const std::optional<vb::Error> failure = start(QStringLiteral("*"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->description().startsWith(QStringLiteral("Microsoft Access nicht gefunden: ")));
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Starte Konvertierung"));
    EXPECT_EQ(lines[1], failure->description());
    EXPECT_EQ(lines[2], QStringLiteral("Konvertierung abgeschlossen."));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("Umsatz.tlz"))));
}

} // namespace

namespace {

TEST(UnexpectedErrorTest, TemplateWithTheDaoDetailsNewestLast)
{
    RecordingDialogProvider dialogs;
    UtilityGlobal::ScopedDialogProvider scoped{&dialogs};
    Globals::ShowUnexpectedError(3024, QStringLiteral("Datei nicht gefunden"), QStringLiteral("DAO.Workspace"),
                                 {QStringLiteral("erster"), QStringLiteral("zweiter"), QStringLiteral("letzter")});
    const auto messages = dialogs.callsOf(QStringLiteral("ShowMessage"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].args.value(0).toString(), QStringLiteral("Unerwarteter Programmfehler (ERR=3024)"));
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
    EXPECT_FALSE(messages[0].args.value(6).toBool());
}

} // namespace
