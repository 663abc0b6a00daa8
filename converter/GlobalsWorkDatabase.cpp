#include "converter/Globals.h"

#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"
#include "common/vb/RegularFile.h"
#include "common/vb/SystemError.h"
#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace converter {
namespace {

const QString kTemplateName = QStringLiteral("TLCONV.MDB");

dao::Workspace& workspace()
{
    static dao::DBEngine engine;
    static std::shared_ptr<dao::Workspace> ws = engine.CreateWorkspace(QStringLiteral("#VKTLCNV WORKSPACE#"),
                                                                       QStringLiteral("Admin"), QString());
    return *ws;
}

} // namespace

QString WorkTemplatePath()
{
    const QString program = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/tabulon/") + kTemplateName);
    return QFileInfo::exists(installed) ? installed : UtilityGlobal::CombinePath(program, kTemplateName);
}

QString PrivateTempFolder()
{
    // QTemporaryDir makes the folder owner-only and removes it at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tlconv-XXXXXX"));
    return dir.isValid() ? dir.path() + QLatin1Char('/') : QString();
}

namespace {

// A fresh copy of the template in the private folder, or "" and why not
// (in the user's language, with the system's reason).
QString copyTemplate(const QString& templatePath, std::optional<vb::Error>& failure)
{
    const QString source = QStringLiteral("GLOBALS.CopyWorkDatabase");
    const QString folder = PrivateTempFolder();
    if (folder.isEmpty()) {
        failure = vb::Error(75, LoadLangString(7500), source);
        return QString();
    }
    const QString stamp = TimeStamp();
    QString copy = folder + QStringLiteral("TLCONV.") + stamp + QStringLiteral(".WRK");
    for (int n = 1; QFileInfo::exists(copy); ++n)
        copy = folder + QStringLiteral("TLCONV.%1.%2.WRK").arg(stamp).arg(n);
    // The template is read only when it is a regular file within its
    // bound, judged on the opened file: a pipe in its place would keep the
    // run waiting for ever, a huge file would fill the private folder.
    QFile file;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(templatePath, file, kMaxWorkTemplateBytes);
    using Result = vb::FileOpening::Result;
    int reason = opening.result == Result::Missing ? ENOENT
               : opening.result == Result::NotAFile && S_ISDIR(mode_t(opening.mode)) ? EISDIR
                                                                                      : opening.error;
    QString why;
    if (opening.opened()) {
        // What the file holds; one that grew past the bound since it was
        // opened is refused as too large.
        QByteArray bytes;
        errno = 0;
        if (!vb::ReadBounded(file, kMaxWorkTemplateBytes, bytes)) {
            reason = errno != 0 ? errno : EIO;
        } else if (bytes.size() > kMaxWorkTemplateBytes) {
            why = vb::FileOpeningText(templatePath, {Result::TooLarge, opening.mode, 0, kMaxWorkTemplateBytes});
        } else {
            QFile target(copy);
            errno = 0;
            if (target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                if (target.write(bytes) == bytes.size() && target.flush())
                    return copy;
                reason = errno;
                why = target.errorString();
                target.close();
                QFile::remove(copy);
            } else {
                reason = errno;
                why = target.errorString();
            }
        }
    } else if (reason == 0) {
        why = vb::FileOpeningText(templatePath, opening);
    }
    if (reason != 0)
        why = vb::SystemErrorText(reason, Language());
    failure = vb::Error(reason == ENOENT ? 53 : 75, LoadLangString(7400).arg(templatePath, why), source);
    return QString();
}

} // namespace

QString CopyWorkDatabase(const QString& templatePath)
{
    std::optional<vb::Error> failure;
    const QString copy = copyTemplate(templatePath, failure);
    if (failure)
        UtilityGlobal::ShowError(failure->number(), failure->description(), failure->source());
    return copy;
}

QString CopyWorkDatabase()
{
    return CopyWorkDatabase(WorkTemplatePath());
}

std::shared_ptr<dao::Database> OpenWorkDatabase()
{
    std::optional<vb::Error> failure;
    const QString copy = copyTemplate(WorkTemplatePath(), failure);
    if (failure) {
        // Shown to a person at the window, a line of the log in a run that
        // nobody watches; the run ends on it with this reason.
        UtilityGlobal::ShowError(failure->number(), failure->description(), failure->source());
        throw *failure;
    }
    try {
        return workspace().OpenScratchDatabase(copy);
    } catch (...) {
        // A template that is no database leaves no copy behind.
        QFile::remove(copy);
        throw;
    }
}

void CloseWorkDatabase(std::shared_ptr<dao::Database>& database)
{
    const QString file = database->Name();
    database->Close();
    database.reset();
    QFile::remove(file);
}

} // namespace converter
