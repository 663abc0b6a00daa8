#pragma once
// Dialogs. Every dialog goes through a replaceable DialogProvider: the
// program uses the Qt dialogs (QtDialogProvider, the default); tests install
// a RecordingDialogProvider (common/testsupport), which records each call
// and answers from a script, so no test ever waits on a modal window.

#include "common/vb/GermanTexts.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace UtilityGlobal {

// Message-box values of the callers.
enum MessageBoxValue : int {
    // buttons (low nibble)
    mbOKOnly = 0, mbOKCancel = 1, mbAbortRetryIgnore = 2, mbYesNoCancel = 3, mbYesNo = 4, mbRetryCancel = 5,
    // icons
    mbCritical = 16, mbQuestion = 32, mbExclamation = 48, mbInformation = 64,
    // default button
    mbDefaultButton2 = 256, mbDefaultButton3 = 512,
};
// Answers.
enum MessageBoxResult : int {
    idOK = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7
};

// ShowMessage: a modal message window with a bold heading line above the text.
//  icon:    16 critical, 32 question, 48 warning, 64 information, 0 none.
//  style:   bits: 1 the text can be selected with the mouse; 4 a "Copy"
//           button copies heading and text to the clipboard (error boxes).
//  widthCm: the width of the text column in centimetres (0 = automatic).
//  beep:    True sounds the system alert when the window opens.
struct MessageRequest {
    QString heading;
    QString text;
    int icon = 0;
    QString title;
    int style = 0;
    int widthCm = 0;
    bool beep = false;
};

// A progress window: caption, a text (rich text: RTF control words such as
// "\pard\b0 " are dropped and the rest shown), a bar from minimum to
// maximum at position, size in twips, above owner.
struct ProgressRequest {
    QString caption;
    QString text;
    int position = 0;
    int minimum = 0;
    int maximum = 100;
    QWidget* owner = nullptr;
    int widthTwips = 6000;
    int heightTwips = 1200;
};

// FileDialog: filter is pairs of description and pattern joined by "|"
// ("RTF-Datei|*.rtf|Alle Dateien|*.*"; several patterns in one pair are
// separated by ";"). mode 0 opens, 2 saves (any other value opens).
// flag: in mode 0, True requires the chosen file to exist (False lets the
// user name a new one); in mode 2 it is not used (replacing an existing
// file is always confirmed). folder "" starts in the current folder, or in
// the folder of fileName when it has one; a fileName without a folder is
// proposed in folder. filterIndex picks the filter entry shown first
// (counted from 1; 0 the first); defaultSuffix (without the dot) is added
// to a chosen name that has no extension.
struct FileDialogRequest {
    QString filter;
    QString title;
    QString fileName;
    int mode = 0;
    QWidget* owner = nullptr;
    QString folder;
    bool flag = false;
    int filterIndex = 0;
    QString defaultSuffix;
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual void showMessage(const MessageRequest& request) = 0;
    // Returns a MessageBoxResult.
    virtual int messageBox(const QString& prompt, int buttons, const QString& title) = 0;
    virtual bool askYesNo(const QString& prompt, const QString& title, bool defaultYes) = 0;
    // True for OK with value set; false leaves value as it was.
    virtual bool inputText(const QString& prompt, const QString& title, QString& value) = 0;
    // Multi-line editing; true for OK with text set.
    virtual bool editText(const QString& title, QString& text, QWidget* owner) = 0;
    // True with request.fileName set to the chosen path.
    virtual bool fileDialog(FileDialogRequest& request) = 0;
    // The chosen folder, "" when cancelled.
    virtual QString browseForFolder(const QString& start, const QString& prompt) = 0;
    // Opens or updates the one progress window.
    virtual void showProgress(const ProgressRequest& request) = 0;
    virtual void closeProgress() = 0;
    virtual void showError(int number, const QString& description, const QString& source) = 0;
};

// The Qt dialogs.
class QtDialogProvider : public DialogProvider {
public:
    QtDialogProvider();
    ~QtDialogProvider() override;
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

    // The German texts of the dialogs; added to vb::addGermanTexts when shown.
    static std::span<const vb::GermanText> germanTexts();

private:
    struct Progress;
    std::unique_ptr<Progress> m_progress;
};

// Installs a provider (not owned; nullptr restores the Qt dialogs) and
// returns the one it replaces.
DialogProvider* setDialogProvider(DialogProvider* provider);
DialogProvider& dialogProvider();

// Installs a provider for the lifetime of the object (tests).
class ScopedDialogProvider {
public:
    explicit ScopedDialogProvider(DialogProvider* provider) : m_previous(setDialogProvider(provider)) {}
    ~ScopedDialogProvider() { setDialogProvider(m_previous); }
    ScopedDialogProvider(const ScopedDialogProvider&) = delete;
    ScopedDialogProvider& operator=(const ScopedDialogProvider&) = delete;

private:
    DialogProvider* m_previous;
};

// The members the callers use.
void ShowMessage(const QString& heading, const QString& text, int icon, const QString& title, int style = 0,
                 int widthCm = 0, bool beep = false);
// buttons: button set + icon + default button (67 = Yes/No/Cancel with the
// question icon). helpFile and helpContext are accepted and not used.
int ShowMessageBox(const QString& prompt, int buttons, const QString& title, int helpFile = 0, int helpContext = 0);
// True for Yes; defaultYes makes Yes the default button.
bool AskYesNo(const QString& prompt, const QString& title, bool defaultYes = true);
// value is in/out: shown first (or defaultValue when value is ""), the
// entered text on OK. Returns 1 for OK, 0 for Cancel.
int InputText(const QString& prompt, const QString& title, QString& value, const QString& defaultValue = QString());
// Edits the text of textBox (QLineEdit, QTextEdit, QPlainTextEdit, QComboBox)
// in a multi-line editor; the box holds the result after OK and is unchanged
// after Cancel. flags: reserved, pass 0. Returns true for OK.
bool EditTextDialog(QWidget* textBox, const QString& title, int flags = 0);
// True when a file was chosen; fileName then holds its path.
bool FileDialog(const QString& filter, const QString& title, QString& fileName, int mode = 0,
                QWidget* owner = nullptr, const QString& folder = QString(), bool flag = false);
QString BrowseForFolder(const QString& start, const QString& prompt);
void ShowProgress(const QString& caption, const QString& text, int position, int minimum = 0, int maximum = 100,
                  QWidget* owner = nullptr, int widthTwips = 6000, int heightTwips = 1200);
// Closes the progress window; nothing when none is open.
void CloseProgress();
// Reports an error to the user (critical message with number, description
// and source), logs it through LogError, and returns.
void ShowError(int number, const QString& description, const QString& source);

} // namespace UtilityGlobal
