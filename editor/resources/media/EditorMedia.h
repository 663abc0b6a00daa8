#pragma once
// The program's pictures and licence texts (":/media/<TYPE>/<id>").

namespace editor_media {

// True when the media are linked in (the German splash picture is present).
bool present();

} // namespace editor_media
