/*
 * Answers a report band's properties by name: "sectiontype", "controlcount" and a missing
 * "isgroup" come from the band's index and its report, and every other name goes to the band's
 * property bag. Writes that change a value mark the report changed.
 */
#include "common/engine/ReportSection.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/LowerName.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"

namespace engine {

// The report is also the QObject parent, so Qt deletes the band together with its report.
ReportSection::ReportSection(Report* report, int index)
    : QObject(report)
    , m_report(report)
    , m_index(index)
{
}

QVariant ReportSection::GetProperty(const QString& name, bool inherited) const
{
    Q_UNUSED(inherited);
    const LowerName lower(name);
    const QString& key = lower.text();
    if (key == QLatin1String("sectiontype"))
        return QVariant::fromValue<qint16>(qint16(m_index));
    if (key == QLatin1String("controlcount"))
        return QVariant::fromValue<qint32>(m_report ? m_report->controlCountIn(m_index) : 0);
    // A stored "isgroup" wins; without one, the answer follows from the band's index alone.
    if (key == QLatin1String("isgroup") && !m_props.find("isgroup"))
        return isGroupSection(m_index);
    return m_props.read(ObjectKind::Section, name);
}

bool ReportSection::SetProperty(const QString& name, bool inherited, const QVariant& value)
{
    Q_UNUSED(inherited);
    const LowerName lower(name);
    const QString& key = lower.text();
    if (key == QLatin1String("sectiontype") || key == QLatin1String("controlcount"))
        return false;
    const PropertyBag::WriteResult result = m_props.write(ObjectKind::Section, name, value);
    // Only a real change marks the report. A write that leaves the value as it was still returns
    // true, but marks nothing.
    if (result == PropertyBag::WriteResult::Changed && m_report)
        m_report->markChanged();
    return result != PropertyBag::WriteResult::Refused;
}

qint32 ReportSection::MinHeight() const
{
    // Stays 0 when the band has no report or holds no controls.
    qint32 bottom = 0;
    if (!m_report)
        return bottom;
    for (const ReportControl* control : *m_report->Controls()) {
        if (control->sectionType() == m_index)
            bottom = std::max(bottom, control->bottomTwips());
    }
    return bottom;
}

} // namespace engine
