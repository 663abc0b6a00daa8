#pragma once
// The catalogue's description of a band ("Group header 1"), optionally
// after a value ("customer - Group header 1").

#include <QString>
#include <QVariant>

namespace ReportDocument {

// The "desc" of the catalogue's "proplist" item "section_<index>"; when
// value is given and not blank, value, " - " and that description.
QString SectionDescription(int sectionIndex, const QVariant& value = QVariant());

} // namespace ReportDocument
