#pragma once
// Profile (INI) files with the rules of the Windows profile API: sections
// "[name]" and lines "key=value"; section and key names compare ignoring
// case and surrounding blanks; a value loses its surrounding blanks and one
// pair of enclosing quotes ('…' or "…"); the first section and the first
// key of a name count. Values are kept as written: no escapes, no lists.
//
// Encoding: a UTF-16LE or UTF-8 byte-order mark, else UTF-8 when the bytes
// are valid UTF-8, else ANSI (Windows-1252). A write keeps the file's
// encoding and line ends; a text that ANSI cannot hold turns an ANSI file
// into UTF-8. Writes are atomic (temporary file, then rename) and create
// the folder.

#include <QString>

#include <optional>

namespace inifile {

// Files larger than this are not read, not rewritten and never written.
inline constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

// The value of key in section; nullopt when the file, the section or the
// key is missing (or the file is unreadable).
std::optional<QString> readIniString(const QString& file, const QString& section, const QString& key);

// Sets key in section (both created when missing); false when the names are
// empty, a name or the value holds a line break or a "[" / "=" where it
// would change the file's structure, the file would grow beyond
// kMaxIniFileSize (and so read as empty), or it cannot be written; the file
// is then left as it was and error (when given) says why.
bool writeIniString(const QString& file, const QString& section, const QString& key, const QString& value,
                    QString* error = nullptr);

} // namespace inifile
