/*
 * Stands in for the dialog provider without opening any window. Every method first appends its
 * kind and arguments to calls. Those that give a result then take the oldest queued answer through
 * nextAnswer, and fall back to a fixed reply when the queue is empty. The answers queue, calls,
 * fileRequests and progressOpen are public state: a test fills the queue before the code under
 * test runs and reads the rest afterwards.
 */
#include "common/testsupport/RecordingDialogProvider.h"

namespace UtilityGlobal {
namespace {

// The answer a message box gives for its first button.
int firstButton(int buttons)
{
    // Only the low four bits pick the button set; any value not listed here, the plain OK box and
    // OK/Cancel among them, answers idOK.
    switch (buttons & 0xF) {
    case mbAbortRetryIgnore: return idAbort;
    case mbYesNoCancel:
    case mbYesNo: return idYes;
    case mbRetryCancel: return idRetry;
    default: return idOK;
    }
}

} // namespace

std::vector<RecordingDialogProvider::Call> RecordingDialogProvider::callsOf(const QString& kind) const
{
    std::vector<Call> result;
    for (const Call& call : calls) {
        if (call.kind == kind)
            result.push_back(call);
    }
    return result;
}

// A queued invalid QVariant is still an answer and comes back engaged; only an empty queue gives
// nullopt, which each caller turns into its own default.
std::optional<QVariant> RecordingDialogProvider::nextAnswer()
{
    if (answers.empty())
        return std::nullopt;
    QVariant answer = answers.front();
    answers.pop_front();
    return answer;
}

void RecordingDialogProvider::showMessage(const MessageRequest& r)
{
    calls.push_back({QStringLiteral("ShowMessage"), {r.heading, r.text, r.icon, r.title, r.style, r.widthCm, r.beep}});
}

int RecordingDialogProvider::messageBox(const QString& prompt, int buttons, const QString& title)
{
    calls.push_back({QStringLiteral("MessageBox"), {prompt, buttons, title}});
    const auto answer = nextAnswer();
    // A queued invalid QVariant becomes 0 through toInt, not the first button.
    return answer ? answer->toInt() : firstButton(buttons);
}

bool RecordingDialogProvider::askYesNo(const QString& prompt, const QString& title, bool defaultYes)
{
    calls.push_back({QStringLiteral("AskYesNo"), {prompt, title, defaultYes}});
    const auto answer = nextAnswer();
    return answer ? answer->toBool() : defaultYes;
}

bool RecordingDialogProvider::inputText(const QString& prompt, const QString& title, QString& value)
{
    calls.push_back({QStringLiteral("InputText"), {prompt, title, value}});
    const auto answer = nextAnswer();
    // No answer left and a queued invalid QVariant both mean Cancel, and value keeps what the
    // caller passed in.
    if (!answer || !answer->isValid())
        return false;
    value = answer->toString();
    return true;
}

bool RecordingDialogProvider::editText(const QString& title, QString& text, QWidget* /*owner*/)
{
    calls.push_back({QStringLiteral("EditText"), {title, text}});
    const auto answer = nextAnswer();
    if (!answer || !answer->isValid())
        return false;
    text = answer->toString();
    return true;
}

bool RecordingDialogProvider::fileDialog(FileDialogRequest& r)
{
    calls.push_back({QStringLiteral("FileDialog"), {r.filter, r.title, r.fileName, r.mode, r.folder, r.flag}});
    // Copied before the answer overwrites fileName, so fileRequests holds each request as it came
    // in.
    fileRequests.push_back(r);
    const auto answer = nextAnswer();
    if (!answer || !answer->isValid())
        return false;
    r.fileName = answer->toString();
    return true;
}

QString RecordingDialogProvider::browseForFolder(const QString& start, const QString& prompt)
{
    calls.push_back({QStringLiteral("BrowseForFolder"), {start, prompt}});
    const auto answer = nextAnswer();
    return answer ? answer->toString() : QString();
}

void RecordingDialogProvider::showProgress(const ProgressRequest& r)
{
    calls.push_back({QStringLiteral("ShowProgress"), {r.caption, r.text, r.position, r.minimum, r.maximum}});
    progressOpen = true;
}

void RecordingDialogProvider::closeProgress()
{
    calls.push_back({QStringLiteral("CloseProgress"), {}});
    progressOpen = false;
}

void RecordingDialogProvider::showError(int number, const QString& description, const QString& source)
{
    calls.push_back({QStringLiteral("ShowError"), {number, description, source}});
}

} // namespace UtilityGlobal
