/*
 * Gives the text for a system error number, or for a failed file operation.
 */
#include "common/engine/SystemErrors.h"

#include "common/vb/SystemError.h"

#include <QFileDevice>

namespace engine {

QString systemErrorText(int code)
{
    return vb::SystemErrorText(code);
}

QString fileErrorText(int code, const QFileDevice& file)
{
    // A code of 0 means no system error was recorded, so the file's own message is used.
    return code != 0 ? systemErrorText(code) : file.errorString();
}

} // namespace engine
