#pragma once
// One band of a report (section type 0..25) with its properties by name.

#include "common/engine/PropertyBag.h"

#include <QObject>
#include <QStringList>

namespace engine {

class Report;

class ReportSection : public QObject {
    Q_OBJECT
public:
    // The flag is the caller's "inherited" switch; the engine keeps no
    // inherited values, so it has no effect. Besides the table properties:
    // "SectionType" (read only), "ControlCount" (read only).
    QVariant GetProperty(const QString& name, bool inherited = false) const;
    bool SetProperty(const QString& name, bool inherited, const QVariant& value);
    ReportSection* Self() { return this; }
    Report* Parent() const { return m_report; }
    // Twips the band's controls need: the lowest bottom edge among them.
    qint32 MinHeight() const;

    int index() const { return m_index; }
    const PropertyBag& properties() const { return m_props; }
    PropertyBag& properties() { return m_props; }
    const QStringList& foreignChildren() const { return m_foreign; }

private:
    friend class Report;
    friend class ReportXmlReader;
    ReportSection(Report* report, int index);

    Report* m_report;
    int m_index;
    PropertyBag m_props;
    QStringList m_foreign;
};

} // namespace engine
