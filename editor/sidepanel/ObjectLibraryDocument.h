#pragma once
// The object library: prepared report controls sorted into named folders,
// kept in "ObjList.XML" and, while the program runs, in one XML document
// shared by the library page and the band drop. The program ships a library
// beside itself, where users cannot write; each user's library lives in the
// user's data folder and starts as a copy of the shipped one.
//
//   <collection>
//     <folder name="F"><entry name="E" alignment="0" ... image="..."/></folder>
//   </collection>
//
// Folders and entries are found by comparing their "name" (bound as XPath
// variables), so any character in a name finds its own element.

#include <QString>
#include <pugixml.hpp>

#include <vector>

namespace engine {
class ReportControl;
}

namespace sidepanel {

class ObjectLibraryDocument {
public:
    // The user's library at DefaultPath(), read from ShippedPath() while the
    // user has none; empty until loaded; it lives until the program ends.
    static ObjectLibraryDocument& Instance();
    // "ObjList.XML" in the user's data folder.
    static QString DefaultPath();
    // "ObjList.XML" in the program's folder.
    static QString ShippedPath();

    // The library at path; while path does not exist, Load reads
    // shippedPath instead (Save always writes path).
    explicit ObjectLibraryDocument(QString path, QString shippedPath = QString());

    const QString& Path() const { return m_path; }
    const pugi::xml_document& Document() const { return m_document; }

    // Reads the file. A missing or unreadable file leaves the document with
    // an empty "collection" root and gives False; an unreadable one (no
    // file, beyond MaxFileBytes, no XML, no "collection") says why in
    // LoadError() and is kept as "<file>.bak" by the next Save.
    bool Load();
    // The file Load reads: Path(), or the shipped library while there is
    // none; after a Load, the one it read (or found missing).
    QString ReadPath() const;
    // Why the last Load could not read an existing file; "" otherwise.
    const QString& LoadError() const { return m_loadError; }
    // Far beyond a library of ten thousand objects.
    static constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
    // Writes the document (UTF-8, raw, a loaded declaration kept, none added)
    // to a temporary file beside the file (its folder made when missing for a
    // library with a shipped one) and renames it into place. False
    // and error set when anything fails; the old file is then untouched.
    bool Save(QString* error = nullptr);

    // Lookups: "/collection", its folders in order, a folder by name, an
    // entry of a folder by name, the entries of a folder (by name or element).
    pugi::xml_node Root() const;
    std::vector<pugi::xml_node> Folders() const;
    pugi::xml_node Folder(const QString& folder) const;
    pugi::xml_node Entry(const QString& folder, const QString& entry) const;
    std::vector<pugi::xml_node> Entries(const QString& folder) const;
    static std::vector<pugi::xml_node> EntriesOf(const pugi::xml_node& folder);

    // A new folder appended to the root; a null node when there is no root.
    pugi::xml_node NewFolder(const QString& name);
    // A new entry appended to folder, made from control: "name", one
    // attribute per stored property of its type (lower case, "#NAME" values
    // left out), and "image" for image controls and object frames.
    static pugi::xml_node NewEntry(pugi::xml_node folder, const engine::ReportControl& control);
    // Removes a folder or an entry from its parent.
    static bool Remove(const pugi::xml_node& element);
    static bool Rename(pugi::xml_node element, const QString& name);

    static QString Name(const pugi::xml_node& element);
    // The text shown for an entry: its picture, value source, caption,
    // source document or source object by control type, else "".
    static QString EntryTip(const pugi::xml_node& entry);

private:
    QString m_path;
    QString m_shippedPath;
    pugi::xml_document m_document;
    bool m_keepBroken = false; // the file on disk did not parse
    QString m_readPath;        // the file the last Load opened
    QString m_loadError;
};

} // namespace sidepanel
