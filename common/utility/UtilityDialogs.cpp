/*
 * Forwards each dialog call to the installed DialogProvider, falling back to one Qt provider
 * created on first need. The free functions adapt the callers' arguments to the provider
 * interface. They pack requests, copy results back into out-parameters only on success, and ignore
 * the help and flags arguments. Installing and restoring go through setDialogProvider, which
 * ScopedDialogProvider pairs for tests.
 */
#include "common/utility/UtilityDialogs.h"

#include "common/utility/TextBoxAccess.h"
#include "common/utility/UtilityErrors.h"

#include <QWidget>

namespace UtilityGlobal {
namespace {

// A function-local static is initialised on first use, whatever the order of static
// initialisation. It is returned by reference so setDialogProvider can assign to it.
DialogProvider*& installedProvider()
{
    static DialogProvider* provider = nullptr;
    return provider;
}

} // namespace

DialogProvider* setDialogProvider(DialogProvider* provider)
{
    DialogProvider* previous = installedProvider();
    installedProvider() = provider;
    return previous;
}

DialogProvider& dialogProvider()
{
    if (DialogProvider* provider = installedProvider())
        return *provider;
    // Created on the first call that finds no provider installed, and kept until the program ends.
    static QtDialogProvider qtDialogs;
    return qtDialogs;
}

void ShowMessage(const QString& heading, const QString& text, int icon, const QString& title, int style,
                 int widthCm, bool beep)
{
    dialogProvider().showMessage({heading, text, icon, title, style, widthCm, beep});
}

int ShowMessageBox(const QString& prompt, int buttons, const QString& title, int /*helpFile*/, int /*helpContext*/)
{
    return dialogProvider().messageBox(prompt, buttons, title);
}

bool AskYesNo(const QString& prompt, const QString& title, bool defaultYes)
{
    return dialogProvider().askYesNo(prompt, title, defaultYes);
}

int InputText(const QString& prompt, const QString& title, QString& value, const QString& defaultValue)
{
    // The provider edits a copy, so Cancel leaves value as it was. For example, value "" with
    // defaultValue "x" shows "x", and Cancel still leaves value "".
    QString entered = value.isEmpty() ? defaultValue : value;
    if (!dialogProvider().inputText(prompt, title, entered))
        return 0;
    value = entered;
    return 1;
}

bool EditTextDialog(QWidget* textBox, const QString& title, int /*flags*/)
{
    const std::optional<QString> current = detail::widgetText(textBox);
    if (!current)
        return false;
    QString text = *current;
    // The text box's top-level window is passed as owner of the editor. The edited text is written
    // back through setWidgetText, whose result is not checked here.
    if (!dialogProvider().editText(title, text, textBox->window()))
        return false;
    detail::setWidgetText(textBox, text);
    return true;
}

bool FileDialog(const QString& filter, const QString& title, QString& fileName, int mode, QWidget* owner,
                const QString& folder, bool flag)
{
    // filterIndex stays 0 (the first filter) and no default suffix is set. The provider's chosen
    // path is copied back only when it returns true.
    FileDialogRequest request{filter, title, fileName, mode, owner, folder, flag, 0, QString()};
    if (!dialogProvider().fileDialog(request))
        return false;
    fileName = request.fileName;
    return true;
}

QString BrowseForFolder(const QString& start, const QString& prompt)
{
    return dialogProvider().browseForFolder(start, prompt);
}

void ShowProgress(const QString& caption, const QString& text, int position, int minimum, int maximum,
                  QWidget* owner, int widthTwips, int heightTwips)
{
    dialogProvider().showProgress({caption, text, position, minimum, maximum, owner, widthTwips, heightTwips});
}

void CloseProgress()
{
    dialogProvider().closeProgress();
}

void ShowError(int number, const QString& description, const QString& source)
{
    // The error is logged before the dialog, so the record exists while the modal error window is
    // still open.
    LogError(number, description, source);
    dialogProvider().showError(number, description, source);
}

} // namespace UtilityGlobal
