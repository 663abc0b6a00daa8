#include "common/engine/SystemErrors.h"

#include <QFileDevice>
#include <QObject>

#include <cerrno>

namespace engine {

QString systemErrorText(int code)
{
    // The English texts are the system's own, so a log reads the same as
    // before; each has its German.
    switch (code) {
    case ENOSPC: return QObject::tr("No space left on device");
    case EDQUOT: return QObject::tr("Disk quota exceeded");
    case EFBIG: return QObject::tr("File too large");
    case EACCES: return QObject::tr("Permission denied");
    case EPERM: return QObject::tr("Operation not permitted");
    case EROFS: return QObject::tr("Read-only file system");
    case EIO: return QObject::tr("Input/output error");
    case ENOENT: return QObject::tr("No such file or directory");
    case ENOTDIR: return QObject::tr("Not a directory");
    case EISDIR: return QObject::tr("Is a directory");
    case ENAMETOOLONG: return QObject::tr("File name too long");
    case EEXIST: return QObject::tr("File exists");
    case EBUSY: return QObject::tr("Device or resource busy");
    case ETXTBSY: return QObject::tr("Text file busy");
    case EMFILE:
    case ENFILE: return QObject::tr("Too many open files");
    case ENOMEM: return QObject::tr("Cannot allocate memory");
    case EXDEV: return QObject::tr("Invalid cross-device link");
    case ELOOP: return QObject::tr("Too many levels of symbolic links");
    default: return QObject::tr("system error %1").arg(code);
    }
}

QString fileErrorText(int code, const QFileDevice& file)
{
    return code != 0 ? systemErrorText(code) : file.errorString();
}

} // namespace engine
