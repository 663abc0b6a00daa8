#include "common/registry/Registry.h"

#include "common/vb/RegularFile.h"
#include "common/xml/Xml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {

namespace {

struct Value {
    QString name;
    ValueType type = ValueType::Text;
    QVariant data;
};

// Takes the entry of that name out of a key's index and list; false when
// there is none.
template <typename T>
bool removeNamed(QHash<QString, T*>& index, std::vector<std::unique_ptr<T>>& list, const QString& name)
{
    T* found = index.take(name.toCaseFolded());
    if (!found)
        return false;
    std::erase_if(list, [found](const std::unique_ptr<T>& entry) { return entry.get() == found; });
    return true;
}

// One key of a hive: subkeys and values keep their creation order. Both
// are also indexed by their case-folded name, so a lookup costs the same
// however many siblings a key has (a class registry holds thousands, and a
// damaged hive may hold as many values in one key).
struct Key {
    QString name;
    std::vector<std::unique_ptr<Key>> subkeys;
    std::vector<std::unique_ptr<Value>> values;
    QHash<QString, Key*> index;        // case-folded name -> subkey
    QHash<QString, Value*> valueIndex; // case-folded name -> value

    Key* child(QStringView n) const;
    // A new last subkey; the caller made sure there is none of that name.
    Key* addChild(const QString& n)
    {
        auto sub = std::make_unique<Key>();
        sub->name = n;
        Key* added = sub.get();
        subkeys.push_back(std::move(sub));
        index.insert(n.toCaseFolded(), added);
        return added;
    }
    // Removes the subkey of that name with everything below it.
    bool removeChild(const QString& n) { return removeNamed(index, subkeys, n); }
    Value* value(QStringView n) const;
    // A new last value; the caller made sure there is none of that name.
    void addValue(Value v)
    {
        auto held = std::make_unique<Value>(std::move(v));
        valueIndex.insert(held->name.toCaseFolded(), held.get());
        values.push_back(std::move(held));
    }
    bool removeValue(const QString& n) { return removeNamed(valueIndex, values, n); }
};

// Keys nest a few levels; a file nested deeper than this is damaged. Every
// walk over a tree is bounded by it.
constexpr int kMaxDepth = 256;

// Identifies one version of a hive file. Every write replaces the file by a
// new one, so the inode changes too, not only time and size.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;

    bool operator==(const FileStamp&) const = default;
};

// The case-folded name to look up, valid until the next call: every read
// looks up each part of its key and its value's name, so plain ASCII names,
// which keys nearly always have, are folded into one buffer kept for the
// next lookup instead of a new string each.
const QString& foldedName(QStringView name)
{
    thread_local QString folded;
    if (!std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        folded = name.toString().toCaseFolded();
        return folded;
    }
    folded.resize(name.size());
    QChar* out = folded.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
    return folded;
}

Key* Key::child(QStringView n) const
{
    return index.value(foldedName(n), nullptr);
}

Value* Key::value(QStringView n) const
{
    return valueIndex.value(foldedName(n), nullptr);
}

FileStamp stampOf(const QByteArray& encodedFile)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(encodedFile.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

FileStamp stampOf(const QString& file)
{
    return stampOf(QFile::encodeName(file));
}

// One change to a hive's tree: it changed the tree, found it as it should
// be already, or cannot be made (nothing to delete, a key too deep).
enum class Outcome { Changed, Same, Refused };
using Change = std::function<Outcome(Key& root)>;

struct HiveState {
    bool loaded = false;
    bool readable = false;      // the last read of the file succeeded
    QString file;
    FileStamp stamp;            // the file version `root` was read from
    QByteArray reportedCorrupt; // content we already complained about
    FileStamp oversized;        // the file version read, when too large to read
    FileStamp reportedOversized; // the one we already complained about
    qint64 maxBytes = MaxHiveBytes;
    Key root;
    // Changes a running batch holds for the file: already in `root`, and
    // applied again to the file's newest content when the batch ends.
    std::vector<Change> pending;
};

std::recursive_mutex g_mutex;
std::map<Hive, HiveState> g_hives;
int g_batchDepth = 0; // open SaveBatch scopes
std::function<void(const QString&)> g_reporter;
// Damaged hive files met and not yet taken by takeDamagedHives.
std::vector<DamagedHive> g_damaged;
// Entries kept at most for a program that never takes them.
constexpr size_t MaxDamagedNoted = 100;

// A damaged hive file read as empty, for the program to tell its user; a
// damage not yet set aside is noted once.
void noteDamaged(const QString& file)
{
    const bool pending = std::any_of(g_damaged.begin(), g_damaged.end(),
                                     [&file](const DamagedHive& d) { return d.file == file && d.keptAs.isEmpty(); });
    if (!pending && g_damaged.size() < MaxDamagedNoted)
        g_damaged.push_back({file, QString()});
}

// The damaged file is kept aside as keptAs.
void noteKeptAside(const QString& file, const QString& keptAs)
{
    for (DamagedHive& d : g_damaged)
        if (d.file == file && d.keptAs.isEmpty())
            d.keptAs = keptAs;
}

void report(const QString& text)
{
    if (g_reporter)
        g_reporter(text);
    else
        qWarning().noquote() << text;
}

const char* hiveName(Hive hive)
{
    switch (hive) {
    case Hive::ClassesRoot: return "HKCR";
    case Hive::CurrentUser: return "HKCU";
    case Hive::LocalMachine: return "HKLM";
    }
    return "HK";
}

QString hiveFolder(Hive hive)
{
    const QString redirect = qEnvironmentVariable("TABULON_REGISTRY_DIR");
    if (!redirect.isEmpty())
        return redirect;
    if (hive == Hive::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tabulon/registry";
    return QCoreApplication::applicationDirPath() + "/registry";
}

// Where a hive lives, found once: the redirect, the user's config folder
// and the program's folder stay while the program runs (reset() looks
// again), and a read would otherwise put the name together each time.
struct HivePath {
    QString file;
    QByteArray encoded; // the name as the file system takes it
};
std::map<Hive, HivePath> g_paths;

HivePath pathOf(Hive hive)
{
    if (const auto found = g_paths.find(hive); found != g_paths.end())
        return found->second;
    HivePath path;
    path.file = hiveFolder(hive) + "/" + hiveName(hive) + ".xml";
    path.encoded = QFile::encodeName(path.file);
    // The program's folder is known once the application object exists.
    if (QCoreApplication::instance() || hive == Hive::CurrentUser || !qEnvironmentVariableIsEmpty("TABULON_REGISTRY_DIR"))
        g_paths.emplace(hive, path);
    return path;
}

QStringList splitKey(const QString& key)
{
    QStringList parts;
    for (const QString& p : key.split('\\', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts;
}

const char* typeName(ValueType t)
{
    switch (t) {
    case ValueType::Int16: return "int16";
    case ValueType::Int32: return "int32";
    case ValueType::Text: break;
    }
    return "text";
}

void readValue(const pugi::xml_node& node, Key& key)
{
    Value v;
    v.name = xml::attr(node, "name");
    if (key.value(v.name))
        return;
    const QString type = xml::attr(node, "type");
    const QString text = xml::text(node);
    if (type == "int16") {
        v.type = ValueType::Int16;
        v.data = QVariant::fromValue<qint16>(qint16(text.toInt()));
    } else if (type == "int32") {
        v.type = ValueType::Int32;
        v.data = QVariant::fromValue<qint32>(qint32(text.toLongLong()));
    } else {
        v.data = text;
    }
    key.addValue(std::move(v));
}

// Reads the keys and values below `node` into `root`, walking the document
// with a list instead of the call stack; false when keys nest deeper than
// kMaxDepth.
bool readTree(const pugi::xml_node& node, Key& root)
{
    struct Pending {
        pugi::xml_node node;
        Key* key;
        int depth;
    };
    std::vector<Pending> pending{{node, &root, 0}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        for (pugi::xml_node child : p.node.children()) {
            const std::string_view tag = child.name();
            if (tag == "value") {
                readValue(child, *p.key);
            } else if (tag == "key") {
                if (p.depth >= kMaxDepth)
                    return false;
                const QString name = xml::attr(child, "name");
                if (name.isEmpty() || p.key->child(name))
                    continue;
                pending.push_back({child, p.key->addChild(name), p.depth + 1});
            }
        }
    }
    return true;
}

void writeKey(pugi::xml_node node, const Key& key)
{
    for (const auto& v : key.values) {
        pugi::xml_node n = node.append_child("value");
        n.append_attribute("name").set_value(v->name.toStdString().c_str());
        n.append_attribute("type").set_value(typeName(v->type));
        n.text().set(v->data.toString().toStdString().c_str());
    }
    for (const auto& k : key.subkeys) {
        pugi::xml_node n = node.append_child("key");
        n.append_attribute("name").set_value(k->name.toStdString().c_str());
        writeKey(n, *k);
    }
}

// Reads the hive file into s.root. A damaged file is reported once and read
// as empty; false when an existing file cannot be read at all (it is then
// empty for reads until the file changes, and a write fails).
bool readFile(HiveState& s)
{
    s.loaded = true;
    s.stamp = stampOf(s.file);
    s.root = Key();
    s.oversized = FileStamp();
    if (!s.stamp.exists)
        return true;
    if (s.stamp.size > s.maxBytes) {
        // Damaged like an unreadable file, but too large to hold on to: the
        // file itself is set aside when it is next replaced.
        s.oversized = s.stamp;
        s.reportedCorrupt.clear();
        if (s.reportedOversized != s.stamp) {
            s.reportedOversized = s.stamp;
            report(QString("Registry: %1 is corrupt and is read as empty (larger than %2 bytes)").arg(s.file).arg(s.maxBytes));
            noteDamaged(s.file);
        }
        return true;
    }

    // Opened without waiting and judged on the handle: a named pipe at the
    // hive's path would keep every program waiting for a writer, a link to
    // a device would never end.
    const int fd = ::open(QFile::encodeName(s.file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        report(QString("Registry: cannot read %1: %2").arg(s.file, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    struct stat kind {};
    if (::fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
        ::close(fd);
        report(QString("Registry: cannot read %1: it is no regular file").arg(s.file));
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        report(QString("Registry: cannot read %1: %2").arg(s.file, f.errorString()));
        return false;
    }
    // What the file holds now, up to its bound: it may have grown since.
    QByteArray bytes;
    if (!vb::ReadBounded(f, s.maxBytes, bytes)) {
        report(QString("Registry: cannot read %1: %2").arg(s.file, f.errorString()));
        return false;
    }
    pugi::xml_document doc;
    const xml::LoadResult r = xml::loadBytes(doc, bytes);
    const pugi::xml_node rootNode = doc.child("registry");
    QString damage;
    if (!r.ok)
        damage = r.error;
    else if (!rootNode)
        damage = "no registry root";
    else if (!readTree(rootNode, s.root))
        damage = QString("keys nested deeper than %1 levels").arg(kMaxDepth);
    if (damage.isEmpty())
        return true;

    // Complain once per broken content, read as empty, leave the file alone
    // so nothing more is lost until a write sets it aside and replaces it.
    s.root = Key();
    if (s.reportedCorrupt != bytes) {
        s.reportedCorrupt = bytes;
        report(QString("Registry: %1 is corrupt and is read as empty (%2)").arg(s.file, damage));
        noteDamaged(s.file);
    }
    return true;
}

bool load(HiveState& s)
{
    s.readable = readFile(s);
    return s.readable;
}

qint64 boundOf(Hive hive)
{
    return hive == Hive::ClassesRoot ? MaxClassesHiveBytes : MaxHiveBytes;
}

// The hive's state, read when first used or when another process changed
// the file since.
HiveState& state(Hive hive)
{
    HiveState& s = g_hives[hive];
    s.maxBytes = boundOf(hive);
    const HivePath path = pathOf(hive);
    // Changes a batch holds are the newest state until the batch ends.
    if (s.loaded && s.file == path.file && !s.pending.empty())
        return s;
    if (!s.loaded || s.file != path.file || s.stamp != stampOf(path.encoded)) {
        s.file = path.file;
        load(s);
    }
    return s;
}

// An exclusive lock on a hive across processes: flock on "<hive file>.lock".
// Waits while the holder makes progress (the hive keeps changing); a holder
// that changes nothing for ten seconds is taken as stuck, so it cannot hang
// this process.
class HiveLock {
public:
    explicit HiveLock(const QString& hiveFile)
    {
        const QString path = hiveFile + ".lock";
        const QByteArray name = QFile::encodeName(path);
        // Opened without waiting and judged on the handle: a named pipe the
        // program may only read would keep it waiting for a writer for ever.
        constexpr int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0644);
        if (m_fd < 0 && errno == EACCES) // flock needs no write access
            m_fd = ::open(name.constData(), O_RDONLY | flags);
        if (m_fd < 0) {
            m_error = QString("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        struct stat kind {};
        if (::fstat(m_fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
            m_error = QString("cannot lock %1: it is no regular file").arg(path);
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        using namespace std::chrono;
        constexpr auto patience = seconds(10);
        auto deadline = steady_clock::now() + patience;
        FileStamp seen = stampOf(hiveFile);
        auto pause = milliseconds(1);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error == EWOULDBLOCK) {
                if (const FileStamp now = stampOf(hiveFile); now != seen) {
                    seen = now;
                    deadline = steady_clock::now() + patience;
                }
            }
            if (error != EWOULDBLOCK || steady_clock::now() >= deadline) {
                m_error = error == EWOULDBLOCK
                              ? QString("%1 is held by another process").arg(path)
                              : QString("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, milliseconds(10));
        }
    }
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool locked() const { return m_fd >= 0; }
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// Writes s.root to the hive file: the temporary file is renamed over the
// hive, so a reader sees the old or the new file, never a part.
QByteArray fileText(Hive hive, const Key& root)
{
    pugi::xml_document doc;
    pugi::xml_node rootNode = doc.append_child("registry");
    rootNode.append_attribute("hive").set_value(hiveName(hive));
    writeKey(rootNode, root);
    return xml::toText(doc).toUtf8();
}

// Damaged files kept beside a hive at most: past them a write is refused
// rather than a kept copy lost.
constexpr int MaxKeptAside = 100;

// Gives the finished copy `partial` the first free name of "<hive file>.corrupt",
// "<hive file>.corrupt.2", ...: a name is taken with link(), which never
// replaces, so an earlier kept copy (also one another process keeps at the
// same moment) stays. A name held by anything but a file is an error.
// keptAs takes the name given.
bool nameKeptCopy(const QString& file, const QString& partial, QString& keptAs, QString& error)
{
    const QByteArray from = QFile::encodeName(partial);
    for (int n = 1; n <= MaxKeptAside; ++n) {
        const QString aside = file + ".corrupt" + (n == 1 ? QString() : QString(".%1").arg(n));
        const QByteArray to = QFile::encodeName(aside);
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            keptAs = aside;
            return true;
        }
        const int linkError = errno;
        struct stat held {};
        const bool earlierCopy = linkError == EEXIST && ::lstat(to.constData(), &held) == 0 && S_ISREG(held.st_mode);
        if (!earlierCopy) {
            error = QString("%1: %2").arg(aside, linkError == EEXIST ? QString("not a file")
                                                                     : QString::fromLocal8Bit(std::strerror(linkError)));
            ::unlink(from.constData());
            return false;
        }
    }
    error = QString("%1 damaged copies are kept already").arg(MaxKeptAside);
    ::unlink(from.constData());
    return false;
}

// Keeps the hive file as it is under a name of its own (nameKeptCopy) without
// reading it: a second name for the same file, or else a copy.
bool keepFileAside(const QString& file, QString& keptAs, QString& error)
{
    const QString partial = file + ".corrupt.new";
    QFile::remove(partial);
    const bool linked = ::link(QFile::encodeName(file).constData(), QFile::encodeName(partial).constData()) == 0;
    if (!linked && !QFile::copy(file, partial)) {
        error = QString("cannot copy it to %1").arg(partial);
        QFile::remove(partial);
        return false;
    }
    return nameKeptCopy(file, partial, keptAs, error);
}

// Keeps the damaged text read from the hive file, as keepFileAside keeps a file.
bool keepTextAside(const QString& file, const QByteArray& text, QString& keptAs, QString& error)
{
    const QString partial = file + ".corrupt.new";
    QFile::remove(partial);
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(text) != text.size() || !out.flush()
        || ::fsync(out.handle()) != 0) {
        error = out.errorString();
        out.close();
        QFile::remove(partial);
        return false;
    }
    out.close();
    return nameKeptCopy(file, partial, keptAs, error);
}

bool save(Hive hive, HiveState& s)
{
    const QByteArray bytes = fileText(hive, s.root);
    if (bytes.size() > s.maxBytes) {
        // It could not be read again.
        report(QString("Registry: cannot write %1: it would be larger than %2 bytes").arg(s.file).arg(s.maxBytes));
        return false;
    }
    if (s.oversized.exists) {
        // The file read was the oversized one (a commit reads it afresh
        // under the lock before it saves).
        QString error;
        QString keptAs;
        if (!keepFileAside(s.file, keptAs, error)) {
            report(QString("Registry: cannot keep the damaged %1 aside: %2").arg(s.file, error));
            return false;
        }
        noteKeptAside(s.file, keptAs);
    }
    if (!s.reportedCorrupt.isEmpty()) {
        // Keep the unreadable file aside so a user can still recover it; if
        // that fails the damaged file stays where it is and nothing is written.
        QString error;
        QString keptAs;
        if (!keepTextAside(s.file, s.reportedCorrupt, keptAs, error)) {
            report(QString("Registry: cannot keep the damaged %1 aside: %2").arg(s.file, error));
            return false;
        }
        noteKeptAside(s.file, keptAs);
    }
    QSaveFile out(s.file);
    // flush() before commit(): a failing write (a full disk) is told with
    // its reason, which commit() would forget.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() || !out.commit()) {
        report(QString("Registry: cannot write %1: %2").arg(s.file, out.errorString()));
        return false;
    }
    s.stamp = stampOf(s.file);
    s.reportedCorrupt.clear();
    s.oversized = FileStamp();
    s.reportedOversized = FileStamp();
    return true;
}

// Applies changes to a hive as read-modify-write under the hive's lock: once
// the lock is held, the file is read afresh when another process replaced it
// since it was read, so values other processes wrote in the meantime are
// kept. `treeIsFile`: the cached tree holds no change that is not on disk
// (else the file is read afresh in any case). Changes that leave the tree as
// it was (the same value again, a key deleted and written again) leave the
// file alone. True only when the hive on disk holds the changes.
bool commit(Hive hive, const std::vector<Change>& changes, bool treeIsFile)
{
    std::lock_guard lock(g_mutex);
    const QString file = hiveFile(hive);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        report(QString("Registry: cannot write %1: cannot create the folder %2").arg(file, folder));
        return false;
    }
    const HiveLock hiveLock(file);
    if (!hiveLock.locked()) {
        report(QString("Registry: cannot write %1: %2").arg(file, hiveLock.error()));
        return false;
    }
    HiveState& s = g_hives[hive];
    s.maxBytes = boundOf(hive);
    const bool current = treeIsFile && s.loaded && s.readable && s.pending.empty() && s.file == file
                         && s.stamp == stampOf(file);
    s.file = file;
    s.pending.clear();
    if (!current && !load(s))
        return false;
    const QByteArray before = s.reportedCorrupt.isEmpty() && !s.oversized.exists ? fileText(hive, s.root) : QByteArray();
    bool changed = false;
    bool refused = false;
    for (const Change& change : changes) {
        const Outcome outcome = change(s.root);
        changed = changed || outcome == Outcome::Changed;
        refused = refused || outcome == Outcome::Refused;
    }
    if (!changed || (!before.isEmpty() && fileText(hive, s.root) == before))
        return !refused;
    if (save(hive, s))
        return !refused;
    s.loaded = false;
    return false;
}

// One change: written at once, or, while a batch runs, applied to the cached
// hive (reads see it) and kept for the batch's end.
bool modify(Hive hive, Change change)
{
    std::lock_guard lock(g_mutex);
    if (g_batchDepth == 0)
        return commit(hive, {std::move(change)}, true);
    HiveState& s = state(hive);
    if (change(s.root) == Outcome::Refused)
        return false;
    s.pending.push_back(std::move(change));
    return true;
}

// Walks the path as splitKey splits it, without making a list of its
// parts: every read walks one.
Key* findKey(Key& root, const QString& key)
{
    Key* k = &root;
    const QStringView path(key);
    qsizetype from = 0;
    while (from <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('\\'), from);
        if (end < 0)
            end = path.size();
        const QStringView part = path.sliced(from, end - from).trimmed();
        from = end + 1;
        if (part.isEmpty())
            continue;
        k = k->child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

// The key, made with its parents where missing; null when the path is
// deeper than a hive may nest.
Key* makeKey(Key& root, const QString& key)
{
    const QStringList parts = splitKey(key);
    if (parts.size() > kMaxDepth) {
        report(QString("Registry: the key %1 nests deeper than %2 levels").arg(key).arg(kMaxDepth));
        return nullptr;
    }
    Key* k = &root;
    for (const QString& part : parts) {
        Key* next = k->child(part);
        k = next ? next : k->addChild(part);
    }
    return k;
}

bool isSmallInteger(int typeId)
{
    return typeId == QMetaType::Short || typeId == QMetaType::UShort || typeId == QMetaType::Bool
           || typeId == QMetaType::Char || typeId == QMetaType::SChar || typeId == QMetaType::UChar;
}

bool isInteger(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::Long
           || typeId == QMetaType::ULong || typeId == QMetaType::LongLong || typeId == QMetaType::ULongLong;
}

} // namespace

std::optional<Hive> hiveFromNumber(qint64 number)
{
    switch (quint32(number)) {
    case 0x80000000u: return Hive::ClassesRoot;
    case 0x80000001u: return Hive::CurrentUser;
    case 0x80000002u: return Hive::LocalMachine;
    default: return std::nullopt;
    }
}

std::optional<QVariant> read(Hive hive, const QString& key, const QString& name)
{
    std::lock_guard lock(g_mutex);
    Key* k = findKey(state(hive).root, key);
    if (!k)
        return std::nullopt;
    const Value* v = k->value(name);
    if (!v)
        return std::nullopt;
    return v->data;
}

QVariant read(Hive hive, const QString& key, const QString& name, const QVariant& defaultValue)
{
    return read(hive, key, name).value_or(defaultValue);
}

std::optional<ValueType> valueType(Hive hive, const QString& key, const QString& name)
{
    std::lock_guard lock(g_mutex);
    Key* k = findKey(state(hive).root, key);
    const Value* v = k ? k->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    return v->type;
}

bool write(Hive hive, const QString& key, const QString& name, const QVariant& value)
{
    const int t = value.typeId();
    if (t == QMetaType::Bool)
        return writeTyped(hive, key, name, ValueType::Int16, value.toBool() ? -1 : 0);
    if (isSmallInteger(t))
        return writeTyped(hive, key, name, ValueType::Int16, value);
    if (isInteger(t)) {
        const qint64 n = value.toLongLong();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return writeTyped(hive, key, name, ValueType::Int32, value);
    }
    return writeTyped(hive, key, name, ValueType::Text, value);
}

bool writeTyped(Hive hive, const QString& key, const QString& name, ValueType type, const QVariant& value)
{
    QVariant data;
    switch (type) {
    case ValueType::Int16: data = QVariant::fromValue<qint16>(qint16(value.toLongLong())); break;
    case ValueType::Int32: data = QVariant::fromValue<qint32>(qint32(value.toLongLong())); break;
    case ValueType::Text: data = value.toString(); break;
    }
    return modify(hive, [=](Key& root) {
        Key* k = makeKey(root, key);
        if (!k)
            return Outcome::Refused;
        if (Value* v = k->value(name)) {
            if (v->type == type && v->data == data)
                return Outcome::Same;
            v->type = type;
            v->data = data;
        } else {
            k->addValue(Value{name, type, data});
        }
        return Outcome::Changed;
    });
}

bool keyExists(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    return findKey(state(hive).root, key) != nullptr;
}

bool valueExists(Hive hive, const QString& key, const QString& name)
{
    return read(hive, key, name).has_value();
}

QStringList subkeys(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    QStringList names;
    if (Key* k = findKey(state(hive).root, key))
        for (const auto& sub : k->subkeys)
            names << sub->name;
    return names;
}

QStringList valueNames(Hive hive, const QString& key)
{
    std::lock_guard lock(g_mutex);
    QStringList names;
    if (Key* k = findKey(state(hive).root, key))
        for (const auto& v : k->values)
            names << v->name;
    return names;
}

bool deleteKey(Hive hive, const QString& key)
{
    const QStringList parts = splitKey(key);
    if (parts.isEmpty())
        return false; // the hive itself cannot be deleted
    {
        // Nothing to lock and rewrite when the key is not there.
        std::lock_guard lock(g_mutex);
        if (!findKey(state(hive).root, key))
            return false;
    }
    return modify(hive, [=](Key& root) {
        Key* parent = findKey(root, QStringList(parts.mid(0, parts.size() - 1)).join('\\'));
        if (!parent)
            return Outcome::Refused;
        return parent->removeChild(parts.last()) ? Outcome::Changed : Outcome::Refused;
    });
}

bool deleteValue(Hive hive, const QString& key, const QString& name)
{
    if (!valueExists(hive, key, name))
        return false; // nothing to lock and rewrite
    return modify(hive, [=](Key& root) {
        Key* k = findKey(root, key);
        if (!k)
            return Outcome::Refused;
        return k->removeValue(name) ? Outcome::Changed : Outcome::Refused;
    });
}

QString hiveFile(Hive hive)
{
    std::lock_guard lock(g_mutex);
    return pathOf(hive).file;
}

SaveBatch::SaveBatch()
{
    std::lock_guard lock(g_mutex);
    ++g_batchDepth;
}

SaveBatch::~SaveBatch()
{
    std::lock_guard lock(g_mutex);
    if (--g_batchDepth > 0)
        return;
    for (auto& [hive, s] : g_hives) {
        if (s.pending.empty())
            continue;
        const std::vector<Change> changes = std::move(s.pending);
        s.pending.clear();
        // The cached tree holds the batch's changes already: the file is
        // read afresh and they are applied to what it holds.
        if (!commit(hive, changes, false))
            s.loaded = false; // reads go back to what the file holds
    }
}

void reset()
{
    std::lock_guard lock(g_mutex);
    g_hives.clear();
    g_paths.clear();
    g_damaged.clear();
}

std::vector<DamagedHive> takeDamagedHives()
{
    std::lock_guard lock(g_mutex);
    return std::exchange(g_damaged, {});
}

void setErrorReporter(std::function<void(const QString&)> reporter)
{
    std::lock_guard lock(g_mutex);
    g_reporter = std::move(reporter);
}

} // namespace registry
