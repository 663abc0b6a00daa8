#pragma once
// The converter's log file "TLCnv.LOG": one line per message,
// "dd-mm-yyyy hh:nn:ss", two blanks, the message, CR LF; UTF-8 without a
// byte-order mark.

#include <QDateTime>
#include <QString>

namespace converter {

inline const QString kLogFileName = QStringLiteral("TLCnv.LOG");

QString LogLine(const QDateTime& when, const QString& message);

// An error as one line of the log, in the chosen language:
// "Fehler <number> (<source>): <text>" or "Error <number> (<source>): <text>",
// its line breaks as " - ".
QString ErrorText(int number, const QString& source, const QString& description);

// Appends (or, with newLog, replaces the file with) one line; false when
// the file cannot be written.
bool WriteLogLine(const QString& path, const QString& message, bool newLog, const QDateTime& when);

} // namespace converter
