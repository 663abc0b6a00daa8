#pragma once
// Paths and files.

#include <QString>

namespace UtilityGlobal {

// Parts of a path. Drive is "" on this system (kept for callers that make
// "drive and folder" current); Folder ends in "/" ("" when the path has no
// folder); BaseName is the name without its extension; Extension has no dot
// ("" when none; a leading dot as in ".profile" is part of the base name);
// FullPath is the path as passed in.
struct PathParts {
    QString Drive;
    QString Folder;
    QString BaseName;
    QString Extension;
    QString FullPath;
};

// The temporary folder, ending in "/".
QString GetTempFolder();

// folder and name with exactly one "/" between (trailing "/" or "\" of the
// folder and leading ones of name are dropped). An empty folder gives name;
// an empty name gives the folder ending in "/".
QString CombinePath(const QString& folder, const QString& name);

bool FileExists(const QString& path);   // a file (not a folder)
bool FolderExists(const QString& path); // a folder

// True when a and b name one file: when both exist, the same file of the
// same device (a symbolic link and its target, two hard links, a relative
// and an absolute path, and on a file system that ignores letter case, a
// name in other letters); when one does not exist, the same absolute path
// once "." and ".." are taken out. Letter case alone never joins two names
// otherwise: two files whose names differ in case are two files here.
bool SameFile(const QString& a, const QString& b);

// The largest file ReadTextFile reads unless told otherwise.
constexpr qint64 MaxTextFileBytes = 16LL * 1024 * 1024;

// The whole text of a file: UTF-8 (a byte-order mark is dropped; UTF-16
// with a mark is read too); bytes that are not valid UTF-8 are read as
// Windows-1252. Throws vb::Error 53 (file not found) or 75 (path/file
// access error) when the file cannot be read, and 75 too, naming what it
// is, when it is no regular file (a pipe, a folder) or larger than
// maxBytes. Only what the file holds is read.
QString ReadTextFile(const QString& path, qint64 maxBytes = MaxTextFileBytes);

// Splits path into parts; False (parts emptied, FullPath kept) when the
// path is unusable: empty, only blanks, or containing a NUL character.
// A path ending in "/" has an empty BaseName and Extension.
bool SplitPath(const QString& path, PathParts& parts);

} // namespace UtilityGlobal
