#pragma once
// The Access program as a process: its argument list, the start with the
// wait for its ready line, the attach of an automation client to a running
// copy, and its end. The program itself is tlaccess, which opens the source
// database named by its arguments, says "READY" on its standard output and
// ends when its standard input closes. The attached application object runs
// in the client's process over the same source database; the login reaches
// it through the attach call, never through the command line.

#include "common/access/AccessApplication.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace msaccess {

inline constexpr int errCannotCreateObject = 429;
inline const QString kReadyLine = QStringLiteral("READY");

// What the Access program reads from its argument list: the source database
// (the first argument that is no switch), "/EMBEDDING", and the values of
// "/WRKGRP" and "/USER". Access's switches compare ignoring case; the
// others are skipped, with their value when they take one ("/PROFILE",
// "/CMD", ...).
struct AccessArguments {
    QString database;
    QString systemDb;
    QString user;
    bool embedding = false;
};
AccessArguments ParseAccessArguments(const QStringList& arguments);

// The argument list as one line for messages: each argument that holds a
// blank or a quote in double quotes.
QString ArgumentLine(const QString& program, const QStringList& arguments);

class AccessProcess {
public:
    enum class Wait { Ready, Ended, TimedOut };

    AccessProcess(const QString& program, const QStringList& arguments);
    ~AccessProcess();
    AccessProcess(const AccessProcess&) = delete;
    AccessProcess& operator=(const AccessProcess&) = delete;

    // The user interface language the program speaks ("de", "en"), passed
    // in its environment; before Start.
    void SetUiLanguage(const QString& language);
    // False when the program cannot be started at all.
    bool Start();
    // Waits for the ready line in rounds of roundMs, at most limitMs in all.
    Wait WaitForReady(int roundMs, int limitMs);
    bool IsRunning() const;
    bool IsReady() const { return m_ready; }
    // Closes the standard input and waits for the end (killed when it does
    // not end within a few seconds). Nothing when it is not running.
    void Quit();

    const QString& program() const { return m_program; }
    const QStringList& arguments() const { return m_arguments; }
    QString errorText() const;
    // What the program wrote to its standard error (at most its last 4 KiB):
    // the reason it gives when it refuses the database.
    QString ErrorOutput();

private:
    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
    bool m_ready = false;
};

// Makes a ready process the one that serves automation clients of its
// program (the newest registration wins); the table keeps no ownership.
void RegisterRunningAccess(const std::shared_ptr<AccessProcess>& process);

// The application object of the running Access that serves the program.
class AttachedAccess {
public:
    AttachedAccess(std::shared_ptr<AccessProcess> process, std::unique_ptr<AccessApplication> application);
    ~AttachedAccess();
    AccessApplication& Application() { return *m_application; }
    // Quits the application object and ends the process.
    void Quit();

private:
    std::shared_ptr<AccessProcess> m_process;
    std::unique_ptr<AccessApplication> m_application;
};

// Attaches to the newest ready embedding copy of program started by this
// process and opens its source database with the login (workgroup file from
// its "/WRKGRP"); error 429 when none runs, the database errors otherwise.
std::unique_ptr<AttachedAccess> AttachRunningAccess(const QString& program, const QString& user,
                                                    const QString& password);

// The body of the program tlaccess over the given streams; its exit code.
int RunAccessProgram(const QStringList& arguments, FILE* in, FILE* out, FILE* err);

} // namespace msaccess
