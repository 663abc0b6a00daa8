#pragma once
// The editor's log: one text file per version ("TLEdt" + major + minor +
// ".LOG") to which the editor appends one line per event. Each line is the
// local time "dd-mm-yyyy hh:mm:ss", a blank and the text; an empty text
// writes a line of 80 "-". Writing never fails to the caller.
//
// The file lives in a folder only the user can write (the user's state
// folder, else the runtime folder, else the temporary folder when it is
// private to the user) and is never opened through a symbolic link, so
// nobody else can plant or redirect it. What stands at its path and is no
// log of its own (a link, a second name of another file, a pipe, a device,
// a folder) is not opened, let alone emptied; the log stays off and says
// why once, on the error output.

#include <QDateTime>
#include <QString>

#include <functional>

namespace vb {
class Error;
}

class EditorLog {
public:
    using Clock = std::function<QDateTime()>;

    static EditorLog& instance();

    // Appends one line; truncate first empties the file. Returns whether the
    // line was written (callers of the editor ignore it).
    bool Write(const QString& text, bool truncate = false);

    // The log file's path, computed on first use and kept ("" when no
    // private folder could be found).
    QString Path();
    // "TLEdt56.LOG" for version 5.6.
    static QString FileName();

    // Tests: a fixed clock, and a folder of their own (reset with "", which
    // also forgets the cached path).
    void SetClock(Clock clock);
    void SetFolder(const QString& folder);

    bool IsBusy() const { return m_busy; }

    // The line as written, without its line end. A text longer than
    // MaxLineText characters is shortened (see Shortened), so one huge text
    // (the names of a hand-over, an outside error) cannot swell the log;
    // its control characters are escaped (vb::LogLineText), so a line break
    // in a file name cannot start a line that looks like the editor's own.
    static QString FormatLine(const QDateTime& time, const QString& text);
    static constexpr qsizetype MaxLineText = 65536;
    // The log stops growing at this size: a line that would pass it is not
    // written (Write answers false), so that years of hand-overs and
    // recorded errors cannot fill the disk. Emptying it starts it anew.
    static constexpr qint64 MaxLogBytes = 16 * 1024 * 1024;
    // The text itself when it has at most `most` characters, else its start
    // and a mark that tells how much was cut; a character of two halves is
    // kept whole or left out whole.
    static QString Shortened(const QString& text, qsizetype most);

private:
    EditorLog() = default;

    Clock m_clock;
    QString m_folder;
    QString m_path;
    bool m_busy = false;
    bool m_saidNotAFile = false; // that the log's path is no file, on stderr
};

namespace foundation {

// Appends text as one line to the log (an empty text: the separator line).
void WriteLog(const QString& text, bool truncate = false);

// "-> " + procName padded or cut to 40 characters + " ERR '" + number +
// "': " + description, written as a log line.
QString ProcErrorText(const QString& procName, int number, const QString& description);
void LogProcError(const QString& procName, int number, const QString& description);
void LogProcError(const QString& procName, const vb::Error& error);

// Routes the errors recorded without being shown (vb::logError: steps that
// went on after an error, registry and dialog errors) into the log as
// procedure error lines. The application object does so when it is created.
// Returns the sink it replaces.
std::function<void(int, const QString&, const QString&)> RouteRecordedErrorsToLog();

} // namespace foundation
