/*
 * Reads a library of named folders holding entries from XML and looks entries up by folder and
 * entry name. Parse tracks element depth: a root "collection", its "folder" children, and their
 * "entry" children. Each entry keeps every attribute in document order, plus its "name" attribute.
 * Find gathers matches across all folders of the given name.
 */
#include "editor/interaction/ObjectLibrary.h"

#include <QXmlStreamReader>

namespace interaction {

QString LibraryEntry::attribute(const QString& name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return value;
    // With no attribute of that name the result is a null QString; with duplicates the first one
    // wins.
    return QString();
}

ObjectLibrary ObjectLibrary::FromFolders(std::vector<LibraryFolder> folders)
{
    ObjectLibrary library;
    library.m_folders = std::move(folders);
    return library;
}

ObjectLibrary ObjectLibrary::Parse(const QByteArray& xml)
{
    ObjectLibrary library;
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool inCollection = false;
    bool inFolder = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            if (depth == 1) {
                inCollection = name == QLatin1String("collection");
            } else if (depth == 2) {
                // A folder under any other root, or a sibling that is not a folder, clears
                // inFolder, so the entries inside it are skipped.
                inFolder = inCollection && name == QLatin1String("folder");
                if (inFolder)
                    library.m_folders.push_back({reader.attributes().value(QLatin1String("name")).toString(), {}});
            } else if (inFolder && depth == 3 && name == QLatin1String("entry")) {
                LibraryEntry entry;
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    entry.attributes.append({attribute.name().toString(), attribute.value().toString()});
                    if (attribute.name() == QLatin1String("name"))
                        entry.name = attribute.value().toString();
                }
                // Safe: inFolder is true only after a folder has been pushed.
                library.m_folders.back().entries.push_back(std::move(entry));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Any XML error discards the whole library, including folders read before the error.
    if (reader.hasError())
        return {};
    return library;
}

std::vector<const LibraryEntry*> ObjectLibrary::Find(const QString& folder, const QString* entry) const
{
    std::vector<const LibraryEntry*> found;
    for (const LibraryFolder& candidate : m_folders) {
        if (candidate.name != folder)
            continue;
        for (const LibraryEntry& item : candidate.entries)
            if (!entry || item.name == *entry)
                found.push_back(&item);
        // XPath picks the entries of every folder of that name.
    }
    // For example, two folders named "A" that each hold entry "x" give two matches here; only the
    // first folder's entry is kept.
    if (entry && found.size() > 1)
        found.resize(1); // one entry node is selected
    return found;
}

} // namespace interaction
