/*
 * Probes one known language-1 resource to report whether the editor's resources are linked in.
 */
#include "editor/resources/EditorResources.h"

#include <QFile>

namespace editor_resources {

bool present()
{
    return QFile::exists(QStringLiteral(":/lang/1/4.xml"));
}

} // namespace editor_resources
