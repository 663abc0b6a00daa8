/*
 * Starts the Access program as a child process and also holds that program's own body, and both
 * sides read the same argument list through ParseAccessArguments. A caller builds an
 * AccessProcess, starts it and waits in WaitForReady until a line "READY" arrives on its standard
 * output. It then registers the process in a static table of weak pointers. AttachRunningAccess
 * searches that table, newest first, and builds an AccessApplication in this process over the
 * database the child names. Quit closes the child's standard input, which ends the read loop in
 * RunAccessProgram on the other side, and the child is killed only when it does not end in time.
 */
#include "common/access/AccessProgram.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/Dao.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace msaccess {

namespace {

// Switches of the Access program that take a value, and those that do not.
// A path also begins with "/", so only these count as switches.
const QStringList kValueSwitches = {QStringLiteral("/WRKGRP"), QStringLiteral("/USER"), QStringLiteral("/PWD"),
                                    QStringLiteral("/PROFILE"), QStringLiteral("/CMD"), QStringLiteral("/X")};
// Switches without a value; they are compared after upper-casing, so none of them is ever taken
// for the database.
const QStringList kPlainSwitches = {QStringLiteral("/EMBEDDING"), QStringLiteral("/NOSTARTUP"),
                                    QStringLiteral("/RUNTIME"), QStringLiteral("/EXCL"), QStringLiteral("/RO"),
                                    QStringLiteral("/COMPACT"), QStringLiteral("/REPAIR"), QStringLiteral("/DECOMPILE")};

// Used both for the start wait and for each of the two waits in Quit.
constexpr int kQuitWaitMs = 5000;

// A function-local static made on first use. Its entries are weak pointers, so a registered
// process still ends when its owners let it go, and expired entries are only pruned in
// RegisterRunningAccess.
std::vector<std::weak_ptr<AccessProcess>>& runningTable()
{
    static std::vector<std::weak_ptr<AccessProcess>> table;
    return table;
}

// canonicalFilePath resolves links and dot segments but is empty for a file that does not exist;
// the absolute path is compared then.
QString samePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

AccessArguments ParseAccessArguments(const QStringList& arguments)
{
    AccessArguments result;
    // Only the first argument that is no switch becomes the database; later ones are ignored. A
    // value switch in last place gets an empty value, and the ++i below then ends the loop.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString upper = argument.toUpper();
        if (upper == QLatin1String("/EMBEDDING")) {
            result.embedding = true;
        } else if (kValueSwitches.contains(upper)) {
            const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
            if (upper == QLatin1String("/WRKGRP"))
                result.systemDb = value;
            else if (upper == QLatin1String("/USER"))
                result.user = value;
            // The value is skipped even for switches whose value is not kept ("/PWD", "/CMD",
            // ...), so it can never be taken for the database.
            ++i;
        } else if (!kPlainSwitches.contains(upper) && result.database.isEmpty()) {
            result.database = argument;
        }
    }
    return result;
}

// Quotes inside an argument are doubled within the surrounding quotes: `say "hi"` becomes `"say
// ""hi"""`, `C:\My Db.accdb` becomes `"C:\My Db.accdb"`, and an empty argument becomes `""`.
QString ArgumentLine(const QString& program, const QStringList& arguments)
{
    QStringList parts;
    for (const QString& part : QStringList{program} + arguments) {
        if (part.isEmpty() || part.contains(QLatin1Char(' ')) || part.contains(QLatin1Char('"')))
            parts << QLatin1Char('"') + QString(part).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

AccessProcess::AccessProcess(const QString& program, const QStringList& arguments)
    : m_program(program), m_arguments(arguments)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // Standard error stays apart from standard output, so the ready line is read from one and the
    // refusal reason is collected from the other.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

void AccessProcess::SetUiLanguage(const QString& language)
{
    // The whole current environment is copied and LANGUAGE is added; this only takes effect when
    // called before Start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), language);
    m_process.setProcessEnvironment(environment);
}

AccessProcess::~AccessProcess()
{
    // Destroying the object always ends a program that still runs.
    Quit();
}

bool AccessProcess::Start()
{
    // Standard input is opened as well, because closing it in Quit is the signal the program ends
    // on.
    m_process.start(QIODevice::ReadWrite);
    return m_process.waitForStarted(kQuitWaitMs);
}

// Output accumulates in m_output across calls and rounds, and only complete lines are examined. A
// partial line waits for the next round, and lines after the ready line stay unread.
AccessProcess::Wait AccessProcess::WaitForReady(int roundMs, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    for (;;) {
        m_output += m_process.readAllStandardOutput();
        // Standard error is drained every round, so its last 4 KiB are on hand however the wait
        // ends.
        ErrorOutput();
        qsizetype end;
        while ((end = m_output.indexOf('\n')) >= 0) {
            const QByteArray line = m_output.left(end).trimmed();
            m_output.remove(0, end + 1);
            // Trimming lets a line ending in "\r\n" count as well.
            if (line == kReadyLine.toLatin1()) {
                m_ready = true;
                return Wait::Ready;
            }
        }
        // The ready line is checked before the end, so a line written just before the program
        // exits still counts as ready.
        if (m_process.state() == QProcess::NotRunning)
            return Wait::Ended;
        if (deadline.hasExpired())
            return Wait::TimedOut;
        // Each round waits at most roundMs, never past the deadline and never less than 1 ms: with
        // roundMs 200 and 50 ms left it waits 50.
        m_process.waitForReadyRead(int(std::min<qint64>(roundMs, std::max<qint64>(1, deadline.remainingTime()))));
    }
}

bool AccessProcess::IsRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

void AccessProcess::Quit()
{
    if (!IsRunning())
        return;
    // The close ends RunAccessProgram's read loop in the child. A kill follows only after 5 s
    // without an end, and then another wait of up to 5 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kQuitWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kQuitWaitMs);
    }
}

QString AccessProcess::errorText() const
{
    return m_process.errorString();
}

QString AccessProcess::ErrorOutput()
{
    // Each call appends what is new and keeps only the last 4096 bytes, decoded in the local 8-bit
    // encoding.
    constexpr qsizetype kKept = 4096;
    m_errors += m_process.readAllStandardError();
    if (m_errors.size() > kKept)
        m_errors = m_errors.right(kKept);
    return QString::fromLocal8Bit(m_errors);
}

void RegisterRunningAccess(const std::shared_ptr<AccessProcess>& process)
{
    auto& table = runningTable();
    // Registering the same process twice leaves two entries, which is harmless because the search
    // takes the first match it finds.
    std::erase_if(table, [](const std::weak_ptr<AccessProcess>& entry) { return entry.expired(); });
    table.push_back(process);
}

AttachedAccess::AttachedAccess(std::shared_ptr<AccessProcess> process, std::unique_ptr<AccessApplication> application)
    : m_process(std::move(process)), m_application(std::move(application))
{
}

AttachedAccess::~AttachedAccess() = default;

void AttachedAccess::Quit()
{
    // The application object goes first, and then the process is ended.
    m_application->Quit();
    m_process->Quit();
}

std::unique_ptr<AttachedAccess> AttachRunningAccess(const QString& program, const QString& user,
                                                    const QString& password)
{
    const QString wanted = samePath(program);
    auto& table = runningTable();
    // Newest first, so the last registration of the same program wins. A copy that is not running,
    // not ready, of another program or not started with "/EMBEDDING" is skipped.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        std::shared_ptr<AccessProcess> process = it->lock();
        if (!process || !process->IsRunning() || !process->IsReady() || samePath(process->program()) != wanted)
            continue;
        const AccessArguments arguments = ParseAccessArguments(process->arguments());
        if (!arguments.embedding)
            continue;
        // The workgroup file comes from the running copy's command line, while the user and
        // password are the ones given to this call.
        dao::DBEngine engine;
        engine.SystemDB = arguments.systemDb;
        auto workspace = engine.CreateWorkspace(QStringLiteral("#ACCESS#"), user, password);
        // The source is only read.
        auto database = workspace->OpenDatabase(arguments.database, false, true);
        return std::make_unique<AttachedAccess>(process, std::make_unique<AccessApplication>(database));
    }
    // Reached only when no entry qualifies.
    raise(errCannotCreateObject, QStringLiteral("ActiveX component can't create object"), QStringLiteral("Access"));
}

// On a failed open it writes "tlaccess: <number> <description>" to err and returns 1. Otherwise it
// writes the ready line and flushes it so the waiting parent sees it at once, then reads and
// discards input until its end and returns 0.
int RunAccessProgram(const QStringList& arguments, FILE* in, FILE* out, FILE* err)
{
    const AccessArguments parsed = ParseAccessArguments(arguments);
    try {
        if (parsed.database.isEmpty())
            raise(errFileNotFound, accessText("No database given"), QStringLiteral("Access"));
        dao::DBEngine engine;
        engine.SystemDB = parsed.systemDb;
        // No password can be given here, since the command line carries none; the database must
        // open with the user alone.
        engine.CreateWorkspace(QStringLiteral("#ACCESS#"), parsed.user, QString())->OpenDatabase(parsed.database, false, true);
    } catch (const vb::Error& error) {
        std::fprintf(err, "tlaccess: %d %s\n", error.number(), error.description().toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(out, "%s\n", kReadyLine.toLatin1().constData());
    std::fflush(out);
    char buffer[512];
    // fread returns 0 at the end of input or on a read error, and either one ends the program.
    while (std::fread(buffer, 1, sizeof buffer, in) > 0) {
    }
    return 0;
}

} // namespace msaccess
