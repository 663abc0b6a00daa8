#pragma once
// The dialogs of a run that nobody watches: while an automation run goes,
// every message or error window becomes a line of its log, every question
// takes its default answer and every file dialog is cancelled, so that the
// run never waits for a person.

#include "common/utility/UtilityDialogs.h"
#include "converter/ConversionOwner.h"

namespace converter {

class UnattendedDialogs : public UtilityGlobal::DialogProvider {
public:
    // Installs itself for its lifetime.
    explicit UnattendedDialogs(ConversionOwner& log);
    ~UnattendedDialogs() override;
    UnattendedDialogs(const UnattendedDialogs&) = delete;
    UnattendedDialogs& operator=(const UnattendedDialogs&) = delete;

    // The last message or error written, as one line ("" when none).
    const QString& lastMessage() const { return m_last; }

    void showMessage(const UtilityGlobal::MessageRequest& request) override;
    int messageBox(const QString& prompt, int buttons, const QString& title) override;
    bool askYesNo(const QString& prompt, const QString& title, bool defaultYes) override;
    bool inputText(const QString& prompt, const QString& title, QString& value) override;
    bool editText(const QString& title, QString& text, QWidget* owner) override;
    bool fileDialog(UtilityGlobal::FileDialogRequest& request) override;
    QString browseForFolder(const QString& start, const QString& prompt) override;
    void showProgress(const UtilityGlobal::ProgressRequest& request) override;
    void closeProgress() override;
    void showError(int number, const QString& description, const QString& source) override;

private:
    void write(const QString& text);

    ConversionOwner& m_log;
    UtilityGlobal::DialogProvider* m_previous;
    QString m_last;
};

} // namespace converter
