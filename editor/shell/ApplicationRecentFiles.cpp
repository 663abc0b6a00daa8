// The recent-files list: HKEY_CURRENT_USER product key\Editor\RecentFiles,
// its default value the count, the values "1", "2" ... the paths, the most
// recent first. The key is the list: every change reads and rewrites it
// whole, in one write of the settings file. Registry and file failures are
// skipped; none reaches the user.

#include "editor/shell/Application.h"

#include "common/registry/Registry.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/ResumeNext.h"
#include "editor/shell/MainWindowStartup.h"

namespace {

QString recentFilesKey()
{
    return foundation::ProductRegistryKey(true) + QStringLiteral("\\RecentFiles");
}

bool keepEntry(const QString& path)
{
    return !path.isEmpty() && UtilityGlobal::FileExists(path);
}

} // namespace

QStringList Application::GetRecentFiles() const
{
    using namespace UtilityGlobal;
    QStringList files;
    try {
        qint32 count = ReadRegistryLong(HKEY_CURRENT_USER, recentFilesKey(), QString(), 0, false);
        count = std::min<qint32>(count, m_options.MaxRecentFiles);
        for (qint32 i = 1; i <= count; ++i) {
            const QString path = ReadRegistryString(HKEY_CURRENT_USER, recentFilesKey(), QString::number(i), QString(), false);
            if (keepEntry(path))
                files.append(path);
        }
    } catch (const std::exception&) {
        // What was read stays; an unreadable list is an empty one.
        vb::ResumeNext(QStringLiteral("Application.GetRecentFiles")).handleCaught();
    }
    return files;
}

void Application::SetRecentFiles(const QStringList& Files)
{
    using namespace UtilityGlobal;
    // The list goes to the settings file once, not once for each entry: a
    // long list would write the whole file as many times as it has entries.
    const registry::SaveBatch once;
    try {
        const QString key = recentFilesKey();
        DeleteRegistryKey(HKEY_CURRENT_USER, key);
        // A key that was not there counts as deleted; one that stayed would
        // mix old entries with new ones.
        if (RegistryKeyExists(HKEY_CURRENT_USER, key) || Files.isEmpty())
            return;
        qint16 counter = 0;
        for (const QString& path : Files) {
            if (!keepEntry(path))
                continue;
            ++counter;
            WriteRegistryValue(HKEY_CURRENT_USER, key, QString::number(counter), path);
        }
        WriteRegistryValue(HKEY_CURRENT_USER, key, QString(), counter);
    } catch (const std::exception&) {
        vb::ResumeNext(QStringLiteral("Application.SetRecentFiles")).handleCaught();
    }
}

void Application::AddRecentFile(const QString& FileName)
{
    if (FileName.isEmpty())
        return;
    // Kept as a list of whole paths, so a path with ";" stays one entry.
    QStringList files{FileName};
    for (const QString& old : GetRecentFiles()) {
        if (keepEntry(old) && !UtilityGlobal::SameFile(old, FileName))
            files.append(old);
    }
    SetRecentFiles(files);
    vb::ResumeNext(QStringLiteral("Application.AddRecentFile"))([&] {
        if (MainWindowStartup* main = MainWindow())
            main->UpdateRecentFilesMenu();
        else if (m_hooks.updateRecentFilesMenu)
            m_hooks.updateRecentFilesMenu();
    });
}
