#pragma once
// The conversion run: the check of the Access installation, the start of
// the Access program with an argument list and the attach to it, and the
// steps that both runs (the automation class's Start and the window's)
// take for each report.

#include "common/access/AccessProgram.h"
#include "converter/ConversionOwner.h"
#include "converter/Start.h"
#include "common/vb/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace converter {

inline constexpr int kErrProcessEnded = 1067;
inline constexpr int kErrCannotStart = 53;
inline constexpr int kErrReadyTimeout = 1460;
inline const QString kExecCmdSource = QStringLiteral("VK.VKAcStrt.ExecCmd");
inline const QString kNotInstalled = QStringLiteral("#NOT INSTALLED#");
// How long ExecCmd waits for the ready line in all.
inline constexpr int kReadyLimitMs = 60000;
inline constexpr int kReadyRoundMs = 2000;

// "Access.Application." + version.
QString AccessProgId(const QString& version);

// True when HKCR knows the version's class and its command names an
// existing program file; otherwise the not-found or incomplete-installation
// message and false. The program file is the command's first argument.
bool CheckAccessInstalled(const QString& version);

// The Access program and its argument list.
struct AccessCommand {
    QString program;
    QStringList arguments;
};
// From the registry command: its program; its own arguments with "%1" (in
// quotes or bare) replaced by the database, or the database appended when
// it has none; then "/EMBEDDING", and "/WRKGRP" and "/USER" with their
// values when these are not empty. The password is never part of it.
AccessCommand BuildAccessCommand(const QString& registryCommand, const QString& database, const QString& systemDb,
                                 const QString& user);
// The same from the version's registry command.
AccessCommand AccessCommandFor(const QString& version, const QString& database, const QString& systemDb,
                               const QString& user);

// Starts the program and waits for its ready line in rounds of 2 s, at most
// limitMs: error 1067 (the argument list in its text) when it ends first,
// 1460 when it is not ready in time, 53 when it cannot be started; the
// process is ended on every error. A ready process serves automation.
std::shared_ptr<msaccess::AccessProcess> ExecCmd(const AccessCommand& command, int limitMs = kReadyLimitMs);

// The running Access of the version's class, attached with the login.
std::unique_ptr<msaccess::AttachedAccess> GetAccessObject(const QString& version, const QString& user,
                                                          const QString& password);

// Whether a report name is taken by a run's filter: both upper-cased,
// compared with Like (error 93 for a malformed filter).
bool ReportMatchesFilter(const QString& name, const QString& filter);

// The unexpected-error dialog (title "Tabulon Converter"); DAO's detail
// messages are added when the last engine call left more than one. Ctrl
// and Alt held as it closes end the program at once.
void ShowUnexpectedError(qint32 number, const QString& description, const QString& source,
                         const QStringList& daoErrors = {});

} // namespace converter

namespace converter {

// The Access of one run: the process it started and the object attached.
struct RunAccess {
    std::shared_ptr<msaccess::AccessProcess> process;
    std::unique_ptr<msaccess::AttachedAccess> attached;
    // Quits the attached Access, or ends a started process that nobody
    // attached to; no Access process outlives its run.
    void Quit();
};

// What a run converts with.
struct RunInputs {
    QString database;
    QString systemDb;
    QString user;
    QString password;
    QString targetDir;
};

// Steps 3 to 5 of a run: the command, the start and the attach.
void StartAccess(RunAccess& access, const converter::AccessCommand& command, const QString& version,
                 const RunInputs& inputs);

// Whether a source database (a folder of exports or an export file) exists.
bool SourceDatabaseExists(const QString& path);
// Whether its name is a loop of symbolic links: there, yet leading nowhere.
bool SourceDatabaseIsLinkLoop(const QString& path);
// Why a named source cannot serve as one, as the id of the message that
// names it (%1 the path): 10700 a loop of links, 10900 a named pipe or a
// device, 10800 a file or folder that cannot be read; 0 when it can be
// opened or is not there at all. Judged without reading from it, so a pipe
// is never waited for. The window's message and the automation run's
// answer both come from it.
int SourceDatabaseRefusal(const QString& path);
// The same as the automation run's failure, before Access is started on
// the source: the message in the user's language with the number Access
// gives such a source (3024 for a loop, 3343 for a pipe, a device or a
// file that cannot be read, 2103 for a folder that cannot be read, which
// yields no report); nothing when the source can be opened.
std::optional<vb::Error> SourceDatabaseProblem(const QString& path);
// Whether a source read with reportCount reports is a folder without a
// single export (message 11000, %1 the path).
bool SourceHoldsNoExports(const QString& path, int reportCount);

// Closes the first window of each of Access's start-up window classes.
void CloseAccessStartupWindows();

// Logs how many reports the run's source holds and names its files that
// are no report exports.
void NoteSourceReports(ConversionOwner& owner, msaccess::AccessApplication& access);

// One report: a fresh work database, the report opened in design view,
// the start-up windows closed after the run's first report, the progress
// line, the conversion, the report closed without saving and the work
// database deleted. An export that cannot be read is logged with its file
// and line and left out; the run goes on.
void ConvertOneReport(ConversionOwner& owner, Start::ConversionRun& run, msaccess::AccessApplication& access,
                      const QString& name, bool& firstReport, const RunInputs& inputs);

inline constexpr int kErrTargetRefused = 75; // the target is no folder or takes no files
inline constexpr int kErrTargetMissing = 76;
inline constexpr int kErrNothingConverted = 2103; // the filter takes no report
inline constexpr int kErrNotAllConverted = 3011;  // some reports have no report file

// Why a run cannot write into its target folder: none given, a relative
// path (a service cannot know its caller's folder), a folder that does not exist, a file, a folder that takes no new file; nothing when it
// can. A run never falls back on another folder.
std::optional<vb::Error> TargetFolderProblem(const QString& targetDir);

// Removes what the conversion left for reports whose report file was not
// written: a failed report leaves nothing behind.
void RemoveStrayFiles(Start::ConversionRun& run);

// The number of runs going in this process (a server does not end during
// one); the guard counts its run for its lifetime.
int RunsGoing();
class RunGuard {
public:
    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// During a run, lets the program answer its other callers (a second Start
// is refused as busy at once) and paint, at most every kServeCallersMs; the
// long steps of a conversion call it as they go. Input to the window waits
// for the run's end, except Esc, which is heard at once.
constexpr int kServeCallersMs = 50;
void ServeCallersDuringRun();
// Whether the user asked the run to stop: Esc is held down, or was pressed
// since the run began.
bool StopRequested();
// The poll of the source's reading (msaccess::SetFolderReadingPoll: a large
// folder and a large export are read in pieces) and of the other long steps:
// serves the other callers and ends the step with error 18 once the user
// asked to stop.
void PollSourceReading();
// How often it has served so far (for tests that count the pauses).
quint64 CallersServed();
// Called at the end of every call of ServeCallersDuringRun during a run,
// served or not (for tests that measure the work between two calls); empty
// for none.
void WatchCallerServing(std::function<void()> watcher);

} // namespace converter
