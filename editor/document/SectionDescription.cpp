/*
 * Builds a band's caption from the catalogue's description, optionally after the text of a value.
 */
#include "editor/document/SectionDescription.h"

#include "common/vb/Variant.h"
#include "editor/properties/PropertyCatalog.h"

namespace ReportDocument {

QString SectionDescription(int sectionIndex, const QVariant& value)
{
    const QString desc = Globals::GetCatalogAttribute(QStringLiteral("proplist"),
                                                      QStringLiteral("section_%1").arg(sectionIndex),
                                                      QStringLiteral("desc"));
    QString text;
    try {
        // A value that is invalid, Null, or cannot be converted counts as blank, as does a value
        // of only spaces; then the description alone is returned.
        text = value.isValid() && !vb::isNull(value) ? vb::CStr(value) : QString();
    } catch (const vb::Error&) {
        text.clear();
    }
    if (text.trimmed().isEmpty())
        return desc;
    return text + QStringLiteral(" - ") + desc;
}

} // namespace ReportDocument
