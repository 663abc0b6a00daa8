#include "editor/sidepanel/ObjectLibraryDocument.h"

#include "common/engine/PropertyTable.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportControl.h"
#include "common/vb/RegularFile.h"
#include "common/vb/SystemError.h"
#include "common/xml/Xml.h"
#include "editor/shell/ControlPropertyNames.h"
#include "editor/foundation/SharedRoutines.h"
#include "editor/foundation/UiTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <sstream>

#include <sys/stat.h>

namespace sidepanel {

namespace {

constexpr unsigned ParseFlags = pugi::parse_default | pugi::parse_declaration;

void makeEmpty(pugi::xml_document& document)
{
    document.reset();
    document.append_child("collection");
}

std::vector<pugi::xml_node> nodes(const pugi::xpath_node_set& set)
{
    std::vector<pugi::xml_node> result;
    result.reserve(set.size());
    for (const pugi::xpath_node& node : set)
        result.push_back(node.node());
    return result;
}

// The reasons are read by the user, in the user's language; the German
// stands in where the language texts are not loaded.
QString reasonText(const char* textId, const char* german)
{
    return foundation::ResTextOr(textId, german);
}

QString tooLargeReason()
{
    return reasonText("idLibTooLarge", "sie ist größer als %1 Bytes").arg(ObjectLibraryDocument::MaxFileBytes);
}

} // namespace

ObjectLibraryDocument& ObjectLibraryDocument::Instance()
{
    static ObjectLibraryDocument library(DefaultPath(), ShippedPath());
    return library;
}

QString ObjectLibraryDocument::DefaultPath()
{
    return foundation::JoinPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                             QStringLiteral("ObjList.XML"));
}

QString ObjectLibraryDocument::ShippedPath()
{
    return foundation::JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("ObjList.XML"));
}

ObjectLibraryDocument::ObjectLibraryDocument(QString path, QString shippedPath)
    : m_path(std::move(path)), m_shippedPath(std::move(shippedPath))
{
    makeEmpty(m_document);
}

QString ObjectLibraryDocument::ReadPath() const
{
    if (!m_readPath.isEmpty())
        return m_readPath;
    // Until the user saves a library of their own, the shipped one is it.
    return QFile::exists(m_path) || m_shippedPath.isEmpty() ? m_path : m_shippedPath;
}

bool ObjectLibraryDocument::Load()
{
    using Result = engine::RegularFileOpen::Result;
    m_keepBroken = false;
    m_loadError.clear();
    // Each file is opened once and judged by what was opened: one that
    // vanishes before is missing, one replaced by a pipe is no file, never
    // waited on. Until the user saves a library of their own, the shipped
    // one is it.
    QFile file;
    bool own = true;
    engine::RegularFileOpen opened = engine::openRegularFile(m_path, MaxFileBytes, file);
    if (opened.result == Result::Missing && !m_shippedPath.isEmpty()) {
        own = false;
        opened = engine::openRegularFile(m_shippedPath, MaxFileBytes, file);
    }
    m_readPath = own ? m_path : m_shippedPath;
    if (opened.result == Result::Missing) {
        makeEmpty(m_document);
        return false;
    }
    QByteArray bytes;
    if (opened.result == Result::NotAFile)
        m_loadError = reasonText("idLibNotFile", "sie ist keine Datei");
    else if (opened.result == Result::TooLarge)
        m_loadError = tooLargeReason();
    else if (opened.result == Result::Unreadable)
        m_loadError = opened.error != 0 ? vb::SystemErrorText(opened.error) : file.errorString();
    else if (!engine::readBounded(file, MaxFileBytes, bytes))
        m_loadError = file.errorString();
    m_document.reset();
    if (m_loadError.isEmpty() && bytes.size() > MaxFileBytes)
        m_loadError = tooLargeReason();
    // The parser's own words are English: they go to the log only.
    QString parserSays;
    if (m_loadError.isEmpty()) {
        const pugi::xml_parse_result parsed = m_document.load_buffer(bytes.constData(), size_t(bytes.size()), ParseFlags);
        if (!parsed) {
            m_loadError = reasonText("idLibNoXml", "sie ist kein wohlgeformtes XML (Fehler bei Byte %1)").arg(parsed.offset);
            parserSays = QString::fromUtf8(parsed.description());
        } else if (!Root()) {
            m_loadError = reasonText("idLibNoCollection", "sie enthält kein Element „collection“");
        }
    }
    if (!m_loadError.isEmpty()) {
        qWarning().noquote() << "object library" << m_readPath << "not read:" << m_loadError << parserSays;
        makeEmpty(m_document);
        // A broken copy of the user's own is kept aside at the next save;
        // the shipped one is never touched.
        m_keepBroken = own && opened.result != Result::NotAFile;
        return false;
    }
    return true;
}

namespace {

// Keeps what the library file holds now as backup, replacing an older
// copy only once the new one is whole: "" when kept or when there is
// nothing to keep, else why not. The file is opened once: gone or no
// longer a file (a pipe put in its place), there is nothing to keep. One
// larger than a library can be is not copied: the save then fails and the
// file stays as it is.
QString keepCopy(const QString& path, const QString& backup)
{
    using Result = vb::FileOpening::Result;
    QFile broken;
    const vb::FileOpening opened = vb::OpenRegularFileForReading(path, broken, ObjectLibraryDocument::MaxFileBytes);
    if (opened.result == Result::Missing || opened.result == Result::NotAFile)
        return QString();
    if (opened.result == Result::TooLarge)
        return tooLargeReason();
    if (!opened.opened())
        return opened.error != 0 ? vb::SystemErrorText(opened.error) : broken.errorString();
    QSaveFile copy(backup);
    if (!copy.open(QIODevice::WriteOnly))
        return copy.errorString();
    // The bytes the file held when opened, within the bound; one that grows
    // meanwhile is kept as it was.
    constexpr qint64 Chunk = 1 << 20;
    for (qint64 left = broken.size(); left > 0;) {
        const QByteArray part = broken.read(std::min(left, Chunk));
        if (part.isEmpty() || copy.write(part) != part.size()) {
            const QString why = part.isEmpty() ? broken.errorString() : copy.errorString();
            copy.cancelWriting();
            return why;
        }
        left -= part.size();
    }
    if (copy.commit())
        return QString();
    return copy.errorString();
}

} // namespace

bool ObjectLibraryDocument::Save(QString* error)
{
    auto fail = [this, error](const QString& reason) {
        if (error)
            *error = reasonText("idLibUnsaved", "Die Objektbibliothek „%1“ kann nicht gespeichert werden: %2.").arg(m_path, reason);
        return false;
    };
    if (m_keepBroken) {
        const QString backup = m_path + QStringLiteral(".bak");
        if (const QString why = keepCopy(m_path, backup); !why.isEmpty())
            return fail(reasonText("idLibBackupFails", "die unlesbare Bibliothek kann nicht als „%1“ aufbewahrt werden").arg(backup)
                        + QStringLiteral(": ") + why);
    }
    // The user's data folder is made at the first save of the user's own
    // library.
    if (const QString folder = QFileInfo(m_path).absolutePath(); !m_shippedPath.isEmpty() && !QDir().mkpath(folder))
        return fail(reasonText("idLibNoFolder", "der Ordner „%1“ kann nicht angelegt werden").arg(folder));
    // The save replaces what a link leads to: only a library file may lie
    // there, never a device, a pipe or a folder (a link to /dev/zero).
    if (QFileInfo(m_path).isSymLink()) {
        struct stat target {};
        if (::stat(QFile::encodeName(m_path).constData(), &target) == 0 && !S_ISREG(target.st_mode))
            return fail(reasonText("idLibNotFile", "sie ist keine Datei"));
    }
    std::ostringstream out;
    m_document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string text = out.str();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    m_keepBroken = false;
    m_readPath = m_path;
    return true;
}

pugi::xml_node ObjectLibraryDocument::Root() const
{
    return m_document.child("collection");
}

std::vector<pugi::xml_node> ObjectLibraryDocument::Folders() const
{
    return nodes(xml::select(m_document, "/collection/folder"));
}

// Folders and entries are found by the names the tree shows: decoded as
// Name decodes them, so a missing name is "" and bytes that are no UTF-8
// read as replacement characters (an XPath on the raw bytes would find
// neither).
pugi::xml_node ObjectLibraryDocument::Folder(const QString& folder) const
{
    for (pugi::xml_node node : Root().children("folder"))
        if (Name(node) == folder)
            return node;
    return {};
}

pugi::xml_node ObjectLibraryDocument::Entry(const QString& folder, const QString& entry) const
{
    for (const pugi::xml_node& node : Entries(folder))
        if (Name(node) == entry)
            return node;
    return {};
}

std::vector<pugi::xml_node> ObjectLibraryDocument::Entries(const QString& folder) const
{
    // Every folder of that name, as the drop reads them.
    std::vector<pugi::xml_node> result;
    for (pugi::xml_node node : Root().children("folder"))
        if (Name(node) == folder)
            for (pugi::xml_node entry : node.children("entry"))
                result.push_back(entry);
    return result;
}

std::vector<pugi::xml_node> ObjectLibraryDocument::EntriesOf(const pugi::xml_node& folder)
{
    std::vector<pugi::xml_node> result;
    for (pugi::xml_node entry : folder.children("entry"))
        result.push_back(entry);
    return result;
}

pugi::xml_node ObjectLibraryDocument::NewFolder(const QString& name)
{
    pugi::xml_node root = Root();
    if (!root)
        return {};
    pugi::xml_node folder = root.append_child("folder");
    folder.append_attribute("name").set_value(xml::utf8(name).c_str());
    return folder;
}

pugi::xml_node ObjectLibraryDocument::NewEntry(pugi::xml_node folder, const engine::ReportControl& control)
{
    if (!folder)
        return {};
    pugi::xml_node entry = folder.append_child("entry");
    auto set = [&entry](const QString& attribute, const QString& value) {
        const std::string name = xml::utf8(attribute.toLower());
        pugi::xml_attribute a = entry.attribute(name.c_str());
        if (!a)
            a = entry.append_attribute(name.c_str());
        a.set_value(xml::utf8(value).c_str());
    };
    set(QStringLiteral("name"), control.GetProperty(QStringLiteral("Name")).toString());
    const qint32 type = control.GetProperty(QStringLiteral("ControlType")).toInt();
    for (const QString& property : shell::ControlPropertyNames(type)) {
        const QVariant value = control.GetProperty(property);
        const QString text = engine::valueToText(value);
        if (value.typeId() == QMetaType::QString && text == QLatin1String("#NAME"))
            continue;
        set(property, text);
    }
    if (type == 103 || type == 114)
        set(QStringLiteral("image"), control.GetProperty(QStringLiteral("XMLImage")).toString());
    return entry;
}

bool ObjectLibraryDocument::Remove(const pugi::xml_node& element)
{
    pugi::xml_node parent = element.parent();
    return element && parent && parent.remove_child(element);
}

bool ObjectLibraryDocument::Rename(pugi::xml_node element, const QString& name)
{
    if (!element)
        return false;
    pugi::xml_attribute a = element.attribute("name");
    if (!a)
        a = element.prepend_attribute("name");
    return a.set_value(xml::utf8(name).c_str());
}

QString ObjectLibraryDocument::Name(const pugi::xml_node& element)
{
    return xml::attr(element, "name");
}

QString ObjectLibraryDocument::EntryTip(const pugi::xml_node& entry)
{
    const QString type = xml::attr(entry, "controltype");
    const char* attribute = type == QLatin1String("103")   ? "picture"
                            : type == QLatin1String("109") ? "valuesource"
                            : type == QLatin1String("100") ? "caption"
                            : type == QLatin1String("114") ? "sourcedocument"
                            : type == QLatin1String("112") ? "sourceobject"
                                                           : nullptr;
    return attribute ? xml::attr(entry, attribute) : QString();
}

} // namespace sidepanel
