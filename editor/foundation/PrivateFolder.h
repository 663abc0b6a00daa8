#pragma once
// Folders for files of the user that nobody else may write or replace.

#include <QString>

namespace foundation {

// True when path is a real folder (no symbolic link) owned by the user and
// writable by nobody else.
bool IsPrivateFolder(const QString& path);

// A private folder for the editor's own files, "/"-terminated: the user's
// state folder ($XDG_STATE_HOME or ~/.local/state, subfolder "Tabulon",
// created owner-only), else the runtime folder ($XDG_RUNTIME_DIR), else the
// temporary folder when it is private; "" when none of them is.
QString PrivateUserFolder();

} // namespace foundation
