#include "converter/Globals.h"

#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

QString CopyWorkDatabase(const QString& templatePath)
{
    const QString folder = PrivateTempFolder();
    const QString stamp = TimeStamp();
    QString copy = folder + QStringLiteral("TLCONV.") + stamp + QStringLiteral(".WRK");
    for (int n = 1; QFileInfo::exists(copy); ++n)
        copy = folder + QStringLiteral("TLCONV.%1.%2.WRK").arg(stamp).arg(n);
    QFile source(templatePath);
    if (folder.isEmpty() || !source.copy(copy)) {
        UtilityGlobal::ShowError(folder.isEmpty() ? 75 : (source.exists() ? 75 : 53),
                                 folder.isEmpty() ? QStringLiteral("The temporary folder cannot be made.")
                                                  : QStringLiteral("Cannot copy '%1': %2")
                                                        .arg(templatePath, source.errorString()),
                                 QStringLiteral("GLOBALS.CopyWorkDatabase"));
        return QString();
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

QString CopyWorkDatabase()
{
    return CopyWorkDatabase(WorkTemplatePath());
}

std::shared_ptr<dao::Database> OpenWorkDatabase()
{
    return workspace().OpenDatabase(CopyWorkDatabase());
}

void CloseWorkDatabase(std::shared_ptr<dao::Database>& database)
{
    const QString file = database->Name();
    database->Close();
    database.reset();
    QFile::remove(file);
}

} // namespace converter
