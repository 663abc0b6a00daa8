#pragma once
// ProcessInfo: the running processes by image name, for the installer's
// wait until the program to update has ended.
//
// An image name is the executable's file name, with ".exe" appended when it
// has no extension of its own, so the patterns of the update's command line
// ("tledt56.exe", "tledt5?.exe") match the running programs.

#include <QList>
#include <QString>

struct ProcessEntry {
    qint64 processId = 0;
    QString imageName;
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // The running processes; false with a system error number when they
    // could not be listed.
    virtual bool listProcesses(QList<ProcessEntry>& processes, int& errorNumber) = 0;
};

// The processes of the machine, from /proc (or another folder of its form):
// the target of "exe", else the first element of "cmdline", else "comm".
class ProcFsProcessSource final : public ProcessSource {
public:
    explicit ProcFsProcessSource(const QString& root = QStringLiteral("/proc")) : m_root(root) {}
    bool listProcesses(QList<ProcessEntry>& processes, int& errorNumber) override;

private:
    QString m_root;
};

// The image name of an executable's path.
QString ImageNameOf(const QString& executablePath);

class ProcessInfo {
public:
    explicit ProcessInfo(ProcessSource& source) : m_source(source) {}

    // The number of processes whose image name matches the pattern (case
    // ignored; "*", "?", "#" and "[...]" as in Like; "<current application>"
    // stands for this program). After a failed enumeration the count is 1,
    // so that nothing is installed over a program that may still run.
    qint16 CountProcesses(const QString& pattern, bool refresh);
    // Lists the processes anew; a failure is shown in a message box and
    // keeps the list as it was.
    void LoadProcessList();
    const QList<ProcessEntry>& processes() const { return m_processes; }
    // The language of the failure's message: 1 German, any other English
    // (the default).
    void setLanguage(qint16 language) { m_language = language; }

private:
    ProcessSource& m_source;
    qint16 m_language = 0;
    QList<ProcessEntry> m_processes;
    bool m_loaded = false;
    bool m_failed = false;
};
