#pragma once
// The converter's log file "TLCnv.LOG": one line per message,
// "dd-mm-yyyy hh:nn:ss", two blanks, the message, CR LF; UTF-8 without a
// byte-order mark.

#include <QDateTime>
#include <QString>

namespace converter {

inline const QString kLogFileName = QStringLiteral("TLCnv.LOG");
// The bounds of the log: one message, and the whole file.
constexpr qsizetype kMaxLogMessageChars = 64 * 1024;
constexpr qint64 kMaxLogBytes = 16 * 1024 * 1024;

// The folder of a log that belongs to no run: the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state) and "tabulon", ending in "/".
QString UserLogFolder();

// The line for message, its control characters escaped (vb::LogLineText).
QString LogLine(const QDateTime& when, const QString& message);

// An error as one line of the log, in the chosen language:
// "Fehler <number> (<source>): <text>" or "Error <number> (<source>): <text>",
// its line breaks as " - ".
QString ErrorText(int number, const QString& source, const QString& description);

// Appends (or, with newLog, replaces the file with) one line; false when
// the file cannot be written, is no regular file, or the line would take it
// over kMaxLogBytes. A message over kMaxLogMessageChars is cut.
bool WriteLogLine(const QString& path, const QString& message, bool newLog, const QDateTime& when);

} // namespace converter
