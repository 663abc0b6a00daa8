#pragma once
// The object library: controls kept for reuse in the file "ObjList.XML",
// root "collection", elements "folder" (attribute "name") holding elements
// "entry" (attributes "name", "controltype", one lower-case attribute per
// stored property such as "left" or "width", and "image" for pictures).
// Entries are found by walking folders and entries and comparing names,
// so any character of a name finds its own entry.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace interaction {

struct LibraryEntry {
    QString name;
    // Every attribute, "name" included, in document order.
    QList<std::pair<QString, QString>> attributes;
    QString attribute(const QString& name) const;
};

struct LibraryFolder {
    QString name;
    std::vector<LibraryEntry> entries;
};

class ObjectLibrary {
public:
    // The library an "ObjList.XML" text holds; empty when it is unreadable.
    static ObjectLibrary Parse(const QByteArray& xml);
    // A library of these folders, as the side panel's document holds them.
    static ObjectLibrary FromFolders(std::vector<LibraryFolder> folders);

    const std::vector<LibraryFolder>& Folders() const { return m_folders; }
    // The entry of that name in that folder, or every entry of the folder
    // when entry is null; nothing when no such folder or entry exists.
    std::vector<const LibraryEntry*> Find(const QString& folder, const QString* entry) const;

private:
    std::vector<LibraryFolder> m_folders;
};

// Roles of a library tree's items: the folder name on every item, the
// entry name on an entry's item only.
constexpr int LibraryFolderRole = 0x0100 + 40; // Qt::UserRole + 40
constexpr int LibraryEntryRole = 0x0100 + 41;

// The mime type of a drag out of the side panel's field list or library
// tree; its data names the source widget (Controls::DragSources).
inline constexpr char SidePanelDragMimeType[] = "application/x-tabulon-sidepanel-drag";

} // namespace interaction
