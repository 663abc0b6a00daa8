// Opening reports: a window that already shows the file comes to the front,
// otherwise a new report window opens it; and a new empty report window.
// The report windows come from the main window's hooks.

#include "editor/shell/Application.h"

#include "common/engine/Report.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/shell/EditorLog.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/ReportWindowApi.h"
#include "editor/shell/Start.h"
#include "editor/shell/StatusText.h"
#include "editor/shell/UiTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

namespace {

// One file has one window, however its path is written: symbolic links
// and ".." are resolved. A path that does not resolve (no such file yet)
// is compared as given.
QString canonicalPath(const QString& fileName)
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return canonical.isEmpty() ? fileName : canonical;
}

QWidget* mainWindowWidget(const Application& app)
{
    MainWindowStartup* main = app.MainWindow();
    return main ? main->Window() : nullptr;
}

// The log line of an error that ends a step of opening.
void logOpenError(const std::exception& error)
{
    const auto* vbError = dynamic_cast<const vb::Error*>(&error);
    Globals::WriteLog(QStringLiteral("-> OpenReport - Err '%1': %2")
                          .arg(vbError ? vbError->number() : 0)
                          .arg(vbError ? vbError->description() : QString::fromLocal8Bit(error.what())));
}

} // namespace

ReportWindowApi* Application::ActiveEditor() const
{
    return m_hooks.activeEditor ? m_hooks.activeEditor() : nullptr;
}

QList<ReportWindowApi*> Application::ReportWindows() const
{
    return m_hooks.reportWindows ? m_hooks.reportWindows() : QList<ReportWindowApi*>();
}

bool Application::OpenReport(QString& FileName, bool OpenAsTemplate, bool ShowPreview, QObject* parentReport)
{
    if (FileName.isEmpty()) {
        endPendingBatch();
        return false;
    }
    Globals::WriteLog(QStringLiteral("Open report '%1'%2%3")
                          .arg(FileName, OpenAsTemplate ? QStringLiteral(" as template") : QString(),
                               ShowPreview ? QStringLiteral(" with preview") : QString()));

    const QString wanted = canonicalPath(FileName);
    for (ReportWindowApi* window : ReportWindows()) {
        if (!window || window->ReportFileName().isEmpty() || canonicalPath(window->ReportFileName()) != wanted)
            continue;
        if (m_hooks.setActiveEditor)
            m_hooks.setActiveEditor(window);
        QCoreApplication::processEvents();
        window->ShowReportWindow();
        endPendingBatch();
        return true;
    }

    ReportWindowApi* window = nullptr;
    bool opened = false;
    try {
        Globals::ShowStatusText(
            UtilityGlobal::FormatText(Globals::ResText(QStringLiteral("idMsgOpenReport")), QStringList{FileName, QString()}));
        if (!m_openingBusy) {
            // Counted: a batch holds it once, from its first file to its last.
            m_openingBusy = true;
            UtilityGlobal::SetBusyPointer(mainWindowWidget(*this), true);
        }
        QCoreApplication::processEvents();

        if (!m_hooks.createReportWindow)
            throw vb::Error(91, QStringLiteral("The editor has no report windows."));
        window = m_hooks.createReportWindow();
        if (!window)
            throw vb::Error(91, QStringLiteral("The report window could not be loaded."));
        if (m_hooks.setActiveEditor)
            m_hooks.setActiveEditor(window);

        auto* parent = qobject_cast<engine::Report*>(parentReport);
        opened = window->OpenReportFile(FileName, OpenAsTemplate, ShowPreview, parent);
        if (opened) {
            FileName = window->ReportFileName();
            AddRecentFile(FileName);
            ApplyOptions();
            window->ShowReportWindow();
            window->PlaceSectionRulers();
        }
    } catch (const std::exception& error) {
        logOpenError(error);
        opened = false;
    }

    if (!opened && window) {
        // No half-open window stays behind.
        if (m_hooks.setActiveEditor && ActiveEditor() == window)
            m_hooks.setActiveEditor(nullptr);
        vb::ResumeNext(QStringLiteral("Application.OpenReport"))([&] { window->UnloadReportWindow(); });
    }

    if (BatchOpening) {
        // More files follow: the closing work waits for the last of them. A
        // refused file gives the status text and the busy pointer back; the
        // next file takes them again.
        m_openingBatch = true;
        if (!opened)
            releaseOpeningBusy();
        return opened;
    }
    endOpening();
    return opened;
}

void Application::releaseOpeningBusy()
{
    if (!m_openingBusy)
        return;
    m_openingBusy = false;
    try {
        Globals::ShowStatusText(QString());
    } catch (const std::exception& error) {
        logOpenError(error);
    }
    UtilityGlobal::SetBusyPointer(mainWindowWidget(*this), false);
}

void Application::endPendingBatch()
{
    if (m_openingBatch && !BatchOpening)
        endOpening();
}

void Application::endOpening()
{
    m_openingBatch = false;
    releaseOpeningBusy();
    // The side panel's pages and the printer's fonts, once per batch,
    // whether its last file opened or not.
    try {
        using namespace UtilityGlobal;
        const qint16 pages = ReadRegistryInteger(HKEY_CURRENT_USER, Globals::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
                                                 QStringLiteral("Properties"), 9, true);
        if (MainWindowStartup* main = MainWindow()) {
            bool add = true;
            bool force = false;
            bool replace = false;
            main->SetPanelPages(pages, add, force, replace);
        }
    } catch (const std::exception& error) {
        logOpenError(error);
    }
    try {
        if (m_hooks.fillFontNames) {
            ReportWindowApi* active = ActiveEditor();
            m_hooks.fillFontNames(active ? active->ReportPrinterName() : QString());
        }
    } catch (const std::exception& error) {
        logOpenError(error);
    }
}

void Application::NewReportWindow()
{
    QWidget* main = mainWindowWidget(*this);
    // Errors reach the caller; the busy pointer goes off on every path.
    struct BusyScope {
        QWidget* target;
        explicit BusyScope(QWidget* t) : target(t) { UtilityGlobal::SetBusyPointer(target, true); }
        ~BusyScope() { UtilityGlobal::SetBusyPointer(target, false); }
    } busy(main);
    QCoreApplication::processEvents();

    if (!m_hooks.createReportWindow)
        throw vb::Error(91, QStringLiteral("The editor has no report windows."));
    ReportWindowApi* window = m_hooks.createReportWindow();
    if (!window)
        throw vb::Error(91, QStringLiteral("The report window could not be loaded."));
    if (m_hooks.setActiveEditor)
        m_hooks.setActiveEditor(window);
    window->NewReport();
    ApplyOptions();
}
