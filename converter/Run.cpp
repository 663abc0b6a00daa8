/*
 * Starts Access for a conversion run and keeps the run going. The installation is checked through
 * the Access class keys, and the command line is built from the class's open command and launched
 * by ExecCmd; GetAccessObject then attaches to that program. Source and target are checked before
 * a run, and ConvertOneReport opens a fresh work database for each report. A RunGuard counts the
 * runs: the first installs a RunInput filter that holds the user's input while
 * ServeCallersDuringRun processes events and posts it again afterwards, and Esc sets the flag that
 * StopRequested and PollSourceReading read.
 */
#include "converter/Run.h"

#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Like.h"
#include "common/vb/RegularFile.h"
#include "common/vb/SystemError.h"
#include "converter/ConverterLog.h"
#include "converter/Globals.h"
#include "common/access/AccessErrors.h"
#include "common/access/ReportSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QMetaObject>
#include <QTemporaryFile>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <memory>
#include <utility>
#include <vector>

namespace converter {

namespace {

using UtilityGlobal::HKEY_CLASSES_ROOT;


// true: the class key is missing; false: the key is there but its program cannot be found.
void showInstallMessage(bool notFound)
{
    if (notFound)
        UtilityGlobal::ShowMessage(
            converter::LoadLangString(5800), converter::LoadLangString(5900), 16, converter::LoadLangString(5700), 4, 10,
            true);
    else
        UtilityGlobal::ShowMessage(
            converter::LoadLangString(6000), converter::LoadLangString(6100), 16, converter::LoadLangString(5700), 4, 10,
            true);
}

// The open command's default value, or kNotInstalled when the key or the value is missing.
QString registryCommand(const QString& version)
{
    return UtilityGlobal::ReadRegistryString(HKEY_CLASSES_ROOT, AccessProgId(version) + QStringLiteral("\\shell\\open\\command"),
                                             QString(), kNotInstalled, false);
}

} // namespace

QString AccessProgId(const QString& version)
{
    return QStringLiteral("Access.Application.") + version;
}

bool CheckAccessInstalled(const QString& version)
{
    try {
        // A missing class key gets the not-found message. A key whose command is missing, or whose
        // program file does not exist, gets the incomplete one, and so does a registry read that
        // throws.
        if (UtilityGlobal::ReadRegistryString(HKEY_CLASSES_ROOT, AccessProgId(version), QString(), kNotInstalled,
                                              false)
            == kNotInstalled) {
            showInstallMessage(true);
            return false;
        }
        const QString command = registryCommand(version);
        // The program is the command's first word after splitCommand: a command of
        // /opt/acc/tlaccess "%1" gives /opt/acc/tlaccess.
        if (command != kNotInstalled
            && UtilityGlobal::FileExists(QProcess::splitCommand(command).value(0).trimmed()))
            return true;
    } catch (const std::exception&) {
        // an unreadable installation counts as an incomplete one
    }
    showInstallMessage(false);
    return false;
}

// Example: the command tlaccess "%1" with database /d/r.mdb, no system database and user Admin
// gives program tlaccess and arguments /d/r.mdb /EMBEDDING /USER Admin. Every argument containing
// %1 takes the database; if none does, the database is appended before /EMBEDDING. An empty
// command leaves the program empty.
AccessCommand BuildAccessCommand(const QString& registryCommand, const QString& database, const QString& systemDb,
                                 const QString& user)
{
    AccessCommand command;
    QStringList parts = QProcess::splitCommand(registryCommand);
    if (!parts.isEmpty())
        command.program = parts.takeFirst();
    bool placed = false;
    for (QString& part : parts) {
        if (part.contains(QLatin1String("%1"))) {
            part.replace(QLatin1String("%1"), database);
            placed = true;
        }
    }
    if (!placed)
        parts << database;
    parts << QStringLiteral("/EMBEDDING");
    if (!systemDb.isEmpty())
        parts << QStringLiteral("/WRKGRP") << systemDb;
    if (!user.isEmpty())
        parts << QStringLiteral("/USER") << user;
    command.arguments = parts;
    return command;
}

AccessCommand AccessCommandFor(const QString& version, const QString& database, const QString& systemDb,
                               const QString& user)
{
    return BuildAccessCommand(registryCommand(version), database, systemDb, user);
}

// Each failure throws a vb::Error whose text ends in the full argument line, so the log shows what
// was run; only a process that got ready is registered and returned.
std::shared_ptr<msaccess::AccessProcess> ExecCmd(const AccessCommand& command, int limitMs)
{
    auto process = std::make_shared<msaccess::AccessProcess>(command.program, command.arguments);
    // Access's reasons (a missing source, no export) in the converter's language.
    process->SetUiLanguage(converter::Language() == 1 ? QStringLiteral("de") : QStringLiteral("en"));
    const QString line = msaccess::ArgumentLine(command.program, command.arguments);
    if (!process->Start())
        throw vb::Error(kErrCannotStart, QStringLiteral("The program cannot be started\r\n") + line, kExecCmdSource);
    switch (process->WaitForReady(kReadyRoundMs, limitMs)) {
    case msaccess::AccessProcess::Wait::Ready:
        msaccess::RegisterRunningAccess(process);
        return process;
    case msaccess::AccessProcess::Wait::Ended: {
        // Access says why it refused the database: "tlaccess: 3343 Unrecognized ...".
        static const QRegularExpression reason(QStringLiteral(R"(^(?:[^:\s]+: )?(\d+) (.+)$)"),
                                               QRegularExpression::MultilineOption);
        const QString said = process->ErrorOutput().trimmed();
        // The first line of the error output in that form gives the error number and text;
        // otherwise the whole output, collapsed to one line, goes into the generic error.
        const QRegularExpressionMatch match = reason.match(said);
        if (match.hasMatch())
            throw vb::Error(match.captured(1).toInt(), match.captured(2).trimmed(), QStringLiteral("Access"));
        throw vb::Error(kErrProcessEnded,
                        QStringLiteral("The process terminated unexpectedly")
                            + (said.isEmpty() ? QString() : QStringLiteral(": ") + said.simplified())
                            + QStringLiteral("\r\n") + line,
                        kExecCmdSource);
    }
    case msaccess::AccessProcess::Wait::TimedOut:
        break;
    }
    // A process that never got ready is told to quit so it does not outlive the failed start.
    process->Quit();
    throw vb::Error(kErrReadyTimeout, QStringLiteral("The process did not get ready in time\r\n") + line,
                    kExecCmdSource);
}

std::unique_ptr<msaccess::AttachedAccess> GetAccessObject(const QString& version, const QString& user,
                                                          const QString& password)
{
    // Attaches by the program path, which is the open command's first word, the same program that
    // AccessCommandFor's command starts.
    return msaccess::AttachRunningAccess(QProcess::splitCommand(registryCommand(version)).value(0), user, password);
}

// Both sides are upper-cased, so the match ignores case.
bool ReportMatchesFilter(const QString& name, const QString& filter)
{
    // The filter typed and the name read compare in one form of their letters.
    return vb::Like(msaccess::composedName(name).toUpper(), msaccess::composedName(filter).toUpper());
}

void ShowUnexpectedError(qint32 number, const QString& description, const QString& source,
                         const QStringList& daoErrors)
{
    QString daoList;
    // Skips the last DAO error and lists the others from the highest index down: ["a","b","c"]
    // gives the lines b, then a.
    for (qsizetype i = daoErrors.size() - 2; i >= 0; --i)
        daoList += QStringLiteral("\r\n") + daoErrors[i];
    UtilityGlobal::CloseProgress();
    const QString heading =
        UtilityGlobal::FormatText(converter::LoadLangString(6200), QVariantList{number});
    const QString templ =
        converter::LoadLangString(6300) + QStringLiteral("\r\n\r\n\"%s\"\r\n%s\r\n\r\n") + converter::LoadLangString(6400);
    const QString text = UtilityGlobal::FormatText(templ, QVariantList{source, number, description, daoList});
    UtilityGlobal::ShowMessage(heading, text, 16, QStringLiteral("Tabulon Converter"), 4, 13, false);
    // Ctrl and Alt held when ShowMessage returns end the process at once with a failure status.
    if (UtilityGlobal::IsKeyDown(UtilityGlobal::vkControl) && UtilityGlobal::IsKeyDown(UtilityGlobal::vkMenu))
        std::exit(EXIT_FAILURE);
}

} // namespace converter

namespace converter {

namespace {
// The number of RunGuard objects alive; 0 outside any run.
int g_runsGoing = 0;
}

void RunAccess::Quit()
{
    // An attached object is asked to quit instead of the process; both handles are dropped either
    // way.
    if (attached)
        attached->Quit();
    else if (process)
        process->Quit();
    attached.reset();
    process.reset();
}

void StartAccess(RunAccess& access, const converter::AccessCommand& command, const QString& version,
                 const RunInputs& inputs)
{
    // The process must be running before the attach; if ExecCmd throws, both handles keep their
    // earlier values.
    access.process = converter::ExecCmd(command);
    access.attached = converter::GetAccessObject(version, inputs.user, inputs.password);
}

bool SourceDatabaseExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// True only when stat fails with ELOOP, a chain of symbolic links that never ends; a missing path
// gives false.
bool SourceDatabaseIsLinkLoop(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ELOOP;
}

namespace {
// Refusal codes that double as language text ids: SourceDatabaseProblem loads the text of the code
// it gets.
constexpr int kLinkLoop = 10700, kCannotBeRead = 10800, kPipeOrDevice = 10900;
}

int SourceDatabaseRefusal(const QString& path)
{
    // An empty or missing path is not refused here; 0 means no objection.
    if (path.isEmpty())
        return 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno == ELOOP ? kLinkLoop : kCannotBeRead;
    if (S_ISDIR(status.st_mode)) {
        // The folder read is its "reports" folder when it has one.
        const QFileInfo reports(QDir(path), QStringLiteral("reports"));
        // A folder without a "reports" folder is read itself; the check is only that it can be
        // opened.
        const QByteArray folder = reports.isDir() ? QFile::encodeName(reports.filePath()) : name;
        DIR* entries = ::opendir(folder.constData());
        if (!entries)
            return kCannotBeRead;
        ::closedir(entries);
        return 0;
    }
    // Anything that is neither a folder nor a regular file, such as a FIFO or a device, is
    // refused.
    if (!S_ISREG(status.st_mode))
        return kPipeOrDevice;
    // Opened, not read: a regular file does not block, and a file swapped
    // for a pipe meanwhile is not waited for.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kCannotBeRead;
    ::close(fd);
    return 0;
}

std::optional<vb::Error> SourceDatabaseProblem(const QString& path)
{
    const int refused = SourceDatabaseRefusal(path);
    if (!refused)
        return std::nullopt;
    // An unreadable file, a pipe or a device reports an unrecognized format; a link loop reports a
    // missing file; an unreadable folder reports that nothing was converted.
    int number = msaccess::errUnrecognizedFormat;
    if (refused == kLinkLoop)
        number = msaccess::errFileNotFound;
    else if (refused == kCannotBeRead && QFileInfo(path).isDir())
        number = kErrNothingConverted;
    return vb::Error(number, converter::LoadLangString(refused).arg(path), QStringLiteral("TLConvert.Application"));
}

// Only a folder source counts: a database file with no reports is not flagged here.
bool SourceHoldsNoExports(const QString& path, int reportCount)
{
    return reportCount == 0 && QFileInfo(path).isDir();
}

void CloseAccessStartupWindows()
{
    // Each window class is matched with any title. Close is queued, so the windows close on a
    // later pass of the event loop, not inside this call.
    for (const char* windowClass : {"OSnG", "OEcl", "OArgDlg"}) {
        if (QWidget* window = UtilityGlobal::FindWindowByPattern(nullptr, QLatin1String(windowClass),
                                                                 QStringLiteral("*")))
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}

void NoteSourceReports(ConversionOwner& owner, msaccess::AccessApplication& access)
{
    const std::shared_ptr<msaccess::ReportSource> source = access.CurrentDb().Source();
    // A database without a report source adds no lines.
    if (!source)
        return;
    owner.AddMsg(converter::LoadLangString(2600).arg(source->path()).arg(source->reports().size()));
    for (const QString& file : source->otherFiles())
        owner.AddMsg(converter::LoadLangString(2700).arg(file));
    for (const QString& file : source->unreadSettings())
        owner.AddMsg(converter::LoadLangString(9800).arg(file));
    // A pipe or a device among the exports is not waited for, nor passed
    // over without a word.
    for (const msaccess::UnreadEntry& entry : source->unreadEntries()) {
        using Kind = msaccess::UnreadEntry::Kind;
        // Link loops, pipes or devices, and any other unread kind each get their own text.
        const int id = entry.kind == Kind::LinkLoop ? 10700 : entry.kind == Kind::PipeOrDevice ? 11100 : 11200;
        owner.AddMsg(converter::LoadLangString(id).arg(entry.path));
    }
    // Forms, queries and modules are kept beside the reports by the dozen:
    // one line names them, the first few by their file names.
    if (const QStringList& objects = source->otherObjects(); !objects.isEmpty()) {
        constexpr qsizetype kNamed = 10;
        QStringList names;
        for (qsizetype i = 0; i < std::min(objects.size(), kNamed); ++i)
            names << QFileInfo(objects[i]).fileName();
        QString named = names.join(QStringLiteral(", "));
        // With 13 objects the first 10 are named, and text 8200 adds the remaining 3.
        if (objects.size() > kNamed)
            named = converter::LoadLangString(8200).arg(named, QString::number(objects.size() - kNamed));
        owner.AddMsg(converter::LoadLangString(8100).arg(QString::number(objects.size()), named));
    }
}

void ConvertOneReport(ConversionOwner& owner, Start::ConversionRun& run, msaccess::AccessApplication& access,
                      const QString& name, bool& firstReport, const RunInputs& inputs)
{
    // Each report gets its own copy of the work template. The copy is closed and its file deleted
    // on the normal path, on a skipped report and on an error.
    std::shared_ptr<dao::Database> workDb = converter::OpenWorkDatabase();
    try {
        try {
            access.DoCmd().OpenReport(name, msaccess::acViewDesign);
        } catch (const vb::Error& error) {
            // An export that cannot be read costs only its own report.
            if (error.number() != msaccess::errBrokenExport && error.number() != msaccess::errFileNotFound)
                throw;
            // Only a broken export or a missing file is absorbed: the report is logged and noted
            // as not converted, and the caller can go on. Other errors reach the outer handler.
            owner.AddMsg(converter::LoadLangString(2800).arg(name, error.description()));
            run.NoteNotConverted(name, error.description());
            converter::CloseWorkDatabase(workDb);
            return;
        }
        if (firstReport) {
            // Done once, after the first report has opened, through the flag the caller keeps
            // across reports.
            CloseAccessStartupWindows();
            firstReport = false;
        }
        const std::shared_ptr<msaccess::Report> report = access.Reports(name);
        owner.AddMsg(converter::LoadLangString(2500).arg(report->Name()));
        Start::ConvertReport(owner, run, access, *report, *workDb, inputs.database, inputs.systemDb, inputs.user,
                             inputs.password, inputs.targetDir);
        access.DoCmd().Close(msaccess::acReport, name, msaccess::acSaveNo);
    } catch (...) {
        // The run ends on this error; its work database does not stay behind.
        converter::CloseWorkDatabase(workDb);
        RemoveStrayFiles(run);
        throw;
    }
    converter::CloseWorkDatabase(workDb);
    RemoveStrayFiles(run);
}

void RemoveStrayFiles(Start::ConversionRun& run)
{
    // Failures to remove are ignored; the list is emptied either way, so no file is tried twice.
    for (const QString& file : std::as_const(run.strayFiles))
        QFile::remove(file);
    run.strayFiles.clear();
}

std::optional<vb::Error> TargetFolderProblem(const QString& targetDir)
{
    const QString source = QStringLiteral("TLConvert.Application");
    // The checks run in this order and the first failure wins: blank, relative, missing, not a
    // folder, the log's name taken by something other than a regular file, then no new file
    // possible.
    if (targetDir.trimmed().isEmpty())
        return vb::Error(kErrTargetMissing, converter::LoadLangString(2900), source);
    // A service has no folder of its caller's to read a relative path in.
    if (QDir::isRelativePath(targetDir))
        return vb::Error(kErrTargetRefused, converter::LoadLangString(1500).arg(targetDir), source);
    const QFileInfo info(targetDir);
    if (!info.exists())
        return vb::Error(kErrTargetMissing,
                         converter::LoadLangString(3000).arg(targetDir), source);
    if (!info.isDir())
        return vb::Error(kErrTargetRefused,
                         converter::LoadLangString(3100).arg(targetDir),
                         source);
    // The run's log lies there: a pipe of its name would keep the service
    // waiting for a reader for ever, a folder or a device takes no lines.
    if (const QString kind = vb::NotARegularFileText(QDir(targetDir).filePath(kLogFileName)); !kind.isEmpty())
        return vb::Error(kErrTargetRefused, kind, source);
    // Only a file made there shows that the folder takes new files.
    QTemporaryFile probe(QDir(targetDir).filePath(QStringLiteral("TLCnv.XXXXXX")));
    // errno is cleared so that a failure without a system reason falls back to Qt's error text.
    errno = 0;
    if (!probe.open()) {
        const int reason = errno;
        return vb::Error(kErrTargetRefused,
                         converter::LoadLangString(3200)
                             .arg(targetDir, reason != 0 ? vb::SystemErrorText(reason, converter::Language())
                                                         : probe.errorString()),
                         source);
    }
    return std::nullopt;
}

int RunsGoing()
{
    return g_runsGoing;
}

namespace {
// How many times ServeCallersDuringRun has processed events, counted across all runs.
quint64 g_callersServed = 0;
std::function<void()>& callerServingWatcher()
{
    // Called on every ServeCallersDuringRun during a run, including calls that skip event
    // processing; an empty function means no watcher.
    static std::function<void()> watcher;
    return watcher;
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The user's input during a run. While the run serves its callers, input
// waits for the run's end, in its order (the events are held and posted
// again), except Esc: the key tracker hears it at once. Without the window
// system's input the keys of a long step would reach the tracker only after
// the step. A press of Esc during the run is kept, so that a short tap
// (pressed and released between two polls) stops the run as well.
class RunInput : public QObject {
public:
    using QObject::QObject;
    // The event loop level at which the run serves, -1 while it does not:
    // a dialog's own loop opened meanwhile takes its input as ever.
    int servingLevel = -1;
    // Never reset by the filter: it lasts as long as this object, that is, until the last RunGuard
    // ends.
    bool escPressed = false;
    // QPointer lets postHeldInput skip receivers deleted while their input waited.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()))
            return false;
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                         || event->type() == QEvent::ShortcutOverride;
        // Esc always passes through to the key tracker. A press or a shortcut override sets the
        // flag, and a release leaves it set.
        if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (event->type() != QEvent::KeyRelease)
                escPressed = true;
            return false;
        }
        // Outside serving, servingLevel is -1, which no loop level equals, so input flows as
        // usual.
        if (servingLevel != QThread::currentThread()->loopLevel())
            return false;
        // No shortcut of a held key acts during the run; the key itself
        // waits.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override and consuming it keeps the key from triggering a shortcut.
            event->accept();
            return true;
        }
        // The event is cloned because the filter does not own it; returning true stops its
        // delivery now.
        held.emplace_back(watched, event->clone());
        return true;
    }
};

// Exists only while at least one RunGuard is alive and an application object exists.
RunInput* g_runInput = nullptr;

// Posts the held input again, in its order: it is delivered once the run no
// longer serves (and held again until then).
void postHeldInput()
{
    if (!g_runInput)
        return;
    // The list is taken out and the source cleared, since a moved-from vector has no guaranteed
    // contents. Events posted now are delivered only later, so they cannot land in this list.
    auto held = std::move(g_runInput->held);
    g_runInput->held.clear();
    for (auto& [receiver, event] : held) {
        // Ownership of each clone passes to Qt's event queue; input for a deleted receiver is
        // dropped with its clone.
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    }
}
} // namespace

void WatchCallerServing(std::function<void()> watcher)
{
    // Replaces any earlier watcher; an empty function turns watching off.
    callerServingWatcher() = std::move(watcher);
}

void ServeCallersDuringRun()
{
    // Outside a run nothing happens, not even the watcher call.
    if (g_runsGoing == 0)
        return;
    static QElapsedTimer since;
    // The first call always serves, since the timer starts invalid; later calls serve only after
    // kServeCallersMs have passed since the last serving. The timer is shared by all runs.
    if (!since.isValid() || since.elapsed() >= kServeCallersMs) {
        ++g_callersServed;
        // Marks the loop level being served, so that the filter holds input only at this level.
        if (g_runInput)
            g_runInput->servingLevel = QThread::currentThread()->loopLevel();
        QCoreApplication::processEvents();
        if (g_runInput)
            g_runInput->servingLevel = -1;
        postHeldInput();
        since.start();
    }
    if (const auto& watcher = callerServingWatcher())
        watcher();
}

bool StopRequested()
{
    // Esc held now, or pressed at any time since the run's filter was installed.
    return UtilityGlobal::IsKeyDown(UtilityGlobal::vkEscape) || (g_runInput && g_runInput->escPressed);
}

void PollSourceReading()
{
    ServeCallersDuringRun();
    // Serving comes first, so a press heard during it counts in this same poll.
    if (StopRequested())
        throw vb::Error(18, Start::UserAbortText());
}

quint64 CallersServed()
{
    return g_callersServed;
}

RunGuard::RunGuard()
{
    // Only the first of nested guards installs the filter; without an application object none is
    // made, and only the key state can stop a run.
    if (g_runsGoing++ == 0 && qApp) {
        // Installed after the key tracker: it sees the input first.
        g_runInput = new RunInput(qApp);
        qApp->installEventFilter(g_runInput);
    }
}

RunGuard::~RunGuard()
{
    // Only the last guard removes the filter; held input is posted first, so nothing typed during
    // the run is lost.
    if (--g_runsGoing == 0 && g_runInput) {
        postHeldInput();
        delete g_runInput;
        g_runInput = nullptr;
    }
}

} // namespace converter
