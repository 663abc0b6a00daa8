#pragma once
// The program's own wiring, done once before its start: the application's
// names and icon, the report engine's user interface, the main window the
// start loads, the property catalogue's loader and the window services the
// shell asks of the main window.

namespace EditorProgram {

void Install();

// The guard at the event dispatch reports what escaped a handler: into the
// log and the runtime-error box.
void InstallEventGuard();

} // namespace EditorProgram
