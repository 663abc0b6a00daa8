#pragma once
// Rich text on the clipboard and in drag and drop. Programs offer it under
// several MIME names; the first one present is read.

#include <QString>

class QMimeData;

namespace richtext {

bool hasRtf(const QMimeData& data);
// The rich text of the data, empty when it carries none.
QString rtfFromMimeData(const QMimeData& data);
// Offers rich text under the usual names (keeps the data's other formats).
void setRtf(QMimeData& data, const QString& rtf);

} // namespace richtext
