#pragma once
// FolderRemoval: removes a folder and everything in it a bounded number of
// entries at a time, so that a folder of many thousand files goes in steps
// between which a window stays responsive, or, handed over, on a thread of
// its own.

#include <QDirIterator>
#include <QString>
#include <QStringList>

#include <memory>

class FolderRemoval {
public:
    explicit FolderRemoval(const QString& folder);
    ~FolderRemoval();
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;

    // Removes at most `most` entries (files, links, folders); returns how
    // many it removed. Nothing is left once done() says so.
    qint64 step(qint64 most);
    bool done() const { return m_done; }
    // The entries removed so far.
    qint64 removed() const { return m_removed; }

    // Removes what is left on a thread of the global pool; the program
    // waits for it before it ends.
    static void finishInBackground(std::unique_ptr<FolderRemoval> removal);

private:
    QString m_folder;
    std::unique_ptr<QDirIterator> m_files;
    QStringList m_folders; // met while listing, parents before children
    qint64 m_removed = 0;
    int m_passes = 0;
    bool m_done = false;
};
