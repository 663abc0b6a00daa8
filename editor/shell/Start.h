#pragma once
// The program's entry: started for an automation client it does nothing;
// as a second copy it hands its files to the first copy and ends; as the
// first copy it creates the Application and starts it once per file.

#include <QString>
#include <QStringList>

#include <functional>

class EditorSession;
class OpeningProgress;
class SingleInstance;

namespace Start {

enum class MainResult {
    RunEventLoop, // the editor (or the automation server) runs
    EndProcess,   // handed over, registered, or failed: nothing more to do
};

// The command-line flag a D-Bus service file passes.
inline constexpr const char* AutomationFlag = "--automation";

// arguments: the program's arguments without the program name.
MainResult Main(const QStringList& arguments);

// The files to start with: "LastReport" of the editor key when files is
// empty and the option to open the last report is on, else files.
QStringList StartFileList(const QStringList& files, bool openLastReport);
// Calls start once per file (once with "" for an empty list), the
// session's BatchOpening true for all but the last. With a progress, each
// file is shown in it first and a cancel starts no more files: false then.
bool StartEach(EditorSession& session, const QStringList& files, const std::function<void(QString& fileName)>& start,
               OpeningProgress* progress = nullptr);

// True when a first copy answers on the hand-over socket; with activate it
// is also asked to come to the front.
bool FindPreviousInstance(bool activate);

// The process's hand-over socket (listening in the first copy).
SingleInstance& HandOverServer();

// Sends a hand-over text to the first copy, in as many messages as its size
// needs. True when all of it arrived; otherwise notDelivered holds the
// files of what did not, for this copy to open.
bool HandOverToFirstCopy(const QString& text, QStringList& notDelivered);

// Hands a received text to the main window's hand-over box, in parts the
// box takes whole, and brings the window to the front; false while no main
// window is loaded.
bool DeliverHandOver(const QString& text);

} // namespace Start
