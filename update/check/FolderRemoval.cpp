#include "update/check/FolderRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace {

// A folder that will not go (no right to remove it) is given up after so
// many listings rather than tried without end.
constexpr int MostPasses = 3;

} // namespace

FolderRemoval::FolderRemoval(const QString& folder) : m_folder(folder)
{
    m_done = m_folder.isEmpty() || !QFileInfo(m_folder).isDir();
}

FolderRemoval::~FolderRemoval() = default;

qint64 FolderRemoval::step(qint64 most)
{
    qint64 count = 0;
    while (!m_done && count < most) {
        if (!m_files) {
            m_files = std::make_unique<QDirIterator>(
                m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                QDirIterator::Subdirectories);
            m_folders.clear();
        }
        if (m_files->hasNext()) {
            m_files->next();
            const QFileInfo info = m_files->fileInfo();
            // A link goes as a link, never what it points at.
            if (info.isDir() && !info.isSymLink())
                m_folders.append(info.filePath());
            else if (QFile::remove(info.filePath()))
                ++count;
            continue;
        }
        if (!m_folders.isEmpty()) {
            // Children were listed after their parents: the last one is empty.
            if (QDir().rmdir(m_folders.takeLast()))
                ++count;
            continue;
        }
        m_files.reset();
        if (QDir().rmdir(m_folder) || !QFileInfo::exists(m_folder)) {
            ++count;
            m_done = true;
        } else if (++m_passes >= MostPasses) {
            m_done = true; // what could not be removed stays; nothing more to try
        }
    }
    m_removed += count;
    return count;
}

void FolderRemoval::finishInBackground(std::unique_ptr<FolderRemoval> removal)
{
    if (!removal || removal->done())
        return;
    std::shared_ptr<FolderRemoval> rest(std::move(removal));
    QThreadPool::globalInstance()->start([rest] {
        while (!rest->done())
            rest->step(1000);
    });
}
