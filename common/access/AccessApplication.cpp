#include "common/access/AccessApplication.h"

#include "common/access/AccessErrors.h"
#include "common/access/AccessTexts.h"
#include "common/access/ReportSource.h"

namespace msaccess {

AccessApplication::AccessApplication(std::shared_ptr<dao::Database> currentDb) : m_db(std::move(currentDb)) {}

dao::Database& AccessApplication::CurrentDb()
{
    if (!m_db || m_quit)
        raise(errObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
              QStringLiteral("Access"));
    return *m_db;
}

void DoCmdObject::OpenReport(const QString& name, int)
{
    const auto source = m_app->CurrentDb().Source();
    const ReportEntry* entry = source ? source->find(name) : nullptr;
    // A pipe or a folder of the report's name is named as what it is.
    if (!entry && source)
        if (const QString why = source->whyNotFound(name); !why.isEmpty())
            raise(errReportNameUnknown, why, QStringLiteral("Access"));
    if (!entry)
        raise(errReportNameUnknown,
              accessText("The report name '%1' you entered is misspelled or refers to a report that doesn't exist.")
                  .arg(name),
              QStringLiteral("Access"));
    // Keyed by the entry's own name: two exports whose names differ only in
    // case are two reports.
    if (m_app->m_open.count(entry->name))
        return;
    std::shared_ptr<Report> report = Report::fromExport(readExport(entry->path), entry->name);
    // A ".json" gives more than a ".pv" (margins and columns) and is taken
    // last: where both give a value, the ".json" wins.
    for (const QString& settings : {entry->pageSettings, entry->printSettings})
        if (!settings.isEmpty())
            report->takePrintSettings(settings);
    m_app->m_open[entry->name] = std::move(report);
}

std::map<QString, std::shared_ptr<Report>>::const_iterator AccessApplication::findOpen(const QString& spelt) const
{
    // Open reports are named composed, as their source names them.
    const QString name = composedName(spelt);
    const auto exact = m_open.find(name);
    if (exact != m_open.end())
        return exact;
    for (auto it = m_open.begin(); it != m_open.end(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it;
    return m_open.end();
}

void DoCmdObject::Close(int objectType, const QString& name, int)
{
    if (objectType == acReport) {
        const auto it = m_app->findOpen(name);
        if (it != m_app->m_open.end())
            m_app->m_open.erase(it);
    }
    else if (objectType == acForm)
        m_app->m_forms.erase(name.toUpper());
}

std::shared_ptr<Report> AccessApplication::Reports(const QString& name) const
{
    const auto it = findOpen(name);
    if (it == m_open.end())
        raise(errReportNotOpen,
              accessText("The report name '%1' you entered is misspelled or refers to a report that isn't open or "
                         "doesn't exist.")
                  .arg(name),
              QStringLiteral("Access"));
    return it->second;
}

void AccessApplication::Quit()
{
    m_open.clear();
    m_forms.clear();
    m_quit = true;
}

} // namespace msaccess
