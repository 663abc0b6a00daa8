#include "editor/app/EditorProgram.h"

#include "common/engine/ui/ReportUi.h"
#include "common/utility/GuardedApplication.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/mainwindow/UpdateCheck.h"
#include "editor/mainwindow/frmMainFrame.h"
#include "editor/session/EditorSession.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/RuntimeErrorBox.h"
#include "editor/shell/Resources.h"
#include "editor/shell/WindowServices.h"

#include <QApplication>

namespace EditorProgram {

void InstallEventGuard()
{
    // An error that escaped an event handler is logged and shown; the user
    // keeps working and keeps the unsaved reports.
    GuardedApplication::SetReporter([](std::exception_ptr caught, const QString& source) {
        const vb::Error error = vb::caughtError(caught);
        shell::ShowRuntimeError(error.number(), error.description(), source);
    });
}

void Install()
{
    InstallEventGuard();
    QApplication::setOrganizationName(QStringLiteral("VORLENK"));
    QApplication::setApplicationName(QStringLiteral("tledt56"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tabulon Editor"));
    QApplication::setWindowIcon(shell::LoadResIcon(QStringLiteral("A00")));

    // The engine's dialogs, preview, progress window and printer.
    engine::ReportUi::install();

    // The main window works with the program's session and property model.
    Application::SetMainWindowFactory([] { return new frmMainFrame(TheEditorSession(), TheProperties()); });
    Application::SetPropertyCatalogLoader([] { return catalog::LoadPropertyCatalog(); });
    // The main window's update notice asks the update library.
    frmMainFrame::SetUpdateCheckerFactory([](QObject* parent) -> UpdateCheck* { return new LibraryUpdateCheck(parent); });
    WindowServices::SetHooks({&catalog::GetCatalogAttribute, []() -> ToolboxIndex {
                                  Application* app = TheApplicationIfAny();
                                  auto* main = app ? dynamic_cast<frmMainFrame*>(app->MainWindow()) : nullptr;
                                  return main ? main->InsertControlType() : ToolboxIndex(0);
                              }});
}

} // namespace EditorProgram
