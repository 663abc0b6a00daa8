// The scan of the registered classes, the scan string and its cache file,
// and reference lists.

#include "editor/propertygrid/ReferenceScan.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/ReportFile.h"
#include "common/registry/Registry.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityInput.h"
#include "editor/foundation/UiTexts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace references {

namespace {

// Bar separates the records of a scan string and the two parts of a reference-list entry, while
// Section separates the three fields inside one record.
const QChar Bar = QLatin1Char('|');
const QChar Section = QChar(0xA7); // "§"

// Reads the default value of a key under HKEY_CLASSES_ROOT. A missing key or value gives an empty
// string, and every caller treats an empty string as "not there".
QString defaultValue(const QString& key)
{
    const std::optional<QVariant> value = registry::read(registry::Hive::ClassesRoot, key, QString());
    return value ? value->toString() : QString();
}

// The program a LocalServer32 value starts: its first word, or the quoted part.
QString serverProgram(const QString& command)
{
    // Examples: `"/opt/x/srv" -a` gives `/opt/x/srv`, `srv.exe /a` gives `srv.exe`, and an
    // unclosed leading quote gives everything after the quote.
    const QString text = command.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? text.mid(1) : text.mid(1, end - 1);
    }
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// A server the scan takes: a Windows program or library by its name, a
// shared library, or a local server that names an existing executable.
bool acceptedServer(const QString& server, const QString& localServer)
{
    if (server.isEmpty())
        return false;
    // The tests run on the upper-cased text, so ".exe", ".Dll" and ".so" match in any case. ".EXE"
    // and ".DLL" count anywhere in the string, even inside the arguments.
    const QString upper = server.toUpper();
    if (upper.contains(QLatin1String(".EXE")) || upper.contains(QLatin1String(".DLL")))
        return true;
    // A shared library counts when the program ends in ".SO", when the text holds a versioned
    // ".SO." such as "libx.so.1", or when the whole text ends in ".SO".
    const QString program = serverProgram(upper);
    if (program.endsWith(QLatin1String(".SO")) || upper.contains(QLatin1String(".SO.")) || upper.endsWith(QLatin1String(".SO")))
        return true;
    // Without such a name, a server is taken only when a local server is given and its program is
    // an existing executable file. An in-process server with any other name is refused.
    if (localServer.isEmpty())
        return false;
    const QFileInfo file(serverProgram(localServer));
    return file.isFile() && file.isExecutable();
}

} // namespace

// The bar runs from 0 to count - 1, the index of the last name. qMax keeps that bound at 0 when
// there are no names.
void WindowScanProgress::Begin(int count)
{
    m_count = count;
    UtilityGlobal::ShowProgress(foundation::ResTextOr("idRefAnalysing", "Verweise werden analysiert ..."), QString(), 0,
                                0, qMax(0, count - 1), m_owner, 6000, 1200);
}

// Only the name is recorded here and the window is not touched, so several finds within one chunk
// cost nothing until Cancelled shows the last of them.
void WindowScanProgress::Found(const QString& name, int index)
{
    m_lastName = name;
    m_lastIndex = index;
    m_shownLast = false;
}

// Called after every name. Esc is polled each time, but the window is updated and events processed
// only at the end of a chunk and at the last name: with ChunkSize 64, after indexes 63, 127, 191
// and so on.
bool WindowScanProgress::Cancelled(int index)
{
    // The window shows the last found name once per chunk and repaints.
    if ((index + 1) % ChunkSize == 0 || index + 1 == m_count) {
        // m_shownLast stays true while nothing new has been found, so a name already shown is not
        // written again. It starts true, so no empty name appears before the first find.
        if (!m_shownLast) {
            UtilityGlobal::ShowProgress(foundation::ResTextOr("idRefAnalysing", "Verweise werden analysiert ..."),
                                        QStringLiteral("\\pard\\b0 ") + m_lastName, m_lastIndex, 0,
                                        qMax(0, m_count - 1), m_owner, 6000, 1200);
            m_shownLast = true;
        }
        QCoreApplication::processEvents();
    }
    return UtilityGlobal::IsKeyDown(UtilityGlobal::vkEscape);
}

void WindowScanProgress::End()
{
    UtilityGlobal::CloseProgress();
}

// Walks every top-level key name. A name that leads through its CLSID to a class with a ProgID, an
// accepted server and a library field adds one record.
QString ScanRegistry(ScanProgress& progress)
{
    const QStringList names = registry::subkeys(registry::Hive::ClassesRoot, QString());
    // The string starts with a lone Bar, and each record adds itself and a closing Bar. A scan
    // that finds nothing gives just "|", which IsValidCache rejects because it is one character
    // long.
    QString savedInfo(Bar);
    QSet<QString> classesMet;
    QSet<QString> recordsMet;
    // The keys read are put together in one buffer: a scan reads up to seven
    // for each of thousands of names.
    QString key;
    const auto valueBelow = [&key](QStringView base, QLatin1String below) {
        key.resize(0);
        key.append(base).append(below);
        return defaultValue(key);
    };
    QString classKey;
    progress.Begin(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // Wrapping the body in a lambda lets a rejected name leave with return while the cancel
        // check below still runs for it.
        [&] {
            // Only names with a dot after the first character, like "Lib1.Class1", are taken.
            // Extension keys such as ".txt" and names without a dot are skipped.
            if (!name.contains(QLatin1Char('.')) || name.startsWith(QLatin1Char('.')))
                return;
            const QString clsid = valueBelow(name, QLatin1String("\\CLSID"));
            // The CLSID is the first duplicate test: a second ProgID naming a class already met is
            // dropped, even if its own record would differ.
            if (clsid.isEmpty() || classesMet.contains(clsid))
                return;
            classesMet.insert(clsid);
            classKey.resize(0);
            classKey.append(QLatin1String("CLSID\\")).append(clsid);
            const QString progId = valueBelow(classKey, QLatin1String("\\ProgID"));
            if (progId.isEmpty())
                return;
            // A LocalServer32 value takes precedence. TypeLib and InprocServer32 are read only
            // when it is missing, so a local server's record never carries a type library.
            const QString localServer = valueBelow(classKey, QLatin1String("\\LocalServer32"));
            QString typeLib;
            QString server = localServer;
            if (localServer.isEmpty()) {
                typeLib = valueBelow(classKey, QLatin1String("\\TypeLib"));
                server = valueBelow(classKey, QLatin1String("\\InprocServer32"));
            }
            if (!acceptedServer(server, localServer))
                return;
            QString library;
            // With a type library the field becomes "{guid}\version", and a class without a
            // Version is dropped. Without a type library only a local server gives a record,
            // titled by the class key's default value; an in-process server without a type library
            // is dropped.
            if (!typeLib.isEmpty()) {
                const QString version = valueBelow(classKey, QLatin1String("\\Version"));
                if (version.isEmpty())
                    return;
                library = typeLib + QLatin1Char('\\') + version;
            } else if (!localServer.isEmpty()) {
                library = defaultValue(classKey);
            } else {
                return;
            }
            // Found is reported before the duplicate-record test, so the progress may show a name
            // whose record was already in the string.
            progress.Found(name, i);
            const QString record = library + Section + server + Section + progId;
            if (recordsMet.contains(record))
                return;
            recordsMet.insert(record);
            savedInfo += record + Bar;
        }();
        // On cancel, the records found so far are returned like a full scan.
        if (progress.Cancelled(i))
            break;
    }
    progress.End();
    return savedInfo;
}

bool IsValidCache(const QString& savedInfo)
{
    return savedInfo.size() >= 2 && savedInfo.startsWith(Bar) && savedInfo.endsWith(Bar);
}

std::vector<ScanRecord> Records(const QString& savedInfo)
{
    std::vector<ScanRecord> records;
    // Anything shorter than two characters has no records. For "|a§b§c|" the inner text "a§b§c"
    // gives one record. An empty part, as from "||", splits to one field and is left out, and
    // fields after the third are ignored.
    if (savedInfo.size() < 2)
        return records;
    const QStringList parts = savedInfo.mid(1, savedInfo.size() - 2).split(Bar);
    records.reserve(size_t(parts.size()));
    for (const QString& part : parts) {
        const QStringList fields = part.split(Section);
        if (fields.size() < 3)
            continue;
        records.push_back({fields[0], fields[1], fields[2]});
    }
    return records;
}

QString LibraryText(const ScanRecord& record)
{
    // "{...}..." names a type library: "[{]*[}]*".
    if (record.library.startsWith(QLatin1Char('{')) && record.library.indexOf(QLatin1Char('}'), 1) > 0) {
        const QString title = defaultValue(QStringLiteral("TypeLib\\") + record.library);
        return title.isEmpty() ? record.progId : title;
    }
    return record.library;
}

QString LibraryKey(const QString& progId)
{
    // Example: "Lib3.Class7" gives "Lib3".
    const qsizetype dot = progId.indexOf(QLatin1Char('.'));
    return dot < 0 ? progId : progId.left(dot);
}

QStringList ParseReferenceList(const QString& list)
{
    QStringList progIds;
    if (list.isEmpty())
        return progIds;
    // Only the part before the first Bar is kept, because MakeReferenceList rebuilds the library
    // part. An empty entry, as from a trailing ";", gives an empty ProgID.
    for (const QString& entry : list.split(QLatin1Char(';')))
        progIds << entry.section(Bar, 0, 0);
    return progIds;
}

QString MakeReferenceList(const QStringList& progIds)
{
    QStringList entries;
    // Example: {"Lib3.Class7"} gives "Lib3.Class7|Lib3".
    for (const QString& progId : progIds)
        entries << progId + Bar + LibraryKey(progId);
    return entries.join(QLatin1Char(';'));
}

QString CacheFilePath()
{
    // The folder is the platform's per-user cache location from QStandardPaths.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("ZObjStat.inf"));
}

QString ReadCache()
{
    // A cache that is no regular file (a pipe would wait for a writer,
    // /dev/zero never ends) or beyond the bound is no cache: the dialog
    // scans afresh.
    QByteArray bytes;
    engine::LoadFailure failure;
    if (!engine::readNamedFile(CacheFilePath(), MaxCacheBytes, bytes, failure)) {
        if (failure.number != engine::errFileNotFound)
            qWarning().noquote() << "references cache not read:" << failure.message;
        return QString();
    }
    // Line breaks are dropped so a file holding them still gives one scan string. The bytes are
    // read as Latin-1, the encoding WriteCache writes.
    bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return QString::fromLatin1(bytes);
}

bool WriteCache(const QString& savedInfo)
{
    const QString path = CacheFilePath();
    // mkpath creates the cache folder when it does not exist yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(savedInfo.toLatin1());
    // QSaveFile writes to a temporary file and replaces the old cache only when commit succeeds,
    // so a failed write leaves the previous cache as it was.
    return file.commit();
}

} // namespace references
