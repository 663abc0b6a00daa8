#pragma once
// Opening a file named from outside: only a regular file is read or written.
// A named pipe would wait for a writer (or a reader) for ever, a device may
// act when it is opened or never end, and a folder is no file. The kind is
// judged on the opened handle, opened without waiting, so that a name given to
// a pipe between a look and the open changes nothing.

#include <QFile>
#include <QString>

namespace vb {

struct FileOpening {
    enum class Result { Opened, Missing, NotAFile, TooLarge, Unreadable };
    Result result = Result::Missing;
    quint32 mode = 0; // the kind found (st_mode), 0 when unknown
    int error = 0;    // the errno of a failed open, 0 when none
    qint64 bound = -1; // the size bound a TooLarge file passed
    bool opened() const { return result == Result::Opened; }
};

// Opens path for reading when it is a regular file of at most maxBytes
// (a negative bound: any size). A symbolic link is followed; a loop of
// links is Unreadable with ELOOP. Names starting with ":" are the program's
// own resources and are opened as they are.
FileOpening OpenRegularFileForReading(const QString& path, QFile& file, qint64 maxBytes = -1);

// Reads what an opened file holds, up to maxBytes + 1 bytes, in pieces: the
// buffer grows with what was read and never to the bound, so that a file of a
// few bytes under a bound of megabytes costs a few bytes. bytes longer than
// maxBytes means the file passed its bound (also one that grew while it was
// read). False when a read failed; bytes then holds what came before.
bool ReadBounded(QIODevice& file, qint64 maxBytes, QByteArray& bytes);

// Opens path for writing when it is a regular file or absent (then it is
// created); append adds at the end, else the file is emptied once it is known
// to be a regular file.
FileOpening OpenRegularFileForWriting(const QString& path, QFile& file, bool append);

// What a failed opening was, as a sentence in the user's language naming the
// file and its kind: "The file "x" is not used: it is a named pipe." and
// the like; "" for an opened file.
QString FileOpeningText(const QString& path, const FileOpening& opening);
// The same in the given language: German for 1, else English, for a
// library that keeps its caller's language of its own (the update tools).
QString FileOpeningText(const QString& path, const FileOpening& opening, int language);

// The sentence for a file of the kind mode (st_mode; a symbolic link
// included), "" for a regular file.
QString FileKindText(const QString& path, quint32 mode);
// The sentence for a regular file with other names beside path (hard
// links), which a program's own file refuses: writing it would write them.
QString HardLinkText(const QString& path, qint64 names);

// The same for a path that is not opened: "" when it is a regular file or
// absent, else the sentence for its kind (a folder, a pipe, a loop of links).
QString NotARegularFileText(const QString& path);

// A database that is only read, opened so that nothing is written beside
// it: SQLite creates "-wal" and "-shm" files beside a database kept with a
// write-ahead log even when it only reads, and leaves them. Without a log
// or a rollback journal beside it the database is whole in its file and is
// opened as one that cannot change: the "file:" URI with immutable=1 this
// answers (to be opened with SQLite's URI flag). With either beside it,
// another program has it open or left rows in its log that count: "", the
// database is then opened by its name, read-only, as any other.
QString ImmutableDatabaseUri(const QString& path);

} // namespace vb
