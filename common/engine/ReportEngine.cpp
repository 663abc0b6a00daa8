/*
 * Keeps one engine per process with the list of open reports, the next report id and the settings,
 * which live in memory and, except for session settings, in the registry under SettingsKey.
 * OpenReport loads or creates a report inside a render run, lists it only once loading succeeded,
 * and raises Error for a failed load and for pictures left out or not shown. loadDetachedReport
 * loads the same way but neither lists the report nor signals. Messages go to the hook first, then
 * the installed front end, then the log.
 */
#include "common/engine/ReportEngine.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportFrontEnd.h"
#include "common/registry/Registry.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaMethod>

#include <algorithm>

namespace engine {

namespace {

// Function-local statics, set by setMessageHook and setFrontEnd; frontEnd() reads the second one,
// which is also how a ReportData read finds the busy pointer.
ReportEngine::MessageHook& messageHook()
{
    static ReportEngine::MessageHook hook;
    return hook;
}

ReportFrontEnd*& installedFrontEnd()
{
    static ReportFrontEnd* frontEnd = nullptr;
    return frontEnd;
}

// With neither a hook nor a front end, number 5 and text "x" are logged as "Report engine: x (5)".
void showMessage(qint32 number, const QString& description)
{
    if (messageHook())
        messageHook()(number, description);
    else if (ReportFrontEnd* frontEnd = installedFrontEnd())
        frontEnd->showMessage(number, description);
    else
        qWarning().noquote() << QStringLiteral("Report engine: %1 (%2)").arg(description).arg(number);
}

// Session settings stay in memory only: SetSetting never writes them to the registry.
bool isSessionSetting(const QString& key)
{
    return key == QLatin1String("version") || key == QLatin1String("showerrormessages");
}

} // namespace

Report* ReportList::Item(qint32 reportId) const
{
    const auto it = std::find_if(m_reports.begin(), m_reports.end(), [reportId](const Report* r) { return r->ReportID() == reportId; });
    return it == m_reports.end() ? nullptr : *it;
}

ReportEngine::ReportEngine() = default;

ReportEngine* ReportEngine::instance()
{
    // Kept for the life of the process, as callers hold on to it freely.
    static ReportEngine* engine = new ReportEngine();
    return engine;
}

void ReportEngine::setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void ReportEngine::setFrontEnd(ReportFrontEnd* frontEnd)
{
    installedFrontEnd() = frontEnd;
}

ReportFrontEnd* ReportEngine::frontEnd()
{
    return installedFrontEnd();
}

// Names are lower-cased, so "ShowErrorMessages" and "showerrormessages" are one setting; the
// registry is read with the name as given, and gives an empty QVariant when the value is absent.
QVariant ReportEngine::GetSetting(const QString& name) const
{
    const QString key = name.toLower();
    if (key == QLatin1String("version"))
        return engineVersionText();
    if (m_settings.contains(key))
        return m_settings.value(key);
    if (key == QLatin1String("showerrormessages"))
        return false;
    return registry::read(registry::Hive::CurrentUser, QString::fromLatin1(SettingsKey), name).value_or(QVariant());
}

// An empty name and "version" are ignored, so the version text can never be overridden.
void ReportEngine::SetSetting(const QString& name, const QVariant& value)
{
    const QString key = name.toLower();
    if (key.isEmpty() || key == QLatin1String("version"))
        return;
    m_settings.insert(key, value);
    if (!isSessionSetting(key))
        registry::write(registry::Hive::CurrentUser, QString::fromLatin1(SettingsKey), name, value);
}

void ReportEngine::reportError(qint32 number, const QString& description)
{
    // Checked before emitting: the message is shown only when no slot listens and
    // ShowErrorMessages is true.
    const bool handled = isSignalConnected(QMetaMethod::fromSignal(&ReportEngine::Error));
    Q_EMIT Error(number, description);
    if (!handled && GetSetting(QStringLiteral("ShowErrorMessages")).toBool())
        showMessage(number, description);
}

Report* ReportEngine::OpenReport(const QString& fileName)
{
    // The id is taken even when loading fails, so a failed open never hands its id to a later
    // report.
    auto* report = new Report(m_nextId++, this);
    QString leftOut;
    if (fileName.isEmpty()) {
        report->createFixedSections();
    } else {
        LoadFailure failure;
        QString path = fileName;
        // "a\b.rpt" is loaded as "a/b.rpt".
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        bool loaded = false;
        {
            // Its pictures may take long: the opening shows progress and may be cancelled.
            const Report::RenderRun run(*report);
            loaded = loadReportFile(*report, path, failure, &leftOut);
        }
        if (!loaded) {
            delete report;
            reportError(failure.number, failure.message);
            return nullptr;
        }
        report->setFileName(QFileInfo(path).absoluteFilePath());
    }
    report->SetChanged(false);
    m_list.m_reports.push_back(report);
    report->setPicturesLeftOut(leftOut);
    // Pictures left out and pictures not shown each raise their own Error, so one open can signal
    // twice.
    if (!leftOut.isEmpty())
        reportError(errPicturesNotShown, leftOut);
    // Opened, but not all of it can be shown: said once, here.
    if (const int notShown = report->picturesNotShown(); notShown > 0)
        reportError(errPicturesNotShown, tr("The report \"%1\" opened, but %2 of its pictures are beyond the memory set "
                                            "aside for pictures. They are kept unchanged and shown as placeholders.")
                                             .arg(fileName)
                                             .arg(notShown));
    return report;
}

Report* ReportEngine::loadDetachedReport(const QString& fileName, QString& error, QString* notice)
{
    // No parent, not listed and no Error: the caller alone deletes it.
    auto* report = new Report(m_nextId++, nullptr);
    LoadFailure failure;
    QString leftOut;
    if (!loadReportFile(*report, fileName, failure, &leftOut)) {
        delete report;
        error = failure.message;
        return nullptr;
    }
    report->setFileName(QFileInfo(fileName).absoluteFilePath());
    report->SetChanged(false);
    report->setPicturesLeftOut(leftOut);
    if (notice)
        *notice = leftOut;
    return report;
}

void ReportEngine::CloseReport(Report* report)
{
    auto& reports = m_list.m_reports;
    const auto it = std::find(reports.begin(), reports.end(), report);
    if (it == reports.end())
        return;
    reports.erase(it);
    // When closeWhenIdle() answers true the report is not deleted here; it is already off the
    // list, so a second CloseReport finds nothing.
    if (!report->closeWhenIdle())
        delete report;
}

void ReportEngine::Shutdown()
{
    // Each call erases the last entry, even for a report that waits for idle, so the loop ends.
    while (!m_list.m_reports.empty())
        CloseReport(m_list.m_reports.back());
}

} // namespace engine
