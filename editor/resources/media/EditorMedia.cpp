/*
 * Tells whether the media are linked in by checking that one resource path exists.
 */
#include "editor/resources/media/EditorMedia.h"

#include <QFile>

namespace editor_media {

bool present()
{
    return QFile::exists(QStringLiteral(":/media/JPG/1"));
}

} // namespace editor_media
