// The automation class's window and run.

#include "converter/Application.h"

#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Variant.h"
#include "converter/Run.h"
#include "converter/frmMain.h"

namespace converter {

namespace {

// An error that ended a run, as one log line.
QString errorLine(const vb::Error& error)
{
    QString description = error.description();
    description.replace(QLatin1String("\r\n"), QLatin1String(" - "));
    return QStringLiteral("Fehler %1 (%2): %3").arg(error.number()).arg(error.source(), description);
}

} // namespace

void Application::Show()
{
    if (!Globals::CheckAccessInstalled(QStringLiteral("8")))
        return;
    auto* window = new frmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void Application::Start(const QString& Database, const QString& SystemDB, const QString& User,
                        const QString& Password, const QString& TargetDirectory, const QString& ReportFilter,
                        const QString& AccessVersion)
{
    RunGuard going;
    RunAccess access;
    bool busy = false;
    bool accessStep = false;
    try {
        if (Globals::CheckAccessInstalled(AccessVersion)) {
            UtilityGlobal::SetBusyPointer(nullptr, true);
            busy = true;
            const RunInputs inputs{Database, SystemDB, User, Password, TargetDirectory};
            const Globals::AccessCommand command = Globals::AccessCommandFor(AccessVersion, Database, SystemDB, User);

            accessStep = true;
            StartAccess(access, command, AccessVersion, inputs);
            msaccess::AccessApplication& app = access.attached->Application();
            SetLogFolder(TargetDirectory);
            app.DoCmd().Echo(false);
            app.DoCmd().Hourglass(true);
            AddMsg(QStringLiteral("Starte Konvertierung"), true);
            // Access's main window (hWndAccessApp) has nothing to minimise here.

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
        }
    } catch (const vb::Error& error) {
        if (accessStep)
            AddMsg(errorLine(error));
        else
            UtilityGlobal::ShowError(error.number(), error.description(), error.source());
    } catch (const std::exception& error) {
        const vb::Error unexpected(51, QString::fromLocal8Bit(error.what()), QStringLiteral("TLConvert.Application"));
        if (accessStep)
            AddMsg(errorLine(unexpected));
        else
            UtilityGlobal::ShowError(unexpected.number(), unexpected.description(), unexpected.source());
    }
    access.Quit();
    if (busy)
        UtilityGlobal::SetBusyPointer(nullptr, false);
    AddMsg(QStringLiteral("Konvertierung abgeschlossen."));
}

} // namespace converter
