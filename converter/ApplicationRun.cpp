// The automation class's window and run.

#include "converter/Application.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessProgram.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "converter/ConverterLog.h"
#include "converter/Globals.h"
#include "converter/Run.h"
#include "converter/UnattendedDialogs.h"
#include "converter/frmMain.h"

#include <QCoreApplication>
#include <QDir>

#include <new>

namespace converter {

void Application::Show()
{
    if (!converter::CheckAccessInstalled(QStringLiteral("8")))
        return;
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

std::optional<vb::Error> Application::Start(const QString& Database, const QString& SystemDB, const QString& User,
                                            const QString& Password, const QString& TargetDirectory,
                                            const QString& ReportFilter, const QString& AccessVersion)
{
    RunGuard going;
    // A run writes into its target or nowhere: the log lies there too, so a
    // target that cannot take files is answered at once.
    if (std::optional<vb::Error> refused = TargetFolderProblem(TargetDirectory))
        return refused;
    // Nor can it read a relative source in its caller's folder.
    if (!Database.isEmpty() && QDir::isRelativePath(Database))
        return vb::Error(msaccess::errFileNotFound, converter::LoadLangString(6800).arg(Database),
                         QStringLiteral("TLConvert.Application"));
    // The log of this run lies in its target from its first line on, so
    // that a failure of the start is found where the output was expected.
    SetLogFolder(TargetDirectory);
    m_runLog.clear();
    AddMsg(converter::LoadLangString(2000), true);
    // Nobody answers a message window of an automation run.
    UnattendedDialogs unattended(*this);
    RunAccess access;
    bool busy = false;
    std::optional<vb::Error> failure;
    bool logged = false; // the failure's text is in the log already
    try {
        if (!converter::CheckAccessInstalled(AccessVersion)) {
            logged = true;
            throw vb::Error(msaccess::errCannotCreateObject, unattended.lastMessage(),
                            QStringLiteral("TLConvert.Application"));
        }
        // A source that is there but cannot be one is named for what it
        // is, as the window names it, and Access is not started on it.
        if (std::optional<vb::Error> refused = converter::SourceDatabaseProblem(Database))
            throw *refused;
        UtilityGlobal::SetBusyPointer(nullptr, true);
        busy = true;
        // An empty user name is Access's default user, as in the window.
        const QString user = User.isEmpty() ? QStringLiteral("Admin") : User;
        const RunInputs inputs{Database, SystemDB, user, Password, TargetDirectory};
        const converter::AccessCommand command = converter::AccessCommandFor(AccessVersion, Database, SystemDB, user);

        StartAccess(access, command, AccessVersion, inputs);
        msaccess::AccessApplication& app = access.attached->Application();
        app.DoCmd().Echo(false);
        app.DoCmd().Hourglass(true);
        // Access's main window (hWndAccessApp) has nothing to minimise here.
        NoteSourceReports(*this, app);

        bool firstReport = true;
        Start::ConversionRun run;
        int matched = 0;
        const int count = app.CurrentDb().Containers(QStringLiteral("Reports")).Documents.Count();
        for (int i = 0; i < count; ++i) {
            // Other callers are answered between reports (a second Start is
            // refused as busy), and the bus is not kept waiting by one run.
            QCoreApplication::processEvents();
            const QString name = app.CurrentDb().Containers(QStringLiteral("Reports")).Documents(i).Name;
            if (converter::ReportMatchesFilter(name, ReportFilter)) {
                ++matched;
                ConvertOneReport(*this, run, app, name, firstReport, inputs);
            }
        }
        app.DoCmd().Echo(true);
        app.DoCmd().Hourglass(false);
        // A run that wrote nothing, or not every report it took, says so.
        if (matched == 0)
            throw vb::Error(kErrNothingConverted,
                            converter::SourceHoldsNoExports(Database, count)
                                ? converter::LoadLangString(11000).arg(Database)
                                : converter::LoadLangString(2300).arg(ReportFilter),
                            QStringLiteral("TLConvert.Application"));
        if (const QStringList failures = run.Failures(); !failures.isEmpty())
            throw vb::Error(kErrNotAllConverted, converter::LoadLangString(2400).arg(failures.join(QStringLiteral("; "))),
                            QStringLiteral("TLConvert.Application"));
    } catch (const vb::Error& error) {
        failure = error;
    } catch (const std::bad_alloc&) {
        // "Out of memory" in the user's language, not the library's word for it.
        failure = vb::Error(7, vb::Error::standardDescription(7), QStringLiteral("TLConvert.Application"));
    } catch (const std::exception& error) {
        failure = vb::Error(51, QString::fromLocal8Bit(error.what()), QStringLiteral("TLConvert.Application"));
    }
    // An error the run reported before it ended on it is in the log once.
    if (failure && !logged) {
        const QString text = ErrorText(failure->number(), failure->source(), failure->description());
        if (text.simplified() != unattended.lastMessage())
            AddMsg(text);
    }
    access.Quit();
    if (busy)
        UtilityGlobal::SetBusyPointer(nullptr, false);
    AddMsg(converter::LoadLangString(2100));
    m_runLog = LogPath();
    return failure;
}

} // namespace converter
