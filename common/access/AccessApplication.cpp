#include "common/access/AccessApplication.h"

#include "common/access/AccessErrors.h"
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
    if (!entry)
        raise(errReportNameUnknown,
              QStringLiteral("The report name '%1' you entered is misspelled or refers to a report that doesn't exist.")
                  .arg(name),
              QStringLiteral("Access"));
    const QString key = entry->name.toUpper();
    if (m_app->m_open.count(key))
        return;
    m_app->m_open[key] = Report::fromExport(readExport(entry->path), entry->name);
}

void DoCmdObject::Close(int objectType, const QString& name, int)
{
    if (objectType == acReport)
        m_app->m_open.erase(name.toUpper());
    else if (objectType == acForm)
        m_app->m_forms.erase(name.toUpper());
}

std::shared_ptr<Report> AccessApplication::Reports(const QString& name) const
{
    const auto it = m_open.find(name.toUpper());
    if (it == m_open.end())
        raise(errReportNotOpen,
              QStringLiteral("The report name '%1' you entered is misspelled or refers to a report that isn't open or "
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
