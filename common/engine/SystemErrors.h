#pragma once
// What the system says when a file cannot be read or written, in the
// language the user chose: the system's own text would stay English (or
// follow the session's locale) whatever the interface speaks.

#include <QString>

class QFileDevice;

namespace engine {

// The reason of a system error number ("No space left on device" for
// ENOSPC), as vb::SystemErrorText gives it.
QString systemErrorText(int code);

// The reason a file operation failed: the system error it left in errno
// (cleared before the operation), else the file's own error text.
QString fileErrorText(int code, const QFileDevice& file);

} // namespace engine
