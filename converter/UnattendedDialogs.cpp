/*
 * Stands in for the program's dialog provider during an unattended run. The constructor installs
 * the object through setDialogProvider and the destructor puts back the provider it replaced, so
 * instances must end in the reverse order they were made. Messages and errors are flattened to one
 * line, logged through the owner and kept for lastMessage. Questions get their default answer, and
 * input, edit, file and folder requests return without a value.
 */
#include "converter/UnattendedDialogs.h"

#include "converter/ConverterLog.h"

namespace converter {

namespace {

// A log line is one line.
QString oneLine(QString text)
{
    // "\r\n" is replaced before the single characters so that a Windows line break becomes one
    // space rather than two; simplified then trims the ends and collapses any remaining runs of
    // spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.simplified();
}

// The answer of a message box's default button.
int defaultAnswer(int buttons)
{
    using namespace UtilityGlobal;
    // Index of the default button: 0 for the first, 1 for mbDefaultButton2, 2 for
    // mbDefaultButton3. For example, mbYesNoCancel with mbDefaultButton2 gives idNo.
    const int second = (buttons & mbDefaultButton2) ? 1 : (buttons & mbDefaultButton3) ? 2 : 0;
    // The low four bits pick the button set; unknown sets answer idOK.
    switch (buttons & 0xF) {
    case mbOKCancel: return second ? idCancel : idOK;
    case mbAbortRetryIgnore: return second == 2 ? idIgnore : second ? idRetry : idAbort;
    case mbYesNoCancel: return second == 2 ? idCancel : second ? idNo : idYes;
    case mbYesNo: return second ? idNo : idYes;
    case mbRetryCancel: return second ? idCancel : idRetry;
    default: return idOK;
    }
}

} // namespace

UnattendedDialogs::UnattendedDialogs(ConversionOwner& log)
    : m_log(log), m_previous(UtilityGlobal::setDialogProvider(this))
{
}

UnattendedDialogs::~UnattendedDialogs()
{
    UtilityGlobal::setDialogProvider(m_previous);
}

void UnattendedDialogs::write(const QString& text)
{
    m_last = oneLine(text);
    m_log.AddMsg(m_last);
}

void UnattendedDialogs::showMessage(const UtilityGlobal::MessageRequest& request)
{
    write(request.heading + QStringLiteral(": ") + request.text);
}

int UnattendedDialogs::messageBox(const QString& prompt, int buttons, const QString&)
{
    write(prompt);
    return defaultAnswer(buttons);
}

bool UnattendedDialogs::askYesNo(const QString& prompt, const QString&, bool defaultYes)
{
    write(prompt);
    return defaultYes;
}

bool UnattendedDialogs::inputText(const QString&, const QString&, QString&)
{
    return false;
}

bool UnattendedDialogs::editText(const QString&, QString&, QWidget*)
{
    return false;
}

bool UnattendedDialogs::fileDialog(UtilityGlobal::FileDialogRequest&)
{
    return false;
}

QString UnattendedDialogs::browseForFolder(const QString&, const QString&)
{
    return QString();
}

void UnattendedDialogs::showProgress(const UtilityGlobal::ProgressRequest&)
{
    // The log holds the progress; nobody looks at a window.
}

void UnattendedDialogs::closeProgress()
{
    // No progress window is ever opened.
}

void UnattendedDialogs::showError(int number, const QString& description, const QString& source)
{
    // ErrorText takes the source before the description, which is the reverse of this method's
    // parameter order.
    write(ErrorText(number, source, description));
}

} // namespace converter
