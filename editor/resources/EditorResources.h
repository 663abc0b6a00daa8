#pragma once
// The editor's compiled-in language resources (":/lang/<language>/<id>.<type>").

namespace editor_resources {

// True when the resources are linked in (the language texts of language 1
// are present); a program that lacks them shows no texts at all.
bool present();

} // namespace editor_resources
