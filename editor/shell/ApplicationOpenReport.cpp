// Opening reports: a window that already shows the file comes to the front,
// otherwise a new report window opens it; and a new empty report window.
// The report windows come from the main window's hooks.

#include "editor/shell/Application.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportFile.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityText.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/foundation/EditorLog.h"
#include "editor/shell/MainWindowStartup.h"
#include "editor/shell/OpeningProgress.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/shell/ReportWindowApi.h"
#include "editor/shell/Start.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"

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
    foundation::WriteLog(QStringLiteral("-> OpenReport - Err '%1': %2")
                          .arg(vbError ? vbError->number() : 0)
                          .arg(vbError ? vbError->description() : QString::fromLocal8Bit(error.what())));
}

// The first error the engine raises while a file opens: a report window
// only answers whether it opened the file, the engine says why not.
class EngineErrorCapture {
public:
    EngineErrorCapture()
        : m_connection(QObject::connect(engine::ReportEngine::instance(), &engine::ReportEngine::Error,
                                        [this](qint32 number, const QString& description) {
                                            if (!m_caught) {
                                                m_caught = true;
                                                m_number = number;
                                                m_description = description;
                                            }
                                        }))
    {
    }
    ~EngineErrorCapture() { QObject::disconnect(m_connection); }
    EngineErrorCapture(const EngineErrorCapture&) = delete;
    EngineErrorCapture& operator=(const EngineErrorCapture&) = delete;

    bool caught() const { return m_caught; }
    qint32 number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    bool m_caught = false;
    qint32 m_number = 0;
    QString m_description;
    QMetaObject::Connection m_connection;
};

// The text part of an engine error's language text ("heading~text"), or
// fallback when the language texts do not have it.
QString engineErrorText(qint32 number, const QString& fallback)
{
    const QString text = foundation::ResText(QStringLiteral("error"), qint16(number));
    const qsizetype tilde = text.indexOf(QLatin1Char('~'));
    return tilde >= 0 && tilde + 1 < text.size() ? text.mid(tilde + 1) : fallback;
}

// A message names this many files; the rest are counted only.
constexpr qsizetype FailuresNamed = 10;

} // namespace

ReportWindowApi* Application::ActiveEditor() const
{
    return m_hooks.activeEditor ? m_hooks.activeEditor() : nullptr;
}

QList<ReportWindowApi*> Application::ReportWindows() const
{
    return m_hooks.reportWindows ? m_hooks.reportWindows() : QList<ReportWindowApi*>();
}

// A report already open in a window: that window comes to the front.
bool Application::showOpenWindow(const QString& fileName)
{
    const QString wanted = canonicalPath(fileName);
    for (ReportWindowApi* window : ReportWindows()) {
        if (!window || window->ReportFileName().isEmpty() || canonicalPath(window->ReportFileName()) != wanted)
            continue;
        if (m_hooks.setActiveEditor)
            m_hooks.setActiveEditor(window);
        QCoreApplication::processEvents();
        window->ShowReportWindow();
        return true;
    }
    return false;
}

bool Application::OpenReport(QString& FileName, bool OpenAsTemplate, bool ShowPreview, QObject* parentReport)
{
    m_lastOpenFailure.reset();
    if (FileName.isEmpty()) {
        endPendingBatch();
        return false;
    }
    foundation::WriteLog(QStringLiteral("Open report '%1'%2%3")
                          .arg(FileName, OpenAsTemplate ? QStringLiteral(" as template") : QString(),
                               ShowPreview ? QStringLiteral(" with preview") : QString()));

    if (showOpenWindow(FileName)) {
        endPendingBatch();
        return true;
    }

    const QString given = FileName;
    ReportWindowApi* window = nullptr;
    bool opened = false;
    OpenFailure failure{given, engine::errFileRead, QString()};
    try {
        shell::ShowStatusText(
            UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgOpenReport")), QStringList{FileName, QString()}));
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
        {
            EngineErrorCapture engineError;
            opened = window->OpenReportFile(FileName, OpenAsTemplate, ShowPreview, parent);
            if (!opened && engineError.caught()) {
                failure.number = engineError.number();
                failure.reason = engineError.description();
            }
        }
        if (opened) {
            FileName = window->ReportFileName();
            AddRecentFile(FileName);
            ApplyOptions();
            window->ShowReportWindow();
            window->PlaceSectionRulers();
            // The window opens quietly; that some pictures only show their
            // placeholders is told with the other news of the opening.
            if (const int notShown = window->ReportPicturesNotShown(); notShown > 0)
                notePicturesNotShown({FileName, notShown});
            if (const QString why = window->ReportPicturesLeftOut(); !why.isEmpty())
                notePicturesLeftOut(why);
            if (const QStringList bad = window->ReportBadValues(); !bad.isEmpty())
                noteBadValues({FileName, bad});
        }
    } catch (const std::exception& error) {
        logOpenError(error);
        opened = false;
        if (const auto* vbError = dynamic_cast<const vb::Error*>(&error)) {
            failure.number = vbError->number();
            failure.reason = vbError->description();
        } else {
            failure.reason = QString::fromLocal8Bit(error.what());
        }
    }
    if (!opened) {
        if (failure.reason.isEmpty())
            failure.reason = engineErrorText(failure.number, QStringLiteral("The report file could not be read."));
        noteOpenFailure(failure);
    }

    if (!opened && window) {
        // No half-open window stays behind.
        if (m_hooks.setActiveEditor && ActiveEditor() == window)
            m_hooks.setActiveEditor(nullptr);
        vb::ResumeNext(QStringLiteral("Application.OpenReport"))([&] { window->UnloadReportWindow(); });
    }

    if (m_session.BatchOpening()) {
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
        shell::ShowStatusText(QString());
    } catch (const std::exception& error) {
        logOpenError(error);
    }
    UtilityGlobal::SetBusyPointer(mainWindowWidget(*this), false);
}

void Application::endPendingBatch()
{
    if (m_session.BatchOpening())
        return;
    if (m_openingBatch)
        endOpening();
    else
        tellOpenFailures();
}

void Application::endOpening()
{
    m_openingBatch = false;
    releaseOpeningBusy();
    // The side panel's pages and the printer's fonts, once per batch,
    // whether its last file opened or not.
    try {
        using namespace UtilityGlobal;
        const qint16 pages = ReadRegistryInteger(HKEY_CURRENT_USER, foundation::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto"),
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
    // Last, so the editor is complete behind the message.
    tellOpenFailures();
}

void Application::OpenHandedOverReports(const QStringList& names, bool showPreview)
{
    QList<ReportToOpen> reports;
    for (const QString& name : names)
        reports.append({name, false, showPreview});
    OpenReports(reports);
}

bool Application::OpenReports(const QList<ReportToOpen>& reports)
{
    // Only existing regular files are opened; an empty name opens nothing,
    // as at a start without a file. The batch ends with the last file that
    // opens, so its busy pointer and status text go with it.
    QList<ReportToOpen> files;
    QStringList missing;
    for (const ReportToOpen& report : reports) {
        if (report.fileName.isEmpty())
            continue;
        engine::LoadFailure problem;
        if (engine::checkReportFilePath(report.fileName, problem)) {
            files.append(report);
            continue;
        }
        // A folder or pipe is named for what it is; a missing file is told as before.
        if (problem.number != engine::errFileNotFound) {
            foundation::WriteLog(QStringLiteral("Handed-over name is not a report file: ") + report.fileName);
            m_openFailures.append({report.fileName, problem.number, problem.message});
            continue;
        }
        missing.append(report.fileName);
    }
    if (!missing.isEmpty()) {
        foundation::WriteLog(missing.size() == 1 ? QStringLiteral("Handed-over file not found: ") + missing.first()
                                              : QStringLiteral("Handed-over files not found (%1): %2")
                                                    .arg(missing.size())
                                                    .arg(missing.join(QLatin1Char('|'))));
        const QString reason =
            engineErrorText(engine::errFileNotFound, QStringLiteral("The report file could not be found."));
        for (const QString& name : std::as_const(missing))
            m_openFailures.append({name, engine::errFileNotFound, reason});
    }
    // A flag left set would silence every refresh for the rest of the session.
    struct BatchEnd {
        EditorSession& session;
        ~BatchEnd() { session.SetBatchOpening(false); }
    } batchEnd{m_session};
    OpeningProgress progress(*this, files.size());
    for (qsizetype i = 0; i < files.size() && progress.Next(i, files.at(i).fileName); ++i) {
        m_session.SetBatchOpening(i < files.size() - 1);
        QString fileName = files.at(i).fileName;
        OpenReport(fileName, files.at(i).asTemplate, files.at(i).showPreview, nullptr);
    }
    m_session.SetBatchOpening(false);
    tellOpenFailures();
    return !progress.Cancelled();
}

void Application::EndCancelledBatch()
{
    // The reports already open stay; the batch's closing work is done for them.
    m_session.SetBatchOpening(false);
    endPendingBatch();
}

void Application::noteOpenFailure(const OpenFailure& failure)
{
    foundation::WriteLog(QStringLiteral("Cannot open report '%1' (Err %2): %3")
                          .arg(failure.fileName)
                          .arg(failure.number)
                          .arg(failure.reason));
    m_lastOpenFailure = failure;
    // The user's own cancel (of a long opening) is no failure to tell.
    if (!m_raiseOpenFailures && failure.number != engine::errCancelled)
        m_openFailures.append(failure);
}

void Application::notePicturesNotShown(const PicturesNotShown& note)
{
    foundation::WriteLog(QStringLiteral("Report '%1' opened with %2 pictures not shown (beyond the memory for pictures)")
                          .arg(note.fileName)
                          .arg(note.count));
    m_picturesNotShown.append(note);
}

void Application::notePicturesLeftOut(const QString& why)
{
    foundation::WriteLog(QStringLiteral("Report opened without the pictures beside it: ") + why);
    m_picturesLeftOut.append(why);
}

void Application::noteBadValues(const BadValues& note)
{
    foundation::WriteLog(QStringLiteral("Report '%1' opened with %2 values that do not fit their properties: %3")
                          .arg(note.fileName)
                          .arg(note.values.size())
                          .arg(note.values.join(QStringLiteral("; "))));
    m_badValues.append(note);
}

void Application::tellOpenFailures()
{
    if (m_deferOpenFailures)
        return;
    if (!m_openFailures.isEmpty()) {
        const QList<OpenFailure> failures = std::exchange(m_openFailures, {});
        UtilityGlobal::ShowMessageBox(openFailureText(failures), UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
    }
    if (!m_picturesNotShown.isEmpty()) {
        const QList<PicturesNotShown> notes = std::exchange(m_picturesNotShown, {});
        UtilityGlobal::ShowMessageBox(picturesNotShownText(notes), UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
    }
    if (!m_picturesLeftOut.isEmpty()) {
        // The engine's own sentences, each naming its report and the reason.
        QStringList notes = std::exchange(m_picturesLeftOut, {});
        if (notes.size() > FailuresNamed) {
            notes.resize(FailuresNamed);
            notes << QStringLiteral("...");
        }
        UtilityGlobal::ShowMessageBox(notes.join(QStringLiteral("\n\n")), UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
    }
    if (!m_badValues.isEmpty()) {
        const QList<BadValues> notes = std::exchange(m_badValues, {});
        UtilityGlobal::ShowMessageBox(badValuesText(notes), UtilityGlobal::mbOKOnly | UtilityGlobal::mbExclamation,
                                      foundation::ProgramFileDescription());
    }
}

QString Application::badValuesText(const QList<BadValues>& notes)
{
    QStringList lines;
    for (const BadValues& note : notes) {
        for (qsizetype i = 0; i < note.values.size() && lines.size() < FailuresNamed; ++i)
            lines << note.fileName + QStringLiteral(": ") + note.values.at(i);
    }
    qsizetype total = 0;
    for (const BadValues& note : notes)
        total += note.values.size();
    if (total > lines.size())
        lines << QStringLiteral("...");
    QString text = foundation::ResText(QStringLiteral("idMsgBadValues"));
    if (text.isEmpty())
        text = QStringLiteral("Some values of the report file do not fit their properties. The report opened; these "
                              "properties have their default values, which a save writes:\n\n%s");
    return UtilityGlobal::FormatText(text, QStringList{lines.join(QLatin1Char('\n'))});
}

QString Application::picturesNotShownText(const QList<PicturesNotShown>& notes)
{
    if (notes.size() == 1) {
        QString text = foundation::ResText(QStringLiteral("idMsgPicturesNotShown"));
        if (text.isEmpty())
            text = QStringLiteral("The report '%s' opened, but %s of its pictures are beyond the memory set aside for "
                                  "pictures. They are kept unchanged and shown as placeholders.");
        return UtilityGlobal::FormatText(text, QStringList{notes.first().fileName, QString::number(notes.first().count)});
    }
    QStringList lines;
    for (qsizetype i = 0; i < notes.size() && i < FailuresNamed; ++i)
        lines << notes.at(i).fileName + QStringLiteral(": ") + QString::number(notes.at(i).count);
    if (notes.size() > FailuresNamed)
        lines << QStringLiteral("...");
    QString text = foundation::ResText(QStringLiteral("idMsgPicturesNotShownReports"));
    if (text.isEmpty())
        text = QStringLiteral("Pictures of %s reports are beyond the memory set aside for pictures. They are kept "
                              "unchanged and shown as placeholders:\n\n%s");
    return UtilityGlobal::FormatText(text, QStringList{QString::number(notes.size()), lines.join(QLatin1Char('\n'))});
}

QString Application::openFailureText(const QList<OpenFailure>& failures)
{
    if (failures.size() == 1) {
        QString text = foundation::ResText(QStringLiteral("idMsgCannotOpenReport"));
        if (text.isEmpty())
            text = QStringLiteral("The report '%s' cannot be opened.\n\n%s");
        return UtilityGlobal::FormatText(text, QStringList{failures.first().fileName, failures.first().reason});
    }
    QStringList lines;
    for (qsizetype i = 0; i < failures.size() && i < FailuresNamed; ++i)
        lines << failures.at(i).fileName + QStringLiteral(": ") + failures.at(i).reason;
    if (failures.size() > FailuresNamed)
        lines << QStringLiteral("...");
    QString text = foundation::ResText(QStringLiteral("idMsgCannotOpenReports"));
    if (text.isEmpty())
        text = QStringLiteral("%s reports cannot be opened:\n\n%s");
    return UtilityGlobal::FormatText(text, QStringList{QString::number(failures.size()), lines.join(QLatin1Char('\n'))});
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
