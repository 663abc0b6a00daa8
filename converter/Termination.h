#pragma once
// The end of the converter by SIGTERM, as the session sends it at logout:
// the program closes its windows as a user's close does, so that they keep
// their settings, and ends its event loop normally.

namespace converter {

// Installs the handler; call once, right before the event loop runs and
// after the windows it should close exist.
// The handler itself only writes a byte to a pipe; the event loop does the
// rest. False when the pipe or the handler cannot be set up (the signal
// then ends the program as before).
bool CloseOnTermination();

} // namespace converter
