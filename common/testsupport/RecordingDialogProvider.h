#pragma once
// The dialog provider the tests install: no window opens, every dialog is
// recorded and answered from a script. Test support only: no program links
// it.

#include "common/utility/UtilityDialogs.h"

#include <QVariant>
#include <QVariantList>

#include <deque>
#include <optional>
#include <vector>

namespace UtilityGlobal {

// Records every call as {kind, args} and answers from a script.
// kind and args per call:
//   "ShowMessage"    heading, text, icon, title, style, widthCm, beep
//   "MessageBox"     prompt, buttons, title
//   "AskYesNo"       prompt, title, defaultYes
//   "InputText"      prompt, title, value
//   "EditText"       title, text
//   "FileDialog"     filter, title, fileName, mode, folder, flag
//   "BrowseForFolder" start, prompt
//   "ShowProgress"   caption, text, position, minimum, maximum
//   "CloseProgress"  (none)
//   "ShowError"      number, description, source
// The file dialogs' whole requests are kept in fileRequests as well.
// Answers are taken in order by the calls that answer (MessageBox: an int;
// AskYesNo: a bool; InputText, EditText, FileDialog, BrowseForFolder: a
// QString, or an invalid QVariant for Cancel). With no answer left:
// MessageBox answers the first button (1 OK, 3 Abort, 6 Yes, 4 Retry),
// AskYesNo the default, the others Cancel.
class RecordingDialogProvider : public DialogProvider {
public:
    struct Call {
        QString kind;
        QVariantList args;
    };
    std::vector<Call> calls;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<QVariant> answers;
    bool progressOpen = false;

    void answer(const QVariant& value) { answers.push_back(value); }
    // The calls of one kind, in order.
    std::vector<Call> callsOf(const QString& kind) const;

    void showMessage(const MessageRequest& request) override;
    int messageBox(const QString& prompt, int buttons, const QString& title) override;
    bool askYesNo(const QString& prompt, const QString& title, bool defaultYes) override;
    bool inputText(const QString& prompt, const QString& title, QString& value) override;
    bool editText(const QString& title, QString& text, QWidget* owner) override;
    bool fileDialog(FileDialogRequest& request) override;
    QString browseForFolder(const QString& start, const QString& prompt) override;
    void showProgress(const ProgressRequest& request) override;
    void closeProgress() override;
    void showError(int number, const QString& description, const QString& source) override;

private:
    std::optional<QVariant> nextAnswer();
};

} // namespace UtilityGlobal
