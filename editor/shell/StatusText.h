#pragma once
// The main window's status bar as the shell's services use it. The main
// window installs the hooks when it is set up; without them nothing is shown.

#include <QString>

#include <functional>

namespace shell {

struct StatusTextHooks {
    std::function<void(const QString&)> show; // shows a text, remembering the one it replaces
    std::function<void()> restore;            // brings the remembered text back
    std::function<void(const QString&)> passing; // shows a text that goes at the user's next step
    std::function<void()> endPassing;           // the user took a step: a text said in passing goes
};

// Installs hooks; returns the previous ones.
StatusTextHooks SetStatusTextHooks(StatusTextHooks hooks);

void ShowStatusText(const QString& text);
// A text that tells of work just ended (it was cancelled): it stays until
// the user's next step, a selection, another report or a command.
void ShowPassingStatusText(const QString& text);
// The user took a step the main window does not see itself (the preview's
// own close button): a text said in passing goes.
void EndPassingStatusText();
void RestoreStatusText();

} // namespace shell
