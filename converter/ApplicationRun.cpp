// The automation class's window and run.

#include "converter/Application.h"

#include "common/access/AccessProgram.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "converter/ConverterLog.h"
#include "converter/Run.h"
#include "converter/UnattendedDialogs.h"
#include "converter/frmMain.h"

namespace converter {

void Application::Show()
{
    if (!Globals::CheckAccessInstalled(QStringLiteral("8")))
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
    // The log of this run lies in its target from its first line on, so
    // that a failure of the start is found where the output was expected.
    SetLogFolder(TargetDirectory);
    AddMsg(QStringLiteral("Starte Konvertierung"), true);
    // Nobody answers a message window of an automation run.
    UnattendedDialogs unattended(*this);
    RunAccess access;
    bool busy = false;
    std::optional<vb::Error> failure;
    bool logged = false; // the failure's text is in the log already
    try {
        if (!Globals::CheckAccessInstalled(AccessVersion)) {
            logged = true;
            throw vb::Error(msaccess::errCannotCreateObject, unattended.lastMessage(),
                            QStringLiteral("TLConvert.Application"));
        }
        UtilityGlobal::SetBusyPointer(nullptr, true);
        busy = true;
        // An empty user name is Access's default user, as in the window.
        const QString user = User.isEmpty() ? QStringLiteral("Admin") : User;
        const RunInputs inputs{Database, SystemDB, user, Password, TargetDirectory};
        const Globals::AccessCommand command = Globals::AccessCommandFor(AccessVersion, Database, SystemDB, user);

        StartAccess(access, command, AccessVersion, inputs);
        msaccess::AccessApplication& app = access.attached->Application();
        app.DoCmd().Echo(false);
        app.DoCmd().Hourglass(true);
        // Access's main window (hWndAccessApp) has nothing to minimise here.
        NoteSourceReports(*this, app);

        bool firstReport = true;
        Start::ConversionRun run;
        const int count = app.CurrentDb().Containers(QStringLiteral("Reports")).Documents.Count();
        for (int i = 0; i < count; ++i) {
            const QString name = app.CurrentDb().Containers(QStringLiteral("Reports")).Documents(i).Name;
            if (Globals::ReportMatchesFilter(name, ReportFilter))
                ConvertOneReport(*this, run, app, name, firstReport, inputs);
        }
        app.DoCmd().Echo(true);
        app.DoCmd().Hourglass(false);
    } catch (const vb::Error& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = vb::Error(51, QString::fromLocal8Bit(error.what()), QStringLiteral("TLConvert.Application"));
    }
    if (failure && !logged)
        AddMsg(ErrorText(failure->number(), failure->source(), failure->description()));
    access.Quit();
    if (busy)
        UtilityGlobal::SetBusyPointer(nullptr, false);
    AddMsg(QStringLiteral("Konvertierung abgeschlossen."));
    return failure;
}

} // namespace converter
